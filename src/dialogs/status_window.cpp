/*
 * Opens the platform's status window on construction and passes line and progress updates to it
 * while the object lives; without a display the line is still kept for line().
 */
#include "dialogs/status_window.h"

#include <algorithm>

#include "text/textbin.h"

namespace kav::dialogs {

std::string StatusWindow::resourceName() {
  return text::displayText("Dialog Message", "STATUSDIALOG");
}

std::string StatusWindow::title() {
  return text::displayText("Dialog Message", "STATUS");
}

StatusWindow::StatusWindow()
    : m_display(platform::host().openStatusWindow(resourceName(), title())) {}

StatusWindow::~StatusWindow() = default;

void StatusWindow::setProgress(int done, int total) {
  // A total below 1 leaves no range to clamp into, so nothing is shown; otherwise done is clamped,
  // e.g. 12 of 10 shows 10 of 10.
  if (total < 1 || !m_display) return;
  m_display->setProgress(std::clamp(done, 0, total), total);
}

void StatusWindow::setLine(std::string_view text) {
  m_line = std::string(text);
  if (m_display) m_display->setLine(m_line);
}

} // namespace kav::dialogs
