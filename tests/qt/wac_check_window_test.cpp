// The WAC checker window: what it shows after a check, following the selected
// finding, "Check again" and "Close", and a second menu choice while it is
// minimised.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeView>
#include <deque>
#include <memory>

#include "mission/document.h"
#include "qt/qt_platform.h"
#include "qt/wac_check_window.h"
#include "support/sandbox.h"

namespace kav::qt {
namespace {

using tools::wac::CheckerWindow;

// The editor's platform with the file prompt answered by the test.
class ScriptedPlatform : public QtPlatform {
 public:
  // Paths handed out one per file prompt, front first.
  std::deque<std::string> files;
  // Each prompt takes the next queued path. When the queue is empty, the prompt returns no answer.
  std::optional<std::string> filePrompt(const platform::FilePromptRequest&) override {
    if (files.empty()) return std::nullopt;
    std::string f = files.front();
    files.pop_front();
    return f;
  }
};

// Returns the display data of one cell of the finding list as text.
QString cell(QTreeView* list, int row, int column) {
  return list->model()->index(row, column).data().toString();
}

// Runs the pending deferred deletions, so that windows which were scheduled with deleteLater when
// closed are actually gone before the checks that follow.
void deletePendingWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WacCheckWindow, ShowsTheFindingsAndFollowsTheSelection) {
  test::Sandbox sandbox;
  ScriptedPlatform qt;
  registerWacCheckWindow(qt);
  auto doc = std::make_unique<mission::MissionDocument>();
  // The model reads the mission through this callback. The document is empty, so there are no
  // objects, and the second line reports that SSNs and teleport targets are not checked.
  CheckerWindow model([&]() -> const mission::MissionDocument* { return doc.get(); });

  // showToolWindow makes the window for the model, and toolWindow looks it up again for the
  // checks.
  ASSERT_TRUE(qt.showToolWindow(model));
  auto* window = qobject_cast<WacCheckWindow*>(qt.toolWindow(model));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "WAC Check");
  EXPECT_EQ(window->size(), QSize(920, 640));

  sandbox.write("harbour.wac", "win(1)\r\nxyzzy\r\nmusic(1)\r\nsquadclear\r\n");
  model.check((sandbox / "harbour.wac").string());
  EXPECT_EQ(window->windowTitle(), "WAC Check - harbour.wac");
  EXPECT_EQ(window->firstLine()->text(), "1 error, 2 warnings, 0 notes");
  EXPECT_TRUE(window->firstLine()->font().bold());
  // An error count turns the first line bold and red. When nothing is found, as shown further
  // down, the colour changes to green.
  EXPECT_TRUE(window->firstLine()->styleSheet().contains("#c62828", Qt::CaseInsensitive));
  EXPECT_EQ(window->secondLine()->text(), "Game: KEEL.  Map: Kav has no objects open, so SSNs "
                                          "and teleport targets are not checked.");

  QTreeView* list = window->list();
  ASSERT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Line");
  EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Kind");
  EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), "Message");
  EXPECT_EQ(list->columnWidth(0), 60);
  EXPECT_EQ(list->columnWidth(1), 76);
  EXPECT_EQ(list->columnWidth(2), 700);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(cell(list, 0, 0), "2");
  EXPECT_EQ(cell(list, 0, 1), "error");
  EXPECT_EQ(cell(list, 2, 2), "squadclear does nothing in Tideline.");

  // The first finding is selected and shown.
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_TRUE(window->details()->isReadOnly());
  EXPECT_EQ(window->details()->toPlainText(),
            "Line 2, error:\n'xyzzy' is not a command, keyword or variable, so it's skipped.\n\n"
            "The game's own compiler message: Unknown 'xyzzy'");
  EXPECT_TRUE(window->source()->isReadOnly());
  // The source pane selects the finding's own line, shown with a marker and its line number.
  EXPECT_EQ(window->source()->textCursor().selectedText(), ">    2  xyzzy");

  // Making row 2 current updates model.selected() as well as the details and source panes, all
  // from the same selection.
  list->setCurrentIndex(list->model()->index(2, 0));
  EXPECT_EQ(model.selected(), 2);
  EXPECT_TRUE(window->details()->toPlainText().startsWith("Line 4, warning:\n"));
  EXPECT_EQ(window->source()->textCursor().selectedText(), ">    4  squadclear");

  // "Check again" reads the file again.
  sandbox.write("harbour.wac", "win(1)\r\n");
  // The file has been rewritten to contain only win(1), so the new check clears the list and
  // empties the source pane.
  window->checkAgainButton()->click();
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_EQ(window->firstLine()->text(), "No problems found");
  EXPECT_TRUE(window->firstLine()->styleSheet().contains("#2e7d32", Qt::CaseInsensitive));
  EXPECT_EQ(window->details()->toPlainText(), "No problems found in harbour.wac.");
  EXPECT_EQ(window->source()->toPlainText(), "");

  // "Close" ends the window; the next choice makes a new one.
  window->closeButton()->click();
  deletePendingWindows();
  EXPECT_EQ(qt.toolWindow(model), nullptr);
  // Closing the window removes it as the model's listener. A later showToolWindow then builds a
  // new window, whose title still names the last file the model checked.
  EXPECT_EQ(model.listener(), nullptr);
  ASSERT_TRUE(qt.showToolWindow(model));
  ASSERT_NE(qt.toolWindow(model), nullptr);
  EXPECT_EQ(qt.toolWindow(model)->windowTitle(), "WAC Check - harbour.wac");
  qt.toolWindow(model)->close();
  deletePendingWindows();
}

TEST(WacCheckWindow, MenuChoiceRestoresAMinimisedWindowAndChecksTheNewFile) {
  test::Sandbox sandbox;
  ScriptedPlatform qt;
  registerWacCheckWindow(qt);
  // chooseAndCheck asks for the file through the installed platform, so the ScriptedPlatform must
  // be the one in place. The first call gets first.wac and the second call gets second.wac.
  platform::ScopedPlatform installed(qt);
  auto doc = std::make_unique<mission::MissionDocument>();
  tools::wac::Checker checker([&]() -> const mission::MissionDocument* { return doc.get(); });

  sandbox.write("first.wac", "xyzzy\r\n");
  sandbox.write("second.wac", "music(1)\r\n");
  qt.files = {(sandbox / "first.wac").string(), (sandbox / "second.wac").string()};

  checker.chooseAndCheck();
  QWidget* window = qt.toolWindow(checker.window());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "WAC Check - first.wac");

  window->setWindowState(window->windowState() | Qt::WindowMinimized);
  ASSERT_TRUE(window->isMinimized());
  checker.chooseAndCheck();
  // The second choice reuses the minimised window instead of making another one, restores it and
  // shows the new file's findings.
  EXPECT_EQ(qt.toolWindow(checker.window()), window); // the same window
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(window->windowTitle(), "WAC Check - second.wac");
  EXPECT_EQ(static_cast<WacCheckWindow*>(window)->firstLine()->text(),
            "0 errors, 1 warning, 0 notes");
  window->close();
  deletePendingWindows();
}

// Text that is valid UTF-8 is decoded as UTF-8. A lone 0xE9 byte is not valid UTF-8, so that line
// is read as Latin-1 instead.
TEST(WacCheckWindow, ScriptTextThatIsNotUtf8) {
  EXPECT_EQ(scriptText("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_EQ(scriptText("caf\xE9"), QString::fromLatin1("caf\xE9"));
}

} // namespace
} // namespace kav::qt
