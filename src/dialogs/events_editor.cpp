/*
 * Implements the events editor and its two row dialogs over the page's mission document.
 * TriggerDialog and ActionDialog copy their record into m_row, fill cascading choice lists from it
 * (type, then condition or subtype, then four variable lists), and write the record back only in
 * ok(). EventsEditor keeps the shown event's controls in Fields and calls store() before nearly
 * every operation, so typed values reach the event before it is left, copied, printed or changed.
 * Row and event inserts, removals and swaps go through the document's own operations, and changes
 * are reported through pageHooks().
 */
#include "dialogs/events_editor.h"

#include <algorithm>

#include "gamedata/def_values.h"
#include "mission/fixed_text.h"
#include "mission/listings.h"
#include "mission/services.h"
#include "text/textbin.h"

namespace kav::dialogs {

using mission::kEventRows;
using mission::kRowCode;
using mission::kRowSubcode;
using mission::kRowVar1;

// Parses the text with gamedata::definitionInt, the same reader used for definition values.
int typedNumber(std::string_view text) {
  return gamedata::definitionInt(text);
}

// Cuts at byte `limit`, then steps back over UTF-8 continuation bytes. For "aé" with limit 2,
// text[2] is the second byte of é, so end becomes 1 and the result is "a". text[end] is always in
// range because the size is larger than the limit.
std::string cutText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  // Back off continuation bytes so that no character is cut in half.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// An out-of-range `chosen`, including -1, yields -1 instead of indexing the entries.
std::int32_t ChoiceList::value() const {
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return -1;
  return entries[static_cast<std::size_t>(chosen)].value;
}

// Falls back to the first entry when `value` is missing. For entries with values {5, 7}, choose(7)
// gives entry 1 and choose(9) gives entry 0.
void ChoiceList::choose(std::int32_t value) {
  chosen = entries.empty() ? -1 : 0;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].value == value) {
      chosen = static_cast<int>(i);
      return;
    }
}

namespace {

// Section names passed to displayText and displayFormat to look up the dialogs' label texts.
constexpr std::string_view kDialog = "Dialog Message";
constexpr std::string_view kTriggers = "Triggers";

// True only for an index into the list's entries; -1 and indexes past the end are refused.
bool validEntry(const ChoiceList& list, int entry) {
  return entry >= 0 && entry < static_cast<int>(list.entries.size());
}

// The four variable lists for a row's variable uses: labels, entries, the
// stored values chosen again (first entry when missing); unused ones empty
// and disabled.
void fillVariableLists(std::array<ChoiceList, 4>& lists, const mission::RowVariables& uses,
                       const std::array<std::int32_t, 8>& row, const mission::PageContext& page) {
  for (std::size_t v = 0; v < 4; ++v) {
    const mission::VariableUse& use = uses.variables[v];
    ChoiceList& list = lists[v];
    list.label = use.label.text();
    list.entries = use.used() ? mission::fillList(use.list, page) : std::vector<mission::ListEntry>{};
    list.enabled = use.used();
    list.choose(row[kRowVar1 + v]);
    if (!use.used()) list.chosen = -1;
  }
}

// Builds one entry per code, in the codes' order, labelled by the callable `name`.
std::vector<mission::ListEntry> namedEntries(std::span<const int> codes, auto name) {
  std::vector<mission::ListEntry> out;
  out.reserve(codes.size());
  for (int code : codes) out.push_back({name(code), code});
  return out;
}

// For index 3 and "Go", the result is "(3) Go".
std::string numberedEntry(int index, std::string_view text) {
  return "(" + std::to_string(index) + ") " + std::string(text);
}

} // namespace

// --- trigger dialog ---

TriggerDialog::TriggerDialog(mission::Trigger& record, const mission::PageContext& page)
    : m_record(record), m_row(record), m_page(page) {
  // Choosing and then writing the value back normalises the row. A stored code that is not offered
  // becomes the first offered one, or -1 when nothing is offered.
  m_types.label = text::displayText(kDialog, "TRIGGER_TYPE");
  m_types.entries = namedEntries(mission::offeredCategories(), mission::categoryName);
  m_types.choose(m_row[kRowCode]);
  m_row[kRowCode] = m_types.value();
  m_conditions.label = text::displayText(kDialog, "TRIGGER_CONDITION");
  // Refilling conditions also refills the variable lists, so one call builds the whole cascade.
  fillConditions();
}

