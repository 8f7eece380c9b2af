/*
 * Tests the height and terrain-info commands. The fixture packs a terrain definition and its
 * height data into resource.pff in a sandbox, and the tool finds the terrain there by name through
 * -C. The height cases follow from the stored table; the terrain-info checks follow from the
 * definition's fields. A last test checks the generated sample terrains, including its tile strip
 * loaded through the startup archives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "gamedata/cpt.h"
#include "gamedata/file_manager.h"
#include "gamedata/maptile.h"
#include "gamedata/pff_writer.h"
#include "gamedata/terrain.h"
#include "kavtool/tool.h"
#include "run_tool.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

// One metre in 16.16 fixed point.
constexpr std::int32_t kMetre = 65536;

std::vector<std::uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
}

// A terrain packed in resource.pff: stored height 100 × (column + 1) in row 0,
// 0 elsewhere; one sector row, no wrap, origin 0.
class TerrainCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only row 0 holds values: the first kMapSize cells are 100 × (column + 1), so column 0 stores
    // 100 and column 3 stores 400.
    std::vector<std::uint16_t> stored(gamedata::kMapCells, 0);
    for (int c = 0; c < gamedata::kMapSize; ++c)
      stored[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(100 * (c + 1));
    const std::string trn =
        "terrain_name \"Test Hills\"\r\ncamouflage white\r\nwater_height 8\r\n"
        "polytrn_polydata hills.cpt\r\npolytrn_sectorcount 1\r\npolytrn_sectors 1\r\n"
        "type 1 2 3 snow\r\n";
    std::string error;
    ASSERT_TRUE(gamedata::writePff(
        (box / "resource.pff").string(),
        std::vector<gamedata::PffInput>{
            {"hills.trn", bytesOf(trn), false},
            {"hills.cpt", gamedata::buildCptFile({gamedata::encodeDpthChunk(stored)}), true}},
        &error))
        << error;
  }
  test::Sandbox box;
  std::string dir = box.path().string();
};

TEST_F(TerrainCommands, HeightAtCornersAndBetween) {
  const struct {
    std::int64_t x, y, expected;
  } cases[] = {
      {0, 0, 2 * 100 * 128},
      {3 * kMetre, 0, 2 * 400 * 128},
      {3 * kMetre + kMetre / 2, 0, 2 * 450 * 128},
      {0, -kMetre / 2, 2 * 50 * 128}, // halfway to row 1 (all 0)
      // West of the table the edge sector repeats: x = -5 m lies in its column 507.
      {-5 * kMetre, 0, 2 * 100 * 508 * 128},
  };
  // Each expected height is 2 × 128 × the stored value. x = 0 gives 25600 from 100. x = 3 m is
  // column 3, giving 102400 from 400. x = 3.5 m lies halfway between 400 and 500, giving 450. y =
  // -0.5 m is halfway to row 1 at -1 m, which holds 0, giving 50.
  for (const auto& c : cases) {
    // Coordinates are passed as integer 16.16 values.
    Result r = runTool({"-C", dir, "height", "hills", std::to_string(c.x), std::to_string(c.y)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(c.expected) + "\n") << c.x << "," << c.y;
  }
  // The archives are unmounted again afterwards.
  EXPECT_EQ(gamedata::fileManager().filledSlots(), 0);
}

TEST_F(TerrainCommands, HeightErrors) {
  // A fractional coordinate is refused, and the message names the 16.16 form.
  Result bad = runTool({"-C", dir, "height", "hills", "1.5", "0"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("16.16"), std::string::npos);
  // height needs a terrain name and two coordinates.
  Result usage = runTool({"-C", dir, "height", "hills", "1"});
  EXPECT_EQ(usage.code, 1);
  Result missing = runTool({"-C", dir, "height", "nowhere", "0", "0"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("cannot load terrain 'nowhere'"), std::string::npos);

  // A terrain whose height file is obsolete: the loader's message, then the failure.
  box.write("old.trn", "polytrn_polydata old.cpt\r\n");
  box.write("old.cpt", "CPT0");
  Result old = runTool({"-C", dir, "height", "old", "0", "0"});
  EXPECT_EQ(old.code, 1);
  EXPECT_NE(old.err.find("Error: Error, obsolete poly terrain data."), std::string::npos)
      << old.err;
}

TEST_F(TerrainCommands, TerrainInfoAsTextAndJson) {
  Result json = runTool({"-C", dir, "terrain-info", "hills", "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  const auto info = nlohmann::json::parse(json.out);
  EXPECT_EQ(info["name"], "Test Hills");
  EXPECT_EQ(info["camouflage"], "white");
  EXPECT_EQ(info["water_level"], 8);
  // water_height is water_level × 32768: 8 gives 262144.
  EXPECT_EQ(info["water_height"], 8 * 32768);
  EXPECT_EQ(info["maps_complete"], false); // no detail maps
  EXPECT_EQ(info["sector_count"], 1);
  EXPECT_EQ(info["sectors"][15][15], 1);
  EXPECT_EQ(info["sector_masks"][0], -16);
  EXPECT_EQ(info["ground_types"][0][3], "snow");
  EXPECT_EQ(info["depth_data"], "hills.cpt");

  Result text = runTool({"-C", dir, "terrain-info", "hills"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("name: Test Hills\n"), std::string::npos);
  EXPECT_NE(text.out.find("water_level: 8\n"), std::string::npos);
  EXPECT_NE(text.out.find("maps_complete: no\n"), std::string::npos);
  EXPECT_NE(text.out.find("sectors:\n  1 1 1 1"), std::string::npos);
  // An unknown output option exits 1.
  EXPECT_EQ(runTool({"-C", dir, "terrain-info", "hills", "--yaml"}).code, 1);
}

// The generated sample game: the ridge covers ±1 km, its lake lies below the
// water, its maps are complete and its strip has 32 pictures; flatland has no
// ground at all.
TEST(SampleTerrain, RidgeAndFlatland) {
  const std::filesystem::path game = test::sampleGameDir();
  // Skipped, not failed, when the sample game has not been built.
  if (!std::filesystem::exists(game / "resource.pff")) GTEST_SKIP() << "sample game not built";
  const std::string dir = game.string();
  Result info = runTool({"-C", dir, "terrain-info", "ridge", "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  const auto j = nlohmann::json::parse(info.out);
  EXPECT_EQ(j["maps_complete"], true);
  // Converted the same way as water_height, so it compares with raw heights.
  const std::int64_t water = j["water_level"].get<std::int64_t>() * 32768;

  auto height = [&](std::int64_t x, std::int64_t y) {
    Result r = runTool({"-C", dir, "height", "ridge", std::to_string(x), std::to_string(y)});
    EXPECT_EQ(r.code, 0) << r.err;
    return std::stoll(r.out);
  };
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) EXPECT_GT(height(sx * 1000LL * kMetre, sy * 1000LL * kMetre), 0);
  EXPECT_LT(height(307LL * kMetre, -430LL * kMetre), water);                 // the lake
  EXPECT_GT(height(737LL * kMetre, -225LL * kMetre), water + 40LL * kMetre); // the main hill

  Result flat = runTool({"-C", dir, "height", "flatland", std::to_string(100 * kMetre), "0"});
  // Flatland gives 0 even 100 m from the origin.
  EXPECT_EQ(flat.out, "0\n");

  // The tile strip through the game's archives.
  const auto previous = std::filesystem::current_path();
  // The startup archives are mounted from the current directory, so the test moves into the game
  // directory and returns afterwards.
  std::filesystem::current_path(game);
  ASSERT_TRUE(gamedata::mountStartupArchives(""));
  auto strip = gamedata::TileManager::create("ridge_ts.tga");
  // Unmounting and moving back before the ASSERT keeps a failure from leaving archives mounted and
  // the process in the game directory.
  gamedata::unmountAll();
  std::filesystem::current_path(previous);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->pictureCount(), 32);
}

} // namespace
} // namespace kav::tool
