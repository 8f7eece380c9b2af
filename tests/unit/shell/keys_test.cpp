/*
 * Checks how KeyHandler turns key presses into commands, view changes and key state. Each key goes
 * in as a keyDown followed by a keyUp. Commands that other parts install are swapped for
 * recorders, so a test can compare the list of command ids that ran. Shell-owned keys are checked
 * through their effects on the view, on the host's menu and control checks, and on file prompts.
 * The 3D view can take keys through a route callback set on the application.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/dispatcher.h"
#include "shell/keys.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    fake.messages.clear();
  }
  // Every command another part installs is recorded instead.
  void recordDeferredCommands() {
    // Each deferred command gets a handler that appends its id to ran, so the test sees what was
    // dispatched without running the real tool.
    for (const DeferredCommand& d : deferredCommands())
      app.commands().install(d.command, [this, n = d.command] { ran.push_back(n); });
  }
  void press(int key, bool ctrl = false, bool shift = false) {
    keys.keyDown(key, ctrl, shift);
    keys.keyUp(key);
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  // Members are built in declaration order, so app exists before the dispatcher and key handler
  // that take it.
  Dispatcher dispatcher{app};
  KeyHandler keys{app, dispatcher};
  std::vector<int> ran;
};

TEST_F(KeysTest, KeysSendTheCommandsOfTheirModifiers) {
  recordDeferredCommands();
  struct Case {
    int key;
    bool ctrl, shift;
    int command; // 0: nothing
  } cases[] = {
      {vk::Return, false, false, cmd::EditItemAttributes},
      {vk::Return, false, true, cmd::EditItemAttributes},
      {vk::Return, true, false, 0},
      {vk::Return, true, true, cmd::EditItemAttributes},
      {'G', false, false, cmd::SelectThisGroup},
      {'G', true, false, cmd::Groups},
      {'G', false, true, cmd::DeselectThisGroup},
      {'G', true, true, cmd::SnapToGridSel},
      {'T', false, false, cmd::SelectThisType},
      {'T', true, false, cmd::AreaTriggers},
      {'T', false, true, cmd::DeselectThisType},
      {'T', true, true, cmd::SnapToTerrain},
      {'W', false, false, cmd::SelectThisWaypointList},
      {'W', true, false, cmd::Waypoints},
      {'W', false, true, cmd::DeselectThisWaypointList},
      {'W', true, true, cmd::SnapToWater},
      {'S', false, false, cmd::HideSelected},
      {'S', false, true, cmd::HideUnselected},
      {'A', false, false, cmd::UnhideAll},
      {'A', false, true, cmd::UnhideAll},
      {'C', true, false, cmd::Copy},
      {'C', true, true, cmd::Copy},
      {'E', false, false, 0},
      {'E', true, false, cmd::Events},
      {'E', true, true, cmd::Events},
      {'I', true, false, cmd::GeneralInformation},
      {'L', true, true, cmd::LayerNames},
      {'P', true, false, cmd::TeleportTargets},
      {'V', false, false, 0},
      {'V', true, false, cmd::Paste},
      {'V', true, true, cmd::PasteRandomFacing},
      {'X', true, false, cmd::Cut},
      {'Y', true, false, cmd::Redo},
      {'Z', true, false, cmd::Undo},
      {'Z', true, true, cmd::Undo},
      {'U', true, true, cmd::DeselectAll},
      {'D', false, false, cmd::Toggle3DView},
      {vk::Delete, false, true, cmd::Delete},
      {vk::function(5), false, false, cmd::TileCodeFirst},
      {vk::function(9), true, false, cmd::TileCodeLast},
      {'Q', true, false, 0},
      {'B', false, false, 0}, // not in the table
  };
  for (const Case& c : cases) {
    ran.clear();
    press(c.key, c.ctrl, c.shift);
    const std::vector<int> expected = c.command ? std::vector<int>{c.command} : std::vector<int>{};
    EXPECT_EQ(ran, expected) << "key " << c.key << " ctrl " << c.ctrl << " shift " << c.shift;
  }
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_TRUE(fake.filePrompts.empty());
}

TEST_F(KeysTest, KeysOfTheShellsOwnCommands) {
  // Ctrl+A is Save As, Ctrl+S Save and Export (a prompt: never saved).
  press('A', true, false);
  ASSERT_EQ(fake.filePrompts.size(), 1u);
  EXPECT_TRUE(fake.filePrompts[0].save);
  // The page has never been saved, so Ctrl+Shift+S also prompts for a name.
  press('S', true, true);
  EXPECT_EQ(fake.filePrompts.size(), 2u);

  press(vk::Insert, true, false);
  EXPECT_EQ(app.view().insertMode, 1);
  EXPECT_TRUE(host.menuChecks[cmd::InsertMode]);
  press(vk::Insert);
  EXPECT_EQ(app.view().insertMode, 0);

  // Shift+F2 selects map mode 1 and moves the host's check from control 1001 to 1002.
  press(vk::function(2), false, true);
  EXPECT_EQ(app.view().mapMode, 1);
  EXPECT_TRUE(host.controlChecks[1002]);
  EXPECT_FALSE(host.controlChecks[1001]);
  press(vk::function(1));
  EXPECT_EQ(app.view().mapMode, 0);

  // Ctrl+Shift+Q writes the launch files (no game program here).
  press('Q', true, true);
  EXPECT_TRUE(std::filesystem::exists(sandbox / "__kav.mis"));
  EXPECT_TRUE(std::filesystem::exists(sandbox / "__kav.bms"));
}

TEST_F(KeysTest, ZoomStaysInItsRangeWithoutRedrawingWhenClamped) {
  mapview::ViewState& v = app.view();
  struct Case {
    int key;
    float from;
    float to;
    bool redraws;
  } cases[] = {
      {vk::Prior, 0.001f, 0.0011f, true},     {vk::numpad(9), 0.001f, 0.0011f, true},
      {vk::Add, 0.001f, 0.0011f, true},       {vk::Next, 0.001f, 0.0009f, true},
      {vk::numpad(3), 1000.0f, 900.0f, true}, {vk::Subtract, 0.001f, 0.0009f, true},
      {vk::Prior, 950.0f, 1000.0f, false},    {vk::Prior, 1000.0f, 1000.0f, false},
      {vk::Next, 0.0001f, 0.0001f, false},    {vk::Subtract, 0.00011f, 0.0001f, false},
  };
  for (const Case& c : cases) {
    v.scale = c.from;
    const int presents = host.presentCount;
    press(c.key);
    EXPECT_FLOAT_EQ(v.scale, c.to) << c.key << " from " << c.from;
    EXPECT_EQ(host.presentCount > presents, c.redraws) << c.key << " from " << c.from;
  }
}

TEST_F(KeysTest, CameraKeysResetStepAndCentre) {
  mapview::ViewState& v = app.view();
  auto setView = [&] {
    v.scale = 5.0f;
    v.cameraX = 10, v.cameraY = 20, v.cameraZ = 30;
  };
  setView();
  // R resets the scale to 0.001 and the camera to zero. Ctrl+R resets only the camera, Shift+R
  // only redraws, and Shift+Z resets only the scale.
  press('R');
  EXPECT_FLOAT_EQ(v.scale, 0.001f);
  EXPECT_EQ(v.cameraX + v.cameraY + v.cameraZ, 0);
  setView();
  press('R', true, false);
  EXPECT_FLOAT_EQ(v.scale, 5.0f);
  EXPECT_EQ(v.cameraX + v.cameraY + v.cameraZ, 0);
  setView();
  const int presents = host.presentCount;
  press('R', false, true); // redraw only
  EXPECT_EQ(v.cameraX, 10);
  EXPECT_GT(host.presentCount, presents);
  press('Z', false, true);
  EXPECT_FLOAT_EQ(v.scale, 0.001f);
  EXPECT_EQ(v.cameraY, 20);

  // The keypad moves the camera by a tenth of the grid.
  v.gridSize = 131072;
  press(vk::numpad(8));
  EXPECT_EQ(v.cameraY, 20 + 13107);
  press(vk::numpad(4));
  EXPECT_EQ(v.cameraX, 10 - 13107);
  press(vk::numpad(6));
  press(vk::numpad(2));
  EXPECT_EQ(v.cameraX, 10);
  EXPECT_EQ(v.cameraY, 20);

  // C with nothing selected does nothing at all.
  const int before = host.presentCount;
  press('C');
  EXPECT_EQ(v.cameraX, 10);
  EXPECT_EQ(host.presentCount, before);
  // The average position over 256, each division truncating toward zero.
  mission::MissionDocument& doc = app.document();
  doc.addItem(1000, 1000, 7 * 65536, 0);
  doc.addItem(1000, -3001, 9 * 65536, 0);
  doc.addItem(1000, 99999999, 0, 0); // not selected
  app.currentPage().selection = {0, 1};
  // The two selected x values average (1000 - 3001) / 2 = -1000.5, which truncates to -1000, and
  // -1000 / 256 truncates to -3. The y values average 8 × 65536, which over 256 gives 2048. The
  // third item is ignored because it is not selected.
  press('C', false, true);
  EXPECT_EQ(v.cameraX, -1000 / 256); // -3
  EXPECT_EQ(v.cameraY, 8 * 256);
}

TEST_F(KeysTest, EveryPressIsCountedAndThe3DViewTakesKeysWhileItShows) {
  recordDeferredCommands();
  keys.keyDown('E', true, false);
  // The second keyDown comes without a keyUp, as a repeat does. It still dispatches and counts,
  // and it replaces the stored modifiers.
  keys.keyDown('E', true, true); // held: the repeat counts too
  EXPECT_EQ(app.keys()['E'].pressCount, 2);
  EXPECT_TRUE(app.keys().isDown('E'));
  EXPECT_EQ(app.keys()['E'].modifiers, kModCtrl | kModShift);
  keys.keyUp('E');
  EXPECT_FALSE(app.keys().isDown('E'));
  EXPECT_EQ(ran, (std::vector<int>{cmd::Events, cmd::Events}));

  bool showing = true;
  std::vector<std::pair<int, bool>> routed;
  // While the route returns true it takes both the down and the up, and no command runs. The press
  // count still rises to 3. Once it returns false, Ctrl+E reaches Events again.
  app.setView3DKeyRoute([&](int key, bool down, bool, bool) {
    if (showing) routed.emplace_back(key, down);
    return showing;
  });
  ran.clear();
  press('E', true, false);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(routed, (std::vector<std::pair<int, bool>>{{'E', true}, {'E', false}}));
  EXPECT_EQ(app.keys()['E'].pressCount, 3);
  showing = false;
  press('E', true, false);
  EXPECT_EQ(ran, std::vector<int>{cmd::Events});
}

} // namespace
} // namespace kav::shell
