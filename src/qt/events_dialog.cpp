/*
 * Qt views over the events editor model and its trigger and action sub-dialog models; the models
 * hold all state. Each user edit is pushed straight into the model, and the widgets then re-read
 * the model's lists and fields to refresh themselves. The m_updating flag marks those programmatic
 * refreshes so the signal handlers don't write them back. The trigger and action dialogs cascade:
 * choosing a type refills the conditions or subtypes, which in turn refill the four variable
 * lists. registerEventDialogs maps each model's resource name to a factory that runs the dialog
 * modally and turns its result into the platform's OK or cancel code.
 */
#include "qt/events_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "qt/qt_platform.h"
#include "text/textbin.h"

namespace kav::qt {
namespace {

QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Every caption in this file is looked up by key in the "Dialog Message" section of the display
// texts.
QString label(std::string_view key) {
  return qs(text::displayText("Dialog Message", key));
}

QStringList listOf(const std::vector<std::string>& texts) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& t : texts) out << qs(t);
  return out;
}

// With auto-default off, a focused button does not take over Enter. Only a button made default
// explicitly, such as the events editor's OK, answers it.
QPushButton* button(QWidget* parent, std::string_view key, const char* name) {
  auto* b = new QPushButton(label(key), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

// A list that scrolls long tables without measuring every entry.
QListWidget* fastList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  // With uniform sizes the view takes its row height from one item instead of measuring each
  // entry.
  list->setUniformItemSizes(true);
  return list;
}

// Refills a combo box (one model swap, fast for long item lists) and selects
// the chosen entry.
void fillChoice(const ChoiceControl& control, const dialogs::ChoiceList& list) {
  control.label->setText(qs(list.label));
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(list.entries.size()));
  for (const mission::ListEntry& e : list.entries) texts << qs(e.text);
  // makeChoice installs a QStringListModel, so the first branch swaps every entry in one reset.
  // The fallback appends to whatever model the combo has instead of replacing its entries.
  auto* model = qobject_cast<QStringListModel*>(control.combo->model());
  if (model)
    model->setStringList(texts);
  else
    control.combo->addItems(texts);
  // Both the model reset and setCurrentIndex can emit currentIndexChanged. For that reason, every
  // caller that runs after the handlers are connected sets m_updating first.
  control.combo->setCurrentIndex(list.chosen);
  control.combo->setEnabled(list.enabled);
}

ChoiceControl makeChoice(QWidget* parent, const QString& name) {
  ChoiceControl c;
  c.label = new QLabel(parent);
  c.combo = new QComboBox(parent);
  c.combo->setObjectName(name);
  c.combo->setModel(new QStringListModel(c.combo));
  // Long entries (item names, descriptions) must not widen the dialog past the screen.
  c.combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With this policy the combo's width comes from 36 characters rather than from its longest
  // entry.
  c.combo->setMinimumContentsLength(36);
  c.combo->setMaxVisibleItems(24);
  c.label->setBuddy(c.combo);
  return c;
}

// Fills the caller's array with four combos named variable1 to variable4. Their labels stay empty
// until fillChoice sets them from the model.
QGroupBox* variablesBox(QWidget* parent, std::string_view titleKey,
                        std::array<ChoiceControl, 4>& controls) {
  auto* box = new QGroupBox(label(titleKey), parent);
  auto* form = new QFormLayout(box);
  for (int v = 0; v < 4; ++v) {
    controls[static_cast<std::size_t>(v)] = makeChoice(box, QStringLiteral("variable%1").arg(v + 1));
    form->addRow(controls[static_cast<std::size_t>(v)].label,
                 controls[static_cast<std::size_t>(v)].combo);
  }
  return box;
}

// The standard captions are replaced with the display texts. Callers connect accepted and rejected
// themselves.
QDialogButtonBox* okCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(label("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(label("CANCEL"));
  return buttons;
}

} // namespace

