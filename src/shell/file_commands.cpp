// The File menu's mission commands: Open, the recent missions, Save and Export,
// Export Binary Mission, launching the game on the current mission, and the
// recent-missions list they keep.

#include <filesystem>
#include <system_error>
#include <utility>

#include "gamedata/file_manager.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/mission_files.h"
#include "shell/outside_programs.h"
#include "shell/page_models.h"

namespace kav::shell {
namespace {

// The files the game is started on: the current page as it stands.
constexpr const char* kLaunchMission = "__kav.mis";
constexpr const char* kLaunchBinary = "__kav.bms";
constexpr const char* kLaunchTiles = "__kav.til";
// The game's programs, in the order they are looked for in the game directory.
constexpr const char* kGamePrograms[] = {"tideline.exe", "tideline_mp.exe", "tideline",
                                         "tideline.sh"};

} // namespace

void Application::setRecentMissions(const std::array<std::string, kRecentMissions>& paths) {
  m_prefs.recent = paths;
  for (std::string& p : m_prefs.recent)
    if (!recentPathFits(p)) p.clear();
  if (m_host) m_host->setRecentMissions(m_prefs.recent);
  refreshMenuChecks();
}

void Application::putRecent(const std::string& path) {
  // A path the preferences file cannot carry is not remembered at all.
  if (!putRecentPath(m_prefs, path)) return;
  if (m_host) m_host->setRecentMissions(m_prefs.recent);
  refreshMenuChecks();
}

void Application::openMission() {
  if (!savePrompt()) return;
  std::optional<std::string> chosen;
  if (m_importedMission) {
    chosen = std::move(m_importedMission);
    m_importedMission.reset();
  } else {
    platform::FilePromptRequest request;
    request.save = false;
    request.filterDescription = text::displayText("File I/O", "TQ_IN_FILTER_DES");
    request.filterPattern = text::displayText("File I/O", "TQ_IN_FILTER_EXT");
    request.defaultExtension = text::displayText("File I/O", "DEF_EXT");
    chosen = platform::host().filePrompt(request);
  }
  if (!chosen) return;
  Page& p = currentPage();
  releasePageModels(*this, m_view.currentPage);
  p.modified = false;
  // The reader reports its own errors. A mission that was not read is neither
  // named after the file nor remembered: saving the page would overwrite it.
  const bool read = readMissionFile(*this, m_view.currentPage, *chosen);
  if (read) putRecent(*chosen);
  missionReplaced(m_view.currentPage, read);
  updateTitle();
  rebuildSoundNames(m_view.currentPage);
  redraw();
  if (m_host) m_host->repaintPanels();
}

void Application::openRecentMission(int entry) {
  if (entry < 0 || entry >= kRecentMissions) return;
  const std::string path = m_prefs.recent[static_cast<std::size_t>(entry)];
  if (path.empty()) return;
  if (!savePrompt()) return;
  releasePageModels(*this, m_view.currentPage);
  currentPage().modified = false;
  const bool read = readMissionFile(*this, m_view.currentPage, path);
  if (read) putRecent(path);
  missionReplaced(m_view.currentPage, read);
  rebuildSoundNames(m_view.currentPage);
  updateTitle();
  redraw();
  if (m_host) m_host->repaintPanels();
}

bool Application::saveAndExport(bool withStats) {
  Page& p = currentPage();
  const std::string path(mission::textOf(p.document->general.path));
  if (!path.empty()) {
    if (!writeMissionFile(*this, m_view.currentPage, path)) return false;
  } else if (!saveAs()) {
    return false;
  }
  const std::string saved(mission::textOf(p.document->general.path));
  exportMissionBinary(*this, m_view.currentPage, platform::setExtension(saved, "bms"), withStats);
  p.modified = false;
  putRecent(saved);
  redraw(); // the export sorted the items
  return true;
}

bool Application::exportBinary() {
  Page& p = currentPage();
  const std::string path(mission::textOf(p.document->general.path));
  platform::FilePromptRequest request;
  request.save = true;
  request.startName = path.empty() ? std::string() : platform::setExtension(path, "bms");
  request.filterDescription = text::displayText("File I/O", "TQ_OUT_FILTER_DES");
  request.filterPattern = text::displayText("File I/O", "TQ_OUT_FILTER_EXT");
  // The prompt's usual default extension is the mission's: a name typed
  // without one would export over the mission file itself.
  request.defaultExtension = "bms";
  for (;;) {
    auto chosen = platform::host().filePrompt(request);
    if (!chosen) return false;
    if (!saveNameFits(*chosen)) {
      platform::showMessage(text::displayText("Dialog Message", "ERROR_NAMETOOLONG"),
                            text::displayText("Dialog Message", "ERROR"));
      continue;
    }
    const bool exported = exportMissionBinary(*this, m_view.currentPage, *chosen, false);
    p.exportName = *chosen;
    redraw();
    return exported;
  }
}

bool Application::launchGame() {
  const int index = m_view.currentPage;
  Page& p = currentPage();
  if (!writeMissionFile(*this, index, kLaunchMission)) return false;
  // The export saves the page's tiles under the launch name; the page keeps
  // its own tile file name.
  const std::string tileFileName = std::exchange(p.tileFileName, kLaunchTiles);
  const bool exported = exportMissionBinary(*this, index, kLaunchBinary, false);
  p.tileFileName = tileFileName;
  redraw();
  if (!exported) return false;
  for (const char* program : kGamePrograms) {
    // Only a program on disk can be started (not one inside an archive). It is
    // started by the path the search found, made absolute: a bare name would
    // be looked up along PATH instead, which may hold another program of that
    // name and never holds the game directory.
    const std::optional<std::string> local = gamedata::fileManager().diskPath(program);
    if (!local) continue;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(*local, ec);
    if (ec) continue;
    platform::ProgramRequest request;
    request.program = absolute.string();
    request.args = {"/d", "/mission", kLaunchBinary};
    return platform::host().startProgram(request);
  }
  // Not in the game directory: the program named in the settings, in PATH.
  return startNamedProgram("game", programSetting(kGameProgramSetting, kDefaultGameProgram),
                           {"/d", "/mission", kLaunchBinary}, false);
}

} // namespace kav::shell
