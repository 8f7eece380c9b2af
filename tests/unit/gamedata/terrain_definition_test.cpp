/*
 * Tests the terrain definition parser on CR LF text. It covers the defaults left by an empty file,
 * which field each key sets and how values are converted, and default extensions and length
 * limits. It also covers atoi-style numbers, camouflage words, ground type lines, completion of
 * the sector table, and reading a definition from disk. parse hands parseTerrainDefinition a
 * default-constructed TerrainDefinition and returns the filled result.
 */
#include <gtest/gtest.h>

#include <string>

#include "gamedata/file_manager.h"
#include "gamedata/terrain.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// Definition files end their lines with CR LF.
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Only a lone LF is converted; text that already had CR LF would end up with a doubled CR.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TerrainDefinition parse(std::string_view text) {
  TerrainDefinition d;
  parseTerrainDefinition(crlf(text), d);
  return d;
}

// Parsing nothing must change nothing, so this lists the values every other test starts from.
TEST(TerrainDefinition, DefaultsOfAnEmptyFile) {
  const TerrainDefinition d = parse("");
  EXPECT_EQ(d.groundTypeCount, 0);
  EXPECT_EQ(d.camouflage, kCamoBrown);
  EXPECT_EQ(d.skyHeight, 1236);
  EXPECT_EQ(d.sunSlope, 60);
  EXPECT_EQ(d.horizon, 65536);
  EXPECT_EQ(d.turbidity, (std::array<std::int32_t, 3>{23, 8, 4}));
  EXPECT_EQ(static_cast<std::uint32_t>(d.fogColor), 0xc0c0c0c0u);
  EXPECT_EQ(d.heightScale, 128);
  EXPECT_EQ(d.sectorMaskX, -16);
  EXPECT_EQ(d.sectorMaskY, -16);
  EXPECT_EQ(d.sectors, SectorTable{});
}

// Keys match regardless of case, and comment lines and unknown keys are skipped. A quoted value
// keeps its inner blank and loses the quotes.
TEST(TerrainDefinition, EveryKeyReachesItsField) {
  const TerrainDefinition d = parse(R"(; a comment line
TERRAIN_NAME "Ridge Valley"
terrain_creator Someone
saturation 3
gamma 4
sun_slope 45
sky_height 900
fog_level 7
scale_bits 2
water_height 40
water_opacity 0.5
horizon 1.25
color_map ridge
detail_color ridge_dc.TGA
elev_map el
detail_map dm
detail_elev de
detail_shade ds
sky_map sk
sky_palette sp
water_map wm
water_palette wp
char_data chars
moon_sun_object moon
star_field stars
camouflage white
filter 1 2 3
fog_color 1 2 3
turbidity 23.9 8 4
polytrn_polydata ridge.cpt
polytrn_tilestrip ridge_ts
polytrn_tileinfo ridge.inf
polytrn_scale 64
polytrn_wrapx 1
polytrn_origin -2 3
unknown_key 12
)");
  EXPECT_EQ(d.name, "Ridge Valley");
  EXPECT_EQ(d.creator, "Someone");
  EXPECT_EQ(d.saturation, 3);
  EXPECT_EQ(d.gamma, 4);
  EXPECT_EQ(d.sunSlope, 45);
  EXPECT_EQ(d.skyHeight, 900);
  EXPECT_EQ(d.fogLevel, 7);
  EXPECT_EQ(d.scaleBits, 2);
  // water_height is kept as written in waterHeightValue and multiplied by 32768 in waterHeight: 40
  // gives 1310720.
  EXPECT_EQ(d.waterHeight, 40 * 32768);
  EXPECT_EQ(d.waterHeightValue, 40);
  // Fractional values are scaled by 65536: opacity 0.5 gives 32768 and horizon 1.25 gives 81920.
  EXPECT_EQ(d.waterOpacity, 32768);
  EXPECT_EQ(d.horizon, 81920);
  // Default extensions only where the name has no dot.
  EXPECT_EQ(d.colorMap, "ridge.tga");
  // A name that already has a dot keeps its extension and its case unchanged.
  EXPECT_EQ(d.detailColor, "ridge_dc.TGA");
  EXPECT_EQ(d.elevMap, "el.pcx");
  EXPECT_EQ(d.detailMap, "dm.pcx");
  EXPECT_EQ(d.detailElev, "de.pcx");
  EXPECT_EQ(d.detailShade, "ds.pcx");
  EXPECT_EQ(d.skyMap, "sk.pcx");
  EXPECT_EQ(d.skyPalette, "sp.pcx");
  EXPECT_EQ(d.waterMap, "wm.pcx");
  EXPECT_EQ(d.waterPalette, "wp.pcx");
  // Each key has its own default extension: .txt for char data, .3do for the moon and sun object,
  // .sky for the star field.
  EXPECT_EQ(d.charData, "chars.txt");
  EXPECT_EQ(d.moonSunObject, "moon.3do");
  EXPECT_EQ(d.starField, "stars.sky");
  EXPECT_EQ(d.camouflage, kCamoWhite);
  EXPECT_EQ(d.filter, (std::array<std::int32_t, 3>{1, 2, 3}));
  // The first value lands in bits 16 and up, the second in bits 8 to 15 and the third in the low
  // byte: 1, 2, 3 gives 66051.
  EXPECT_EQ(d.fogColor, 1 * 65536 + 2 * 256 + 3);
  // 23.9 is read as an integer, so it gives 23.
  EXPECT_EQ(d.turbidity, (std::array<std::int32_t, 3>{23, 8, 4}));
  EXPECT_EQ(d.depthData, "ridge.cpt");
  // ridge_ts has no dot yet gets no extension: the polytrn names are stored exactly as written.
  EXPECT_EQ(d.tileStrip, "ridge_ts");
  EXPECT_EQ(d.tileInfo, "ridge.inf");
  EXPECT_EQ(d.heightScale, 64);
  // polytrn_wrapx 1 also sets sectorMaskX to 0, while the unwrapped y axis keeps its default mask
  // of -16.
  EXPECT_EQ(d.wrapX, 1);
  EXPECT_EQ(d.wrapY, 0);
  EXPECT_EQ(d.sectorMaskX, 0);
  EXPECT_EQ(d.sectorMaskY, -16);
  EXPECT_EQ(d.originX, -2);
  EXPECT_EQ(d.originY, 3);
}

