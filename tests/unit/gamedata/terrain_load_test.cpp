/*
 * Tests loadTerrain end to end in a sandbox. A fixture writes a definition, a CPT height file, a
 * TGA colour map, a TGA detail colour and a PCX detail map, and tests remove or replace single
 * files. The checks cover heights and the first-order edge map, colour and detail maps with alpha
 * modulation, and the preference for a JPEG colour map. They also cover messages for missing or
 * obsolete height data, partial loads, clearing with an empty name, and the progress callback. The
 * fake platform records message boxes so tests can assert which ones appeared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamedata/cpt.h"
#include "gamedata/image_writer.h"
#include "gamedata/terrain.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

constexpr std::int32_t kMetre = 65536;

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A stored height field: flat at 1000 with one raised cell at (row 10, col 20).
std::vector<std::uint16_t> bumpHeights() {
  // The bump is 800 stored units higher, so loaded heights are 2000 on the flat and 3600 at the
  // bump.
  std::vector<std::uint16_t> stored(kMapCells, 1000);
  stored[10 * kMapSize + 20] = 1800;
  return stored;
}

std::vector<std::uint32_t> solid(std::uint32_t colour, int width, int height) {
  // width * height copies of the colour, with the size computed in size_t.
  return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, colour);
}

class TerrainLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entering the sandbox makes relative file names resolve inside it, and each test gets a fresh
    // Terrain.
    box.enter();
    terrain = std::make_unique<Terrain>();
  }

  // The definition and a complete set of maps; tests then replace or remove
  // single files.
  void writeTerrain(std::string_view extra = "") {
    // One sector of value 1 fills the whole table with quarter 1, the grid's top-left part. extra
    // is appended after the fixed lines, so a repeated key there replaces the earlier one.
    box.write("hills.trn",
              crlf("terrain_name Hills\ncolor_map hills_c\ndetail_map hills_dm\n"
                   "detail_color hills_dc\nwater_height 12\npolytrn_polydata hills.cpt\n"
                   "polytrn_tilestrip hills_ts\npolytrn_sectorcount 1\n"
                   "polytrn_sectors 1\n" +
                   std::string(extra)));
    const std::vector<std::uint8_t> cdep = encodeCdepChunk(bumpHeights(), kMapSize, kMapSize);
    box.write("hills.cpt", buildCptFile({cdep}));
    // Colour map: a TGA whose first row (top) is red and the rest green.
    std::vector<std::uint32_t> colours = solid(0xFF00FF00u, kMapSize, kMapSize);
    // Overwrites the first kMapSize pixels, the top row, with red.
    std::fill_n(colours.begin(), kMapSize, 0xFFFF0000u);
    box.write("hills_c.tga", *encodeTga(colours, kMapSize, kMapSize, TgaLayout::TrueColour24));
    // Detail colour 2 × 1 with alpha, detail map 64 × 64 indexes.
    const std::vector<std::uint32_t> detail = {0x80FF8040u, 0xFF102030u};
    box.write("hills_dc.tga", *encodeTga(detail, 2, 1, TgaLayout::TrueColour32));
    std::vector<std::uint8_t> indexes(64 * 64);
    // i % 7 gives each row different values, so a wrong row mapping would show; only palette entry
    // 3 is set.
    for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<std::uint8_t>(i % 7);
    std::array<std::uint32_t, 256> palette{};
    palette[3] = 0x00112233;
    box.write("hills_dm.pcx", encodePcx8(indexes, 64, 64, palette));
  }

  test::Sandbox box;
  test::FakePlatform platform;
  std::unique_ptr<Terrain> terrain;
};

TEST_F(TerrainLoad, FillsEveryMapFromTheDefinition) {
  writeTerrain();
  ASSERT_TRUE(loadTerrain(*terrain, "hills"));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(terrain->terrainName, "hills");
  EXPECT_EQ(terrain->definition.name, "Hills");

  // Colour map as the TGA shows it (top row first).
  EXPECT_EQ(terrain->colorMap[0], 0xFFFF0000u);
  EXPECT_EQ(terrain->colorMap[kMapSize - 1], 0xFFFF0000u);
  EXPECT_EQ(terrain->colorMap[kMapSize], 0xFF00FF00u);

  // Heights are twice the stored values; the first-order map marks the raised
  // cell and its four neighbours only.
  EXPECT_EQ(terrain->heightAt(0, 0), 2000);
  EXPECT_EQ(terrain->heightAt(10, 20), 3600);
  auto edge = [&](int r, int c) {
    return terrain->firstOrder[static_cast<std::size_t>(r) * kMapSize + c];
  };
  EXPECT_EQ(edge(10, 20), kFirstOrderEdge);
  EXPECT_EQ(edge(9, 20), kFirstOrderEdge);
  EXPECT_EQ(edge(10, 21), kFirstOrderEdge);
  EXPECT_EQ(edge(9, 21), 0u);
  EXPECT_EQ(edge(500, 500), 0u);
  // x = 20 metres and y = -10 metres is grid column 20, row 10: 3600 * 128 with the default scale.
  EXPECT_EQ(terrain->groundHeight(20 * kMetre, -10 * kMetre), 3600 * 128);

  // Detail colour as read and modulated by alpha; detail map and palette.
  ASSERT_EQ(terrain->detailColor.pixelCount, 2u);
  EXPECT_EQ(terrain->detailColor.pixels[0], 0x80FF8040u);
  // 0x80: each channel × 128 / 512; alpha 127 XOR (128 × 128 / 512 = 32).
  EXPECT_EQ(terrain->detailColorModulated[0],
            ((127u ^ 32u) << 24) | (63u << 16) | (32u << 8) | 16u);
  // The second pixel's expected value is taken from modulateByAlpha itself.
  EXPECT_EQ(terrain->detailColorModulated[1], modulateByAlpha(0xFF102030u));
  EXPECT_EQ(terrain->detailMap[3], 3);
  EXPECT_EQ(terrain->detailMap[kMapSize + 1], 65 % 7); // row 1 of the PCX lands in grid row 1
  EXPECT_EQ(terrain->detailMap[64], 0);                // beyond the 64-pixel-wide map
  // Entry 3, 0x00112233, appears as the bytes 0x11, 0x22 and 0x33 from position 9: three bytes per
  // palette entry.
  EXPECT_EQ(terrain->detailPalette[9], 0x11);
  EXPECT_EQ(terrain->detailPalette[11], 0x33);
  EXPECT_TRUE(terrain->mapsComplete);

  // water_height 12 from the definition becomes waterLevel as written.
  EXPECT_EQ(terrain->waterLevel, 12);
  EXPECT_EQ(terrain->depthDataName, "hills.cpt");
  EXPECT_EQ(terrain->tileStripName, "hills_ts");
  EXPECT_EQ(terrain->layout.sectors[15][15], 1);
}

// A JPEG colour map replaces the TGA only when it is kMapSize square; a 512 JPEG or none leaves
// the TGA, whose row 500 is green. JPEG is lossy, so channels are compared within 4.
TEST_F(TerrainLoad, AJpegColourMapIsPreferredOnlyAt1024) {
  const struct {
    int jpegSize; // 0: none
    bool fromJpeg;
  } cases[] = {{kMapSize, true}, {512, false}, {0, false}};
  for (const auto& c : cases) {
    writeTerrain();
    // Each pass rewrites the same files, so a JPEG left by an earlier case is removed first.
    std::filesystem::remove(box / "hills_c.jpg");
    if (c.jpegSize)
      box.write("hills_c.jpg",
                *encodeJpeg(solid(0x3060C0u, c.jpegSize, c.jpegSize), c.jpegSize, c.jpegSize, 95));
    ASSERT_TRUE(loadTerrain(*terrain, "hills"));
    // Row 500, column 0, well away from the TGA's red top row.
    const std::uint32_t px = terrain->colorMap[static_cast<std::size_t>(kMapSize) * 500];
    if (c.fromJpeg) {
      EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 0x30, 4);
      EXPECT_NEAR(static_cast<int>(px & 0xFF), 0xC0, 4);
      EXPECT_EQ(px >> 24, 0xFFu);
    } else {
      EXPECT_EQ(px, 0xFF00FF00u) << c.jpegSize;
    }
  }
}

// A missing file and one too short to read both give the missing-file message; a file starting
// with CPT0 gives the obsolete-data error. Each case must fail the load and show exactly one
// message.
TEST_F(TerrainLoad, AMissingOrObsoleteHeightFileIsReportedAndLoadsNothing) {
  const std::string missing =
      "This terrain can't be loaded: its height file 'hills.cpt' is missing from the game "
      "files.\r\n\r\nPick a different terrain.";
  const std::string obsolete =
      "Error, obsolete poly terrain data.  Update .cpt file to latest version";
  const struct {
    const char* name;
    std::optional<std::string> cpt; // nothing: no file
    std::string text, caption;
  } cases[] = {
      {"missing", std::nullopt, missing, "Kavpro - terrain file missing"},
      {"three bytes", std::string("CDE"), missing, "Kavpro - terrain file missing"},
      {"CPT0", std::string("CPT0") + std::string(200, '\0'), obsolete, "Error"},
  };
  for (const auto& c : cases) {
    writeTerrain();
    std::filesystem::remove(box / "hills.cpt");
    if (c.cpt) box.write("hills.cpt", *c.cpt);
    platform.messages.clear();
    EXPECT_FALSE(loadTerrain(*terrain, "hills")) << c.name;
    ASSERT_EQ(platform.messages.size(), 1u) << c.name;
    EXPECT_EQ(platform.messages[0].text, c.text) << c.name;
    EXPECT_EQ(platform.messages[0].caption, c.caption) << c.name;
    // Nothing of the terrain stays: no ground, no colours.
    EXPECT_EQ(terrain->colorMap[0], 0u) << c.name;
    EXPECT_EQ(terrain->groundHeight(0, 0), 0) << c.name;
  }
}

TEST_F(TerrainLoad, MissingMapsLeaveTheirArraysClearAndTheSetIncomplete) {
  const struct {
    const char* name;
    const char* removed;
    const char* extra;
    bool colour, detailColour, detailMap, complete;
  } cases[] = {
      {"no colour map", "hills_c.tga", "", false, true, true, true},
      {"no detail map", "hills_dm.pcx", "", true, true, false, false},
      {"no detail colour", "hills_dc.tga", "", true, false, true, false},
      {"detail colour not a TGA", "", "detail_color hills_dc.pcx\n", true, false, true, false},
      {"detail map not a PCX", "", "detail_map hills_dm.tga\n", true, true, false, false},
  };
  for (const auto& c : cases) {
    writeTerrain(c.extra);
    // An empty name means the case changes the definition instead of removing a file.
    if (*c.removed) std::filesystem::remove(box / c.removed);
    ASSERT_TRUE(loadTerrain(*terrain, "hills")) << c.name;
    EXPECT_EQ(terrain->mapsComplete, c.complete) << c.name;
    EXPECT_EQ(terrain->heightAt(10, 20), 3600) << c.name;
    // The colour map's first pixel is red when loaded and 0 when left clear.
    EXPECT_EQ(terrain->colorMap[0] != 0, c.colour) << c.name;
    EXPECT_EQ(terrain->detailColor.pixelCount == 2 && terrain->detailColorModulated.size() == 2,
              c.detailColour)
        << c.name;
    EXPECT_EQ(terrain->detailMap[3] == 3, c.detailMap) << c.name;
  }
  EXPECT_TRUE(platform.messages.empty());
}

// An empty name succeeds and clears the previous terrain, leaving no ground and no colours but
// mapsComplete true. An unknown name must fail without a message.
TEST_F(TerrainLoad, NoTerrainClearsAndAMissingDefinitionFailsSilently) {
  writeTerrain();
  ASSERT_TRUE(loadTerrain(*terrain, "hills"));
  EXPECT_TRUE(loadTerrain(*terrain, ""));
  EXPECT_EQ(terrain->groundHeight(20 * kMetre, -10 * kMetre), 0);
  EXPECT_EQ(terrain->colorMap[0], 0u);
  EXPECT_TRUE(terrain->mapsComplete);

  EXPECT_FALSE(loadTerrain(*terrain, "elsewhere"));
  EXPECT_TRUE(platform.messages.empty());
}

} // namespace
} // namespace kav::gamedata

namespace kav::gamedata {
namespace {

TEST_F(TerrainLoad, ProgressIsToldBeforeEachStepAndOnceComplete) {
  std::vector<int> steps;
  // Every call must pass kTerrainLoadSteps as the total; the done values are collected in order.
  auto record = [&steps](int done, int total) {
    EXPECT_EQ(total, kTerrainLoadSteps);
    steps.push_back(done);
  };
  writeTerrain();
  ASSERT_TRUE(loadTerrain(*terrain, "hills", record));
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5}));

  // A load that fails at the height grid never reports itself complete.
  steps.clear();
  std::filesystem::remove(box / "hills.cpt");
  EXPECT_FALSE(loadTerrain(*terrain, "hills", record));
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
}

} // namespace
} // namespace kav::gamedata
