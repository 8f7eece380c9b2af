#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "mapview/map_frame.h"
#include "mission/map_tiles.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/keys.h"
#include "shell/mission_files.h"
#include "shell/mouse_tools.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"
#include "tools/sample_game.h"

namespace kav::shell {
namespace {

constexpr std::int32_t kMetre = 65536;

// The editor on an empty sandbox: one pixel is one metre, the camera at the
// origin, so that an item at (x m, y m) shows at (W/2 + x, H/2 - y).
class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    app.view().scale = 1.0f / 256.0f;
    fake.messages.clear();
  }
  mission::MissionDocument& doc() { return app.document(); }
  std::vector<int>& sel() { return app.currentPage().selection; }
  MouseTools& tools() { return app.mouseTools(); }
  // A person (class 3), which the map shows with the start filters.
  int add(int xm, int ym, int type = 1000) {
    const int i = doc().addItem(type, xm * kMetre, ym * kMetre, 0);
    doc().items[static_cast<std::size_t>(i)].item_class = 3;
    return i;
  }
  mission::Item& item(int i) { return doc().items[static_cast<std::size_t>(i)]; }
  // The window pixel of a world point in metres.
  int px(int xm) { return app.mapBuffer().width / 2 + xm; }
  int py(int ym) { return app.mapBuffer().height / 2 - ym; }
  std::int32_t xm(int i) { return item(i).position[0] / kMetre; }
  std::int32_t ym(int i) { return item(i).position[1] / kMetre; }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
  KeyHandler keys{app, dispatcher};
};

// --- clicks and bands ---

TEST_F(EditingTest, ClicksToggleTheNearestItemAndEmptyMapKeepsTheSelection) {
  add(0, 0);
  add(100, 0);
  add(-300, 200);
  tools().leftPress(px(98), py(2), false, false);
  EXPECT_EQ(sel(), std::vector<int>{1});
  tools().leftPress(px(-1), py(1), false, false);
  EXPECT_EQ(sel(), (std::vector<int>{1, 0}));
  // Far from everything (beyond about 362 pixels): nothing is hit.
  tools().leftPress(px(400), py(-280), false, false);
  EXPECT_EQ(sel(), (std::vector<int>{1, 0}));
  // A click on a selected item deselects it.
  tools().leftPress(px(100), py(0), false, false);
  EXPECT_EQ(sel(), std::vector<int>{0});
  // A double click's second press leaves its item selected as the focus and
  // asks for the item's attributes; on empty map it is a click and asks nothing.
  host.postedCommands.clear();
  tools().leftDoubleClick(px(100), py(0), false, false);
  EXPECT_EQ(sel(), (std::vector<int>{0, 1}));
  EXPECT_EQ(host.postedCommands, std::vector<int>{cmd::EditItemAttributes});
  tools().leftDoubleClick(px(400), py(-280), false, false);
  EXPECT_EQ(sel(), (std::vector<int>{0, 1}));
  // With Shift it starts a band as a press does, and opens nothing.
  tools().leftDoubleClick(px(100), py(0), false, true);
  EXPECT_EQ(tools().tool(), MouseTool::BandSelect);
  tools().leftRelease(px(100), py(0));
  EXPECT_EQ(host.postedCommands.size(), 1u);
  // A hidden item is not hit (the others are too far away).
  item(2).hidden = 1;
  tools().leftPress(px(-300), py(250), false, false);
  EXPECT_EQ(sel(), (std::vector<int>{0, 1}));
}

