// The events editor model and its trigger and action dialogs: the event
// references kept right through deletes, pastes and moves, the stored
// controls, the row editing and the clipboards.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dialogs/events_editor.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "mission/listings.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"

namespace kav::dialogs {
namespace {

using mission::Action;
using mission::Event;
using mission::Trigger;

constexpr int kPerson = 1000;

Trigger eventTrigger(int target) {
  return {0, mission::kTriggerEvent, 1, target, 0, 0, 0, 0};
}
Action resetAction(int target) {
  return {0, mission::kActionResetEvent, 0, target, 0, 0, 0, 0};
}

class EventsEditorTest : public ::testing::Test {
 protected:
  EventsEditorTest() {
    catalog.add(mission::kTypeWaypoint, mission::kClassMarker);
    catalog.add(kPerson, mission::kClassPerson);
    catalog.setNames(kPerson, "Rifleman");
  }

  // Appends an event named `name` with the given rows.
  Event& addEvent(const std::string& name, std::vector<Trigger> triggers = {},
                  std::vector<Action> actions = {}) {
    Event e{};
    mission::setText(e.name, name);
    for (const Trigger& t : triggers) e.triggers[static_cast<std::size_t>(e.trigger_count++)] = t;
    for (const Action& a : actions) e.actions[static_cast<std::size_t>(e.action_count++)] = a;
    return doc->events[static_cast<std::size_t>(doc->appendEvent(e))];
  }
  // A waypoint marker of list `list` that advances on event `event`.
  mission::Item& addWaypoint(int list, int number, int event) {
    mission::Item& it = doc->items[static_cast<std::size_t>(doc->addItem(mission::kTypeWaypoint, 0, 0, 0))];
    it.waypoint_id = list;
    it.wpnumber = number;
    it.wp_adv_trigger = event;
    return it;
  }
  std::string nameOf(int event) const {
    return std::string(mission::textOf(doc->events[static_cast<std::size_t>(event)].name));
  }
  EditorPage page() { return EditorPage{*doc, nullptr, nullptr, nullptr, {}, {}}; }

