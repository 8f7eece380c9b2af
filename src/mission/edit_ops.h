#pragma once
// The edit operations on the selected items of one document: move, turn,
// pitch, roll, set placement, delete and re-insert. These are the executors
// that the command history (mission/history.h) runs when it records, redoes
// and undoes; they change items only, never the page's flags, and never
// redraw. Ground heights come from mission::terrain().
//
// A selection names items by index; entries outside the live items are
// skipped, and an item named twice is changed once.

#include <cstdint>
#include <span>
#include <vector>

#include "gamedata/maptile.h"
#include "mission/document.h"

namespace kav::mission {

// Move by (dx, dy, dz) in 16.16 world units. With `absolute` the item keeps
// its height above sea level (z is relative to the ground in memory). A map
// tile moves in whole metres, rounded toward the motion; `key` marks a
// keyboard nudge, whose steps are multiplied by 16 for tiles (256 becomes one
// metre).
void moveSelection(MissionDocument& document, gamedata::TileManager* tiles,
                   std::span<const int> selection, std::int32_t dx, std::int32_t dy,
                   std::int32_t dz, bool absolute, bool key);

// Turn by `degrees` (positive clockwise seen from above, like the heading):
// items turn about the mean of their positions and add the angle to their
// heading; map tiles turn about their own mean in quarter turns or mirrors
// (map_tiles.h, whose `undo` rule this passes on).
void turnSelection(MissionDocument& document, gamedata::TileManager* tiles,
                   std::span<const int> selection, int degrees, bool absolute, bool undo);

// Pitch: items add the angle to their pitch; map tiles take the steps of a turn.
void pitchSelection(MissionDocument& document, gamedata::TileManager* tiles,
                    std::span<const int> selection, int degrees, bool undo);

// Roll: every selected item, map tiles included, adds the angle to its roll.
void rollSelection(MissionDocument& document, std::span<const int> selection, int degrees);

// The placement fields of the item attributes dialog.
struct Placement {
  std::int32_t x = 0, y = 0, z = 0, heading = 0, pitch = 0, roll = 0;
};
// Change-mask bits of setPlacement.
inline constexpr int kPlaceX = 2, kPlaceY = 4, kPlaceZ = 8, kPlaceHeading = 16, kPlacePitch = 32,
                     kPlaceRoll = 64;
// Writes the masked fields into every selected item; with `absolute` and a
// new z, z is taken as a height above sea level. Map tiles stay on whole
// metres and their records follow.
void setPlacement(MissionDocument& document, gamedata::TileManager* tiles,
                  std::span<const int> selection, const Placement& placement, int mask,
                  bool absolute);

// What an item's placement was, to put it back exactly (the turns cannot be
// inverted exactly: positions are truncated and angles wrap at 360).
struct PlacementSnapshot {
  std::int32_t x, y, z, heading, pitch, roll, extra0;
};
PlacementSnapshot snapshotOf(const Item& item);
// Puts the snapshot back into item `index` (a map tile's record follows).
void restoreSnapshot(MissionDocument& document, gamedata::TileManager* tiles, int index,
                     const PlacementSnapshot& snapshot);

// Inserts `item` at `index` (clamped to the live items; later items move up).
// A map tile is cut to whole metres and placed again in `tiles` (extra_val2 -1
// without one). False when the document is full.
bool insertItemAt(MissionDocument& document, gamedata::TileManager* tiles, int index,
                  const Item& item);

// Keeps a list of item indexes in step with the document after the items at
// `removed` (indexes before the removal, any order) went: their entries go,
// and entries above them move down.
void followRemoval(std::vector<int>& indexes, std::span<const int> removed);
// The same after an item was inserted at `index`: entries at or above it move up.
void followInsertion(std::vector<int>& indexes, int index);

// (a + b) remainder 360 with the sign kept, as the angles of the editor turn;
// computed in 64 bits, so any 32-bit angle is safe.
std::int32_t addAngle(std::int32_t angle, std::int64_t amount);

} // namespace kav::mission
