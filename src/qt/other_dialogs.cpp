/*
 * Qt windows for six dialog models, each registered with the platform under its model's resource
 * name. Each widget fills its controls from the model when constructed and runs modally, its exec
 * result turned into the platform's OK or Cancel code. The Briefing, Numeric Move/Copy and Centre
 * windows write to the model only on OK, and Tile Select writes its choices then; the wheel in
 * Tile Select, every control of Weapon Loadouts and the step and Apply buttons of Group Rotate
 * change the model at once, and the widget does not undo those changes on Cancel.
 */
#include "qt/other_dialogs.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "dialogs/other_dialogs.h"
#include "qt/qt_platform.h"
#include "text/textbin.h"

namespace kav::qt {
namespace {

QString qs(std::string_view s) {
  // The explicit length means the view need not end in a null byte.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString label(std::string_view key) {
  return qs(text::displayText("Dialog Message", key));
}

QPushButton* button(QWidget* parent, const QString& text, const char* name) {
  // The object name lets the button be found by name; with auto-default off, a focused button does
  // not become the one Enter presses.
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

// OK and Cancel with the table's texts.
QDialogButtonBox* okCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(label("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(label("CANCEL"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

int endCode(int result) {
  // Any result other than Accepted, such as a closed window, counts as Cancel.
  return result == QDialog::Accepted ? platform::kDialogOk : platform::kDialogCancel;
}

// --- Tile Select ---

// Draws a tile entry: the picture at full size beside its text, highlighted
// when selected.
class TileDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The width fits a sample entry text plus the 64-pixel picture and 24 pixels of padding; every
    // entry has the model's fixed height.
    return {option.fontMetrics.horizontalAdvance(QStringLiteral("Terrain Tile (00) ")) + 64 + 24,
            dialogs::TileSelectDialog::kEntryHeight};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color()
                             : option.palette.text().color());
    // The text stops short of the right end, leaving room for the 64-pixel picture and its gaps.
    const QRect textRect = option.rect.adjusted(6, 0, -(64 + 12), 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    if (!picture.isNull())
      painter->drawImage(QPoint(option.rect.right() - 64 - 6, option.rect.top() + 2), picture);
    painter->restore();
  }
};

class TileSelectWidget : public QDialog {
 public:
  TileSelectWidget(dialogs::TileSelectDialog& model, QWidget* parent)
      : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("TileSelect"));
    markDialog(*this, model);
    setWindowTitle(qs(dialogs::TileSelectDialog::kResource));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    m_tiles = new QListWidget(this);
    m_tiles->setObjectName(QStringLiteral("tiles"));
    m_tiles->setItemDelegate(new TileDelegate(m_tiles));
    m_tiles->setUniformItemSizes(true);
    m_tiles->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    for (int i = 0; i < model.tileCount(); ++i) {
      auto* entry = new QListWidgetItem(qs(model.tileText(i)), m_tiles);
      // Tiles without a picture get a text-only entry.
      if (const std::uint32_t* pixels = model.tilePicture(i))
        entry->setData(Qt::DecorationRole,
                       QImage(reinterpret_cast<const uchar*>(pixels), 64, 64, 64 * 4,
                              QImage::Format_RGB32)
                           .copy());
    }
    // At least five entries tall and wide enough for an entry with its picture.
    m_tiles->setMinimumSize(fontMetrics().horizontalAdvance(QStringLiteral("Terrain Tile (00) ")) +
                                64 + 48,
                            dialogs::TileSelectDialog::kEntryHeight * 5);
    if (model.chosenTile() >= 0) m_tiles->setCurrentRow(model.chosenTile());
    // The filter catches wheel turns on the list's viewport, so the model, not the list, decides
    // the scroll position.
    m_tiles->viewport()->installEventFilter(this);
    lists->addWidget(m_tiles, 1);

    m_layers = new QListWidget(this);
    m_layers->setObjectName(QStringLiteral("layers"));
    for (int layer = 0; layer < dialogs::TileSelectDialog::kLayers; ++layer)
      m_layers->addItem(qs(model.layerText(layer)));
    if (model.chosenLayer() >= 0) m_layers->setCurrentRow(model.chosenLayer());
    else m_layers->setCurrentRow(-1);
    m_layers->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    lists->addWidget(m_layers, 1);
    layout->addLayout(lists);
    layout->addWidget(okCancel(this));
    resize(sizeHint().width() + 40, 420);
    showTop();
  }

