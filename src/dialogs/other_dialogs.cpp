/*
 * Models for small editing dialogs: tile and layer choice for selected map tiles, weapon loadouts,
 * the briefing, group rotation with live preview, numeric move/copy deltas and centring the
 * camera. Each constructor reads starting values from the document, page, view or saved memory,
 * setters keep choices in range, and ok() writes them back. The tile, weapon and briefing OKs mark
 * the current page modified through mission::pageHooks(). The group rotate dialog alone changes
 * the document before OK: it snapshots the selected placements, rewrites them on every preview,
 * and restores them before handing the angle to its callback.
 */
#include "dialogs/other_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "gamedata/maptile.h"
#include "mapview/view_state.h"
#include "mission/fixed_text.h"
#include "mission/services.h"
#include "text/textbin.h"

namespace kav::dialogs {
namespace {

constexpr std::string_view kDialog = "Dialog Message";

// Keeps the low 32 bits as a signed value: 0x100000005 gives 5, 2^31 gives INT32_MIN.
std::int32_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// C's remainder of a sum by 360: the sign of the sum is kept (-1 stays -1).
int remainder360(std::int64_t value) {
  // 370 gives 10 and -370 gives -10, so amounts stay within -359..359.
  return static_cast<int>(value % 360);
}

// The focus is the last selected index that is still a valid item: with 10 items, selection {3,
// 99, 7} gives 7 and {3, 99} gives 3; none or no selection gives -1.
int focusOf(const EditorPage& page) {
  if (!page.selection) return -1;
  for (auto it = page.selection->rbegin(); it != page.selection->rend(); ++it)
    if (*it >= 0 && *it < page.document.itemCount()) return *it;
  return -1;
}

} // namespace

// --- Tile Select ---

TileSelectDialog::TileSelectDialog(const EditorPage& page, gamedata::TileManager* tiles)
    : m_page(page), m_tiles(tiles), m_focus(focusOf(page)) {
  // With no focus the tile, top entry and layer keep their defaults.
  if (m_focus < 0) return;
  const mission::Item& focus = m_page.document.items[static_cast<std::size_t>(m_focus)];
  const int count = tileCount();
  // The focus item's extra_bheight holds its picture; a value outside the list leaves no tile
  // chosen.
  if (focus.extra_bheight >= 0 && focus.extra_bheight < count) {
    m_tile = focus.extra_bheight;
    // Scrolls only when the tile lies past the margin, and never past count minus the margin, so a
    // tile near the end is still shown with the list's last entries.
    if (m_tile > kScrollMargin) m_top = std::min(m_tile, count - kScrollMargin);
  }
  if (focus.layer >= 0 && focus.layer < kLayers) m_layer = focus.layer;
}

// Without a tile manager the count is 0, so every tile choice is rejected.
int TileSelectDialog::tileCount() const {
  // A placed tile keeps its picture in one byte: later pictures cannot be laid.
  return m_tiles ? std::min(m_tiles->pictureCount(), 256) : 0;
}

std::string TileSelectDialog::tileText(int entry) const {
  char text[48];
  // The entry shows with two digits: 7 gives "Terrain Tile (07) ".
  std::snprintf(text, sizeof text, "%s (%.2d) ", "Terrain Tile", entry);
  return text;
}

const std::uint32_t* TileSelectDialog::tilePicture(int entry) const {
  if (entry < 0 || entry >= tileCount()) return nullptr;
  return m_tiles->picture(entry);
}

void TileSelectDialog::chooseTile(int entry) {
  // An invalid entry becomes -1, which ok() treats as leaving tiles unchanged.
  m_tile = entry >= 0 && entry < tileCount() ? entry : -1;
}

void TileSelectDialog::setTopEntry(int entry) {
  // Keeps the top entry within 0..count-1, or at 0 with no tiles.
  m_top = std::clamp(entry, 0, std::max(tileCount() - 1, 0));
}

void TileSelectDialog::wheel(int notches) {
  // The wheel scrolls only in tilerMode and with a tile manager.
  if (!m_tiles || !tilerMode) return;
  // Wheel up shows earlier entries.
  setTopEntry(m_top - notches);
}

std::string TileSelectDialog::layerText(int layer) const {
  if (layer < 0 || layer >= kLayers) return {};
  const auto name = mission::textOf(m_page.document.layers[static_cast<std::size_t>(layer)].description);
  // An unnamed layer uses the LAYERNAME text with its number counted from 1.
  if (name.empty()) return text::displayFormat(kDialog, "LAYERNAME", {layer + 1});
  char head[16];
  // Layer 0 named "Roads" gives " 1 - Roads".
  std::snprintf(head, sizeof head, "%2i - ", layer + 1);
  return head + std::string(name);
}

void TileSelectDialog::chooseLayer(int layer) {
  m_layer = layer >= 0 && layer < kLayers ? layer : -1;
}

void TileSelectDialog::ok() {
  // The page is marked first, whatever the checks below decide.
  mission::pageHooks().markCurrentPageModified();
  if (m_focus < 0 || !m_page.selection) return;
  mission::MissionDocument& doc = m_page.document;
  // A copy, so the comparisons keep the focus's values even after the loop changes the focus item
  // itself.
  const mission::Item focus = doc.items[static_cast<std::size_t>(m_focus)];
  const int count = doc.itemCount();
  // A change is judged against the focus item only, then applied to every selected item it fits.
  const bool newTile = m_tile >= 0 && m_tile != focus.type_id - mission::kFirstMapTileType;
  const bool newLayer = m_layer >= 0 && m_layer != focus.layer;
  for (int index : *m_page.selection) {
    if (index < 0 || index >= count) continue;
    mission::Item& item = doc.items[static_cast<std::size_t>(index)];
    // The placed tile record found through extra_val[1] gets the same picture and layer so it
    // stays in step with the item.
    gamedata::PlacedTile* placed =
        item.isMapTile() && m_tiles ? m_tiles->tile(item.extra_val[1]) : nullptr;
    // Items that are not map tiles keep their type; only a layer change reaches them.
    if (newTile && item.isMapTile()) {
      item.extra_bheight = m_tile & 0xFF;
      item.type_id = m_tile + mission::kFirstMapTileType;
      if (placed) placed->picture = static_cast<std::uint8_t>(m_tile);
    }
    if (newLayer) {
      item.layer = m_layer;
      if (placed) placed->layer = static_cast<std::uint16_t>(m_layer);
    }
  }
}

// --- Weapon Loadouts ---

WeaponLoadoutsDialog::WeaponLoadoutsDialog(mission::MissionDocument& document,
                                           const mission::WeaponCatalog& catalog)
    : m_document(document), m_catalog(catalog) {
  // Each default list is built from the catalog for its weapon kind and given the document's
  // current default name.
  const mission::GeneralInformation& g = document.general;
  m_defaults[0] = catalog.fillWeaponList(mission::kWeaponPrimary, mission::textOf(g.default_primary));
  m_defaults[1] =
      catalog.fillWeaponList(mission::kWeaponSecondary, mission::textOf(g.default_secondary));
  m_defaults[2] =
      catalog.fillWeaponList(mission::kWeaponAccessory, mission::textOf(g.default_accessory));
  // Only selectable slots below both the catalog count and kWeaponSlots are listed; m_slots and
  // m_working run in parallel, entry i of each being one weapon.
  for (int slot = 0; slot < catalog.count() && slot < mission::kWeaponSlots; ++slot) {
    const mission::WeaponRecord* record = catalog.record(slot);
    if (!record || record->loadout_selectable == 0) continue;
    m_slots.push_back(slot);
    m_working.push_back(g.weapon_availability[slot]);
  }
}

void WeaponLoadoutsDialog::chooseDefault(int which, int entry) {
  // at() throws for a list other than 0..2; an out-of-range entry is ignored.
  auto& list = m_defaults.at(static_cast<std::size_t>(which));
  if (entry >= 0 && entry < static_cast<int>(list.entries.size())) list.selected = entry;
}

int WeaponLoadoutsDialog::maxScroll() const {
  return std::max(selectableCount() - kRows, 0);
}

void WeaponLoadoutsDialog::setScroll(int position) {
  m_scroll = std::clamp(position, 0, maxScroll());
}

bool WeaponLoadoutsDialog::rowEnabled(int row) const {
  // Row r on screen shows listed weapon m_scroll + r; rows past the end are disabled and read as
  // empty or -1.
  return row >= 0 && row < kRows && m_scroll + row < selectableCount();
}

std::string WeaponLoadoutsDialog::rowWeapon(int row) const {
  if (!rowEnabled(row)) return {};
  const mission::WeaponRecord* record = m_catalog.record(m_slots[static_cast<std::size_t>(m_scroll + row)]);
  return record ? record->display_text : std::string();
}

int WeaponLoadoutsDialog::rowStatus(int row) const {
  if (!rowEnabled(row)) return -1;
  return m_working[static_cast<std::size_t>(m_scroll + row)];
}

void WeaponLoadoutsDialog::setRowStatus(int row, int value) {
  // Status values outside kStatusKeys are ignored.
  if (!rowEnabled(row) || value < 0 || value >= static_cast<int>(kStatusKeys.size())) return;
  m_working[static_cast<std::size_t>(m_scroll + row)] = value;
}

void WeaponLoadoutsDialog::setAll(int value) {
  if (value < 0 || value >= static_cast<int>(kStatusKeys.size())) return;
  std::fill(m_working.begin(), m_working.end(), value);
}

void WeaponLoadoutsDialog::ok() {
  mission::GeneralInformation& g = m_document.general;
  // Pointers to the three default name fields, in the same order as m_defaults.
  char (*fields[3])[64] = {&g.default_primary, &g.default_secondary, &g.default_accessory};
  for (std::size_t which = 0; which < 3; ++which) {
    const auto& list = m_defaults[which];
    // A list with no valid choice leaves that default unchanged.
    if (list.selected < 0 || list.selected >= static_cast<int>(list.entries.size())) continue;
    const mission::WeaponRecord* record =
        m_catalog.record(list.entries[static_cast<std::size_t>(list.selected)].slot);
    if (record) mission::setText(*fields[which], record->nameView());
  }
  // Only listed slots are written; all other availability values stay as they were.
  for (std::size_t s = 0; s < m_slots.size(); ++s)
    g.weapon_availability[m_slots[s]] = m_working[s];
  mission::pageHooks().markCurrentPageModified();
}

// --- Briefing ---

BriefingDialog::BriefingDialog(mission::MissionDocument& document)
    : text(mission::textOf(document.general.briefing)), m_document(document) {}

void BriefingDialog::ok() {
  mission::pageHooks().markCurrentPageModified();
  // The text is cut to kLimit before it is stored.
  mission::setText(m_document.general.briefing, cutText(text, kLimit));
}

// --- Group Rotate ---

GroupRotateDialog::GroupRotateDialog(const EditorPage& page, gamedata::TileManager* tiles,
                                     std::function<void(int degrees)> turn)
    : m_page(page), m_tiles(tiles), m_turn(std::move(turn)) {
  if (!m_page.selection) return;
  const mission::MissionDocument& doc = m_page.document;
  std::vector<int> live;
  try {
    // Out-of-range and repeated indices are dropped so each item turns once.
    for (int index : *m_page.selection)
      if (index >= 0 && index < doc.itemCount() &&
          std::find(live.begin(), live.end(), index) == live.end())
        live.push_back(index);
    if (live.empty()) return;
    // The centre is the integer mean of the positions, summed in 64 bits; division truncates
    // toward zero, so x values 1 and 2 give 1.
    std::int64_t sx = 0, sy = 0;
    for (int index : live) {
      sx += doc.items[static_cast<std::size_t>(index)].position[0];
      sy += doc.items[static_cast<std::size_t>(index)].position[1];
    }
    const auto n = static_cast<std::int64_t>(live.size());
    m_cx = static_cast<std::int32_t>(sx / n);
    m_cy = static_cast<std::int32_t>(sy / n);
    m_kept.reserve(live.size());
    for (int index : live) {
      const mission::Item& item = doc.items[static_cast<std::size_t>(index)];
      // Each item keeps its offset from the centre and its original placement; every preview
      // starts from these, so repeated previews never build up rounding.
      m_kept.push_back({index, std::int64_t{item.position[0]} - m_cx,
                        std::int64_t{item.position[1]} - m_cy, mission::snapshotOf(item)});
    }
  } catch (const std::bad_alloc&) {
    // After an allocation failure nothing is kept, and preview, OK and cancel do nothing.
    m_kept.clear();
    m_usable = false;
    platform::showMessage(text::displayText(kDialog, "NOT_ENOUGH_MEMORY"));
  }
}

void GroupRotateDialog::step(int delta) {
  // Stepping 359 by +1 gives 0; stepping 0 by -1 gives -1.
  m_amount = remainder360(std::int64_t{m_amount} + delta);
  preview(m_amount);
}

void GroupRotateDialog::apply(int typed) {
  m_amount = remainder360(typed);
  preview(m_amount);
}

void GroupRotateDialog::preview(int amount) {
  if (m_kept.empty()) return;
  // The dialog's own degree factor, not pi/180: the preview has always used it.
  const double a = -amount * 0.017453;
  const double c = std::cos(a), s = std::sin(a);
  for (const Kept& k : m_kept) {
    mission::PlacementSnapshot at = k.at;
    const double dx = static_cast<double>(k.dx), dy = static_cast<double>(k.dy);
    // Rotates the offset, truncates toward zero, adds the centre and wraps to 32 bits; truncation
    // can lose one unit, so previewed positions are approximate.
    at.x = wrap32(m_cx + static_cast<std::int64_t>(std::trunc(c * dx - s * dy)));
    at.y = wrap32(m_cy + static_cast<std::int64_t>(std::trunc(c * dy + s * dx)));
    // Headings are turned by the amount with C's remainder, so they may become negative.
    at.heading = remainder360(std::int64_t{amount} + k.at.heading);
    // At 0 degrees the exact snapshot is restored, so rounding never moves an item.
    if (amount == 0) at = k.at;
    mission::restoreSnapshot(m_page.document, m_tiles, k.index, at);
  }
  m_page.redrawMap();
}

void GroupRotateDialog::ok() {
  if (m_kept.empty()) return;
  // Originals are restored first so the callback turns the group from its unmoved placements.
  preview(0);
  if (m_turn) m_turn(m_amount);
}

void GroupRotateDialog::cancel() {
  if (m_kept.empty()) return;
  preview(0);
}

// --- Numeric Move/Copy ---

NumericMoveCopyDialog::NumericMoveCopyDialog(NumericMoveMemory& memory)
    : move(memory.move), m_memory(memory) {
  // Deltas are 16.16 values: -1.5 is stored as 0xFFFE8000, shown as metres "-2" and fraction
  // "32768".
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const auto bits = static_cast<std::uint32_t>(memory.deltas[axis]);
    metres[axis] = std::to_string(static_cast<std::int16_t>(bits >> 16));
    fraction[axis] = std::to_string(bits & 0xFFFFu);
  }
}

