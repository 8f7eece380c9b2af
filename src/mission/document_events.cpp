// Events, their trigger and action rows, the event references that must follow
// every insertion and deletion, and the SSN references that the SSN clean-up
// renumbers.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "mission/document.h"
#include "platform/platform.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

int rowCount(std::int32_t stored) {
  // Clamps a stored row count to 0..kEventRows, so a damaged count never indexes past the row
  // arrays.
  return std::clamp(stored, 0, kEventRows);
}

bool isGotoSsnList(std::int32_t list) {
  // Of the go-to lists, only 123..125 make the following variable of an action an SSN.
  return list == 123 || list == 124 || list == 125;
}

constexpr int var(int n) {
  // Maps a variable number counted from 1 to its element index: var(1) is kRowVar1 and var(3) is
  // kRowVar1 + 2.
  return kRowVar1 + n - 1;
}

// Event references move by one; a damaged value at the end of the range wraps
// like the 32-bit field it is instead of overflowing.
void shiftReference(std::int32_t& value, int delta) {
  // Example: value INT32_MAX and delta 1 give INT32_MIN.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                    static_cast<std::uint32_t>(delta));
}

// Removes row `row` of `rows` (holding `count` live rows): later rows move
// down, the freed last row is cleared.
template <typename Row>
void removeRow(std::array<Row, kEventRows>& rows, std::int32_t& count, int row) {
  // Expects 0 <= row < n. Example: with n 3 and row 0, rows 1 and 2 move to 0 and 1, row 2 is
  // cleared and the count becomes 2.
  const int n = rowCount(count);
  for (int i = row; i + 1 < n; ++i)
    rows[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(i + 1)];
  rows[static_cast<std::size_t>(n - 1)] = Row{};
  count = n - 1;
}

template <typename Row>
void insertRow(std::array<Row, kEventRows>& rows, std::int32_t& count, int row, const Row& value) {
  // Expects n < kEventRows and 0 <= row <= n. Rows are moved from the top down, so none is
  // overwritten before it is copied.
  const int n = rowCount(count);
  for (int i = n; i > row; --i)
    rows[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(i - 1)];
  rows[static_cast<std::size_t>(row)] = value;
  count = n + 1;
}

} // namespace

// --- SSN references ---

SsnPositions triggerSsnPositions(const Trigger& row, bool renumbered) {
  SsnPositions p;
  const int category = row[kRowCode], condition = row[kRowSubcode];
  auto add = [&p](int element) { p.element[p.count++] = element; };
  // Conditions 15..17 name a single target: for a group trigger only the second variable is an
  // SSN, for a single trigger both are.
  const bool targetsSingle = condition >= 15 && condition <= 17;
  // The condition ranges below do not overlap, so at most two positions are added, which is the
  // size of element.
  if (category == kTriggerGroup && targetsSingle) {
    add(var(2));
  } else if (category == kTriggerSingle) {
    if (condition >= 1 && condition <= 14) add(var(1));
    if (targetsSingle) add(var(1)), add(var(2));
    // Positions added only with renumbered stay out of the reference table, so they never keep an
    // item counted as referenced.
    if (renumbered && condition >= 42 && condition <= 45) add(var(1)), add(var(2));
  } else if (renumbered && category == kTriggerPlayer && condition >= 38 && condition <= 41) {
    add(var(1));
  }
  return p;
}

SsnPositions actionSsnPositions(const Action& row) {
  SsnPositions p;
  const int type = row[kRowCode], subtype = row[kRowSubcode];
  auto add = [&p](int element) { p.element[p.count++] = element; };
  // Example: type 21 with subtype 31 gives var(1) and var(2); type 19 with var(2) = 124 gives
  // var(1) and var(3).
  const bool targetSsnSubtype = subtype == 31 || subtype == 44;
  switch (type) {
  case 1:
    if (isGotoSsnList(row[var(2)])) add(var(3));
    break;
  case 19:
    add(var(1));
    if (isGotoSsnList(row[var(2)])) add(var(3));
    break;
  case 3:
    if (targetSsnSubtype) add(var(2));
    break;
  case 21:
    add(var(1));
    if (targetSsnSubtype) add(var(2));
    break;
  case 20:
  case 22:
  case 23:
  case 24:
  case 25:
  case 26:
  case 33:
  case 37:
  case 44:
  case 45: add(var(1)); break;
  case 42:
  case 43: add(var(1)), add(var(2)); break;
  case 46:
  case 47: add(var(2)); break;
  case 39:
    if (subtype >= 1 && subtype <= 3) add(var(1));
    break;
  default: break;
  }
  return p;
}

