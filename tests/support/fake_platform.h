#pragma once
// The scripted fake platform: answers are queued by the test, every call is
// recorded, timers fire only when the test says so. Installed for a test's scope
// with platform::ScopedPlatform (FakePlatform does that itself).

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace kav::test {

class FakePlatform : public platform::Platform {
 public:
  FakePlatform();
  ~FakePlatform() override;

  // --- scripting ---
  // Answers for the next message boxes, in order; when the queue is empty an OK
  // box answers Ok and a question answers Cancel (the harmless answer).
  void queueAnswer(platform::Answer answer) { m_answers.push_back(answer); }
  // Results of the next file prompts (nothing = cancelled).
  void queueFile(std::optional<std::string> path) { m_files.push_back(std::move(path)); }
  // Handlers for the next dialogs; with none queued a dialog is cancelled.
  using DialogHandler = std::function<int(platform::DialogModel&)>;
  void queueDialog(DialogHandler handler) { m_dialogs.push_back(std::move(handler)); }
  void setTick(std::uint64_t ms) { m_tick = ms; }
  // Programs are recorded and, when this is set, really started (through
  // platform::spawnProgram) so that a test can see what they do.
  bool spawnPrograms = false;
  // Fires a running timer once; false when no such timer runs.
  bool fireTimer(int id);
  // Closes every detached message box still open (as the user would), in the
  // order they were shown. The destructor closes what a test left open.
  void closeDetachedMessages();
  int openDetachedMessages() const { return static_cast<int>(m_detached.size()); }

  // --- records ---
  // Every message box, detached ones included, in the order shown.
  std::vector<platform::MessageBoxRequest> messages;
  std::vector<platform::FilePromptRequest> filePrompts;
  std::vector<std::string> dialogs; // resource names, in order
  std::vector<platform::ProgramRequest> programs;
  std::map<int, int> timers; // running timer id -> period
  std::map<std::string, std::string> settings;
  // Every status window opened, with each line it was given.
  struct StatusWindowRecord {
    std::string resourceName;
    std::string title;
    std::vector<std::string> lines;
    // Each progress figure given, as (done, total).
    std::vector<std::pair<int, int>> progress;
    bool open = true;
  };
  std::vector<StatusWindowRecord> statusWindows;
  // Settings writes fail while set (a store that cannot be opened).
  bool settingsUnavailable = false;
  // The fault handler installed (never a real one: the test process keeps its
  // signals), and the folder untitled pages are saved in ("" the working one).
  platform::FaultHandler faultHandler = nullptr;
  std::string programDir;
  // What waitingForUser answers (a modal box the test pretends is open).
  bool waitingForUserNow = false;

  // Just the texts of the recorded message boxes, in order.
  std::vector<std::string> messageTexts() const;

  // --- platform::Platform ---
  platform::Answer messageBox(const platform::MessageBoxRequest& request) override;
  void showMessageDetached(const platform::MessageBoxRequest& request,
                           std::function<void()> closed) override;
  std::optional<std::string> filePrompt(const platform::FilePromptRequest& request) override;
  int runDialog(platform::DialogModel& model) override;
  std::unique_ptr<platform::StatusDisplay> openStatusWindow(std::string_view resourceName,
                                                            std::string_view title) override;
  void startTimer(int id, int periodMs, platform::TimerCallback callback) override;
  void stopTimer(int id) override;
  bool startProgram(const platform::ProgramRequest& request) override;
  std::optional<std::string> readSetting(std::string_view key) override;
  bool writeSetting(std::string_view key, std::string_view value) override;
  std::uint64_t tickMs() override { return m_tick; }
  bool installFaultHandler(platform::FaultHandler handler) override {
    faultHandler = handler;
    return true;
  }
  void removeFaultHandler() override { faultHandler = nullptr; }
  std::string programFolder() override { return programDir; }
  bool waitingForUser() override { return waitingForUserNow; }

  // --- what an outside program driving the editor must respect ---
  // What interfaceBusy answers (a popup menu the test pretends is open).
  bool interfaceBusyNow = false;
  // The dialogs whose handler is running (innermost last), and those ended
  // through pressDialogOk, in order.
  std::vector<std::string> openDialogs;
  std::vector<std::string> dialogsPressedOk;
  bool interfaceBusy() override { return interfaceBusyNow; }
  bool pressDialogOk(std::string_view resourceName) override;

  // --- tool windows ---
  bool toolWindowsOk = true;    // what toolWindowsAvailable answers
  bool toolWindowResult = true; // what showToolWindow answers
  std::vector<std::string> toolWindows; // resource names shown, in order
  bool toolWindowsAvailable() override { return toolWindowsOk; }
  bool showToolWindow(platform::DialogModel& model) override {
    toolWindows.emplace_back(model.resourceName());
    return toolWindowResult;
  }

 private:
  std::deque<platform::Answer> m_answers;
  std::deque<std::optional<std::string>> m_files;
  std::deque<DialogHandler> m_dialogs;
  std::map<int, platform::TimerCallback> m_callbacks;
  std::vector<std::function<void()>> m_detached; // close callbacks of open boxes
  std::uint64_t m_tick = 0;
  std::optional<platform::ScopedPlatform> m_scope; // last: uninstalls first
};

} // namespace kav::test