  void accept() override {
    // A current row that is not selected counts as no choice: the model gets -1.
    m_model.chooseTile(m_tiles->currentItem() && m_tiles->currentItem()->isSelected()
                           ? m_tiles->currentRow()
                           : -1);
    m_model.chooseLayer(m_layers->currentItem() && m_layers->currentItem()->isSelected()
                            ? m_layers->currentRow()
                            : -1);
    QDialog::accept();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_tiles->viewport() && event->type() == QEvent::Wheel) {
      // 120 angle units are one notch: a 240 turn is 2 notches, and a turn under 120 is 0.
      const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
      m_model.wheel(notches);
      showTop();
      // Consuming the event keeps the list from scrolling itself on top of the model's position.
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // setValue is clamped to the scroll bar's range, which the list sets from its size, so the top
    // entry is set again once the window shows.
    showTop();
  }

 private:
  void showTop() {
    // Scrolling is per item, so the scroll bar's value is the index of the top entry.
    if (m_tiles->count() > 0) m_tiles->verticalScrollBar()->setValue(m_model.topEntry());
  }

  dialogs::TileSelectDialog& m_model;
  QListWidget* m_tiles = nullptr;
  QListWidget* m_layers = nullptr;
};

// --- Weapon Loadouts ---

class WeaponLoadoutsWidget : public QDialog {
 public:
  WeaponLoadoutsWidget(dialogs::WeaponLoadoutsDialog& model, QWidget* parent)
      : QDialog(parent), m_model(model) {
    using Model = dialogs::WeaponLoadoutsDialog;
    setObjectName(QStringLiteral("WeaponLoadouts"));
    markDialog(*this, model);
    setWindowTitle(QStringLiteral("Weapon Loadouts"));
    auto* layout = new QVBoxLayout(this);

    auto* defaults = new QGroupBox(label("LOADOUT_SP"), this);
    auto* form = new QFormLayout(defaults);
    const char* keys[3] = {"PRIMARY", "SIDEARM", "EXPLOSIVES"};
    for (int which = 0; which < 3; ++which) {
      auto* list = new QComboBox(defaults);
      list->setObjectName(QStringLiteral("default%1").arg(which));
      for (const auto& entry : model.defaultList(which).entries) list->addItem(qs(entry.text));
      // The current entry is set before the signal is connected, so filling the list does not call
      // chooseDefault.
      list->setCurrentIndex(model.defaultList(which).selected);
      // Each change is written to the model at once.
      connect(list, &QComboBox::currentIndexChanged, this,
              [this, which](int entry) { m_model.chooseDefault(which, entry); });
      form->addRow(label(keys[which]), list);
    }
    layout->addWidget(defaults);

    auto* restrict = new QGroupBox(label("LOADOUT_RESTRICT"), this);
    auto* grid = new QGridLayout(restrict);
    grid->addWidget(new QLabel(label("WEAPON"), restrict), 0, 0);
    grid->addWidget(new QLabel(label("STATUS"), restrict), 0, 1);
    QStringList statuses;
    for (std::string_view key : Model::kStatusKeys) statuses << label(key);
    for (int row = 0; row < Model::kRows; ++row) {
      auto* name = new QLineEdit(restrict);
      name->setObjectName(QStringLiteral("weapon%1").arg(row));
      name->setReadOnly(true);
      name->setMinimumWidth(fontMetrics().averageCharWidth() * 26);
      auto* status = new QComboBox(restrict);
      status->setObjectName(QStringLiteral("status%1").arg(row));
      status->addItems(statuses);
      // activated fires only on the user's choice, so the setCurrentIndex calls in showRows do not
      // write statuses back.
      connect(status, &QComboBox::activated, this,
              [this, row](int value) { m_model.setRowStatus(row, value); });
      grid->addWidget(name, row + 1, 0);
      grid->addWidget(status, row + 1, 1);
      m_rows[static_cast<std::size_t>(row)] = {name, status};
    }
    m_scroll = new QScrollBar(Qt::Vertical, restrict);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    // Only kRows rows exist; the scroll bar moves the model's window of weapons and showRows
    // refills them.
    m_scroll->setRange(0, model.maxScroll());
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(Model::kPageStep);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int position) {
      m_model.setScroll(position);
      showRows();
    });
    // The scroll bar spans every weapon row beside the status column.
    grid->addWidget(m_scroll, 1, 2, Model::kRows, 1);
    layout->addWidget(restrict);

