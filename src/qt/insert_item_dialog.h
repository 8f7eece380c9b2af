#pragma once
// The Insert Item dialog's widgets over its model (shell/insert_item.h).

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "shell/insert_item.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace kav::qt {

class QtPlatform;

// The type and subtype filter lists of Insert Item, which Search Items shows
// as well: the types with `chosenClass` current, the subtypes (multiple
// selection) with those `selected` gives selected.
QListWidget* newTypeFilterList(QWidget* parent, int chosenClass);
QListWidget* newSubtypeFilterList(QWidget* parent, const std::vector<std::string>& names,
                                  const std::function<bool(int)>& selected);

class InsertItemDialog : public QDialog {
 public:
  InsertItemDialog(shell::InsertItemModel& model, QWidget* parent);

 private:
  void fillItems();
  void showPreview();

  shell::InsertItemModel& m_model;
  QListWidget* m_types = nullptr;
  QListWidget* m_subtypes = nullptr;
  QCheckBox* m_exclude = nullptr;
  QTreeWidget* m_items = nullptr;
  QLabel* m_preview = nullptr;
  QCheckBox* m_random = nullptr;
  QSpinBox* m_count = nullptr;
  QRadioButton* m_rect = nullptr;
  QRadioButton* m_oval = nullptr;
  bool m_filling = false;
};

// Registers the dialog with the platform under the model's resource name.
void registerInsertItemDialog(QtPlatform& platform);

} // namespace kav::qt