// The offered conditions depend on the category just chosen. The stored subcode is kept only when
// it is offered, and the row is then updated to match.
void TriggerDialog::fillConditions() {
  const int category = m_row[kRowCode];
  m_conditions.entries =
      namedEntries(mission::offeredConditions(category),
                   [category](int condition) { return mission::conditionName(category, condition); });
  m_conditions.choose(m_row[kRowSubcode]);
  m_row[kRowSubcode] = m_conditions.value();
  fillVariables();
}

void TriggerDialog::fillVariables() {
  // Which variable lists apply depends on both the category and the chosen condition. codeListUsed
  // decides whether the condition list itself can be used.
  const mission::RowVariables uses =
      mission::triggerVariables(m_row[kRowCode], m_conditions.value());
  m_conditions.enabled = uses.codeListUsed;
  fillVariableLists(m_variables, uses, m_row, m_page);
}

// Or is tested before Xor, so a row with both bits set reads as Or. A row with neither bit set
// reads as And.
TriggerDialog::Logic TriggerDialog::logic() const {
  if (m_row[0] & mission::kTriggerOr) return Logic::Or;
  if (m_row[0] & mission::kTriggerXor) return Logic::Xor;
  return Logic::And;
}

// Choosing the entry already chosen is ignored, so the current condition is not reset. A real
// change zeroes the subcode, so condition 0 is chosen when it is offered and the first entry
// otherwise.
void TriggerDialog::chooseType(int entry) {
  if (!validEntry(m_types, entry) || entry == m_types.chosen) return;
  m_types.chosen = entry;
  m_row[kRowCode] = m_types.value();
  m_row[kRowSubcode] = 0;
  fillConditions();
}

// Unlike chooseType, re-choosing the same condition still refills the variable lists from the row.
void TriggerDialog::chooseCondition(int entry) {
  if (!validEntry(m_conditions, entry)) return;
  m_conditions.chosen = entry;
  m_row[kRowSubcode] = m_conditions.value();
  fillVariables();
}

// Choices in a disabled list (a variable the row does not use) are refused, and so are bad
// indexes.
void TriggerDialog::chooseVariable(int variable, int entry) {
  if (variable < 0 || variable > 3) return;
  ChoiceList& list = m_variables[static_cast<std::size_t>(variable)];
  if (!list.enabled || !validEntry(list, entry)) return;
  list.chosen = entry;
  m_row[static_cast<std::size_t>(kRowVar1 + variable)] = list.value();
}

// A clear negate bit means the trigger fires when its condition is true.
void TriggerDialog::setWhenTrue(bool whenTrue) {
  m_row[0] = whenTrue ? (m_row[0] & ~mission::kTriggerNegate) : (m_row[0] | mission::kTriggerNegate);
}

// Both logic bits are cleared first, so at most one is set afterwards; And leaves both clear.
void TriggerDialog::setLogic(Logic logic) {
  m_row[0] &= ~(mission::kTriggerOr | mission::kTriggerXor);
  if (logic == Logic::Or) m_row[0] |= mission::kTriggerOr;
  if (logic == Logic::Xor) m_row[0] |= mission::kTriggerXor;
}

// Type and condition come from the lists, so an empty list writes -1.
void TriggerDialog::ok() {
  m_record[kRowCode] = m_types.value();
  m_record[kRowSubcode] = m_conditions.value();
  // Only the negate, or and xor bits come from the dialog. Every other bit of word 0 keeps the
  // record's value.
  const std::int32_t keep = m_record[0] & ~(mission::kTriggerNegate | mission::kTriggerOr |
                                            mission::kTriggerXor);
  m_record[0] = keep | (m_row[0] & (mission::kTriggerNegate | mission::kTriggerOr |
                                    mission::kTriggerXor));
  // A list without a chosen entry, including every unused one, writes -1.
  for (std::size_t v = 0; v < 4; ++v) m_record[kRowVar1 + v] = m_variables[v].value();
  mission::pageHooks().markCurrentPageModified();
}

// --- action dialog ---

ActionDialog::ActionDialog(mission::Action& record, const mission::PageContext& page)
    : m_record(record), m_row(record), m_page(page) {
  m_types.label = text::displayText(kDialog, "ACTION_TYPE");
  m_types.entries = namedEntries(mission::offeredActionTypes(), mission::actionTypeName);
  m_types.choose(m_row[kRowCode]);
  m_row[kRowCode] = m_types.value();
  m_subtypes.label = text::displayText(kDialog, "ACTION_SUBTYPE");
  fillSubtypes();
}

