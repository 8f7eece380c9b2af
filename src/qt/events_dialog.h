#pragma once
// The widgets of the events editor and its trigger and action dialogs, bound
// to the core's models (dialogs/events_editor.h).

#include <QDialog>
#include <array>

#include "dialogs/events_editor.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kav::qt {

class QtPlatform;

// A combo box and its label over one ChoiceList of a sub-dialog.
struct ChoiceControl {
  QLabel* label = nullptr;
  QComboBox* combo = nullptr;
};

class EventsDialog : public QDialog {
 public:
  EventsDialog(dialogs::EventsEditor& model, QWidget* parent);

 private:
  void rebuildEvents();
  void loadEvent();
  void rebuildRows();
  void refreshButtons();
  int triggerRow() const;
  int actionRow() const;

  dialogs::EventsEditor& m_model;
  QListWidget* m_events = nullptr;
  QLineEdit* m_name = nullptr;
  QCheckBox* m_pre = nullptr;
  QCheckBox* m_post = nullptr;
  QCheckBox* m_resetAfter = nullptr;
  QLineEdit* m_reset = nullptr;
  QLineEdit* m_delay = nullptr;
  QListWidget* m_triggers = nullptr;
  QListWidget* m_actions = nullptr;
  QPushButton* m_pasteTrigger = nullptr;
  QPushButton* m_pasteAction = nullptr;
  QPushButton* m_pasteEvent = nullptr;
  bool m_updating = false;
};

class TriggerDialogWidget : public QDialog {
 public:
  TriggerDialogWidget(dialogs::TriggerDialog& model, QWidget* parent);

 private:
  void refreshConditions();
  void refreshVariables();

  dialogs::TriggerDialog& m_model;
  ChoiceControl m_type, m_condition;
  std::array<ChoiceControl, 4> m_variables;
  bool m_updating = false;
};

class ActionDialogWidget : public QDialog {
 public:
  ActionDialogWidget(dialogs::ActionDialog& model, QWidget* parent);

 private:
  void refreshSubtypes();
  void refreshVariables();

  dialogs::ActionDialog& m_model;
  ChoiceControl m_type, m_subtype;
  std::array<ChoiceControl, 4> m_variables;
  bool m_updating = false;
};

// Registers the three dialogs with the editor's platform.
void registerEventDialogs(QtPlatform& platform);

} // namespace kav::qt
