// The commands of the smaller dialogs on the editor: each opens its dialog
// over the current page; Group Rotate's OK is one undo step, Numeric Move is
// none, Numeric Copy pastes copies, Centre moves the camera.

#include <gtest/gtest.h>

#include "dialogs/other_dialogs.h"
#include "gamedata/image.h"
#include "gamedata/maptile.h"
#include "mission/map_tiles.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/mouse_tools.h"
#include "shell/other_dialogs.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

// Position units per metre: typing "3" metres in the numeric dialog moves an item by 3 * 65536
// units.
constexpr std::int32_t kMetre = 65536;

// Members are built in declaration order, so the sandbox and fakes exist before the Application,
// and the Application exists before the Dispatcher that takes it.
class OtherDialogsShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    // Startup may post messages; clearing them leaves only those a test causes.
    fake.messages.clear();
  }
  // Adds an item of type 1000 at (x, y) and returns its index, which the tests use both as a
  // selection entry and for item().
  int place(std::int32_t x, std::int32_t y) { return app.document().addItem(1000, x, y, 0); }
  // Looks the item up afresh on every call, because adding items can move the vector's storage and
  // would leave an older reference dangling.
  const mission::Item& item(int index) {
    return app.document().items[static_cast<std::size_t>(index)];
  }
  // Queues the numeric dialog: the typed metres, and Move or Copy.
  void queueNumeric(std::array<const char*, 3> metres, bool move) {
    // The arguments are captured by value because the callback runs later, when a dispatched
    // command opens the dialog. Every fraction is set to "0", so only the whole metres count.
    fake.queueDialog([metres, move](platform::DialogModel& model) {
      auto& dialog = static_cast<dialogs::NumericMoveCopyDialog&>(model);
      for (std::size_t axis = 0; axis < 3; ++axis) {
        dialog.metres[axis] = metres[axis];
        dialog.fraction[axis] = "0";
      }
      dialog.move = move;
      return platform::kDialogOk;
    });
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
};

// An item is selected because Numeric Move opens no dialog without a selection. Clearing modified
// first means the last check sees only what the commands did.
TEST_F(OtherDialogsShellTest, EachCommandOpensItsDialog) {
  app.currentPage().selection = {place(0, 0)};
  app.currentPage().modified = false;
  const std::pair<int, std::string> commands[] = {
      {cmd::WeaponLoadouts, "WEAPON_LOADOUTS"}, {cmd::Briefing, "EDITBRIEFING"},
      {cmd::GroupRotate, "GROUPROTATE"},       {cmd::NumericMove, "NUMERICMC"},
      {cmd::GetCenter, "GETCENTER"},
  };
  for (const auto& [command, resource] : commands) {
    SCOPED_TRACE(resource);
    // Cleared on each pass, so every check sees only the one resource its command opened.
    fake.dialogs.clear();
    EXPECT_TRUE(dispatcher.dispatch(command));
    EXPECT_EQ(fake.dialogs, std::vector<std::string>{resource});
  }
  // Cancelled, none of them changed the page.
  EXPECT_FALSE(app.currentPage().modified);
}

// The two items lie at equal distances north and south of the origin, so the turn runs about the
// origin. The history is cleared so that a false undo proves nothing was recorded.
TEST_F(OtherDialogsShellTest, GroupRotateOkIsOneUndoStepAndCancelRestores) {
  const int north = place(0, 10 * kMetre);
  const int south = place(0, -10 * kMetre);
  app.currentPage().selection = {north, south};
  app.currentPage().history.clear();
  // Steps the preview by -30 and then cancels; the positions checked next show the preview was
  // undone, and nothing was added to the history.
  fake.queueDialog([](platform::DialogModel& model) {
    static_cast<dialogs::GroupRotateDialog&>(model).step(-30);
    return platform::kDialogCancel;
  });
  dispatcher.dispatch(cmd::GroupRotate);
  EXPECT_EQ(item(north).position[0], 0);
  EXPECT_EQ(item(north).position[1], 10 * kMetre);
  EXPECT_FALSE(undo(app));

  fake.queueDialog([](platform::DialogModel& model) {
    static_cast<dialogs::GroupRotateDialog&>(model).apply(90);
    return platform::kDialogOk;
  });
  // Traced: the north item at (0, 10 m) turned by 90 ends at (10 m, 0), and its facing becomes 90.
  dispatcher.dispatch(cmd::GroupRotate);
  // The recorded turn (exact degrees) put the northern item east of the centre.
  EXPECT_NEAR(item(north).position[0], 10 * kMetre, 1);
  EXPECT_NEAR(item(north).position[1], 0, 1);
  EXPECT_EQ(item(north).facing[0], 90);
  EXPECT_TRUE(app.currentPage().modified);
  EXPECT_TRUE(undo(app));
  EXPECT_EQ(item(north).position[0], 0);
  EXPECT_EQ(item(north).position[1], 10 * kMetre);
  EXPECT_EQ(item(north).facing[0], 0);
}

