#pragma once
// The status window that long operations show: a modeless window with one line
// of text, open for as long as the object lives. Its resource name and title
// are texts of "Dialog Message" ("STATUSDIALOG", "STATUS").

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kav::dialogs {

class StatusWindow {
 public:
  // Opens the window through the platform; without one the operation goes on
  // unseen.
  StatusWindow();
  ~StatusWindow();
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;

  void setLine(std::string_view text);
  const std::string& line() const { return m_line; }
  // The progress figure of work of a known size: `done` of `total` steps,
  // kept within 0..total (a total below 1 shows nothing).
  void setProgress(int done, int total);

  // The window's resource name and title, as the platform is given them.
  static std::string resourceName();
  static std::string title();

 private:
  std::unique_ptr<platform::StatusDisplay> m_display;
  std::string m_line;
};

} // namespace kav::dialogs
