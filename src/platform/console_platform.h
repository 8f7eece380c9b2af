#pragma once
// The headless platform of kavtool: messages go to stderr, questions get a fixed
// answer, prompts and dialogs are cancelled, timers never fire.

#include <iosfwd>
#include <map>

#include "platform/platform.h"
#include "platform/system.h"

namespace kav::platform {

class ConsolePlatform : public Platform {
 public:
  ConsolePlatform();
  explicit ConsolePlatform(std::ostream& messages);

  // The answer given to Yes/No and Yes/No/Cancel questions (No by default:
  // a headless run never agrees to anything it was not told to do).
  void setQuestionAnswer(Answer answer) { m_questionAnswer = answer; }

  Answer messageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> filePrompt(const FilePromptRequest& request) override;
  int runDialog(DialogModel& model) override;
  void startTimer(int id, int periodMs, TimerCallback callback) override;
  void stopTimer(int id) override;
  bool startProgram(const ProgramRequest& request) override;
  std::optional<std::string> readSetting(std::string_view key) override;
  bool writeSetting(std::string_view key, std::string_view value) override;
  std::uint64_t tickMs() override;

 private:
  std::ostream* m_messages;
  Answer m_questionAnswer = Answer::No;
  std::map<int, TimerCallback> m_timers;
  SettingsFile m_settings;
};

} // namespace kav::platform