std::int32_t NumericMoveCopyDialog::delta(std::string_view metres, std::string_view fraction) {
  // In unsigned arithmetic: whole parts beyond 16 bits wrap, as the field
  // always has, rather than overflow.
  const auto whole = static_cast<std::uint32_t>(typedNumber(metres));
  const auto part = static_cast<std::uint32_t>(typedNumber(fraction)) & 0xFFFFu;
  // "2" and "32768" give 0x00028000; the fraction is masked to 16 bits.
  return static_cast<std::int32_t>((whole << 16) + part);
}

const NumericMoveMemory& NumericMoveCopyDialog::ok() {
  m_memory.move = move;
  // Clearing cancelled tells the caller, which receives this memory, that the values were
  // confirmed.
  m_memory.cancelled = false;
  for (std::size_t axis = 0; axis < 3; ++axis)
    m_memory.deltas[axis] = delta(metres[axis], fraction[axis]);
  return m_memory;
}

// --- Centre ---

CentreDialog::CentreDialog(mapview::ViewState& view)
    : x(std::to_string(view.cameraX >> 8)), y(std::to_string(view.cameraY >> 8)), m_view(view) {}

void CentreDialog::ok() {
  // Whole metres to map units; beyond the 32-bit range the camera stops at its edge.
  static constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max() >> 8;
  static constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min() >> 8;
  auto units = [](std::string_view typed) {
    // Only the first kReadLimit characters of a field are read.
    const std::int64_t metres = typedNumber(typed.substr(0, std::min(typed.size(), kReadLimit)));
    return static_cast<int>(std::clamp(metres, kMin, kMax) * 256);
  };
  m_view.cameraX = units(x);
  m_view.cameraY = units(y);
}

} // namespace kav::dialogs