namespace {

// Calls fn(value) for every SSN position of every live row of every live event.
template <typename Doc, typename Fn>
void forEachSsnPosition(Doc& document, bool renumbered, Fn fn) {
  // fn receives each element by reference, so with a non-const document it can rewrite the SSN in
  // place; only the live rows of live events are visited.
  for (auto& event : document.liveEvents()) {
    for (int r = 0; r < rowCount(event.trigger_count); ++r) {
      auto& row = event.triggers[static_cast<std::size_t>(r)];
      const SsnPositions p = triggerSsnPositions(row, renumbered);
      for (int k = 0; k < p.count; ++k) fn(row[static_cast<std::size_t>(p.element[k])]);
    }
    for (int r = 0; r < rowCount(event.action_count); ++r) {
      auto& row = event.actions[static_cast<std::size_t>(r)];
      const SsnPositions p = actionSsnPositions(row);
      for (int k = 0; k < p.count; ++k) fn(row[static_cast<std::size_t>(p.element[k])]);
    }
  }
}

} // namespace

bool isSsnReferenced(const MissionDocument& document, int ssn) {
  bool found = false;
  // Scans every position without stopping early; with renumbered false, positions outside the
  // reference table do not count.
  forEachSsnPosition(document, false, [&](const std::int32_t& v) { found = found || v == ssn; });
  return found;
}

void MissionDocument::cleanUpSsns() {
  const auto live = liveItems();
  const int n = static_cast<int>(live.size());

  std::vector<std::int32_t> referenced;
  // The referenced set comes from the reference table only, and is sorted and deduplicated for
  // binary_search.
  forEachSsnPosition(*this, false, [&](const std::int32_t& v) { referenced.push_back(v); });
  std::sort(referenced.begin(), referenced.end());
  referenced.erase(std::unique(referenced.begin(), referenced.end()), referenced.end());
  auto isReferenced = [&](const Item& item) {
    return std::binary_search(referenced.begin(), referenced.end(), item.id);
  };

  // 1. New numbers, handed out in passes over the items in index order.
  std::vector<std::int32_t> renumbered(static_cast<std::size_t>(n), 0);
  std::int32_t next = 1;
  auto pass = [&](auto takes) {
    for (int i = 0; i < n; ++i)
      if (renumbered[static_cast<std::size_t>(i)] == 0 && takes(live[static_cast<std::size_t>(i)]))
        renumbered[static_cast<std::size_t>(i)] = next++;
  };
  auto person = [](const Item& it) { return it.item_class == kClassPerson; };
  auto vehicle = [](const Item& it) { return it.item_class == kClassVehicle; };
  auto objectOrPowerup = [](const Item& it) {
    return it.item_class == kClassObject || it.item_class == kClassPowerup;
  };
  auto building = [](const Item& it) { return it.item_class == kClassBuilding; };
  // Referenced persons, vehicles, objects or powerups, and buildings come first, then the
  // unreferenced ones in the same class order. Example: [referenced building B, person P,
  // referenced person Q] gives Q 1, B 2 and P 3.
  pass([&](const Item& it) { return person(it) && isReferenced(it); });
  pass([&](const Item& it) { return vehicle(it) && isReferenced(it); });
  pass([&](const Item& it) { return objectOrPowerup(it) && isReferenced(it); });
  pass([&](const Item& it) { return building(it) && isReferenced(it); });
  pass(person);
  pass(vehicle);
  pass(objectOrPowerup);
  pass(building);
  // This last pass takes every item still at 0, so each live item ends with a distinct number in
  // 1..n.
  pass([](const Item&) { return true; });

  // 2. References. Items are visited in index order and a position changes at
  // most once, so a position takes the new number of the first item whose old
  // SSN it held: look that item up once per position instead of scanning every
  // event for every item.
  std::vector<std::pair<std::int32_t, std::int32_t>> byOldSsn; // (old SSN, index)
  byOldSsn.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) byOldSsn.emplace_back(live[static_cast<std::size_t>(i)].id, i);
  std::sort(byOldSsn.begin(), byOldSsn.end());
  auto newNumberOf = [&](std::int32_t oldSsn) -> std::optional<std::int32_t> {
    // Pairing the SSN with INT32_MIN finds the lowest index among items that share the old SSN; an
    // SSN that no live item holds gives nullopt, and the value stays as it is.
    auto it = std::lower_bound(byOldSsn.begin(), byOldSsn.end(),
                               std::pair<std::int32_t, std::int32_t>{oldSsn, INT32_MIN});
    if (it == byOldSsn.end() || it->first != oldSsn) return std::nullopt;
    return renumbered[static_cast<std::size_t>(it->second)];
  };
  // With renumbered true, the positions outside the reference table are rewritten too.
  forEachSsnPosition(*this, true, [&](std::int32_t& v) {
    if (auto now = newNumberOf(v)) v = *now;
  });
  for (Item& item : live)
    if (item.next_ssn != 0)
      if (auto now = newNumberOf(item.next_ssn)) item.next_ssn = *now;

  // 3. The items take their new numbers.
  for (int i = 0; i < n; ++i)
    live[static_cast<std::size_t>(i)].id = renumbered[static_cast<std::size_t>(i)];
}

