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

class QtPlatform : public platform::Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;

  // Message boxes and dialogs are owned by this window once it exists.
  void setOwner(QWidget* owner) { m_owner = owner; }
  // The widget for dialogs of one resource name.
  void registerDialog(std::string resourceName, DialogRunner runner);

  platform::Answer messageBox(const platform::MessageBoxRequest& request) override;
  void showMessageDetached(const platform::MessageBoxRequest& request,
                           std::function<void()> closed) override;
  std::optional<std::string> filePrompt(const platform::FilePromptRequest& request) override;
  int runDialog(platform::DialogModel& model) override;
  void startTimer(int id, int periodMs, platform::TimerCallback callback) override;
  void stopTimer(int id) override;
  bool startProgram(const platform::ProgramRequest& request) override;
  std::optional<std::string> readSetting(std::string_view key) override;
  bool writeSetting(std::string_view key, std::string_view value) override;
  std::uint64_t tickMs() override;
  // The editor is the one program whose faults the crash rescue takes over.
  bool waitingForUser() override { return m_modalDepth > 0; }
  bool installFaultHandler(platform::FaultHandler handler) override;
  void removeFaultHandler() override;

 private:
  QPointer<QWidget> m_owner;
  std::map<int, QTimer*> m_timers;
  std::map<std::string, DialogRunner, std::less<>> m_dialogs;
  platform::SettingsFile m_settings;
  int m_modalDepth = 0; // modal boxes, prompts and dialogs running
};

} // namespace kav::qt
