/*
 * Carries out the selection edits on a MissionDocument's items. Each public operation first cuts
 * the selection down with distinctLive, then changes the 16.16 positions and the facing angles,
 * wrapping at 32 bits through wrap32. Map tiles are handled apart: moves and placements keep their
 * coordinates in whole metres and then call syncTilePosition, while turns and pitches skip tiles
 * in the item loop and pass the whole chosen list to turnSelectedTiles. With absolute placement, z
 * is raised by the ground height before a change and lowered by the ground at the new spot
 * afterwards. Snapshots, insertion and the follow functions keep undo data and index lists in step
 * with the item array.
 */
#include "mission/edit_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mission/map_tiles.h"
#include "mission/services.h"

namespace kav::mission {
namespace {

std::int32_t wrap32(std::int64_t v) {
  // Keeps the low 32 bits, so an overflowing sum wraps as two's complement; for example,
  // 2147483647 + 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

std::int32_t ground(const MissionDocument& document, std::int32_t x, std::int32_t y) {
  return terrain().groundHeight(document, x, y);
}

// The live, distinct entries of a selection, in selection order.
std::vector<int> distinctLive(const MissionDocument& document, std::span<const int> selection) {
  const int count = document.itemCount();
  std::vector<int> out;
  out.reserve(selection.size());
  // seen marks each index as it is taken, and indexes outside 0 to count-1 are dropped.
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  for (int index : selection) {
    if (index < 0 || index >= count || seen[static_cast<std::size_t>(index)]) continue;
    seen[static_cast<std::size_t>(index)] = true;
    out.push_back(index);
  }
  return out;
}

Item& at(MissionDocument& document, int index) {
  return document.items[static_cast<std::size_t>(index)];
}

// A map tile's coordinate after a move by `d`: whole metres, rounded up when
// moving in the positive direction and down otherwise.
std::int32_t tileStep(std::int32_t v, std::int32_t d, int multiplier) {
  // The step is scaled by the multiplier (16 for a keyboard nudge) before the 65535 bias is added
  // for positive moves. The sum is done in 64 bits and wrapped before the whole-metre cut.
  const std::int64_t moved = std::int64_t{v} + std::int64_t{d} * multiplier + (d > 0 ? 65535 : 0);
  return wholeMetres(wrap32(moved));
}

} // namespace

std::int32_t addAngle(std::int32_t angle, std::int64_t amount) {
  // % keeps the sign of the left side: 350 + 20 gives 10, while -10 - 355 gives -5.
  return static_cast<std::int32_t>((std::int64_t{angle} + amount) % 360);
}

void moveSelection(MissionDocument& document, gamedata::TileManager* tiles,
                   std::span<const int> selection, std::int32_t dx, std::int32_t dy,
                   std::int32_t dz, bool absolute, bool key) {
  // Only tileStep uses the multiplier, so other items always move by the raw step.
  const int multiplier = key ? 16 : 1;
  for (int index : distinctLive(document, selection)) {
    Item& item = at(document, index);
    std::int32_t* p = item.position;
    // z becomes a height above sea level at the old x and y. It is turned back at the new x and y
    // after the move, so dz acts on the absolute height.
    if (absolute) p[2] = wrap32(std::int64_t{p[2]} + ground(document, p[0], p[1]));
    p[2] = wrap32(std::int64_t{p[2]} + dz);
    if (item.isMapTile()) {
      p[0] = tileStep(p[0], dx, multiplier);
      p[1] = tileStep(p[1], dy, multiplier);
      // The tile record is synced only after both coordinates have changed.
      syncTilePosition(document, tiles, index);
    } else {
      p[0] = wrap32(std::int64_t{p[0]} + dx);
      p[1] = wrap32(std::int64_t{p[1]} + dy);
    }
    if (absolute) p[2] = wrap32(std::int64_t{p[2]} - ground(document, p[0], p[1]));
  }
}

void turnSelection(MissionDocument& document, gamedata::TileManager* tiles,
                   std::span<const int> selection, int degrees, bool absolute, bool undo) {
  const std::vector<int> chosen = distinctLive(document, selection);
  // The centre is the mean of the non-tile items only, and the integer division truncates toward
  // zero.
  std::int64_t sumX = 0, sumY = 0, n = 0;
  for (int index : chosen) {
    const Item& item = at(document, index);
    if (item.isMapTile()) continue;
    sumX += item.position[0];
    sumY += item.position[1];
    ++n;
  }
  // When only tiles are chosen, no item turns, but the tiles are still passed on below.
  if (n > 0) {
    const std::int64_t cx = sumX / n, cy = sumY / n;
    // For 90 degrees, theta is -pi/2, c is 0 and s is -1, so an offset of (1, 0) metre moves to
    // (0, -1).
    const double theta = -static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    for (int index : chosen) {
      Item& item = at(document, index);
      if (item.isMapTile()) continue;
      std::int32_t* p = item.position;
      if (absolute) p[2] = wrap32(std::int64_t{p[2]} + ground(document, p[0], p[1]));
      // Offsets are turned in metres as doubles; the cast back to 16.16 truncates, so each turn
      // can lose a fraction of a unit.
      const double u = static_cast<double>(p[0] - cx) / 65536.0;
      const double w = static_cast<double>(p[1] - cy) / 65536.0;
      p[0] = wrap32(cx + static_cast<std::int64_t>(65536.0 * (u * c - w * s)));
      p[1] = wrap32(cy + static_cast<std::int64_t>(65536.0 * (u * s + w * c)));
      // Only the heading changes; pitch and roll keep their values.
      item.facing[0] = addAngle(item.facing[0], degrees);
      if (absolute) p[2] = wrap32(std::int64_t{p[2]} - ground(document, p[0], p[1]));
    }
  }
  // The full chosen list, items included, is passed on together with undo.
  turnSelectedTiles(document, tiles, chosen, degrees, undo);
}

void pitchSelection(MissionDocument& document, gamedata::TileManager* tiles,
                    std::span<const int> selection, int degrees, bool undo) {
  const std::vector<int> chosen = distinctLive(document, selection);
  for (int index : chosen) {
    Item& item = at(document, index);
    // A map tile keeps facing[2]; its pitch is handed to turnSelectedTiles instead.
    if (!item.isMapTile()) item.facing[2] = addAngle(item.facing[2], degrees);
  }
  turnSelectedTiles(document, tiles, chosen, degrees, undo);
}

void rollSelection(MissionDocument& document, std::span<const int> selection, int degrees) {
  for (int index : distinctLive(document, selection)) {
    Item& item = at(document, index);
    // No tile sync follows a roll, so a tile's record is left as it was.
    item.facing[3] = addAngle(item.facing[3], degrees);
  }
}

void setPlacement(MissionDocument& document, gamedata::TileManager* tiles,
                  std::span<const int> selection, const Placement& placement, int mask,
                  bool absolute) {
  for (int index : distinctLive(document, selection)) {
    Item& item = at(document, index);
    if (mask & kPlaceX) item.position[0] = placement.x;
    if (mask & kPlaceY) item.position[1] = placement.y;
    if (mask & kPlaceZ) {
      item.position[2] = placement.z;
      // x and y are written first, so the ground is read at the new spot when the mask also
      // changes them.
      if (absolute)
        item.position[2] =
            wrap32(std::int64_t{placement.z} - ground(document, item.position[0], item.position[1]));
    }
    if (mask & kPlaceHeading) item.facing[0] = placement.heading;
    if (mask & kPlacePitch) item.facing[2] = placement.pitch;
    if (mask & kPlaceRoll) item.facing[3] = placement.roll;
    // Tiles are synced after every masked write, even one that changes only angles.
    if (item.isMapTile()) syncTilePosition(document, tiles, index);
  }
}

PlacementSnapshot snapshotOf(const Item& item) {
  // facing[1] is not captured, but extra_val[0] is.
  return {item.position[0], item.position[1], item.position[2], item.facing[0],
          item.facing[2],   item.facing[3],   item.extra_val[0]};
}

void restoreSnapshot(MissionDocument& document, gamedata::TileManager* tiles, int index,
                     const PlacementSnapshot& s) {
  // An index outside the live items is ignored.
  if (index < 0 || index >= document.itemCount()) return;
  Item& item = at(document, index);
  item.position[0] = s.x;
  item.position[1] = s.y;
  item.position[2] = s.z;
  item.facing[0] = s.heading;
  item.facing[2] = s.pitch;
  item.facing[3] = s.roll;
  item.extra_val[0] = s.extra0;
  // Tiles use applyTilePlacement here, not syncTilePosition.
  if (item.isMapTile()) applyTilePlacement(document, tiles, index);
}

bool insertItemAt(MissionDocument& document, gamedata::TileManager* tiles, int index,
                  const Item& item) {
  const int count = document.itemCount();
  // A full document is left unchanged.
  if (count >= kMaxItems) return false;
  // An index past the end appends; a negative index inserts at the front.
  index = std::clamp(index, 0, count);
  // This runs before the shift, which writes slot count.
  document.useItemSlots(count + 1);
  auto first = document.items.begin() + index;
  // copy_backward moves index through count-1 up one slot, last first, so the overlapping range is
  // not overwritten.
  std::copy_backward(first, document.items.begin() + count, document.items.begin() + count + 1);
  *first = item;
  // The count is raised before tile placement, so placeTileForItem sees the new item among the
  // live ones.
  document.general.item_count = count + 1;
  if (first->isMapTile()) placeTileForItem(document, tiles, index);
  return true;
}

void followRemoval(std::vector<int>& indexes, std::span<const int> removed) {
  if (removed.empty()) return;
  std::vector<int> gone(removed.begin(), removed.end());
  std::sort(gone.begin(), gone.end());
  // The removed indexes are sorted and deduplicated so that lower_bound can search them.
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  std::vector<int> kept;
  kept.reserve(indexes.size());
  for (int index : indexes) {
    auto it = std::lower_bound(gone.begin(), gone.end(), index);
    if (it != gone.end() && *it == index) continue;
    // The offset is how many removed indexes lie below this one. With removed {2, 5}, index 7
    // becomes 5, index 3 becomes 2, and 5 is dropped.
    kept.push_back(index - static_cast<int>(it - gone.begin()));
  }
  indexes = std::move(kept);
}

void followInsertion(std::vector<int>& indexes, int index) {
  // An entry equal to index also moves up, because the new item now takes that slot.
  for (int& i : indexes)
    if (i >= index) ++i;
}

} // namespace kav::mission
