/*
 * Keeps a fixed list of commands whose operations other parts install, and a map from command
 * number to handler that those parts fill. The dispatcher calls run for any number its own switch
 * does not handle. When nothing is installed, isDeferredCommand still lets it report a listed
 * number as known. waiting compares the list with the map to show which listed commands still lack
 * a handler.
 */
#include "shell/command_table.h"

#include <algorithm>

#include "shell/command_ids.h"

namespace kav::shell {
namespace {

// Lookups scan this array from the start, so its order is the order that waiting reports. The five
// tile codes TileCodeFirst to TileCodeLast (32768 to 32772) are listed one by one, because lookups
// compare exact numbers, not ranges.
constexpr DeferredCommand kDeferred[] = {
    // The selection, the clipboard, moves and the command history.
    {cmd::Undo, "editing"},
    {cmd::Redo, "editing"},
    {cmd::Cut, "editing"},
    {cmd::Copy, "editing"},
    {cmd::Paste, "editing"},
    {cmd::PasteRandomFacing, "editing"},
    {cmd::Delete, "editing"},
    {cmd::Move, "editing"},
    {cmd::DeselectAll, "editing"},
    {cmd::UnhideAll, "editing"},
    {cmd::HideSelected, "editing"},
    {cmd::HideUnselected, "editing"},
    {cmd::SelectThisType, "editing"},
    {cmd::SelectThisGroup, "editing"},
    {cmd::SelectThisBlinkGroup, "editing"},
    {cmd::SelectThisWaypointList, "editing"},
    {cmd::DeselectThisType, "editing"},
    {cmd::DeselectThisGroup, "editing"},
    {cmd::DeselectThisWaypointList, "editing"},
    {cmd::SnapToGridSel, "editing"},
    {cmd::SnapToTerrain, "editing"},
    {cmd::SnapToWater, "editing"},
    // The modal dialogs (each recounts what it lists itself).
    {cmd::EditItemAttributes, "dialogs"},
    {cmd::GeneralInformation, "dialogs"},
    {cmd::Events, "dialogs"},
    {cmd::AreaTriggers, "dialogs"},
    {cmd::Groups, "dialogs"},
    {cmd::TeleportTargets, "dialogs"},
    {cmd::Waypoints, "dialogs"},
    {cmd::LayerNames, "dialogs"},
    {cmd::PlayerWaypointNames, "dialogs"},
    {cmd::VisibleLayers, "dialogs"},
    {cmd::Briefing, "dialogs"},
    {cmd::GlobalReplace, "dialogs"},
    {cmd::WeaponLoadouts, "dialogs"},
    {cmd::SearchItems, "dialogs"},
    {cmd::IntegrityCheck, "dialogs"},
    {cmd::About, "dialogs"},
    {cmd::NumericMove, "dialogs"},
    {cmd::GroupRotate, "dialogs"},
    {cmd::GetCenter, "dialogs"},
    // The 3D view (also key D).
    {cmd::Toggle3DView, "3D view"},
    // The Tile Tool panel: the palette, tile codes (F5-F9) and the page lists.
    {cmd::TileTool, "Tile Tool"},
    {cmd::TileToolToggle, "Tile Tool"},
    {cmd::TileCodeFirst, "Tile Tool"},
    {cmd::TileCodeFirst + 1, "Tile Tool"},
    {cmd::TileCodeFirst + 2, "Tile Tool"},
    {cmd::TileCodeFirst + 3, "Tile Tool"},
    {cmd::TileCodeLast, "Tile Tool"},
    {cmd::TileListPick1, "Tile Tool"},
    {cmd::TileListPick2, "Tile Tool"},
};

} // namespace

std::span<const DeferredCommand> deferredCommands() {
  return kDeferred;
}

// Says only that the number is listed here; it says nothing about whether a handler is installed
// for it.
bool isDeferredCommand(int command) {
  return std::any_of(std::begin(kDeferred), std::end(kDeferred),
                     [command](const DeferredCommand& d) { return d.command == command; });
}

// operator[] creates or overwrites the entry, so a second install keeps only the later handler. An
// empty std::function is erased instead of stored, so run never calls an empty function, which
// would throw.
void CommandTable::install(int command, Handler handler) {
  if (handler)
    m_handlers[command] = std::move(handler);
  else
    m_handlers.erase(command);
}

bool CommandTable::run(int command) {
  auto it = m_handlers.find(command);
  if (it == m_handlers.end()) return false;
  // A copy: the handler may replace or remove itself.
  Handler handler = it->second;
  handler();
  // True means only that a handler was found and called, not that it changed anything.
  return true;
}

// Walks the fixed list rather than the map, so a handler installed for a number outside the list
// never shows up here.
std::vector<int> CommandTable::waiting() const {
  std::vector<int> out;
  for (const DeferredCommand& d : kDeferred)
    if (!installed(d.command)) out.push_back(d.command);
  return out;
}

} // namespace kav::shell
