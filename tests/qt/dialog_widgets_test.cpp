#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "gamedata/export_log.h"
#include "qt/dialog_widgets.h"
#include "qt/qt_platform.h"

namespace kav::qt {
namespace {

TEST(ExportLogWidget, ShowsTheLogAndEndsWithTheModelsCode) {
  QtPlatform platform;
  registerDialogWidgets(platform);
  struct Case {
    bool errorsLogged;
    bool closeWindow; // the window's close box instead of OK
    int code;
  } cases[] = {{false, false, platform::kDialogOk},
               {true, false, 0},
               {false, true, platform::kDialogOk},
               {true, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.errorsLogged << c.closeWindow);
    gamedata::ExportLogDialog model("Mission exported\r\n3 People\r\n", c.errorsLogged);
    QString shown;
    bool found = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      found = true;
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Log"));
      if (auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("text1001"))) {
        shown = text->toPlainText();
        EXPECT_TRUE(text->isReadOnly());
      }
      if (c.closeWindow)
        dialog->reject();
      else
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    guard.start(5000); // a dialog that never shows its OK button fails, not hangs
    EXPECT_EQ(platform.runDialog(model), c.code);
    EXPECT_TRUE(found);
    EXPECT_EQ(shown, QStringLiteral("Mission exported\n3 People\n"));
  }
}

} // namespace
} // namespace kav::qt
