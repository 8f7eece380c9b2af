// The mission document at full capacity: filling 49,152 items, the four
// recounts, the SSN clean-up with a few hundred events, reset and next SSN.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>

#include "mission/document.h"
#include "mission/services.h"

namespace {

using namespace kav::mission;

// Type ids for the five non-marker kinds; they serve only as keys in BenchCatalog's map and as
// item.type_id values in fill.
constexpr int kPerson = 1000, kVehicle = 2000, kBuilding = 3000, kObject = 5000, kTree = 7000;

// An in-memory item catalog of exactly eight types, installed through Fixture's ScopedServices so
// that applyItemDefaults and the recounts can look types up without game files.
class BenchCatalog : public ItemCatalogSource {
 public:
  BenchCatalog() {
    // The order of this list fixes each catalogIndex: waypoint 1, area trigger 2, teleport target
    // 3, then person 4 through tree 8.
    const std::pair<int, int> types[] = {{kTypeWaypoint, kClassMarker},
                                         {kTypeAreaTrigger, kClassMarker},
                                         {kTypeTeleportTarget, kClassMarker},
                                         {kPerson, kClassPerson},
                                         {kVehicle, kClassVehicle},
                                         {kBuilding, kClassBuilding},
                                         {kObject, kClassObject},
                                         {kTree, kClassFoliage}};
    for (auto [type, cls] : types) {
      CatalogItemDefaults d;
      // The size is read before the insertion, so the first type gets index 1. That leaves 0 free
      // to mean "not found" in indexOfId.
      d.catalogIndex = static_cast<int>(m_records.size()) + 1;
      d.typeClass = cls;
      m_records[type] = d;
    }
  }
  // Unknown type ids give 0, never an exception.
  int indexOfId(int typeId) const override {
    auto it = m_records.find(typeId);
    return it == m_records.end() ? 0 : it->second.catalogIndex;
  }
  // Returns a copy of the stored record, or nullopt for a type outside the eight.
  std::optional<CatalogItemDefaults> itemDefaults(int typeId) const override {
    auto it = m_records.find(typeId);
    if (it == m_records.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<int, CatalogItemDefaults> m_records;
};

// A full mission: 49,152 items of every kind (waypoints in lists, area-trigger
// points, teleport targets, grouped people and vehicles, buildings, foliage),
// SSNs in a shuffled order, and `events` events of 20 triggers and 20 actions
// naming items by SSN.
void fill(MissionDocument& doc, int events) {
  const int kinds[] = {kPerson, kVehicle,      kBuilding,        kObject,
                       kTree,   kTypeWaypoint, kTypeAreaTrigger, kTypeTeleportTarget};
  // Every one of the kMaxItems slots is overwritten, so a second fill leaves nothing from the
  // first. The eight kinds cycle, giving 6,144 items of each kind.
  for (int i = 0; i < kMaxItems; ++i) {
    Item& item = doc.items[static_cast<std::size_t>(i)];
    item = Item{};
    item.type_id = kinds[i % 8];
    // 65521 is prime and every i is below it, so the products are distinct modulo 65521 and every
    // SSN is unique, in the range 1..65521. For example, i = 1 gives 40504 and i = 2 gives 81006
    // mod 65521 + 1 = 15486. The largest product, about 2.0e9, still fits in unsigned.
    item.id = static_cast<int>((static_cast<unsigned>(i) * 40503u) % 65521u) + 1;
    // This call comes after type_id is set and before the fields below, so the position and list
    // values written next replace anything it sets.
    applyItemDefaults(item);
    // Scattered over +-1 km.
    item.position[0] = static_cast<std::int32_t>((std::int64_t{i} * 7919 % 2000 - 1000) * 65536);
    item.position[1] = static_cast<std::int32_t>((std::int64_t{i} * 104729 % 2000 - 1000) * 65536);
    // These spread the items over 70 groups, 260 waypoint lists and 120 waypoint numbers, so each
    // recount has many lists to rebuild.
    item.group_id = i % 70;
    item.waypoint_id = i % 260;
    item.wpnumber = (i * 31) % 120;
  }
  // The slots are written directly rather than appended, so the count has to be set by hand.
  doc.general.item_count = kMaxItems;
  for (int e = 0; e < events; ++e) {
    Event& ev = doc.events[static_cast<std::size_t>(e)];
    ev = Event{};
    ev.trigger_count = ev.action_count = kEventRows;
    for (int r = 0; r < kEventRows; ++r) {
      // This picks an existing item's SSN. ssn + 1 and ssn + 2 below need not belong to any item.
      const int ssn = doc.items[static_cast<std::size_t>((e * 97 + r * 13) % kMaxItems)].id;
      ev.triggers[static_cast<std::size_t>(r)] = {0, kTriggerSingle, 1 + r % 17, ssn, ssn + 1, 0, 0,
                                                  0};
      ev.actions[static_cast<std::size_t>(r)] = {0, r % 2 ? 20 : 42, 0, ssn, ssn + 2, 0, 0, 0};
    }
  }
  doc.general.event_count = events;
}

// Member order matters: catalog must exist before services installs it. The services stay
// installed for the Fixture's lifetime, with no terrain or page hooks.
struct Fixture {
  BenchCatalog catalog;
  ScopedServices services{&catalog, nullptr, nullptr};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
};

void BM_FillFullDocument(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    fill(*f.doc, 0);
    benchmark::DoNotOptimize(f.doc->items.data());
  }
  state.SetItemsProcessed(state.iterations() * kMaxItems);
}
BENCHMARK(BM_FillFullDocument)->Unit(benchmark::kMillisecond);

// The member-function pointer lets one body time each recount. The document is filled once,
// outside the timed loop.
template <void (MissionDocument::*Recount)()> void BM_Recount(benchmark::State& state) {
  Fixture f;
  fill(*f.doc, 0);
  for (auto _ : state) {
    (f.doc.get()->*Recount)();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMaxItems);
}
BENCHMARK(BM_Recount<&MissionDocument::recountWaypointLists>)
    ->Name("BM_RecountWaypointLists")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recount<&MissionDocument::recountGroups>)
    ->Name("BM_RecountGroups")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recount<&MissionDocument::recountTeleportTargets>)
    ->Name("BM_RecountTeleportTargets")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recount<&MissionDocument::recountAreaTriggers>)
    ->Name("BM_RecountAreaTriggers")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recount<&MissionDocument::recountAll>)
    ->Name("BM_RecountAll")
    ->Unit(benchmark::kMicrosecond);

