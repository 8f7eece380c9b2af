// The integrity check: a clean mission has no finding, and each planted fault
// gives exactly its own finding (kind, code and the item it names).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mission/document.h"
#include "mission/integrity_check.h"
#include "mission/item_catalog.h"
#include "mission/services.h"

namespace kav::mission {
namespace {

// The loaded "id" values drop 100000 (the catalog test turns "id 106005" into 6005), so these two
// types find the Ranger and Jeep records below.
constexpr int kRanger = 3001, kJeep = 1001;

// The members are public so that the fault table's lambdas can reach add(), item(), event() and
// ranger through the fixture they are handed.
class IntegrityCheckTest : public ::testing::Test {
 public: // the fault table's plants work on the fixture
  // EachPlantedFaultIsFoundOnce calls SetUp again after doc->reset, so everything here must
  // rebuild the clean mission from an empty document and reload the catalog, which replaces the
  // earlier records.
  void SetUp() override {
    const std::string text =
        "begin Ranger\r\nid 103001\r\ntype person\r\ngraphic ranger\r\nend\r\n"
        "begin Jeep\r\nid 101001\r\ntype vehicle\r\ngraphic jeep\r\nend\r\n"
        "begin Waypoint\r\nid 106005\r\ntype marker\r\nend\r\n"
        "begin Area\r\nid 106013\r\ntype marker\r\nend\r\n"
        "begin Target\r\nid 106088\r\ntype marker\r\nend\r\n";
    ASSERT_TRUE(catalog.loadBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));

    // A mission without a fault: a ranger following list 5 (two waypoints),
    // a jeep, area trigger 1, teleport target 1 and one event that uses them.
    ranger = add(kRanger);
    // List 5 is the one the two waypoints below form; group 1 is the group that action 0 sends to
    // teleport target 1.
    item(ranger).waypoint_id = 5;
    item(ranger).group_id = 1;
    // Two waypoints, numbered 0 and 1: a list holding only one gives kSingleWaypoint, as the fault
    // table shows.
    for (int k = 0; k < 2; ++k) {
      const int w = add(kTypeWaypoint);
      item(w).waypoint_id = 5;
      item(w).wpnumber = k;
    }
    add(kJeep);
    // Area point 1 and teleport target 1 are the numbers the trigger and the first action name;
    // renumbering either breaks the clean case.
    item(add(kTypeAreaTrigger)).wpnumber = 1;
    item(add(kTypeTeleportTarget)).wpnumber = 1;
    Event e{};
    e.trigger_count = 1;
    // kRowVar1 holds the ranger's SSN and the field after it area 1; the plants rewrite exactly
    // these two fields.
    e.triggers[0] = {0, kTriggerSingle, 10, item(ranger).id, 1, 0, 0, 0}; // reaches area 1
    e.action_count = 2;
    // Here kRowVar1 holds group 1 and the field after it teleport target 1.
    e.actions[0] = {0, 18, 0, 1, 1, 0, 0, 0};                 // group 1 to teleport target 1
    // Its kRowVar1 is 0, the index of the event appended below, so the reset names an existing
    // event.
    e.actions[1] = {0, kActionResetEvent, 0, 0, 0, 0, 0, 0}; // resets event 0
    // event() reads events[0]; this assert keeps that equal to the event built here.
    ASSERT_EQ(doc->appendEvent(e), 0);
  }

  int add(int type) { return doc->addItem(type, 0, 0, 0); }
  Item& item(int index) { return doc->items[static_cast<std::size_t>(index)]; }
  Event& event() { return doc->events[0]; }