// --- the events editor ---

EventsDialog::EventsDialog(dialogs::EventsEditor& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("EDITEVENTS"));
  setWindowTitle(label("EVENTS"));
  auto* top = new QHBoxLayout;

  m_events = fastList(this, "events");
  // Wide enough for an event's whole name.
  m_events->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
  top->addWidget(m_events, 3);

  auto* right = new QVBoxLayout;
  auto* fields = new QGridLayout;
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("name"));
  // The field refuses input beyond the model's name limit.
  m_name->setMaxLength(static_cast<int>(dialogs::kEventNameLimit));
  fields->addWidget(new QLabel(label("NAME"), this), 0, 0);
  fields->addWidget(m_name, 0, 1, 1, 3);
  m_pre = new QCheckBox(label("PRE_MISSION_EVENT"), this);
  m_pre->setObjectName(QStringLiteral("preMission"));
  m_post = new QCheckBox(label("POST_MISSION_EVENT"), this);
  m_post->setObjectName(QStringLiteral("postMission"));
  fields->addWidget(m_pre, 1, 0, 1, 2);
  fields->addWidget(m_post, 1, 2, 1, 2);
  m_resetAfter = new QCheckBox(label("RESET_AFTER"), this);
  m_resetAfter->setObjectName(QStringLiteral("resetAfter"));
  m_reset = new QLineEdit(this);
  m_reset->setObjectName(QStringLiteral("resetSeconds"));
  m_delay = new QLineEdit(this);
  m_delay->setObjectName(QStringLiteral("delaySeconds"));
  // Both number fields are capped at about ten average characters wide.
  for (QLineEdit* e : {m_reset, m_delay}) e->setMaximumWidth(fontMetrics().averageCharWidth() * 10);
  fields->addWidget(m_resetAfter, 2, 0);
  fields->addWidget(m_reset, 2, 1);
  fields->addWidget(new QLabel(label("DELAY_SEC"), this), 2, 2, Qt::AlignRight);
  fields->addWidget(m_delay, 2, 3);
  fields->setColumnStretch(1, 1);
  fields->setColumnStretch(3, 1);
  right->addLayout(fields);

  // Builds a titled group holding a list and Delete, Copy and Paste buttons, named from the prefix
  // (for example "triggerDelete"). Delete and Copy are returned for connecting. Paste is stored
  // through the reference because refreshButtons enables it later.
  auto rowGroup = [this](std::string_view titleKey, QListWidget*& list, const char* listName,
                         const char* prefix, QPushButton*& paste) {
    auto* box = new QGroupBox(label(titleKey), this);
    auto* layout = new QVBoxLayout(box);
    list = fastList(box, listName);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    auto* del = button(box, "DELETE", (std::string(prefix) + "Delete").c_str());
    auto* copy = button(box, "COPY", (std::string(prefix) + "Copy").c_str());
    paste = button(box, "PASTE", (std::string(prefix) + "Paste").c_str());
    buttons->addWidget(del);
    buttons->addWidget(copy);
    buttons->addWidget(paste);
    buttons->addStretch();
    layout->addLayout(buttons);
    return std::array<QPushButton*, 2>{del, copy};
  };
  const auto triggerButtons = rowGroup("IF_TRIGGERS", m_triggers, "triggers", "trigger", m_pasteTrigger);
  const auto actionButtons = rowGroup("THEN_ACTIONS", m_actions, "actions", "action", m_pasteAction);
  // Each list's parent is the group box that rowGroup built, so this places the whole group. Equal
  // stretch splits the height between triggers and actions.
  right->addWidget(m_triggers->parentWidget(), 1);
  right->addWidget(m_actions->parentWidget(), 1);
  // The events list and the right-hand side share the width in the ratio 3 to 5.
  top->addLayout(right, 5);

  auto* bottom = new QHBoxLayout;
  auto* deleteEvent = button(this, "DELETE_EVENT", "deleteEvent");
  auto* copyEvent = button(this, "COPY_EVENT", "copyEvent");
  m_pasteEvent = button(this, "PASTE_EVENT", "pasteEvent");
  auto* up = button(this, "EVENT_UP", "eventUp");
  auto* down = button(this, "EVENT_DOWN", "eventDown");
  auto* print = button(this, "PRINT_EVENT", "printEvent");
  auto* printAll = button(this, "PRINT_ALL", "printAll");
  auto* ok = button(this, "OK", "ok");
  ok->setDefault(true);
  for (QPushButton* b : {deleteEvent, copyEvent, m_pasteEvent, up, down}) bottom->addWidget(b);
  bottom->addStretch();
  for (QPushButton* b : {print, printAll, ok}) bottom->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  // --- behaviour ---
  connect(m_events, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 comes from clearing the list. Programmatic selections made in rebuildEvents and
    // loadEvent are skipped through m_updating.
    if (m_updating || row < 0) return;
    const int before = m_model.eventCount();
    m_model.selectEvent(row);
    // A change in the count means the selected row was the new-event entry. For example, with 3
    // events the list holds rows 0 to 2 plus the offer at row 3. Selecting row 3 makes the count
    // 4, row 3 is renamed to the new event's entry, and row 4 is added if the model still offers
    // one.
    if (m_model.eventCount() != before) {
      // The new-event entry became the appended event; another follows it
      // while there is room.
      m_updating = true;
      if (QListWidgetItem* item = m_events->item(before))
        item->setText(qs(m_model.eventEntry(before)));
      if (m_model.newEventOffered())
        m_events->addItem(qs(m_model.eventEntry(m_model.eventCount())));
      m_updating = false;
    }
    // Runs whether or not an event was appended, so the fields always show the selected event.
    loadEvent();
  });
  // textEdited fires only for typing, not for loadEvent's setText, so no guard is needed. The
  // shown event's list row is renamed as the user types.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_model.setName(text.toStdString());
    if (QListWidgetItem* item = m_events->item(m_model.shownEvent()))
      item->setText(qs(m_model.eventEntry(m_model.shownEvent())));
  });
  connect(m_pre, &QCheckBox::toggled, this, [this](bool on) {
    if (!m_updating) m_model.setPreMission(on);
  });
  connect(m_post, &QCheckBox::toggled, this, [this](bool on) {
    if (!m_updating) m_model.setPostMission(on);
  });
  connect(m_resetAfter, &QCheckBox::toggled, this, [this](bool on) {
    if (!m_updating) m_model.setResetAfter(on);
    // Kept outside the guard so the reset field's enabled state follows the box even during
    // loadEvent.
    m_reset->setEnabled(on);
  });
  // The model receives the raw text; this widget does no number checking.
  connect(m_reset, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_model.setResetSeconds(text.toStdString()); });
  connect(m_delay, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_model.setDelaySeconds(text.toStdString()); });

  connect(m_triggers, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // Activation (double-click or Enter) hands the row to the model. The rows are rebuilt only
    // when the model returns true.
    if (m_model.editTrigger(m_triggers->row(item))) rebuildRows();
  });
  connect(m_actions, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (m_model.editAction(m_actions->row(item))) rebuildRows();
  });
  connect(triggerButtons[0], &QPushButton::clicked, this, [this] {
    if (m_model.deleteTrigger(triggerRow())) rebuildRows();
  });
  connect(triggerButtons[1], &QPushButton::clicked, this, [this] {
    // Copying changes no row, only the clipboard state, so only the paste buttons' enabled states
    // are refreshed.
    m_model.copyTrigger(triggerRow());
    refreshButtons();
  });
  connect(m_pasteTrigger, &QPushButton::clicked, this, [this] {
    if (m_model.pasteTrigger(triggerRow())) rebuildRows();
  });
  connect(actionButtons[0], &QPushButton::clicked, this, [this] {
    if (m_model.deleteAction(actionRow())) rebuildRows();
  });
  connect(actionButtons[1], &QPushButton::clicked, this, [this] {
    m_model.copyAction(actionRow());
    refreshButtons();
  });
  connect(m_pasteAction, &QPushButton::clicked, this, [this] {
    if (m_model.pasteAction(actionRow())) rebuildRows();
  });

  // The event-level operations return whether the event list changed. Only then are the whole list
  // and the shown event reloaded.
  auto eventChanged = [this](bool changed) {
    if (!changed) return;
    rebuildEvents();
    loadEvent();
  };
  connect(deleteEvent, &QPushButton::clicked, this, [this, eventChanged] { eventChanged(m_model.deleteEvent()); });
  connect(copyEvent, &QPushButton::clicked, this, [this] {
    m_model.copyEvent();
    refreshButtons();
  });
  connect(m_pasteEvent, &QPushButton::clicked, this, [this, eventChanged] { eventChanged(m_model.pasteEvent()); });
  connect(up, &QPushButton::clicked, this, [this, eventChanged] { eventChanged(m_model.moveUp()); });
  connect(down, &QPushButton::clicked, this, [this, eventChanged] { eventChanged(m_model.moveDown()); });
  // Printing leaves the dialog's contents untouched, so nothing is refreshed.
  connect(print, &QPushButton::clicked, this, [this] { m_model.printEvent(); });
  connect(printAll, &QPushButton::clicked, this, [this] { m_model.printAll(); });
  // The model's ok() runs only here. Escape or closing the window rejects the dialog without
  // calling it.
  connect(ok, &QPushButton::clicked, this, [this] {
    m_model.ok();
    accept();
  });

  rebuildEvents();
  loadEvent();
  // The starting size is 170 average character widths by 36 line heights.
  resize(fontMetrics().averageCharWidth() * 170, fontMetrics().height() * 36);
}

