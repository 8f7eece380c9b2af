/*
 * Keeps the document's map-tile items and the tile manager's placed-tile records in step. Each
 * item finds its record through extra_val[1]; when there is no manager or no record under that
 * index, the item's own code (low byte of extra_val[0]) is used and changed instead. Positions are
 * always cut to whole metres before a record takes them. placeTileForItem and
 * createItemsForPlacedTiles set the link that the other functions later follow.
 */
#include "mission/map_tiles.h"

#include <algorithm>
#include <vector>

namespace kav::mission {
namespace {

// Keeps only the low 32 bits of a 64-bit value; for example 2^31 comes back as INT32_MIN.
std::int32_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Null for an index outside the live items or for an item that is not a map tile, so callers can
// pass any selection index.
Item* mapTile(MissionDocument& document, int index) {
  if (index < 0 || index >= document.itemCount()) return nullptr;
  Item& item = document.items[static_cast<std::size_t>(index)];
  return item.isMapTile() ? &item : nullptr;
}

// Only the low byte is replaced and the upper 24 bits stay: 0x123456FF with code 0x07 becomes
// 0x12345607.
void setCode(Item& item, std::uint8_t code) {
  item.extra_val[0] =
      static_cast<std::int32_t>((static_cast<std::uint32_t>(item.extra_val[0]) & ~0xFFu) | code);
}

std::uint8_t codeOf(const Item& item) {
  return static_cast<std::uint8_t>(item.extra_val[0] & 0xFF);
}

} // namespace

// Clears the low 16 bits, which rounds toward negative infinity: 0x00031234 becomes 0x00030000,
// and -1 becomes -65536.
std::int32_t wholeMetres(std::int32_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) & 0xFFFF0000u);
}

int createUtilityItem(MissionDocument& document, std::int32_t typeId, std::int32_t x,
                      std::int32_t y, std::int32_t z, std::int32_t insertValue) {
  const int index = document.itemCount();
  // A full document returns before any page hook runs, so nothing is marked or cleared.
  if (index >= kMaxItems) return -1;
  pageHooks().markCurrentPageModified();
  pageHooks().clearCurrentPageHistory();

  Item& item = document.items[static_cast<std::size_t>(index)];
  item = Item{};
  item.type_id = typeId;
  item.id = document.nextSsn();
  item.item_class = kClassUtility;
  // Only map tiles have their x and y cut; a ruler keeps its exact position.
  const bool tile = typeId >= kFirstMapTileType;
  item.position[0] = tile ? wholeMetres(x) : x;
  item.position[1] = tile ? wholeMetres(y) : y;
  item.position[2] = z;
  item.team = 1;
  item.wpdistance = 4;
  item.obliqueness = 15;
  item.crouchtimer = 3;
  item.shoottimer = 5;
  item.attention = 30;
  item.advancetimer = 10;
  item.waccuracy1 = item.waccuracy2 = item.perception2 = item.perfectionist2 = 100;
  item.max_attack_distance = 100;
  item.edistances[0] = 10;
  item.edistances[1] = 100;
  // The layer comes from the page's current document when the hooks give one, otherwise from this
  // document.
  const MissionDocument* page = pageHooks().currentPageDocument();
  item.layer = (page ? page : &document)->general.current_layer;
  item.extra_bheight = insertValue;
  // The count and the used slots grow together, so the new item is live.
  document.general.item_count = index + 1;
  document.useItemSlots(index + 1);
  return index;
}

void applyTileCodeOp(MissionDocument& document, gamedata::TileManager* tiles,
                     std::span<const int> selection, gamedata::TileCodeOp op) {
  for (int index : selection) {
    Item* item = mapTile(document, index);
    if (!item) continue;
    // A null manager or an index that names no record falls back to the item's own code.
    gamedata::PlacedTile* record = tiles ? tiles->tile(item->extra_val[1]) : nullptr;
    // The record holds the tile's code; without one the item's own code turns.
    const std::uint8_t code = gamedata::applyTileCodeOp(op, record ? record->code : codeOf(*item));
    if (record) record->code = code;
    setCode(*item, code);
  }
}

void syncTilePosition(MissionDocument& document, gamedata::TileManager* tiles, int index) {
  Item* item = mapTile(document, index);
  if (!item) return;
  item->position[0] = wholeMetres(item->position[0]);
  item->position[1] = wholeMetres(item->position[1]);
  if (gamedata::PlacedTile* record = tiles ? tiles->tile(item->extra_val[1]) : nullptr) {
    record->x = item->position[0];
    record->y = item->position[1];
  }
}

void applyTilePlacement(MissionDocument& document, gamedata::TileManager* tiles, int index) {
  // Runs first so that the record's x and y are already cut; the item is then looked up again for
  // its code and layer.
  syncTilePosition(document, tiles, index);
  Item* item = mapTile(document, index);
  if (!item) return;
  if (gamedata::PlacedTile* record = tiles ? tiles->tile(item->extra_val[1]) : nullptr) {
    record->code = codeOf(*item);
    record->layer = static_cast<std::uint16_t>(item->layer & 0xFFFF);
  }
}

