// What the AI Link asks of the Qt platform: whether the interface is in the
// middle of something, and pressing OK in an open dialog found by its name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "gamedata/export_log.h"
#include "platform/platform.h"
#include "qt/dialog_widgets.h"
#include "qt/qt_platform.h"

namespace kav::qt {
namespace {

TEST(AiLinkPlatform, BusyWhileAPopupIsOpenTheOwnerIsDisabledOrAStatusWindowWorks) {
  QtPlatform platform;
  QWidget owner;
  owner.show();
  platform.setOwner(&owner);
  EXPECT_FALSE(platform.interfaceBusy());

  owner.setEnabled(false);
  EXPECT_TRUE(platform.interfaceBusy());
  owner.setEnabled(true);

  QMenu menu(&owner);
  menu.addAction(QStringLiteral("Paste"));
  menu.popup(owner.mapToGlobal(QPoint(10, 10)));
  QApplication::processEvents();
  EXPECT_TRUE(platform.interfaceBusy());
  menu.close();
  QApplication::processEvents();
  EXPECT_FALSE(platform.interfaceBusy());

  {
    auto status = platform.openStatusWindow("STATUSDIALOG", "Loading");
    EXPECT_TRUE(platform.interfaceBusy());
  }
  EXPECT_FALSE(platform.interfaceBusy());
}

TEST(AiLinkPlatform, PressDialogOkEndsTheOpenExportLogOnly) {
  QtPlatform platform;
  registerDialogWidgets(platform);
  EXPECT_FALSE(platform.pressDialogOk("Export Log"));

  gamedata::ExportLogDialog model("Mission exported\r\n", false);
  bool otherFound = true, pressed = false, waiting = false;
  QTimer::singleShot(0, [&] {
    // As a timer of the editor would, while the log waits for the user.
    waiting = platform.waitingForUser();
    otherFound = platform.pressDialogOk("General Information");
    pressed = platform.pressDialogOk("Export Log");
  });
  // A dialog the press did not end is closed later, so the test fails
  // rather than hangs.
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [] {
    if (QWidget* open = QApplication::activeModalWidget()) open->close();
  });
  rescue.start(30000);
  EXPECT_EQ(platform.runDialog(model), platform::kDialogOk);
  EXPECT_TRUE(rescue.isActive());
  EXPECT_TRUE(waiting);
  EXPECT_FALSE(otherFound);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(platform.waitingForUser());
  EXPECT_FALSE(platform.pressDialogOk("Export Log"));
}

} // namespace
} // namespace kav::qt