// Arg: number of events (20 triggers and 20 actions each).
void BM_CleanUpSsns(benchmark::State& state) {
  // cleanUpSsns rewrites the document, so each iteration refills it with the timer paused. Only
  // the clean-up itself is measured.
  Fixture f;
  for (auto _ : state) {
    state.PauseTiming();
    fill(*f.doc, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    f.doc->cleanUpSsns();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMaxItems);
}
// The runs use 0, 300 and the full kMaxEvents events.
BENCHMARK(BM_CleanUpSsns)->Arg(0)->Arg(300)->Arg(kMaxEvents)->Unit(benchmark::kMillisecond);

// The document is filled once, before the loop, including a full event table.
void BM_ResetFullDocument(benchmark::State& state) {
  Fixture f;
  fill(*f.doc, kMaxEvents);
  for (auto _ : state) {
    f.doc->reset(PageRole::Other);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ResetFullDocument)->Unit(benchmark::kMillisecond);

// One next-SSN scan of a full document: the cost of each add item and paste.
void BM_NextSsnFullDocument(benchmark::State& state) {
  Fixture f;
  fill(*f.doc, 0);
  for (auto _ : state) benchmark::DoNotOptimize(f.doc->nextSsn());
}
BENCHMARK(BM_NextSsnFullDocument)->Unit(benchmark::kMicrosecond);

} // namespace