void ActionDialog::fillSubtypes() {
  const int type = m_row[kRowCode];
  m_subtypes.entries = namedEntries(mission::offeredSubtypes(type),
                                    [type](int subtype) { return mission::subtypeName(type, subtype); });
  m_subtypes.choose(m_row[kRowSubcode]);
  m_row[kRowSubcode] = m_subtypes.value();
  fillVariables();
}

// Unlike the trigger dialog, the whole row is passed, so stored variable values can change which
// lists apply.
void ActionDialog::fillVariables() {
  const mission::RowVariables uses = mission::actionVariables(m_row);
  m_subtypes.enabled = uses.codeListUsed;
  fillVariableLists(m_variables, uses, m_row, m_page);
}

void ActionDialog::chooseType(int entry) {
  if (!validEntry(m_types, entry) || entry == m_types.chosen) return;
  m_types.chosen = entry;
  m_row[kRowCode] = m_types.value();
  m_row[kRowSubcode] = 0;
  fillSubtypes();
}

void ActionDialog::chooseSubtype(int entry) {
  if (!validEntry(m_subtypes, entry)) return;
  m_subtypes.chosen = entry;
  m_row[kRowSubcode] = m_subtypes.value();
  fillVariables();
}

void ActionDialog::chooseVariable(int variable, int entry) {
  if (variable < 0 || variable > 3) return;
  ChoiceList& list = m_variables[static_cast<std::size_t>(variable)];
  if (!list.enabled || !validEntry(list, entry)) return;
  list.chosen = entry;
  m_row[static_cast<std::size_t>(kRowVar1 + variable)] = list.value();
  // Refilling re-chooses every list from m_row, which already holds the value just written, so
  // that choice survives the refill.
  const int type = m_row[kRowCode];
  if (variable == 1 && (type == 1 || type == 19)) fillVariables();
}

// Word 0 of the record is not written, so no action flags change here.
void ActionDialog::ok() {
  m_record[kRowCode] = m_types.value();
  m_record[kRowSubcode] = m_subtypes.value();
  for (std::size_t v = 0; v < 4; ++v) m_record[kRowVar1 + v] = m_variables[v].value();
  mission::pageHooks().markCurrentPageModified();
}

// --- events editor ---

mission::Event newEvent(int index) {
  // Value-initialised, so every field is zero except the name.
  mission::Event e{};
  mission::setText(e.name, text::displayFormat(kTriggers, "EVENT_NUM", {index}));
  return e;
}

EventsEditor::EventsEditor(const EditorPage& page, EventClipboards& clipboards)
    : m_page(page), m_clipboards(clipboards) {
  // Ensuring at least one event keeps show(0) and shown() pointing at a real event.
  if (eventCount() == 0) m_page.document.appendEvent(newEvent(0));
  show(0);
}

bool EventsEditor::newEventOffered() const {
  return eventCount() < mission::kMaxEvents;
}

// Any index outside the table yields the new-event entry's text.
std::string EventsEditor::eventEntry(int entry) const {
  if (entry >= 0 && entry < eventCount())
    return numberedEntry(entry,
                         mission::textOf(m_page.document.events[static_cast<std::size_t>(entry)].name));
  return text::displayText(kTriggers, "NEW_EVENT");
}

std::vector<std::string> EventsEditor::eventEntries() const {
  std::vector<std::string> out;
  const int n = eventCount();
  // The reserve counts the new-event entry, which is added only while the table has room.
  out.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) out.push_back(eventEntry(i));
  if (newEventOffered()) out.push_back(eventEntry(n));
  return out;
}

std::vector<std::string> EventsEditor::triggerEntries() const {
  const mission::Event& e = m_page.document.events[static_cast<std::size_t>(m_shown)];
  // The count is clamped to 0..kEventRows so that a damaged trigger_count cannot read past the
  // rows. Each row is also told whether it is the last one described.
  const int n = std::clamp(e.trigger_count, 0, kEventRows);
  std::vector<std::string> out;
  const mission::PageContext page = m_page.context();
  for (int r = 0; r < n; ++r)
    out.push_back(numberedEntry(
        r, mission::describeTrigger(e.triggers[static_cast<std::size_t>(r)], r == n - 1, page)));
  // The new-row entry appears only while fewer than kEventRows rows are filled.
  if (n < kEventRows) out.emplace_back(text::displayText(kTriggers, "NEW_TRIGGER"));
  return out;
}

