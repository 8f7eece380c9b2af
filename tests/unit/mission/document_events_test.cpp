/*
 * Tests the event list of a MissionDocument: deleting and inserting events with the renumbering of
 * event references in triggers, actions and waypoint markers, the live-range limits on event and
 * row positions, the tables of row positions that hold item SSNs, and cleanUpSsns, which gives
 * items new numbers and rewrites the references to them. The fixture registers one catalog type
 * per item class and installs the fake catalog and page hooks. Tests build items with place and
 * events with makeEvent, then run one command. Where marks are counted, the hooks are replaced
 * just before that command, so only its own modified marks show.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "mission/document.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"

namespace kav::mission {
namespace {

using test::FakeCatalog;
using test::FakePageHooks;
using test::FakePlatform;

// Arbitrary type ids, each mapped by the fixture to one item class in the fake catalog.
constexpr int kPerson = 1000;
constexpr int kVehicle = 2000;
constexpr int kBuilding = 3000;
constexpr int kDecoration = 4000;
constexpr int kObject = 5000;
constexpr int kPowerup = 5500;

// Rows written as (code, subcode, var1, var2, var3).
Trigger trigger(int category, int condition = 0, int v1 = 0, int v2 = 0, int v3 = 0) {
  // Element 1 holds the code, 2 the subcode and 3 to 5 the three variables, while elements 0, 6
  // and 7 stay zero, so the positions 3, 4 and 5 returned by the SSN helpers name variables 1 to
  // 3.
  return {0, category, condition, v1, v2, v3, 0, 0};
}
Action action(int type, int subtype = 0, int v1 = 0, int v2 = 0, int v3 = 0) {
  return {0, type, subtype, v1, v2, v3, 0, 0};
}

// Rows are copied in the order given and each copy raises its count, so the event holds exactly
// the listed rows and every later slot stays value-initialised.
Event makeEvent(const std::string& name, std::initializer_list<Trigger> triggers = {},
                std::initializer_list<Action> actions = {}) {
  Event e{};
  setText(e.name, name);
  for (const Trigger& t : triggers) e.triggers[static_cast<std::size_t>(e.trigger_count++)] = t;
  for (const Action& a : actions) e.actions[static_cast<std::size_t>(e.action_count++)] = a;
  return e;
}

// Only the rows below the count are taken, so comparisons ignore the cleared slots after them.
std::vector<Trigger> triggersOf(const Event& e) {
  return {e.triggers.begin(), e.triggers.begin() + e.trigger_count};
}
std::vector<Action> actionsOf(const Event& e) {
  return {e.actions.begin(), e.actions.begin() + e.action_count};
}

class EventsTest : public ::testing::Test {
 protected:
  EventsTest() {
    catalog.add(kTypeWaypoint, kClassMarker);
    catalog.add(kPerson, kClassPerson);
    catalog.add(kVehicle, kClassVehicle);
    catalog.add(kBuilding, kClassBuilding);
    catalog.add(kDecoration, kClassDecoration);
    catalog.add(kObject, kClassObject);
    catalog.add(kPowerup, kClassPowerup);
  }

  // An item of `type` with SSN `ssn`.
  Item& place(int type, int ssn) {
    // addItem returns the new item's index and numbers the item itself; the id is then overwritten
    // so a test can choose the SSN its events name.
    Item& it = doc->items[static_cast<std::size_t>(doc->addItem(type, 0, 0, 0))];
    it.id = ssn;
    return it;
  }
  Event& event(int index) { return doc->events[static_cast<std::size_t>(index)]; }

  FakePlatform platform;
  FakeCatalog catalog;
  FakePageHooks hooks;
  // Installs the catalog and page hooks for the document code while the fixture lives, with no
  // terrain. Being declared after the fakes it points to, it is destroyed before them.
  ScopedServices services{&catalog, nullptr, &hooks};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
};

TEST_F(EventsTest, DeleteEventRemovesAndRenumbersReferences) {
  // Event 0 names events 3, 4 and 1 through event triggers and reset actions. The group trigger
  // and the type 6 action also carry 3 in variable 1 but are not event references, so deleting
  // event 3 must leave them alone.
  doc->appendEvent(makeEvent(
      "e0",
      {trigger(kTriggerEvent, 0, 3), trigger(kTriggerEvent, 0, 4), trigger(kTriggerEvent, 0, 1),
       trigger(kTriggerGroup, 3, 3)},
      {action(kActionResetEvent, 0, 3), action(kActionResetEvent, 0, 4), action(6, 0, 3)}));
  for (int i = 1; i < 5; ++i) doc->appendEvent(makeEvent("e" + std::to_string(i)));
  struct Marker {
    int type, advance, expected;
  };
  // advance is written to wp_adv_trigger. Markers on event 3 lose it (-1), the one on 4 moves down
  // to 3, lower numbers and -1 stay, and the person keeps 3 because only waypoint markers are
  // renumbered.
  const Marker markers[] = {{kTypeWaypoint, 3, -1},  {kTypeWaypoint, 4, 3},  {kTypeWaypoint, 2, 2},
                            {kTypeWaypoint, -1, -1}, {kTypeWaypoint, 3, -1}, {kPerson, 3, 3}};
  for (const Marker& m : markers) {
    Item& it = doc->items[static_cast<std::size_t>(doc->addItem(m.type, 0, 0, 0))];
    it.wp_adv_trigger = m.advance;
    it.waypoint_id = 12;
    it.wpnumber = 4;
  }
  // Replacing the hooks drops the marks left by building the document, so the check below sees
  // only the deletion's own.
  hooks = FakePageHooks{};

  ASSERT_TRUE(doc->deleteEvent(3));

  EXPECT_EQ(doc->eventCount(), 4);
  // Later events move down one slot and the freed last slot is zeroed.
  EXPECT_EQ(textOf(event(3).name), "e4");
  EXPECT_EQ(event(4), Event{});
  // The trigger naming 3 is dropped and the one naming 4 becomes 3. The three survivors close up
  // and the freed slot 3 is cleared.
  EXPECT_EQ(triggersOf(event(0)),
            (std::vector<Trigger>{trigger(kTriggerEvent, 0, 3), trigger(kTriggerEvent, 0, 1),
                                  trigger(kTriggerGroup, 3, 3)}));
  EXPECT_EQ(event(0).triggers[3], Trigger{});
  EXPECT_EQ(actionsOf(event(0)),
            (std::vector<Action>{action(kActionResetEvent, 0, 3), action(6, 0, 3)}));
  for (std::size_t i = 0; i < std::size(markers); ++i)
    EXPECT_EQ(doc->items[i].wp_adv_trigger, markers[i].expected) << i;
  EXPECT_GE(hooks.modifiedMarks, 1);

  // One warning per waypoint that lost its event (the text table is not loaded).
  ASSERT_EQ(platform.messages.size(), 2u);
  for (const auto& m : platform.messages) {
    EXPECT_EQ(m.text, "Bad Strforge String (WP_EVENT_DELETED)");
    EXPECT_EQ(m.caption, "Bad Strforge String (WARNING)");
  }
}

TEST_F(EventsTest, InsertAtZeroShiftsEveryReference) {
  doc->appendEvent(makeEvent("a", {trigger(kTriggerEvent, 0, 0), trigger(kTriggerEvent, 0, 1)},
                             {action(kActionResetEvent, 0, 1), action(5, 1, 0)}));
  doc->appendEvent(makeEvent("b"));
  Item& w0 = place(kTypeWaypoint, 1);
  w0.wp_adv_trigger = 0;
  place(kTypeWaypoint, 2).wp_adv_trigger = -1;

  // Inserting at 0 raises every event reference of 0 or more by one. That includes the new event's
  // own trigger, which ends up naming 1.
  ASSERT_TRUE(doc->insertEvent(0, makeEvent("new", {trigger(kTriggerEvent, 0, 0)})));

  EXPECT_EQ(doc->eventCount(), 3);
  EXPECT_EQ(textOf(event(0).name), "new");
  EXPECT_EQ(textOf(event(1).name), "a");
  EXPECT_EQ(textOf(event(2).name), "b");
  EXPECT_EQ(event(0).triggers[0], trigger(kTriggerEvent, 0, 1));
  EXPECT_EQ(triggersOf(event(1)),
            (std::vector<Trigger>{trigger(kTriggerEvent, 0, 1), trigger(kTriggerEvent, 0, 2)}));
  // The type 5 action's variable is not an event reference and keeps 0, while the reset action's 1
  // becomes 2.
  EXPECT_EQ(actionsOf(event(1)),
            (std::vector<Action>{action(kActionResetEvent, 0, 2), action(5, 1, 0)}));
  // The waypoint advancing on old event 0 follows it to 1, and -1 means no event and stays.
  EXPECT_EQ(doc->items[0].wp_adv_trigger, 1);
  EXPECT_EQ(doc->items[1].wp_adv_trigger, -1);
}

TEST_F(EventsTest, EventPositionsOutsideTheLiveRangeDoNothing) {
  EXPECT_FALSE(doc->insertEvent(0, Event{})); // no live event to insert before
  EXPECT_FALSE(doc->deleteEvent(0));
  doc->appendEvent(makeEvent("a"));
  doc->appendEvent(makeEvent("b"));
  // With two events, -1, 2 and 3 are all refused. An insert needs a live event at its position, so
  // appendEvent is the only way to add at the end.
  for (int p : {-1, 2, 3}) {
    EXPECT_FALSE(doc->insertEvent(p, Event{})) << p;
    EXPECT_FALSE(doc->deleteEvent(p)) << p;
  }
  EXPECT_EQ(doc->eventCount(), 2);

  // appendEvent returns each new index until kMaxEvents events exist, then -1. A full list also
  // refuses inserts and leaves event 0 as it was.
  for (int i = 2; i < kMaxEvents; ++i) ASSERT_EQ(doc->appendEvent(Event{}), i);
  EXPECT_EQ(doc->appendEvent(Event{}), -1);
  EXPECT_FALSE(doc->insertEvent(0, Event{}));
  EXPECT_EQ(doc->eventCount(), kMaxEvents);
  EXPECT_EQ(textOf(event(0).name), "a");
}

// Trigger and action rows share one shape; each case runs on both.
TEST_F(EventsTest, RowInsertAndRemove) {
  using Insert = bool (MissionDocument::*)(int, int, const Trigger&);
  using Remove = bool (MissionDocument::*)(int, int);
  // Member-function and data-member pointers let one body drive both row kinds. &Event::actions
  // fits the Trigger array pointer and insertAction fits Insert, so Action is the same type as
  // Trigger.
  struct Rows {
    const char* name;
    Insert insert;
    Remove remove;
    std::array<Trigger, kEventRows> Event::*rows;
    std::int32_t Event::*count;
  };
  const Rows kinds[] = {
      {"triggers", &MissionDocument::insertTrigger, &MissionDocument::removeTrigger,
       &Event::triggers, &Event::trigger_count},
      {"actions", &MissionDocument::insertAction, &MissionDocument::removeAction, &Event::actions,
       &Event::action_count},
  };
  for (const Rows& k : kinds) {
    SCOPED_TRACE(k.name);
    // Each kind starts from a reset document holding one empty event, so the counts from the first
    // pass do not carry over.
    doc->reset(PageRole::Other);
    doc->appendEvent(Event{});
    MissionDocument& d = *doc;
    // row(v) puts v in element 3, variable 1, which values() reads back in row order.
    auto row = [](int v) { return Trigger{0, 1, 0, v, 0, 0, 0, 0}; };
    auto values = [&] {
      std::vector<int> v;
      for (int i = 0; i < event(0).*k.count; ++i)
        v.push_back((event(0).*k.rows)[static_cast<std::size_t>(i)][3]);
      return v;
    };

    // Rows may be inserted at any position from 0 to the count. Inserting at 1 with one row
    // appends 3, then inserting at 1 again puts 2 before it.
    EXPECT_TRUE((d.*k.insert)(0, 0, row(1)));
    EXPECT_TRUE((d.*k.insert)(0, 1, row(3)));
    EXPECT_TRUE((d.*k.insert)(0, 1, row(2)));
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 3}));
    // With three rows, position 3 would append but 4 is past the end; -1 is refused too, and event
    // 1 is not live.
    EXPECT_FALSE((d.*k.insert)(0, 4, row(9))); // past the end
    EXPECT_FALSE((d.*k.insert)(0, -1, row(9)));
    EXPECT_FALSE((d.*k.insert)(1, 0, row(9))); // not a live event

    // Removal takes positions 0 to count - 1, and the rows after it close up.
    EXPECT_TRUE((d.*k.remove)(0, 0));
    EXPECT_EQ(values(), (std::vector<int>{2, 3}));
    EXPECT_EQ((event(0).*k.rows)[2], Trigger{}); // the freed row is cleared
    // Only two rows remain, so position 2 no longer exists.
    EXPECT_FALSE((d.*k.remove)(0, 2));
    EXPECT_FALSE((d.*k.remove)(0, -1));
    EXPECT_FALSE((d.*k.remove)(1, 0));

    // The 21st row is refused.
    while (event(0).*k.count < kEventRows) ASSERT_TRUE((d.*k.insert)(0, 0, row(7)));
    // The hooks are replaced after filling, so the refused insert is shown to leave the document
    // unmarked, while a successful removal marks it exactly once.
    hooks = FakePageHooks{};
    EXPECT_FALSE((d.*k.insert)(0, 0, row(8)));
    EXPECT_EQ(event(0).*k.count, kEventRows);
    EXPECT_EQ(hooks.modifiedMarks, 0);
    EXPECT_TRUE((d.*k.remove)(0, kEventRows - 1));
    EXPECT_EQ(hooks.modifiedMarks, 1);
  }
}

TEST(SsnReferences, PositionsOfEachRowKind) {
  struct TriggerCase {
    Trigger row;
    std::vector<int> table, renumbered;
  };
  // Each case lists the positions in the reference table, then those given with the second
  // argument true for renumbering. In these cases the two differ only for single condition 43 and
  // player condition 40, which the table leaves out but renumbering still rewrites.
  const TriggerCase triggers[] = {
      {trigger(kTriggerGroup, 15), {4}, {4}},        {trigger(kTriggerGroup, 3), {}, {}},
      {trigger(kTriggerSingle, 1), {3}, {3}},        {trigger(kTriggerSingle, 14), {3}, {3}},
      {trigger(kTriggerSingle, 17), {3, 4}, {3, 4}}, {trigger(kTriggerSingle, 0), {}, {}},
      {trigger(kTriggerSingle, 43), {}, {3, 4}},     {trigger(kTriggerPlayer, 40), {}, {3}},
      {trigger(kTriggerPlayer, 37), {}, {}},         {trigger(kTriggerEvent), {}, {}},
  };
  // SsnPositions is a pointer to element numbers plus a count, turned here into a vector for
  // comparison.
  auto list = [](SsnPositions p) { return std::vector<int>(p.element, p.element + p.count); };
  for (const TriggerCase& c : triggers) {
    EXPECT_EQ(list(triggerSsnPositions(c.row)), c.table) << c.row[1] << "/" << c.row[2];
    EXPECT_EQ(list(triggerSsnPositions(c.row, true)), c.renumbered) << c.row[1] << "/" << c.row[2];
  }
  struct ActionCase {
    Action row;
    std::vector<int> positions;
  };
  // For types 1 and 19 the value in variable 2 decides the result here: 124 with type 1 gives
  // position 5, and 125 with type 19 adds 5 to 3. Types 3, 21 and 39 change with their subtype in
  // the same way.
  const ActionCase actions[] = {
      {action(1, 0, 0, 124), {5}},
      {action(1, 0, 0, 5), {}},
      {action(19, 0, 0, 7), {3}},
      {action(19, 0, 0, 125), {3, 5}},
      {action(3, 31), {4}},
      {action(3, 2), {}},
      {action(21, 44), {3, 4}},
      {action(21, 2), {3}},
      {action(20), {3}},
      {action(37), {3}},
      {action(45), {3}},
      {action(42), {3, 4}},
      {action(47), {4}},
      {action(39, 2), {3}},
      {action(39, 0), {}},
      {action(48), {}},
      {action(kActionResetEvent), {}},
  };
  for (const ActionCase& c : actions)
    EXPECT_EQ(list(actionSsnPositions(c.row)), c.positions) << c.row[1] << "/" << c.row[2];
}

TEST_F(EventsTest, CleanUpPassOrder) {
  place(kBuilding, 7);
  place(kPerson, 3);
  place(kDecoration, 9);
  doc->appendEvent(makeEvent("e", {trigger(kTriggerSingle, 3, 7)}));
  hooks = FakePageHooks{};

  // The building named by the trigger takes 1, ahead of the person and the decoration. The trigger
  // follows it from 7 to 1, and the command raises no modified mark.
  doc->cleanUpSsns();
  EXPECT_EQ(doc->items[0].id, 1); // the referenced building first
  EXPECT_EQ(doc->items[1].id, 2);
  EXPECT_EQ(doc->items[2].id, 3);
  EXPECT_EQ(event(0).triggers[0], trigger(kTriggerSingle, 3, 1));
  EXPECT_EQ(hooks.modifiedMarks, 0);
}

TEST_F(EventsTest, CleanUpChangesEachPositionOnce) {
  // New numbers: person 1, vehicle (old 5) 2, object 3, powerup 4, building (old 2) 5.
  place(kPerson, 1);
  place(kBuilding, 2).next_ssn = 5;
  place(kVehicle, 5).next_ssn = 77; // names no item: kept
  place(kObject, 3);
  place(kPowerup, 4).next_ssn = 2;
  place(kDecoration, 8);
  // Old numbers 2 and 5 trade places, so each variable must be mapped once from the old numbering.
  // Replacing one number after another would turn a 2 into 5 and then back into 2.
  doc->appendEvent(
      makeEvent("e",
                {trigger(kTriggerSingle, 1, 5, 1), trigger(kTriggerSingle, 16, 2, 5),
                 trigger(kTriggerGroup, 16, 2, 1), trigger(kTriggerSingle, 43, 8, 2)},
                {action(44, 0, 3, 4), action(20, 0, 4), action(42, 0, 5, 2), action(44, 0, 2, 5)}));

  doc->cleanUpSsns();
  const int ids[] = {1, 5, 2, 3, 4, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(doc->items[static_cast<std::size_t>(i)].id, ids[i]) << i;
  // next_ssn links are remapped like event references: the building's 5 becomes 2 and the
  // powerup's 2 becomes 5.
  EXPECT_EQ(doc->items[1].next_ssn, 2);
  EXPECT_EQ(doc->items[2].next_ssn, 77);
  EXPECT_EQ(doc->items[4].next_ssn, 5);
  // Variable 2 of condition 1 is a group number and stays; 5 and 2 swap once.
  EXPECT_EQ(
      triggersOf(event(0)),
      (std::vector<Trigger>{trigger(kTriggerSingle, 1, 2, 1), trigger(kTriggerSingle, 16, 5, 2),
                            trigger(kTriggerGroup, 16, 2, 1), trigger(kTriggerSingle, 43, 6, 5)}));
  // Type 44 keeps its variable 2 (a group number) even where it equals an old SSN.
  EXPECT_EQ(actionsOf(event(0)), (std::vector<Action>{action(44, 0, 3, 4), action(20, 0, 4),
                                                      action(42, 0, 2, 5), action(44, 0, 5, 5)}));
}

TEST_F(EventsTest, CleanUpGivesOneToItemCountAndReferenceTestFollowsTheTable) {
  for (int ssn : {40, 12, 12, 900, 3}) place(kDecoration, ssn);
  doc->appendEvent(makeEvent("e", {trigger(kTriggerSingle, 43, 900)}, {action(20, 0, 12)}));
  // Action 20 holds an SSN in variable 1, so 12 counts as referenced. Condition 43 is only
  // rewritten, not looked up.
  EXPECT_TRUE(isSsnReferenced(*doc, 12));
  EXPECT_FALSE(isSsnReferenced(*doc, 900)); // condition 43 is outside the table
  EXPECT_FALSE(isSsnReferenced(*doc, 40));

  doc->cleanUpSsns();
  // Every item gets a number from 1 to the item count, duplicates included, so the second 12
  // becomes 3 and no number is shared afterwards.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(doc->items[static_cast<std::size_t>(i)].id, i + 1);
  // A repeated old SSN resolves to the first item that had it.
  EXPECT_EQ(event(0).actions[0], action(20, 0, 2));
  // Old 900 belonged to the fourth item, so the trigger now names 4.
  EXPECT_EQ(event(0).triggers[0], trigger(kTriggerSingle, 43, 4));
}

} // namespace
} // namespace kav::mission