  ItemCatalog catalog;
  ScopedServices services{&catalog, nullptr, nullptr};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
  int ranger = 0;
};

// Each finding is reported as its own failure with code and message, so a broken check shows which
// finding fired.
TEST_F(IntegrityCheckTest, ACleanMissionHasNoFinding) {
  const IntegrityReport report = checkMission(*doc, catalog);
  for (const Finding& f : report.findings) ADD_FAILURE() << f.code << ": " << f.message;
  EXPECT_TRUE(unknownItems(*doc, catalog).empty());
}

// Every plant adds one fault to the clean mission and returns the SSN the finding must name;
// faults about events or counts name no item and return 0.
TEST_F(IntegrityCheckTest, EachPlantedFaultIsFoundOnce) {
  // Returns the SSN the finding must name (0: none).
  using Plant = std::function<int(IntegrityCheckTest&)>;
  struct Case {
    const char* name;
    Plant plant;
    FindingKind kind;
    std::string_view code;
  };
  const Case cases[] = {
      {"type the catalog lacks",
       [](IntegrityCheckTest& t) { return t.item(t.add(4242)).id; }, FindingKind::Error,
       kUnknownType},
      {"SSN used twice",
       [](IntegrityCheckTest& t) {
         const int jeep = t.add(kJeep);
         // The assignment yields the ranger's SSN, now shared by both items, and that is the SSN
         // the finding must carry.
         return t.item(jeep).id = t.item(t.ranger).id;
       },
       FindingKind::Error, kDuplicateSsn},
      {"waypoint list of one",
       [](IntegrityCheckTest& t) {
         t.item(t.add(kTypeWaypoint)).waypoint_id = 7;
         return 0;
       },
       FindingKind::Warning, kSingleWaypoint},
      {"waypoint list longer than the export holds",
       [](IntegrityCheckTest& t) {
         // All 33 join list 8, which the clean mission does not use, so no other waypoint check
         // fires.
         for (int k = 0; k < 33; ++k) t.item(t.add(kTypeWaypoint)).waypoint_id = 8;
         return 0;
       },
       FindingKind::Error, kWaypointListTooLong},
      {"item following a list without waypoints",
       [](IntegrityCheckTest& t) { return t.item(t.ranger).waypoint_id = 40, t.item(t.ranger).id; },
       FindingKind::Warning, kWaypointListUndefined},
      {"reset of an event that does not exist",
       [](IntegrityCheckTest& t) { return t.event().actions[1][kRowVar1] = 5, 0; },
       FindingKind::Error, kMissingEvent},
      {"waypoint advanced by an event that does not exist",
       [](IntegrityCheckTest& t) { return t.item(t.ranger).wp_adv_trigger = 1, t.item(t.ranger).id; },
       FindingKind::Error, kMissingEvent},
      {"trigger on an SSN no item has",
       [](IntegrityCheckTest& t) { return t.event().triggers[0][kRowVar1] = 999, 999; },
       FindingKind::Error, kMissingItem},
      {"item in a group outside the table",
       [](IntegrityCheckTest& t) { return t.item(t.ranger).group_id = 70, t.item(t.ranger).id; },
       FindingKind::Error, kGroupUndefined},
      {"event naming a group nobody is in",
       [](IntegrityCheckTest& t) { return t.event().actions[0][kRowVar1] = 9, 0; },
       FindingKind::Warning, kGroupUndefined},
      {"teleport to a target without a marker",
       [](IntegrityCheckTest& t) { return t.event().actions[0][kRowVar1 + 1] = 3, 0; },
       FindingKind::Error, kTeleportUndefined},
      {"teleport marker outside the table",
       [](IntegrityCheckTest& t) {
         const int m = t.add(kTypeTeleportTarget);
         // Number 256 lies outside the table; the finding names the marker itself, not an event.
         return t.item(m).wpnumber = 256, t.item(m).id;
       },
       FindingKind::Error, kTeleportUndefined},
      {"area trigger without a point",
       [](IntegrityCheckTest& t) { return t.event().triggers[0][kRowVar1 + 1] = 4, 0; },
       FindingKind::Error, kAreaTriggerUndefined},
      {"area point outside the table",
       [](IntegrityCheckTest& t) {
         const int p = t.add(kTypeAreaTrigger);
         return t.item(p).wpnumber = 100, t.item(p).id;
       },
       FindingKind::Error, kAreaTriggerUndefined},
      {"more vehicles than the game type takes",
       [](IntegrityCheckTest& t) {
         // With the fixture's jeep these make 256; VehicleLimitDependsOnTheGameType shows the same
         // count passes once the game type changes.
         for (int k = 0; k < 255; ++k) t.add(kJeep); // 256 with the fixture's
         return 0;
       },
       FindingKind::Warning, kTooManyVehicles},
      {"more area effects than the export holds",
       [](IntegrityCheckTest& t) {
         // 52 triggers of 5 effects each: 260.
         for (int n = 2; n < 54; ++n) {
           // Points numbered 2 to 53, so none repeats the fixture's area 1 and no numbering
           // finding fires; each sets five mode bits, one per effect.
           Item& p = t.item(t.add(kTypeAreaTrigger));
           p.wpnumber = n;
           p.extra_valmode = 0x02 | 0x04 | 0x10 | 0x20 | 0x40;
         }
         return 0;
       },
       FindingKind::Error, kTooManyAreaEffects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset and SetUp give every case the same clean mission, so a fault never carries into the
    // next case.
    doc->reset(PageRole::Other);
    SetUp();
    const int ssn = c.plant(*this);
    const IntegrityReport report = checkMission(*doc, catalog);
    ASSERT_EQ(report.findings.size(), 1u) << report.findings[0].message;
    const Finding& f = report.findings[0];
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.ssn, ssn) << f.message;
    EXPECT_FALSE(f.message.empty());
    // The counters must agree with the list of findings.
    EXPECT_EQ(report.errors() + report.warnings(), 1);
  }
}

TEST_F(IntegrityCheckTest, VehicleLimitDependsOnTheGameType) {
  for (int k = 0; k < 255; ++k) add(kJeep);
  EXPECT_EQ(checkMission(*doc, catalog).findings.size(), 1u);
  // The attrib set here is the only change; the 256 vehicles stay, and the finding goes.
  doc->general.attrib = static_cast<std::int32_t>(0x00800000u); // a game type of many vehicles
  EXPECT_TRUE(checkMission(*doc, catalog).findings.empty());
}

// Rulers and map tiles are utility-class items with no catalog record, yet they must not be
// reported; the two unknown types come back in ascending index order.
TEST_F(IntegrityCheckTest, UnknownItemsAreListedInIndexOrderWithoutTheEditorsOwn) {
  const int first = add(4242);
  Item& ruler = item(add(1));
  ruler.item_class = kClassUtility; // rulers and map tiles never have a record
  Item& tile = item(add(40));
  tile.item_class = kClassUtility;
  const int second = add(77);
  EXPECT_EQ(unknownItems(*doc, catalog), (std::vector<int>{first, second}));
}

} // namespace
} // namespace kav::mission