// --- events ---

bool MissionDocument::insertEvent(int position, const Event& event) {
  const int count = eventCount();
  // position must name an existing event, so this never appends (appendEvent does); count <
  // kMaxEvents leaves room for one more.
  if (position < 0 || position >= count || count >= kMaxEvents) return false;
  for (int i = count; i > position; --i)
    events[static_cast<std::size_t>(i)] = events[static_cast<std::size_t>(i - 1)];
  events[static_cast<std::size_t>(position)] = event;
  general.event_count = count + 1;
  useEventSlots(count + 1);
  pageHooks().markCurrentPageModified();

  // References at or above position rise by one, including those in the inserted event itself,
  // which is now live. Example: inserting at 2 turns a reset-event action that names 3 into 4,
  // while one that names 1 stays.
  for (Event& e : liveEvents()) {
    for (int r = 0; r < rowCount(e.trigger_count); ++r) {
      Trigger& row = e.triggers[static_cast<std::size_t>(r)];
      if (row[kRowCode] == kTriggerEvent && row[var(1)] >= position) shiftReference(row[var(1)], 1);
    }
    for (int r = 0; r < rowCount(e.action_count); ++r) {
      Action& row = e.actions[static_cast<std::size_t>(r)];
      if (row[kRowCode] == kActionResetEvent && row[var(1)] >= position)
        shiftReference(row[var(1)], 1);
    }
  }
  // Waypoints follow the same rule; a wp_adv_trigger of -1 is below every position and never
  // moves.
  for (Item& item : liveItems())
    if (item.type_id == kTypeWaypoint && item.wp_adv_trigger >= position)
      shiftReference(item.wp_adv_trigger, 1);
  return true;
}

int MissionDocument::appendEvent(const Event& event) {
  const int count = eventCount();
  if (count >= kMaxEvents) return -1;
  events[static_cast<std::size_t>(count)] = event;
  general.event_count = count + 1;
  useEventSlots(count + 1);
  pageHooks().markCurrentPageModified();
  return count;
}

