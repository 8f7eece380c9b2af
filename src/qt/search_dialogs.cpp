/*
 * Builds the Qt widgets of Search Items, Integrity Check, About and Global Replace over their
 * models and registers each under its model's resource name. The widgets read their starting state
 * from the model, write each user change back into it and redraw from its results; the model
 * performs the search and takes the chosen rows. registerModal wraps each widget in a runner that
 * builds it on the stack, marks it for pressDialogOk, runs it modally and maps Accepted and
 * Rejected onto kDialogOk and kDialogCancel. Any other end code, such as Integrity Check's
 * kSelectAll, passes through unchanged.
 */
#include "qt/search_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dialogs/search_items.h"
#include "qt/insert_item_dialog.h"
#include "dialogs/small_dialogs.h"
#include "qt/qt_platform.h"
#include "text/textbin.h"

namespace kav::qt {
namespace {

QString fromText(std::string_view text) {
  // Model and text-table strings are decoded in the local 8-bit encoding.
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QString dialogText(std::string_view key) {
  // Looks the key up in the "Dialog Message" section of the display text.
  return fromText(text::displayText("Dialog Message", key));
}

// --- Search Items ---

class SearchItemsDialog : public QDialog {
 public:
  // Lays out a three-column grid: filters in column 0, conditions and results in column 1, the
  // preview in column 2, and the buttons across all three in row 2.
  SearchItemsDialog(dialogs::SearchItemsModel& model, QWidget* parent)
      : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("SEARCHITEMS"));
    setWindowTitle(fromText(model.title()));
    auto* layout = new QGridLayout(this);

    // The filters on the left, as in Insert Item.
    auto* filters = new QVBoxLayout;
    m_types = newTypeFilterList(this, model.typeFilter());
    filters->addWidget(m_types);
    m_subtypes = newSubtypeFilterList(this, model.subtypeNames(),
                                      [&model](int i) { return model.subtypeSelected(i); });
    filters->addWidget(m_subtypes);
    auto* clear = new QPushButton(QStringLiteral("Clear Selection"), this);
    filters->addWidget(clear);
    // The filters need little room; the results take the rest.
    const int filterWidth = fontMetrics().averageCharWidth() * 26;
    m_types->setFixedWidth(filterWidth);
    m_subtypes->setFixedWidth(filterWidth);
    layout->addLayout(filters, 0, 0, 2, 1);

    // The conditions, the sort order, the events box and Find.
    auto* middle = new QVBoxLayout;
    auto* conditions = new QGridLayout;
    for (int row = 0; row < 2; ++row) {
      conditions->addWidget(new QLabel(dialogText("CONDITION"), this), row, 0);
      auto* field = new QComboBox(this);
      field->setObjectName(QStringLiteral("field%1").arg(row + 1));
      for (const dialogs::SearchField& f : dialogs::searchFields())
        field->addItem(dialogText(f.key), f.code);
      // findData gives -1 when the model's field code is not in searchFields; max(0, ...) then
      // falls back to the first entry.
      field->setCurrentIndex(std::max(0, field->findData(model.condition(row).field)));
      conditions->addWidget(field, row, 1);
      conditions->addWidget(new QLabel(dialogText("EQUAL"), this), row, 2);
      auto* value = new QLineEdit(QString::number(model.condition(row).value), this);
      value->setObjectName(QStringLiteral("value%1").arg(row + 1));
      // The validator stops non-integer typing; the text is still parsed by typedNumber when
      // conditions are taken.
      value->setValidator(new QIntValidator(value));
      value->setMaximumWidth(value->fontMetrics().averageCharWidth() * 12);
      conditions->addWidget(value, row, 3);
      m_fields[row] = field;
      m_values[row] = value;
    }
    middle->addLayout(conditions);
    auto* sortRow = new QHBoxLayout;
    m_bySsn = new QRadioButton(QStringLiteral("Sort by SSN"), this);
    m_byType = new QRadioButton(QStringLiteral("Sort by type"), this);
    (model.sortOrder() == dialogs::kSortByType ? m_byType : m_bySsn)->setChecked(true);
    sortRow->addWidget(m_bySsn);
    sortRow->addWidget(m_byType);
    sortRow->addStretch();
    middle->addLayout(sortRow);
    auto* eventsRow = new QHBoxLayout;
    m_events = new QCheckBox(dialogText("HIDE_NOEVENT_SSN"), this);
    m_events->setObjectName(QStringLiteral("eventsOnly"));
    m_events->setChecked(model.eventsOnly());
    eventsRow->addWidget(m_events);
    eventsRow->addStretch();
    auto* find = new QPushButton(dialogText("FIND"), this);
    find->setObjectName(QStringLiteral("find"));
    eventsRow->addWidget(find);
    middle->addLayout(eventsRow);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_results->setMinimumWidth(380);
    middle->addWidget(m_results, 1);
    layout->addLayout(middle, 0, 1, 2, 1);

    // The preview on the right.
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedSize(dialogs::kPreviewWidth, dialogs::kPreviewWidth);
    m_preview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(m_preview, 0, 2, Qt::AlignTop);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(dialogText("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(dialogText("CANCEL"));
    layout->addWidget(buttons, 2, 0, 1, 3);

    connect(m_types, &QListWidget::currentRowChanged, this, [this] {
      if (m_filling || !m_types->currentItem()) return;
      // Conditions are written into the model before each refilter, so results use what is
      // currently in the condition boxes.
      takeConditions();
      m_model.setTypeFilter(m_types->currentItem()->data(Qt::UserRole).toInt());
      fillResults();
    });
    connect(m_subtypes, &QListWidget::itemSelectionChanged, this, [this] {
      if (m_filling) return;
      takeConditions();
      // Only rows whose state differs from the model are written.
      for (int i = 0; i < m_subtypes->count(); ++i)
        if (m_subtypes->item(i)->isSelected() != m_model.subtypeSelected(i))
          m_model.setSubtypeSelected(i, m_subtypes->item(i)->isSelected());
      fillResults();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
      // The selection is cleared with m_filling set, so the subtype handler does not push each
      // row; the model is then cleared in one call.
      m_filling = true;
      m_subtypes->clearSelection();
      m_filling = false;
      takeConditions();
      m_model.clearSubtypes();
      fillResults();
    });
    // Only this button is connected: the two radio buttons share a parent and so are
    // auto-exclusive, and a switch in either direction toggles this one.
    connect(m_byType, &QRadioButton::toggled, this, [this](bool on) {
      takeConditions();
      m_model.setSortOrder(on ? dialogs::kSortByType : dialogs::kSortBySsn);
      fillResults();
    });
    // Only stores the flag; the result list is not refilled here.
    connect(m_events, &QCheckBox::toggled, this, [this](bool on) { m_model.setEventsOnly(on); });
    connect(find, &QPushButton::clicked, this, [this] {
      takeConditions();
      m_model.find();
      fillResults();
    });
    connect(m_results, &QListWidget::currentRowChanged, this, [this](int row) {
      // Skipped while fillResults rebuilds the list, since clearing it changes the current row.
      if (m_filling) return;
      m_model.setCursor(row);
      showPreview();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
      // Hands the model the indices of every selected result row, in ascending order, before
      // closing; Cancel hands it nothing.
      std::vector<int> rows;
      for (int i = 0; i < m_results->count(); ++i)
        if (m_results->item(i)->isSelected()) rows.push_back(i);
      m_model.accept(rows);
      accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fillResults();
    resize(960, 520);
  }

 private:
  // Each search reads both conditions as they stand.
  void takeConditions() {
    // Each row takes its field code from the combo box's item data and its value parsed by
    // typedNumber.
    for (int row = 0; row < 2; ++row)
      m_model.setCondition(row, {m_fields[row]->currentData().toInt(),
                                 dialogs::typedNumber(m_values[row]->text().toStdString())});
  }

  // Rebuilds the list from the model's results, then sets the model's cursor to -1 because the new
  // list has no current row, and redraws the preview for that state.
  void fillResults() {
    m_filling = true;
    m_results->clear();
    for (const dialogs::SearchResult& r : m_model.results())
      new QListWidgetItem(fromText(r.text), m_results);
    m_filling = false;
    m_model.setCursor(-1);
    showPreview();
  }

  void showPreview() {
    const dialogs::PreviewPicture picture = m_model.preview();
    if (picture.empty()) {
      m_preview->clear();
      return;
    }
    // The image wraps the model's pixels as 32-bit words, four bytes per pixel, without copying;
    // copy() detaches it before picture goes out of scope.
    QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                 picture.height, picture.width * 4, QImage::Format_RGB32);
    m_preview->setPixmap(QPixmap::fromImage(image.copy()));
  }

  dialogs::SearchItemsModel& m_model;
  QListWidget* m_types = nullptr;
  QListWidget* m_subtypes = nullptr;
  QComboBox* m_fields[2] = {};
  QLineEdit* m_values[2] = {};
  QRadioButton* m_bySsn = nullptr;
  QRadioButton* m_byType = nullptr;
  QCheckBox* m_events = nullptr;
  QListWidget* m_results = nullptr;
  QLabel* m_preview = nullptr;
  bool m_filling = false;
};

// --- Integrity Check ---

class IntegrityCheckDialog : public QDialog {
 public:
  // Select All tells the model, then ends the dialog with kSelectAll, which the runner passes
  // through as the end code; Close rejects.
  IntegrityCheckDialog(dialogs::IntegrityCheckModel& model, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("INTEGRITYCHECK"));
    setWindowTitle(QStringLiteral("Integrity Check"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(fromText(model.label()), this);
    label->setObjectName(QStringLiteral("count"));
    layout->addWidget(label);
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("items"));
    for (const std::string& e : model.entries()) new QListWidgetItem(fromText(e), list);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    auto* selectAll = new QPushButton(QStringLiteral("Select All"), this);
    selectAll->setObjectName(QStringLiteral("selectAll"));
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    print->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(selectAll);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(selectAll, &QPushButton::clicked, this, [this, &model] {
      model.selectAll();
      done(dialogs::IntegrityCheckModel::kSelectAll);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 360);
  }
};

// --- About ---

class AboutDialog : public QDialog {
 public:
  AboutDialog(const dialogs::AboutModel& model, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ABOUT"));
    setWindowTitle(fromText(model.title()));
    QIcon icon = QApplication::windowIcon();
    // Without an application window icon, the style's computer icon is used.
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    auto* layout = new QGridLayout(this);
    auto iconLabel = [&] {
      auto* l = new QLabel(this);
      l->setPixmap(icon.pixmap(48, 48));
      l->setAlignment(Qt::AlignTop);
      return l;
    };
    // The same icon is drawn on both sides, each spanning the four text rows.
    layout->addWidget(iconLabel(), 0, 0, 4, 1);
    layout->addWidget(iconLabel(), 0, 2, 4, 1);
    // The four texts go into column 1 in this order, the first in bold.
    const std::string lines[] = {model.programText(), model.versionText(), model.copyrightText(),
                                 model.helpText()};
    for (int i = 0; i < 4; ++i) {
      auto* l = new QLabel(fromText(lines[i]), this);
      l->setTextFormat(Qt::PlainText); // the help text breaks its own lines
      if (i == 0) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
      }
      layout->addWidget(l, i, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(dialogText("OK"));
    layout->addWidget(buttons, 4, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  }
};

// --- Global Replace ---

class GlobalReplaceDialog : public QDialog {
 public:
  // Start passes the current object row, -1 when none, and the selected replacement rows, and
  // refills both lists only when the model reports a positive count. Close accepts, so the runner
  // returns kDialogOk.
  GlobalReplaceDialog(dialogs::GlobalReplaceModel& model, QWidget* parent)
      : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("GLOBALREPLACE"));
    setWindowTitle(QStringLiteral("Mis Object Switcher"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Objects"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Replacements"), this), 0, 1);
    m_objects = new QListWidget(this);
    m_objects->setObjectName(QStringLiteral("objects"));
    m_replacements = new QListWidget(this);
    m_replacements->setObjectName(QStringLiteral("replacements"));
    m_replacements->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_objects, 1, 0);
    layout->addWidget(m_replacements, 1, 1);
    auto* buttons = new QHBoxLayout;
    auto* start = new QPushButton(QStringLiteral("Start"), this);
    start->setObjectName(QStringLiteral("start"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(start, &QPushButton::clicked, this, [this] {
      std::vector<int> rows;
      for (int i = 0; i < m_replacements->count(); ++i)
        if (m_replacements->item(i)->isSelected()) rows.push_back(i);
      if (m_model.start(m_objects->currentRow(), rows) > 0) fill();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    fill();
    resize(560, 420);
  }

 private:
  // Refilling clears both lists, so any current row and selection are lost.
  void fill() {
    m_objects->clear();
    for (const dialogs::ReplaceEntry& e : m_model.objects())
      new QListWidgetItem(fromText(e.name), m_objects);
    m_replacements->clear();
    for (const dialogs::ReplaceEntry& e : m_model.replacements())
      new QListWidgetItem(fromText(e.name), m_replacements);
  }

  dialogs::GlobalReplaceModel& m_model;
  QListWidget* m_objects = nullptr;
  QListWidget* m_replacements = nullptr;
};

// The widget lives on the stack for the length of exec. The cast relies on the model registered
// under this resource name being a Model.
template <class Model, class Widget>
void registerModal(QtPlatform& platform, std::string_view resource) {
  platform.registerDialog(std::string(resource), [](platform::DialogModel& model, QWidget* parent) {
    Widget widget(static_cast<Model&>(model), parent);
    markDialog(widget, model);
    const int code = widget.exec();
    return code == QDialog::Accepted ? platform::kDialogOk
           : code == QDialog::Rejected ? platform::kDialogCancel
                                       : code;
  });
}

} // namespace

void registerSearchDialogs(QtPlatform& platform) {
  registerModal<dialogs::SearchItemsModel, SearchItemsDialog>(
      platform, dialogs::SearchItemsModel::kResourceName);
  registerModal<dialogs::IntegrityCheckModel, IntegrityCheckDialog>(
      platform, dialogs::IntegrityCheckModel::kResourceName);
  registerModal<dialogs::AboutModel, AboutDialog>(platform, dialogs::AboutModel::kResourceName);
  registerModal<dialogs::GlobalReplaceModel, GlobalReplaceDialog>(
      platform, dialogs::GlobalReplaceModel::kResourceName);
}

} // namespace kav::qt
