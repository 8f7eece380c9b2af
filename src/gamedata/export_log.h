#pragma once
// The export log: the text log that accompanies every binary mission export and
// is shown to the user afterwards. Warnings and errors are counted; each kind
// writes at most 100 lines, then one line saying its logging was discontinued.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kav::gamedata {

enum class LogLevel {
  Text = 0,       // the text and CR LF
  Warning = 1,    // "Warning: TEXT"
  Error = 2,      // "Error: TEXT"
  OutOfMemory = 3 // "OUT OF MEMORY: TEXT", then the log is closed
};

// Lines written per kind before "TOO MANY ...".
inline constexpr int kLogLineLimit = 100;

class ExportLog {
 public:
  ExportLog() = default;
  ~ExportLog();
  ExportLog(const ExportLog&) = delete;
  ExportLog& operator=(const ExportLog&) = delete;

  // Creates or truncates the log and resets both counts: 0, or -1 when the
  // file cannot be created (the remembered path is emptied then, and every
  // write is a no-op).
  int open(std::string_view path);
  // Nothing happens while no log is open. Line ends are CR LF; a lone LF
  // inside the text becomes CR LF too.
  void write(std::string_view text, LogLevel level = LogLevel::Text);
  void close();

  bool isOpen() const { return m_file != nullptr; }
  // The path of the last log opened; it stays after closing so that the log
  // can be read back and shown.
  const std::string& path() const { return m_path; }
  int errorCount() const { return m_errors; }
  int warningCount() const { return m_warnings; }

  // The whole remembered log as one text; nothing when no path is remembered
  // or the file cannot be read. When memory for the text cannot be had, says
  // so in a message box and returns nothing.
  std::optional<std::string> readBack();

  // Shows the "Export Log" dialog with the read-back text. Returns the
  // dialog's end code: OK when no error was logged, 0 otherwise.
  int show();

 private:
  void put(std::string_view text);

  std::FILE* m_file = nullptr;
  std::string m_path;
  int m_errors = 0;
  int m_warnings = 0;
};

// The program's export log.
ExportLog& exportLog();

// The "Export Log" dialog: one read-only multi-line text box and an OK button.
class ExportLogDialog : public platform::DialogModel {
 public:
  static constexpr int kTextControl = 1001;

  ExportLogDialog(std::string text, bool errorsLogged)
      : m_text(std::move(text)), m_errorsLogged(errorsLogged) {}
  std::string_view resourceName() const override { return "Export Log"; }

  // The text of control 1001.
  const std::string& text() const { return m_text; }
  // What the OK button ends the dialog with: OK when no error was logged,
  // 0 otherwise.
  int ok() const { return m_errorsLogged ? 0 : platform::kDialogOk; }

 private:
  std::string m_text;
  bool m_errorsLogged;
};

} // namespace kav::gamedata