TEST_F(EditingTest, TheModifiersOfALeftPressChooseTheTool) {
  struct Case {
    bool ctrl, shift, insertMode;
    MouseTool tool;
  };
  const Case cases[] = {
      {false, true, false, MouseTool::BandSelect},  {true, false, false, MouseTool::BandDeselect},
      {true, false, true, MouseTool::AreaInsert},   {true, true, false, MouseTool::Idle},
      {true, true, true, MouseTool::Idle},          {false, true, true, MouseTool::BandSelect},
  };
  for (const Case& c : cases) {
    app.view().insertMode = c.insertMode;
    tools().leftPress(px(0), py(0), c.ctrl, c.shift);
    EXPECT_EQ(tools().tool(), c.tool) << c.ctrl << c.shift << c.insertMode;
    EXPECT_EQ(tools().mouseCaptured(), c.tool != MouseTool::Idle);
    tools().cancel();
  }
}

TEST_F(EditingTest, BandsSelectAndDeselectTheItemsInsideInItemOrder) {
  add(10, 10);   // 0 inside
  add(-20, 5);   // 1 inside
  add(60, 0);    // 2 outside
  add(0, -30);   // 3 on the bottom edge
  add(5, 5);     // 4 hidden
  item(4).hidden = 1;
  mission::createUtilityItem(doc(), 5, 0, 0, 0, 2); // 5, a map tile: not in Tiler mode
  sel() = {2};
  // Shift+drag from the bottom right to the top left (corners in any order).
  tools().leftPress(px(30), py(-30), false, true);
  const MapBuffer& buffer = app.mapBuffer();
  auto pixel = [&](int xm, int ym) {
    return static_cast<std::size_t>(py(ym)) * static_cast<std::size_t>(buffer.width) +
           static_cast<std::size_t>(px(xm));
  };
  const std::vector<std::uint32_t> before(buffer.pixels.get(),
                                          buffer.pixels.get() + buffer.width * buffer.height);
  tools().mouseMove(px(0), py(0));
  tools().mouseMove(px(-30), py(30));
  ASSERT_TRUE(tools().outline());
  // The first outline was erased when the second was drawn.
  EXPECT_EQ(buffer.pixels[pixel(10, 0)], before[pixel(10, 0)]);
  EXPECT_NE(buffer.pixels[pixel(0, -30)], before[pixel(0, -30)]); // on the second one
  tools().leftRelease(px(-30), py(30));
  EXPECT_EQ(tools().tool(), MouseTool::Idle);
  EXPECT_FALSE(tools().mouseCaptured());
  EXPECT_EQ(sel(), (std::vector<int>{2, 0, 1, 3}));
  // Ctrl+drag removes, keeping the order of the rest.
  tools().leftPress(px(-25), py(15), true, false);
  tools().leftRelease(px(0), py(-40));
  EXPECT_EQ(sel(), (std::vector<int>{2, 0}));
}

TEST_F(EditingTest, AreaInsertHandsThePressAndReleasePointsToTheInsertion) {
  std::vector<std::vector<int>> calls;
  tools().setInsertHandler(
      [&](int x, int y, bool area, int rx, int ry) { calls.push_back({x, y, area, rx, ry}); });
  app.view().insertMode = 1;
  tools().leftPress(10, 20, false, false);
  tools().leftPress(30, 40, true, false);
  tools().mouseMove(50, 70);
  tools().leftRelease(60, 80);
  EXPECT_EQ(calls, (std::vector<std::vector<int>>{{10, 20, 0, 10, 20}, {30, 40, 1, 60, 80}}));
}

// --- move, paste and the context menus ---

TEST_F(EditingTest, KeyMMovesTheSelectionWithItsFocusUnderThePointer) {
  add(0, 0);
  add(10, 5);
  sel() = {0, 1};
  keys.keyDown('M', false, false);
  ASSERT_EQ(tools().tool(), MouseTool::Move);
  tools().mouseMove(px(40), py(-20));
  ASSERT_TRUE(app.dragPreview());
  EXPECT_EQ(app.dragPreview()->dx, 30 * kMetre);
  tools().leftPress(px(40), py(-20), false, false);
  EXPECT_EQ(tools().tool(), MouseTool::Idle);
  EXPECT_FALSE(app.dragPreview());
  EXPECT_EQ(xm(1), 40);
  EXPECT_EQ(ym(1), -20);
  EXPECT_EQ(xm(0), 30);
  EXPECT_TRUE(app.currentPage().modified);
  EXPECT_TRUE(host.menuEnabled[cmd::Undo]);
  dispatcher.dispatch(cmd::Undo);
  EXPECT_EQ(xm(1), 10);
  EXPECT_EQ(xm(0), 0);
  EXPECT_FALSE(host.menuEnabled[cmd::Undo]);
  EXPECT_TRUE(host.menuEnabled[cmd::Redo]);
}