// Item a sits at (1, 2) m and b at (5, 2) m. A move of (3, -1) m puts a at (4, 1) m and b at (8,
// 1) m.
TEST_F(OtherDialogsShellTest, NumericMoveIsNotRecordedAndCopyPastesOffsetCopies) {
  const int a = place(1 * kMetre, 2 * kMetre);
  const int b = place(5 * kMetre, 2 * kMetre);
  Page& page = app.currentPage();
  page.selection = {a, b};
  page.history.clear();

  queueNumeric({"3", "-1", "0"}, true);
  dispatcher.dispatch(cmd::NumericMove);
  EXPECT_EQ(item(a).position[0], 4 * kMetre);
  EXPECT_EQ(item(b).position[1], 1 * kMetre);
  EXPECT_TRUE(page.modified);
  // The page is marked modified, but the move left no undo entry, so undo fails and the positions
  // stay put.
  EXPECT_FALSE(undo(app));
  EXPECT_EQ(item(a).position[0], 4 * kMetre);

  // The next opening shows Move and the deltas again; Copy pastes.
  fake.queueDialog([](platform::DialogModel& model) {
    auto& dialog = static_cast<dialogs::NumericMoveCopyDialog&>(model);
    EXPECT_TRUE(dialog.move);
    EXPECT_EQ(dialog.metres[0], "3");
    EXPECT_EQ(dialog.metres[1], "-1");
    dialog.move = false;
    dialog.metres = {"0", "10", "0"};
    return platform::kDialogOk;
  });
  // The copies of a and b at (4, 1) m and (8, 1) m, shifted by (0, 10) m, become items 2 and 3 at
  // (4, 11) m and (8, 11) m. They take the selection and get new ids.
  dispatcher.dispatch(cmd::NumericMove);
  ASSERT_EQ(app.document().itemCount(), 4);
  EXPECT_EQ(item(a).position[1], 1 * kMetre); // the originals stay
  EXPECT_EQ(page.selection, (std::vector<int>{2, 3}));
  EXPECT_EQ(item(2).position[0], 4 * kMetre);
  EXPECT_EQ(item(2).position[1], 11 * kMetre);
  EXPECT_EQ(item(3).position[0], 8 * kMetre);
  EXPECT_NE(item(2).id, item(a).id);
  // The editing state keeps the dialog's last choice, so Copy is now the default.
  EXPECT_FALSE(app.editing().numericMove.move);
}

// Three tries: no selection opens nothing, a running mouse tool opens nothing, and only the idle
// third opens the dialog.
TEST_F(OtherDialogsShellTest, NumericMoveWaitsForASelectionAndAnIdleMouse) {
  dispatcher.dispatch(cmd::NumericMove);
  EXPECT_TRUE(fake.dialogs.empty());
  app.currentPage().selection = {place(0, 0)};
  app.mouseTools().startMove(false);
  ASSERT_NE(app.mouseTools().tool(), MouseTool::Idle);
  dispatcher.dispatch(cmd::NumericMove);
  EXPECT_TRUE(fake.dialogs.empty());
  app.mouseTools().cancel();
  dispatcher.dispatch(cmd::NumericMove);
  EXPECT_EQ(fake.dialogs, std::vector<std::string>{"NUMERICMC"});
  // No answer was queued for this dialog, and the command records that it was cancelled.
  EXPECT_TRUE(app.editing().numericMove.cancelled);
}

// Traced: typed 100 and 200 give cameraX 25600 and cameraY 51200, which is 256 camera units per
// typed unit. The rising present count shows the view was redrawn.
TEST_F(OtherDialogsShellTest, CentreMovesTheCameraAndRedraws) {
  fake.queueDialog([](platform::DialogModel& model) {
    auto& dialog = static_cast<dialogs::CentreDialog&>(model);
    dialog.x = "100";
    dialog.y = "200";
    return platform::kDialogOk;
  });
  const int presents = host.presentCount;
  dispatcher.dispatch(cmd::GetCenter);
  EXPECT_EQ(app.view().cameraX, 25600);
  EXPECT_EQ(app.view().cameraY, 51200);
  EXPECT_GT(host.presentCount, presents);
}

TEST_F(OtherDialogsShellTest, TileSelectWritesThePagesTiles) {
  Page& page = app.currentPage();
  page.tiles = std::make_unique<gamedata::TileManager>();
  gamedata::Image strip;
  // A strip four 64-pixel squares wide and one high, of 16384 pixels in a single colour.
  strip.width = 64 * 4;
  strip.height = 64;
  strip.pixelCount = strip.width * strip.height;
  strip.pixels.assign(strip.pixelCount, 0xFF336699u);
  page.tiles->setPictures(strip, "strip");
  const int tile = mission::createUtilityItem(app.document(), 3 + 1, 0, 0, 0, 1);
  mission::placeTileForItem(app.document(), page.tiles.get(), tile);
  page.selection = {tile};
  fake.queueDialog([](platform::DialogModel& model) {
    auto& dialog = static_cast<dialogs::TileSelectDialog&>(model);
    // The dialog opens on the item's current picture, 1, and the test picks 3.
    EXPECT_EQ(dialog.chosenTile(), 1);
    dialog.chooseTile(3);
    return platform::kDialogOk;
  });
  openTileSelect(app, page);
  EXPECT_EQ(fake.dialogs, std::vector<std::string>{"Tile Select"});
  EXPECT_EQ(item(tile).type_id, 6);
  // The chosen picture is written to the tile that the item's extra_val[1] refers to.
  EXPECT_EQ(page.tiles->tile(item(tile).extra_val[1])->picture, 3);
}

} // namespace
} // namespace kav::shell