bool MissionDocument::deleteEvent(int position) {
  const int count = eventCount();
  if (position < 0 || position >= count) return false;
  for (int i = position; i + 1 < count; ++i)
    events[static_cast<std::size_t>(i)] = events[static_cast<std::size_t>(i + 1)];
  // The mark is raised to the old count before the freed last slot is zeroed.
  useEventSlots(count);
  std::memset(static_cast<void*>(&events[static_cast<std::size_t>(count - 1)]), 0, sizeof(Event));
  general.event_count = count - 1;
  pageHooks().markCurrentPageModified();

  for (Event& e : liveEvents()) {
    // r advances only when the row stays, because removeRow moves the next row into r. Rows naming
    // the deleted event go, and rows naming a later one drop by one.
    for (int r = 0; r < rowCount(e.trigger_count);) {
      Trigger& row = e.triggers[static_cast<std::size_t>(r)];
      if (row[kRowCode] == kTriggerEvent && row[var(1)] == position) {
        removeRow(e.triggers, e.trigger_count, r);
        continue;
      }
      if (row[kRowCode] == kTriggerEvent && row[var(1)] > position) --row[var(1)];
      ++r;
    }
    for (int r = 0; r < rowCount(e.action_count);) {
      Action& row = e.actions[static_cast<std::size_t>(r)];
      if (row[kRowCode] == kActionResetEvent && row[var(1)] == position) {
        removeRow(e.actions, e.action_count, r);
        continue;
      }
      if (row[kRowCode] == kActionResetEvent && row[var(1)] > position) --row[var(1)];
      ++r;
    }
  }
  for (Item& item : liveItems()) {
    if (item.type_id != kTypeWaypoint) continue;
    if (item.wp_adv_trigger > position) {
      --item.wp_adv_trigger;
    } else if (item.wp_adv_trigger == position) {
      item.wp_adv_trigger = -1;
      const std::string message = text::displayFormat("Dialog Message", "WP_EVENT_DELETED",
                                                      {item.waypoint_id, item.wpnumber, item.id});
      const std::string caption = text::displayText("Dialog Message", "WARNING");
      platform::showMessage(message, caption);
    }
  }
  return true;
}

bool MissionDocument::swapEvents(int first, int second) {
  const int count = eventCount();
  if (first < 0 || second < 0 || first >= count || second >= count) return false;
  // The same index needs no change, and nothing is marked modified.
  if (first == second) return true;
  std::swap(events[static_cast<std::size_t>(first)], events[static_cast<std::size_t>(second)]);
  pageHooks().markCurrentPageModified();

  // Both references exchange in one step; every other value is left alone.
  auto exchange = [first, second](std::int32_t& value) {
    if (value == first)
      value = second;
    else if (value == second)
      value = first;
  };
  for (Event& e : liveEvents()) {
    for (int r = 0; r < rowCount(e.trigger_count); ++r) {
      Trigger& row = e.triggers[static_cast<std::size_t>(r)];
      if (row[kRowCode] == kTriggerEvent) exchange(row[var(1)]);
    }
    for (int r = 0; r < rowCount(e.action_count); ++r) {
      Action& row = e.actions[static_cast<std::size_t>(r)];
      if (row[kRowCode] == kActionResetEvent) exchange(row[var(1)]);
    }
  }
  for (Item& item : liveItems())
    if (item.type_id == kTypeWaypoint) exchange(item.wp_adv_trigger);
  return true;
}

bool MissionDocument::removeTrigger(int event, int row) {
  if (event < 0 || event >= eventCount()) return false;
  Event& e = events[static_cast<std::size_t>(event)];
  // row must be a live row of a live event.
  if (row < 0 || row >= rowCount(e.trigger_count)) return false;
  removeRow(e.triggers, e.trigger_count, row);
  pageHooks().markCurrentPageModified();
  return true;
}

bool MissionDocument::insertTrigger(int event, int row, const Trigger& trigger) {
  if (event < 0 || event >= eventCount()) return false;
  Event& e = events[static_cast<std::size_t>(event)];
  const int n = rowCount(e.trigger_count);
  // row may equal n, which appends; a full row table refuses.
  if (n >= kEventRows || row < 0 || row > n) return false;
  insertRow(e.triggers, e.trigger_count, row, trigger);
  pageHooks().markCurrentPageModified();
  return true;
}

bool MissionDocument::removeAction(int event, int row) {
  if (event < 0 || event >= eventCount()) return false;
  Event& e = events[static_cast<std::size_t>(event)];
  // row must be a live action row.
  if (row < 0 || row >= rowCount(e.action_count)) return false;
  removeRow(e.actions, e.action_count, row);
  pageHooks().markCurrentPageModified();
  return true;
}

bool MissionDocument::insertAction(int event, int row, const Action& action) {
  if (event < 0 || event >= eventCount()) return false;
  Event& e = events[static_cast<std::size_t>(event)];
  const int n = rowCount(e.action_count);
  // row may equal n, which appends; a full action table refuses.
  if (n >= kEventRows || row < 0 || row > n) return false;
  insertRow(e.actions, e.action_count, row, action);
  pageHooks().markCurrentPageModified();
  return true;
}

} // namespace kav::mission
