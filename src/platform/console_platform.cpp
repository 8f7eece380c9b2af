/*
 * Implements Platform for runs without a window. messageBox writes the caption and text to the
 * chosen stream and returns Ok or the configured question answer, prompts and dialogs return their
 * cancelled results, and settings, program starts and the clock go to the system helpers.
 */
#include "platform/console_platform.h"

#include <iostream>

namespace kav::platform {

ConsolePlatform::ConsolePlatform() : ConsolePlatform(std::cerr) {}

// Only a pointer to the stream is kept, so the stream must outlive the platform.
ConsolePlatform::ConsolePlatform(std::ostream& messages)
    : m_messages(&messages), m_settings(SettingsFile::defaultPath()) {}

Answer ConsolePlatform::messageBox(const MessageBoxRequest& request) {
  if (!request.caption.empty()) *m_messages << request.caption << ": ";
  *m_messages << request.text << '\n';
  switch (request.buttons) {
  case Buttons::Ok: return Answer::Ok;
  // A Yes/No box offers no Cancel, so a Cancel answer becomes No.
  case Buttons::YesNo: return m_questionAnswer == Answer::Cancel ? Answer::No : m_questionAnswer;
  case Buttons::YesNoCancel: return m_questionAnswer;
  }
  return Answer::Ok;
}

std::optional<std::string> ConsolePlatform::filePrompt(const FilePromptRequest&) {
  return std::nullopt;
}

int ConsolePlatform::runDialog(DialogModel&) {
  return kDialogCancel;
}

void ConsolePlatform::startTimer(int id, int, TimerCallback callback) {
  // The callback is only stored, replacing any earlier one of the same id; nothing in this class
  // calls it.
  m_timers[id] = std::move(callback);
}

void ConsolePlatform::stopTimer(int id) {
  m_timers.erase(id);
}

bool ConsolePlatform::startProgram(const ProgramRequest& request) {
  return spawnProgram(request);
}

std::optional<std::string> ConsolePlatform::readSetting(std::string_view key) {
  return m_settings.read(key);
}

bool ConsolePlatform::writeSetting(std::string_view key, std::string_view value) {
  return m_settings.write(key, value);
}

std::uint64_t ConsolePlatform::tickMs() {
  return monotonicMs();
}

} // namespace kav::platform
