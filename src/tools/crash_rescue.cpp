/*
 * Runs the crash rescue as a forward-only state machine held in g_state, with every path and
 * message kept in static buffers. rescueFromFault claims Idle to WritingReport and arms the
 * watchdog. It writes the report under sigsetjmp, so a fault there jumps back, then enters
 * EmergencySave, swaps RescuePlatform in as host and runs savePass with "_crash", number 0 and no
 * rotation. Every finishing step moves the state by compare-exchange, so only one of the finished
 * save, the watchdog or a fault in the save shows the message; the others wait or terminate.
 * installCrashRescue and removeCrashRescue set g_pages and the folder copy, and injectFault sets
 * the test modes read in tryReport and afterRescuedPage.
 */
#include "tools/crash_rescue.h"

#include <setjmp.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mission/document.h"
#include "platform/platform.h"

namespace kav::tools {
namespace {

// Set only by injectFault.
enum class TestMode : int { None, FaultInReport, FaultInSave, HangInSave };

std::atomic<int> g_state{static_cast<int>(RescueState::Idle)};
// The rescuing thread, which tells a fault inside the rescue apart from another thread's fault.
std::atomic<long> g_rescueThread{0};
// Null once removed; the handler loads it once.
std::atomic<PageSource*> g_pages{nullptr};
std::atomic<int> g_testMode{static_cast<int>(TestMode::None)};

// Everything the handler writes lives here, never on the heap.
char g_programFolder[4096];
char g_tryPath[4600];    // the report being written
char g_reportPath[4600]; // the report written (absolute), empty when none
char g_firstPath[4600];  // the first crash copy (absolute), empty when none
char g_message[16384];
// Filled by sigsetjmp before the report is written; a fault in WritingReport jumps back here.
sigjmp_buf g_reportJump;

int* volatile g_nowhere = nullptr;

// A real fault, which the sanitizers must not turn into a report of their own.
__attribute__((no_sanitize("address", "undefined"), noinline)) void writeThroughNull() {
  *g_nowhere = 0xDEAD;
}

// Only one caller wins a given transition; it is false when the state has already moved elsewhere.
bool moveState(RescueState from, RescueState to) {
  int expected = static_cast<int>(from);
  return g_state.compare_exchange_strong(expected, static_cast<int>(to));
}

// While the emergency save runs, whatever the save wants to tell the user goes
// to stderr: the window system belongs to a thread that may be dead.
class RescuePlatform final : public platform::Platform {
 public:
  platform::Answer messageBox(const platform::MessageBoxRequest& request) override {
    std::string line =
        request.caption.empty() ? request.text : request.caption + ": " + request.text;
    line += '\n';
    ssize_t ignored = ::write(2, line.data(), line.size());
    (void)ignored;
    // Ok-only boxes answer Ok and any question answers Cancel, so nothing waits on a user.
    return request.buttons == platform::Buttons::Ok ? platform::Answer::Ok
                                                    : platform::Answer::Cancel;
  }
  std::optional<std::string> filePrompt(const platform::FilePromptRequest&) override {
    return std::nullopt;
  }
  int runDialog(platform::DialogModel&) override { return platform::kDialogCancel; }
  void startTimer(int, int, platform::TimerCallback) override {}
  void stopTimer(int) override {}
  bool startProgram(const platform::ProgramRequest&) override { return false; }
  std::optional<std::string> readSetting(std::string_view) override { return std::nullopt; }
  bool writeSetting(std::string_view, std::string_view) override { return false; }
  std::uint64_t tickMs() override { return 0; }
  // The copy taken at install time, never the pages' own call.
  std::string programFolder() override { return g_programFolder; }
};

RescuePlatform g_rescuePlatform;

// A relative path gets the working directory and "/" in front: "Kav_crash_x.dmp" in "/work"
// becomes "/work/Kav_crash_x.dmp".
void absolutePath(char* buffer, std::size_t capacity, const char* path) {
  platform::FixedText out(buffer, capacity);
  if (path[0] != '\0' && path[0] != '/') {
    const char* cwd = platform::workingDirectory();
    if (cwd[0] != '\0') out.add(cwd).add("/");
  }
  out.add(path);
}

// Composes into g_message, shows it and ends the process; it never returns.
[[noreturn]] void endWithMessage(int saveResult) {
  platform::FixedText message(g_message, sizeof g_message);
  composeCrashMessage(message, g_reportPath, saveResult, g_firstPath);
  platform::showCrashMessage(kCrashCaption, message.c_str());
  platform::terminateProcess(kCrashExitCode);
}

// The rescue took too long (a lock held by the faulting code, a dead drive):
// whatever it had not finished counts as failed.
void onRescueTimeout() {
  // Whichever step the timeout interrupts counts as failed. When the save has already moved to
  // MessageShown, the process simply ends.
  if (moveState(RescueState::WritingReport, RescueState::MessageShown) ||
      moveState(RescueState::EmergencySave, RescueState::MessageShown))
    endWithMessage(-1);
  platform::terminateProcess(kCrashExitCode);
}

bool tryReport(const char* folder, const platform::FaultInfo& info,
               const platform::LocalTime& time) {
  // The name stays in g_tryPath so the jump after a fault can delete the partial file.
  platform::FixedText path(g_tryPath, sizeof g_tryPath);
  composeReportName(path, folder, time);
  if (path.cut() || !platform::writeCrashReport(g_tryPath, info)) return false;
  // The test fault comes after the file is written but before g_reportPath is set.
  if (g_testMode.load() == static_cast<int>(TestMode::FaultInReport)) writeThroughNull();
  absolutePath(g_reportPath, sizeof g_reportPath, g_tryPath);
  return true;
}

void writeReport(const platform::FaultInfo& info, PageSource* pages) {
  const platform::LocalTime now = platform::localTimeNow();
  // The program folder is tried first. Only when that fails, and pages exist, does the folder of
  // page 0's copies come next.
  if (tryReport(g_programFolder, info, now) || !pages) return;
  // Then the folder of page 0's copies.
  mission::MissionDocument* document = pages->document(0);
  if (!document) return;
  char base[kMaxBasePath + 64];
  platform::FixedText text(base, sizeof base);
  if (!copyBase(text, document->general.path, g_programFolder, 0)) return;
  std::size_t folderEnd = 0;
  for (std::size_t i = 0; base[i] != '\0'; ++i)
    if (base[i] == '/' || base[i] == '\\') folderEnd = i + 1;
  // Cuts the base to its folder, "/maps/hill" to "/maps/". For an unsaved page that is the program
  // folder again.
  base[folderEnd] = '\0';
  tryReport(base, info, now);
}

void afterRescuedPage(int) {
  switch (static_cast<TestMode>(g_testMode.load())) {
  case TestMode::FaultInSave: writeThroughNull(); break;
  case TestMode::HangInSave: platform::waitForever();
  default: break;
  }
}

} // namespace

RescueState rescueState() {
  return static_cast<RescueState>(g_state.load());
}

bool installCrashRescue(PageSource& pages) {
  // A folder that does not fit is emptied, so reports go to the working directory instead.
  platform::FixedText folder(g_programFolder, sizeof g_programFolder);
  folder.add(pages.programFolder());
  if (folder.cut()) folder.clear(); // a cut folder would be another one
  g_pages.store(&pages);
  return platform::host().installFaultHandler(&rescueFromFault);
}

void removeCrashRescue(PageSource& pages) {
  PageSource* expected = &pages;
  // Only the pages installed last take the handler out.
  if (g_pages.compare_exchange_strong(expected, nullptr)) platform::host().removeFaultHandler();
}

void rescueFromFault(const platform::FaultInfo& info) {
  const auto state = static_cast<RescueState>(g_state.load());
  if (state != RescueState::Idle) {
    // The rescue already runs: on another thread it ends the process soon.
    if (g_rescueThread.load() != info.thread) platform::waitForever();
    switch (state) {
    case RescueState::WritingReport: siglongjmp(g_reportJump, 1);
    case RescueState::EmergencySave:
      // A fault in the save ends with a failed-save message, unless the watchdog already claimed
      // it.
      if (moveState(RescueState::EmergencySave, RescueState::MessageShown)) endWithMessage(-1);
      platform::terminateProcess(kCrashExitCode);
    default: platform::terminateProcess(kCrashExitCode);
    }
  }
  // Two threads faulting at once both see Idle; the loser of the exchange waits.
  if (!moveState(RescueState::Idle, RescueState::WritingReport)) platform::waitForever();
  g_rescueThread.store(info.thread);
  // Cleared so the message shows only what this rescue wrote.
  g_reportPath[0] = '\0';
  g_firstPath[0] = '\0';
  platform::armWatchdog(kRescueWatchdogSeconds, onRescueTimeout);
  PageSource* const pages = g_pages.load();

  // Saving the signal mask lets the jump back from a nested fault restore the mask of this point.
  if (sigsetjmp(g_reportJump, 1) == 0) {
    writeReport(info, pages);
  } else {
    // A fault while the report was written: the report is given up, the
    // missions are still saved.
    ::unlink(g_tryPath);
    g_reportPath[0] = '\0';
  }

  // From here on the work is ordinary code: the MIS writer and the tile writer.
  g_state.store(static_cast<int>(RescueState::EmergencySave));
  const bool hangTest = g_testMode.load() == static_cast<int>(TestMode::HangInSave);
  // The watchdog is rearmed, so the save gets its own full time; the hang test cuts it to one
  // second.
  platform::armWatchdog(hangTest ? 1 : kRescueWatchdogSeconds, onRescueTimeout);
  platform::setHost(&g_rescuePlatform);
  int result = 0;
  if (pages) {
    std::string first;
    // "_crash" with number 0 and no rotation leaves the autosave copies as they were.
    result = savePass(*pages, kCrashPart, 0, false, &first, afterRescuedPage);
    absolutePath(g_firstPath, sizeof g_firstPath, first.c_str());
  }
  if (!moveState(RescueState::EmergencySave, RescueState::MessageShown))
    platform::waitForever(); // the watchdog has ended it meanwhile
  endWithMessage(result);
}

// A saveResult of 1 or more means saved, below 0 means failed, and 0 means nothing to save. A null
// firstPath prints as empty.
void composeCrashMessage(platform::FixedText& out, const char* dumpPath, int saveResult,
                         const char* firstPath) {
  out.clear();
  out.add("Kav has crashed - sorry.\r\n\r\n");
  if (dumpPath && dumpPath[0] != '\0')
    out.add("Crash file (please send it to the ZEL team):\r\n").add(dumpPath);
  else
    out.add("No crash file could be written.");
  if (saveResult >= 1) {
    out.add("\r\n\r\nYour map was saved to:\r\n").add(firstPath ? firstPath : "");
    out.add("\r\n\r\nIt may be incomplete. Your autosaves are next to it as _autosave1/2/3.mis "
            "(1 = newest).");
  } else if (saveResult < 0) {
    out.add("\r\n\r\nThe emergency save failed. Use the _autosave1/2/3.mis copies next to your "
            "map (1 = newest).");
  } else {
    out.add("\r\n\r\nThere was nothing to save (empty map).");
  }
}

// Each field is zero-padded to its width, so month 3 is written as "03".
void composeReportName(platform::FixedText& out, const char* folder,
                       const platform::LocalTime& time) {
  out.clear();
  out.add(folder).add(kCrashReportPrefix).addDecimal(time.year, 4).add("-");
  out.addDecimal(time.month, 2).add("-").addDecimal(time.day, 2).add("_");
  out.addDecimal(time.hour, 2).add("-").addDecimal(time.minute, 2).add("-");
  out.addDecimal(time.second, 2).add(kCrashReportExtension);
}

bool injectFault(std::string_view mode) {
  TestMode test = TestMode::None;
  // "abort" aborts before any mode is stored. "segv" keeps None, and unknown text returns false
  // with no fault.
  if (mode == "abort") std::abort();
  if (mode == "fault-in-report")
    test = TestMode::FaultInReport;
  else if (mode == "fault-in-save")
    test = TestMode::FaultInSave;
  else if (mode == "hang-in-save")
    test = TestMode::HangInSave;
  else if (mode != "segv")
    return false;
  // Stored before the fault so the handler already sees the mode.
  g_testMode.store(static_cast<int>(test));
  writeThroughNull();
  return true;
}

} // namespace kav::tools