TEST_F(EditingTest, MoveFromTheItemMenuStartsWithoutAJumpAndARightClickCancels) {
  add(0, 0);
  sel() = {0};
  tools().rightPress(px(7), py(3), false, false);
  ASSERT_EQ(host.contextMenus.size(), 1u);
  EXPECT_TRUE(host.contextMenus[0].itemMenu);
  EXPECT_EQ(tools().grabOffset(), (std::pair<int, int>{-7, 3}));
  dispatcher.dispatch(cmd::Move);
  tools().mouseMove(px(7), py(3));
  EXPECT_EQ(app.dragPreview()->dx, 0);
  EXPECT_EQ(app.dragPreview()->dy, 0);
  tools().mouseMove(px(17), py(3));
  EXPECT_EQ(app.dragPreview()->dx, 10 * kMetre);
  // A right click while a tool is active cancels it: nothing moved.
  tools().rightPress(px(17), py(3), false, false);
  EXPECT_EQ(tools().tool(), MouseTool::Idle);
  EXPECT_EQ(xm(0), 0);
  EXPECT_EQ(host.contextMenus.size(), 1u);
  // Without a selection the map menu opens.
  sel().clear();
  tools().rightPress(px(1), py(1), false, false);
  ASSERT_EQ(host.contextMenus.size(), 2u);
  EXPECT_FALSE(host.contextMenus[1].itemMenu);
}

TEST_F(EditingTest, PastePlacesTheCopiesAroundThePointerAndSelectsExactlyThem) {
  add(0, 0);
  add(10, 0);
  add(4, 3);
  item(1).hidden = 1;
  // With an empty selection Copy empties the clipboard and Paste does nothing.
  dispatcher.dispatch(cmd::Copy);
  dispatcher.dispatch(cmd::Paste);
  EXPECT_EQ(tools().tool(), MouseTool::Idle);
  sel() = {1, 2};
  dispatcher.dispatch(cmd::Copy);
  app.view().snapToGrid = 1;
  app.view().gridSize = 512; // 2 metres
  dispatcher.dispatch(cmd::Paste);
  ASSERT_EQ(tools().tool(), MouseTool::Paste);
  tools().mouseMove(px(51), py(-21));
  tools().leftPress(px(51), py(-21), false, false);
  EXPECT_EQ(tools().tool(), MouseTool::Idle);
  ASSERT_EQ(doc().itemCount(), 5);
  EXPECT_EQ(sel(), (std::vector<int>{3, 4}));
  // The focus copy at the snapped point, the other at its old offset.
  EXPECT_EQ(xm(4), 52);
  EXPECT_EQ(ym(4), -22);
  EXPECT_EQ(xm(3), 58);
  EXPECT_EQ(ym(3), -25);
  EXPECT_EQ(item(3).hidden, 0);
  EXPECT_NE(item(3).id, item(1).id);
}

