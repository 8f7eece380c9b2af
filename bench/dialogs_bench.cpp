// The long lists of the events editor and the list editors: building the
// 1,024 entries of a full event table, the rows of an event with 20 triggers
// and 20 actions, the 255 waypoint lists, and one move of an event with every
// reference exchanged.
//   build/default/bench/dialogs_bench

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "dialogs/events_editor.h"
#include "dialogs/list_editors.h"
#include "mission/document.h"
#include "mission/fixed_text.h"

namespace {

using namespace kav;

// A full event table: every event with 20 EVENT triggers and 20 reset actions
// that name other events.
std::unique_ptr<mission::MissionDocument> fullEvents() {
  auto doc = std::make_unique<mission::MissionDocument>();
  for (int i = 0; i < mission::kMaxEvents; ++i) {
    mission::Event e{};
    mission::setText(e.name, "Event number " + std::to_string(i));
    e.trigger_count = e.action_count = mission::kEventRows;
    for (int r = 0; r < mission::kEventRows; ++r) {
      e.triggers[static_cast<std::size_t>(r)] = {0, mission::kTriggerEvent, 0, (i + r) % 1024, 0, 0, 0, 0};
      e.actions[static_cast<std::size_t>(r)] = {0, mission::kActionResetEvent, 0, (i * 7 + r) % 1024, 0, 0, 0, 0};
    }
    doc->appendEvent(e);
  }
  return doc;
}

void BM_EventListEntries(benchmark::State& state) {
  auto doc = fullEvents();
  dialogs::EventClipboards clipboards;
  dialogs::EventsEditor editor({*doc, nullptr, nullptr, nullptr, {}, {}}, clipboards);
  for (auto _ : state) benchmark::DoNotOptimize(editor.eventEntries());
  state.SetItemsProcessed(state.iterations() * mission::kMaxEvents);
}
BENCHMARK(BM_EventListEntries)->Unit(benchmark::kMicrosecond);

void BM_EventRowEntries(benchmark::State& state) {
  auto doc = fullEvents();
  dialogs::EventClipboards clipboards;
  dialogs::EventsEditor editor({*doc, nullptr, nullptr, nullptr, {}, {}}, clipboards);
  for (auto _ : state) {
    benchmark::DoNotOptimize(editor.triggerEntries());
    benchmark::DoNotOptimize(editor.actionEntries());
  }
}
BENCHMARK(BM_EventRowEntries)->Unit(benchmark::kMicrosecond);

void BM_MoveEventInFullTable(benchmark::State& state) {
  auto doc = fullEvents();
  dialogs::EventClipboards clipboards;
  dialogs::EventsEditor editor({*doc, nullptr, nullptr, nullptr, {}, {}}, clipboards);
  editor.selectEvent(512);
  bool up = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(up ? editor.moveUp() : editor.moveDown());
    up = !up;
  }
}
BENCHMARK(BM_MoveEventInFullTable)->Unit(benchmark::kMicrosecond);

void BM_WaypointListEntries(benchmark::State& state) {
  auto doc = std::make_unique<mission::MissionDocument>();
  for (int n = 1; n < mission::kWaypointListSlots; ++n)
    mission::setText(doc->waypoints[static_cast<std::size_t>(n)].description,
                     "Patrol route " + std::to_string(n));
  dialogs::TableEditor editor(dialogs::TableKind::Waypoints, {*doc, nullptr, nullptr, nullptr, {}, {}});
  for (auto _ : state) benchmark::DoNotOptimize(editor.entries());
  state.SetItemsProcessed(state.iterations() * (mission::kWaypointListSlots - 1));
}
BENCHMARK(BM_WaypointListEntries)->Unit(benchmark::kMicrosecond);

} // namespace
