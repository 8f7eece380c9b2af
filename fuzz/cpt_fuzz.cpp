// The depth data decoder on arbitrary `.cpt` bytes: chunks of any claimed size,
// cut anywhere, never read past the file or write past the height grid; and
// the height query over whatever it decoded, with any sector layout the first
// bytes choose.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamedata/cpt.h"
#include "gamedata/terrain.h"

using namespace kav::gamedata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exactly sized copy, so that any read past the end is caught.
  std::vector<std::uint8_t> file(data, data + size);
  // The grid is reused (clearing 4 MB per input would dominate the run); any
  // cell a decode writes holds twice a 16-bit value, so every cell always does.
  static std::vector<std::int32_t> grid(kMapCells);
  const CptResult result = decodeCpt(file, grid);
  if (size < 4 && result != CptResult::TooShort) __builtin_trap();
  // The first row, where every decode starts, and a spread of cells over the
  // whole grid (a prime stride meets every row and column pattern); checking
  // every cell of every input would cost more than the decode.
  for (std::size_t i = 0; i < kCptGrid; ++i)
    if (grid[i] < 0 || grid[i] > 2 * 65535) __builtin_trap();
  for (std::size_t i = kCptGrid; i < grid.size(); i += 1021)
    if (grid[i] < 0 || grid[i] > 2 * 65535) __builtin_trap();

  SectorLayout layout;
  for (std::size_t i = 0; i < 256 && i < size; ++i)
    layout.sectors[i / 16][i % 16] = static_cast<std::int8_t>(data[i]);
  if (size > 8) {
    layout.maskX = data[4] & 1 ? 0 : -16;
    layout.maskY = data[5] & 1 ? 0 : -16;
    layout.originX = static_cast<std::int8_t>(data[6]) * 1000000;
    layout.originY = static_cast<std::int8_t>(data[7]);
    layout.heightScale = static_cast<std::int8_t>(data[8]) * 1000;
  }
  for (std::size_t i = 0; i + 8 <= size && i < 512; i += 8) {
    std::int32_t x = 0, y = 0;
    for (int k = 0; k < 4; ++k) {
      x |= static_cast<std::int32_t>(data[i + k]) << (8 * k);
      y |= static_cast<std::int32_t>(data[i + 4 + k]) << (8 * k);
    }
    groundHeight(layout, grid.data(), x, y);
  }
  return 0;
}
