/*
 * Installs the command handlers of the smaller editing dialogs and runs each one. A handler builds
 * its dialog over the application's document, view or current page, runs it modally through the
 * platform host, and calls ok() only when the host returns the OK result. Numeric Move/Copy reads
 * the dialog's remembered deltas. It then either moves the live selection in place or copies those
 * items through the scratch document and pastes them offset. Tile Select is exposed outside the
 * command table so that other code can open it for a given page.
 */
#include "shell/other_dialogs.h"

#include <vector>

#include "dialogs/other_dialogs.h"
#include "mapview/map_scene.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/editing.h"
#include "shell/editor_dialogs.h"
#include "shell/mouse_tools.h"

namespace kav::shell {
namespace {

bool runOk(platform::DialogModel& model) {
  return platform::host().runDialog(model) == platform::kDialogOk;
}

// Keeps only the selection indices that fall within app.document()'s item count, in selection
// order, and keeps duplicates. Example: with 5 items, a selection {2, 7, -1} yields {2}.
std::vector<int> liveSelection(Application& app) {
  std::vector<int> out;
  const int count = app.document().itemCount();
  for (int index : app.currentPage().selection)
    if (index >= 0 && index < count) out.push_back(index);
  return out;
}

void weaponLoadouts(Application& app) {
  dialogs::WeaponLoadoutsDialog dialog(app.document(), app.weaponCatalog());
  if (runOk(dialog)) dialog.ok();
}

void briefing(Application& app) {
  dialogs::BriefingDialog dialog(app.document());
  if (runOk(dialog)) dialog.ok();
}

// The dialog hands each turn to recordTurn through the callback. When the dialog reports itself
// unusable, the command returns before running it and nothing is redrawn. Otherwise OK or Cancel
// is passed back to the dialog and the map is redrawn either way.
void groupRotate(Application& app) {
  dialogs::GroupRotateDialog dialog(currentEditorPage(app), app.currentPage().tiles.get(),
                                    [&app](int degrees) { recordTurn(app, degrees); });
  if (!dialog.usable()) return;
  if (runOk(dialog))
    dialog.ok();
  else
    dialog.cancel();
  app.redraw();
}

void numericMoveCopy(Application& app) {
  Page& page = app.currentPage();
  // Nothing happens without a selection or while a mouse tool other than Idle is active.
  if (page.selection.empty() || app.mouseTools().tool() != MouseTool::Idle) return;
  dialogs::NumericMoveCopyDialog dialog(app.editing().numericMove);
  if (!runOk(dialog)) {
    dialog.cancel();
    return;
  }
  const dialogs::NumericMoveMemory& memory = dialog.ok();
  const auto [dx, dy, dz] = memory.deltas;
  const std::vector<int> sel = liveSelection(app);
  // The selection is filtered again after the dialog closes. An empty result ends the command
  // without marking the page modified.
  if (sel.empty()) return;
  if (memory.move) {
    // A typed move is not recorded for undo.
    mission::moveSelection(*page.document, page.tiles.get(), sel, dx, dy, dz, absoluteMode(app),
                           false);
    page.modified = true;
  } else {
    // The scratch document is reset first so that only these copies are pasted. Each item is
    // copied by value, and the typed deltas become the paste offset.
    mission::MissionDocument& scratch = app.scratch();
    scratch.reset(mission::PageRole::Other);
    for (int index : sel) {
      mission::Item copy = page.document->items[static_cast<std::size_t>(index)];
      scratch.addCopiedItem(copy, false);
    }
    pasteDocument(app, scratch, spareSelection(app, scratch), dx, dy, dz, false, false);
    page.modified = true;
  }
  itemsChanged(app);
}

// Cancel leaves everything untouched. After OK the map is redrawn, and so are the panels when a
// main window host exists.
void centre(Application& app) {
  dialogs::CentreDialog dialog(app.view());
  if (!runOk(dialog)) return;
  dialog.ok();
  app.redraw();
  if (MainWindowHost* host = app.host()) host->repaintPanels();
}

} // namespace

// The dialog edits the page's own document, mission table, sound names and selection through the
// EditorPage built here. On Cancel nothing is applied and itemsChanged is not called.
void openTileSelect(Application& app, Page& page) {
  dialogs::EditorPage editor{*page.document, page.missionTable.get(), page.soundNames.get(),
                             &page.selection, {}, {}};
  dialogs::TileSelectDialog dialog(editor, page.tiles.get());
  dialog.tilerMode = app.tilerMode();
  if (!runOk(dialog)) return;
  dialog.ok();
  itemsChanged(app);
}

// The lambdas capture app by reference, so app must outlive every call of these handlers.
void installOtherDialogs(Application& app) {
  CommandTable& commands = app.commands();
  commands.install(cmd::WeaponLoadouts, [&app] { weaponLoadouts(app); });
  commands.install(cmd::Briefing, [&app] { briefing(app); });
  commands.install(cmd::GroupRotate, [&app] { groupRotate(app); });
  commands.install(cmd::NumericMove, [&app] { numericMoveCopy(app); });
  commands.install(cmd::GetCenter, [&app] { centre(app); });
}

} // namespace kav::shell
