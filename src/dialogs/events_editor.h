#pragma once
// The events editor and its two sub-dialogs (one trigger, one action). The
// editor works on the page's document as each operation runs: there is no
// cancel for it as a whole. Every event reference (EVENT triggers, action 34,
// waypoint markers' wp_adv_trigger) follows deletes, pastes and moves through
// the document's own event operations.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/editor_page.h"
#include "mission/event_vocabulary.h"
#include "platform/platform.h"

namespace kav::dialogs {

// The clipboards of the events editor: one event, one trigger, one action.
// They live for the whole run, through closing the editor and page switches.
struct EventClipboards {
  std::optional<mission::Event> event;
  std::optional<mission::Trigger> trigger;
  std::optional<mission::Action> action;
};

// One list control of a sub-dialog: its label, its entries and the chosen one.
struct ChoiceList {
  std::string label;
  std::vector<mission::ListEntry> entries;
  int chosen = -1; // entry index; -1 none
  bool enabled = true;

  // The chosen entry's value, -1 without one.
  std::int32_t value() const;
  // Chooses the entry of `value`, else the first entry (none in an empty list).
  void choose(std::int32_t value);
};

// The longest event name the editor takes.
inline constexpr std::size_t kEventNameLimit = 59;

// --- the trigger dialog ---
class TriggerDialog : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "EVENT_TRIGGER";
  enum class Logic { And, Or, Xor };

  // Edits `record`, which OK writes and Cancel leaves alone.
  TriggerDialog(mission::Trigger& record, const mission::PageContext& page);
  std::string_view resourceName() const override { return kResource; }

  const ChoiceList& types() const { return m_types; }
  const ChoiceList& conditions() const { return m_conditions; }
  const std::array<ChoiceList, 4>& variables() const { return m_variables; }
  bool whenTrue() const { return (m_row[0] & mission::kTriggerNegate) == 0; }
  Logic logic() const;

  // Choices by entry index, as the lists show them.
  void chooseType(int entry);
  void chooseCondition(int entry);
  void chooseVariable(int variable, int entry); // variable 0..3
  void setWhenTrue(bool whenTrue);
  void setLogic(Logic logic);

  // Writes type, condition, the flags and the four variables (-1 for a list
  // without a chosen entry) and marks the page modified.
  void ok();

 private:
  void fillConditions();
  void fillVariables();

  mission::Trigger& m_record;
  mission::Trigger m_row; // what the controls show
  mission::PageContext m_page;
  ChoiceList m_types, m_conditions;
  std::array<ChoiceList, 4> m_variables;
};

// --- the action dialog ---
class ActionDialog : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "EVENT_ACTION";

  ActionDialog(mission::Action& record, const mission::PageContext& page);
  std::string_view resourceName() const override { return kResource; }

  const ChoiceList& types() const { return m_types; }
  const ChoiceList& subtypes() const { return m_subtypes; }
  const std::array<ChoiceList, 4>& variables() const { return m_variables; }

  void chooseType(int entry);
  void chooseSubtype(int entry);
  // For action types 1 and 19 the waypoint list (variable 2) decides what the
  // third list offers, so choosing it refills that list.
  void chooseVariable(int variable, int entry);

  // Writes type, subtype and the four variables and marks the page modified.
  void ok();

 private:
  void fillSubtypes();
  void fillVariables();

  mission::Action& m_record;
  mission::Action m_row;
  mission::PageContext m_page;
  ChoiceList m_types, m_subtypes;
  std::array<ChoiceList, 4> m_variables;
};

// --- the events editor ---
class EventsEditor : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "EDITEVENTS";

  // The controls of the shown event, stored into it before anything leaves or
  // uses it (and at once when the name is typed).
  struct Fields {
    std::string name;
    bool preMission = false;
    bool postMission = false;
    bool resetAfter = false;
    std::string resetSeconds;
    std::string delaySeconds;
    bool operator==(const Fields&) const = default;
  };

  // Opening: a page without events gets one; event 0 is shown.
  EventsEditor(const EditorPage& page, EventClipboards& clipboards);
  std::string_view resourceName() const override { return kResource; }

  // --- the lists ---
  int eventCount() const { return m_page.document.eventCount(); }
  // Whether the list ends with the new-event entry (fewer than 1,024 events).
  bool newEventOffered() const;
  std::string eventEntry(int entry) const; // an event's entry, or the new-event entry
  std::vector<std::string> eventEntries() const;
  std::vector<std::string> triggerEntries() const; // with the new entry while there is room
  std::vector<std::string> actionEntries() const;
  int shownEvent() const { return m_shown; }

  // --- the shown event's controls ---
  const Fields& fields() const { return m_fields; }
  // Typing the name stores the whole event at once.
  void setName(std::string_view name);
  void setPreMission(bool on) { m_fields.preMission = on; }
  void setPostMission(bool on) { m_fields.postMission = on; }
  void setResetAfter(bool on) { m_fields.resetAfter = on; }
  void setResetSeconds(std::string_view text) { m_fields.resetSeconds = std::string(text); }
  void setDelaySeconds(std::string_view text) { m_fields.delaySeconds = std::string(text); }

  bool eventClipboardFilled() const { return m_clipboards.event.has_value(); }
  bool triggerClipboardFilled() const { return m_clipboards.trigger.has_value(); }
  bool actionClipboardFilled() const { return m_clipboards.action.has_value(); }

  // --- operations; entries are positions in the lists ---
  // Shows another event; the new-event entry appends one and shows it.
  void selectEvent(int entry);
  // Runs the trigger (action) dialog on a row; the new entry edits the slot
  // past the last, which OK adds. True when the dialog ended with OK.
  bool editTrigger(int entry);
  bool editAction(int entry);
  // After the question box; nothing for the new entry.
  bool deleteTrigger(int entry);
  bool deleteAction(int entry);
  void copyTrigger(int entry);
  void copyAction(int entry);
  // Inserts the clipboard's row before `entry` (after the last for the new
  // entry); refused silently at 20 rows.
  bool pasteTrigger(int entry);
  bool pasteAction(int entry);

  // After the question box; the page always keeps at least one event.
  bool deleteEvent();
  void copyEvent();
  // Inserts the clipboard's event before the shown one, which the pasted
  // event replaces in the list; refused when the table is full.
  bool pasteEvent();
  bool moveUp();
  bool moveDown();
  // The save prompt, then the event printouts.
  bool printEvent();
  bool printAll();

  // OK stores the shown event and marks the page modified; Escape leaves the
  // controls not yet stored.
  void ok();

 private:
  void store();
  void show(int index);
  mission::Event& shown() { return m_page.document.events[static_cast<std::size_t>(m_shown)]; }
  bool confirm(std::string_view key) const;

  EditorPage m_page;
  EventClipboards& m_clipboards;
  int m_shown = 0;
  Fields m_fields;
};

// The new event appended at `index`: all zeros, named by the EVENT_NUM text.
mission::Event newEvent(int index);

} // namespace kav::dialogs
