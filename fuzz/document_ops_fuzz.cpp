// Drives the mission document's operations on damaged contents: counts outside
// the capacities, row counts outside 0..20, references and SSNs of any value,
// as a broken file or importer could leave them. Every operation must stay
// inside the tables, and the SSN clean-up must still give 1..item count.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "mission/document.h"
#include "mission/services.h"
#include "platform/console_platform.h"

namespace {

using namespace kav::mission;

// Types the inputs pick from. Entries that have no record in the Catalog below give
// applyItemDefaults and addItem types with no defaults to apply.
constexpr int kTypes[] = {
    kTypeWaypoint, kTypeAreaTrigger, kTypeTeleportTarget, 1000, 2000, 3000, 5000, 6003, 6004, 3, 0,
    77777};

// Answers catalog lookups from a fixed map of eight types. Some item types therefore get a known
// class and defaults, and the rest get none.
class Catalog : public ItemCatalogSource {
 public:
  Catalog() {
    // Each pair gives a type the class its defaults will carry.
    const std::pair<int, int> types[] = {{kTypeWaypoint, kClassMarker},
                                         {kTypeAreaTrigger, kClassMarker},
                                         {kTypeTeleportTarget, kClassMarker},
                                         {1000, kClassPerson},
                                         {2000, kClassVehicle},
                                         {3000, kClassBuilding},
                                         {5000, kClassObject},
                                         {6003, kClassPerson}};
    for (auto [type, cls] : types) {
      CatalogItemDefaults d;
      // Indexes are taken from the map's size before the insert, so they run 1..8 in list order.
      // That leaves 0 free to mean "not found" in indexOfId.
      d.catalogIndex = static_cast<int>(m_records.size()) + 1;
      d.typeClass = cls;
      // Gives the types differing flag bits, for example 1000 gets 0 and 6003 gets 3.
      d.attributeFlags = static_cast<std::uint32_t>(type % 4);
      m_records[type] = d;
    }
  }
  int indexOfId(int typeId) const override {
    auto it = m_records.find(typeId);
    // An unknown type reads as index 0.
    return it == m_records.end() ? 0 : it->second.catalogIndex;
  }
  std::optional<CatalogItemDefaults> itemDefaults(int typeId) const override {
    auto it = m_records.find(typeId);
    // With no record there are no defaults, and the item keeps what it already has.
    if (it == m_records.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<int, CatalogItemDefaults> m_records;
};

// Heights are x XOR y over the full 32 bits, so they can be negative or huge. For example, x = -1
// and y = 0 gives -1, which the height conversions must survive.
class Terrain : public TerrainSource {
 public:
  std::int32_t groundHeight(const MissionDocument&, std::int32_t x, std::int32_t y) const override {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) ^ static_cast<std::uint32_t>(y));
  }
  std::string firstEnvironmentFile() override { return "a.env"; }
  void loadEnvironment(MissionDocument&) override {}
};

// Counts placed tiles. placeTile hands out the next record number. removePlacedTile accepts only
// numbers below the count and then lowers it by one.
class Pages : public PageHooks {
 public:
  int records = 0;
  int placeTile(int, std::int32_t, std::int32_t, int, int) override { return records++; }
  bool removePlacedTile(MissionDocument&, int record) override {
    if (record < 0 || record >= records) return false;
    --records;
    return true;
  }
};

// Built once for the whole run. Members are constructed in declaration order, so the platform and
// its scope exist before the services, and the catalog, terrain and pages exist before
// ScopedServices takes their addresses.
struct World {
  // A stream with no buffer drops every write, so console output costs nothing.
  std::ostream silent{nullptr};
  kav::platform::ConsolePlatform platform{silent};
  kav::platform::ScopedPlatform scopedPlatform{platform};
  Catalog catalog;
  Terrain terrain;
  Pages pages;
  ScopedServices services{&catalog, &terrain, &pages};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
  // A second document that only the default operation fills, so addItem also runs on a document
  // that keeps growing across inputs.
  std::unique_ptr<MissionDocument> spare = std::make_unique<MissionDocument>();
};

// Aborts so that libFuzzer records the input that broke a rule.
void check(bool condition) {
  if (!condition) std::abort();
}

// A count that is usually small (fast runs) and sometimes anything at all.
int count(FuzzedDataProvider& in, int small) {
  // One draw in sixteen gives any 32-bit count, including negative and huge ones. The rest stay
  // within -2..small.
  if (in.ConsumeIntegralInRange(0, 15) == 0) return in.ConsumeIntegral<std::int32_t>();
  return in.ConsumeIntegralInRange(-2, small);
}

std::array<std::int32_t, kRowLength> row(FuzzedDataProvider& in) {
  std::array<std::int32_t, kRowLength> r{};
  // Code and subcode fall in 0..50 and the four variables in -2..130. Other row values stay zero.
  r[kRowCode] = in.ConsumeIntegralInRange(0, 50);
  r[kRowSubcode] = in.ConsumeIntegralInRange(0, 50);
  for (int v = 0; v < 4; ++v)
    r[static_cast<std::size_t>(kRowVar1 + v)] = in.ConsumeIntegralInRange(-2, 130);
  return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  MissionDocument& doc = *world.doc;
  FuzzedDataProvider in(data, size);
  // Tile records 0..40, so removals meet record numbers both inside and outside the count.
  world.pages.records = in.ConsumeIntegralInRange(0, 40);
  doc.reset(in.ConsumeBool() ? PageRole::Current : PageRole::Other);
  // Keeps the spare document bounded across runs: once it passes 1000 items it starts over.
  if (world.spare->itemCount() > 1000) world.spare->reset(PageRole::Other);

  // Damaged contents, written straight into the slots (so the document is told
  // how far, for its next reset).
  doc.useItemSlots(48);
  doc.useEventSlots(24);
  // The count is chosen on its own, so it can exceed, fall short of or be negative against the 48
  // slots filled below.
  doc.general.item_count = count(in, 48);
  for (int i = 0; i < 48 && in.remaining_bytes() > 0; ++i) {
    Item& it = doc.items[static_cast<std::size_t>(i)];
    it.type_id = in.PickValueInArray(kTypes);
    applyItemDefaults(it);
    // Set after the defaults so that applyItemDefaults cannot overwrite the utility class.
    if (it.type_id == 3) it.item_class = kClassUtility;
    it.id = in.ConsumeIntegralInRange(-3, 60);
    // IDs usually fall in -3..60, with duplicates, zero and negatives. Sometimes they are any
    // 32-bit value, which the SSN clean-up and nextSsn must handle.
    if (in.ConsumeBool()) it.id = in.ConsumeIntegral<std::int32_t>();
    it.group_id = in.ConsumeIntegralInRange(-3, 70);
    it.waypoint_id = in.ConsumeIntegralInRange(-3, 300);
    it.wpnumber = in.ConsumeIntegralInRange(-3, 300);
    it.wp_adv_trigger = in.ConsumeIntegralInRange(-3, 40);
    it.next_ssn = in.ConsumeIntegralInRange(-3, 60);
    it.extra_val[1] = in.ConsumeIntegralInRange(-3, 40);
    it.height_lock = in.ConsumeBool();
    it.team = in.ConsumeIntegralInRange(0, 3);
    for (std::int32_t& p : it.position) p = in.ConsumeIntegral<std::int32_t>();
  }
  doc.general.event_count = count(in, 24);
  for (int e = 0; e < 24 && in.remaining_bytes() > 0; ++e) {
    Event& ev = doc.events[static_cast<std::size_t>(e)];
    ev.trigger_count = count(in, kEventRows + 2);
    ev.action_count = count(in, kEventRows + 2);
    for (int r = 0; r < 4; ++r) {
      // Only four rows of each list are written, at random positions, so the row counts and the
      // filled rows rarely agree.
      ev.triggers[static_cast<std::size_t>(in.ConsumeIntegralInRange(0, kEventRows - 1))] = row(in);
      ev.actions[static_cast<std::size_t>(in.ConsumeIntegralInRange(0, kEventRows - 1))] = row(in);
    }
  }

  // A bounded number of operations: each may run over every slot up to a
  // damaged count, and long inputs would spend the run repeating them.
  for (int step = 0; step < 48 && in.remaining_bytes() > 0; ++step) {
    // Eighteen choices. Value 17 falls to the default case, which grows the spare document.
    switch (in.ConsumeIntegralInRange(0, 17)) {
    case 0: doc.addItem(in.PickValueInArray(kTypes), 0, 0, 0); break;
    case 1: {
      // Indices up to 50 reach past the 48 slots written above and past any damaged item count.
      Item copy = doc.items[static_cast<std::size_t>(in.ConsumeIntegralInRange(0, 50))];
      // The comma operator sets both fields, turning the copy into a utility item.
      if (in.ConsumeBool()) copy.item_class = kClassUtility, copy.type_id = 4;
      // The flag is passed straight to addCopiedItem.
      doc.addCopiedItem(copy, in.ConsumeBool());
      break;
    }
    case 2: doc.deleteItem(in.ConsumeIntegralInRange(-2, 60)); break;
    case 3: {
      std::vector<int> selection;
      for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n)
        selection.push_back(in.ConsumeIntegralInRange(-2, 60));
      doc.deleteItems(selection);
      break;
    }
    case 4:
      doc.recountWaypointLists();
      for (const WaypointList& l : doc.waypoints) {
        // After a recount every list must hold at most kWaypointMembers members, each naming an
        // existing item.
        check(l.member_count >= 0 && l.member_count <= kWaypointMembers);
        for (int m = 0; m < l.member_count; ++m)
          check(l.members[m] >= 0 && l.members[m] < doc.itemCount());
      }
      break;
    case 5: doc.recountGroups(); break;
    case 6: doc.recountTeleportTargets(); break;
    case 7:
      doc.recountAreaTriggers();
      for (const AreaTrigger& t : doc.area_triggers)
        if (t.used) check(t.first_point >= 0 && t.first_point < doc.itemCount());
      break;
    // Inserts a copy of event 0 at an index from -2..30, both inside and outside the event count.
    case 8: doc.insertEvent(in.ConsumeIntegralInRange(-2, 30), doc.events[0]); break;
    case 9: doc.deleteEvent(in.ConsumeIntegralInRange(-2, 30)); break;
    case 10: doc.appendEvent(Event{}); break;
    case 11: {
      const int e = in.ConsumeIntegralInRange(-2, 30),
                r = in.ConsumeIntegralInRange(-2, kEventRows + 2);
      switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: doc.insertTrigger(e, r, row(in)); break;
      case 1: doc.removeTrigger(e, r); break;
      case 2: doc.insertAction(e, r, row(in)); break;
      default: doc.removeAction(e, r); break;
      }
      break;
    }
    case 12:
      // A round trip from relative to absolute heights and back, over the XOR terrain above.
      doc.heightsToAbsolute();
      doc.heightsToRelative();
      break;
    case 13:
      doc.allHeightsToAbsolute();
      doc.allHeightsToRelative();
      break;
    case 14: {
      // The clean-up hands out 1..item count, referenced persons first, so the
      // numbers are those of the items but not in item order.
      doc.cleanUpSsns();
      std::vector<int> ids;
      for (const Item& item : doc.liveItems()) ids.push_back(item.id);
      std::sort(ids.begin(), ids.end());
      // After sorting, the IDs must be exactly 1, 2, …, n. For example, three live items must end
      // up with 1, 2 and 3, in any item order.
      for (std::size_t i = 0; i < ids.size(); ++i) check(ids[i] == static_cast<int>(i) + 1);
      break;
    }
    case 15: doc.flipSides(); break;
    case 16: {
      const int next = doc.nextSsn();
      // The next SSN must be positive and unused, even when existing IDs are negative or near the
      // 32-bit limit.
      check(next >= 1 && !doc.ssnExists(next));
      break;
    }
    default: world.spare->addItem(in.PickValueInArray(kTypes), 0, 0, 0); break;
    }
  }
  // No sequence of operations may leave a negative count.
  check(doc.itemCount() >= 0 && doc.eventCount() >= 0);
  return 0;
}
