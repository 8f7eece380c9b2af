#pragma once
// Keeping map-tile items and placed-tile records in step. Every tile a page's
// tile manager holds is mirrored by a map-tile item of the page's document
// (item_class 101, type_id = picture + 3): its x and y (always whole metres)
// equal the record's, the low byte of extra_val1 is the tile's code, extra_val2
// the index of its record and extra_bheight the picture index. The ordinary
// item operations call these so that the records follow.
//
// Deleting items needs nothing here: MissionDocument::deleteItems removes the
// records through the page hooks and renumbers the other tiles' indexes.

#include <cstdint>
#include <span>

#include "gamedata/maptile.h"
#include "mission/document.h"

namespace kav::mission {

// x or y of a map tile: the fraction bits cleared.
std::int32_t wholeMetres(std::int32_t v);

// Creates a ruler (type_id 0..2) or map tile (3 and above) at (x, y, z) with the
// ruler and tile defaults; `insertValue` is the value of insert-list entry
// type_id (a ruler's length, a tile's picture index), which becomes
// extra_bheight. A map tile's x and y are cut to whole metres. Marks the current
// page modified and clears its undo history. The index, or -1 when the document
// is full (nothing changed).
int createUtilityItem(MissionDocument& document, std::int32_t typeId, std::int32_t x,
                      std::int32_t y, std::int32_t z, std::int32_t insertValue);

// The code operations of the Tile Tool on every selected map tile: the record
// is changed and its new code copied into the low byte of extra_val1. Not
// recorded for undo; does not mark the page.
void applyTileCodeOp(MissionDocument& document, gamedata::TileManager* tiles,
                     std::span<const int> selection, gamedata::TileCodeOp op);

// A map-tile item was moved (or created, or re-placed): its x and y are cut to
// whole metres and its record takes them.
void syncTilePosition(MissionDocument& document, gamedata::TileManager* tiles, int item);
// The placement command: as syncTilePosition, and the record also takes the
// item's code (low byte of extra_val1) and layer (low 16 bits).
void applyTilePlacement(MissionDocument& document, gamedata::TileManager* tiles, int item);

// Turning the selection by `degrees`: its map tiles turn about the centre of
// the selected map tiles (the mean of their x and of their y). 1..29 turns
// clockwise ((dx, dy) becomes (dy, -dx)), -1..-29 counter-clockwise ((dx, dy)
// becomes (-dy, dx)), 30 or more flips horizontally (x mirrored about the
// centre), -30 or less flips vertically (y mirrored). Positions are cut to whole
// metres and records and codes follow. Other selected items are left alone.
// `undo` marks the inverse of an earlier turn by -degrees: a mirror is then
// the same mirror again (a mirror undoes itself), while the quarter turns are
// already each other's inverse.
void turnSelectedTiles(MissionDocument& document, gamedata::TileManager* tiles,
                       std::span<const int> selection, int degrees, bool undo = false);

// Places the tile of map-tile item `item` again (opening a mission, pasting,
// undoing a delete): the item is cut to whole metres and its extra_val2 takes
// the new record's index (-1 without a manager or when the table is full).
void placeTileForItem(MissionDocument& document, gamedata::TileManager* tiles, int item);
// The same for every live map-tile item, in item order.
void placeTilesForItems(MissionDocument& document, gamedata::TileManager* tiles);

// After a `.til` file was read: one map-tile item per placed tile j at the
// record's x and y (cut to whole metres, the record too) and z 0, with
// extra_val2 j, extra_val1 the code, extra_bheight the picture and the record's
// layer. When the document fills up, the remaining records are removed; the
// number of items created.
int createItemsForPlacedTiles(MissionDocument& document, gamedata::TileManager& tiles);

// Removes every map-tile item (their records go through the page hooks).
void deleteMapTileItems(MissionDocument& document);

} // namespace kav::mission
