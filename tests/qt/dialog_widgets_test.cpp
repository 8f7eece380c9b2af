/*
 * Tests two windows of the Qt platform. The Export Log dialog shows its model's text read-only and
 * ends with a code set by the model, and the status window comes from openStatusWindow, shows
 * lines and progress, and closes when its handle goes out of scope.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "gamedata/export_log.h"
#include "qt/dialog_driver.h"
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
    int code = -1;
    test::whileDialogRuns([&] { code = platform.runDialog(model); }, [&](QDialog* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Log"));
      // If the text box is not found, shown stays empty and the check after the run fails.
      if (auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("text1001"))) {
        shown = text->toPlainText();
        EXPECT_TRUE(text->isReadOnly());
      }
      if (c.closeWindow)
        dialog->reject();
      else
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(code, c.code);
    // The model's \r\n line ends appear as \n.
    EXPECT_EQ(shown, QStringLiteral("Mission exported\n3 People\n"));
  }
}

// The status window: shown at once with its title, each line painted before
// the operation goes on, gone when the operation ends.
TEST(StatusWindow, ShowsEachLineAndClosesWithItsOperation) {
  QtPlatform platform;
  QWidget owner;
  platform.setOwner(&owner);
  // Only a visible top-level widget named STATUSDIALOG counts, so a hidden leftover reads as
  // closed.
  auto find = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("STATUSDIALOG") && w->isVisible()) return w;
    return static_cast<QWidget*>(nullptr);
  };
  {
    auto status = platform.openStatusWindow("STATUSDIALOG", "Status");
    ASSERT_TRUE(status);
    QWidget* window = find();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Status"));
    status->setLine("Loading soldier_long_model_name_01.3DI...");
    auto* line = window->findChild<QLabel*>(QStringLiteral("line"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Loading soldier_long_model_name_01.3DI..."));
    // The label is at least as wide as its size hint, so even a long file name is not cut.
    EXPECT_GE(line->width(), line->sizeHint().width()); // the whole line shows
    // The figure shows only once work of a known size reports it.
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("progress"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    status->setProgress(1, 4);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 4);
    EXPECT_EQ(bar->value(), 1);
  }
  // Pending events run first, so that the window's closing has taken effect before the check.
  QApplication::processEvents();
  EXPECT_EQ(find(), nullptr);
}

} // namespace
} // namespace kav::qt
