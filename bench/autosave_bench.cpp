// The autosave pass, which runs on the user-interface thread every five
// minutes and holds the editor up while it writes: wall time of one pass with
// the large sample mission (49,152 items, 512 events) on one page, and on both.
//   build/default/bench/autosave_bench

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "gamedata/maptile.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "tools/autosave.h"
#include "tools/sample_game.h"

namespace {

using namespace kav;
namespace fs = std::filesystem;

class BenchPages : public tools::PageSource {
 public:
  std::array<std::unique_ptr<mission::MissionDocument>, 2> documents;
  std::string folder;

  mission::MissionDocument* document(int page) override {
    return page == 0 || page == 1 ? documents[static_cast<std::size_t>(page)].get() : nullptr;
  }
  const gamedata::TileManager* tiles(int) override { return nullptr; }
  mission::MisView view() override { return {}; }
  std::string programFolder() override { return folder; }
  std::vector<std::string> ownFiles() override { return {}; }
};

struct Fixture {
  BenchPages pages;
  fs::path dir;

  Fixture() {
    dir = fs::temp_directory_path() / ("kav-autosave-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (auto& d : pages.documents) d = std::make_unique<mission::MissionDocument>();
    tools::buildLargeSampleMission(*pages.documents[0]);
    mission::setText(pages.documents[0]->general.path, (dir / "large.mis").string());
    pages.folder = dir.string() + "/";
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_AutosavePassOnePage(benchmark::State& state) {
  Fixture& f = fixture();
  f.pages.documents[1]->reset(mission::PageRole::Other);
  for (auto _ : state)
    benchmark::DoNotOptimize(tools::savePass(f.pages, tools::kAutosavePart, 1, true));
}
BENCHMARK(BM_AutosavePassOnePage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime(); // fsync is part of it

void BM_AutosavePassBothPages(benchmark::State& state) {
  Fixture& f = fixture();
  tools::buildLargeSampleMission(*f.pages.documents[1]); // never saved: the program's folder
  for (auto _ : state)
    benchmark::DoNotOptimize(tools::savePass(f.pages, tools::kAutosavePart, 1, true));
}
BENCHMARK(BM_AutosavePassBothPages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
