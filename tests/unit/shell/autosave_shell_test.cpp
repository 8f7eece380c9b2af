/*
 * Tests how the Application sets up autosave at start-up: one checked File menu entry, a fault
 * handler for crash rescue, and a repeating timer. SetUp only points the fake platform's program
 * directory into the sandbox. start() then builds a fresh Application, so each test can seed the
 * fake settings before start-up reads them. The menu command flips the switch, stores it as "0" or
 * "1" under the settings key and updates the check mark. Each timer tick writes numbered autosave
 * copies of both pages without changing their modified flags or paths.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>

#include "mission/mis_format.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "tools/autosave.h"
#include "tools/crash_rescue.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;

// The setting's key as a std::string, so the fake settings map can be indexed and compared with it
// directly.
const std::string kKey(tools::kAutosaveSettingKey);

class AutosaveShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    fs::create_directories(sandbox / "prog");
    // Set before start() so that start-up already sees it; untitled pages are autosaved into this
    // directory.
    fake.programDir = (sandbox / "prog").string() + "/";
  }
  // Kept apart from SetUp so a test can write fake.settings before the Application reads them.
  void start() {
    app = std::make_unique<Application>();
    ASSERT_TRUE(app->startup("", host));
    fake.messages.clear();
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  // Held by pointer so a test can destroy the Application in the middle and check what its
  // teardown removes.
  std::unique_ptr<Application> app;
};

TEST_F(AutosaveShellTest, StartUpAddsTheCheckedEntryTheRescueAndTheTimer) {
  start();
  // The importers add their File menu entries too; the autosave's is one entry.
  const auto entries = std::count_if(host.insertedCommands.begin(), host.insertedCommands.end(),
                                     [](const auto& e) { return e.command == cmd::AutosaveToggle; });
  ASSERT_EQ(entries, 1);
  const auto& entry = *std::find_if(host.insertedCommands.begin(), host.insertedCommands.end(),
                                    [](const auto& e) { return e.command == cmd::AutosaveToggle; });
  EXPECT_EQ(entry.popup, "&File");
  EXPECT_EQ(entry.position, 3);
  EXPECT_EQ(entry.command, cmd::AutosaveToggle);
  EXPECT_EQ(entry.text, "&Autosave every 5 minutes");
  EXPECT_TRUE(host.menuChecks.at(cmd::AutosaveToggle));
  EXPECT_EQ(fake.faultHandler, &tools::rescueFromFault);
  EXPECT_EQ(fake.timers.at(kAutosaveTimerId), kAutosavePeriodMs);
  EXPECT_TRUE(app->autosave().on());

  // The rescue is taken out before the pages go away.
  app.reset();
  EXPECT_EQ(fake.faultHandler, nullptr);
}

TEST_F(AutosaveShellTest, TheStoredSwitchIsReadAtStartUp) {
  // A stored "0" starts with autosave off and the menu entry unchecked.
  fake.settings[kKey] = "0";
  start();
  EXPECT_FALSE(app->autosave().on());
  EXPECT_FALSE(host.menuChecks.at(cmd::AutosaveToggle));
}

TEST_F(AutosaveShellTest, TheMenuEntryFlipsAndStoresTheSwitch) {
  start();
  Dispatcher dispatcher(*app);
  EXPECT_TRUE(dispatcher.dispatch(cmd::AutosaveToggle));
  EXPECT_EQ(fake.settings.at(kKey), "0");
  EXPECT_FALSE(host.menuChecks.at(cmd::AutosaveToggle));
  dispatcher.dispatch(cmd::AutosaveToggle);
  EXPECT_EQ(fake.settings.at(kKey), "1");
  EXPECT_TRUE(host.menuChecks.at(cmd::AutosaveToggle));

  // Without a settings store only the menu and this run change.
  fake.settingsUnavailable = true;
  dispatcher.dispatch(cmd::AutosaveToggle);
  EXPECT_FALSE(host.menuChecks.at(cmd::AutosaveToggle));
  EXPECT_FALSE(app->autosave().on());
  // The stored value stays the "1" written by the previous toggle.
  EXPECT_EQ(fake.settings.at(kKey), "1");
}

TEST_F(AutosaveShellTest, TheTimerSavesBothPagesWithoutTouchingThem) {
  start();
  const std::string path = (sandbox / "hill.mis").string();
  app->document().addItem(1000, 0, 0, 0);
  mission::storeMissionPath(app->document(), path);
  // Page 2 has an item but no path, so its copy is named from its page number and goes to the
  // program directory.
  app->page(1).document->addItem(1000, 65536, 0, 0);
  app->page(0).modified = true;
  app->page(1).modified = false;

  // The first tick numbers its copies 1; the named mission's copy sits beside it as
  // hill_autosave1.mis.
  ASSERT_TRUE(fake.fireTimer(kAutosaveTimerId));
  EXPECT_TRUE(fs::exists(sandbox / "hill_autosave1.mis"));
  EXPECT_TRUE(fs::exists(sandbox / "prog" / "Kav_untitled_page2_autosave1.mis"));
  EXPECT_FALSE(fs::exists(sandbox / "hill.mis")); // the mission itself is not saved
  EXPECT_TRUE(app->page(0).modified);
  EXPECT_FALSE(app->page(1).modified);
  EXPECT_EQ(mission::textOf(app->page(0).document->general.path), path);
  EXPECT_EQ(app->page(1).document->general.path[0], '\0');
  EXPECT_TRUE(fake.messages.empty());

  // Switched off, the timer keeps running but writes nothing.
  Dispatcher(*app).dispatch(cmd::AutosaveToggle);
  ASSERT_TRUE(fake.fireTimer(kAutosaveTimerId));
  // The tick while off uses up no number: the copy saved after switching back on is still number
  // 2.
  EXPECT_FALSE(fs::exists(sandbox / "hill_autosave2.mis"));
  // Switched on again, the next tick saves.
  Dispatcher(*app).dispatch(cmd::AutosaveToggle);
  ASSERT_TRUE(fake.fireTimer(kAutosaveTimerId));
  EXPECT_TRUE(fs::exists(sandbox / "hill_autosave2.mis"));
}

} // namespace
} // namespace kav::shell
