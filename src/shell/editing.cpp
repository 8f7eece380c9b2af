/*
 * Carries out the editing operations on the current page: selection-list helpers, edits recorded
 * in the page's CommandHistory, the clipboard, select and deselect by key, hiding and the snaps.
 * Each operation works on Application::currentPage(), meaning its document, its selection of item
 * indices and its modified flag. Afterwards it calls itemsChanged or selectionChanged so the undo
 * menu, the map, the panels and the optional itemsChanged callback catch up. Recorded edits reach
 * the history through pageEdit. Cut, the hides and the snaps change the document directly and
 * leave no history record. installEditingCommands binds these operations to command numbers in the
 * application's CommandTable.
 */
#include "shell/editing.h"

#include <algorithm>

#include "gamedata/model.h"
#include "gamedata/model_registry.h"
#include "mapview/map_scene.h"
#include "mission/map_tiles.h"
#include "mission/services.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/mouse_tools.h"

namespace kav::shell {

namespace selection {

// Rejects out-of-range indices and duplicates, so a list built only by add holds each valid index
// once. Returns whether the list grew.
bool add(std::vector<int>& sel, int index, int itemCount) {
  if (index < 0 || index >= itemCount) return false;
  if (std::find(sel.begin(), sel.end(), index) != sel.end()) return false;
  sel.push_back(index);
  return true;
}

// Removes only the first matching entry; returns false when the index is absent.
bool remove(std::vector<int>& sel, int index) {
  auto it = std::find(sel.begin(), sel.end(), index);
  if (it == sel.end()) return false;
  sel.erase(it);
  return true;
}

// Returns -1 when the index was removed and 1 when it was added. Unlike add, it checks neither the
// range nor a maximum.
int toggle(std::vector<int>& sel, int index) {
  if (remove(sel, index)) return -1;
  sel.push_back(index);
  return 1;
}

// After the clear, toggle always adds, so the list ends holding only this index.
void selectAlone(std::vector<int>& sel, int index) {
  sel.clear();
  toggle(sel, index);
}

} // namespace selection

EditingState::EditingState() = default;
EditingState::~EditingState() = default;

namespace {

// Must match the bit that ToggleAbsoluteMode flips in the dispatcher's table.
constexpr int kAbsoluteModeBit = 23;

// Keeps the low 32 bits of a 64-bit result, so coordinates wrap instead of overflowing. For
// example, 2147483647 + 1 gives -2147483648.
std::int32_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Has no bounds check; the callers in this file pass indices already checked against itemCount.
mission::Item& itemAt(mission::MissionDocument& doc, int index) {
  return doc.items[static_cast<std::size_t>(index)];
}

// The live entries of the current page's selection.
std::vector<int> liveSelection(Application& app) {
  // Drops negative and stale indices but keeps the order, so the last live entry is the focus item
  // that copy and the select and deselect commands use.
  const int count = app.document().itemCount();
  std::vector<int> out;
  for (int i : app.currentPage().selection)
    if (i >= 0 && i < count) out.push_back(i);
  return out;
}

} // namespace

bool absoluteMode(const Application& app) {
  return (app.view().viewFlags >> kAbsoluteModeBit) & 1u;
}

mission::PageEdit pageEdit(Application& app) {
  Page& p = app.currentPage();
  return {*p.document, p.selection, p.tiles.get(), p.modified};
}

mission::CommandHistory& history(Application& app) {
  return app.currentPage().history;
}

void refreshUndoMenu(Application& app) {
  if (MainWindowHost* host = app.host()) {
    host->setMenuEnabled(cmd::Undo, history(app).canUndo());
    host->setMenuEnabled(cmd::Redo, history(app).canRedo());
  }
}

// selectionChanged below is the same chain without the undo-menu refresh, since a selection change
// adds nothing to the history.
void itemsChanged(Application& app) {
  refreshUndoMenu(app);
  app.redraw();
  if (MainWindowHost* host = app.host()) host->repaintPanels();
  if (app.editing().itemsChanged) app.editing().itemsChanged();
}

void selectionChanged(Application& app) {
  app.redraw();
  if (MainWindowHost* host = app.host()) host->repaintPanels();
  if (app.editing().itemsChanged) app.editing().itemsChanged();
}

// --- recorded edits ---

bool recordMove(Application& app, std::int32_t dx, std::int32_t dy, std::int32_t dz, bool key) {
  // Each record function returns false when the history took no record, and then nothing is
  // refreshed.
  if (!history(app).recordMove(pageEdit(app), dx, dy, dz, absoluteMode(app), key)) return false;
  itemsChanged(app);
  return true;
}

bool recordTurn(Application& app, int degrees) {
  if (!history(app).recordHeading(pageEdit(app), degrees, absoluteMode(app))) return false;
  itemsChanged(app);
  return true;
}

bool recordPitch(Application& app, int degrees) {
  if (!history(app).recordPitch(pageEdit(app), degrees, absoluteMode(app))) return false;
  itemsChanged(app);
  return true;
}

bool recordRoll(Application& app, int degrees) {
  if (!history(app).recordRoll(pageEdit(app), degrees, absoluteMode(app))) return false;
  itemsChanged(app);
  return true;
}

bool recordPlacement(Application& app, const mission::Placement& placement, int mask,
                     bool absolute) {
  // Unlike the other records, the absolute flag comes from the caller and not from the view flags.
  if (!history(app).recordPlacement(pageEdit(app), placement, mask, absolute)) return false;
  itemsChanged(app);
  return true;
}

bool deleteSelection(Application& app) {
  if (!history(app).recordDelete(pageEdit(app))) return false;
  itemsChanged(app);
  return true;
}

bool undo(Application& app) {
  if (!history(app).undo(pageEdit(app))) return false;
  itemsChanged(app);
  // Only undo also resets the window title; redo leaves it as it is.
  if (MainWindowHost* host = app.host()) host->setTitle(app.title());
  return true;
}

bool redo(Application& app) {
  if (!history(app).redo(pageEdit(app))) return false;
  itemsChanged(app);
  return true;
}

// --- the clipboard ---

void copySelection(Application& app) {
  mission::MissionDocument& clip = app.clipboard();
  // Cleared first, so copying an empty selection leaves an empty clipboard behind.
  clip.reset(mission::PageRole::Other);
  const std::vector<int> sel = liveSelection(app);
  if (sel.empty()) return;
  mission::MissionDocument& doc = app.document();
  const bool absolute = absoluteMode(app);
  const mission::Item& focus = itemAt(doc, sel.back());
  // x and y are stored relative to the focus item, and z is not. For example, with the focus at
  // (1000, 500), an item at (1200, 450) is stored at (200, -50).
  const std::int32_t fx = focus.position[0], fy = focus.position[1];
  std::vector<int> copied;
  copied.reserve(sel.size());
  for (int i : sel) {
    mission::Item copy = itemAt(doc, i);
    // In absolute mode the ground height under the item is added to its z. pasteDocument subtracts
    // the height at the new spot again, and clipboardAbsolute remembers the mode.
    if (absolute)
      copy.position[2] =
          wrap32(std::int64_t{copy.position[2]} +
                 mission::terrain().groundHeight(doc, copy.position[0], copy.position[1]));
    copy.position[0] = wrap32(std::int64_t{copy.position[0]} - fx);
    copy.position[1] = wrap32(std::int64_t{copy.position[1]} - fy);
    copy.hidden = 0;
    const int at = clip.addCopiedItem(copy, false);
    // A negative index means the clipboard took no copy, so that item is left out of the clipboard
    // selection.
    if (at >= 0) copied.push_back(at);
  }
  app.editing().clipboardAbsolute = absolute;
  // The clipboard's selection lists the copies in copying order.
  app.editing().clipboardSelection = std::move(copied);
}

void cutSelection(Application& app) {
  copySelection(app);
  // Read again after the copy; copying changes neither the document nor the page's selection.
  std::vector<int> sel = liveSelection(app);
  if (sel.empty()) return;
  Page& page = app.currentPage();
  page.modified = true;
  // The items are deleted directly, with no history record, and the now-stale selection is
  // emptied.
  page.document->deleteItems(sel);
  page.selection.clear();
  itemsChanged(app);
}

// For the clipboard this returns the recorded order of the copies. For any other document it
// returns every index in order; for example, three items give {0, 1, 2}.
std::vector<int> spareSelection(Application& app, const mission::MissionDocument& spare) {
  if (&spare == &app.clipboard()) return app.editing().clipboardSelection;
  std::vector<int> all(static_cast<std::size_t>(spare.itemCount()));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return all;
}

// Adds (x, y, z) to each source position, which copySelection made relative to its focus. With
// absoluteHeights, the ground height at the new spot is then subtracted. The page's selection
// becomes exactly the pasted copies, and the return value is their count.
int pasteDocument(Application& app, const mission::MissionDocument& source,
                  std::span<const int> sourceSelection, std::int32_t x, std::int32_t y,
                  std::int32_t z, bool randomFacing, bool absoluteHeights) {
  Page& page = app.currentPage();
  mission::MissionDocument& doc = *page.document;
  page.selection.clear();
  int pasted = 0;
  // A copy: the source may be the page's own selection.
  const std::vector<int> entries(sourceSelection.begin(), sourceSelection.end());
  for (int i : entries) {
    if (i < 0 || i >= source.itemCount()) continue;
    mission::Item copy = source.items[static_cast<std::size_t>(i)];
    copy.position[0] = wrap32(std::int64_t{copy.position[0]} + x);
    copy.position[1] = wrap32(std::int64_t{copy.position[1]} + y);
    copy.position[2] = wrap32(std::int64_t{copy.position[2]} + z);
    copy.hidden = 0;
    // With randomFacing the copy's facing[0] is replaced by its own facing[1].
    if (randomFacing) copy.facing[0] = copy.facing[1];
    if (absoluteHeights)
      copy.position[2] =
          wrap32(std::int64_t{copy.position[2]} -
                 mission::terrain().groundHeight(doc, copy.position[0], copy.position[1]));
    const int at = doc.addCopiedItem(copy, true);
    if (at < 0) continue; // the page is full: the rest are dropped
    page.selection.push_back(at);
    ++pasted;
  }
  return pasted;
}

// --- selection commands ---

namespace {

// Blink groups match when either of the focus's nonzero blink numbers appears in either slot of
// the item, so a focus with both numbers at zero matches nothing. The other keys compare plain
// equality, zero included.
bool matches(const mission::Item& item, SelectKey key, const mission::Item& focus) {
  switch (key) {
  case SelectKey::Type: return item.type_id == focus.type_id;
  case SelectKey::Group: return item.group_id == focus.group_id;
  case SelectKey::WaypointList: return item.waypoint_id == focus.waypoint_id;
  case SelectKey::BlinkGroup: {
    const int a = focus.blink_group_a, b = focus.blink_group_b;
    const int ia = item.blink_group_a, ib = item.blink_group_b;
    return (a != 0 && (ia == a || ib == a)) || (b != 0 && (ia == b || ib == b));
  }
  }
  return false;
}

// For blink groups only the first number is used.
std::int32_t keyValue(const mission::Item& item, SelectKey key) {
  switch (key) {
  case SelectKey::Type: return item.type_id;
  case SelectKey::Group: return item.group_id;
  case SelectKey::WaypointList: return item.waypoint_id;
  case SelectKey::BlinkGroup: return item.blink_group_a;
  }
  return 0;
}

} // namespace

// The new selection is the live selection followed, in index order, by every visible item that
// matches the focus. chosen keeps an already-selected item from being added twice.
void selectThis(Application& app, SelectKey key) {
  std::vector<int> sel = liveSelection(app);
  if (sel.empty()) return;
  mission::MissionDocument& doc = app.document();
  const mission::Item focus = itemAt(doc, sel.back());
  const mapview::MapScene scene = app.mapScene();
  const int count = doc.itemCount();
  std::vector<bool> chosen(static_cast<std::size_t>(count), false);
  for (int i : sel) chosen[static_cast<std::size_t>(i)] = true;
  for (int i = 0; i < count; ++i) {
    if (chosen[static_cast<std::size_t>(i)] || !matches(itemAt(doc, i), key, focus)) continue;
    if (!mapview::itemVisible(scene, doc, i)) continue;
    chosen[static_cast<std::size_t>(i)] = true;
    sel.push_back(i);
  }
  app.currentPage().selection = std::move(sel);
  selectionChanged(app);
}

// A focus whose key value is 0 changes nothing. Otherwise every selected, visible item with the
// same value leaves the selection, the focus included; matching items that are not visible stay
// selected.
void deselectThis(Application& app, SelectKey key) {
  std::vector<int> sel = liveSelection(app);
  if (sel.empty()) return;
  mission::MissionDocument& doc = app.document();
  const std::int32_t value = keyValue(itemAt(doc, sel.back()), key);
  if (value == 0) return;
  const mapview::MapScene scene = app.mapScene();
  std::erase_if(sel, [&](int i) {
    return keyValue(itemAt(doc, i), key) == value && mapview::itemVisible(scene, doc, i);
  });
  app.currentPage().selection = std::move(sel);
  selectionChanged(app);
}

void deselectAll(Application& app) {
  app.currentPage().selection.clear();
  selectionChanged(app);
}

// Hiding also empties the selection; no history record is made.
void hideSelected(Application& app) {
  Page& page = app.currentPage();
  page.modified = true;
  for (int i : liveSelection(app)) itemAt(*page.document, i).hidden = 1;
  page.selection.clear();
  itemsChanged(app);
}

// Every live item is hidden, then the selected ones are shown again, and the selection is kept.
void hideUnselected(Application& app) {
  Page& page = app.currentPage();
  page.modified = true;
  for (mission::Item& item : page.document->liveItems()) item.hidden = 1;
  for (int i : liveSelection(app)) itemAt(*page.document, i).hidden = 0;
  itemsChanged(app);
}

void unhideAll(Application& app) {
  Page& page = app.currentPage();
  page.modified = true;
  for (mission::Item& item : page.document->liveItems()) item.hidden = 0;
  itemsChanged(app);
}

// --- snaps ---

std::int32_t groundPointZ(Application& app, const mission::Item& item) {
  const mission::CatalogRecord* record = mapview::recordOf(&app.itemCatalog(), item);
  if (!record || record->graphic[0] == '\0') return 0;
  gamedata::Model* model = gamedata::modelRegistry().find(record->graphic);
  if (!model) return 0;
  const gamedata::UserPoint* point = gamedata::findUserPoint(*model, "Ground");
  return point ? point->z() : 0;
}

namespace {

// The nearest multiple of g metres; an exact half goes up.
std::int32_t snapValue(std::int32_t v, std::int64_t g) {
  // Works on steps of g * 65536: lo is v rounded down to such a step, and hi is the next one. For
  // example, with g = 1, v = 100000 gives lo 65536 and hi 131072, and v snaps to hi. v = 98304
  // lies exactly halfway and also goes to hi.
  const std::int64_t lo = ((std::int64_t{v} / g) & ~std::int64_t{0xFFFF}) * g;
  const std::int64_t hi = lo + g * 65536;
  return wrap32(v - lo < hi - v ? lo : hi);
}

} // namespace

void snapToGrid(Application& app) {
  const int gridSize = app.view().gridSize;
  const std::vector<int> sel = liveSelection(app);
  // Below 256, the step gridSize >> 8 would be 0 and snapValue would divide by zero.
  if (gridSize < 256 || sel.empty()) return;
  Page& page = app.currentPage();
  page.modified = true;
  const std::int64_t g = gridSize >> 8;
  for (int i : sel) {
    mission::Item& item = itemAt(*page.document, i);
    item.position[0] = snapValue(item.position[0], g);
    item.position[1] = snapValue(item.position[1], g);
    // Map tiles take their records along at once.
    if (item.isMapTile()) mission::syncTilePosition(*page.document, page.tiles.get(), i);
  }
  itemsChanged(app);
}

void snapToTerrain(Application& app) {
  const std::vector<int> sel = liveSelection(app);
  if (sel.empty()) return;
  Page& page = app.currentPage();
  page.modified = true;
  // Every selected item gets the same target: the camera's z, truncated to 32 bits, less that
  // item's own ground point.
  const std::int32_t z = static_cast<std::int32_t>(app.view().cameraZ);
  for (int i : sel) {
    mission::Item& item = itemAt(*page.document, i);
    item.position[2] = wrap32(std::int64_t{z} - groundPointZ(app, item));
  }
  itemsChanged(app);
}

void snapToWater(Application& app) {
  const std::vector<int> sel = liveSelection(app);
  if (sel.empty()) return;
  Page& page = app.currentPage();
  mission::MissionDocument& doc = *page.document;
  // The document's own water level is used when bit 0 of general.attrib is set; otherwise the
  // terrain's level is used.
  const std::int32_t raw =
      (doc.general.attrib & 1) ? doc.general.water_level : app.terrain().waterLevel;
  // Only the low 16 bits count, read as a signed number. For example, 0xFFFE gives -2, so z
  // becomes -65536 less the ground height less the ground point.
  const std::int64_t level = static_cast<std::int16_t>(raw & 0xFFFF);
  page.modified = true;
  for (int i : sel) {
    mission::Item& item = itemAt(doc, i);
    const std::int64_t ground =
        mission::terrain().groundHeight(doc, item.position[0], item.position[1]);
    item.position[2] = wrap32(level * 32768 - ground - groundPointZ(app, item));
  }
  itemsChanged(app);
}

// --- the command handlers ---

void installEditingCommands(Application& app) {
  // This installs every command that the deferred table lists under "editing". The lambdas capture
  // app and the mouse tools by reference, so both must outlive the table's handlers.
  CommandTable& c = app.commands();
  c.install(cmd::Undo, [&app] { undo(app); });
  c.install(cmd::Redo, [&app] { redo(app); });
  c.install(cmd::Cut, [&app] { cutSelection(app); });
  c.install(cmd::Copy, [&app] { copySelection(app); });
  c.install(cmd::Delete, [&app] { deleteSelection(app); });
  c.install(cmd::DeselectAll, [&app] { deselectAll(app); });
  c.install(cmd::UnhideAll, [&app] { unhideAll(app); });
  c.install(cmd::HideSelected, [&app] { hideSelected(app); });
  c.install(cmd::HideUnselected, [&app] { hideUnselected(app); });
  c.install(cmd::SelectThisType, [&app] { selectThis(app, SelectKey::Type); });
  c.install(cmd::SelectThisGroup, [&app] { selectThis(app, SelectKey::Group); });
  c.install(cmd::SelectThisBlinkGroup, [&app] { selectThis(app, SelectKey::BlinkGroup); });
  c.install(cmd::SelectThisWaypointList, [&app] { selectThis(app, SelectKey::WaypointList); });
  c.install(cmd::DeselectThisType, [&app] { deselectThis(app, SelectKey::Type); });
  c.install(cmd::DeselectThisGroup, [&app] { deselectThis(app, SelectKey::Group); });
  c.install(cmd::DeselectThisWaypointList,
            [&app] { deselectThis(app, SelectKey::WaypointList); });
  c.install(cmd::SnapToGridSel, [&app] { snapToGrid(app); });
  c.install(cmd::SnapToTerrain, [&app] { snapToTerrain(app); });
  c.install(cmd::SnapToWater, [&app] { snapToWater(app); });
  MouseTools& tools = app.mouseTools();
  // Move and both pastes only start a mouse tool; the edit itself happens later, through that
  // tool.
  c.install(cmd::Move, [&tools] { tools.startMove(false); });
  c.install(cmd::Paste, [&tools] { tools.startPaste(false); });
  c.install(cmd::PasteRandomFacing, [&tools] { tools.startPaste(true); });
}

} // namespace kav::shell
