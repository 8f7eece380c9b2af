/*
 * Tests the terrain service that the mission document reaches through ScopedServices. It checks
 * how item heights convert between ground-relative and absolute values against a loaded height
 * map. It also checks how environment files are found and read from the sandbox folder.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gamedata/def_reader.h"
#include "gamedata/environment.h"
#include "gamedata/scramble.h"
#include "mission/document.h"
#include "mission/terrain_service.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"

namespace kav::mission {
namespace {

// One metre in position units, so 5 * kMetre is a height of five metres.
constexpr std::int32_t kMetre = 65536;

class TerrainServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { box.enter(); }

  test::Sandbox box;
  test::FakePlatform platform;
  // Members are built in declaration order, so the terrain exists before the service that holds it
  // by reference, and the scope ends before the service and hooks it points to.
  std::unique_ptr<gamedata::Terrain> terrain = std::make_unique<gamedata::Terrain>();
  TerrainService service{*terrain};
  test::FakePageHooks hooks;
  ScopedServices scope{nullptr, &service, &hooks};
  std::unique_ptr<MissionDocument> document = std::make_unique<MissionDocument>();
};

TEST_F(TerrainServiceTest, HeightConversionsUseTheLoadedTerrain) {
  // Ground rising by one stored unit per column: at column c it is 2 c × 128.
  for (auto& row : terrain->layout.sectors) row.fill(1);
  for (std::size_t i = 0; i < gamedata::kMapCells; ++i)
    terrain->heights[i] = static_cast<std::int32_t>(2 * (i % gamedata::kMapSize));
  // An item's x picks the column: 10 metres lands in column 10, whose 20 stored units become 20 ×
  // 128 = 2560 added to the 5-metre height.
  const int locked = document->addItem(1000, 10 * kMetre, 0, 5 * kMetre);
  const int loose = document->addItem(1000, 20 * kMetre, 0, 5 * kMetre);
  // Only the height-locked item is moved by heightsToAbsolute; the loose one keeps 5 metres until
  // allHeightsToAbsolute.
  document->items[static_cast<std::size_t>(locked)].height_lock = 1;

  document->heightsToAbsolute();
  EXPECT_EQ(document->items[static_cast<std::size_t>(locked)].position[2],
            5 * kMetre + 2 * 10 * 128);
  EXPECT_EQ(document->items[static_cast<std::size_t>(locked)].extra_bheight,
            5 * kMetre + 2 * 10 * 128);
  EXPECT_EQ(document->items[static_cast<std::size_t>(loose)].position[2], 5 * kMetre);
  document->heightsToRelative();
  EXPECT_EQ(document->items[static_cast<std::size_t>(locked)].position[2], 5 * kMetre);

  document->allHeightsToAbsolute();
  EXPECT_EQ(document->items[static_cast<std::size_t>(loose)].position[2],
            5 * kMetre + 2 * 20 * 128);
}

TEST_F(TerrainServiceTest, AResetPageTakesTheFirstEnvironmentAndItsName) {
  // The quoted name is taken whole; the word after it and the second enviro_name line are not. The
  // page's sunset gets the file name without its extension.
  box.write("dawn.env", "; morning\r\nenviro_name \"Dawn light\" extra\r\nenviro_name Later\r\n");
  box.write("dusk.env",
            gamedata::scrambleDefinitionFile("enviro_name Dusk\r\n", gamedata::kGameDefinitionKey));
  box.write("noname.env", "sky 1 2 3\r\n");
  EXPECT_EQ(service.firstEnvironmentFile(), "dawn.env");

  document->reset(PageRole::Current);
  EXPECT_EQ(textOf(document->general.sunset), "dawn");
  EXPECT_EQ(textOf(document->general.environment_name), "Dawn light");

  EXPECT_EQ(gamedata::readEnvironmentName("dusk"), "Dusk"); // scrambled with the game's key
  EXPECT_EQ(gamedata::readEnvironmentName("noname"), "");
  // An absent file gives no value at all, unlike noname's present but empty name.
  EXPECT_FALSE(gamedata::readEnvironmentName("missing"));

  // An environment that cannot be read leaves no stale name behind.
  setText(document->general.sunset, "missing");
  service.loadEnvironment(*document);
  EXPECT_EQ(textOf(document->general.environment_name), "");
}

TEST_F(TerrainServiceTest, NoEnvironmentFilesGiveNoSunset) {
  EXPECT_EQ(service.firstEnvironmentFile(), "");
  document->reset(PageRole::Current);
  EXPECT_EQ(textOf(document->general.sunset), "");
}

} // namespace
} // namespace kav::mission
