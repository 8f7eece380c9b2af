/*
 * Builds the Qt dialogs for the core's list-editor models and registers each one with the platform
 * under its resource name. Every dialog builds its widgets from its model, passes each user edit
 * to the model straight away, and reloads its widgets from the model after a selection or a bulk
 * change. While a dialog writes into its own widgets it sets its m_updating flag, so the change
 * signals this raises are not sent back to the model. registerListEditorDialogs maps each resource
 * name to a function that casts the generic model to its editor type, runs the dialog modally and
 * turns the result into the platform's OK or Cancel code.
 */
#include "qt/list_editors.h"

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
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "mapview/palette.h"
#include "qt/qt_platform.h"
#include "text/textbin.h"

namespace kav::qt {
namespace {

// The size is passed explicitly, so the view needs no terminating null and may hold embedded
// nulls.
QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Looks up the translated caption stored under the "Dialog Message" group for this key.
QString label(std::string_view key) {
  return qs(text::displayText("Dialog Message", key));
}

// With auto-default off, a focused button never becomes the default, so Enter still goes to the
// dialog's OK button.
QPushButton* button(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

// A colour swatch for the colour lists: the map draws with these colours.
QIcon swatch(int position) {
  // Position i is both the colour's palette index and its row in the colour combo box. drawRect(0,
  // 0, 13, 13) with a one-pixel pen covers 14 pixels, so it outlines the outermost pixels of the
  // 14×14 pixmap.
  QPixmap pixmap(14, 14);
  pixmap.fill(QColor::fromRgb(mapview::paletteColour(position)));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 13, 13);
  return QIcon(pixmap);
}

} // namespace

// --- the six numbered tables ---

TableEditorDialog::TableEditorDialog(dialogs::TableEditor& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(qs(model.resourceName()));
  setWindowTitle(qs(model.title()));
  auto* top = new QHBoxLayout;
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("entries"));
  m_list->setUniformItemSizes(true);
  QStringList entries;
  for (const std::string& e : model.entries()) entries << qs(e);
  m_list->addItems(entries);
  m_list->setMinimumWidth(fontMetrics().averageCharWidth() * 34);
  top->addWidget(m_list, 1);

  auto* right = new QVBoxLayout;
  auto* form = new QFormLayout;
  m_description = new QLineEdit(this);
  m_description->setObjectName(QStringLiteral("description"));
  // The model's limit is a size type; it is narrowed to int for Qt, and typing is cut off at that
  // many characters.
  m_description->setMaxLength(static_cast<int>(model.descriptionLimit()));
  m_description->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  form->addRow(qs(model.descriptionLabel()), m_description);
  // Only some tables have a file name; otherwise m_fileName stays null, and every later use checks
  // for that.
  if (model.hasFileName()) {
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setMaxLength(static_cast<int>(model.fileNameLimit()));
    form->addRow(qs(model.fileNameLabel()), m_fileName);
  }
  if (model.hasColour()) {
    m_colour = new QComboBox(this);
    m_colour->setObjectName(QStringLiteral("colour"));
    // Combo index i shows choice i with the swatch of palette position i, so the index sent to
    // setColour is the colour number itself.
    const auto names = dialogs::colourChoices(model.kind());
    for (std::size_t i = 0; i < names.size(); ++i)
      m_colour->addItem(swatch(static_cast<int>(i)), qs(names[i]));
    form->addRow(qs(model.colourLabel()), m_colour);
  }
  right->addLayout(form);
  // Each flag gets a box named after its bit (for example "flag4"). m_flags keeps the box with its
  // bit so that loadEntry and the toggle handlers address the same bit.
  for (const auto& flag : model.flagControls()) {
    auto* box = new QCheckBox(qs(flag.label), this);
    box->setObjectName(QStringLiteral("flag%1").arg(flag.bit));
    right->addWidget(box);
    m_flags.emplace_back(box, flag.bit);
  }
  m_size = new QLabel(this);
  m_size->setObjectName(QStringLiteral("size"));
  right->addWidget(m_size);
  right->addStretch();
  auto* actions = new QHBoxLayout;
  QPushButton* select = nullptr;
  QPushButton* print = nullptr;
  // The select and print buttons exist only when the model gives them text; the pointers stay null
  // otherwise and are checked before connecting.
  if (!model.selectButtonText().empty()) {
    select = button(this, qs(model.selectButtonText()), "select");
    actions->addWidget(select);
  }
  if (!model.printButtonText().empty()) {
    print = button(this, qs(model.printButtonText()), "print");
    actions->addWidget(print);
  }
  actions->addStretch();
  right->addLayout(actions);
  top->addLayout(right, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(label("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ok"));
  // As the default button, OK takes Enter.
  ok->setDefault(true);
  layout->addWidget(buttons);

  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means no current row. The flag stops the initial setCurrentRow below from calling
    // select.
    if (m_updating || row < 0) return;
    m_model.select(row);
    loadEntry();
  });
  connect(m_description, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited fires only on user typing, not on setText in loadEntry, so no m_updating check is
    // needed. The list row is then redrawn from the model's entry text; item() returns null for a
    // row that does not exist.
    m_model.setDescription(text.toStdString());
    if (QListWidgetItem* item = m_list->item(m_model.shownEntry()))
      item->setText(qs(m_model.entryText(m_model.shownEntry())));
  });
  if (m_fileName)
    connect(m_fileName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.setFileName(text.toStdString()); });
  if (m_colour)
    connect(m_colour, &QComboBox::currentIndexChanged, this, [this](int index) {
      // currentIndexChanged also fires on the setCurrentIndex in loadEntry, hence the check.
      if (!m_updating) m_model.setColour(index);
    });
  for (const auto& [box, bit] : m_flags)
    connect(box, &QCheckBox::toggled, this, [this, bit = bit](bool on) {
      if (!m_updating) m_model.setFlag(bit, on);
    });
  if (select) connect(select, &QPushButton::clicked, this, [this] { m_model.selectMembers(); });
  if (print) connect(print, &QPushButton::clicked, this, [this] { m_model.print(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    // The model completes its work before the dialog closes as accepted.
    m_model.ok();
    accept();
  });

  // The row is selected under the flag so the row handler does not call select; loadEntry then
  // fills the controls once.
  m_updating = true;
  m_list->setCurrentRow(m_model.shownEntry());
  m_updating = false;
  loadEntry();
  resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 26);
}

