#include "qt/dialog_widgets.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "qt/attribute_dialogs.h"
#include "qt/events_dialog.h"
#include "qt/insert_item_dialog.h"
#include "qt/list_editors.h"
#include "qt/other_dialogs.h"
#include "qt/search_dialogs.h"
#include "qt/qt_platform.h"
#include "qt/wac_check_window.h"

namespace kav::qt {

ExportLogWidget::ExportLogWidget(const gamedata::ExportLogDialog& model, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ExportLog"));
  markDialog(*this, model);
  setWindowTitle(QString::fromUtf8(model.resourceName().data(),
                                   static_cast<qsizetype>(model.resourceName().size())));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QPlainTextEdit(this);
  text->setObjectName(QStringLiteral("text%1").arg(gamedata::ExportLogDialog::kTextControl));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The log's columns line up only in a fixed-pitch font.
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Log lines end with CR LF; the text box wants plain line feeds.
  text->setPlainText(QString::fromLocal8Bit(model.text()).remove(QLatin1Char('\r')));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  resize(560, 420);
}

void registerDialogWidgets(QtPlatform& platform) {
  platform.registerDialog("Export Log", [](platform::DialogModel& model, QWidget* parent) {
    auto& log = static_cast<gamedata::ExportLogDialog&>(model);
    ExportLogWidget widget(log, parent);
    widget.exec();
    // Closing the window ends like OK.
    return log.ok();
  });
  registerInsertItemDialog(platform);
  // Tool windows that stay open beside the editor.
  registerWacCheckWindow(platform);
  // The events editor and the list editors.
  registerEventDialogs(platform);
  registerListEditorDialogs(platform);
  // Item Attributes, General Information and Map Colours.
  registerAttributeDialogs(platform);
  // Tile Select, Weapon Loadouts, Briefing, Group Rotate, Numeric Move/Copy, Centre.
  registerOtherDialogs(platform);
  // Search Items, Integrity Check, About and Global Replace.
  registerSearchDialogs(platform);
}

} // namespace kav::qt