TEST_F(EditingTest, AnAbsoluteCopyKeepsItsHeightAboveSeaLevelWhenPasted) {
  test::FakeTerrain ground;
  ground.height = [](std::int32_t x, std::int32_t) { return x / 4; };
  mission::ScopedServices services(nullptr, &ground, nullptr);
  for (bool absolute : {false, true}) {
    SCOPED_TRACE(absolute);
    doc().reset(mission::PageRole::Current);
    const int i = add(8, 0);
    item(i).position[2] = 1000;
    sel() = {i};
    if (absolute != absoluteMode(app)) dispatcher.dispatch(cmd::ToggleAbsoluteMode);
    dispatcher.dispatch(cmd::Copy);
    dispatcher.dispatch(cmd::Paste);
    tools().leftPress(px(40), py(0), false, false);
    ASSERT_EQ(doc().itemCount(), 2);
    const std::int32_t expected = absolute ? 1000 + 8 * kMetre / 4 - 40 * kMetre / 4 : 1000;
    EXPECT_EQ(item(1).position[2], expected);
  }
}

// --- the view tools ---

TEST_F(EditingTest, ZoomDragWheelAndCentre) {
  app.view().scale = 1.0f;
  tools().rightPress(100, 50, false, true); // zoom start x 101
  EXPECT_TRUE(tools().zoomDragging());
  tools().mouseMove(202, 50);
  EXPECT_FLOAT_EQ(app.view().scale, 2.0f);
  tools().mouseMove(1, 50);
  tools().mouseMove(1025, 50);
  EXPECT_FLOAT_EQ(app.view().scale, 2.0f);
  // While the zoom drag runs no other tool starts.
  tools().leftPress(10, 10, false, true);
  EXPECT_EQ(tools().tool(), MouseTool::Idle);
  tools().rightRelease(1025, 50);
  EXPECT_FALSE(tools().zoomDragging());
  app.view().scale = 950.0f;
  tools().wheel(120);
  EXPECT_FLOAT_EQ(app.view().scale, 950.0f); // 1045 is not below 1000
  tools().wheel(-240);
  EXPECT_FLOAT_EQ(app.view().scale, 950.0f * 0.9f);
  app.view().scale = 1.0f / 256.0f;
  tools().rightPress(px(30), py(-12), true, false);
  EXPECT_EQ(app.view().cameraX, 30 * 256);
  EXPECT_EQ(app.view().cameraY, -12 * 256);
  tools().middlePress(false, false);
  EXPECT_EQ(app.view().insertMode, 1);
  tools().middlePress(true, false);
  EXPECT_EQ(app.view().insertMode, 1);
}

// --- keys, selection commands, hiding, snapping ---

TEST_F(EditingTest, TheEditingKeysRecordMovesAndTurns) {
  struct Case {
    int key;
    bool ctrl, shift;
    std::int32_t x, y, z, heading, pitch, roll;
  };
  const Case cases[] = {
      {vk::Left, false, false, -256, 0, 0, 0, 0, 0},   {vk::Right, true, false, 65536, 0, 0, 0, 0, 0},
      {vk::Up, false, false, 0, 256, 0, 0, 0, 0},      {vk::Down, true, false, 0, -65536, 0, 0, 0, 0},
      {vk::Up, false, true, 0, 0, 256, 0, 0, 0},       {vk::Down, true, true, 0, 0, -65536, 0, 0, 0},
      {vk::Right, false, true, 0, 0, 0, 1, 0, 0},      {vk::Left, true, true, 0, 0, 0, -30, 0, 0},
      {vk::OemPlus, false, false, 0, 0, 0, 0, 1, 0},   {vk::OemMinus, true, false, 0, 0, 0, 0, -30, 0},
      {vk::OemPlus, false, true, 0, 0, 0, 0, 0, 1},    {vk::OemMinus, true, true, 0, 0, 0, 0, 0, -30},
  };
  const int i = add(0, 0);
  for (const Case& c : cases) {
    sel() = {i};
    keys.keyDown(c.key, c.ctrl, c.shift);
    EXPECT_EQ(item(i).position[0], c.x) << c.key << c.ctrl << c.shift;
    EXPECT_EQ(item(i).position[1], c.y);
    EXPECT_EQ(item(i).position[2], c.z);
    EXPECT_EQ(item(i).facing[0], c.heading);
    EXPECT_EQ(item(i).facing[2], c.pitch);
    EXPECT_EQ(item(i).facing[3], c.roll);
    keys.keyDown('Z', true, false); // undo
    EXPECT_EQ(item(i).position[0], 0);
    EXPECT_EQ(item(i).facing[0], 0);
  }
  // Without a selection the keys change nothing and record nothing.
  sel().clear();
  keys.keyDown(vk::Right, false, false);
  EXPECT_EQ(history(app).cursor(), 0u);
}