    auto* setAll = new QHBoxLayout;
    const std::pair<const char*, int> all[] = {
        {"WEAPONS_ON", 1}, {"WEAPONS_OFF", 0}, {"WEAPONS_ARMORY", 2}};
    for (const auto& [key, value] : all) {
      // The table key is also the button's object name.
      QPushButton* b = button(this, label(key), key);
      connect(b, &QPushButton::clicked, this, [this, value = value] {
        // Every row's status is set through the model and the visible rows are redrawn.
        m_model.setAll(value);
        showRows();
      });
      setAll->addWidget(b);
    }
    layout->addLayout(setAll);
    layout->addWidget(okCancel(this));
    // Fills the rows for the model's starting scroll position.
    showRows();
  }

 private:
  void showRows() {
    for (int row = 0; row < dialogs::WeaponLoadoutsDialog::kRows; ++row) {
      auto [name, status] = m_rows[static_cast<std::size_t>(row)];
      const bool on = m_model.rowEnabled(row);
      name->setText(qs(m_model.rowWeapon(row)));
      name->setEnabled(on);
      status->setEnabled(on);
      // A disabled row shows no status (index -1).
      status->setCurrentIndex(on ? m_model.rowStatus(row) : -1);
    }
  }

  dialogs::WeaponLoadoutsDialog& m_model;
  std::array<std::pair<QLineEdit*, QComboBox*>, dialogs::WeaponLoadoutsDialog::kRows> m_rows{};
  QScrollBar* m_scroll = nullptr;
};

// --- Briefing ---

class BriefingWidget : public QDialog {
 public:
  BriefingWidget(dialogs::BriefingDialog& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("Briefing"));
    markDialog(*this, model);
    setWindowTitle(label("BRIEFING"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label("BRIEFING"), this));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("briefing"));
    m_text->setPlainText(qs(model.text));
    // The field holds at most 255 bytes, as the mission stores them.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
      const QByteArray bytes = m_text->toPlainText().toUtf8();
      // Reset below triggers this handler again, but the cut text is within the limit, so it
      // returns at this check.
      if (bytes.size() <= static_cast<qsizetype>(dialogs::BriefingDialog::kLimit)) return;
      // The cut is made on the UTF-8 bytes, with the limit in bytes, not characters.
      const std::string cut = dialogs::cutText(bytes.toStdString(), dialogs::BriefingDialog::kLimit);
      m_text->setPlainText(qs(cut));
      // Resetting the text moves the cursor to the start, so it is put back at the end.
      m_text->moveCursor(QTextCursor::End);
    });
    layout->addWidget(m_text);
    layout->addWidget(okCancel(this));
    resize(460, 280);
  }
  void accept() override {
    // The model gets the text as UTF-8.
    m_model.text = m_text->toPlainText().toStdString();
    QDialog::accept();
  }

 private:
  dialogs::BriefingDialog& m_model;
  QPlainTextEdit* m_text = nullptr;
};

// --- Group Rotate ---

class GroupRotateWidget : public QDialog {
 public:
  GroupRotateWidget(dialogs::GroupRotateDialog& model, QWidget* parent)
      : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("GroupRotate"));
    markDialog(*this, model);
    setWindowTitle(qs(text::displayText("Menu Text", "GROUP_ROTATE")));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label("ROTATION_AMOUNT"), this));
    // The validator admits only integer text; the field starts at 0.
    m_amount = new QLineEdit(QStringLiteral("0"), this);
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setValidator(new QIntValidator(m_amount));
    m_amount->setMaximumWidth(fontMetrics().averageCharWidth() * 10);
    row->addWidget(m_amount);
    row->addStretch();
    layout->addLayout(row);
    auto* steps = new QHBoxLayout;
    const std::pair<const char*, int> buttons[] = {{"<", -1}, {">", 1}, {"<<", -30}, {">>", 30}};
    for (const auto& [text, step] : buttons) {
      QPushButton* b = button(this, QString::fromLatin1(text), text);
      // A step changes the model's amount at once, and the field shows the model's result,
      // replacing any typed number.
      connect(b, &QPushButton::clicked, this, [this, step = step] {
        m_model.step(step);
        m_amount->setText(QString::number(m_model.amount()));
      });
      steps->addWidget(b);
    }
    layout->addLayout(steps);
    auto* box = okCancel(this);
    QPushButton* apply = box->addButton(label("APPLY"), QDialogButtonBox::ApplyRole);
    apply->setObjectName(QStringLiteral("apply"));
    auto applyTyped = [this] {
      // The typed text is turned into a number by typedNumber and applied; the field then shows
      // the amount the model kept.
      m_model.apply(dialogs::typedNumber(m_amount->text().toStdString()));
      m_amount->setText(QString::number(m_model.amount()));
    };
    connect(apply, &QPushButton::clicked, this, applyTyped);
    // Enter in the field previews the typed amount rather than closing.
    connect(m_amount, &QLineEdit::returnPressed, this, applyTyped);
    // With no default or auto-default button, Enter in the field runs only applyTyped and does not
    // also press OK. OK writes nothing more, so a typed amount counts only once Apply or Enter has
    // passed it to the model.
    for (QAbstractButton* b : box->buttons())
      if (auto* push = qobject_cast<QPushButton*>(b)) push->setAutoDefault(false), push->setDefault(false);
    layout->addWidget(box);
  }

 private:
  dialogs::GroupRotateDialog& m_model;
  QLineEdit* m_amount = nullptr;
};