void EventsDialog::rebuildEvents() {
  // Clearing the list reports row -1 and the re-selection reports the shown row. The guard keeps
  // both away from selectEvent.
  m_updating = true;
  m_events->clear();
  m_events->addItems(listOf(m_model.eventEntries()));
  m_events->setCurrentRow(m_model.shownEvent());
  m_updating = false;
}

void EventsDialog::loadEvent() {
  // The guard stops the toggled handlers from writing the loaded values back into the model.
  // rebuildRows runs after the guard is lifted.
  m_updating = true;
  const auto& f = m_model.fields();
  m_events->setCurrentRow(m_model.shownEvent());
  m_events->scrollToItem(m_events->currentItem());
  m_name->setText(qs(f.name));
  m_pre->setChecked(f.preMission);
  m_post->setChecked(f.postMission);
  m_resetAfter->setChecked(f.resetAfter);
  m_reset->setEnabled(f.resetAfter);
  m_reset->setText(qs(f.resetSeconds));
  m_delay->setText(qs(f.delaySeconds));
  m_updating = false;
  rebuildRows();
}

void EventsDialog::rebuildRows() {
  auto refill = [](QListWidget* list, const std::vector<std::string>& entries) {
    const int row = list->currentRow();
    list->clear();
    list->addItems(listOf(entries));
    // Keeps the previous row, clamped to the new count. For example, with row 4 current and a
    // delete leaving 4 entries, row 3 becomes current. With no row current before, row 0 is
    // chosen. On an empty list, row 0 does not exist, so no row becomes current.
    list->setCurrentRow(std::max(0, std::min(row, list->count() - 1)));
  };
  refill(m_triggers, m_model.triggerEntries());
  refill(m_actions, m_model.actionEntries());
  refreshButtons();
}

