#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "gamedata/cpt.h"

namespace kav::gamedata {
namespace {

constexpr std::size_t kCells = static_cast<std::size_t>(kCptGrid) * kCptGrid;

std::vector<std::uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
}

std::vector<std::int32_t> decode(const std::vector<std::uint8_t>& file,
                                 CptResult expected = CptResult::Ok) {
  std::vector<std::int32_t> grid(kCells, -1);
  EXPECT_EQ(decodeCpt(file, grid), expected);
  return grid;
}

TEST(Cpt, CdepBitFieldsAreReadLeastSignificantBitFirst) {
  // One row of three values, width 3, base 100: values 5, 2, 7. The stream is
  // w(4) b(16) v(3) v(3) v(3), least significant bit first:
  //   bits 0-3 = 3, 4-19 = 100, 20-22 = 5, 23-25 = 2, 26-28 = 7.
  std::uint64_t stream = 3 | (100ull << 4) | (5ull << 20) | (2ull << 23) | (7ull << 26);
  std::vector<std::uint8_t> chunk = {'C', 'D', 'E', 'P', 1, 0, 3, 0};
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<std::uint8_t>(stream >> (8 * i)));
  const auto grid = decode(buildCptFile({chunk}));
  EXPECT_EQ(grid[0], 2 * 105);
  EXPECT_EQ(grid[1], 2 * 102);
  EXPECT_EQ(grid[2], 2 * 107);
  EXPECT_EQ(grid[3], -1); // not reached by the chunk
  EXPECT_EQ(grid[kCptGrid], -1);
}

TEST(Cpt, CdepRoundTripsRowsOfEveryWidth) {
  std::mt19937 rng(3);
  std::vector<std::uint16_t> values(kCells);
  for (int r = 0; r < kCptGrid; ++r) {
    // Row r spans r % 16 bits (a flat row has width 0; 15 bits at most).
    const int bits = r % 16;
    const std::uint16_t base = static_cast<std::uint16_t>(rng() % (65536 - (1u << bits)));
    for (int c = 0; c < kCptGrid; ++c)
      values[static_cast<std::size_t>(r) * kCptGrid + c] =
          static_cast<std::uint16_t>(base + (bits ? rng() % (1u << bits) : 0));
  }
  const std::vector<std::uint8_t> chunk = encodeCdepChunk(values, kCptGrid, kCptGrid);
  ASSERT_FALSE(chunk.empty());
  const auto grid = decode(buildCptFile({chunk}));
  for (std::size_t i = 0; i < kCells; ++i) ASSERT_EQ(grid[i], 2 * values[i]) << i;

  // A row spanning 16 bits needs the raw form.
  values[0] = 0;
  values[1] = 65535;
  EXPECT_TRUE(encodeCdepChunk(values, kCptGrid, kCptGrid).empty());
}

TEST(Cpt, StoredValueWrapsAt16Bits) {
  // Base 65530 plus 10 is stored as 4.
  std::uint64_t stream = 4 | (65530ull << 4) | (10ull << 20);
  std::vector<std::uint8_t> chunk = {'C', 'D', 'E', 'P', 1, 0, 1, 0};
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<std::uint8_t>(stream >> (8 * i)));
  EXPECT_EQ(decode(buildCptFile({chunk}))[0], 2 * 4);
}

TEST(Cpt, DpthFillsTheWholeGrid) {
  std::vector<std::uint16_t> values(kCells);
  for (std::size_t i = 0; i < kCells; ++i) values[i] = static_cast<std::uint16_t>(i * 7);
  const auto grid = decode(buildCptFile({encodeDpthChunk(values)}));
  for (std::size_t i = 0; i < kCells; i += 997) ASSERT_EQ(grid[i], 2 * values[i]) << i;
  EXPECT_EQ(grid[kCells - 1], 2 * values[kCells - 1]);
}

