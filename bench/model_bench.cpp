// 3DI models of the sample game (build/<preset>/sample-game).
//
//   ReadSampleModels        every model parsed from bytes already in memory
//                           (items: models, bytes: file bytes)
//   LoadSampleModels        every model through the registry: file manager,
//                           archives, descrambling, parsing, the model log
//   TrianglesOfLargestModel every triangle the finest level of the largest
//                           model draws, with its three positions read

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/file_manager.h"
#include "gamedata/model.h"
#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"

namespace {

using namespace kav::gamedata;
namespace fs = std::filesystem;

// The sample game's archives, mounted once; the names of its models.
struct SampleModels {
  // Holds every name the file manager lists; files holds only the ones that loaded, so the two may
  // differ in length and their indices need not match.
  std::vector<std::string> names;
  std::vector<std::vector<std::uint8_t>> files;
  std::size_t bytes = 0;

  SampleModels() {
    const fs::path game = fs::path(KAV_BINARY_DIR) / "sample-game";
    // This overload throws std::filesystem::filesystem_error if the directory is missing; the
    // directory is not restored and the archives stay mounted, which BM_LoadSampleModels relies on
    // to read through the registry.
    fs::current_path(game);
    mountStartupArchives("");
    // If list returns nothing, names stays empty and the benchmarks skip.
    if (auto listed = fileManager().list("*.3di")) names = *listed;
    for (const std::string& name : names) {
      auto file = loadFile(name);
      if (!file) continue;
      bytes += file->size();
      files.push_back(std::move(*file));
    }
  }
};

const SampleModels& sample() {
  static const SampleModels models;
  return models;
}

void BM_ReadSampleModels(benchmark::State& state) {
  const SampleModels& s = sample();
  if (s.files.empty()) {
    state.SkipWithError("no sample game: build it first");
    return;
  }
  for (auto _ : state) {
    for (const auto& file : s.files) {
      // A fresh Model for each file, so nothing read before carries over.
      Model model;
      if (readModel(file, model) != ModelError::None) state.SkipWithError("a model did not read");
      benchmark::DoNotOptimize(model.vertexTotal);
    }
  }
  // Items are models per pass times passes; bytes are the summed file sizes of all loaded models
  // times passes.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.files.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}
BENCHMARK(BM_ReadSampleModels)->Unit(benchmark::kMillisecond);

void BM_LoadSampleModels(benchmark::State& state) {
  const SampleModels& s = sample();
  if (s.names.empty()) {
    state.SkipWithError("no sample game: build it first");
    return;
  }
  ModelLog log("/dev/null");
  for (auto _ : state) {
    // A new registry each pass, so every pass starts from an empty registry and goes through the
    // whole loading path again.
    ModelRegistry registry(&log);
    for (const std::string& name : s.names)
      if (!registry.get(name)) state.SkipWithError("a model did not load");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.names.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}
BENCHMARK(BM_LoadSampleModels)->Unit(benchmark::kMillisecond);

void BM_TrianglesOfLargestModel(benchmark::State& state) {
  const SampleModels& s = sample();
  Model largest;
  // Keeps the model whose level 0 has the most triangles; on a tie the earlier file stays, and
  // files that fail to read are passed over.
  for (const auto& file : s.files) {
    Model model;
    if (readModel(file, model) == ModelError::None &&
        model.levels[0].triangleCount() > largest.levels[0].triangleCount())
      largest = std::move(model);
  }
  // A zero count here means no model was read at all.
  if (largest.levels[0].triangleCount() == 0) {
    state.SkipWithError("no sample game: build it first");
    return;
  }
  state.SetLabel(largest.header.name().empty() ? "?" : std::string(largest.header.name()));
  const Level& level = largest.levels[0];
  // Counts across every pass, so the items processed are all the triangles drawn during the run.
  std::uint64_t triangles = 0;
  for (auto _ : state) {
    float sum = 0;
    forEachDrawnTriangle(largest, 0, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
      // One coordinate of each corner goes into the sum, so that the position reads count as used.
      sum += level.position(a).x + level.position(b).y + level.position(c).z;
      ++triangles;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(triangles));
  // The level's own triangle count, which can differ from the number forEachDrawnTriangle visits
  // in one pass.
  state.counters["triangles"] = static_cast<double>(level.triangleCount());
}
BENCHMARK(BM_TrianglesOfLargestModel);

} // namespace
