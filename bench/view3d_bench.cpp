// The 3D view's frames at 1280 × 720 over the large sample mission (49,152
// items) and the sample terrain, with the sample game's models:
//  - solid: 200 items (the nearest to the mission's middle that have a model)
//    drawn filled and lit, pitched 35 degrees, at the default zoom; the same
//    without the overlays and without items, so the figures say where a frame's
//    time goes (ground grids, items, edge darkening);
//  - wireframe: every item, at the default zoom (most items are off the
//    picture and culled) and zoomed out to zoom 16 (the whole map on screen).
//   build/default/bench/view3d_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "gamedata/file_manager.h"
#include "gamedata/model_registry.h"
#include "gamedata/terrain.h"
#include "mapview/map_scene.h"
#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "mission/services.h"
#include "mission/terrain_service.h"
#include "tools/sample_game.h"
#include "view3d/renderer3d.h"
#include "view3d/view3d_models.h"

namespace {

using namespace kav;

constexpr int kWidth = 1280, kHeight = 720;

class Pages : public mission::PageHooks {
 public:
  explicit Pages(gamedata::Terrain& terrain) : m_terrain(terrain) {}
  void loadMissionTerrain(mission::MissionDocument& document) override {
    gamedata::loadTerrain(m_terrain, mission::textOf(document.general.terrain));
  }

 private:
  gamedata::Terrain& m_terrain;
};

struct Fixture {
  mission::GameCatalogs catalogs;
  gamedata::Terrain terrain;
  mission::TerrainService terrainService{terrain};
  Pages pages{terrain};
  std::unique_ptr<mission::ScopedServices> services;
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  view3d::RegistryModels3D models{gamedata::modelRegistry(), true};
  std::vector<int> nearest; // 200 items with a model, the last nearest the middle
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t{kWidth} * kHeight);
  view3d::Frame3D frame;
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
    // Every model the frames draw is loaded now, while the archives are there.
    models.refresh();
    std::vector<std::pair<std::int64_t, int>> byDistance;
    for (int i = 0; i < doc->itemCount(); ++i) {
      const mission::Item& item = doc->items[static_cast<std::size_t>(i)];
      const mission::CatalogRecord* record = mapview::recordOf(&catalogs.items, item);
      if (!record || !models.itemModel(*record)) continue;
      const std::int64_t dx = (item.position[0] >> 16) - 2048, dy = (item.position[1] >> 16) - 2048;
      byDistance.push_back({dx * dx + dy * dy, i});
    }
    std::sort(byDistance.begin(), byDistance.end());
    for (std::size_t k = std::min<std::size_t>(200, byDistance.size()); k-- > 0;)
      nearest.push_back(byDistance[k].second);
    gamedata::unmountAll();
    std::filesystem::current_path(previous, ec);
    frame.attach(pixels.data(), kWidth, kHeight, kWidth);
  }
  ~Fixture() { mission::setGameCatalogs(nullptr); }

  view3d::Scene3D scene(bool withSet) {
    view3d::Scene3D s;
    s.document = doc.get();
    s.terrain = &terrain;
    s.catalog = &catalogs.items;
    s.models = &models;
    if (withSet) {
      s.itemSet = nearest;
      s.focus = nearest.empty() ? -1 : nearest.back();
      s.selection = std::span<const int>(nearest).last(nearest.empty() ? 0 : 1);
    }
    return s;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void runFrame(benchmark::State& state, bool withSet, const view3d::ViewSettings3D& settings,
              const char* label) {
  Fixture& f = fixture();
  if (!f.loaded || (withSet && f.nearest.size() < 200)) {
    state.SkipWithError("the sample game's large mission or its models did not load");
    return;
  }
  const view3d::Scene3D scene = f.scene(withSet);
  view3d::FrameStats stats;
  for (auto _ : state) {
    stats = view3d::renderFrame3D(f.frame, scene, settings);
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.counters["items"] = stats.itemsDrawn;
  state.counters["filled"] = stats.trianglesFilled;
  state.SetLabel(label);
}

view3d::ViewSettings3D solidSettings() {
  view3d::ViewSettings3D s;
  s.camera.pitch = 35;
  s.camera.heading = 150;
  s.solid.on = true;
  return s;
}

void BM_Solid200(benchmark::State& state) {
  runFrame(state, true, solidSettings(), "solid, 200 items, overlays on");
}
void BM_Solid200ItemsOnly(benchmark::State& state) {
  view3d::ViewSettings3D s = solidSettings();
  s.switches.ground = s.switches.axes = s.switches.water = s.switches.areaTriggers = false;
  runFrame(state, true, s, "solid, 200 items, no overlays");
}
void BM_Solid200WithoutModels(benchmark::State& state) {
  // Ground grids, water, axes, boxes, the depth clear and the edge pass only.
  Fixture& f = fixture();
  view3d::ViewSettings3D s = solidSettings();
  view3d::Scene3D scene = f.scene(true);
  scene.models = nullptr;
  if (!f.loaded || f.nearest.size() < 200) {
    state.SkipWithError("the sample game's large mission or its models did not load");
    return;
  }
  for (auto _ : state) {
    view3d::renderFrame3D(f.frame, scene, s);
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.SetLabel("solid, 200 ground grids, no models");
}
void BM_Wireframe200(benchmark::State& state) {
  view3d::ViewSettings3D s = solidSettings();
  s.solid.on = false;
  runFrame(state, true, s, "wireframe, 200 items");
}
void BM_WireframeAll(benchmark::State& state) {
  view3d::ViewSettings3D s;
  s.camera.pitch = 35;
  s.camera.zoom = static_cast<int>(state.range(0));
  runFrame(state, false, s,
           state.range(0) == 16 ? "wireframe, all items, zoom 16" : "wireframe, all items, zoom 1024");
}

BENCHMARK(BM_Solid200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solid200ItemsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solid200WithoutModels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wireframe200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireframeAll)->Arg(1024)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
