/*
 * Holds the model behind the checker window and the flow of the menu command that opens it.
 * check() takes a snapshot of the current page when the script path is a regular file, runs
 * checkScriptFile, keeps the script, its line starts and the findings, builds both summary lines
 * and tells the listener. details() and source() format whichever finding select() chose, reading
 * the state check() left. Checker asks once whether window services exist, prompts for a script
 * starting from a name derived from the mission's path, shows the window and only then checks the
 * chosen file.
 */
#include "tools/wac_checker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "mission/document.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kav::tools::wac {

CheckerWindow::CheckerWindow(PageSource page) : m_page(std::move(page)) {}

std::string CheckerWindow::title() const {
  if (!m_checked) return "WAC Check";
  return "WAC Check - " + m_fileName;
}

void CheckerWindow::check(const std::string& path) {
  // All state from the previous check is dropped first, so a failed read shows nothing of an older
  // script.
  m_path = path;
  m_fileName = std::string(platform::fileNamePart(path));
  m_checked = true;
  m_selected = -1;
  m_findings.clear();
  m_script.clear();
  m_lineStarts.clear();
  m_second.clear();

  std::optional<MapSnapshot> snapshot;
  std::error_code ec;
  // The page is only asked for when the path is a regular file, so an unreadable path takes no
  // snapshot.
  const bool readable = std::filesystem::is_regular_file(path, ec);
  if (readable) {
    if (const mission::MissionDocument* page = m_page ? m_page() : nullptr)
      snapshot = takeSnapshot(*page);
  }
  // The snapshot is local; its pointer serves this call and summaryMap below, both within its
  // lifetime.
  CheckResult result = checkScriptFile(path, snapshot ? &*snapshot : nullptr, m_arenaSizes);
  m_status = result.status;
  // A read failure leaves the second summary line empty; only the first line carries the error.
  if (m_status == CheckStatus::CannotRead) {
    m_first = {result.statusText, kColourErrors};
    return finish();
  }
  // Even when memory ran out the second line still names the map the check was measured against.
  m_second = summaryMap(snapshot ? &*snapshot : nullptr);
  if (m_status == CheckStatus::NoMemory) {
    m_first = {result.statusText, kColourErrors};
    return finish();
  }
  // Script, line starts and findings are kept only for a check that is Done.
  m_script = std::move(result.script);
  m_lineStarts = lineStarts(m_script);
  m_findings = std::move(result.findings);
  m_first = summaryCounts(m_findings);
  // The first finding is selected so details and source show something straight away.
  if (!m_findings.empty()) m_selected = 0;
  finish();
}

void CheckerWindow::checkAgain() {
  // Before any check there is no path, so nothing happens.
  if (m_checked) check(m_path);
}

void CheckerWindow::finish() {
  // Every path through check() ends here once; a missing listener is allowed.
  if (m_listener) m_listener->checkFinished();
}

void CheckerWindow::select(int index) {
  // -1 clears the selection; any other index outside the list is ignored and the selection stays.
  if (index < -1 || index >= static_cast<int>(m_findings.size())) return;
  m_selected = index;
}

namespace {

std::string_view cut(std::string_view s, std::size_t n) {
  return s.substr(0, std::min(s.size(), n));
}

} // namespace

std::string CheckerWindow::details() const {
  // Unchecked or failed checks give no details, since the first summary line already says why.
  if (!m_checked || m_status != CheckStatus::Done) return {};
  if (m_findings.empty()) return "No problems found in " + m_fileName + ".";
  if (m_selected < 0) return {};
  const FindingList::Entry f = m_findings[static_cast<std::size_t>(m_selected)];
  std::string s = "Line " + std::to_string(f.line) + ", " + std::string(kindName(f.kind)) + ":";
  s += "\r\n";
  s += cut(f.message, kMaxDetailsMessage);
  s += "\r\n\r\nThe game's own compiler message: ";
  if (f.gameMessage)
    s += cut(*f.gameMessage, kMaxDetailsGameMessage);
  else
    s += "(none for this finding)";
  return s;
}

