#pragma once
// The sample game: a complete, small game directory made by our own writers from
// the text sources under data/ (the game's real files are not available here).
// Each content area adds its files through one function of its own; the driver
// packs them into the archives and writes the directory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/pff_writer.h"

namespace kav::mission {
class MissionDocument;
}

namespace kav::tools {

struct SampleGame {
  std::filesystem::path sourceDir;          // data/ of the source tree
  std::vector<gamedata::PffInput> resource; // resource.pff
  std::vector<gamedata::PffInput> language; // language.pff (text tables)
  std::vector<gamedata::PffInput> kav;      // kav.pff (the editor's own files)
  struct LooseFile {
    std::string name; // relative to the game directory
    std::vector<std::uint8_t> bytes;
  };
  std::vector<LooseFile> looseFiles; // written into the directory as they are
};

// The content areas; each returns false with the reason in `error`.
bool addSampleTexts(SampleGame& game, std::string* error);    // text tables
bool addSampleCatalogs(SampleGame& game, std::string* error); // items.def, weapon.def
bool addSampleTerrain(SampleGame& game, std::string* error);  // terrains, maps, tiles, .env
bool addSampleMissions(SampleGame& game, std::string* error); // missions/*.mis
// 3DI models of every graphic, husk and husk final of the catalog source (in
// resource.pff) and the 3D view's marker models (in kav.pff); the particle
// effect files data/sample/effects/*.ptl (in resource.pff).
bool addSampleModels(SampleGame& game, std::string* error);
// The marker models the 3D view loads.
inline constexpr const char* kMarkerModels[] = {"person", "waypoint", "atrigger", "pointer1",
                                                "pointer2"};
// The WAC scripts of the sample missions (data/sample/scripts/*.wac -> missions/).
bool addSampleScripts(SampleGame& game, std::string* error);

// The sample missions, built into `document` through the document API; the
// installed catalogs (mission/services.h) name and classify their items and
// the installed page hooks place their map tiles.
// A small mission with a squad, vehicles, waypoint lists, groups, area
// triggers, a teleport target, layers, events, map tiles and a briefing.
void buildSmallSampleMission(mission::MissionDocument& document);
// A generated mission whose item table is full (49,152 items), with 512 events.
void buildLargeSampleMission(mission::MissionDocument& document);
// Where the sample missions are in the sample game directory.
inline constexpr const char* kSmallSampleMission = "missions/sample_small.mis";
inline constexpr const char* kLargeSampleMission = "missions/sample_large.mis";

// Builds every area and writes the game directory `outDir` (created when
// missing; files written through temporary files).
bool writeSampleGame(const std::filesystem::path& outDir, const std::filesystem::path& sourceDir,
                     std::string* error);

} // namespace kav::tools