  test::ScopedEditorTexts texts;
  test::FakePlatform fake;
  test::FakeCatalog catalog;
  test::FakePageHooks hooks;
  mission::ScopedServices services{&catalog, nullptr, &hooks};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  EventClipboards clipboards;
};

// Delete event 3 of six while triggers, actions and waypoint markers point at
// 2, 3 and 5: references to 3 go (rows removed, markers cleared with a
// warning each), 5 becomes 4, 2 stays.
TEST_F(EventsEditorTest, DeletingAnEventKeepsEveryReferenceRight) {
  for (int i = 0; i < 6; ++i) addEvent("E" + std::to_string(i));
  addEvent("user", {eventTrigger(2), eventTrigger(3), eventTrigger(5)},
           {resetAction(3), resetAction(5), resetAction(2)});
  mission::Item& toTwo = addWaypoint(4, 1, 2);
  mission::Item& toThree = addWaypoint(4, 2, 3);
  mission::Item& toFive = addWaypoint(9, 3, 5);
  mission::Item& none = addWaypoint(9, 4, -1);

  EventsEditor editor(page(), clipboards);
  editor.selectEvent(3);
  fake.queueAnswer(platform::Answer::No);
  EXPECT_FALSE(editor.deleteEvent());
  EXPECT_EQ(doc->eventCount(), 7);
  fake.queueAnswer(platform::Answer::Yes);
  ASSERT_TRUE(editor.deleteEvent());

  ASSERT_EQ(doc->eventCount(), 6);
  EXPECT_EQ(nameOf(3), "E4");
  EXPECT_EQ(editor.shownEvent(), 3); // the position is kept
  EXPECT_EQ(editor.fields().name, "E4");
  const Event& user = doc->events[5];
  ASSERT_EQ(user.trigger_count, 2);
  EXPECT_EQ(user.triggers[0], eventTrigger(2));
  EXPECT_EQ(user.triggers[1], eventTrigger(4));
  EXPECT_EQ(user.triggers[2], Trigger{}); // the freed row is cleared
  ASSERT_EQ(user.action_count, 2);
  EXPECT_EQ(user.actions[0], resetAction(4));
  EXPECT_EQ(user.actions[1], resetAction(2));
  EXPECT_EQ(toTwo.wp_adv_trigger, 2);
  EXPECT_EQ(toThree.wp_adv_trigger, -1);
  EXPECT_EQ(toFive.wp_adv_trigger, 4);
  EXPECT_EQ(none.wp_adv_trigger, -1);
  // The question, then one warning for the marker that advanced on event 3.
  ASSERT_EQ(fake.messages.size(), 3u);
  EXPECT_EQ(fake.messages[1].text, "Delete the selected event?");
  EXPECT_EQ(fake.messages[1].caption, "Events");
  EXPECT_EQ(fake.messages[1].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(fake.messages[2].text,
            "Waypoint list 4, waypoint 2 (SSN " + std::to_string(toThree.id) +
                ") advanced on the deleted event. It now advances on no event.");

  // Deleting the last event moves the selection onto the new last one.
  editor.selectEvent(5);
  fake.queueAnswer(platform::Answer::Yes);
  ASSERT_TRUE(editor.deleteEvent());
  EXPECT_EQ(editor.shownEvent(), 4);
}

TEST_F(EventsEditorTest, DeletingTheOnlyEventLeavesAFreshOne) {
  EventsEditor editor(page(), clipboards); // opening an empty page adds one
  ASSERT_EQ(doc->eventCount(), 1);
  EXPECT_EQ(nameOf(0), "Event 0");
  editor.setName("Ambush");
  mission::Event& e = doc->events[0];
  e.triggers[0] = eventTrigger(0);
  e.trigger_count = 1;
  fake.queueAnswer(platform::Answer::Yes);
  ASSERT_TRUE(editor.deleteEvent());
  ASSERT_EQ(doc->eventCount(), 1);
  EXPECT_EQ(doc->events[0], dialogs::newEvent(0));
  EXPECT_EQ(editor.fields().name, "Event 0");
  EXPECT_EQ(editor.eventEntries(), (std::vector<std::string>{"(0) Event 0", "<new event>"}));
}

// Up and down exchange the two indexes in every reference; the selection
// follows the moved event; the ends refuse.
TEST_F(EventsEditorTest, MovingAnEventExchangesTheReferencesOfBoth) {
  addEvent("A");
  addEvent("B", {eventTrigger(2)}, {resetAction(1)});
  addEvent("C", {eventTrigger(1), eventTrigger(0)}, {resetAction(2)});
  mission::Item& onC = addWaypoint(3, 1, 2);
  mission::Item& onB = addWaypoint(3, 2, 1);
  EventsEditor editor(page(), clipboards);

  editor.selectEvent(2);
  ASSERT_TRUE(editor.moveUp());
  EXPECT_EQ(editor.shownEvent(), 1);
  EXPECT_EQ(nameOf(1), "C");
  EXPECT_EQ(nameOf(2), "B");
  // C (now 1) referred to B and A; B (now 2) to C and to itself.
  EXPECT_EQ(doc->events[1].triggers[0], eventTrigger(2));
  EXPECT_EQ(doc->events[1].triggers[1], eventTrigger(0));
  EXPECT_EQ(doc->events[1].actions[0], resetAction(1));
  EXPECT_EQ(doc->events[2].triggers[0], eventTrigger(1));
  EXPECT_EQ(doc->events[2].actions[0], resetAction(2));
  EXPECT_EQ(onC.wp_adv_trigger, 1);
  EXPECT_EQ(onB.wp_adv_trigger, 2);

  ASSERT_TRUE(editor.moveDown()); // and back
  EXPECT_EQ(editor.shownEvent(), 2);
  EXPECT_EQ(nameOf(2), "C");
  EXPECT_EQ(onC.wp_adv_trigger, 2);
  EXPECT_EQ(doc->events[2].triggers[0], eventTrigger(1));

  EXPECT_FALSE(editor.moveDown()); // the last
  editor.selectEvent(0);
  EXPECT_FALSE(editor.moveUp()); // the first
  EXPECT_EQ(nameOf(0), "A");
}

// Pasting before event 0 shifts every reference, those to event 0 and those
// inside the pasted copy included; a copy that referred to itself refers to
// the event it was copied from.
TEST_F(EventsEditorTest, PastingAnEventShiftsTheReferencesAtAndAboveIt) {
  addEvent("A", {eventTrigger(0), eventTrigger(1)});
  addEvent("B", {}, {resetAction(0)});
  mission::Item& onA = addWaypoint(2, 1, 0);
  mission::Item& onNone = addWaypoint(2, 2, -1);
  EventsEditor editor(page(), clipboards);
  EXPECT_FALSE(editor.eventClipboardFilled());
  EXPECT_FALSE(editor.pasteEvent()); // nothing copied yet

  editor.copyEvent(); // A
  ASSERT_TRUE(editor.eventClipboardFilled());
  ASSERT_TRUE(editor.pasteEvent());
  ASSERT_EQ(doc->eventCount(), 3);
  EXPECT_EQ(nameOf(0), "A");
  EXPECT_EQ(nameOf(1), "A");
  EXPECT_EQ(editor.shownEvent(), 0); // the pasted copy takes the position
  // The copy refers to the original (now 1) and to B (now 2).
  EXPECT_EQ(doc->events[0].triggers[0], eventTrigger(1));
  EXPECT_EQ(doc->events[0].triggers[1], eventTrigger(2));
  EXPECT_EQ(doc->events[1].triggers[0], eventTrigger(1));
  EXPECT_EQ(doc->events[2].actions[0], resetAction(1));
  EXPECT_EQ(onA.wp_adv_trigger, 1);
  EXPECT_EQ(onNone.wp_adv_trigger, -1);
}

TEST_F(EventsEditorTest, AFullTableOffersNoNewEventAndRefusesAPaste) {
  for (int i = 0; i < mission::kMaxEvents; ++i) addEvent("E" + std::to_string(i));
  EventsEditor editor(page(), clipboards);
  EXPECT_FALSE(editor.newEventOffered());
  const auto entries = editor.eventEntries();
  ASSERT_EQ(entries.size(), 1024u);
  EXPECT_EQ(entries.back(), "(1023) E1023");
  editor.selectEvent(1023);
  editor.copyEvent();
  EXPECT_FALSE(editor.pasteEvent());
  editor.selectEvent(1024); // where the new entry would be
  EXPECT_EQ(doc->eventCount(), 1024);
  EXPECT_EQ(editor.shownEvent(), 1023);

  fake.queueAnswer(platform::Answer::Yes);
  ASSERT_TRUE(editor.deleteEvent());
  EXPECT_TRUE(editor.newEventOffered());
  ASSERT_TRUE(editor.pasteEvent());
  EXPECT_EQ(doc->eventCount(), 1024);
  EXPECT_EQ(nameOf(1022), "E1023");
}

// Random inserts, deletes and moves through the editor: afterwards every
// reference names the same event as before, or is gone with the event it named.
TEST_F(EventsEditorTest, RandomEditsKeepEveryReferenceOnItsEvent) {
  std::mt19937 random(20261214);
  constexpr int kEvents = 24;
  // Each event refers to one target by a trigger and to another by an action;
  // each marker advances on one event. What they refer to, by name:
  std::map<std::string, std::pair<std::string, std::string>> targets;
  std::map<int, std::string> markerTargets; // SSN -> event name
  for (int i = 0; i < kEvents; ++i) {
    const int t = static_cast<int>(random() % kEvents), a = static_cast<int>(random() % kEvents);
    addEvent("E" + std::to_string(i), {eventTrigger(t)}, {resetAction(a)});
    targets["E" + std::to_string(i)] = {"E" + std::to_string(t), "E" + std::to_string(a)};
  }
  for (int m = 0; m < 12; ++m) {
    const int e = static_cast<int>(random() % kEvents);
    markerTargets[addWaypoint(1, m, e).id] = "E" + std::to_string(e);
  }
  EventsEditor editor(page(), clipboards);
  int copies = 0;
  for (int step = 0; step < 300; ++step) {
    const int count = doc->eventCount();
    editor.selectEvent(static_cast<int>(random() % static_cast<unsigned>(count)));
    switch (random() % 4) {
    case 0: {
      if (count <= 2) break;
      const std::string gone = editor.fields().name;
      fake.queueAnswer(platform::Answer::Yes);
      ASSERT_TRUE(editor.deleteEvent());
      for (auto& [owner, t] : targets) {
        if (t.first == gone) t.first.clear();
        if (t.second == gone) t.second.clear();
      }
      targets.erase(gone);
      for (auto& [ssn, name] : markerTargets)
        if (name == gone) name.clear();
      break;
    }
    case 1: {
      const std::string original = editor.fields().name;
      editor.copyEvent();
      if (!editor.pasteEvent()) break;
      const std::string copy = "C" + std::to_string(copies++);
      editor.setName(copy);
      targets[copy] = targets[original];
      break;
    }
    case 2: editor.moveUp(); break;
    default: editor.moveDown(); break;
    }
  }

  ASSERT_EQ(static_cast<std::size_t>(doc->eventCount()), targets.size());
  for (const Event& e : doc->liveEvents()) {
    const std::string owner(mission::textOf(e.name));
    SCOPED_TRACE(owner);
    const auto& [trigger, action] = targets.at(owner);
    ASSERT_EQ(e.trigger_count, trigger.empty() ? 0 : 1);
    if (!trigger.empty()) {
      EXPECT_EQ(nameOf(e.triggers[0][3]), trigger);
    }
    ASSERT_EQ(e.action_count, action.empty() ? 0 : 1);
    if (!action.empty()) {
      EXPECT_EQ(nameOf(e.actions[0][3]), action);
    }
  }
  for (const mission::Item& item : doc->liveItems()) {
    const std::string& expected = markerTargets.at(item.id);
    if (expected.empty())
      EXPECT_EQ(item.wp_adv_trigger, -1);
    else
      EXPECT_EQ(nameOf(item.wp_adv_trigger), expected);
  }
}

// The controls reach the event when it is stored: at once for the name,
// before another event is shown, on OK; Escape leaves what was not stored.
TEST_F(EventsEditorTest, TheShownEventIsStoredBeforeItIsLeft) {
  addEvent("first");
  addEvent("second");
  hooks.modifiedMarks = 0;
  {
    EventsEditor editor(page(), clipboards);
    editor.setPreMission(true);
    editor.setDelaySeconds("12abc");
    editor.setResetAfter(true);
    editor.setResetSeconds("x30");
    // Nothing is stored until the event is left.
    EXPECT_EQ(doc->events[0].attrib, 0);
    EXPECT_EQ(doc->events[0].delay_value, 0);
    EXPECT_EQ(hooks.modifiedMarks, 0);
    editor.selectEvent(1);
    EXPECT_EQ(doc->events[0].attrib, 3);
    EXPECT_EQ(doc->events[0].delay_value, 12);
    EXPECT_EQ(doc->events[0].reset_value, 0); // a non-number reads as 0
    EXPECT_EQ(editor.fields(), (EventsEditor::Fields{"second", false, false, false, "0", "0"}));
    editor.setPostMission(true);
    editor.setName(std::string(70, 'n')); // stores everything, cut to 59
    EXPECT_EQ(nameOf(1), std::string(59, 'n'));
    EXPECT_EQ(doc->events[1].attrib, 4);
    EXPECT_EQ(editor.eventEntry(1), "(1) " + std::string(59, 'n'));
    editor.setDelaySeconds("99"); // Escape: not stored
  }
  // What was stored marks the page, so that leaving with Escape loses nothing
  // at the next save prompt.
  EXPECT_EQ(hooks.modifiedMarks, 2);
  EXPECT_EQ(doc->events[1].delay_value, 0);
  hooks.modifiedMarks = 0;
  {
    EventsEditor unchanged(page(), clipboards);
    unchanged.selectEvent(1);
    unchanged.setName(unchanged.fields().name);
  }
  EXPECT_EQ(hooks.modifiedMarks, 0);
  EventsEditor editor(page(), clipboards);
  EXPECT_EQ(editor.fields(), (EventsEditor::Fields{"first", true, false, true, "0", "12"}));
  editor.ok(); // OK marks the page even without a change
  EXPECT_EQ(hooks.modifiedMarks, 1);
  editor.setDelaySeconds("-5");
  editor.ok();
  EXPECT_EQ(doc->events[0].delay_value, -5);
  // The new-event entry appends one named by its index and shows it.
  editor.selectEvent(2);
  EXPECT_EQ(doc->eventCount(), 3);
  EXPECT_EQ(editor.shownEvent(), 2);
  EXPECT_EQ(nameOf(2), "Event 2");
}

// The list texts: index and description, the connector after every trigger
// but the last, the "new" entries while there is room.
TEST_F(EventsEditorTest, TriggerAndActionListsDescribeEachRow) {
  addEvent("A", {eventTrigger(0), {2, mission::kTriggerEvent, 1, 0, 0, 0, 0, 0}},
           {resetAction(0)});
  EventsEditor editor(page(), clipboards);
  const mission::PageContext context{*doc, nullptr, nullptr};
  EXPECT_EQ(editor.triggerEntries(),
            (std::vector<std::string>{
                "(0) " + mission::describeTrigger(doc->events[0].triggers[0], false, context),
                "(1) " + mission::describeTrigger(doc->events[0].triggers[1], true, context),
                "<new trigger>"}));
  EXPECT_NE(editor.triggerEntries()[0].find("AND"), std::string::npos);
  EXPECT_EQ(editor.actionEntries(),
            (std::vector<std::string>{
                "(0) " + mission::describeAction(doc->events[0].actions[0], context),
                "<new action>"}));

  for (int i = 2; i < mission::kEventRows; ++i) ASSERT_TRUE(doc->insertTrigger(0, i, eventTrigger(0)));
  EXPECT_EQ(editor.triggerEntries().size(), 20u); // no new entry at 20 rows
}

TEST_F(EventsEditorTest, TheNewTriggerEntryAddsARowOnlyWithOk) {
  addEvent("A");
  EventsEditor editor(page(), clipboards);
  // Cancel: the count stays.
  EXPECT_FALSE(editor.editTrigger(0));
  EXPECT_EQ(doc->events[0].trigger_count, 0);
  // OK with a type chosen in the dialog.
  fake.queueDialog([](platform::DialogModel& model) {
    auto& dialog = static_cast<TriggerDialog&>(model);
    EXPECT_EQ(model.resourceName(), TriggerDialog::kResource);
    const auto& types = dialog.types().entries;
    for (std::size_t i = 0; i < types.size(); ++i)
      if (types[i].value == mission::kTriggerEvent) dialog.chooseType(static_cast<int>(i));
    dialog.chooseVariable(0, 1); // the event list's second entry: event 1
    dialog.ok();
    return platform::kDialogOk;
  });
  EXPECT_TRUE(editor.editTrigger(0));
  ASSERT_EQ(doc->events[0].trigger_count, 1);
  EXPECT_EQ(doc->events[0].triggers[0][1], mission::kTriggerEvent);
  EXPECT_EQ(doc->events[0].triggers[0][3], 1);
  EXPECT_EQ(doc->events[0].triggers[0][6], -1); // no fourth variable

  // Editing an existing row does not add one.
  fake.queueDialog([](platform::DialogModel& model) {
    static_cast<TriggerDialog&>(model).ok();
    return platform::kDialogOk;
  });
  EXPECT_TRUE(editor.editTrigger(0));
  EXPECT_EQ(doc->events[0].trigger_count, 1);
  EXPECT_EQ(fake.dialogs, (std::vector<std::string>{"EVENT_TRIGGER", "EVENT_TRIGGER", "EVENT_TRIGGER"}));
}

TEST_F(EventsEditorTest, TriggerDialogShowsTheStoredRowAndWritesTheChoices) {
  addEvent("A");
  addEvent("B");
  const std::span<const int> categories = mission::offeredCategories();
  ASSERT_FALSE(categories.empty());
  // A row with every variable set: what the dialog shows for it.
  Trigger row{mission::kTriggerOr | mission::kTriggerNegate, mission::kTriggerEvent, 0, 1, 7, 8, 9, 42};
  Trigger record = row;
  TriggerDialog dialog(record, {*doc, nullptr, nullptr});
  EXPECT_EQ(dialog.types().value(), mission::kTriggerEvent);
  EXPECT_EQ(dialog.types().entries.size(), categories.size());
  EXPECT_FALSE(dialog.whenTrue());
  EXPECT_EQ(dialog.logic(), TriggerDialog::Logic::Or);
  const mission::RowVariables uses = mission::triggerVariables(mission::kTriggerEvent, 0);
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    const ChoiceList& list = dialog.variables()[static_cast<std::size_t>(v)];
    EXPECT_EQ(list.enabled, uses.variables[static_cast<std::size_t>(v)].used());
    if (list.enabled) {
      EXPECT_EQ(list.value(), row[static_cast<std::size_t>(3 + v)]);
    } else {
      EXPECT_TRUE(list.entries.empty());
    }
  }
  dialog.setWhenTrue(true);
  dialog.setLogic(TriggerDialog::Logic::Xor);
  dialog.ok();
  EXPECT_EQ(record[0], mission::kTriggerXor);
  EXPECT_EQ(record[3], 1);
  EXPECT_EQ(record[7], 42); // the element the editor does not use is kept
  for (int v = 0; v < 4; ++v) {
    if (!uses.variables[static_cast<std::size_t>(v)].used()) {
      EXPECT_EQ(record[static_cast<std::size_t>(3 + v)], -1);
    }
  }

  // Changing the type resets the condition to the new type's first.
  Trigger other = row;
  TriggerDialog second(other, {*doc, nullptr, nullptr});
  for (std::size_t i = 0; i < second.types().entries.size(); ++i)
    if (second.types().entries[i].value == mission::kTriggerGroup) second.chooseType(static_cast<int>(i));
  const auto conditions = mission::offeredConditions(mission::kTriggerGroup);
  ASSERT_FALSE(conditions.empty());
  EXPECT_EQ(second.conditions().entries.size(), conditions.size());
  const bool hasZero = std::find(conditions.begin(), conditions.end(), 0) != conditions.end();
  EXPECT_EQ(second.conditions().value(), hasZero ? 0 : conditions.front());
  EXPECT_EQ(other, row); // nothing written before OK
}

// Types 1 and 19: the waypoint list decides whether the third list offers the
// page's items or the nearest/0..31 numbers. Cancel leaves the record.
TEST_F(EventsEditorTest, ActionDialogRefillsTheThirdListWithTheWaypointList) {
  mission::Item& soldier = doc->items[static_cast<std::size_t>(doc->addItem(kPerson, 0, 0, 0))];
  for (int type : {1, 19}) {
    SCOPED_TRACE(type);
    Action record{0, type, 0, 0, 5, 3, 0, 0};
    ActionDialog dialog(record, {*doc, nullptr, nullptr});
    const ChoiceList& lists2 = dialog.variables()[1];
    auto entryOf = [&](int value) {
      for (std::size_t i = 0; i < lists2.entries.size(); ++i)
        if (lists2.entries[i].value == value) return static_cast<int>(i);
      return -1;
    };
    const ChoiceList& third = dialog.variables()[2];
    ASSERT_FALSE(third.entries.empty());
    EXPECT_EQ(third.entries[0], (mission::ListEntry{"Nearest", -1}));
    EXPECT_EQ(third.entries.size(), 33u);
    EXPECT_EQ(third.value(), 3);

    dialog.chooseVariable(1, entryOf(124));
    const ChoiceList& items = dialog.variables()[2];
    ASSERT_EQ(items.entries.size(), 2u);
    EXPECT_EQ(items.entries[0].value, 0);
    EXPECT_NE(items.entries[0].text.find("0 - "), std::string::npos);
    EXPECT_EQ(items.entries[1], (mission::ListEntry{"   " + std::to_string(soldier.id) + " - Rifleman", soldier.id}));
    EXPECT_EQ(items.value(), 0); // 3 is no SSN here: the first entry
    EXPECT_EQ(record, (Action{0, type, 0, 0, 5, 3, 0, 0}));
    dialog.chooseVariable(2, 1);
    dialog.ok();
    EXPECT_EQ(record[4], 124);
    EXPECT_EQ(record[5], soldier.id);
  }
}

TEST_F(EventsEditorTest, RowsAreCopiedPastedAndDeletedWithTheirClipboards) {
  addEvent("A", {eventTrigger(0), eventTrigger(1)}, {resetAction(0)});
  addEvent("B");
  EventsEditor editor(page(), clipboards);
  EXPECT_FALSE(editor.triggerClipboardFilled());
  editor.copyTrigger(2); // the new entry copies nothing
  EXPECT_FALSE(editor.triggerClipboardFilled());
  editor.copyTrigger(1);
  editor.copyAction(0);
  ASSERT_TRUE(editor.triggerClipboardFilled());
  // Before the selected row, or after the last for the new entry.
  ASSERT_TRUE(editor.pasteTrigger(0));
  EXPECT_EQ(doc->events[0].triggers[0], eventTrigger(1));
  EXPECT_EQ(doc->events[0].trigger_count, 3);
  editor.selectEvent(1);
  ASSERT_TRUE(editor.pasteTrigger(0));
  ASSERT_TRUE(editor.pasteAction(0));
  EXPECT_EQ(doc->events[1].triggers[0], eventTrigger(1));
  EXPECT_EQ(doc->events[1].actions[0], resetAction(0));
  while (doc->events[1].trigger_count < 20) ASSERT_TRUE(editor.pasteTrigger(20));
  EXPECT_FALSE(editor.pasteTrigger(20)); // refused silently at 20 rows
  EXPECT_TRUE(fake.messages.empty());

  // Delete asks first; No keeps the row; the new entry deletes nothing.
  fake.queueAnswer(platform::Answer::No);
  EXPECT_FALSE(editor.deleteAction(0));
  fake.queueAnswer(platform::Answer::Yes);
  EXPECT_TRUE(editor.deleteAction(0));
  EXPECT_EQ(doc->events[1].action_count, 0);
  EXPECT_FALSE(editor.deleteAction(0));
  ASSERT_EQ(fake.messages.size(), 2u);
  EXPECT_EQ(fake.messages[1].text, "Delete the selected action?");

  // The clipboards outlive the editor.
  EventsEditor again(page(), clipboards);
  EXPECT_TRUE(again.triggerClipboardFilled());
  EXPECT_TRUE(again.actionClipboardFilled());
  EXPECT_FALSE(again.eventClipboardFilled());
}

TEST_F(EventsEditorTest, PrintButtonsAskForAFileAndWriteTheListings) {
  test::Sandbox sandbox;
  addEvent("A", {eventTrigger(1)});
  addEvent("B");
  EventsEditor editor(page(), clipboards);
  editor.selectEvent(1);
  editor.setName("Renamed"); // stored before printing
  const std::string one = (sandbox / "one.txt").string(), all = (sandbox / "all.txt").string();
  fake.queueFile(std::nullopt);
  EXPECT_FALSE(editor.printEvent());
  fake.queueFile(one);
  EXPECT_TRUE(editor.printEvent());
  fake.queueFile(all);
  EXPECT_TRUE(editor.printAll());
  ASSERT_EQ(fake.filePrompts.size(), 3u);
  EXPECT_TRUE(fake.filePrompts[0].save);
  EXPECT_EQ(fake.filePrompts[0].filterPattern, "*.txt");
  EXPECT_NE(test::readFile(one).find("Event 1: Renamed"), std::string::npos);
  const std::string printed = test::readFile(all);
  EXPECT_NE(printed.find("Event 0: A"), std::string::npos);
  EXPECT_NE(printed.find("Event 1: Renamed"), std::string::npos);
}

} // namespace
} // namespace kav::dialogs