CheckerWindow::Source CheckerWindow::source() const {
  Source out;
  // m_lineStarts is empty unless the check was Done, so a failed check shows no source.
  if (m_selected < 0 || m_lineStarts.empty()) return out;
  const int line = m_findings[static_cast<std::size_t>(m_selected)].line;
  const int lines = static_cast<int>(m_lineStarts.size());
  const int first = std::max(1, line - kSourceContext);
  const int last = std::min(lines, line + kSourceContext);
  // Lines stop being added once the text reaches kMaxSourceText; the resize below trims any
  // overshoot.
  for (int n = first; n <= last && out.text.size() < kMaxSourceText; ++n) {
    const std::size_t begin = m_lineStarts[static_cast<std::size_t>(n - 1)];
    // A line ends where the next one starts, or at the script's end, with its CR and LF bytes
    // stripped.
    std::size_t end = n < lines ? m_lineStarts[static_cast<std::size_t>(n)] : m_script.size();
    while (end > begin && (m_script[end - 1] == '\n' || m_script[end - 1] == '\r')) --end;
    char number[16];
    // The finding's line is marked with '>' and numbers are right-aligned in five columns, e.g. ">
    // 12  ".
    std::snprintf(number, sizeof number, "%c%5d  ", n == line ? '>' : ' ', n);
    if (!out.text.empty()) out.text += '\n';
    const std::size_t start = out.text.size();
    out.text += number;
    std::string text = m_script.substr(begin, end - begin);
    std::replace(text.begin(), text.end(), '\0', ' ');
    out.text += text;
    if (n == line) {
      // The selection covers the number prefix and the line text, not the '\n' before the next
      // line.
      out.selectionStart = start;
      out.selectionLength = out.text.size() - start;
    }
  }
  if (out.text.size() > kMaxSourceText) out.text.resize(kMaxSourceText);
  // After the text was cut the selection is clamped so it never reaches past the end.
  out.selectionStart = std::min(out.selectionStart, out.text.size());
  out.selectionLength = std::min(out.selectionLength, out.text.size() - out.selectionStart);
  return out;
}

// ------------------------------------------------------------------ menu

Checker::Checker(PageSource page) : m_page(page), m_window(page) {}

std::string Checker::proposedName(const std::string& missionPath) {
  // Whole paths: the prompt does not start in the editor's folder.
  std::error_code ec;
  // A mission never saved proposes "*.wac" in the current directory, or the bare pattern when that
  // directory cannot be found.
  if (missionPath.empty()) {
    const std::filesystem::path own = std::filesystem::current_path(ec);
    return ec ? std::string("*.wac") : (own / "*.wac").string();
  }
  // A script named after the mission with the wac extension is proposed when findFile locates it,
  // as a whole path if it can be made absolute.
  const std::string script = platform::setExtension(missionPath, "wac");
  if (auto found = platform::findFile(script)) {
    const std::filesystem::path whole = std::filesystem::absolute(*found, ec);
    return ec ? *found : whole.string();
  }
  // Otherwise the prompt starts at a "*.wac" pattern in the mission's folder; a mission path
  // without a folder uses ".".
  const std::string_view name = platform::fileNamePart(missionPath);
  const std::string folder =
      platform::toNativeSeparators(missionPath.substr(0, missionPath.size() - name.size()));
  const std::filesystem::path whole =
      std::filesystem::absolute(std::filesystem::path(folder.empty() ? "." : folder), ec);
  // lexically_normal drops "." and ".." segments from the proposed folder.
  return ec ? folder + "*.wac" : (whole.lexically_normal() / "*.wac").string();
}

void Checker::chooseAndCheck() {
  platform::Platform& host = platform::host();
  // Only the first choice asks the host; later choices reuse the cached answer, so a missing DLL
  // is reported every time without asking again.
  if (!m_services) m_services = host.toolWindowsAvailable();
  if (!*m_services) {
    platform::MessageBoxRequest box{std::string(kServicesMissingText),
                                    std::string(kCheckerCaption), platform::Buttons::Ok,
                                    platform::Icon::Error};
    host.messageBox(box);
    return;
  }
  const mission::MissionDocument* page = m_page ? m_page() : nullptr;
  platform::FilePromptRequest prompt;
  prompt.title = std::string(kCheckerCaption);
  prompt.filterDescription = "WAC scripts (*.wac)";
  prompt.filterPattern = "*.wac";
  prompt.moreFilters.push_back({"All files (*.*)", "*.*"});
  // Without a page the mission path is "", which proposes the working directory.
  prompt.startName = proposedName(page ? std::string(mission::textOf(page->general.path)) : "");
  const auto chosen = host.filePrompt(prompt);
  // A cancelled prompt ends the command without showing the window.
  if (!chosen) return;
  // No check runs when the window cannot be shown.
  if (!host.showToolWindow(m_window)) {
    platform::MessageBoxRequest box{std::string(kWindowFailedText), std::string(kCheckerCaption),
                                    platform::Buttons::Ok, platform::Icon::Error};
    host.messageBox(box);
    return;
  }
  m_window.check(*chosen);
}

} // namespace kav::tools::wac
