#pragma once
// Everything the core asks of the user and of the operating system goes through
// this interface, so that the core runs headless: the Qt front end implements it
// for the editor, ConsolePlatform for kavtool, and the tests use a scripted fake.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kav::platform {

struct FaultInfo;
using FaultHandler = void (*)(const FaultInfo&);

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Yes, No, Cancel };

// Dialog end codes, as the dialog models and their callers use them.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

struct MessageBoxRequest {
  std::string text;
  std::string caption; // empty: the system's default caption
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
};

struct FilePromptRequest {
  bool save = false; // save prompt (asks before overwriting) or open prompt
  std::string title; // empty: the default title
  std::string filterDescription;
  std::string filterPattern; // e.g. "*.mis"; several separated by ';'
  std::string startName;     // proposed path or name
  std::string defaultExtension;
  // Further filters offered after the first one (such as all files).
  struct Filter {
    std::string description;
    std::string pattern;
  };
  std::vector<Filter> moreFilters;
};

// The one-line filter a file prompt shows, "Missions (*.mis)": the description
// and the patterns (';' becomes a blank). Descriptions usually name their
// patterns already ("Missions (*.mis)"); a trailing group of patterns in the
// description is replaced by the request's own, so that the patterns show
// once and the prompt filters by what the request says.
std::string promptFilter(std::string_view description, std::string_view patterns);

// The logic of one modal dialog: what it shows and what OK writes. The front end
// finds the widget for it by its resource name.
class DialogModel {
 public:
  virtual ~DialogModel() = default;
  virtual std::string_view resourceName() const = 0;
};

struct ProgramRequest {
  std::string program;           // name or path of the program
  std::vector<std::string> args; // passed as they stand, never through a shell
  bool wait = false;             // wait until it ends
};

using TimerCallback = std::function<void()>;

// A modeless window with one line of text that a long operation shows while it
// works; destroying the object closes the window.
class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;
  // Replaces the line and shows it at once (the operation does not return to
  // the event loop until it is done).
  virtual void setLine(std::string_view text) = 0;
  // Shows how far work of a known size has got: `done` of `total` steps. A
  // window that shows no figure ignores it.
  virtual void setProgress(int done, int total) {
    (void)done;
    (void)total;
  }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Modal message box; answers Ok for Buttons::Ok.
  virtual Answer messageBox(const MessageBoxRequest& request) = 0;
  // A message box that does not hold up the caller: it stays on top until the
  // user closes it, and `closed` runs then. The editor shows it from its event
  // loop once the current command has returned; where nothing can show it
  // later, it is shown at once (the default).
  virtual void showMessageDetached(const MessageBoxRequest& request, std::function<void()> closed) {
    messageBox(request);
    if (closed) closed();
  }
  // Open or save file prompt; nothing when the user cancels.
  virtual std::optional<std::string> filePrompt(const FilePromptRequest& request) = 0;
  // Runs a modal dialog and returns its end code (kDialogOk, kDialogCancel or the
  // dialog's own code).
  virtual int runDialog(DialogModel& model) = 0;

  // Opens a status window (`resourceName` finds its widget, `title` captions
  // it); nothing where no window can be shown, and the operation goes on
  // without one.
  virtual std::unique_ptr<StatusDisplay> openStatusWindow(std::string_view resourceName,
                                                          std::string_view title) {
    (void)resourceName, (void)title;
    return nullptr;
  }

  // Repeating timers, identified by the caller's number; starting an id again
  // replaces the earlier timer.
  virtual void startTimer(int id, int periodMs, TimerCallback callback) = 0;
  virtual void stopTimer(int id) = 0;

  // Starts an outside program; false when it could not be started (or, when
  // waiting, when it did not end normally).
  virtual bool startProgram(const ProgramRequest& request) = 0;

  // The per-user settings store (keys like "Software/ZEL/Kavpro/Autosave").
  virtual std::optional<std::string> readSetting(std::string_view key) = 0;
  virtual bool writeSetting(std::string_view key, std::string_view value) = 0;

  // Monotonic milliseconds.
  virtual std::uint64_t tickMs() = 0;

  // --- tool windows: windows that stay open beside the editor ---
  // Whether this platform can show them at all (a headless one cannot).
  virtual bool toolWindowsAvailable() { return false; }
  // Shows the window of `model` (found by its resource name): created on first
  // use, else brought to the front and restored when minimised. False when it
  // cannot be created. The model outlives the window.
  virtual bool showToolWindow(DialogModel& model) {
    (void)model;
    return false;
  }
  // True while a modal message box, prompt or dialog waits for the user: a
  // command is halfway through, and timers that fire meanwhile must not take
  // the documents as they stand.
  virtual bool waitingForUser() { return false; }

  // --- what an outside program driving the editor (AI Link) must respect ---
  // True while the user interface is in the middle of something a request
  // from outside must not cut into: a popup menu is open, the main window
  // takes no input, or a status window shows that an operation is working.
  virtual bool interfaceBusy() { return false; }
  // Ends the open dialog of that resource name as its OK button does; false
  // when none is open.
  virtual bool pressDialogOk(std::string_view resourceName) {
    (void)resourceName;
    return false;
  }

  // --- crash rescue ---
  // Makes `handler` the process's handler for unhandled faults (platform/fault.h);
  // false when this platform installs none (the default: tools and tests must
  // not take over the process's signals).
  virtual bool installFaultHandler(FaultHandler handler) {
    (void)handler;
    return false;
  }
  virtual void removeFaultHandler() {}
  // The folder, ending with "/", where files of a mission never saved are
  // kept: the program's folder, or the user's data folder where that may not
  // be written ("" is the working directory).
  virtual std::string programFolder();
};

// The process-wide platform. Start-up installs the real one; tests install the
// fake with ScopedPlatform. Never null: a console platform stands in until then.
Platform& host();
void setHost(Platform* platform);

class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& platform);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* m_previous;
};

// Convenience for the common case: an OK box with a text and an optional caption.
void showMessage(std::string_view text, std::string_view caption = {});
Answer ask(std::string_view text, std::string_view caption, Buttons buttons,
           Icon icon = Icon::Question);

} // namespace kav::platform
