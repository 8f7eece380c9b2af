// Terrain: the ground-height query and loading the sample terrain.
//
//   GroundHeight            queries over the sample ridge at scattered positions
//                           (goal: >= 40 M queries/s on one core)
//   GroundHeightAlongARow   the same along a map row, as a redraw walks items
//   LoadSampleTerrain       loading "ridge" of the generated sample game (ms)
//   DecodeSampleCpt         its 1024 × 1024 CDEP height data alone

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "gamedata/cpt.h"
#include "gamedata/file_manager.h"
#include "gamedata/terrain.h"

namespace {

using namespace kav::gamedata;
namespace fs = std::filesystem;

const fs::path kSampleGame = fs::path(KAV_BINARY_DIR) / "sample-game";

// Runs in the sample game's directory with its archives mounted.
class SampleGame {
 public:
  SampleGame() : m_previous(fs::current_path()) {
    fs::current_path(kSampleGame);
    mountStartupArchives("");
  }
  ~SampleGame() {
    unmountAll();
    fs::current_path(m_previous);
  }

 private:
  fs::path m_previous;
};

Terrain& sampleTerrain() {
  static std::unique_ptr<Terrain> terrain = [] {
    auto t = std::make_unique<Terrain>();
    SampleGame game;
    loadTerrain(*t, "ridge");
    return t;
  }();
  return *terrain;
}

bool haveSampleGame(benchmark::State& state) {
  if (fs::exists(kSampleGame / "resource.pff")) return true;
  state.SkipWithError("the sample game is not built (build the default preset first)");
  return false;
}

void BM_GroundHeight(benchmark::State& state) {
  if (!haveSampleGame(state)) return;
  const Terrain& terrain = sampleTerrain();
  // Positions within ±1.2 km, fractions included.
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::int32_t> coord(-1200 * 65536, 1200 * 65536);
  std::vector<std::pair<std::int32_t, std::int32_t>> points(4096);
  for (auto& p : points) p = {coord(rng), coord(rng)};
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [x, y] = points[i++ & 4095];
    benchmark::DoNotOptimize(terrain.groundHeight(x, y));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundHeight);

void BM_GroundHeightAlongARow(benchmark::State& state) {
  if (!haveSampleGame(state)) return;
  const Terrain& terrain = sampleTerrain();
  std::int32_t x = -1000 * 65536;
  for (auto _ : state) {
    benchmark::DoNotOptimize(terrain.groundHeight(x, 250 * 65536 + 1234));
    x += 40000;
    if (x > 1000 * 65536) x = -1000 * 65536;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundHeightAlongARow);

void BM_LoadSampleTerrain(benchmark::State& state) {
  if (!haveSampleGame(state)) return;
  auto terrain = std::make_unique<Terrain>();
  SampleGame game;
  for (auto _ : state)
    if (!loadTerrain(*terrain, "ridge")) state.SkipWithError("ridge did not load");
}
BENCHMARK(BM_LoadSampleTerrain)->Unit(benchmark::kMillisecond);

void BM_DecodeSampleCpt(benchmark::State& state) {
  if (!haveSampleGame(state)) return;
  std::vector<std::uint8_t> file;
  {
    SampleGame game;
    file = loadFile("ridge.cpt").value_or(std::vector<std::uint8_t>{});
  }
  std::vector<std::int32_t> grid(kMapCells);
  for (auto _ : state) benchmark::DoNotOptimize(decodeCpt(file, grid));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_DecodeSampleCpt)->Unit(benchmark::kMillisecond);

} // namespace
