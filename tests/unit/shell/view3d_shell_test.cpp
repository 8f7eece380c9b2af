// The 3D view in the editor: command 32778 and key D open it over the
// current page, every key goes to it while it shows, the "Solid 3D" button
// follows solid mode, and its edits change the page (marked modified, the map
// redrawn) as recorded operations that undo on the map too.

#include <gtest/gtest.h>

#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/keys.h"
#include "shell/view3d_shell.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

class View3DShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    ASSERT_NE(app.view3D(), nullptr);
  }
  void press(int key, bool ctrl = false, bool shift = false) {
    keys.keyDown(key, ctrl, shift);
    keys.keyUp(key);
  }
  view3d::View3D& view() { return app.view3D()->view(); }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
  KeyHandler keys{app, dispatcher};
};

TEST_F(View3DShellTest, KeyDOpensTheViewWhichThenTakesEveryKey) {
  mission::MissionDocument& doc = app.document();
  const int a = doc.addItem(1000, 0, 0, 0);
  const int b = doc.addItem(1000, 5 << 16, 0, 0);
  app.currentPage().selection = {a, b};
  press('D');
  ASSERT_TRUE(view().isOpen());
  EXPECT_TRUE(host.controlChecks[k3DViewControl]);
  EXPECT_EQ(app.currentPage().selection, std::vector<int>{b});
  // Keys of the main window's table do something else while the view shows:
  // Ctrl+Up moves the focus item a metre north.
  app.currentPage().modified = false;
  const int presents = host.presentCount;
  press(vk::Up, true);
  EXPECT_EQ(doc.items[static_cast<std::size_t>(b)].position[1], 65536);
  EXPECT_EQ(doc.items[static_cast<std::size_t>(a)].position[1], 0);
  EXPECT_TRUE(app.currentPage().modified);
  EXPECT_GT(host.presentCount, presents); // the map is drawn again too
  // D closes it again and the map's selection is the item set.
  press('D');
  EXPECT_FALSE(view().isOpen());
  EXPECT_FALSE(host.controlChecks[k3DViewControl]);
  EXPECT_EQ(app.currentPage().selection, (std::vector<int>{a, b}));
  // Now D is the main window's again (a toggle through the dispatcher).
  EXPECT_TRUE(dispatcher.dispatch(cmd::Toggle3DView));
  EXPECT_TRUE(view().isOpen());
  EXPECT_TRUE(dispatcher.dispatch(cmd::Toggle3DView));
  EXPECT_FALSE(view().isOpen());
}

TEST_F(View3DShellTest, TheSolidButtonFollowsSolidModeAndOpensTheView) {
  EXPECT_TRUE(dispatcher.dispatch(kSolid3DCommand));
  EXPECT_TRUE(view().isOpen());
  EXPECT_TRUE(view().settings().solid.on);
  EXPECT_TRUE(host.controlChecks[kSolid3DControl]);
  press('V'); // the keyboard switches it off: the button follows
  EXPECT_FALSE(host.controlChecks[kSolid3DControl]);
  press(vk::Escape);
  EXPECT_FALSE(view().isOpen());
}

TEST_F(View3DShellTest, ViewCommandsGoToTheMainWindowsCommands) {
  std::vector<int> ran;
  for (int n : {cmd::EditItemAttributes, cmd::Undo, cmd::Redo, cmd::SnapToTerrain, cmd::SnapToWater})
    app.commands().install(n, [&ran, n] { ran.push_back(n); });
  const int a = app.document().addItem(1000, 0, 0, 0);
  app.currentPage().selection = {a};
  press('D');
  press(vk::Return);
  press('Z', true);
  press('Y', true);
  press('T', true, true);
  press('W', true, true);
  EXPECT_EQ(ran, (std::vector<int>{cmd::EditItemAttributes, cmd::Undo, cmd::Redo, cmd::SnapToTerrain,
                                   cmd::SnapToWater}));
}

TEST_F(View3DShellTest, MovesAndTurnsOfTheViewAreUndoneOnTheMap) {
  mission::MissionDocument& doc = app.document();
  const int a = doc.addItem(1000, 0, 0, 0);
  const int b = doc.addItem(1000, 10 << 16, 0, 0);
  const auto item = [&](int i) -> const mission::Item& { return doc.items[static_cast<std::size_t>(i)]; };
  app.currentPage().selection = {a, b};
  press('D');
  app.currentPage().modified = false;
  press(vk::Up, true);           // b a metre north
  press(vk::Right, true, true);  // and turned 30 degrees
  EXPECT_EQ(item(b).position[1], 65536);
  EXPECT_EQ(item(b).facing[0], 30);
  press('Z', true); // undo in the view: the turn
  EXPECT_EQ(item(b).facing[0], 0);
  EXPECT_EQ(item(b).position[1], 65536);
  press('D');
  // Undo on the map: the move; the page is as it was saved.
  EXPECT_TRUE(dispatcher.dispatch(cmd::Undo));
  EXPECT_EQ(item(b).position[1], 0);
  EXPECT_FALSE(app.currentPage().modified);
  EXPECT_TRUE(dispatcher.dispatch(cmd::Redo));
  EXPECT_EQ(item(b).position[1], 65536);
  EXPECT_EQ(item(a).position[1], 0);
}

} // namespace
} // namespace kav::shell