void EventsDialog::refreshButtons() {
  m_pasteEvent->setEnabled(m_model.eventClipboardFilled());
  m_pasteTrigger->setEnabled(m_model.triggerClipboardFilled());
  m_pasteAction->setEnabled(m_model.actionClipboardFilled());
}

// Returns -1 when no row is current; the value goes to the model unchanged.
int EventsDialog::triggerRow() const {
  return m_triggers->currentRow();
}

int EventsDialog::actionRow() const {
  return m_actions->currentRow();
}

// --- the trigger dialog ---

TriggerDialogWidget::TriggerDialogWidget(dialogs::TriggerDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("EVENT_TRIGGER"));
  setWindowTitle(label("EVENT_TRIGGER"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_type = makeChoice(this, QStringLiteral("type"));
  m_condition = makeChoice(this, QStringLiteral("condition"));
  form->addRow(m_type.label, m_type.combo);
  form->addRow(m_condition.label, m_condition.combo);
  layout->addLayout(form);

  // Button ids follow the order of the keys. For Logic, the ids 0 to 2 are cast straight to the
  // model's enum, so the order of the keys must match it. Each radio's object name is its key.
  auto radios = [this](std::string_view titleKey, std::initializer_list<std::string_view> keys,
                       QButtonGroup*& group) {
    auto* box = new QGroupBox(label(titleKey), this);
    auto* row = new QHBoxLayout(box);
    group = new QButtonGroup(box);
    int id = 0;
    for (std::string_view key : keys) {
      auto* radio = new QRadioButton(label(key), box);
      radio->setObjectName(qs(key));
      group->addButton(radio, id++);
      row->addWidget(radio);
    }
    row->addStretch();
    return box;
  };
  QButtonGroup* when = nullptr;
  QButtonGroup* logic = nullptr;
  layout->addWidget(radios("TRIGGER_IF", {"TRUE", "FALSE"}, when));
  layout->addWidget(variablesBox(this, "TRIGGER_VARIABLES", m_variables));
  layout->addWidget(radios("LOGIC", {"AND", "OR", "XOR"}, logic));
  auto* buttons = okCancel(this);
  layout->addWidget(buttons);

  // The initial checks are set before idClicked is connected. That signal fires only on user
  // clicks anyway.
  when->button(m_model.whenTrue() ? 0 : 1)->setChecked(true);
  logic->button(static_cast<int>(m_model.logic()))->setChecked(true);
  // Filled before the handlers are connected, so no choice reaches the model. refreshConditions
  // then fills the conditions and the variables from the model's current state.
  fillChoice(m_type, m_model.types());
  refreshConditions();

  // A new type changes the condition list, which in turn changes the variable lists. Both are
  // refilled under the guard so the refill's own index signals are ignored.
  connect(m_type.combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_updating) return;
    m_model.chooseType(index);
    refreshConditions();
  });
  connect(m_condition.combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_updating) return;
    m_model.chooseCondition(index);
    refreshVariables();
  });
  // Each handler captures its variable index v (0 to 3) for chooseVariable.
  for (int v = 0; v < 4; ++v)
    connect(m_variables[static_cast<std::size_t>(v)].combo, &QComboBox::currentIndexChanged, this,
            [this, v](int index) {
              if (!m_updating) m_model.chooseVariable(v, index);
            });
  connect(when, &QButtonGroup::idClicked, this, [this](int id) { m_model.setWhenTrue(id == 0); });
  connect(logic, &QButtonGroup::idClicked, this,
          [this](int id) { m_model.setLogic(static_cast<dialogs::TriggerDialog::Logic>(id)); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    m_model.ok();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The variables depend on the chosen condition, so they are always refilled after the conditions.
void TriggerDialogWidget::refreshConditions() {
  m_updating = true;
  fillChoice(m_condition, m_model.conditions());
  m_updating = false;
  refreshVariables();
}

void TriggerDialogWidget::refreshVariables() {
  m_updating = true;
  // chooseCondition does not refill the condition list, so its enabled flag is read again here.
  m_condition.combo->setEnabled(m_model.conditions().enabled);
  for (std::size_t v = 0; v < 4; ++v) fillChoice(m_variables[v], m_model.variables()[v]);
  m_updating = false;
}

// --- the action dialog ---

ActionDialogWidget::ActionDialogWidget(dialogs::ActionDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("EVENT_ACTION"));
  setWindowTitle(label("EVENT_ACTION"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_type = makeChoice(this, QStringLiteral("type"));
  m_subtype = makeChoice(this, QStringLiteral("subtype"));
  form->addRow(m_type.label, m_type.combo);
  form->addRow(m_subtype.label, m_subtype.combo);
  layout->addLayout(form);
  layout->addWidget(variablesBox(this, "ACTION_VARIABLES", m_variables));
  auto* buttons = okCancel(this);
  layout->addWidget(buttons);

  fillChoice(m_type, m_model.types());
  refreshSubtypes();

  connect(m_type.combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_updating) return;
    m_model.chooseType(index);
    refreshSubtypes();
  });
  connect(m_subtype.combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_updating) return;
    m_model.chooseSubtype(index);
    refreshVariables();
  });
  for (int v = 0; v < 4; ++v)
    connect(m_variables[static_cast<std::size_t>(v)].combo, &QComboBox::currentIndexChanged, this,
            [this, v](int index) {
              if (m_updating) return;
              // Changes in the other three lists reach the model without refilling any list.
              m_model.chooseVariable(v, index);
              // The waypoint list of types 1 and 19 decides the third list.
              if (v == 1) refreshVariables();
            });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    m_model.ok();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Same cascade as the trigger dialog: the subtypes are filled under the guard, then the variables
