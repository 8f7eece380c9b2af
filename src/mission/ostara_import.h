#pragma once
// Importing an Ostara project (another mission editor's tagged-text project,
// ".opj", or ".opz" when compressed) as an editable mission text beside it:
// the terrain settings, the placed objects, groups, waypoint lists and map
// tiles. The project's events and scripts are not converted.
//
// Objects that the game stands on their model's "ground" point (buildings,
// dynamic objects, LFPs) are moved by that point, as the game does when it
// loads the project; their heights are fixed up once the mission is open on
// its terrain (applyMovedHeightFixups).
//
// The project comes from anyone: the compressed form is inflated only into
// the size it states, the tag reader never recurses and bounds its nesting,
// and every number it reads is held within its field.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mission/import_common.h"

namespace kav::gamedata {
class ModelRegistry;
}

namespace kav::mission {

// A named point of a model (16.16 metres, in the item's frame: x east, y
// north, z up).
struct ModelPoint {
  std::int32_t x = 0, y = 0, z = 0;
};

// Where the import finds a model's user points. The editor's answers come
// from the game's models; a source that knows no model leaves every object
// where the project put it (and counted as not moved).
class ModelPointSource {
 public:
  virtual ~ModelPointSource() = default;
  // The user point `pointName` (without regard to case) of the model file
  // `modelName` (a ".3di" name); nothing when the model or point is missing.
  virtual std::optional<ModelPoint> userPoint(std::string_view modelName,
                                              std::string_view pointName) = 0;
};

// The user points of the models of a registry: found as every model is (loose
// files, then the mounted archives); a model loaded only for its point is
// released again.
class RegistryModelPoints final : public ModelPointSource {
 public:
  explicit RegistryModelPoints(gamedata::ModelRegistry& registry) : m_registry(registry) {}
  std::optional<ModelPoint> userPoint(std::string_view modelName,
                                      std::string_view pointName) override;

 private:
  gamedata::ModelRegistry& m_registry;
};

// The user points of the program's models, the source the editor uses.
ModelPointSource& gameModelPoints();

// The project text of a file: a compressed project (magic "0ZPO" or "1ZPO")
// inflated to exactly its stated size, any other file as it stands. Nothing
// when a compressed project cannot be inflated.
std::optional<std::string> ostaraProjectText(std::span<const std::uint8_t> file);

// True when a "<" directly followed by "OSTARA_PROJECT" lies within the first
// 4,096 bytes of the text.
bool isOstaraProject(std::string_view text);

struct OstaraConversion {
  std::string text;
  std::vector<MovedHeightFixup> fixups;
  int objects = 0;  // objects converted
  int vehicles = 0; // of them VEHICLE objects
  int mapTiles = 0;
  int moved = 0;    // moved by their model's ground point
  int notMoved = 0; // whose model or point was not found
  int events = 0;   // EVENTS elements (not converted)
  bool fogColour = false;
  int items = 0;        // item sections written
  int itemsLeftOut = 0; // beyond the document's item capacity
};

// Converts the project text (see isOstaraProject) into mission text; the
// source path is named in the text's header. Model ground points come from
// `models`. Nothing when memory runs out.
std::optional<OstaraConversion> convertOstaraProject(std::string_view projectText,
                                                     std::string_view sourcePath,
                                                     ModelPointSource& models);

// --- the whole import up to the written file ---

enum class OstaraImportStatus {
  Converted,
  ReadFailed,    // "Could not read that file."
  NotAProject,   // not a project, or a compressed file that does not inflate
  Declined,      // the output exists and the user did not agree to replace it
  WriteFailed,   // memory, or the file could not be written
};

struct OstaraImportOptions {
  bool askBeforeReplacing = true;
  std::string misPath; // empty: NAME_imported.mis beside the project
};

struct OstaraImportResult {
  OstaraImportStatus status = OstaraImportStatus::ReadFailed;
  std::string misPath;
  OstaraConversion conversion; // after a conversion (text released)
  std::string why;
};

OstaraImportResult importOstaraProjectFile(const std::string& projectPath, ModelPointSource& models,
                                           const OstaraImportOptions& options = {});

// The texts of the command, from the editor's text table.
std::string ostaraImportCaption();
std::string ostaraImportFailureText(OstaraImportStatus status);
// The report after the import (counts, notes, the saved path).
std::string ostaraImportReport(const OstaraConversion& conversion, const std::string& misPath);
std::string ostaraImportNotOpenedText(const std::string& misPath);

} // namespace kav::mission