TEST_F(EditingTest, SelectAndDeselectThisKey) {
  // type, group, waypoint list, blink groups a/b
  struct Spec {
    int type, group, waypoints, blinkA, blinkB;
  };
  const Spec items[] = {{1000, 0, 3, 0, 0}, {1000, 2, 0, 5, 0}, {2000, 0, 3, 0, 5},
                        {2000, 2, 0, 0, 0}, {1000, 0, 0, 5, 6}};
  for (const Spec& s : items) {
    const int i = add(0, 0, s.type);
    item(i).group_id = s.group;
    item(i).waypoint_id = s.waypoints;
    item(i).blink_group_a = static_cast<std::int8_t>(s.blinkA);
    item(i).blink_group_b = static_cast<std::int8_t>(s.blinkB);
  }
  item(4).hidden = 1;
  struct Case {
    int command;
    std::vector<int> start, expected;
  };
  const std::vector<Case> cases = {
      {cmd::SelectThisType, {3}, {3, 2}},
      {cmd::SelectThisType, {2, 0}, {2, 0, 1}},                // hidden 4 not added
      {cmd::SelectThisGroup, {0}, {0, 2}},                     // group 0 is a key too
      {cmd::SelectThisWaypointList, {2}, {2, 0}},
      {cmd::SelectThisBlinkGroup, {1}, {1, 2}},
      {cmd::SelectThisType, {}, {}},
      {cmd::DeselectThisGroup, {1, 0, 3}, {0}},
      {cmd::DeselectThisGroup, {1, 3, 0}, {1, 3, 0}},          // focus of group 0: nothing
      {cmd::DeselectThisType, {0, 2, 1}, {2}},
      {cmd::DeselectThisWaypointList, {1, 2, 0}, {1}},
  };
  for (const Case& c : cases) {
    sel() = c.start;
    dispatcher.dispatch(c.command);
    EXPECT_EQ(sel(), c.expected) << c.command;
  }
}

TEST_F(EditingTest, HideAndUnhide) {
  for (int i = 0; i < 3; ++i) add(i, 0);
  app.currentPage().modified = false;
  sel() = {1};
  dispatcher.dispatch(cmd::HideSelected);
  EXPECT_TRUE(sel().empty());
  EXPECT_EQ(item(1).hidden, 1);
  EXPECT_TRUE(app.currentPage().modified);
  sel() = {0};
  dispatcher.dispatch(cmd::HideUnselected);
  EXPECT_EQ(item(0).hidden, 0);
  EXPECT_EQ(item(2).hidden, 1);
  dispatcher.dispatch(cmd::UnhideAll);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i).hidden, 0);
}

TEST_F(EditingTest, SnapToGridTakesTheNearestWholeMultiple) {
  struct Case {
    int grid;
    std::int32_t x, expected;
  };
  const Case cases[] = {{128, 3 * kMetre + 5, 3 * kMetre + 5}, // below a metre: nothing
                        {512, 3 * kMetre, 4 * kMetre},
                        {512, -kMetre, 0},
                        {512, 5 * kMetre - 1, 4 * kMetre},
                        {256, -kMetre / 2 - 1, -kMetre}};
  const int i = add(0, 0);
  for (const Case& c : cases) {
    item(i).position[0] = c.x;
    sel() = {i};
    app.view().gridSize = c.grid;
    dispatcher.dispatch(cmd::SnapToGridSel);
    EXPECT_EQ(item(i).position[0], c.expected) << c.grid << " " << c.x;
  }
}

