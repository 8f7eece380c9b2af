/*
 * Builds the Insert Item dialog over its model: type and subtype filters on the left, the offered
 * entries in the middle, and a preview and drop options on the right. Widget changes are written
 * straight into the model. Filter changes then call fillItems, which rebuilds the entry list from
 * the model, restores its cursor and calls showPreview. `m_filling` mutes the list handlers while
 * the dialog changes the lists itself, so a rebuild does not feed back into the model. The
 * registration runs the dialog modally and, unless it is accepted, calls the model's cancel.
 */
#include "qt/insert_item_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "qt/qt_platform.h"
#include "text/textbin.h"

namespace kav::qt {
namespace {

QString fromText(std::string_view text) {
  // Converts the text in the local 8-bit encoding, passing its length explicitly.
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QListWidget* newTypeFilterList(QWidget* parent, int chosenClass) {
  auto* types = new QListWidget(parent);
  types->setObjectName(QStringLiteral("typeFilter"));
  for (const shell::TypeFilterEntry& t : shell::insertTypeFilters()) {
    auto* row = new QListWidgetItem(fromText(t.text), types);
    // The type class is kept in Qt::UserRole so the dialog can read it back. The row with
    // `chosenClass` becomes current; if no row matches, none is current.
    row->setData(Qt::UserRole, t.typeClass);
    if (t.typeClass == chosenClass) types->setCurrentItem(row);
  }
  // Caps the list at 11 times the first row's height.
  types->setMaximumHeight(types->sizeHintForRow(0) * 11);
  return types;
}

QListWidget* newSubtypeFilterList(QWidget* parent, const std::vector<std::string>& names,
                                  const std::function<bool(int)>& selected) {
  auto* subtypes = new QListWidget(parent);
  subtypes->setObjectName(QStringLiteral("subtypeFilter"));
  subtypes->setSelectionMode(QAbstractItemView::MultiSelection);
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto* row = new QListWidgetItem(fromText(names[i]), subtypes);
    // Each row's starting selection comes from `selected`, called with the row's index.
    row->setSelected(selected(static_cast<int>(i)));
  }
  return subtypes;
}

InsertItemDialog::InsertItemDialog(shell::InsertItemModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("INSERTITEM"));
  setWindowTitle(QStringLiteral("Insert Item"));
  auto* layout = new QGridLayout(this);

  // The filters on the left.
  auto* filters = new QVBoxLayout;
  m_types = newTypeFilterList(this, model.typeFilter());
  filters->addWidget(m_types);
  m_subtypes = newSubtypeFilterList(this, model.subtypeNames(),
                                    [&model](int i) { return model.subtypeSelected(i); });
  filters->addWidget(m_subtypes);
  m_exclude = new QCheckBox(QStringLiteral("Exclude Subtypes"), this);
  m_exclude->setChecked(model.excludeSubtypes());
  filters->addWidget(m_exclude);
  auto* clear = new QPushButton(QStringLiteral("Clear Selection"), this);
  filters->addWidget(clear);
  layout->addLayout(filters, 0, 0, 2, 1);

  // The offered entries: graphic and name in two columns.
  m_items = new QTreeWidget(this);
  m_items->setObjectName(QStringLiteral("itemList"));
  m_items->setColumnCount(2);
  m_items->setHeaderHidden(true);
  m_items->setRootIsDecorated(false);
  m_items->setMinimumWidth(360);
  layout->addWidget(m_items, 0, 1, 2, 1);

  // The preview and the drop controls on the right.
  auto* right = new QVBoxLayout;
  m_preview = new QLabel(this);
  m_preview->setObjectName(QStringLiteral("preview"));
  // The label is square, with both sides set to the preview width.
  m_preview->setFixedSize(shell::InsertItemModel::kPreviewWidth, shell::InsertItemModel::kPreviewWidth);
  m_preview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  right->addWidget(m_preview);
  m_random = new QCheckBox(fromText(text::displayText("Dialog Message", "RANDOM_FACING")), this);
  m_random->setObjectName(QStringLiteral("randomFacing"));
  m_random->setChecked(model.randomFacing());
  right->addWidget(m_random);
  auto* drop = new QGroupBox(QStringLiteral("Drop Area"), this);
  auto* dropLayout = new QGridLayout(drop);
  dropLayout->addWidget(new QLabel(QStringLiteral("Drop Count"), drop), 0, 0);
  m_count = new QSpinBox(drop);
  m_count->setObjectName(QStringLiteral("dropCount"));
  m_count->setRange(0, 49152);
  m_count->setValue(static_cast<int>(model.dropCount()));
  dropLayout->addWidget(m_count, 0, 1);
  m_rect = new QRadioButton(QStringLiteral("Rectangle"), drop);
  m_oval = new QRadioButton(QStringLiteral("Oval"), drop);
  (model.oval() ? m_oval : m_rect)->setChecked(true);
  dropLayout->addWidget(m_rect, 1, 0);
  dropLayout->addWidget(m_oval, 1, 1);
  // Outside area mode the drop group is both hidden and disabled.
  drop->setVisible(model.areaMode());
  drop->setEnabled(model.areaMode());
  right->addWidget(drop);
  right->addStretch();
  layout->addLayout(right, 0, 2, 2, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)
      ->setText(fromText(text::displayText("Dialog Message", "CANCEL")));
  layout->addWidget(buttons, 2, 0, 1, 3);

