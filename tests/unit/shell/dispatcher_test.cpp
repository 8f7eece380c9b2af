#include <gtest/gtest.h>

#include <filesystem>

#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/dispatcher.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    fake.messages.clear();
  }
  // Item `index` of the current page made a map tile.
  void makeMapTile(int index) {
    mission::Item& item = app.document().items[static_cast<std::size_t>(index)];
    item.item_class = 101;
    item.type_id = 5;
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
};

// Commands whose operations are installed by their own parts (dialogs, the 3D
// view, the Tile Tool) after the Application starts: by now every one of them
// has its handler, and running one runs it.
TEST_F(DispatcherTest, EveryCommandHasItsHandler) {
  EXPECT_EQ(app.commands().waiting(), std::vector<int>{});
  for (const DeferredCommand& d : deferredCommands())
    EXPECT_TRUE(app.commands().installed(d.command)) << d.command;

  int replaced = 0, imported = 0;
  app.commands().install(cmd::TileTool, [&] { ++replaced; });
  EXPECT_TRUE(dispatcher.dispatch(cmd::TileTool));
  EXPECT_EQ(replaced, 1);
  // An auxiliary tool's own command number is known once it is installed.
  EXPECT_FALSE(dispatcher.dispatch(40100));
  app.commands().install(40100, [&] { ++imported; });
  EXPECT_TRUE(dispatcher.dispatch(40100));
  EXPECT_EQ(imported, 1);
  // The shell's own commands stay the shell's.
  app.commands().install(cmd::Page2, [&] { ++imported; });
  dispatcher.dispatch(cmd::Page2);
  EXPECT_EQ(app.currentPageIndex(), 1);
  EXPECT_EQ(imported, 1);
  // A number no table lists does nothing.
  EXPECT_FALSE(dispatcher.dispatch(40005));
  EXPECT_FALSE(dispatcher.dispatch(0));
}

// Save As: the name without its folder must be shorter than 32 characters,
// counting 4 more without a "."; a refused name asks again.
TEST_F(DispatcherTest, SaveAsTakesNamesShorterThan32Characters) {
  struct Case {
    std::string name;
    bool accepted;
  } cases[] = {
      {std::string(27, 'a') + ".mis", true},  // 31
      {std::string(28, 'b') + ".mis", false}, // 32
      {std::string(27, 'c'), true},           // 27 + 4
      {std::string(28, 'd'), false},          // 28 + 4
      {"deep/" + std::string(40, 'f') + "/e.mis", true},
  };
  std::filesystem::create_directories(sandbox / ("deep/" + std::string(40, 'f')));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.document().addItem(1000, 0, 0, 0);
    fake.messages.clear();
    const std::size_t prompts = fake.filePrompts.size();
    fake.queueFile((sandbox / c.name).string()); // a second prompt is cancelled
    dispatcher.dispatch(cmd::SaveAs);
    EXPECT_EQ(fake.filePrompts.size() - prompts, c.accepted ? 1u : 2u);
    EXPECT_EQ(std::filesystem::exists(sandbox / c.name), c.accepted);
    EXPECT_EQ(app.currentPage().modified, !c.accepted);
    EXPECT_EQ(fake.messages.size(), c.accepted ? 0u : 1u);
    if (c.accepted) {
      EXPECT_EQ(app.recentMissions()[0], (sandbox / c.name).string());
      EXPECT_NE(host.title.find(c.name), std::string::npos);
    } else {
      EXPECT_EQ(fake.messages[0].text, "Bad Strforge String (ERROR_NAMETOOLONG)");
    }
  }
}

TEST_F(DispatcherTest, HidingMapTilesDropsThemFromTheSelection) {
  for (int i = 0; i < 3; ++i) app.document().addItem(1000, i * 65536, 0, 0);
  makeMapTile(1);
  app.currentPage().selection = {1, 0, 2};
  dispatcher.dispatch(cmd::ToggleTiles);
  EXPECT_EQ(app.currentPage().selection, (std::vector<int>{0, 2}));
  EXPECT_FALSE(host.controlChecks[1049]);
  // Showing them again selects nothing.
  dispatcher.dispatch(cmd::ToggleTiles);
  EXPECT_EQ(app.currentPage().selection, (std::vector<int>{0, 2}));
  EXPECT_TRUE(host.controlChecks[1049]);
}

TEST_F(DispatcherTest, PageSwitchShowsThePagesTileListAndFollowsTilerMode) {
  // Page 2 holds an item and a map tile, both selected; its tiles are loaded.
  dispatcher.dispatch(cmd::Page2);
  for (int i = 0; i < 2; ++i) app.document().addItem(1000, i * 65536, 0, 0);
  makeMapTile(1);
  app.page(1).tiles = std::make_unique<gamedata::TileManager>();
  dispatcher.dispatch(cmd::Page1);
  EXPECT_EQ(host.tabCaptions[2], "Bad Strforge String (BLOCK)"); // page 1 has no tiles

  // The tile tab is current: Tiler mode keeps only the map tile.
  host.currentTabIndex = 2;
  app.page(1).selection = {0, 1};
  dispatcher.dispatch(cmd::Page2);
  EXPECT_EQ(host.shownTileLists, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(host.tabCaptions[2], "Tiler");
  EXPECT_TRUE(app.tilerMode());
  EXPECT_EQ(app.page(1).selection, std::vector<int>{1});

  // Another tab: the map tile goes.
  dispatcher.dispatch(cmd::Page1);
  host.currentTabIndex = 0;
  app.page(1).selection = {0, 1};
  dispatcher.dispatch(cmd::Page2);
  EXPECT_FALSE(app.tilerMode());
  EXPECT_EQ(app.page(1).selection, std::vector<int>{0});

  // Page 2 while it is current: nothing, not even the tile list.
  const std::size_t shown = host.shownTileLists.size();
  dispatcher.dispatch(cmd::Page2);
  EXPECT_EQ(host.shownTileLists.size(), shown);
}

} // namespace
} // namespace kav::shell
