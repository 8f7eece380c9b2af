#pragma once
// The WAC checker as the editor offers it: the "Check WAC Script..." command
// (prompt for a script, open the checker window, check) and the window's
// model, which says what the summary lines, the findings list, the details box
// and the source box show. The window itself is the front end's; it finds this
// model under its resource name and is told when a check has finished.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/wac_check.h"

namespace kav::mission {
class MissionDocument;
}

namespace kav::tools::wac {

inline constexpr std::string_view kCheckerCaption = "Check WAC Script";
inline constexpr std::string_view kServicesMissingText =
    "The WAC checker could not start (a Windows DLL is missing).";
inline constexpr std::string_view kWindowFailedText = "The WAC check window could not be opened.";

// The page whose map a check is measured against: the current page's
// document when the check starts.
using PageSource = std::function<const mission::MissionDocument*()>;

class CheckerWindow : public platform::DialogModel {
 public:
  static constexpr std::string_view kResourceName = "WAC Check";
  static constexpr int kWidth = 920;
  static constexpr int kHeight = 640;
  static constexpr int kLineColumnWidth = 60;
  static constexpr int kKindColumnWidth = 76;
  static constexpr int kMessageColumnWidth = 700;
  static constexpr std::size_t kMaxDetailsMessage = 2000;
  static constexpr std::size_t kMaxDetailsGameMessage = 1500;
  static constexpr std::size_t kMaxSourceText = 24576;
  static constexpr int kSourceContext = 5; // lines before and after the finding's

  // The view of the window: told after every check.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void checkFinished() = 0;
  };

  explicit CheckerWindow(PageSource page);
  std::string_view resourceName() const override { return kResourceName; }

  // Checks the script at `path` against the current page; replaces every finding.
  void check(const std::string& path);
  // Reads the same file and the current page again and repeats the check.
  void checkAgain();
  // The arena sizes of each check (tests shrink them).
  void setArenaSizes(std::vector<std::size_t> sizes) { m_arenaSizes = std::move(sizes); }

  void setListener(Listener* listener) { m_listener = listener; }
  Listener* listener() const { return m_listener; }

  bool checked() const { return m_checked; }
  const std::string& path() const { return m_path; }
  std::string title() const;
  const SummaryLine& firstLine() const { return m_first; }
  const std::string& secondLine() const { return m_second; }
  const FindingList& findings() const { return m_findings; }

  // The selected finding, -1 for none.
  int selected() const { return m_selected; }
  void select(int index);
  std::string details() const;

  struct Source {
    std::string text; // lines separated by '\n'
    std::size_t selectionStart = 0, selectionLength = 0; // the finding's own line
  };
  Source source() const;

 private:
  void finish();

  PageSource m_page;
  Listener* m_listener = nullptr;
  std::vector<std::size_t> m_arenaSizes{kArenaSizes.begin(), kArenaSizes.end()};
  bool m_checked = false;
  std::string m_path;
  std::string m_fileName;
  CheckStatus m_status = CheckStatus::Done;
  std::string m_script;
  std::vector<std::size_t> m_lineStarts;
  FindingList m_findings;
  SummaryLine m_first;
  std::string m_second;
  int m_selected = -1;
};

// The menu entry's flow. The first choice loads the window services; when they
// are missing, this and every later choice only says so.
class Checker {
 public:
  explicit Checker(PageSource page);

  void chooseAndCheck();
  CheckerWindow& window() { return m_window; }

  // The name the prompt proposes for a page whose mission is at `missionPath`
  // ("" for a mission never saved).
  static std::string proposedName(const std::string& missionPath);

 private:
  PageSource m_page;
  CheckerWindow m_window;
  std::optional<bool> m_services; // known after the first choice
};

} // namespace kav::tools::wac
