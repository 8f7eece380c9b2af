/*
 * Tests the ground height query on a sector layout and height grid. It compares groundHeight with
 * a plain 64-bit reference over random layouts and positions. Small hand-built grids then check
 * exact corner values, interpolation, quarter choice and positions outside the sector table.
 * Positions use 65536 units per metre, and a sector spans 2^25 units, 512 metres. floorDiv and
 * floorMod round toward negative infinity so negative coordinates fall into the right sector and
 * cell.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gamedata/terrain.h"

namespace kav::gamedata {
namespace {

constexpr std::int32_t kMetre = 65536;
constexpr std::int64_t kSector = std::int64_t{1} << 25;

// floorDiv(-1, 4) is -1, where C++ division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
// The result takes the sign of b: floorMod(-1, 4) is 3.
std::int64_t floorMod(std::int64_t a, std::int64_t b) {
  return a - floorDiv(a, b) * b;
}

// The height query written out plainly in 64-bit arithmetic.
std::int64_t reference(const SectorLayout& l, const std::vector<std::int32_t>& grid, std::int64_t x,
                       std::int64_t y) {
  // y is negated so that grid rows grow as world y falls.
  const std::int64_t ny = -y;
  // A zero mask wraps the sector index into the table; any other mask clamps it to 0..15.
  auto sector = [](std::int64_t s, std::int32_t mask) {
    if (mask == 0) return floorMod(s, kSectorGrid);
    return s < 0 ? std::int64_t{0} : s > 15 ? std::int64_t{15} : s;
  };
  const std::int64_t sx = sector(floorDiv(x, kSector) - l.originX, l.maskX);
  const std::int64_t sy = sector(floorDiv(ny, kSector) - l.originY, l.maskY);
  const std::int64_t v = l.sectors[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)];
  // A table value of 0 means no ground, whatever the grid holds.
  if (v == 0) return 0;
  std::int64_t lx = floorMod(x, kSector), ly = floorMod(ny, kSector);
  // Table values 1 to 4 pick a quarter of the grid. v - 1 odd (2 or 4) moves to the lower half of
  // the rows, and (v - 1) / 2 odd (3 or 4) moves to the right half of the columns.
  if (floorMod(v - 1, 2) == 1) ly += kSector;
  if (floorMod(floorDiv(v - 1, 2), 2) == 1) lx += kSector;
  // Whole metres give the cell and the remainder gives the fraction within it; lx and ly are not
  // negative here, so % is a plain remainder.
  const std::int64_t c = floorMod(lx / kMetre, kMapSize), r = floorMod(ly / kMetre, kMapSize);
  const std::int64_t fx = lx % kMetre, fy = ly % kMetre;
  // Grid values are multiplied by 128 before blending. The indices wrap, so the neighbour past the
  // last row or column reads row or column 0.
  auto h = [&](std::int64_t row, std::int64_t col) {
    return std::int64_t{grid[static_cast<std::size_t>(floorMod(row, kMapSize) * kMapSize +
                                                      floorMod(col, kMapSize))]} *
           128;
  };
  // Bilinear weights in steps of 1/65536: p stands for fx * fy, and the four weights add up to
  // exactly 65536.
  const std::int64_t p = fx * fy / 65536;
  const std::int64_t sum = (65536 - fx - fy + p) * h(r, c) + (fx - p) * h(r, c + 1) +
                           (fy - p) * h(r + 1, c) + p * h(r + 1, c + 1);
  // The division by 65536 comes before scaling. Halfway between grid values 200 and 600, (32768 *
  // 200 + 32768 * 600) * 128 / 65536 = 51200, and scale 128 then divided by 128 leaves 51200.
  return sum / 65536 * l.heightScale / 128;
}

std::vector<std::int32_t> randomGrid(std::mt19937& rng) {
  std::vector<std::int32_t> grid(kMapCells);
  std::uniform_int_distribution<int> stored(0, 65535);
  // The values are even, 0 to 131070, because the grid holds twice the stored height.
  for (auto& h : grid) h = 2 * stored(rng);
  return grid;
}

// Only the table is filled; origin, masks and scale stay as SectorLayout sets them.
SectorLayout fullLayout(std::int32_t value = 1) {
  SectorLayout l;
  for (auto& row : l.sectors) row.fill(value);
  return l;
}

// Six layouts vary the origin, wrapping on each axis and the scale, including 1, 4096 and a
// negative scale. Odd-numbered points go anywhere in int32 range except INT32_MIN, and even ones
// within 40 * 64 metres, 5 sectors, of zero.
TEST(GroundHeight, MatchesThe64BitReferenceAtFractionalPositions) {
  std::mt19937 rng(7);
  const std::vector<std::int32_t> grid = randomGrid(rng);
  std::uniform_int_distribution<int> quarter(0, 4);
  std::uniform_int_distribution<std::int32_t> anywhere(INT32_MIN + 1, INT32_MAX);
  std::uniform_int_distribution<std::int32_t> near(-40 * kMetre * 64, 40 * kMetre * 64);
  for (int layoutCase = 0; layoutCase < 6; ++layoutCase) {
    SectorLayout l;
    for (auto& row : l.sectors)
      for (auto& v : row) v = quarter(rng);
    l.originX = layoutCase - 3;
    l.originY = 2 - layoutCase;
    // Odd cases wrap x; cases not divisible by 3 (1, 2, 4, 5) wrap y.
    l.maskX = layoutCase % 2 ? 0 : -16;
    l.maskY = layoutCase % 3 ? 0 : -16;
    l.heightScale = std::array{128, 64, 200, 1, 4096, -128}[static_cast<std::size_t>(layoutCase)];
    for (int i = 0; i < 20000; ++i) {
      const std::int32_t x = i % 2 ? anywhere(rng) : near(rng);
      const std::int32_t y = i % 2 ? anywhere(rng) : near(rng);
      ASSERT_EQ(groundHeight(l, grid.data(), x, y),
                static_cast<std::int32_t>(reference(l, grid, x, y)))
          << "layout " << layoutCase << " at " << x << ", " << y;
    }
  }
}

// On an exact grid corner both fractions are 0, so the result is the grid value times the scale: 2
// * stored * scale.
TEST(GroundHeight, CornerIsTwiceTheStoredValueTimesTheScale) {
  std::vector<std::int32_t> grid(kMapCells, 0);
  const struct {
    int row, column, stored, scale;
  } cases[] = {{0, 0, 1000, 128}, {10, 20, 65535, 128}, {511, 7, 300, 64}, {3, 500, 2, 256}};
  for (const auto& c : cases) {
    grid[static_cast<std::size_t>(c.row) * kMapSize + static_cast<std::size_t>(c.column)] =
        2 * c.stored;
    SectorLayout l = fullLayout();
    l.heightScale = c.scale;
    // Columns follow x, rows the negated y; a sector of quarter 1 shows the
    // first 512 rows and columns.
    const std::int32_t x = c.column * kMetre, y = -c.row * kMetre;
    EXPECT_EQ(groundHeight(l, grid.data(), x, y), 2 * c.stored * c.scale)
        << c.row << "," << c.column;
  }
  // With the default scale a stored d gives d / 256 metre.
  SectorLayout l = fullLayout();
  grid[0] = 2 * 512;
  EXPECT_EQ(groundHeight(l, grid.data(), 0, 0), 2 * kMetre);
}

// At a quarter metre, fx = 16384: (49152 * 200 + 16384 * 600) * 128 / 65536 = 38400, which is 2 *
// 150 * 128.
TEST(GroundHeight, HalfwayBetweenTwoCornersIsTheirMean) {
  std::vector<std::int32_t> grid(kMapCells, 0);
  grid[0] = 2 * 100;
  grid[1] = 2 * 300;
  const SectorLayout l = fullLayout();
  EXPECT_EQ(groundHeight(l, grid.data(), kMetre / 2, 0), 2 * 200 * 128);
  EXPECT_EQ(groundHeight(l, grid.data(), kMetre / 4, 0), 2 * 150 * 128);
}

// Each quarter holds a different value at the same offset, row 5 and column 5, so the result shows
// which quarter the table value chose.
TEST(GroundHeight, SectorsChooseTheQuarterOrNoGround) {
  std::vector<std::int32_t> grid(kMapCells, 0);
  auto set = [&](int row, int column, int stored) {
    grid[static_cast<std::size_t>(row) * kMapSize + static_cast<std::size_t>(column)] = 2 * stored;
  };
  set(5, 5, 1);       // quarter 1: top left
  set(512 + 5, 5, 2); // quarter 2: bottom left
  set(5, 512 + 5, 3); // quarter 3: top right
  set(517, 517, 4);   // quarter 4: bottom right
  const std::int32_t x = 5 * kMetre, y = -5 * kMetre;
  for (int v = 1; v <= 4; ++v)
    EXPECT_EQ(groundHeight(fullLayout(v), grid.data(), x, y), 2 * v * 128) << v;
  // A sector of 0 has no ground, whatever the grid holds.
  EXPECT_EQ(groundHeight(fullLayout(0), grid.data(), x, y), 0);
  EXPECT_EQ(groundHeight(SectorLayout{}, grid.data(), x, y), 0);
}

TEST(GroundHeight, OutsideTheTableTakesTheEdgeOrWrapsAround) {
  std::vector<std::int32_t> grid(kMapCells, 2 * 10);
  SectorLayout l; // only table column 0 of every row shows ground
  for (auto& row : l.sectors) row[0] = 1;
  const std::int32_t ground = 2 * 10 * 128;
  const struct {
    std::int32_t x;
    std::int32_t maskX;
    std::int32_t expected;
  } cases[] = {
      {-5 * 512 * kMetre, -16, ground}, // west of the table: column 0
      {20 * 512 * kMetre - 1, -16, 0},  // east of it: column 15, no ground
      {16 * 512 * kMetre, -16, 0},      // column 16 clamps to 15
      {16 * 512 * kMetre, 0, ground},   // wrapping: column 16 is column 0
      {-15 * 512 * kMetre, 0, 0},       // wrapping: column -15 is column 1
  };
  // y stays 0, so only the table column changes between cases, and the same layout is reused with
  // just maskX set.
  for (const auto& c : cases) {
    l.maskX = c.maskX;
    EXPECT_EQ(groundHeight(l, grid.data(), c.x, 0), c.expected) << c.x << " mask " << c.maskX;
  }
  // The most negative y does not overflow.
  l.maskX = -16;
  // Negated, INT32_MIN is 2^31, 64 sectors down, which lands in some table row whether y is
  // clamped or wrapped; column 0 of every row is ground.
  EXPECT_EQ(groundHeight(l, grid.data(), 0, INT32_MIN), ground);
}

} // namespace
} // namespace kav::gamedata