void turnSelectedTiles(MissionDocument& document, gamedata::TileManager* tiles,
                       std::span<const int> selection, int degrees, bool undo) {
  if (degrees == 0) return;
  // Undoing a mirror by -degrees must not pick the other mirror.
  if (undo && (degrees >= 30 || degrees <= -30)) degrees = degrees > 0 ? -30 : 30;
  std::vector<int> chosen;
  std::int64_t sumX = 0, sumY = 0;
  for (int index : selection) {
    if (const Item* item = mapTile(document, index)) {
      // A selection may name an item twice; it turns once.
      bool seen = false;
      // A linear search of the chosen list, so the cost grows with the square of the selection
      // size.
      for (int c : chosen) seen = seen || c == index;
      if (seen) continue;
      chosen.push_back(index);
      sumX += item->position[0];
      sumY += item->position[1];
    }
  }
  if (chosen.empty()) return;
  const std::int64_t n = static_cast<std::int64_t>(chosen.size());
  // Integer means: tiles at x 0 and 0x10000 give cx 0x8000, and a horizontal flip swaps them to
  // 0x10000 and 0.
  const std::int64_t cx = sumX / n, cy = sumY / n;

  gamedata::TileCodeOp op;
  if (degrees >= 30)
    op = gamedata::TileCodeOp::FlipHorizontal;
  else if (degrees > 0)
    op = gamedata::TileCodeOp::TurnClockwise;
  else if (degrees > -30)
    op = gamedata::TileCodeOp::TurnCounterClockwise;
  else
    op = gamedata::TileCodeOp::FlipVertical;

  for (int index : chosen) {
    Item& item = document.items[static_cast<std::size_t>(index)];
    const std::int64_t dx = std::int64_t{item.position[0]} - cx;
    const std::int64_t dy = std::int64_t{item.position[1]} - cy;
    std::int64_t x = item.position[0], y = item.position[1];
    switch (op) {
    // Clockwise maps (dx, dy) to (dy, -dx); the counter-clockwise case is its inverse.
    case gamedata::TileCodeOp::TurnClockwise: x = cx + dy, y = cy - dx; break;
    case gamedata::TileCodeOp::TurnCounterClockwise: x = cx - dy, y = cy + dx; break;
    case gamedata::TileCodeOp::FlipHorizontal: x = cx - dx; break;
    case gamedata::TileCodeOp::FlipVertical: y = cy - dy; break;
    case gamedata::TileCodeOp::Reset: break;
    }
    // Wrapped to 32 bits first, then cut to whole metres, so a turn far from the centre cannot
    // overflow the field.
    item.position[0] = wholeMetres(wrap32(x));
    item.position[1] = wholeMetres(wrap32(y));
    gamedata::PlacedTile* record = tiles ? tiles->tile(item.extra_val[1]) : nullptr;
    const std::uint8_t code = gamedata::applyTileCodeOp(op, record ? record->code : codeOf(item));
    if (record) {
      record->x = item.position[0];
      record->y = item.position[1];
      record->code = code;
    }
    setCode(item, code);
  }
}

void placeTileForItem(MissionDocument& document, gamedata::TileManager* tiles, int index) {
  Item* item = mapTile(document, index);
  if (!item) return;
  item->position[0] = wholeMetres(item->position[0]);
  item->position[1] = wholeMetres(item->position[1]);
  // The picture is type_id minus kFirstMapTileType; any negative result of addTile is stored as
  // -1.
  item->extra_val[1] =
      tiles ? std::max(tiles->addTile(item->type_id - kFirstMapTileType, item->position[0],
                                      item->position[1], codeOf(*item), item->layer & 0xFFFF),
                       -1)
            : -1;
}

void placeTilesForItems(MissionDocument& document, gamedata::TileManager* tiles) {
  // Runs over every live item; placeTileForItem skips the items that are not map tiles.
  for (int i = 0; i < document.itemCount(); ++i) placeTileForItem(document, tiles, i);
}

int createItemsForPlacedTiles(MissionDocument& document, gamedata::TileManager& tiles) {
  int created = 0;
  // tileCount is read again on each pass because the full-document branch deletes records.
  for (int j = 0; j < tiles.tileCount(); ++j) {
    gamedata::PlacedTile& record = *tiles.tile(j);
    record.x = wholeMetres(record.x);
    record.y = wholeMetres(record.y);
    const int index = createUtilityItem(document, record.picture + kFirstMapTileType, record.x,
                                        record.y, 0, record.picture);
    if (index < 0) {
      // A full document: the tiles without an item go, so that both stay in step.
      while (tiles.tileCount() > j) tiles.deleteTile(tiles.tileCount() - 1);
      break;
    }
    Item& item = document.items[static_cast<std::size_t>(index)];
    item.extra_val[1] = j;
    // The whole code replaces extra_val[0], not just its low byte.
    item.extra_val[0] = record.code;
    item.extra_bheight = record.picture;
    item.layer = record.layer;
    ++created;
  }
  return created;
}

void deleteMapTileItems(MissionDocument& document) {
  // Indexes are gathered in ascending order and removed in one deleteItems call, which also
  // removes their records.
  std::vector<int> doomed;
  for (int i = 0; i < document.itemCount(); ++i)
    if (document.items[static_cast<std::size_t>(i)].isMapTile()) doomed.push_back(i);
  document.deleteItems(doomed);
}

} // namespace kav::mission
