/*
 * Drives the real main window over the sample mission in a sandbox, as a designer would: File >
 * Open with a scripted file answer, page buttons, a view check box, a menu toggle, and keys for
 * zoom, map mode and Ctrl+S. A second application then starts in the same sandbox and must show
 * the opened mission in the File menu and the switches as they were left. The second test lays out
 * every numbered control at the default font and at a 15-point one, and checks that each shows its
 * whole text and that none overlaps another. A fake platform answers prompts and records dialogs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>

#include "qt/main_window.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "support/bms_walker.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::qt {
namespace {

namespace fs = std::filesystem;
namespace cmd = shell::cmd;

// Both events go through sendEvent, which delivers them at once, so the window's shortcut handling
// has run before the next assertion without any event loop.
void sendKey(QWidget& window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(&window, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QCoreApplication::sendEvent(&window, &release);
}

// The sample game's archives and its small mission in the sandbox.
std::string sampleGameInto(const test::Sandbox& sandbox) {
  // The archives are linked rather than copied, and only the small mission is copied, so the save
  // writes its .bms into the sandbox's missions folder.
  const fs::path game = test::sampleGameDir();
  for (const auto& entry : fs::directory_iterator(game))
    if (entry.path().extension() == ".pff")
      fs::create_symlink(entry.path(), sandbox.path() / entry.path().filename());
  fs::create_directories(sandbox / "missions");
  fs::copy_file(game / "missions" / "sample_small.mis", sandbox / "missions" / "sample_small.mis");
  return (sandbox / "missions" / "sample_small.mis").string();
}

// Each application lives in its own block, so the first has shut down and its window is gone
// before the second starts in the same sandbox.
TEST(MainWindowAtWork, OpensSwitchesTogglesSavesAndRemembersAcrossARestart) {
  test::Sandbox sandbox;
  sandbox.enter();
  // Fails here with a hint, because directory_iterator in sampleGameInto throws on a missing
  // directory.
  ASSERT_TRUE(fs::exists(test::sampleGameDir() / "missions")) << "build the sample game first";
  const std::string mission = sampleGameInto(sandbox);
  // One fake serves both blocks; it supplies the queued file answer and records every dialog
  // shown.
  test::FakePlatform fake;
  {
    shell::Application app;
    MainWindow window(app);
    ASSERT_TRUE(app.startup("", window));
    const QString plain = window.windowTitle();

    // File > Open, the prompt answered with the sample mission.
    fake.queueFile(mission);
    // The Open prompt takes the queued path; the sample mission loads with 62 items and its path
    // joins the title.
    window.findAction(cmd::Open)->trigger();
    EXPECT_EQ(app.document().itemCount(), 62);
    EXPECT_EQ(window.windowTitle(), plain + " - " + QString::fromStdString(mission));

    // The page buttons.
    window.findChild<QPushButton*>(QStringLiteral("1035"))->click();
    // The second page holds no mission, so the title drops back to the plain one.
    EXPECT_EQ(app.currentPageIndex(), 1);
    EXPECT_EQ(window.windowTitle(), plain);
    window.findChild<QPushButton*>(QStringLiteral("1034"))->click();
    EXPECT_EQ(app.currentPageIndex(), 0);
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("1034"))->isChecked());

    // A view flag from its check box, Show Sounds from the menu, grid from F-keys.
    auto* vehicles = window.findChild<QCheckBox*>(QStringLiteral("1017"));
    // The vehicles box is tied to bit 0x2 of the view flags; one click clears both.
    vehicles->click();
    EXPECT_FALSE(vehicles->isChecked());
    EXPECT_EQ(app.view().viewFlags & 0x2u, 0u);
    QAction* sounds = window.findAction(cmd::ShowSounds);
    sounds->trigger();
    EXPECT_FALSE(sounds->isChecked());
    EXPECT_FALSE(app.showSounds());

    // Keys through the window: zoom, map mode, then Ctrl+S saves and exports.
    sendKey(window, Qt::Key_PageUp);
    EXPECT_FLOAT_EQ(app.view().scale, 0.0011f);
    sendKey(window, Qt::Key_F3);
    EXPECT_EQ(app.view().mapMode, 2);
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("1003"))->isChecked());
    // Adding an item marks the page modified, so Ctrl+S has work to do; afterwards the flag is
    // clear, a valid .bms sits beside the mission, and the Export Log is the only dialog shown.
    app.document().addItem(1000, 0, 0, 0);
    ASSERT_TRUE(app.currentPage().modified);
    sendKey(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(app.currentPage().modified);
    EXPECT_TRUE(test::walkBms(test::readBytes(sandbox / "missions" / "sample_small.bms")));
    EXPECT_EQ(fake.dialogs, std::vector<std::string>{"Export Log"});

    // The page was just saved, so the close request is expected to go through.
    EXPECT_TRUE(app.requestClose());
    EXPECT_EQ(app.shutdown(), 0);
  }
  {
    shell::Application app;
    MainWindow window(app);
    ASSERT_TRUE(app.startup("", window));
    // The recent mission is back in the File menu, the switches as they were.
    QAction* recent = window.findAction(cmd::RecentFirst);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), QString::fromStdString(mission));
    // Right after the File menu's first separator.
    QMenu* file = window.menuBar()->actions().front()->menu();
    const int at = file->actions().indexOf(recent);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(file->actions()[at - 1]->isSeparator());
    EXPECT_FALSE(window.findChild<QCheckBox*>(QStringLiteral("1017"))->isChecked());
    EXPECT_FALSE(window.findAction(cmd::ShowSounds)->isChecked());
    // Reopening the recent mission loads the saved file, which has the added item: 62 + 1 = 63.
    recent->trigger();
    EXPECT_EQ(app.document().itemCount(), 63);
    app.shutdown();
  }
}

// Every main control shows its whole text and none covers another or the
// title of its group, at the default font and at a large one.
TEST(MainWindowAtWork, ControlsAreReadableAtAnyFontSize) {
  const QFont original = QApplication::font();
  // A size of 0 leaves the default font; the original is kept so the last line can restore it.
  for (int points : {0, 15}) {
    SCOPED_TRACE(points);
    if (points) {
      QFont large = original;
      large.setPointSize(points);
      QApplication::setFont(large);
    }
    test::Sandbox sandbox;
    sandbox.enter();
    test::FakePlatform fake;
    shell::Application app;
    MainWindow window(app);
    ASSERT_TRUE(app.startup("", window));

    std::vector<QWidget*> topLevel;
    // Only visible widgets whose object name parses as an integer are checked; controlTextSize
    // gives the room their full text needs.
    for (QWidget* w : window.findChildren<QWidget*>()) {
      bool numbered = false;
      w->objectName().toInt(&numbered);
      if (!numbered || !w->isVisible()) continue;
      const QSize need = controlTextSize(w);
      EXPECT_GE(w->width(), need.width()) << w->objectName().toStdString();
      EXPECT_GE(w->height(), need.height()) << w->objectName().toStdString();
      // A control in a group box must clear the title rectangle the style computes for that box,
      // stay inside the box and miss every visible sibling; any other control is compared among
      // the top-level widgets.
      if (auto* box = qobject_cast<QGroupBox*>(w->parentWidget())) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        EXPECT_FALSE(w->geometry().intersects(title)) << w->objectName().toStdString();
        EXPECT_TRUE(box->rect().contains(w->geometry())) << w->objectName().toStdString();
        for (QWidget* sibling : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          if (sibling == w || !sibling->isVisible()) continue;
          EXPECT_FALSE(w->geometry().intersects(sibling->geometry()))
              << w->objectName().toStdString() << " " << sibling->objectName().toStdString();
        }
      } else {
        topLevel.push_back(w);
      }
    }
    // Comparing only pairs with a < b checks each pair once; the item panel is exempt against the
    // tab widget because it lies inside it, which the next lines check.
    for (const char* panel : {"PageWindow", "CenterInfoWindow", "ItemInfoWindow"})
      topLevel.push_back(window.findChild<QWidget*>(QString::fromLatin1(panel)));
    topLevel.push_back(window.findChild<QTabWidget*>());
    for (QWidget* a : topLevel)
      for (QWidget* b : topLevel)
        if (a < b && a->geometry().intersects(b->geometry()) &&
            !(a->objectName() == "ItemInfoWindow" && qobject_cast<QTabWidget*>(b)) &&
            !(b->objectName() == "ItemInfoWindow" && qobject_cast<QTabWidget*>(a)))
          ADD_FAILURE() << a->objectName().toStdString() << " overlaps "
                        << b->objectName().toStdString();
    // The item panel lies inside the tab panel, below its tab bar.
    auto* tabs = window.findChild<QTabWidget*>();
    auto* item = window.findChild<QWidget*>(QStringLiteral("ItemInfoWindow"));
    EXPECT_GE(item->y(), tabs->y() + tabs->tabBar()->height());
    app.shutdown();
  }
  QApplication::setFont(original);
}

} // namespace
} // namespace kav::qt
