// The binary mission export of the large sample mission (49,152 items, 512
// events) as the editor runs it on the sample game: the game's catalogs and
// terrain, the page's 2,048 tiles, the embedded mission block, the file written
// to disk (fsync included), the log and the tile file.
//   build/default/bench/bms_bench
//
// Each iteration starts from the mission as it was read (items in file order),
// so the sort does its full work every time; the "sorted" variant exports a
// mission that an earlier export already sorted, as the second Ctrl+S does.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "gamedata/file_manager.h"
#include "gamedata/maptile.h"
#include "gamedata/terrain.h"
#include "mission/bms_export.h"
#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "mission/terrain_service.h"
#include "platform/console_platform.h"
#include "platform/platform.h"
#include "tools/sample_game.h"

namespace {

using namespace kav;
namespace fs = std::filesystem;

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

struct Fixture {
  // The vehicle warning of the large mission goes nowhere.
  std::ostringstream messages;
  platform::ConsolePlatform quiet{messages};
  platform::ScopedPlatform scope{quiet};
  gamedata::Terrain terrain;
  mission::TerrainService terrainService{terrain};
  Page page{terrain};
  mission::GameCatalogs catalogs;
  std::unique_ptr<mission::ScopedServices> services;
  std::unique_ptr<mission::MissionDocument> read = std::make_unique<mission::MissionDocument>();
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  mission::MisView view;
  fs::path dir;
  bool ok = false;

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
    ok = mission::loadMission(*read, tools::kLargeSampleMission, mission::PageRole::Other, &view);
    fs::current_path(previous, ec);
    // The export writes its tile file and listing beside the mission's path.
    dir = fs::temp_directory_path() / ("kav-bms-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir, ec);
    mission::setText(read->general.path, (dir / "sample_large.mis").string());
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The document as it was read: every part the export changes.
  void restore() {
    doc->general = read->general;
    doc->items = read->items;
    doc->events = read->events;
    doc->waypoints = read->waypoints;
    doc->groups = read->groups;
    doc->area_triggers = read->area_triggers;
    doc->wav_lists = read->wav_lists;
  }

  bool exportOnce() {
    mission::BmsExportOptions options;
    options.view = view;
    options.showLog = false;
    options.tiles = page.tiles.tiles();
    options.saveTileSet = [this] { page.tiles.writeTil((dir / "sample_large.til").string()); };
    return mission::exportBinaryMission(*doc, (dir / "sample_large.bms").string(), options,
                                        &result);
  }

  mission::BmsExportResult result;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void report(benchmark::State& state, const Fixture& f) {
  state.counters["items"] = f.doc->itemCount();
  state.counters["file_MB"] = static_cast<double>(f.result.fileSize) / 1e6;
  state.counters["mis_MB"] = static_cast<double>(f.result.misTextSize) / 1e6;
}

void BM_ExportLargeSample(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) {
    state.SkipWithError("build the sample game first");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    f.restore();
    state.ResumeTiming();
    if (!f.exportOnce()) state.SkipWithError("export failed");
  }
  report(state, f);
}
BENCHMARK(BM_ExportLargeSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportLargeSampleSorted(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) {
    state.SkipWithError("build the sample game first");
    return;
  }
  f.restore();
  f.exportOnce();
  for (auto _ : state)
    if (!f.exportOnce()) state.SkipWithError("export failed");
  report(state, f);
}
BENCHMARK(BM_ExportLargeSampleSorted)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
