#pragma once
// The widgets of the list editors, bound to the core's models
// (dialogs/list_editors.h).

#include <QDialog>
#include <array>
#include <vector>

#include "dialogs/list_editors.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kav::qt {

class QtPlatform;

// One editor for the six numbered tables: the list on the left, the shown
// entry's controls on the right.
class TableEditorDialog : public QDialog {
 public:
  TableEditorDialog(dialogs::TableEditor& model, QWidget* parent);
  void reject() override; // Escape and the close box

 private:
  void loadEntry();

  dialogs::TableEditor& m_model;
  QListWidget* m_list = nullptr;
  QLineEdit* m_description = nullptr;
  QLineEdit* m_fileName = nullptr;
  QComboBox* m_colour = nullptr;
  std::vector<std::pair<QCheckBox*, int>> m_flags;
  QLabel* m_size = nullptr;
  bool m_updating = false;
};

class LayerVisibilityDialog : public QDialog {
 public:
  LayerVisibilityDialog(dialogs::LayerVisibilityEditor& model, QWidget* parent);

 private:
  void refresh();

  dialogs::LayerVisibilityEditor& m_model;
  std::array<QCheckBox*, dialogs::LayerVisibilityEditor::kLayers> m_boxes{};
  QComboBox* m_default = nullptr;
  bool m_updating = false;
};

class PlayerWaypointNamesDialog : public QDialog {
 public:
  PlayerWaypointNamesDialog(dialogs::PlayerWaypointNamesEditor& model, QWidget* parent);

 private:
  dialogs::PlayerWaypointNamesEditor& m_model;
  std::array<std::array<QLineEdit*, dialogs::PlayerWaypointNamesEditor::kRows>, 2> m_fields{};
};

// Registers the list editors with the editor's platform.
void registerListEditorDialogs(QtPlatform& platform);

} // namespace kav::qt
