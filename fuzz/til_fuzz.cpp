// The `.til` reader on arbitrary bytes, and the writer on what it read: every
// record the reader gives comes back unchanged through a write and a read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamedata/maptile.h"

using namespace kav::gamedata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  auto tiles = decodeTil(file);
  if (!tiles) return 0;
  if (tiles->size() > (size - kTilHeaderBytes) / kTilRecordBytes) __builtin_trap();
  const std::vector<std::uint8_t> written = encodeTil(*tiles);
  auto again = decodeTil(written);
  if (!again || again->size() != tiles->size()) __builtin_trap();
  // Written grouped by layer: compare as multisets by sorting both the same way.
  auto order = [](const PlacedTile& a, const PlacedTile& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    return false;
  };
  std::vector<PlacedTile> sorted = *tiles;
  std::stable_sort(sorted.begin(), sorted.end(), order);
  if (sorted != *again) __builtin_trap();
  // The tile manager takes them up to its limit.
  TileManager manager;
  for (const PlacedTile& t : *tiles)
    if (manager.addTile(t.picture, t.x, t.y, t.code, t.layer) < 0) break;
  return 0;
}
