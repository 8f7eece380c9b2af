// The MIS format on the large sample mission (49,152 items, 512 events): load
// and save in MB/s of file text, in memory and through a file.
//   build/default/bench/mis_bench

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "gamedata/file_manager.h"
#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "mission/services.h"
#include "tools/sample_game.h"

namespace {

using namespace kav;

// A fresh tile manager per load, as when a page opens a mission.
class Pages : public mission::PageHooks {
 public:
  // Counts the tiles handed out so far; the parse and load benchmarks set it back to zero before
  // each load, so every pass numbers its tiles from 0 again.
  int placed = 0;
  int placeTile(int, std::int32_t, std::int32_t, int, int) override {
    // Hands out 0 to 31999 in order and returns -1 from then on, e.g. the 32,001st call gets -1.
    return placed < 32000 ? placed++ : -1;
  }
};

// The sample game's catalogs, so that the items carry their real names.
struct SampleCatalogs {
  mission::GameCatalogs catalogs;
  SampleCatalogs() {
    const auto game = std::filesystem::path(KAV_BINARY_DIR) / "sample-game";
    std::error_code ec;
    const auto previous = std::filesystem::current_path(ec);
    std::filesystem::current_path(game, ec);
    // Loading is skipped if the directory change failed, and the previous path then needs no
    // restoring; the catalogs stay empty in that case.
    if (!ec) {
      gamedata::mountStartupArchives("");
      catalogs.items.load();
      catalogs.weapons.load(nullptr);
      gamedata::unmountAll();
      std::filesystem::current_path(previous, ec);
    }
    // Registered even when nothing was loaded, so the benchmarks still run, only with unnamed
    // items.
    mission::setGameCatalogs(&catalogs);
  }
};

struct Fixture {
  SampleCatalogs sample;
  Pages pages;
  // Members are built in declaration order, so sample and pages already exist when services takes
  // pointers to them; the terrain service is passed as nullptr.
  mission::ScopedServices services{&sample.catalogs.items, nullptr, &pages};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::string text;
  std::string path;

  Fixture() {
    tools::buildLargeSampleMission(*doc);
    // Formatted once here: the size of this text is the byte count behind the save, parse and load
    // rates.
    text = mission::formatMission(*doc, mission::MisView{}, std::tm{});
    // The process id in the name keeps two runs at once from writing the same temporary file.
    path = (std::filesystem::temp_directory_path() /
            ("kav-mis-bench-" + std::to_string(::getpid()) + ".mis"))
               .string();
    mission::saveMission(*doc, path, mission::MisView{});
  }
  // Deletes the file that the constructor and BM_SaveLargeMission wrote.
  ~Fixture() { std::remove(path.c_str()); }
};

Fixture& fixture() {
  // Built on first use and then shared by every benchmark in this file.
  static Fixture f;
  return f;
}

void BM_FormatLargeMission(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = mission::formatMission(*f.doc, mission::MisView{}, std::tm{});
    // Only the last pass's size is kept and counted for every iteration.
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatLargeMission)->Unit(benchmark::kMillisecond);

void BM_SaveLargeMission(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // Each pass rewrites the same file at path, the one the load benchmark later reads.
    if (!mission::saveMission(*f.doc, f.path, mission::MisView{})) state.SkipWithError("save");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_SaveLargeMission)->Unit(benchmark::kMillisecond)->UseRealTime(); // fsync is part of it

void BM_ParseLargeMission(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.pages.placed = 0;
    mission::MisView view;
    // Parses into the fixture's own document, replacing what was built or loaded before.
    if (!mission::parseMission(*f.doc, f.text, mission::PageRole::Other, &view))
      state.SkipWithError("parse");
    mission::finishLoadedMission(*f.doc, "bench.mis");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
  // Taken from the document after the last parse.
  state.counters["items"] = f.doc->itemCount();
}
BENCHMARK(BM_ParseLargeMission)->Unit(benchmark::kMillisecond);

void BM_LoadLargeMission(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.pages.placed = 0;
    // Reads the file written by the constructor, or rewritten by BM_SaveLargeMission if that has
    // already run.
    if (!mission::loadMission(*f.doc, f.path, mission::PageRole::Other))
      state.SkipWithError("load");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_LoadLargeMission)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
