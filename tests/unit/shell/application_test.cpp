#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

using platform::Answer;
using test::FakeHost;
using test::FakePlatform;
using test::Sandbox;

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { sandbox.enter(); }

  Sandbox sandbox;
  FakePlatform fake;
  FakeHost host;
  Application app;
};

TEST_F(ApplicationTest, StartsInAnEmptyDirectoryThroughTheFailurePaths) {
  ASSERT_TRUE(app.startup("", host));
  // No archive and no text tables: the three warnings, in start-up order,
  // as plain OK boxes without a caption.
  ASSERT_GE(fake.messages.size(), 3u);
  EXPECT_EQ(fake.messages[0].text, "Warning: Unable to find any PFF files");
  EXPECT_EQ(fake.messages[1].text, "Warning: Unable to load file kav bin file");
  EXPECT_EQ(fake.messages[2].text, "Warning: Unable to load file game bin file");
  for (const auto& m : fake.messages) {
    EXPECT_EQ(m.buttons, platform::Buttons::Ok);
    EXPECT_EQ(m.caption, "");
  }
  EXPECT_TRUE(host.created);
  EXPECT_EQ(app.currentPageIndex(), 0);
  EXPECT_FALSE(app.page(0).modified);
  EXPECT_FALSE(app.page(1).modified);
  // The title without a file name, the product name failing over to its key.
  EXPECT_EQ(host.title, "TQKAV Bad Strforge String (MISSION_DESIGN) 2.60 - ZEL edition");
  // The rulers are in both insert lists, named by their (missing) texts.
  ASSERT_EQ(app.page(1).insertList.size(), 3u);
  EXPECT_STREQ(app.page(1).insertList[0].name, "Bad Strforge String (1RULER)");
  EXPECT_EQ(app.page(1).insertList[2].value, 6553600);
  // The autosave timer runs; the map bitmap is widened to a multiple of 16.
  EXPECT_EQ(fake.timers.at(kAutosaveTimerId), kAutosavePeriodMs);
  EXPECT_EQ(app.mapBuffer().width, 816);
  EXPECT_EQ(app.mapBuffer().height, 600);
  ASSERT_TRUE(app.mapBuffer().zbuffer);
  EXPECT_GT(host.presentCount, 0);
  // ghw.txt was started in the working directory.
  EXPECT_TRUE(std::filesystem::exists(sandbox / "ghw.txt"));

  // Closing an unmodified page asks nothing, stops the timer, ends the loop.
  const std::size_t before = fake.messages.size();
  EXPECT_TRUE(app.requestClose());
  EXPECT_EQ(fake.messages.size(), before);
  EXPECT_TRUE(host.destroyed);
  EXPECT_EQ(fake.timers.count(kAutosaveTimerId), 0u);
  EXPECT_EQ(app.shutdown(), 0);
}

TEST_F(ApplicationTest, ZBufferThatCannotBeAllocatedEndsWithCodeOne) {
  host.mapSize = {1 << 20, 1 << 20};
  EXPECT_FALSE(app.startup("", host));
  EXPECT_EQ(app.exitCode(), 1);
  EXPECT_EQ(fake.messageTexts().back(), "Error: Unable to allocate memory for the z-buffer!");
}

TEST_F(ApplicationTest, PanelsAreLaidOutOnTheLayoutUnit) {
  ASSERT_TRUE(app.startup("", host));
  // W = 8, H = 16, R = 1279, B = 959.
  EXPECT_EQ(host.panels.map, (Rect{216, 33, 1271, 936}));
  EXPECT_EQ(host.panels.centerInfo, (Rect{216, 8, 480, 34}));
  EXPECT_EQ(host.panels.leftTabs, (Rect{8, 400, 202, 950}));
  EXPECT_EQ(host.panels.itemInfo, (Rect{10, 425, 207, 954}));
  EXPECT_EQ(host.panels.tileListStretch, 40);
  EXPECT_EQ(host.view3d, (Rect{212, 48, 212 + 1056 - 1, 48 + 903 - 1}));
}

TEST_F(ApplicationTest, PageSwitchChangesTitleAndCurrentPageOnly) {
  ASSERT_TRUE(app.startup("", host));
  std::strcpy(app.page(1).document->general.path, "/games/m02.mis");
  Dispatcher d(app);
  const int presents = host.presentCount;
  d.dispatch(cmd::Page2);
  EXPECT_EQ(app.currentPageIndex(), 1);
  EXPECT_EQ(host.title,
            "TQKAV Bad Strforge String (MISSION_DESIGN) 2.60 - ZEL edition - /games/m02.mis");
  EXPECT_TRUE(host.controlChecks[1035]);
  EXPECT_FALSE(host.controlChecks[1034]);
  EXPECT_GT(host.presentCount, presents);

  // Page 2 again while it is current: nothing at all.
  const std::size_t titles = host.titles.size();
  const int presentsNow = host.presentCount;
  d.dispatch(cmd::Page2);
  EXPECT_EQ(host.titles.size(), titles);
  EXPECT_EQ(host.presentCount, presentsNow);

  d.dispatch(cmd::Page1);
  EXPECT_EQ(app.currentPageIndex(), 0);
  EXPECT_EQ(host.title, "TQKAV Bad Strforge String (MISSION_DESIGN) 2.60 - ZEL edition");
}