// --- Numeric Move/Copy ---

class NumericMoveWidget : public QDialog {
 public:
  NumericMoveWidget(dialogs::NumericMoveCopyDialog& model, QWidget* parent)
      : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("NumericMoveCopy"));
    markDialog(*this, model);
    setWindowTitle(QStringLiteral("Numeric Move/Copy"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("meters"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("1/65536 m"), this), 0, 2);
    const char* axes[3] = {"Delta X", "Delta Y", "Delta Z"};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const int row = static_cast<int>(axis) + 1;
      grid->addWidget(new QLabel(QString::fromLatin1(axes[axis]), this), row, 0);
      // The fields hold the model's texts unchanged; nothing here checks them, and accept hands
      // them back as typed.
      m_metres[axis] = new QLineEdit(qs(model.metres[axis]), this);
      m_metres[axis]->setObjectName(QStringLiteral("metres%1").arg(axis));
      m_fraction[axis] = new QLineEdit(qs(model.fraction[axis]), this);
      m_fraction[axis]->setObjectName(QStringLiteral("fraction%1").arg(axis));
      grid->addWidget(m_metres[axis], row, 1);
      grid->addWidget(m_fraction[axis], row, 2);
    }
    layout->addLayout(grid);
    auto* actions = new QHBoxLayout;
    auto* copy = new QRadioButton(QStringLiteral("Copy"), this);
    m_move = new QRadioButton(QStringLiteral("Move"), this);
    m_move->setObjectName(QStringLiteral("move"));
    (model.move ? m_move : copy)->setChecked(true);
    actions->addWidget(copy);
    actions->addWidget(m_move);
    actions->addStretch();
    layout->addLayout(actions);
    layout->addWidget(okCancel(this));
  }
  void accept() override {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      m_model.metres[axis] = m_metres[axis]->text().toStdString();
      m_model.fraction[axis] = m_fraction[axis]->text().toStdString();
    }
    m_model.move = m_move->isChecked();
    QDialog::accept();
  }

 private:
  dialogs::NumericMoveCopyDialog& m_model;
  std::array<QLineEdit*, 3> m_metres{}, m_fraction{};
  QRadioButton* m_move = nullptr;
};

// --- Centre ---

class CentreWidget : public QDialog {
 public:
  CentreWidget(dialogs::CentreDialog& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("Centre"));
    markDialog(*this, model);
    setWindowTitle(label("GET_CENTER"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_x = new QLineEdit(qs(model.x), this);
    m_x->setObjectName(QStringLiteral("x"));
    m_y = new QLineEdit(qs(model.y), this);
    m_y->setObjectName(QStringLiteral("y"));
    for (QLineEdit* field : {m_x, m_y})
      field->setMaxLength(static_cast<int>(dialogs::CentreDialog::kReadLimit));
    form->addRow(label("X_COORD"), m_x);
    form->addRow(label("Y_COORD"), m_y);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
  }
  void accept() override {
    // Both texts are written as typed, without parsing.
    m_model.x = m_x->text().toStdString();
    m_model.y = m_y->text().toStdString();
    QDialog::accept();
  }

 private:
  dialogs::CentreDialog& m_model;
  QLineEdit* m_x = nullptr;
  QLineEdit* m_y = nullptr;
};

template <typename Widget, typename Model> void add(QtPlatform& platform) {
  // The model handed to the factory is cast to this Model type, so it must be the model registered
  // under this resource name.
  platform.registerDialog(std::string(Model::kResource),
                          [](platform::DialogModel& model, QWidget* parent) {
                            // The widget lives only for the modal run; exec returns when the user
                            // closes it and the code is taken before it is destroyed.
                            Widget widget(static_cast<Model&>(model), parent);
                            return endCode(widget.exec());
                          });
}

} // namespace

// Each resource name gets one factory making its window.
void registerOtherDialogs(QtPlatform& platform) {
  add<TileSelectWidget, dialogs::TileSelectDialog>(platform);
  add<WeaponLoadoutsWidget, dialogs::WeaponLoadoutsDialog>(platform);
  add<BriefingWidget, dialogs::BriefingDialog>(platform);
  add<GroupRotateWidget, dialogs::GroupRotateDialog>(platform);
  add<NumericMoveWidget, dialogs::NumericMoveCopyDialog>(platform);
  add<CentreWidget, dialogs::CentreDialog>(platform);
}

} // namespace kav::qt
