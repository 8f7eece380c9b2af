#pragma once
// The editor's platform: Qt message boxes, file dialogs and timers.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "platform/platform.h"
#include "platform/system.h"

class QTimer;

namespace kav::qt {

// Builds and runs the widget of one dialog model; returns its end code.
using DialogRunner = std::function<int(platform::DialogModel&, QWidget* parent)>;
// Creates the window of one tool-window model (shown by the caller); null
// when it cannot be created.
using ToolWindowFactory = std::function<QWidget*(platform::DialogModel&, QWidget* owner)>;

// Marks a dialog's window with its model's resource name, so that
// pressDialogOk finds it.
void markDialog(QWidget& window, const platform::DialogModel& model);

class QtPlatform : public platform::Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;

  // Message boxes and dialogs are owned by this window once it exists.
  void setOwner(QWidget* owner) { m_owner = owner; }
  // The widget for dialogs of one resource name.
  void registerDialog(std::string resourceName, DialogRunner runner);
  // The window for tool windows of one resource name.
  void registerToolWindow(std::string resourceName, ToolWindowFactory factory);
  // The open window of a tool-window model, or null.
  QWidget* toolWindow(const platform::DialogModel& model) const;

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
  std::uint64_t tickMs() override;
  bool toolWindowsAvailable() override { return true; }
  bool showToolWindow(platform::DialogModel& model) override;
  // The editor is the one program whose faults the crash rescue takes over.
  bool waitingForUser() override { return m_modalDepth > 0; }
  bool installFaultHandler(platform::FaultHandler handler) override;
  void removeFaultHandler() override;
  bool interfaceBusy() override;
  bool pressDialogOk(std::string_view resourceName) override;

 private:
  QPointer<QWidget> m_owner;
  std::map<int, QTimer*> m_timers;
  std::map<std::string, DialogRunner, std::less<>> m_dialogs;
  std::map<std::string, ToolWindowFactory, std::less<>> m_toolFactories;
  std::map<const platform::DialogModel*, QPointer<QWidget>> m_toolWindows;
  platform::SettingsFile m_settings;
  int m_modalDepth = 0; // modal boxes, prompts and dialogs running
  int m_statusWindows = 0; // status windows open (an operation is working)
};

} // namespace kav::qt
