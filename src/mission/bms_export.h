#pragma once
// The binary mission export: turns a page's document into the BMS file the game
// loads (layout in mission/bms_format.h), with the export log beside it, the
// page's tile set saved and the asset listing written.
//
// The export works on the document in place, as the game data always was: it
// adds the compound items of the `.stx` files, makes every height absolute and
// sorts the items by type and waypoint number (the selection follows), writes
// the file, and then puts the document back: heights relative, compound items
// removed, selection cleared. The items stay sorted.
//
// The file is built in memory and written through a temporary file that
// replaces the target only when every byte is on disk, so a failed export
// never leaves a truncated file in place of a good one. A failure is reported
// (message box and export log) and still leaves the document as a successful
// export does.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mission/document.h"
#include "mission/mis_format.h"

namespace kav::gamedata {
class ModelVertexSource;
struct PlacedTile;
} // namespace kav::gamedata

namespace kav::mission {

// Mission attribute bits of the game types that allow more than 255 vehicles.
inline constexpr std::uint32_t kManyVehiclesAttribMask = 0xF7800000u;
// The game's vehicle limit behind "TOO_MANY_MITEMS".
inline constexpr int kMaxVehicles = 256;
// extra_valmode bit 31 marks the items the export generated from `.stx` files.
inline constexpr std::uint32_t kGeneratedItemMark = 0x80000000u;

struct BmsExportOptions {
  // "Save and Export w/Stats": the model memory statistics go into the log.
  bool withStats = false;
  // Only the selected items go into the item sections (never on in the editor).
  bool selectionOnly = false;
  // Shows the log in the "Export Log" dialog at the end.
  bool showLog = true;
  // The view keys of the mission text embedded in the file.
  MisView view;
  // The saved-at time of that text; the local time when not given.
  std::optional<std::tm> savedAt;
  // The page's selection (item indexes): it follows the sort, and is cleared
  // at the end. Null when the page keeps none.
  std::vector<int>* selection = nullptr;
  // The page's placed tiles, for the tile file embedded in the export.
  std::span<const gamedata::PlacedTile> tiles;
  // Saves the page's tile set to its tile file name, after the file is written.
  std::function<void()> saveTileSet;
  // Where the statistics take the models' vertex totals from; null: no model
  // is known, and every record counts 0 bytes.
  gamedata::ModelVertexSource* models = nullptr;
};

struct BmsExportResult {
  bool ok = false;
  std::string error; // why nothing was exported
  // Records of the four item sections: other items (vehicles and objects),
  // decorations/foliage/buildings, markers, people.
  int sectionCounts[4] = {};
  int areaTriggers = 0; // area trigger records written
  int areaEffects = 0;  // area effect records written
  int areaEffectsLeftOut = 0;
  int generatedItems = 0; // compound items added (and removed again)
  bool embedded = false;  // the embedded mission block was written
  std::uint32_t compressionCode = 0;
  std::size_t misTextSize = 0;
  std::size_t tileFileSize = 0;
  std::size_t fileSize = 0;
};

// Exports `document` to `path` (see above). The export log is `path` with the
// extension "log"; the asset listing lies next to the document's own path.
// True when the file was written.
bool exportBinaryMission(MissionDocument& document, const std::string& path,
                         const BmsExportOptions& options, BmsExportResult* result = nullptr);

// The item section an item is written in: 1 every class but 2, 3, 4, 5, 9 and
// 101; 2 decorations, foliage and buildings; 3 markers except area-trigger
// markers; 4 people. 0 for what is not written (rulers, map tiles,
// area-trigger markers).
int bmsItemSection(const Item& item);

// start_time (hhmm) as the file's 8.8 fixed-point hours.
std::uint16_t bmsStartTime(std::int32_t startTime);

// The order the export sorts items into, as the exchange sort "for i < j: swap
// i and j when key i > key j" leaves them: entry p is the index whose item
// ends at position p. Equal keys end in the order that sort gives them (it is
// not stable), found without its quadratic number of steps.
std::vector<int> exchangeSortOrder(std::span<const std::int64_t> keys);

// The sort key of an item: type_id, then wpnumber.
inline std::int64_t bmsSortKey(const Item& item) {
  return static_cast<std::int64_t>(item.type_id) * 0x100000000LL +
         (static_cast<std::int64_t>(item.wpnumber) + 0x80000000LL);
}

} // namespace kav::mission
