// The WAC checker on a 5,000-line script against the large sample mission's
// map (49,152 items): lines checked per second, arena and all, as the checker
// window and kavtool run it.
//   build/default/bench/wac_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "gamedata/file_manager.h"
#include "mission/catalogs.h"
#include "mission/document.h"
#include "mission/services.h"
#include "tools/sample_game.h"
#include "tools/wac_check.h"

namespace {

using namespace kav;
using namespace kav::tools::wac;

class Pages : public mission::PageHooks {
 public:
  // Returns 0, 1, 2 and so on with no upper limit, so every tile placement gets an index.
  int placeTile(int, std::int32_t, std::int32_t, int, int) override { return m_next++; }

 private:
  int m_next = 0;
};

// A mission script as designers write them: commented events with
// conditions on objects of the map, texts, variables, loops and blocks.
std::string script(int lines) {
  std::string s;
  // n counts events and written counts lines; the loop stops only after a whole event, so the
  // result can overshoot: one cycle of five events writes 4+4+4+4+2 = 18 lines, and script(5000)
  // ends at 5,002 lines.
  int n = 0, written = 0;
  auto line = [&](const std::string& l) {
    s += l;
    s += "\r\n";
    ++written;
  };
  while (written < lines) {
    // Object numbers cycle through 20000 to 48999; e.g. n = 3 gives 20000 + 111 = 20111.
    const std::string ssn = std::to_string(20000 + (n * 37) % 29000);
    // Two hundred variables, V0 to V199, reused in turn.
    const std::string v = "V" + std::to_string(n % 200);
    switch (n % 5) {
    case 0:
      // Zone numbers run from 1 to 99.
      line("// Event " + std::to_string(n) + ": the squad reaches zone " + std::to_string(n % 99 + 1));
      line("IF SSNarea(" + ssn + ", " + std::to_string(n % 99 + 1) + ") THEN");
      line("  text(\"Zone " + std::to_string(n % 99 + 1) + " reached\")");
      line("ENDIF");
      break;
    case 1:
      line("// Event " + std::to_string(n) + ": a patrol leader falls");
      line("IF SSNdead(" + ssn + ") THEN");
      line("  " + v + " = " + v + " + 1");
      line("ENDIF");
      break;
    case 2:
      line("// the patrol moves on after three losses");
      line("IF " + v + " > 3 THEN");
      // The first argument runs from 1 to 63, the second from 1 to 200.
      line("  GtoWP(" + std::to_string(n % 63 + 1) + ", " + std::to_string(n % 200 + 1) + ")");
      line("ENDIF");
      break;
    case 3:
      line("// every player in zone " + std::to_string(n % 99 + 1));
      line("PLOOP");
      line("  IF SSNarea(player, " + std::to_string(n % 99 + 1) + ") THEN ptext(\"Hold\") ENDIF");
      line("END");
      break;
    default:
      // Every fifth event is a blank line and a divider, two lines instead of four.
      line("");
      line("// ---");
      break;
    }
    ++n;
  }
  return s;
}

struct Fixture {
  mission::GameCatalogs catalogs;
  std::optional<MapSnapshot> map;
  std::string text;

  Fixture() {
    const auto game = std::filesystem::path(KAV_BINARY_DIR) / "sample-game";
    std::error_code ec;
    const auto previous = std::filesystem::current_path(ec);
    std::filesystem::current_path(game, ec);
    // If the directory change failed, the catalogs stay empty but are still registered below.
    if (!ec) {
      gamedata::mountStartupArchives("");
      catalogs.items.load();
      gamedata::unmountAll();
      std::filesystem::current_path(previous, ec);
    }
    mission::setGameCatalogs(&catalogs);
    // Pages, services and the document are locals: they live only while the large mission is built
    // and snapshotted, and only the snapshot and the script remain afterwards.
    Pages pages;
    mission::ScopedServices services(&catalogs.items, nullptr, &pages);
    auto doc = std::make_unique<mission::MissionDocument>();
    tools::buildLargeSampleMission(*doc);
    // If map stays empty, BM_Check5000Lines skips.
    map = takeSnapshot(*doc);
    text = script(5000);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Check5000Lines(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.map) return state.SkipWithError("no snapshot of the large sample mission");
  // The findings of the last pass are the ones inspected after the loop.
  FindingList findings;
  for (auto _ : state) {
    // Any status other than Done ends the benchmark on the spot.
    if (checkText(f.text, "large.wac", nullptr, &*f.map, findings) != CheckStatus::Done)
      return state.SkipWithError("the check did not finish");
    benchmark::DoNotOptimize(findings.size());
  }
  // The whole script must be compiled, or the figure says nothing.
  for (std::size_t i = 0; i < findings.size(); ++i)
    if (findings[i].gameMessage == "Over Compile Buffersize")
      return state.SkipWithError("the script is over the compiled-size limit");
  // The rate is 5,000 times the iterations divided by the time, even though the script holds 5,002
  // lines.
  state.counters["lines/s"] = benchmark::Counter(5000, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["objects"] = static_cast<double>(f.map->objects().size());
  state.counters["findings"] = static_cast<double>(findings.size());
}
// Timed by the wall clock, not by CPU time.
BENCHMARK(BM_Check5000Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