// Fills every control from the model's shown entry under m_updating. When fieldsEnabled() is
// false, the description, colour and flag controls are disabled but still show their values. A
// colour outside the combo's range, for example 7 with five choices, gives index -1, so no colour
// is shown.
void TableEditorDialog::loadEntry() {
  m_updating = true;
  const bool enabled = m_model.fieldsEnabled();
  m_description->setText(qs(m_model.description()));
  m_description->setEnabled(enabled);
  if (m_fileName) m_fileName->setText(qs(m_model.fileName()));
  if (m_colour) {
    const int colour = m_model.colour();
    m_colour->setCurrentIndex(colour >= 0 && colour < m_colour->count() ? colour : -1);
    m_colour->setEnabled(enabled);
  }
  for (const auto& [box, bit] : m_flags) {
    box->setChecked(m_model.flag(bit));
    box->setEnabled(enabled);
  }
  const std::string size = m_model.sizeLabel();
  m_size->setText(qs(size));
  // An empty size text hides the label instead of leaving a blank line.
  m_size->setVisible(!size.empty());
  m_updating = false;
}

// Escape and the close box close the dialog only when the model's escape() agrees; otherwise the
// dialog stays open.
void TableEditorDialog::reject() {
  if (m_model.escape()) QDialog::reject();
}

// --- layer visibility ---

LayerVisibilityDialog::LayerVisibilityDialog(dialogs::LayerVisibilityEditor& model,
                                             QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("VISIBLELAYERS"));
  setWindowTitle(label("VISIBLE_LAYERS"));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(label("LAYER_VISIBILITY"), this);
  auto* grid = new QGridLayout(box);
  // Layers fill each column top to bottom: layer 10 (label "layer11") goes to row 2 of column 1.
  constexpr int kRowsPerColumn = 8;
  for (int layer = 0; layer < dialogs::LayerVisibilityEditor::kLayers; ++layer) {
    auto* check = new QCheckBox(qs(model.layerLabel(layer)), box);
    check->setObjectName(QStringLiteral("layer%1").arg(layer + 1));
    grid->addWidget(check, layer % kRowsPerColumn, layer / kRowsPerColumn);
    m_boxes[static_cast<std::size_t>(layer)] = check;
    connect(check, &QCheckBox::toggled, this, [this, layer](bool on) {
      if (m_updating) return;
      m_model.setVisible(layer, on);
      // refresh reads every box and the default layer back from the model, so any other change the
      // model makes shows as well.
      refresh();
    });
  }
  layout->addWidget(box);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(label("DEFAULT_LAYER"), this));
  m_default = new QComboBox(this);
  m_default->setObjectName(QStringLiteral("defaultLayer"));
  for (int layer = 0; layer < dialogs::LayerVisibilityEditor::kLayers; ++layer)
    m_default->addItem(qs(model.layerLabel(layer)));
  bottom->addWidget(m_default);
  bottom->addStretch();
  auto* showAll = button(this, label("SHOW_ALL"), "showAll");
  auto* hideAll = button(this, label("HIDE_ALL"), "hideAll");
  auto* ok = button(this, label("OK"), "ok");
  ok->setDefault(true);
  bottom->addWidget(showAll);
  bottom->addWidget(hideAll);
  bottom->addWidget(ok);
  layout->addLayout(bottom);

  connect(m_default, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_updating) return;
    m_model.setDefaultLayer(index);
    refresh();
  });
  connect(showAll, &QPushButton::clicked, this, [this] {
    m_model.showAll();
    refresh();
  });
  connect(hideAll, &QPushButton::clicked, this, [this] {
    m_model.hideAll();
    refresh();
  });
  // Every change is in effect already: OK and Escape just close.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Sets the boxes and the default layer from the model before the dialog is shown.
  refresh();
}