// polytrn_depthmap fills elevMap and polytrn_detailmap fills detailMap, with no extension added.
// The later color_map line replaces the colour map name and is cut to 15 characters, and the
// creator is cut to 35.
TEST(TerrainDefinition, PolytrnMapNamesTakeNoExtensionAndFieldsAreCut) {
  const TerrainDefinition d =
      parse("polytrn_colormap colour\npolytrn_detailmap detail\npolytrn_depthmap depth\n"
            "color_map a_very_long_colour_map_name\nterrain_creator " +
            std::string(50, 'c') + "\n");
  EXPECT_EQ(d.detailMap, "detail");
  EXPECT_EQ(d.elevMap, "depth");
  EXPECT_EQ(d.colorMap, "a_very_long_col"); // 15 characters
  EXPECT_EQ(d.creator, std::string(35, 'c'));
}

// Only leading digits count, and no digits or no value gives 0. The last case expects a number too
// big for 32 bits to saturate at INT32_MAX.
TEST(TerrainDefinition, NumbersReadLikeAtoi) {
  const struct {
    const char* line;
    std::int32_t sunSlope;
  } cases[] = {{"sun_slope 12abc", 12},
               {"sun_slope abc", 0},
               {"sun_slope -7", -7},
               {"sun_slope", 0},
               {"sun_slope 99999999999", INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(parse(c.line).sunSlope, c.sunSlope) << c.line;
}

// Each accepted word replaces the previous value, so the last valid line wins.
TEST(TerrainDefinition, CamouflageTakesOnlyItsThreeWords) {
  const struct {
    const char* text;
    std::int32_t camouflage;
  } cases[] = {
      {"camouflage green", kCamoGreen},
      {"camouflage white", kCamoWhite},
      {"camouflage green\ncamouflage brown", kCamoBrown},
      {"camouflage purple", kCamoBrown},                   // the default stays
      {"camouflage green\ncamouflage desert", kCamoGreen}, // and so does an earlier word
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text).camouflage, c.camouflage) << c.text;
}

// A type line counts only with exactly five tokens, the key and four values; lines with other
// counts take no slot. The fourth value names a material, and words outside the known list map to
// kMaterialOther.
TEST(TerrainDefinition, GroundTypesTakeFiveTokensAndStopAtAHundred) {
  std::string text = "type 1 2 3 grass extra\ntype 1 2 3\n"; // wrong token counts: ignored
  const char* materials[] = {"dirt", "grass", "snow", "cement", "sand", "packed_dirt", "lava"};
  // 101 lines, i from 0 to 100: red equals the index, and the material word cycles through seven
  // names, so index 5 is packed_dirt and index 6 is lava.
  for (int i = 0; i < 101; ++i)
    text += "type " + std::to_string(i) + " 20 30 " + materials[i % 7] + "\n";
  const TerrainDefinition d = parse(text);
  ASSERT_EQ(d.groundTypeCount, 100); // the 101st line is ignored
  EXPECT_EQ(d.groundTypes[0], (GroundType{0, 20, 30, kMaterialDirt}));
  EXPECT_EQ(d.groundTypes[5].material, kMaterialPackedDirt);
  EXPECT_EQ(d.groundTypes[6].material, kMaterialOther);
  EXPECT_EQ(d.groundTypes[99].red, 99);
}

TEST(TerrainDefinition, SectorTableCompletion) {
  // Builds a row that repeats the pattern cyclically across all kSectorGrid columns.
  auto rowOf = [](std::initializer_list<int> pattern) {
    std::array<std::int32_t, kSectorGrid> row{};
    std::vector<int> p(pattern);
    for (std::size_t c = 0; c < row.size(); ++c) row[c] = p[c % p.size()];
    return row;
  };
  // Builds a row that starts with head and is filled with rest after it.
  auto tail = [](std::initializer_list<int> head, int rest) {
    std::array<std::int32_t, kSectorGrid> row{};
    row.fill(rest);
    std::size_t c = 0;
    for (int v : head) row[c++] = v;
    return row;
  };

  {
    // No wrap: the last given column and the last given row repeat.
    const TerrainDefinition d = parse("polytrn_sectorcount 2\npolytrn_sectors 1 2\n");
    // With count 2 and one row "1 2", column 0 is 1 and each later column repeats the last value,
    // 2. Every row copies that only given row.
    for (std::size_t r = 0; r < kSectorGrid; ++r) EXPECT_EQ(d.sectors[r], tail({1}, 2)) << r;
  }
  {
    // Wrap x: each row repeats cyclically.
    const TerrainDefinition d =
        parse("polytrn_wrapx 1\npolytrn_sectorcount 2\npolytrn_sectors 1 2\n");
    for (std::size_t r = 0; r < kSectorGrid; ++r) EXPECT_EQ(d.sectors[r], rowOf({1, 2})) << r;
    EXPECT_EQ(d.sectorMaskX, 0);
  }
  {
    // Wrap y: rows from the row count on copy the row that many above.
    const TerrainDefinition d = parse("polytrn_wrapy 1\npolytrn_sectorcount 3\n"
                                      "polytrn_sectors 1 2 3\npolytrn_sectors 4\n"
                                      "polytrn_sectors 2 2 2\n");
    // With count 3, row 0 reads 1 2 3 and then repeats 3. Row 1 gives only 4, so its missing
    // second value, 0, repeats. Rows 3 to 15 copy rows 0, 1, 2 in turn, which puts row 15 on row
    // 0.
    EXPECT_EQ(d.sectors[0], tail({1, 2}, 3));
    EXPECT_EQ(d.sectors[1], tail({4, 0}, 0)); // missing values count as 0
    EXPECT_EQ(d.sectors[2], tail({}, 2));
    EXPECT_EQ(d.sectors[3], d.sectors[0]);
    EXPECT_EQ(d.sectors[4], d.sectors[1]);
    EXPECT_EQ(d.sectors[15], d.sectors[0]);
    EXPECT_EQ(d.sectorMaskY, 0);
  }
  {
    // Without "polytrn_sectors" nothing shows ground; with a count of 0 the
    // given rows stay as they are.
    EXPECT_EQ(parse("polytrn_sectorcount 4\n").sectors, SectorTable{});
    EXPECT_EQ(parse("polytrn_sectors 1 2\n").sectors, SectorTable{});
  }
  {
    // The count is clamped to 16 and rows beyond 16 are ignored.
    std::string text = "polytrn_sectorcount 40\n";
    for (int r = 0; r < 18; ++r) text += "polytrn_sectors " + std::to_string(r + 1) + "\n";
    const TerrainDefinition d = parse(text);
    // The count of 40 becomes 16 and only the first 16 of the 18 rows are stored, so row 15 holds
    // 16.
    EXPECT_EQ(d.sectorCount, 16);
    EXPECT_EQ(d.sectorRows, 16);
    EXPECT_EQ(d.sectors[15][0], 16);
  }
}

TEST(TerrainDefinition, ReadsTheFileWithTheTrnExtension) {
  test::Sandbox box;
  box.enter();
  // With count 1 and the single value 3, completion spreads 3 to the whole table, including the
  // far corner checked below.
  box.write("desert.trn", crlf("terrain_name Desert\npolytrn_sectorcount 1\npolytrn_sectors 3\n"));
  TerrainDefinition d;
  // The extension given is replaced by .trn, so desert.pcx reads desert.trn. A name with no such
  // file gives kTerrainDefinitionMissing.
  EXPECT_EQ(readTerrainDefinition("desert.pcx", d), kTerrainDefinitionOk);
  EXPECT_EQ(d.name, "Desert");
  EXPECT_EQ(d.sectors[15][15], 3);
  EXPECT_EQ(readTerrainDefinition("nowhere", d), kTerrainDefinitionMissing);
}

} // namespace
} // namespace kav::gamedata
