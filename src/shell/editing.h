#pragma once
// Editing the current page: the selection, the clipboard, the recorded edits
// (move, turn, pitch, roll, placement, delete) with undo and redo, hiding,
// select and deselect by key, and the snaps. Every function works on the
// Application without any window, so the map tools, the key table, the 3D
// view and the AI Link all call the same operations. Each one that changes
// the document marks the page modified (the history does for recorded edits)
// and redraws once.

#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "mission/document.h"
#include "mission/edit_ops.h"
#include "dialogs/other_dialogs.h"
#include "mission/history.h"
#include "shell/insert_item.h"

namespace kav::shell {

class Application;
class MouseTools;

// --- the selection (a page's list of item indexes; the last is the focus) ---
namespace selection {
// Appends `index` when it is a live item (below `itemCount`) not selected yet.
bool add(std::vector<int>& sel, int index, int itemCount);
// Removes its entry, keeping the order of the others.
bool remove(std::vector<int>& sel, int index);
// Removes the entry when present (-1), else appends it (1).
int toggle(std::vector<int>& sel, int index);
// Clears, then toggles.
void selectAlone(std::vector<int>& sel, int index);
// The focus item, or -1 for an empty selection.
inline int focus(const std::vector<int>& sel) { return sel.empty() ? -1 : sel.back(); }
} // namespace selection

// The editor-wide editing state: the clipboard's absolute-heights flag, the
// random numbers of facings and drops, the mouse tools and a hook for views
// that show the items (the 3D view refreshes itself there).
struct EditingState {
  EditingState();
  ~EditingState();
  bool clipboardAbsolute = false;
  // The clipboard's selection: its items in copying order (the last is the
  // focus item, at 0, 0).
  std::vector<int> clipboardSelection;
  std::minstd_rand random{0x4B4156u};
  // 0..32767, like the C library's rand().
  int rand15() { return static_cast<int>(random() % 32768u); }
  std::function<void()> itemsChanged;
  // The Insert Item dialog's remembered choices.
  InsertSettings insertSettings;
  // Numeric Move/Copy's remembered deltas and action.
  dialogs::NumericMoveMemory numericMove;
  std::unique_ptr<MouseTools> tools;
};

// Whether absolute-height mode (view flag bit 23) is on.
bool absoluteMode(const Application& app);

// The current page's document, selection, tiles and modified flag.
mission::PageEdit pageEdit(Application& app);
// The current page's command history.
mission::CommandHistory& history(Application& app);

// After any change of items: the undo menu state, one redraw, the panels,
// and the views that show items.
void itemsChanged(Application& app);
// After a change of the selection only.
void selectionChanged(Application& app);

// --- recorded edits of the current page's selection (false: empty selection) ---
bool recordMove(Application& app, std::int32_t dx, std::int32_t dy, std::int32_t dz, bool key);
bool recordTurn(Application& app, int degrees);
bool recordPitch(Application& app, int degrees);
bool recordRoll(Application& app, int degrees);
bool recordPlacement(Application& app, const mission::Placement& placement, int mask,
                     bool absolute);
bool deleteSelection(Application& app); // 162
bool undo(Application& app);            // 40014
bool redo(Application& app);            // 40015
// Undo and redo enabled in the Edit menu as the current page's history allows.
void refreshUndoMenu(Application& app);

// --- the clipboard ---
void copySelection(Application& app); // 107
void cutSelection(Application& app);  // 160: copy, then delete without a record
// The selection of a spare document: the clipboard's copies in copying
// order; every item of the placement template or the scratch document.
std::vector<int> spareSelection(Application& app, const mission::MissionDocument& spare);
// Pastes the items `sourceSelection` of `source` into the current page at
// (x, y, z): each keeps its offset from (0, 0), starts visible, takes its
// facing element 1 as heading with `randomFacing`, and with `absoluteHeights`
// is made relative to the ground where it lands. The copies become the
// selection. The number pasted (copies that do not fit are dropped). Does not
// redraw.
int pasteDocument(Application& app, const mission::MissionDocument& source,
                  std::span<const int> sourceSelection, std::int32_t x, std::int32_t y,
                  std::int32_t z, bool randomFacing, bool absoluteHeights);

// --- selection commands ---
enum class SelectKey { Type, Group, BlinkGroup, WaypointList };
void selectThis(Application& app, SelectKey key);   // 226, 236, 237, 238
void deselectThis(Application& app, SelectKey key); // 239, 99, 40070
void deselectAll(Application& app);                 // 144
void hideSelected(Application& app);                // 187
void hideUnselected(Application& app);              // 188
void unhideAll(Application& app);                   // 186

// --- snaps (not recorded) ---
void snapToGrid(Application& app);    // 40001
void snapToTerrain(Application& app); // 40068
void snapToWater(Application& app);   // 119
// The z of the "Ground" user point of the item's model; 0 without one.
std::int32_t groundPointZ(Application& app, const mission::Item& item);

// Installs the handlers of the editing commands (start-up).
void installEditingCommands(Application& app);

} // namespace kav::shell
