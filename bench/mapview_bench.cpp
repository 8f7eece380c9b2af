// The map view's full redraw at 1920 × 1080 of the large sample mission
// (49,152 items) over the sample terrain, tiles and models, loaded as the
// editor loads it: zoomed out to the whole 4 km map, and zoomed in to 100 m across. The
// steps are timed on their own too (background, tiles, overlays, items), so the
// figures say where a frame's time goes.
//   build/default/bench/mapview_bench
// CPU times on the shared 2-core build machine (best of several runs):
//                    whole 4 km map          100 m across
//   BM_FullRedraw    ~15 ms (was 33–37 ms)   ~4.2 ms
//   BM_Items         10–12 ms (was ~30 ms)   ~2.3 ms
//   BM_Background    ~1.8 ms                 ~0.8 ms
//   BM_Overlays      ~1 ms                   ~1 ms
//   BM_Tiles         ~0.23 ms                ~0.024 ms

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "gamedata/file_manager.h"
#include "gamedata/maptile.h"
#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"
#include "gamedata/terrain.h"
#include "mapview/map_renderer.h"
#include "mapview/registry_models.h"
#include "mission/catalogs.h"
#include "mission/document_models.h"
#include "mission/mis_format.h"
#include "mission/services.h"
#include "mission/terrain_service.h"
#include "shell/tile_tool.h"
#include "tools/sample_game.h"

namespace {

using namespace kav;

constexpr int kWidth = 1920, kHeight = 1080;

// The page side of a mission being opened: its terrain, its tile strip and
// its placed tiles.
class Pages : public mission::PageHooks {
 public:
  Pages(gamedata::Terrain& terrain, gamedata::TileManager& tiles) : m_terrain(terrain), m_tiles(tiles) {}
  void loadMissionTerrain(mission::MissionDocument& document) override {
    gamedata::loadTerrain(m_terrain, mission::textOf(document.general.terrain));
    m_tiles.reload(shell::tileStripFileOf(document.general));
  }
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override {
    return m_tiles.addTile(picture, x, y, code, layer);
  }

 private:
  gamedata::Terrain& m_terrain;
  gamedata::TileManager& m_tiles;
};

struct Fixture {
  mission::GameCatalogs catalogs;
  gamedata::Terrain terrain;
  mission::TerrainService terrainService{terrain};
  gamedata::TileManager tiles;
  Pages pages{terrain, tiles};
  std::unique_ptr<mission::ScopedServices> services;
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t{kWidth} * kHeight);
  mapview::RenderTarget target;
  gamedata::ModelLog modelLog{"/dev/null"};
  gamedata::ModelRegistry models{&modelLog};
  mapview::RegistryMapModels wires{models};
  bool loaded = false;

  Fixture() {
    const auto game = std::filesystem::path(KAV_BINARY_DIR) / "sample-game";
    std::error_code ec;
    const auto previous = std::filesystem::current_path(ec);
    std::filesystem::current_path(game, ec);
    if (ec) return;
    gamedata::mountStartupArchives("");
    catalogs.items.load();
    catalogs.weapons.load(nullptr);
    mission::setGameCatalogs(&catalogs);
    services = std::make_unique<mission::ScopedServices>(&catalogs.items, &terrainService, &pages);
    loaded = mission::loadMission(*doc, tools::kLargeSampleMission, mission::PageRole::Other);
    if (loaded) mission::loadDocumentModels(*doc, catalogs.items, models);
    gamedata::unmountAll();
    std::filesystem::current_path(previous, ec);
    target.attach(pixels.data(), kWidth, kHeight, kWidth);
  }
  ~Fixture() { mission::setGameCatalogs(nullptr); }

  mapview::MapScene scene(const mapview::ViewState& view) {
    mapview::MapScene s;
    s.view = &view;
    s.document = doc.get();
    s.terrain = &terrain;
    s.tiles = &tiles;
    s.catalog = &catalogs.items;
    s.models = &wires;
    return s;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// View 0: the whole 4,096 m map; view 1: 100 m across. Both at the map's middle.
mapview::ViewState viewOf(int which) {
  mapview::ViewState view;
  view.cameraX = view.cameraY = 2048 * 256;
  view.scale = which == 0 ? kHeight / (4096.0f * 256.0f) : kWidth / (100.0f * 256.0f);
  return view;
}

using Step = void (*)(mapview::RenderTarget&, const mapview::MapFrame&, const mapview::MapScene&);

void runStep(benchmark::State& state, Step step) {
  Fixture& f = fixture();
  if (!f.loaded) {
    state.SkipWithError("the sample game's large mission did not load");
    return;
  }
  const mapview::ViewState view = viewOf(static_cast<int>(state.range(0)));
  const mapview::MapScene scene = f.scene(view);
  const mapview::MapFrame frame = mapview::MapFrame::of(view, kWidth, kHeight);
  for (auto _ : state) {
    step(f.target, frame, scene);
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.SetLabel(state.range(0) == 0 ? "whole 4 km map" : "100 m across");
}

void BM_FullRedraw(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.loaded) {
    state.SkipWithError("the sample game's large mission did not load");
    return;
  }
  const mapview::ViewState view = viewOf(static_cast<int>(state.range(0)));
  const mapview::MapScene scene = f.scene(view);
  for (auto _ : state) {
    mapview::renderMap(f.target, scene);
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.SetLabel(state.range(0) == 0 ? "whole 4 km map" : "100 m across");
}

void BM_Background(benchmark::State& state) {
  runStep(state, mapview::drawBackground);
}
void BM_Tiles(benchmark::State& state) {
  runStep(state, mapview::drawTiles);
}
// Grid, boundary, waypoint links (with their recount), area triggers, next-SSN links.
void BM_Overlays(benchmark::State& state) {
  runStep(state, [](mapview::RenderTarget& t, const mapview::MapFrame& f, const mapview::MapScene& s) {
    mapview::drawGrid(t, f, s);
    mapview::drawBoundary(t, f, s);
    mapview::drawWaypointLinks(t, f, s);
    mapview::drawAreaTriggers(t, f, s);
    mapview::drawNextSsnLinks(t, f, s);
  });
}
void BM_Items(benchmark::State& state) {
  runStep(state, mapview::drawItems);
}

BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Background)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Overlays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Items)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
