/*
 * Turns a command number into a shell operation. dispatch checks, in this order, the view-flag
 * toggles, the recent-mission range, its own switch, and finally the application's CommandTable.
 * Most branches change the Application's view state. They then mirror that state on a host control
 * when a host exists, refresh the menu checks and redraw. The private helpers are the multi-step
 * branches of that switch; each one works only through m_app.
 */
#include "shell/dispatcher.h"

#include <string>

#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/menus.h"
#include "shell/tile_tool.h"

namespace kav::shell {
namespace {

// Host control numbers whose check state or text these handlers keep in step with the view state.
constexpr int kGridVisibleCheck = 1040;
constexpr int kSnapToGridCheck = 1015;
constexpr int kGridSizeLabel = 1012;
constexpr int kCollisionModelsCheck = 1026;

// Pairs a toggle command with the bit it flips in ViewState::viewFlags.
struct FlagCommand {
  int command;
  int bit;
};
// Bits 0, 7, 8, 15 and 22 are flipped by no command here. Bit 23 must stay equal to
// kAbsoluteModeBit in editing.cpp, which reads this flag back.
constexpr FlagCommand kFlagCommands[] = {
    {cmd::ToggleVehicles, 1},      {cmd::ToggleDecorations, 2}, {cmd::TogglePeople, 3},
    {cmd::ToggleMarkers, 4},       {cmd::ToggleBuildings, 5},   {cmd::ToggleObjects, 6},
    {cmd::ToggleFoliage, 9},       {cmd::ToggleWater, 10},      {cmd::ToggleFovCones, 11},
    {cmd::ToggleTiles, 12},        {cmd::ToggleWpDist, 13},     {cmd::ToggleVehSpawnCircle, 14},
    {cmd::ToggleTeamGreen, 16},    {cmd::ToggleTeamBlue, 17},   {cmd::ToggleTeamRed, 18},
    {cmd::ToggleTeam3, 19},        {cmd::ToggleTeam4, 20},      {cmd::ToggleAreaTriggers, 21},
    {cmd::ToggleAbsoluteMode, 23},
};

} // namespace

// A linear search that returns -1 for any command not in kFlagCommands. dispatch takes -1 to mean
// "not a toggle" and goes on.
int Dispatcher::viewFlagBit(int command) {
  for (const FlagCommand& f : kFlagCommands)
    if (f.command == command) return f.bit;
  return -1;
}

bool Dispatcher::dispatch(int command) {
  // Toggles are tried first, so a toggle number never reaches the switch or the command table.
  if (int bit = viewFlagBit(command); bit >= 0) {
    toggleViewFlag(command, bit);
    return true;
  }
  // The ten numbers 32782 to 32791 are recent-mission slots, and the offset from RecentFirst is
  // the slot index. For example, 32784 opens slot 2.
  if (command >= cmd::RecentFirst && command <= cmd::RecentLast) {
    m_app.openRecentMission(command - cmd::RecentFirst);
    return true;
  }
  // Taken once before the switch so the inline toggle cases below can change the view state
  // directly.
  mapview::ViewState& view = m_app.view();
  switch (command) {
  case cmd::Exit: m_app.requestClose(); return true;
  case cmd::Page1: m_app.switchPage(0); return true;
  case cmd::Page2: m_app.switchPage(1); return true;
  case cmd::Clear: clearPage(); return true;
  case cmd::Open: m_app.openMission(); return true;
  case cmd::SaveAs: m_app.saveAs(); return true;
  case cmd::ExportBinary: m_app.exportBinary(); return true;
  case cmd::SaveAndExport: m_app.saveAndExport(false); return true;
  case cmd::SaveAndExportStats: m_app.saveAndExport(true); return true;
  case cmd::ImportBinary: m_app.importBinaryMission(); return true;
  case cmd::ImportOstara: m_app.importOstaraProject(); return true;
  case cmd::AutosaveToggle: m_app.toggleAutosave(); return true;
  // The SSN clean-up neither marks the page nor redraws: the map looks the same.
  // The history names items by SSN too, so its records go.
  case cmd::CleanupSsns:
    m_app.document().cleanUpSsns();
    m_app.currentPage().history.clear();
    m_app.refreshMenuChecks();
    return true;
  // The Tools menu's outside programs.
  case cmd::OpenMissionScr: m_app.editMissionFile("SCR"); return true;
  case cmd::OpenMissionWac: m_app.editMissionFile("WAC"); return true;
  case cmd::RunVoxmk: m_app.runSoundTool(); return true;
  case cmd::RunStrforge: m_app.runTextTool(); return true;
  // Redraws but leaves the history and the menu checks as they are.
  case cmd::FlipMpSides:
    m_app.document().flipSides();
    m_app.redraw();
    return true;
  // The Tile Tool's file buttons.
  case cmd::TileToolFileFirst: saveTilesAs(m_app); return true;
  case cmd::TileToolFileFirst + 1: openTiles(m_app); return true;
  case cmd::TileToolFileLast: clearTiles(m_app); return true;
  case cmd::MapMode0: setMapMode(0); return true;
  case cmd::MapMode1: setMapMode(1); return true;
  case cmd::MapMode2: setMapMode(2); return true;
  case cmd::ViewByType: setViewBy(0); return true;
  case cmd::ViewBySide: setViewBy(1); return true;
  case cmd::ViewByLayer: setViewBy(2); return true;
  // Both numbers go to one helper, which tells them apart by the command itself.
  case cmd::GridBigger:
  case cmd::GridSmaller: changeGridSize(command); return true;
  case cmd::ToggleGridVisible:
    view.gridVisible = !view.gridVisible;
    // Without a host only the view state changes; the check box is then updated by nobody.
    if (auto* host = m_app.host()) host->setControlChecked(kGridVisibleCheck, view.gridVisible);
    m_app.refreshMenuChecks();
    m_app.redraw();
    return true;
  case cmd::ToggleSnapToGrid:
    // Only the flag and its check box change; no menu refresh or redraw follows.
    view.snapToGrid = !view.snapToGrid;
    if (auto* host = m_app.host()) host->setControlChecked(kSnapToGridCheck, view.snapToGrid);
    return true;
  case cmd::ShowSounds:
    m_app.setShowSounds(!m_app.showSounds());
    m_app.refreshMenuChecks();
    m_app.redraw();
    return true;
  case cmd::InsertMode:
    view.insertMode = !view.insertMode;
    m_app.refreshMenuChecks();
    m_app.redraw();
    return true;
  case cmd::DepthPixelMode:
    view.depthPixelMode = !view.depthPixelMode;
    m_app.refreshMenuChecks();
    m_app.redraw();
    return true;
  // The auxiliary tools.
  case cmd::CheckWacScript: m_app.wacChecker().chooseAndCheck(); return true;
  case kCollisionModelsCheck: // the check box toggles the display itself
    // The check box is set from the state read back after the change, not from the value that was
    // asked for.
    m_app.setCollisionModelsShown(!m_app.collisionModelsShown());
    if (auto* host = m_app.host())
      host->setControlChecked(kCollisionModelsCheck, m_app.collisionModelsShown());
    m_app.redraw();
    return true;
  default:
    // The operations of the dialogs, the editing tools, the 3D view and the
    // Tile Tool panel, and the auxiliary tools' own commands, are installed
    // by their parts; until then their commands do nothing.
    if (m_app.commands().run(command)) return true;
    // A listed command with no handler still returns true, so callers treat it as known; any other
    // number returns false.
    return isDeferredCommand(command);
  }
}

void Dispatcher::toggleViewFlag(int command, int bit) {
  mapview::ViewState& view = m_app.view();
  // XOR flips only this bit, and the new state is read back after the flip. For example,
  // ToggleTiles uses bit 12, so the mask is 0x1000.
  view.viewFlags ^= 1u << bit;
  const bool on = (view.viewFlags >> bit) & 1u;
  if (auto* host = m_app.host())
    if (int control = controlForCommand(command)) host->setControlChecked(control, on);
  // Hidden map tiles cannot stay selected.
  if (command == cmd::ToggleTiles && !on) {
    // The panels are repainted as well as the map, so they stop showing the tiles that were just
    // deselected.
    m_app.deselectMapTiles();
    if (auto* host = m_app.host()) host->repaintPanels();
  }
  m_app.refreshMenuChecks();
  m_app.redraw();
}

// For modes 0 to 2 exactly one of the controls 1001 to 1003 ends checked; any other mode would
// clear all three.
void Dispatcher::setMapMode(int mode) {
  m_app.view().mapMode = mode;
  if (auto* host = m_app.host()) {
    host->setControlChecked(1001, mode == 0);
    host->setControlChecked(1002, mode == 1);
    host->setControlChecked(1003, mode == 2);
  }
  m_app.refreshMenuChecks();
  m_app.redraw();
}

// The values follow the dispatch cases: 0 by type, 1 by side, 2 by layer. No host control is
// updated here.
void Dispatcher::setViewBy(int viewBy) {
  m_app.view().viewBy = viewBy;
  m_app.refreshMenuChecks();
  m_app.redraw();
}

void Dispatcher::changeGridSize(int command) {
  int& g = m_app.view().gridSize;
  // Growing happens only while g is below kMaxGridSize, and shrinking stops at 1. For example, 256
  // becomes 512 on GridBigger, and 1 stays 1 on GridSmaller.
  if (command == cmd::GridBigger && g < mapview::kMaxGridSize) g *= 2;
  if (command == cmd::GridSmaller && g > 1) g /= 2;
  // The label is rewritten even when the size did not change.
  if (auto* host = m_app.host()) host->setControlText(kGridSizeLabel, m_app.gridSizeLabel());
  m_app.redraw();
}

void Dispatcher::clearPage() {
  Page& page = m_app.currentPage();
  // An unmodified page is cleared without asking. A modified one needs Yes, and after that
  // savePrompt can still stop the clear by returning false.
  if (page.modified) {
    std::string question = text::displayText("Dialog Message", "CLEAR_THIS_MISSION");
    std::string confirm = text::displayFormat("Dialog Message", "AREYOUSURE-S", {question});
    std::string caption = text::displayText("Dialog Message", "KAV");
    if (platform::ask(confirm, caption, platform::Buttons::YesNoCancel) != platform::Answer::Yes)
      return;
    if (!m_app.savePrompt()) return;
  }
  // After the reset the page gets a fresh sound-name table, and the camera returns to the origin
  // at scale 0.001.
  page.modified = false;
  m_app.resetPage(m_app.currentPageIndex());
  m_app.updateTitle();
  page.soundNames = text::newSoundNameTable();
  mapview::ViewState& view = m_app.view();
  view.cameraX = view.cameraY = view.cameraZ = 0;
  view.scale = 0.001f;
  m_app.redraw();
}

} // namespace kav::shell