// Checking a box here raises toggled, which the flag turns away. A default layer out of range
// leaves the combo with no selection.
void LayerVisibilityDialog::refresh() {
  m_updating = true;
  for (int layer = 0; layer < dialogs::LayerVisibilityEditor::kLayers; ++layer)
    m_boxes[static_cast<std::size_t>(layer)]->setChecked(m_model.visible(layer));
  const int current = m_model.defaultLayer();
  m_default->setCurrentIndex(current >= 0 && current < m_default->count() ? current : -1);
  m_updating = false;
}

// --- player waypoint names ---

PlayerWaypointNamesDialog::PlayerWaypointNamesDialog(dialogs::PlayerWaypointNamesEditor& model,
                                                     QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("WAYPOINTNAMES"));
  setWindowTitle(QStringLiteral("Waypoint Name ID's (WPN00n)"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(label("WAYPOINT_BLUE"), this), 0, 1, Qt::AlignHCenter);
  grid->addWidget(new QLabel(label("WAYPOINT_RED"), this), 0, 2, Qt::AlignHCenter);
  // Row 0 holds the team headers and column 0 the row numbers, so entry (team, row) goes to cell
  // (row + 1, team + 1).
  for (int row = 0; row < dialogs::PlayerWaypointNamesEditor::kRows; ++row) {
    grid->addWidget(new QLabel(QString::number(row + 1), this), row + 1, 0, Qt::AlignRight);
    for (int team = 0; team < 2; ++team) {
      auto* field = new QLineEdit(qs(model.fields[static_cast<std::size_t>(team)]
                                                 [static_cast<std::size_t>(row)]),
                                  this);
      // Gives names such as "blue1" and "red3" for row index 2.
      field->setObjectName(QStringLiteral("%1%2").arg(team == 0 ? "blue" : "red").arg(row + 1));
      field->setMinimumWidth(fontMetrics().averageCharWidth() * 12);
      grid->addWidget(field, row + 1, team + 1);
      m_fields[static_cast<std::size_t>(team)][static_cast<std::size_t>(row)] = field;
    }
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(label("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(label("CANCEL"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The typed names reach the model only on OK, as UTF-8. Cancel leaves the model's fields as
    // they were.
    for (std::size_t team = 0; team < 2; ++team)
      for (std::size_t row = 0; row < m_fields[team].size(); ++row)
        m_model.fields[team][row] = m_fields[team][row]->text().toStdString();
    m_model.ok();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void registerListEditorDialogs(QtPlatform& platform) {
  // Accepted becomes the OK code; any other result, such as a reject, becomes Cancel.
  auto code = [](int result) {
    return result == QDialog::Accepted ? platform::kDialogOk : platform::kDialogCancel;
  };
  // All six table resources share TableEditorDialog, so the model passed under these names must be
  // a TableEditor for the downcast to hold.
  for (const char* resource : {"EDITWAYPOINTS", "EDITAREATRIGGERS", "EDITGROUPS", "EDIT_TELETARGS",
                               "EDITWAVLISTS", "LAYERNAMES"})
    platform.registerDialog(resource, [code](platform::DialogModel& model, QWidget* parent) {
      // The dialog lives on the stack: exec() runs it modally, and the dialog is destroyed when
      // the handler returns.
      TableEditorDialog dialog(static_cast<dialogs::TableEditor&>(model), parent);
      return code(dialog.exec());
    });
  platform.registerDialog(std::string(dialogs::LayerVisibilityEditor::kResource),
                          [code](platform::DialogModel& model, QWidget* parent) {
                            LayerVisibilityDialog dialog(
                                static_cast<dialogs::LayerVisibilityEditor&>(model), parent);
                            return code(dialog.exec());
                          });
  platform.registerDialog(std::string(dialogs::PlayerWaypointNamesEditor::kResource),
                          [code](platform::DialogModel& model, QWidget* parent) {
                            PlayerWaypointNamesDialog dialog(
                                static_cast<dialogs::PlayerWaypointNamesEditor&>(model), parent);
                            return code(dialog.exec());
                          });
}

} // namespace kav::qt