std::vector<std::string> EventsEditor::actionEntries() const {
  const mission::Event& e = m_page.document.events[static_cast<std::size_t>(m_shown)];
  const int n = std::clamp(e.action_count, 0, kEventRows);
  std::vector<std::string> out;
  const mission::PageContext page = m_page.context();
  for (int r = 0; r < n; ++r)
    out.push_back(
        numberedEntry(r, mission::describeAction(e.actions[static_cast<std::size_t>(r)], page)));
  if (n < kEventRows) out.emplace_back(text::displayText(kTriggers, "NEW_ACTION"));
  return out;
}

void EventsEditor::show(int index) {
  // Clamped into the table; an empty table still gives 0.
  m_shown = std::clamp(index, 0, std::max(eventCount() - 1, 0));
  const mission::Event& e = shown();
  m_fields.name = std::string(mission::textOf(e.name));
  // Attribute bits 1, 2 and 4 hold reset-after, pre-mission and post-mission. The other bits are
  // not shown.
  m_fields.resetAfter = (e.attrib & 1) != 0;
  m_fields.preMission = (e.attrib & 2) != 0;
  m_fields.postMission = (e.attrib & 4) != 0;
  m_fields.resetSeconds = std::to_string(e.reset_value);
  m_fields.delaySeconds = std::to_string(e.delay_value);
}

void EventsEditor::store() {
  // Nothing is stored when the shown index is past the end of the table.
  if (m_shown >= eventCount()) return;
  mission::Event& e = shown();
  const mission::Event before = e;
  mission::setText(e.name, cutText(m_fields.name, kEventNameLimit));
  // Only the three shown bits are rebuilt; higher attribute bits are kept.
  std::int32_t attrib = e.attrib & ~7;
  if (m_fields.resetAfter) attrib |= 1;
  if (m_fields.preMission) attrib |= 2;
  if (m_fields.postMission) attrib |= 4;
  e.attrib = attrib;
  // Text that is not a number stores 0.
  e.reset_value = typedNumber(m_fields.resetSeconds);
  e.delay_value = typedNumber(m_fields.delaySeconds);
  // A stored change must not be lost when the editor is left with Escape:
  // the page asks to be saved from now on.
  if (!(e == before)) mission::pageHooks().markCurrentPageModified();
}

// Only a Yes answer confirms; No, or anything else, refuses.
bool EventsEditor::confirm(std::string_view key) const {
  return platform::ask(text::displayText(kDialog, key), text::displayText(kDialog, "EVENTS"),
                       platform::Buttons::YesNo, platform::Icon::Question) == platform::Answer::Yes;
}

// The name is cut to kEventNameLimit bytes and the whole event is stored at once.
void EventsEditor::setName(std::string_view name) {
  m_fields.name = cutText(name, kEventNameLimit);
  store();
}

void EventsEditor::selectEvent(int entry) {
  const int count = eventCount();
  // Entry `count` is the new-event entry, so it is allowed. Storing first sends the typed controls
  // to the event being left.
  if (entry < 0 || entry > count) return;
  store();
  if (entry == count) {
    if (!newEventOffered()) return;
    // appendEvent returns the new index, or a negative value when it refuses. In that case the
    // shown event stays.
    entry = m_page.document.appendEvent(newEvent(count));
    if (entry < 0) return;
  }
  show(entry);
}

bool EventsEditor::editTrigger(int entry) {
  store();
  mission::Event& e = shown();
  // Entry n edits the slot past the last row. The row count grows only when the dialog ends with
  // OK. After Cancel the cleared slot stays outside the count.
  const int n = std::clamp(e.trigger_count, 0, kEventRows);
  if (entry < 0 || entry > n || entry >= kEventRows) return false;
  mission::Trigger& slot = e.triggers[static_cast<std::size_t>(entry)];
  if (entry == n) slot = mission::Trigger{}; // the slot past the last holds zeros
  TriggerDialog dialog(slot, m_page.context());
  if (platform::host().runDialog(dialog) != platform::kDialogOk) return false;
  if (entry == n) e.trigger_count = n + 1;
  return true;
}

bool EventsEditor::editAction(int entry) {
  store();
  mission::Event& e = shown();
  const int n = std::clamp(e.action_count, 0, kEventRows);
  if (entry < 0 || entry > n || entry >= kEventRows) return false;
  mission::Action& slot = e.actions[static_cast<std::size_t>(entry)];
  if (entry == n) slot = mission::Action{};
  ActionDialog dialog(slot, m_page.context());
  if (platform::host().runDialog(dialog) != platform::kDialogOk) return false;
  if (entry == n) e.action_count = n + 1;
  return true;
}