// that depend on them.
void ActionDialogWidget::refreshSubtypes() {
  m_updating = true;
  fillChoice(m_subtype, m_model.subtypes());
  m_updating = false;
  refreshVariables();
}

void ActionDialogWidget::refreshVariables() {
  m_updating = true;
  // chooseSubtype does not refill the subtype list, so its enabled flag is read again here.
  m_subtype.combo->setEnabled(m_model.subtypes().enabled);
  for (std::size_t v = 0; v < 4; ++v) fillChoice(m_variables[v], m_model.variables()[v]);
  m_updating = false;
}

void registerEventDialogs(QtPlatform& platform) {
  // Accepted maps to kDialogOk. Anything else, including Escape or closing the window, maps to
  // kDialogCancel.
  auto code = [](int result) {
    return result == QDialog::Accepted ? platform::kDialogOk : platform::kDialogCancel;
  };
  platform.registerDialog(std::string(dialogs::EventsEditor::kResource),
                          [code](platform::DialogModel& model, QWidget* parent) {
                            EventsDialog dialog(static_cast<dialogs::EventsEditor&>(model), parent);
                            return code(dialog.exec());
                          });
  // The sub-dialogs open over whichever dialog is active (the events editor).
  platform.registerDialog(std::string(dialogs::TriggerDialog::kResource),
                          [code](platform::DialogModel& model, QWidget* parent) {
                            // While the events editor runs exec it is the active modal widget, so
                            // the sub-dialog stacks over it. The platform's parent is used only
                            // when no modal widget is active.
                            QWidget* owner = QApplication::activeModalWidget();
                            TriggerDialogWidget dialog(static_cast<dialogs::TriggerDialog&>(model),
                                                       owner ? owner : parent);
                            return code(dialog.exec());
                          });
  platform.registerDialog(std::string(dialogs::ActionDialog::kResource),
                          [code](platform::DialogModel& model, QWidget* parent) {
                            QWidget* owner = QApplication::activeModalWidget();
                            ActionDialogWidget dialog(static_cast<dialogs::ActionDialog&>(model),
                                                      owner ? owner : parent);
                            return code(dialog.exec());
                          });
}

} // namespace kav::qt