TEST(Cpt, ChunkSearchSkipsUnknownTagsAndStopsAtPoly) {
  const std::vector<std::uint8_t> depth = encodeCdepChunk(std::vector<std::uint16_t>{9}, 1, 1);
  // An unknown chunk of 6 bytes (padded to 8) before the depth: the search
  // moves on in steps of 4 bytes until it meets the next tag.
  const std::vector<std::uint8_t> other = bytesOf("XTRAabcdef");
  EXPECT_EQ(decode(buildCptFile({other, depth}))[0], 18);
  // Depth after POLY is not read.
  const std::vector<std::uint8_t> poly = bytesOf("POLY");
  EXPECT_EQ(decode(buildCptFile({poly, depth}))[0], -1);
  // Only the first depth chunk counts.
  const std::vector<std::uint8_t> second = encodeCdepChunk(std::vector<std::uint16_t>{4}, 1, 1);
  EXPECT_EQ(decode(buildCptFile({depth, second}))[0], 18);
  // Tags are only found on 4-byte boundaries.
  std::vector<std::uint8_t> file = buildCptFile({});
  file.insert(file.begin() + kCptHeaderBytes, {'x', 'C', 'D', 'E', 'P', 1, 0, 1, 0, 0, 0, 0});
  EXPECT_EQ(decode(file)[0], -1);
}

TEST(Cpt, ShortAndObsoleteFiles) {
  decode(bytesOf("CDE"), CptResult::TooShort);
  decode({}, CptResult::TooShort);
  decode(bytesOf("CPT0 and more"), CptResult::Obsolete);
  // Only a header and no chunk: nothing to fill, but not an error.
  EXPECT_EQ(decode(bytesOf("CPT1"))[0], -1);
}

TEST(Cpt, TruncatedAndOversizedChunksStayInsideTheGrid) {
  // Three rows of width 15 cut off in the middle of row 2: rows 0 and 1 land.
  std::vector<std::uint16_t> values(3 * 100);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<std::uint16_t>(i % 3 ? 32000 : 0);
  std::vector<std::uint8_t> file = buildCptFile({encodeCdepChunk(values, 3, 100)});
  const std::size_t rowBytes = (20 + 15 * 100) / 8;
  file.resize(kCptHeaderBytes + 8 + 2 * rowBytes + rowBytes / 2);
  auto grid = decode(file);
  EXPECT_EQ(grid[1], 2 * 32000);
  EXPECT_EQ(grid[kCptGrid + 99], 2 * values[199]);
  EXPECT_EQ(grid[2 * kCptGrid], -1);

  // A chunk wider and taller than the grid is cut to it.
  const int big = kCptGrid + 3;
  std::vector<std::uint16_t> wide(static_cast<std::size_t>(big) * big);
  for (int r = 0; r < big; ++r)
    for (int c = 0; c < big; ++c)
      wide[static_cast<std::size_t>(r) * big + c] = static_cast<std::uint16_t>(c);
  grid = decode(buildCptFile({encodeCdepChunk(wide, big, big)}));
  EXPECT_EQ(grid[kCptGrid - 1], 2 * (kCptGrid - 1));
  EXPECT_EQ(grid[kCptGrid], 0); // row 1 starts with its own column 0
  EXPECT_EQ(grid[kCells - 1], 2 * (kCptGrid - 1));

  // Flat rows (width 0) wider than the grid as well.
  grid = decode(buildCptFile({encodeCdepChunk(std::vector<std::uint16_t>(2 * 1030, 77), 2, 1030)}));
  EXPECT_EQ(grid[kCptGrid - 1], 154);
  EXPECT_EQ(grid[2 * kCptGrid - 1], 154);
  EXPECT_EQ(grid[2 * kCptGrid], -1);

  // A DPTH chunk cut short fills its complete rows.
  std::vector<std::uint8_t> raw =
      buildCptFile({encodeDpthChunk(std::vector<std::uint16_t>(kCells, 5))});
  raw.resize(kCptHeaderBytes + 4 + 2 * kCptGrid * 2 + 10);
  grid = decode(raw);
  EXPECT_EQ(grid[2 * kCptGrid - 1], 10);
  EXPECT_EQ(grid[2 * kCptGrid], -1);
}

} // namespace
} // namespace kav::gamedata