bool EventsEditor::deleteTrigger(int entry) {
  store();
  // The new-row entry (n) cannot be deleted, and deletion runs only after a Yes.
  if (entry < 0 || entry >= std::clamp(shown().trigger_count, 0, kEventRows)) return false;
  if (!confirm("DELETE_TRIGGER_?")) return false;
  return m_page.document.removeTrigger(m_shown, entry);
}

bool EventsEditor::deleteAction(int entry) {
  store();
  if (entry < 0 || entry >= std::clamp(shown().action_count, 0, kEventRows)) return false;
  if (!confirm("DELETE_ACTION_?")) return false;
  return m_page.document.removeAction(m_shown, entry);
}

void EventsEditor::copyTrigger(int entry) {
  store();
  // The clipboard receives a copy, and an out-of-range entry leaves the clipboard unchanged.
  if (entry >= 0 && entry < std::clamp(shown().trigger_count, 0, kEventRows))
    m_clipboards.trigger = shown().triggers[static_cast<std::size_t>(entry)];
}

void EventsEditor::copyAction(int entry) {
  store();
  if (entry >= 0 && entry < std::clamp(shown().action_count, 0, kEventRows))
    m_clipboards.action = shown().actions[static_cast<std::size_t>(entry)];
}

bool EventsEditor::pasteTrigger(int entry) {
  store();
  if (!m_clipboards.trigger) return false;
  // The entry is clamped into 0..n: a negative entry inserts first and anything past the end
  // appends. insertTrigger refuses a full event.
  const int n = std::clamp(shown().trigger_count, 0, kEventRows);
  return m_page.document.insertTrigger(m_shown, std::clamp(entry, 0, n), *m_clipboards.trigger);
}

bool EventsEditor::pasteAction(int entry) {
  store();
  if (!m_clipboards.action) return false;
  const int n = std::clamp(shown().action_count, 0, kEventRows);
  return m_page.document.insertAction(m_shown, std::clamp(entry, 0, n), *m_clipboards.action);
}

bool EventsEditor::deleteEvent() {
  // The controls are not stored first, because the shown event is about to be removed.
  if (m_shown >= eventCount() || !confirm("DELETE_EVENT_?")) return false;
  const int position = m_shown;
  if (!m_page.document.deleteEvent(position)) return false;
  // An emptied table gets a fresh event 0, so there is always an event to show. For example,
  // deleting position 2 of 3 events leaves 2 and shows show(min(2, 1)) = 1.
  if (eventCount() == 0) m_page.document.appendEvent(newEvent(0));
  // The position is kept; after the last event it moves onto the new last.
  show(std::min(position, eventCount() - 1));
  return true;
}

void EventsEditor::copyEvent() {
  store();
  if (m_shown < eventCount()) m_clipboards.event = shown();
}

bool EventsEditor::pasteEvent() {
  store();
  if (!m_clipboards.event || m_shown >= eventCount()) return false;
  // The copy may be of this very table: insert from a copy of it.
  const mission::Event pasted = *m_clipboards.event;
  if (!m_page.document.insertEvent(m_shown, pasted)) return false;
  // Reloads the controls from the pasted event, which now sits at the shown index.
  show(m_shown);
  return true;
}

bool EventsEditor::moveUp() {
  store();
  // A refused swap leaves the shown event unchanged. After a swap, the selection follows the moved
  // event to its new index.
  if (m_shown <= 0 || !m_page.document.swapEvents(m_shown, m_shown - 1)) return false;
  show(m_shown - 1);
  return true;
}

bool EventsEditor::moveDown() {
  store();
  if (m_shown + 1 >= eventCount() || !m_page.document.swapEvents(m_shown, m_shown + 1))
    return false;
  show(m_shown + 1);
  return true;
}

bool EventsEditor::printEvent() {
  store();
  // -1 is passed when no event is shown.
  return mission::printEvent(m_page.context(), m_shown < eventCount() ? m_shown : -1);
}

bool EventsEditor::printAll() {
  store();
  return mission::printAllEvents(m_page.context());
}

// The page is marked modified even when nothing changed, unlike store(), which marks it only on a
// real change.
void EventsEditor::ok() {
  store();
  mission::pageHooks().markCurrentPageModified();
}

} // namespace kav::dialogs
