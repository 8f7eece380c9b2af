// The File menu's import commands: a binary mission or an Ostara project is
// written as a mission beside it, opened with Open, and then given the
// heights that only its terrain can tell.

#include "mission/bms_import.h"
#include "mission/ostara_import.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/mission_files.h"
#include "text/textbin.h"

namespace kav::shell {
namespace {

void show(const std::string& text, const std::string& caption, platform::Icon icon) {
  platform::MessageBoxRequest request;
  request.text = text;
  request.caption = caption;
  request.icon = icon;
  platform::host().messageBox(request);
}

std::optional<std::string> promptForImport(const char* descriptionKey, const char* patternKey) {
  platform::FilePromptRequest request;
  request.save = false;
  request.filterDescription = text::displayText("Import", descriptionKey);
  request.filterPattern = text::displayText("Import", patternKey);
  request.moreFilters.push_back({text::displayText("Import", "ALL_FILES_FILTER_DES"),
                                 text::displayText("Import", "ALL_FILES_FILTER_EXT")});
  return platform::host().filePrompt(request);
}

// Opens an imported mission through Open (which asks to save the current
// page first); true when the current page now holds it.
bool openImported(Application& app, const std::string& path) {
  app.offerImportedMission(path);
  app.openMission();
  // An Open that stopped at its save prompt must not take the file later.
  app.withdrawImportedMission();
  return platform::equalsNoCase(mission::textOf(app.document().general.path), path);
}

} // namespace

void Application::addImportMenuCommands() {
  if (!m_host) return;
  // After Open, as the importers have always sat in the File menu.
  m_host->insertMenuCommand("&File", 2, cmd::ImportBinary, "&Import Binary Mission (.bms)...");
  m_host->insertMenuCommand("&File", 3, cmd::ImportOstara,
                            "Import &Ostara Project (.opj / .opz)...");
}

void Application::importBinaryMission() {
  const std::string caption = mission::bmsImportCaption();
  const auto chosen = promptForImport("BMS_FILTER_DES", "BMS_FILTER_EXT");
  if (!chosen) return;
  const mission::BmsImportResult result = mission::importBinaryMissionFiles(*chosen);
  if (result.status == mission::BmsImportStatus::Declined) return;
  const bool embedded = result.status == mission::BmsImportStatus::Embedded;
  if (!embedded && result.status != mission::BmsImportStatus::Converted) {
    show(mission::bmsImportFailureText(result.status), caption, platform::Icon::Error);
    return;
  }
  if (!openImported(*this, result.misPath)) {
    show(mission::bmsImportNotOpenedText(result.misPath), caption, platform::Icon::Warning);
    return;
  }
  if (!embedded) {
    // The converted items stood at z 0: now the terrain is there to say how
    // high above it each one is.
    mission::applyBmsHeightFixups(document(), result.fixups);
    if (writeMissionFile(*this, currentPageIndex(), result.misPath)) currentPage().modified = false;
    redraw();
  }
  show(mission::bmsImportReport(embedded, result.misPath), caption, platform::Icon::Information);
}

void Application::importOstaraProject() {
  const std::string caption = mission::ostaraImportCaption();
  const auto chosen = promptForImport("OSTARA_FILTER_DES", "OSTARA_FILTER_EXT");
  if (!chosen) return;
  const mission::OstaraImportResult result =
      mission::importOstaraProjectFile(*chosen, mission::gameModelPoints());
  if (result.status == mission::OstaraImportStatus::Declined) return;
  if (result.status != mission::OstaraImportStatus::Converted) {
    show(mission::ostaraImportFailureText(result.status), caption, platform::Icon::Error);
    return;
  }
  if (!openImported(*this, result.misPath)) {
    show(mission::ostaraImportNotOpenedText(result.misPath), caption, platform::Icon::Warning);
    return;
  }
  if (mission::applyMovedHeightFixups(document(), result.conversion.fixups) > 0) {
    if (writeMissionFile(*this, currentPageIndex(), result.misPath)) currentPage().modified = false;
    redraw();
  }
  show(mission::ostaraImportReport(result.conversion, result.misPath), caption,
       platform::Icon::Information);
}

} // namespace kav::shell
