#include <gtest/gtest.h>

#include <cstring>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include "qt/main_window.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/menus.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::qt {
namespace {

// Runs the application loop; a hang ends it with 99 after five seconds. The
// guard dies with the call, so it cannot end a later test's loop.
int execGuarded() {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(5000);
  return QApplication::exec();
}

TEST(MainWindow, StartsSwitchesPagesAndClosesTheLoop) {
  test::Sandbox sandbox;
  sandbox.enter();
  test::FakePlatform fake; // message boxes are answered by the script, not shown
  shell::Application app;
  MainWindow window(app);
  ASSERT_TRUE(app.startup("", window));

  const QString plain =
      QStringLiteral("TQKAV Bad Strforge String (MISSION_DESIGN) 2.60 - ZEL edition");
  EXPECT_EQ(window.windowTitle(), plain);

  // Every offered command is in the menus; the removed ones are not.
  for (const shell::MenuPopup& popup : shell::mainMenuOffered()) {
    for (const shell::MenuEntry& e : popup.entries) {
      if (e.command == 0) continue;
      EXPECT_NE(window.findAction(e.command), nullptr) << e.command;
    }
  }
  EXPECT_EQ(window.findAction(shell::cmd::WrapObjects), nullptr);
  EXPECT_EQ(window.findAction(shell::cmd::CharacterMapSave), nullptr);
  QStringList titles;
  for (QAction* a : window.menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "Tools", "&Page", "&Info"}));
  ASSERT_NE(window.mapContextMenuWidget(), nullptr);
  EXPECT_EQ(window.mapContextMenuWidget()->actions().size(), 14);

  // The map buffer is wider than the map window, in steps of 16.
  EXPECT_EQ(app.mapBuffer().width % 16, 0);
  EXPECT_GT(app.mapBuffer().width, window.mapClientSize().width);

  std::strcpy(app.page(1).document->general.path, "m02.mis");
  window.findAction(shell::cmd::Page2)->trigger();
  EXPECT_EQ(window.windowTitle(), plain + " - m02.mis");
  window.findAction(shell::cmd::Page1)->trigger();
  EXPECT_EQ(window.windowTitle(), plain);

  // Exit from the menu ends the message loop with 0.
  QTimer::singleShot(0, [&] { window.findAction(shell::cmd::Exit)->trigger(); });
  EXPECT_EQ(execGuarded(), 0);
  EXPECT_EQ(app.shutdown(), 0);
}

TEST(MainWindow, RecentMissionsGoBetweenTheFileMenusSeparators) {
  test::Sandbox sandbox;
  sandbox.enter();
  test::FakePlatform fake;
  shell::Application app;
  MainWindow window(app);
  ASSERT_TRUE(app.startup("", window));

  app.putRecent("/missions/a.mis");
  app.putRecent("/missions/b.mis");
  app.putRecent("/missions/a.mis"); // already listed: keeps its place
  QMenu* file = window.menuBar()->actions().front()->menu();
  auto texts = [&] {
    QStringList out;
    for (QAction* a : file->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
  };
  // The importers' entries follow Open; the recent missions still go after
  // the first separator.
  EXPECT_EQ(texts(), (QStringList{"&Clear", "&Open", "&Import Binary Mission (.bms)...",
                                  "&Autosave every 5 minutes",
                                  "Import &Ostara Project (.opj / .opz)...",
                                  "Save &As\tCtrl+A", "&Export Binary Mission",
                                  "&Save and Export\tCtrl+S", "Save and Export w/Stats", "-",
                                  "/missions/b.mis", "/missions/a.mis", "-", "AI &Link",
                                  "E&xit"}));
  EXPECT_EQ(window.findAction(shell::cmd::RecentFirst + 1)->text(), "/missions/a.mis");

  // Rebuilding replaces the entries rather than adding to them.
  app.setRecentMissions({"/missions/c.mis"});
  EXPECT_EQ(texts().size(), 14);
  EXPECT_EQ(window.findAction(shell::cmd::RecentFirst)->text(), "/missions/c.mis");
  EXPECT_EQ(window.findAction(shell::cmd::RecentFirst + 1), nullptr);
  app.shutdown();
}

// Logging off goes through the close sequence: a modified page is offered for
// saving, and Cancel keeps the session and the window.
TEST(MainWindow, LogOffRunsTheCloseSequence) {
  test::Sandbox sandbox;
  sandbox.enter();
  test::FakePlatform fake;
  shell::Application app;
  MainWindow window(app);
  ASSERT_TRUE(app.startup("", window));
  app.document().addItem(1000, 0, 0, 0);
  ASSERT_TRUE(app.currentPage().modified);
  fake.messages.clear();

  // Nobody may be asked: the work is kept, the session refused.
  EXPECT_FALSE(window.sessionEnding(false));
  EXPECT_TRUE(fake.messages.empty());

  // The user is asked and cancels.
  fake.queueAnswer(platform::Answer::Cancel);
  EXPECT_FALSE(window.sessionEnding(true));
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].buttons, platform::Buttons::YesNoCancel);

  // The user gives the edits up: the window goes and the loop ends with 0.
  fake.queueAnswer(platform::Answer::No);
  QTimer::singleShot(0, [&] { EXPECT_TRUE(window.sessionEnding(true)); });
  EXPECT_EQ(execGuarded(), 0);
  EXPECT_EQ(fake.messages.size(), 2u);
  EXPECT_EQ(app.shutdown(), 0);
}

} // namespace
} // namespace kav::qt

namespace {

// A window that closes the editor asks the application's loop to end; with no
// loop running, that request stays pending and every later modal dialog's
// loop would return at once. Running the application loop briefly after each
// test takes the request (and delivers what the test left queued), so each
// test starts as in a fresh process.
class EndPendingQuit : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
  }
};

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new EndPendingQuit);
  return RUN_ALL_TESTS();
}