TEST_F(ApplicationTest, CloseAsksOnlyAboutTheCurrentPage) {
  ASSERT_TRUE(app.startup("", host));
  fake.messages.clear();
  app.page(0).modified = true; // unsaved page 1, page 2 current and clean
  app.switchPage(1);
  EXPECT_TRUE(app.requestClose());
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_TRUE(host.destroyed);
}

TEST_F(ApplicationTest, SavePromptAnswers) {
  ASSERT_TRUE(app.startup("", host));
  app.page(0).modified = true;
  fake.messages.clear();

  // Cancel refuses the close.
  fake.queueAnswer(Answer::Cancel);
  EXPECT_FALSE(app.requestClose());
  EXPECT_FALSE(host.destroyed);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].buttons, platform::Buttons::YesNoCancel);

  // Yes, then the save dialog is cancelled: refused, still modified.
  fake.queueAnswer(Answer::Yes);
  fake.queueFile(std::nullopt);
  EXPECT_FALSE(app.requestClose());
  EXPECT_TRUE(app.page(0).modified);
  EXPECT_TRUE(fake.filePrompts.back().save);

  // No: closes without saving.
  fake.queueAnswer(Answer::No);
  EXPECT_TRUE(app.requestClose());
  EXPECT_TRUE(host.destroyed);
}

TEST_F(ApplicationTest, SaveAsRefusesLongNamesAndAsksAgain) {
  ASSERT_TRUE(app.startup("", host));
  fake.messages.clear();
  // 28 characters without a dot count as 32: refused; then cancelled.
  fake.queueFile(std::string("/tmp/") + std::string(28, 'a'));
  fake.queueFile(std::nullopt);
  EXPECT_FALSE(app.saveAs());
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "Bad Strforge String (ERROR_NAMETOOLONG)");
  EXPECT_EQ(fake.messages[0].caption, "Bad Strforge String (ERROR)");
  EXPECT_EQ(fake.filePrompts.size(), 2u);

  // 31 characters with an extension fit: no message (the write itself fails
  // until a mission writer exists, which leaves the page as it was).
  fake.messages.clear();
  fake.queueFile(std::string("/tmp/") + std::string(27, 'b') + ".mis");
  app.saveAs();
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ApplicationTest, GridSizeStaysWithinItsLimits) {
  ASSERT_TRUE(app.startup("", host));
  Dispatcher d(app);
  for (int i = 0; i < 30; ++i) d.dispatch(cmd::GridBigger);
  EXPECT_EQ(app.view().gridSize, 1048576);
  for (int i = 0; i < 30; ++i) d.dispatch(cmd::GridSmaller);
  EXPECT_EQ(app.view().gridSize, 1);
  // Below 256 map units the label is in centimetres (a double), else in metres.
  EXPECT_EQ(host.controlTexts[1012], "Bad Strforge String (TQ_GRID_SIZE_CM)");
}

TEST_F(ApplicationTest, ViewFlagTogglesFlipTheirBitAndCheckBox) {
  ASSERT_TRUE(app.startup("", host));
  Dispatcher d(app);
  struct Case {
    int command;
    int control;
    std::uint32_t mask;
  } cases[] = {
      {cmd::ToggleVehicles, 1017, 0x2},      {cmd::ToggleTiles, 1049, 0x1000},
      {cmd::ToggleTeamGreen, 1025, 0x10000}, {cmd::ToggleAbsoluteMode, 1028, 0x800000},
      {cmd::ToggleWater, 1044, 0x400},       {cmd::ToggleTeam3, 0, 0x80000},
  };
  for (const Case& c : cases) {
    const std::uint32_t before = app.view().viewFlags;
    d.dispatch(c.command);
    EXPECT_EQ(app.view().viewFlags, before ^ c.mask) << c.command;
    if (c.control) {
      EXPECT_EQ(host.controlChecks[c.control], (app.view().viewFlags & c.mask) != 0);
    }
  }
  EXPECT_FALSE(d.dispatch(40005)); // removed from the menu: not a command
}

} // namespace
} // namespace kav::shell