  // The handlers are connected only after every widget has its starting state, so those states
  // never reach the model as changes.
  connect(m_types, &QListWidget::currentRowChanged, this, [this] {
    // Also returns when the list has no current item.
    if (m_filling || !m_types->currentItem()) return;
    m_model.setTypeFilter(m_types->currentItem()->data(Qt::UserRole).toInt());
    fillItems();
  });
  connect(m_subtypes, &QListWidget::itemSelectionChanged, this, [this] {
    if (m_filling) return;
    // Writes to the model only the indices whose selection differs from it.
    for (int i = 0; i < m_subtypes->count(); ++i)
      if (m_subtypes->item(i)->isSelected() != m_model.subtypeSelected(i))
        m_model.setSubtypeSelected(i, m_subtypes->item(i)->isSelected());
    fillItems();
  });
  connect(m_exclude, &QCheckBox::toggled, this, [this](bool on) {
    m_model.setExcludeSubtypes(on);
    fillItems();
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    // `m_filling` mutes the per-item selection handler during the clear; the model is then cleared
    // in a single call.
    m_filling = true;
    m_subtypes->clearSelection();
    m_filling = false;
    m_model.clearSubtypes();
    fillItems();
  });
  connect(m_items, &QTreeWidget::currentItemChanged, this, [this] {
    if (m_filling) return;
    // A missing current item gives index -1.
    m_model.setCursor(m_items->indexOfTopLevelItem(m_items->currentItem()));
    showPreview();
  });
  // A double-click closes the dialog as accepted without calling m_model.accept(), unlike the OK
  // button.
  connect(m_items, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(m_random, &QCheckBox::toggled, this, [this](bool on) { m_model.setRandomFacing(on); });
  connect(m_count, &QSpinBox::valueChanged, this,
          [this](int v) { m_model.setDropCount(static_cast<unsigned>(v)); });
  // Only Oval is connected: it and Rectangle share the group box and exclude each other, so Oval's
  // state says which one is chosen.
  connect(m_oval, &QRadioButton::toggled, this, [this](bool on) { m_model.setOval(on); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // When the model refuses, the dialog ends as rejected, so the registration calls cancel.
    if (m_model.accept())
      accept();
    else
      reject();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  fillItems();
  resize(900, 480);
}

void InsertItemDialog::fillItems() {
  m_filling = true;
  m_items->clear();
  for (const shell::InsertListEntry& e : m_model.entries()) {
    const QString text = fromText(e.text);
    // Text before the first tab goes in the graphic column and the rest in the name column. Text
    // without a tab fills only the name column.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    auto* row = new QTreeWidgetItem(m_items);
    if (tab < 0) {
      row->setText(1, text);
    } else {
      row->setText(0, text.left(tab));
      row->setText(1, text.mid(tab + 1));
    }
  }
  m_items->resizeColumnToContents(0);
  // A cursor of -1 leaves no current row; otherwise that row is made current and scrolled into
  // view.
  if (m_model.cursor() >= 0) {
    QTreeWidgetItem* current = m_items->topLevelItem(m_model.cursor());
    m_items->setCurrentItem(current);
    m_items->scrollToItem(current);
  }
  // Cleared before the preview so that later selections reach the model.
  m_filling = false;
  showPreview();
}

void InsertItemDialog::showPreview() {
  const shell::PreviewPicture picture = m_model.preview();
  if (picture.empty()) {
    m_preview->clear();
    return;
  }
  // 0xAARRGGBB words; the previews are opaque pictures.
  QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
               picture.height, picture.width * 4, QImage::Format_RGB32);
  QPixmap pixmap = QPixmap::fromImage(image.copy());
  if (picture.width != shell::InsertItemModel::kPreviewWidth)
    pixmap = pixmap.scaledToWidth(shell::InsertItemModel::kPreviewWidth);
  m_preview->setPixmap(pixmap);
}

void registerInsertItemDialog(QtPlatform& platform) {
  platform.registerDialog(std::string(shell::InsertItemModel::kResourceName),
                          [](platform::DialogModel& model, QWidget* parent) {
                            // The cast depends on the platform handing this callback only the
                            // model registered under this name.
                            auto& insert = static_cast<shell::InsertItemModel&>(model);
                            InsertItemDialog dialog(insert, parent);
                            if (dialog.exec() == QDialog::Accepted) return platform::kDialogOk;
                            // Any result other than accepted, including closing the window,
                            // cancels the model.
                            insert.cancel();
                            return platform::kDialogCancel;
                          });
}

} // namespace kav::qt
