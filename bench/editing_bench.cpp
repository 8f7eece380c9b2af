// Editing the large sample mission (49,152 items) in the editor's core, as a
// designer does it on a 1600 × 1000 map window zoomed out over the whole map:
// band-selecting every item, moving the selection by a key press (recorded
// for undo) and undoing that move. Each figure includes the one redraw of the
// map that follows the edit.
//   build/default/bench/editing_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/console_platform.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/keys.h"
#include "shell/mission_files.h"
#include "shell/mouse_tools.h"
#include "tools/sample_game.h"

namespace {

using namespace kav;

// A window host that draws nowhere. Only the two sizes matter: mapClientSize gives the 1600 × 1000
// map area that the measured redraws render into. Every other callback does nothing.
class Host : public shell::MainWindowHost {
 public:
  shell::WindowMetrics createMainWindow() override { return {{8, 16}, 1919, 1079}; }
  void createPanels(const shell::PanelLayout&) override {}
  void addMenuCommand(std::string_view, int, std::string_view) override {}
  void loadContextMenus() override {}
  void create3DView(const shell::Rect&) override {}
  shell::Size mapClientSize() const override { return {1600, 1000}; }
  void setTitle(std::string_view) override {}
  void setMenuChecked(int, bool) override {}
  void setMenuEnabled(int, bool) override {}
  void setControlChecked(int, bool) override {}
  void setControlText(int, std::string_view) override {}
  void presentMap() override {}
  void repaintPanels() override {}
  void destroyWindow() override {}
};

// Built once by editor(). When the sample game directory is missing or startup fails, loaded stays
// false and dispatcher and keys stay null; every benchmark checks loaded before touching them.
struct Editor {
  Host host;
  std::unique_ptr<shell::Application> app;
  std::unique_ptr<shell::Dispatcher> dispatcher;
  std::unique_ptr<shell::KeyHandler> keys;
  bool loaded = false;

  Editor() {
    const auto game = std::filesystem::path(KAV_BINARY_DIR) / "sample-game";
    std::error_code ec;
    // The working directory is switched to the sample game and never restored, because startup and
    // the relative mission path are resolved from there.
    std::filesystem::current_path(game, ec);
    if (ec) return;
    app = std::make_unique<shell::Application>();
    if (!app->startup("", host)) return;
    // The mission is read into page 0, and missionReplaced is then told about that same page.
    loaded = shell::readMissionFile(*app, 0, tools::kLargeSampleMission);
    app->missionReplaced(0, true);
    // The whole 4 km map in the window.
    app->view().cameraX = app->view().cameraY = 0;
    // 4096 × 256 map units onto 900 pixels, which fits the whole map inside the 1000-pixel height
    // of the map area.
    app->view().scale = 900.0f / (4096.0f * 256.0f);
    dispatcher = std::make_unique<shell::Dispatcher>(*app);
    keys = std::make_unique<shell::KeyHandler>(*app, *dispatcher);
  }
};

// The console host is installed by a static initialiser that runs before the static Editor is
// built, so startup already sees a platform host.
Editor& editor() {
  static platform::ConsolePlatform console;
  static const bool installed = (platform::setHost(&console), true);
  (void)installed;
  static Editor e;
  return e;
}

// The selection is cleared each time, so every iteration selects all items from nothing. The drag
// runs from the top-left corner to the bottom-right pixel of the map buffer.
void BM_BandSelectAll(benchmark::State& state) {
  Editor& e = editor();
  if (!e.loaded) return state.SkipWithError("the sample game is missing");
  const int w = e.app->mapBuffer().width, h = e.app->mapBuffer().height;
  for (auto _ : state) {
    e.app->currentPage().selection.clear();
    shell::MouseTools& tools = e.app->mouseTools();
    tools.leftPress(0, 0, false, true);
    tools.mouseMove(w - 1, h - 1);
    tools.leftRelease(w - 1, h - 1);
  }
  state.counters["selected"] = static_cast<double>(e.app->currentPage().selection.size());
}
BENCHMARK(BM_BandSelectAll)->Unit(benchmark::kMillisecond);

// This selects every item index directly, without a band drag, so the move benchmarks do not
// depend on BM_BandSelectAll.
void selectAll(Editor& e) {
  auto& sel = e.app->currentPage().selection;
  sel.clear();
  for (int i = 0; i < e.app->document().itemCount(); ++i) sel.push_back(i);
}

// Only the key press and its redraw are timed. The untimed undo puts the items back, so each
// iteration starts from the same positions and the undo history does not grow.
void BM_KeyMoveRecorded(benchmark::State& state) {
  Editor& e = editor();
  if (!e.loaded) return state.SkipWithError("the sample game is missing");
  selectAll(e);
  for (auto _ : state) {
    e.keys->keyDown(shell::vk::Right, true, false);
    state.PauseTiming();
    shell::undo(*e.app);
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(e.app->currentPage().selection.size());
}
BENCHMARK(BM_KeyMoveRecorded)->Unit(benchmark::kMillisecond);

// The reverse of the benchmark above: the move is made with the timer paused, and only the undo is
// measured.
void BM_UndoKeyMove(benchmark::State& state) {
  Editor& e = editor();
  if (!e.loaded) return state.SkipWithError("the sample game is missing");
  selectAll(e);
  for (auto _ : state) {
    state.PauseTiming();
    e.keys->keyDown(shell::vk::Right, true, false);
    state.ResumeTiming();
    shell::undo(*e.app);
  }
}
BENCHMARK(BM_UndoKeyMove)->Unit(benchmark::kMillisecond);

} // namespace
