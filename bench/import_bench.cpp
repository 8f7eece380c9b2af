// The binary mission import of the large sample mission (49,152 items) as
// exported on the sample game: the embedded mission unpacked, the same file
// without its embedded block converted field by field, and the height
// fix-ups of that conversion on the opened mission.
//   build/default/bench/import_bench

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "gamedata/file_manager.h"
#include "gamedata/maptile.h"
#include "gamedata/terrain.h"
#include "mission/bms_export.h"
#include "mission/bms_import.h"
#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "mission/terrain_service.h"
#include "platform/console_platform.h"
#include "platform/files.h"
#include "tools/sample_game.h"

namespace {

using namespace kav;
namespace fs = std::filesystem;

// Page hooks for the loader. loadMissionTerrain loads the terrain named in the document, and
// placeTile collects tiles into a TileManager whose tile list the export then embeds.
class Page : public mission::PageHooks {
 public:
  explicit Page(gamedata::Terrain& terrain) : m_terrain(terrain) {}
  void loadMissionTerrain(mission::MissionDocument& document) override {
    gamedata::loadTerrain(m_terrain, mission::textOf(document.general.terrain));
  }
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override {
    return tiles.addTile(picture, x, y, code, layer);
  }
  gamedata::TileManager tiles;

 private:
  gamedata::Terrain& m_terrain;
};

// Member order matters: the console output stream is built before the platform that writes to it,
// and the terrain before the service and page that refer to it.
struct Fixture {
  std::ostringstream messages; // the vehicle warning of the export
  platform::ConsolePlatform quiet{messages};
  platform::ScopedPlatform scope{quiet};
  gamedata::Terrain terrain;
  mission::TerrainService terrainService{terrain};
  Page page{terrain};
  mission::GameCatalogs catalogs;
  std::unique_ptr<mission::ScopedServices> services;
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::vector<std::uint8_t> exported, plain;
  std::vector<mission::StoredTile> tiles;
  bool ok = false;

  // All the expensive work happens once, here. The fixture reads the mission, exports it to a
  // temporary file, keeps the bytes in memory and deletes the file. ok becomes true only if every
  // step succeeds.
  Fixture() {
    const fs::path game = fs::path(KAV_BINARY_DIR) / "sample-game";
    std::error_code ec;
    const fs::path previous = fs::current_path(ec);
    fs::current_path(game, ec);
    if (ec) return;
    gamedata::mountStartupArchives("");
    catalogs.items.load();
    catalogs.weapons.load(nullptr);
    mission::setGameCatalogs(&catalogs);
    services = std::make_unique<mission::ScopedServices>(&catalogs.items, &terrainService, &page);
    mission::MisView view;
    const bool read =
        mission::loadMission(*doc, tools::kLargeSampleMission, mission::PageRole::Other, &view);
    // The old directory is restored before the read result is checked, so a failed read does not
    // leave the process in the sample game directory.
    fs::current_path(previous, ec);
    if (!read) return;
    const fs::path dir = fs::temp_directory_path() / ("kav-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir, ec);
    // The export writes its tile file and listing beside this path, inside the temporary
    // directory.
    mission::setText(doc->general.path, (dir / "large.mis").string());
    mission::BmsExportOptions options;
    options.view = view;
    options.showLog = false;
    options.tiles = page.tiles.tiles();
    const std::string path = (dir / "large.bms").string();
    // If the export or the read-back fails, exported stays empty. Validation below then fails, and
    // ok stays false.
    if (mission::exportBinaryMission(*doc, path, options))
      if (auto bytes = platform::readWholeFile(path)) exported = std::move(*bytes);
    // The page's tiles go through the tile-file encoding and are read back as the import would
    // read a tile file.
    tiles = mission::readImportTiles(gamedata::encodeTil(page.tiles.tiles()));
    fs::remove_all(dir, ec);
    const auto sections = mission::validateBinaryMission(exported);
    if (!sections || !sections->embedded) return;
    // plain keeps only the bytes before the embedded block's offset. Importing it therefore has to
    // take the field-by-field conversion path rather than unpacking.
    plain.assign(exported.begin(), exported.begin() + static_cast<std::ptrdiff_t>(*sections->embedded));
    ok = true;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Validation runs inside the timed loop, since the import validates before it unpacks.
void BM_UnpackEmbeddedLargeSample(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("build the sample game first");
  std::size_t text = 0;
  for (auto _ : state) {
    const auto sections = mission::validateBinaryMission(f.exported);
    const auto embedded = mission::unpackEmbeddedMission(f.exported, *sections);
    if (!embedded) return state.SkipWithError("the embedded block does not unpack");
    text = embedded->text.size();
  }
  state.counters["mis_MB"] = static_cast<double>(text) / 1e6;
}
BENCHMARK(BM_UnpackEmbeddedLargeSample)->Unit(benchmark::kMillisecond)->UseRealTime();

// This times the conversion of the truncated file, with tiles taken from the fixture's decoded
// tile file.
void BM_ConvertLargeSample(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("build the sample game first");
  std::size_t text = 0;
  int items = 0;
  for (auto _ : state) {
    const auto sections = mission::validateBinaryMission(f.plain);
    const auto conversion = mission::convertBinaryMission(f.plain, *sections, f.tiles);
    if (!conversion) return state.SkipWithError("the conversion failed");
    text = conversion->text.size();
    items = conversion->items;
  }
  state.counters["items"] = items;
  state.counters["mis_MB"] = static_cast<double>(text) / 1e6;
}
BENCHMARK(BM_ConvertLargeSample)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion and parse are done once, untimed, and they replace the document the fixture
// loaded. Only the fix-ups are measured.
void BM_HeightFixupsLargeSample(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) return state.SkipWithError("build the sample game first");
  const auto sections = mission::validateBinaryMission(f.plain);
  const auto conversion = mission::convertBinaryMission(f.plain, *sections, f.tiles);
  if (!conversion || !mission::parseMission(*f.doc, conversion->text, mission::PageRole::Other,
                                            nullptr))
    return state.SkipWithError("the conversion does not read back");
  int changed = 0;
  // The fix-ups are applied to the same document on every iteration, and the counter reports the
  // value returned by the last call.
  for (auto _ : state) changed = mission::applyBmsHeightFixups(*f.doc, conversion->fixups);
  state.counters["items"] = changed;
}
BENCHMARK(BM_HeightFixupsLargeSample)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
