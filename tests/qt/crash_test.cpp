/*
 * Checks the editor's crash path end to end and some crash-related window pieces. The first test
 * copies the real editor binary into a sandbox and starts it in a child process, with a fault
 * forced through an environment variable. It then checks the exit code, the single .dmp report
 * beside the binary, the _crash copies beside the mission, and the text the separate message
 * process writes to a file. runProgram does the fork, exec and timed wait, and itemCount parses a
 * mission so that the copy can be compared with the original. The other tests run in process: the
 * crash message box's form, a modal box counting as waiting for the user, and the autosave entry
 * of the File menu.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/maptile.h"
#include "mission/mis_format.h"
#include "qt/crash_message.h"
#include "qt/main_window.h"
#include "qt/qt_platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "tools/autosave.h"

// The process environment, read by runProgram so that the child inherits everything the test
// process has.
extern char** environ;

namespace kav::qt {
namespace {

namespace fs = std::filesystem;

// What a parent sees of the editor's exit code 0xDEAD: its low byte.
constexpr int kSeenExitCode = 0xDEAD & 0xFF;

// With exited false and code -1, the program could not be started or was killed at the deadline;
// after a signal, code holds the negated signal number.
struct ProgramEnd {
  bool exited = false;
  int code = -1;
};

// Starts `program` with `args` in `folder` with the environment changed by
// `env`, and waits up to three minutes for it to end (a sanitizer build on a
// busy machine starts slowly).
ProgramEnd runProgram(const fs::path& program, const std::vector<std::string>& args,
                      const fs::path& folder, const std::map<std::string, std::string>& env) {
  // Names are map keys, so each variable appears once and an override in env replaces the
  // inherited value; an inherited entry without '=' is dropped.
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : env) all[k] = v;
  std::vector<std::string> envText;
  for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
  std::vector<std::string> argText{program.string()};
  argText.insert(argText.end(), args.begin(), args.end());
  // The argv and envp pointers point into the strings of argText and envText, so those vectors
  // must stay alive and unchanged until execve.
  std::vector<char*> argv, envp;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  // In the child, _exit ends the process without running the parent's atexit handlers or flushing
  // its copied stdio buffers: 126 means the folder could not be entered, and 127 means execve
  // failed.
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ProgramEnd run;
  if (pid < 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  int status = 0;
  // Polls every 50 ms instead of blocking, so the deadline can be enforced: at most 180 s / 50 ms
  // = 3600 checks.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // The child is reaped after SIGKILL so that no zombie is left; the result keeps exited false
      // and code -1.
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  run.exited = WIFEXITED(status);
  // A child killed by SIGSEGV, for example, gives code -11.
  run.code = run.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

int itemCount(const fs::path& mission) {
  auto document = std::make_unique<mission::MissionDocument>();
  // Gives -1 when the file does not parse.
  if (!mission::parseMission(*document, test::readFile(mission), mission::PageRole::Other, nullptr))
    return -1;
  return document->itemCount();
}

// A real editor on the sample game faults for real: the crash copies, the
// report and the message (from the separate message process) are all there.
TEST(EditorCrash, ARealFaultLeavesTheCopiesTheReportAndTheMessage) {
  ASSERT_TRUE(fs::exists(test::sampleGameDir() / "missions" / "sample_small.mis"));
  struct Case {
    const char* fault;
    bool saved;
  };
  // In "segv" the emergency save succeeds and a .til is written; in "fault-in-save" the save
  // itself faults, and the message must report the failure instead.
  for (const Case c : {Case{"segv", true}, Case{"fault-in-save", false}}) {
    SCOPED_TRACE(c.fault);
    test::Sandbox sandbox;
    // The program's folder is where the report goes: a copy of the editor of
    // its own, so that the build directory stays clean.
    fs::create_directories(sandbox / "bin");
    const fs::path editor = sandbox / "bin" / "kav";
    fs::copy_file(KAV_EDITOR_BINARY, editor);
    const fs::path game = sandbox / "game";
    fs::create_directories(game / "missions");
    for (const auto& e : fs::directory_iterator(test::sampleGameDir()))
      if (e.path().extension() == ".pff") fs::create_symlink(e.path(), game / e.path().filename());
    fs::copy_file(test::sampleGameDir() / "missions" / "sample_small.mis",
                  game / "missions" / "sample_small.mis");
    const fs::path messageFile = sandbox / "message.txt";

    // The editor starts in the game folder, so the relative mission path resolves there; the XDG
    // folders point into the sandbox, so settings and runtime files stay out of the user's home.
    const ProgramEnd run = runProgram(editor, {"/mission", "missions/sample_small"}, game,
                                      {{"QT_QPA_PLATFORM", "offscreen"},
                                       {"KAV_TEST_FAULT", c.fault},
                                       {"KAV_CRASH_MESSAGE_FILE", messageFile.string()},
                                       {"XDG_CONFIG_HOME", (sandbox / "config").string()},
                                       {"XDG_DATA_HOME", (sandbox / "data").string()},
                                       {"XDG_RUNTIME_DIR", sandbox.path().string()}});
    ASSERT_TRUE(run.exited) << run.code;
    // 0xDEAD & 0xFF is 0xAD, so the parent expects 173.
    EXPECT_EQ(run.code, kSeenExitCode);

    // The report, in the program's folder.
    std::vector<fs::path> reports;
    for (const auto& e : fs::directory_iterator(sandbox / "bin"))
      if (e.path().extension() == ".dmp") reports.push_back(e.path());
    // Exactly one report must be written, so that reports[0] names the file the message refers to.
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = test::readFile(reports[0]);
    EXPECT_NE(report.find("Signal 11 (SIGSEGV)"), std::string::npos);
    EXPECT_NE(report.find("Program " + editor.string()), std::string::npos);

    // The crash copies beside the mission, which itself is untouched.
    const fs::path copy = game / "missions" / "sample_small_crash.mis";
    EXPECT_EQ(test::readFile(game / "missions" / "sample_small.mis"),
              test::readFile(test::sampleGameDir() / "missions" / "sample_small.mis"));
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(itemCount(copy), itemCount(game / "missions" / "sample_small.mis"));
    if (c.saved) {
      const auto tiles =
          gamedata::decodeTil(test::readBytes(game / "missions" / "sample_small_crash.til"));
      ASSERT_TRUE(tiles);
      EXPECT_FALSE(tiles->empty());
    }

    // The message process outlives the editor: wait for what it shows.
    for (int i = 0; i < 1200 && !fs::exists(messageFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(messageFile));
    const std::string message = test::readFile(messageFile);
    const std::string head = "Kavpro has crashed\nKav has crashed - sorry.\r\n\r\nCrash file "
                             "(please send it to the ZEL team):\r\n" +
                             reports[0].string();
    // Only the start of the message must match exactly; the title is followed by a plain newline,
    // and the body uses \r\n.
    EXPECT_EQ(message.substr(0, head.size()), head);
    const std::string tail = c.saved ? "Your map was saved to:\r\n" + copy.string()
                                     : std::string("The emergency save failed.");
    EXPECT_NE(message.find(tail), std::string::npos) << message;
  }
}

TEST(EditorCrash, TheMessageBoxStaysOnTopWithPlainLineBreaks) {
  auto box = makeCrashMessageBox("Kavpro has crashed",
                                 "Kav has crashed - sorry.\r\n\r\nNo crash file could be written.");
  EXPECT_EQ(box->windowTitle(), "Kavpro has crashed");
  // The box shows the body with each \r\n turned into \n.
  EXPECT_EQ(box->text(), "Kav has crashed - sorry.\n\nNo crash file could be written.");
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Without a parent the box is a window of its own.
  EXPECT_EQ(box->parent(), nullptr);
}

TEST(EditorCrash, AModalBoxCountsAsWaitingForTheUser) {
  QtPlatform platform;
  bool waiting = false;
  // Queued before messageBox enters its modal loop, so it runs inside that loop; closing the box
  // ends the call.
  QTimer::singleShot(0, [&] {
    waiting = platform.waitingForUser();
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  platform.messageBox(
      {"Still there?", "Kav", kav::platform::Buttons::Ok, kav::platform::Icon::None});
  EXPECT_TRUE(waiting);
  // Once the box has returned, the platform no longer counts as waiting.
  EXPECT_FALSE(platform.waitingForUser());
}

TEST(EditorCrash, TheAutosaveEntrySitsInTheFileMenuAndFlips) {
  test::Sandbox sandbox;
  sandbox.enter();
  test::FakePlatform fake;
  shell::Application app;
  MainWindow window(app);
  ASSERT_TRUE(app.startup("", window));
  // The first menu of the bar is taken as File, and its fourth action as the autosave entry.
  QMenu* file = window.menuBar()->actions().front()->menu();
  ASSERT_GT(file->actions().size(), 3);
  QAction* entry = file->actions()[3];
  EXPECT_EQ(entry, window.findAction(shell::cmd::AutosaveToggle));
  EXPECT_EQ(entry->text(), "&Autosave every 5 minutes");
  EXPECT_TRUE(entry->isCheckable());
  // After startup, autosave is on.
  EXPECT_TRUE(entry->isChecked());
  entry->trigger();
  EXPECT_FALSE(entry->isChecked());
  // Turning the entry off writes "0" under the autosave key through the fake platform's settings.
  EXPECT_EQ(fake.settings.at(std::string(tools::kAutosaveSettingKey)), "0");
  app.shutdown();
}

} // namespace
} // namespace kav::qt