TEST_F(EditingTest, CutCannotBeUndoneAndDeleteCan) {
  for (int i = 0; i < 4; ++i) add(i, 0);
  sel() = {1};
  dispatcher.dispatch(cmd::Delete);
  EXPECT_EQ(doc().itemCount(), 3);
  EXPECT_TRUE(sel().empty());
  sel() = {0};
  dispatcher.dispatch(cmd::Cut);
  EXPECT_EQ(doc().itemCount(), 2);
  EXPECT_TRUE(sel().empty());
  // The delete is still undone, onto the item it deleted.
  dispatcher.dispatch(cmd::Undo);
  ASSERT_EQ(doc().itemCount(), 3);
  EXPECT_EQ(xm(1), 1);
  // The cut copy pastes back.
  dispatcher.dispatch(cmd::Paste);
  tools().leftPress(px(0), py(0), false, false);
  EXPECT_EQ(doc().itemCount(), 4);
  // Adding an item clears the history.
  add(9, 9);
  EXPECT_FALSE(history(app).canUndo());
  EXPECT_FALSE(host.menuEnabled[cmd::Undo]);
}

} // namespace
} // namespace kav::shell

namespace kav::shell {
namespace {

// The large sample mission: band-select everything, move it with a key, turn
// it, delete it, undo three times: the saved file equals the one saved before
// the edits; redo makes it differ again.
// A saved mission without its first line, which holds the minute it was
// saved: a slow run may save the two files in different minutes.
std::string withoutSavedLine(const std::string& text) {
  return text.substr(std::min(text.size(), text.find('\n') + 1));
}

TEST(EditingLargeMission, UndoingEveryEditSavesTheFileAsBefore) {
  const std::filesystem::path game = test::sampleGameDir();
  if (!std::filesystem::exists(game)) GTEST_SKIP() << "no sample game";
  test::Sandbox out;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(game);
  {
    test::FakePlatform fake;
    test::FakeHost host;
    Application app;
    ASSERT_TRUE(app.startup("", host));
    ASSERT_TRUE(readMissionFile(app, 0, tools::kLargeSampleMission));
    app.missionReplaced(0, false);
    const std::string path = (out.path() / "large.mis").string();
    ASSERT_TRUE(writeMissionFile(app, 0, path));
    const std::string before = withoutSavedLine(test::readFile(path));
    // The whole map in the window; the file keeps the zoom, so it goes back.
    const float zoom = app.view().scale;
    app.view().scale = 500.0f / (16384.0f * 256.0f);
    Dispatcher dispatcher(app);
    KeyHandler keys(app, dispatcher);
    app.mouseTools().leftPress(0, 0, false, true);
    app.mouseTools().leftRelease(app.mapBuffer().width - 1, app.mapBuffer().height - 1);
    ASSERT_GT(app.currentPage().selection.size(), 40000u);
    keys.keyDown(vk::Right, true, false);
    keys.keyDown(vk::Right, true, true);
    keys.keyDown(vk::Delete, false, false);
    EXPECT_LT(app.document().itemCount(), 10000);
    for (int i = 0; i < 3; ++i) keys.keyDown('Z', true, false);
    EXPECT_FALSE(history(app).canUndo());
    app.view().scale = zoom;
    ASSERT_TRUE(writeMissionFile(app, 0, path));
    EXPECT_TRUE(withoutSavedLine(test::readFile(path)) == before);
    keys.keyDown('Y', true, false);
    ASSERT_TRUE(writeMissionFile(app, 0, path));
    EXPECT_FALSE(withoutSavedLine(test::readFile(path)) == before);
  }
  std::filesystem::current_path(previous);
}

} // namespace
} // namespace kav::shell
