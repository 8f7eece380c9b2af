/*
 * Implements the scripted platform. Queued answers, files and dialog handlers are used front
 * first, one per call, and every call is appended to a public record before it answers.
 * Construction installs the object as the current platform through m_scope, and destruction
 * uninstalls it after closing any detached message boxes still open. Status windows are small
 * objects that write back into statusWindows by index. Timers run only when fireTimer is called,
 * so a test drives time itself.
 */
#include "support/fake_platform.h"

#include "platform/system.h"

namespace kav::test {
namespace {

class FakeStatus : public platform::StatusDisplay {
 public:
  // Keeps an index rather than a pointer into statusWindows, because later openStatusWindow calls
  // can grow the vector and move its records; the FakePlatform must outlive this object.
  FakeStatus(FakePlatform& fake, std::size_t index) : m_fake(fake), m_index(index) {}
  // Closing the display marks its record closed but keeps its lines and progress for the test.
  ~FakeStatus() override { m_fake.statusWindows[m_index].open = false; }
  void setLine(std::string_view text) override {
    m_fake.statusWindows[m_index].lines.emplace_back(text);
  }
  void setProgress(int done, int total) override {
    m_fake.statusWindows[m_index].progress.emplace_back(done, total);
  }

 private:
  FakePlatform& m_fake;
  std::size_t m_index;
};

} // namespace

FakePlatform::FakePlatform() {
  m_scope.emplace(*this);
}

FakePlatform::~FakePlatform() {
  // Runs the close callbacks while this platform is still installed, before the scope uninstalls
  // it.
  closeDetachedMessages();
  m_scope.reset();
}

void FakePlatform::showMessageDetached(const platform::MessageBoxRequest& request,
                                       std::function<void()> closed) {
  messages.push_back(request);
  m_detached.push_back(std::move(closed));
}

void FakePlatform::closeDetachedMessages() {
  // Taking the list first means a callback that shows a new detached box adds it to an empty
  // m_detached rather than to the list being walked, and that box stays open until the next call.
  // clear() makes the moved-from vector certainly empty.
  auto open = std::move(m_detached);
  m_detached.clear();
  for (auto& closed : open)
    if (closed) closed();
}

std::vector<std::string> FakePlatform::messageTexts() const {
  std::vector<std::string> texts;
  for (const auto& m : messages) texts.push_back(m.text);
  return texts;
}

platform::Answer FakePlatform::messageBox(const platform::MessageBoxRequest& request) {
  messages.push_back(request);
  if (!m_answers.empty()) {
    auto a = m_answers.front();
    m_answers.pop_front();
    return a;
  }
  // With nothing queued, Ok buttons answer Ok, YesNo answers No, and any other button set answers
  // Cancel.
  return request.buttons == platform::Buttons::Ok      ? platform::Answer::Ok
         : request.buttons == platform::Buttons::YesNo ? platform::Answer::No
                                                       : platform::Answer::Cancel;
}

std::optional<std::string> FakePlatform::filePrompt(const platform::FilePromptRequest& request) {
  filePrompts.push_back(request);
  // An empty queue reads as a cancelled prompt, and so does a queued nullopt.
  if (m_files.empty()) return std::nullopt;
  auto f = std::move(m_files.front());
  m_files.pop_front();
  return f;
}

int FakePlatform::runDialog(platform::DialogModel& model) {
  // Recorded even when no handler is queued and the dialog is cancelled.
  dialogs.emplace_back(model.resourceName());
  if (m_dialogs.empty()) return platform::kDialogCancel;
  auto handler = std::move(m_dialogs.front());
  m_dialogs.pop_front();
  // Open while its handler runs, so that the handler can act as the user (or
  // a timer) would while the dialog waits.
  openDialogs.emplace_back(model.resourceName());
  const int code = handler(model);
  openDialogs.pop_back();
  return code;
}

// Succeeds only for a dialog whose handler is running right now, so a handler, or a timer it
// fires, can end its own dialog. Matching goes by resource name, outermost first.
bool FakePlatform::pressDialogOk(std::string_view resourceName) {
  for (const std::string& open : openDialogs)
    if (open == resourceName) {
      dialogsPressedOk.push_back(open);
      return true;
    }
  return false;
}

std::unique_ptr<platform::StatusDisplay> FakePlatform::openStatusWindow(
    std::string_view resourceName, std::string_view title) {
  statusWindows.push_back({std::string(resourceName), std::string(title), {}, {}, true});
  return std::make_unique<FakeStatus>(*this, statusWindows.size() - 1);
}

bool FakePlatform::fireTimer(int id) {
  auto it = m_callbacks.find(id);
  if (it == m_callbacks.end()) return false;
  // A copy, because the callback may call stopTimer or startTimer for its own id, which would
  // destroy or replace the stored function while it runs.
  auto callback = it->second; // the callback may stop or restart its own timer
  callback();
  return true;
}

void FakePlatform::startTimer(int id, int periodMs, platform::TimerCallback callback) {
  // Starting an id that already runs replaces its period and callback.
  timers[id] = periodMs;
  m_callbacks[id] = std::move(callback);
}

void FakePlatform::stopTimer(int id) {
  timers.erase(id);
  m_callbacks.erase(id);
}

bool FakePlatform::startProgram(const platform::ProgramRequest& request) {
  programs.push_back(request);
  // When spawning is off, the start is reported as a success without running anything.
  return spawnPrograms ? platform::spawnProgram(request) : true;
}

std::optional<std::string> FakePlatform::readSetting(std::string_view key) {
  // While settingsUnavailable is set, reads report nothing and writes fail, whatever settings
  // holds.
  if (settingsUnavailable) return std::nullopt;
  auto it = settings.find(std::string(key));
  if (it == settings.end()) return std::nullopt;
  return it->second;
}

bool FakePlatform::writeSetting(std::string_view key, std::string_view value) {
  if (settingsUnavailable) return false;
  settings[std::string(key)] = std::string(value);
  return true;
}

} // namespace kav::test
