// The AI Link in the editor: its menu entry and start-up switch, and what its
// requests do to the current page, through the real socket with the editor's
// timer fired by the test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "gamedata/export_log.h"
#include "mission/fixed_text.h"
#include "mission/mis_format.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/command_line.h"
#include "shell/dispatcher.h"
#include "shell/menus.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "support/scoped_env.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;
using tools::ailink::kTimerId;

// The entry is found by its command rather than by position, so other entries can move as long as
// the pair stays adjacent.
TEST(AiLinkMenu, TheEntryStandsJustBeforeExit) {
  const auto menu = mainMenuOffered();
  const auto& file = menu.front().entries;
  const auto exit = std::find_if(file.begin(), file.end(),
                                 [](const MenuEntry& e) { return e.command == cmd::Exit; });
  // Exit must not be the first entry, because the next check reads the entry before it.
  ASSERT_NE(exit, file.begin());
  ASSERT_NE(exit, file.end());
  EXPECT_EQ((exit - 1)->command, cmd::AiLinkToggle);
  EXPECT_EQ((exit - 1)->text, "AI &Link");
  // Its number is no other command's.
  for (const MenuPopup& popup : mainMenuResource())
    for (const MenuEntry& e : popup.entries) EXPECT_NE(e.command, cmd::AiLinkToggle);
  EXPECT_FALSE(isDeferredCommand(cmd::AiLinkToggle));
}

// The switch needs its slash, as the "AILINK" case shows, but it can stand before or after
// /mission.
TEST(AiLinkMenu, TheCommandLineSwitchInAnyCase) {
  struct Case {
    const char* line;
    bool on;
  };
  for (const Case c : {Case{"/AILINK", true}, Case{"/ailink /mission m01", true},
                       Case{"/mission m01 /AiLink", true}, Case{"AILINK", false}, Case{"", false}})
    EXPECT_EQ(parseStartupOptions(c.line).aiLink, c.on) << c.line;
  // The mission is still found beside it.
  EXPECT_EQ(missionFromCommandLine("/ailink /mission m01"), "m01.mis");
}

// Fixture that runs a real Application against a sandbox copy of the sample game, so that the
// Application, the fake platform and the socket client all use one working directory and one link
// path. SetUp must run before start(), and every request goes through ask().
class AiLinkShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game = test::sampleGameDir();
    // The sample mission comes from a built sample game, so without that build every test here
    // fails at this point rather than later.
    ASSERT_TRUE(fs::exists(game / "missions" / "sample_small.mis")) << "build the sample game first";
    // The .pff archives are linked rather than copied, while the mission is copied, so that a save
    // in a test rewrites only the sandbox's own copy.
    for (const auto& entry : fs::directory_iterator(game))
      if (entry.path().extension() == ".pff")
        fs::create_symlink(entry.path(), sandbox.path() / entry.path().filename());
    fs::create_directories(sandbox / "missions");
    fs::copy_file(game / "missions" / "sample_small.mis", sandbox / "missions" / "sample_small.mis");
    sandbox.enter();
    // The link socket is created at this path inside the sandbox, and ask() connects to the same
    // path.
    env.set("KAV_AILINK_PATH", (sandbox / "link").string());
  }

  void start(const std::string& commandLine) {
    ASSERT_TRUE(app.startup(commandLine, host));
    // Start-up warnings are dropped here, so a later check that fake.messages is empty covers only
    // what the requests caused.
    fake.messages.clear();
  }

  // One request through the socket, the editor's timer firing until the
  // reply is in.
  std::string ask(const std::string& request, bool stamped = true) {
    // The fake tick is set to the link clock, so the "@<ms>" stamp written below and the editor's
    // time agree.
    fake.setTick(platform::linkClockMs());
    const std::string text =
        stamped ? "@" + std::to_string(platform::linkClockMs()) + " " + request : request;
    platform::LinkRequestResult result;
    std::atomic<bool> done{false};
    // The client blocks in linkRequest on its own thread, because the editor answers only when its
    // timer fires on this thread. At most 10000 rounds of 2 ms, about 20 s, are pumped, which is
    // less than the client's 30000 ms limit.
    std::thread client([&] {
      result = platform::linkRequest((sandbox / "link").string(), text, 30000);
      done = true;
    });
    for (int i = 0; i < 10000 && !done; ++i) {
      fake.fireTimer(kTimerId);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client.join();
    // A failed request returns its detail in brackets, so a failing expectation shows the reason
    // instead of an empty reply.
    return result.status == platform::LinkRequestStatus::Ok ? result.reply : "(" + result.detail + ")";
  }

  // The int index is cast because items is indexed by size_t. The reference points into the
  // current document.
  mission::Item& item(int index) { return app.document().items[static_cast<std::size_t>(index)]; }

  test::Sandbox sandbox;
  test::ScopedEnv env;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
};

// Turning the link on creates the socket file and a timer with period 25. Turning it off removes
// both, and neither step shows a message.
TEST_F(AiLinkShellTest, TheMenuEntryTogglesTheLinkAndItsCheckMark) {
  start("");
  EXPECT_FALSE(app.aiLink().on());
  EXPECT_FALSE(host.menuChecks.at(cmd::AiLinkToggle));
  EXPECT_EQ(fake.timers.count(kTimerId), 0u);
  Dispatcher dispatcher(app);
  EXPECT_TRUE(dispatcher.dispatch(cmd::AiLinkToggle));
  EXPECT_TRUE(app.aiLink().on());
  EXPECT_TRUE(host.menuChecks.at(cmd::AiLinkToggle));
  EXPECT_EQ(fake.timers.at(kTimerId), 25);
  EXPECT_TRUE(fs::is_socket(sandbox / "link"));
  dispatcher.dispatch(cmd::AiLinkToggle);
  EXPECT_FALSE(app.aiLink().on());
  EXPECT_FALSE(host.menuChecks.at(cmd::AiLinkToggle));
  EXPECT_EQ(fake.timers.count(kTimerId), 0u);
  EXPECT_FALSE(fs::exists(sandbox / "link"));
  EXPECT_TRUE(fake.messages.empty());
}

// The command line carries a program name and a backslash path, as an editor started normally
// would receive.
TEST_F(AiLinkShellTest, RequestsEditTheCurrentPageAsTheMouseWould) {
  start("kav.exe /AILINK /mission missions\\sample_small.mis");
  ASSERT_TRUE(app.aiLink().on());
  EXPECT_TRUE(host.menuChecks.at(cmd::AiLinkToggle));
  mission::MissionDocument& doc = app.document();
  const int count = doc.itemCount();
  ASSERT_GT(count, 2);
  // A person or vehicle of the mission, not a ruler or map tile.
  int index = 0;
  while (index < count && item(index).isUtility()) ++index;
  ASSERT_LT(index, count);
  const int ssn = item(index).id;
  const std::string id = std::to_string(ssn);

  // Ping is sent without a stamp. Its reply carries this process's id and the item count between
  // zeros the test does not interpret.
  EXPECT_EQ(ask("ping", false),
            "ok " + std::to_string(::getpid()) + " 0 " + std::to_string(count) + " 0");
  EXPECT_EQ(ask("select " + id), "ok");
  EXPECT_EQ(app.currentPage().selection, std::vector<int>{index});
  EXPECT_TRUE(app.currentPage().modified == false);

  EXPECT_EQ(ask("move " + id + " 655360 -1310720 32768"), "ok");
  EXPECT_EQ(item(index).position[0], 655360);
  EXPECT_EQ(item(index).position[1], -1310720);
  EXPECT_EQ(item(index).position[2], 32768);
  EXPECT_TRUE(app.currentPage().modified);

  EXPECT_EQ(ask("turn " + id + " 10"), "ok");
  EXPECT_EQ(item(index).facing[0], 10);
  // Turn sets the heading: -90 is stored as 270, one full turn added, and the position stays
  // unchanged.
  EXPECT_EQ(ask("turn " + id + " -90"), "ok");
  EXPECT_EQ(item(index).facing[0], 270); // turned by 260
  EXPECT_EQ(item(index).position[0], 655360);
  EXPECT_EQ(item(index).position[1], -1310720);

  // Each is one undo step: the posted Undo takes the last turn back.
  host.postedCommands.clear();
  // Undo, delete, redo and both saves are only posted to the host's queue, so the document changes
  // only when the dispatcher runs them.
  EXPECT_EQ(ask("undo"), "ok posted");
  ASSERT_EQ(host.postedCommands, std::vector<int>{cmd::Undo});
  EXPECT_EQ(item(index).facing[0], 270); // not before the main window runs it
  Dispatcher dispatcher(app);
  dispatcher.dispatch(cmd::Undo);
  EXPECT_EQ(item(index).facing[0], 10);
  dispatcher.dispatch(cmd::Redo);
  EXPECT_EQ(item(index).facing[0], 270);

  // The posted commands wait for the main window's queue.
  host.postedCommands.clear();
  EXPECT_EQ(ask("delete " + id), "ok posted");
  EXPECT_EQ(ask("undo"), "ok posted");
  EXPECT_EQ(ask("redo"), "ok posted");
  EXPECT_EQ(ask("saveexport"), "ok posted");
  EXPECT_EQ(ask("save"), "ok posted");
  EXPECT_EQ(host.postedCommands, (std::vector<int>{cmd::Delete, cmd::Undo, cmd::Redo,
                                                   cmd::SaveAndExport, cmd::CharacterMapSave}));
  // The posted delete has not run, so the count is the same as before.
  EXPECT_EQ(doc.itemCount(), count);

  // `save` is a plain save of the mission text.
  EXPECT_TRUE(dispatcher.dispatch(cmd::CharacterMapSave));
  EXPECT_FALSE(app.currentPage().modified);
  auto saved = std::make_unique<mission::MissionDocument>();
  // The saved mission is read back from disk to show that the edits made through the link reached
  // the file.
  ASSERT_TRUE(mission::parseMission(*saved, test::readFile(sandbox / "missions" / "sample_small.mis"),
                                    mission::PageRole::Other, nullptr));
  const int again = saved->findItemById(ssn);
  ASSERT_GE(again, 0);
  EXPECT_EQ(saved->items[static_cast<std::size_t>(again)].facing[0], 270);
  EXPECT_EQ(saved->items[static_cast<std::size_t>(again)].position[0], 655360);
  // No .bms appears beside the mission, so "save" did not export.
  EXPECT_FALSE(fs::exists(sandbox / "missions" / "sample_small.bms"));
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(AiLinkShellTest, AddPutsTheModelsGroundPointOnThePlace) {
  start("/AILINK");
  // The HMMWV's model has its "Ground" point 0.9 m below its origin.
  const mission::CatalogRecord* record = app.itemCatalog().recordOfId(1001);
  ASSERT_NE(record, nullptr);
  const std::string reply = ask("add 1001 655360 -655360 0 45");
  // A successful add replies "ok <id>"; the new item's id is read from the fourth character
  // onward.
  ASSERT_EQ(reply.rfind("ok ", 0), 0u) << reply;
  const int ssn = std::stoi(reply.substr(3));
  const int index = app.document().findItemById(ssn);
  ASSERT_GE(index, 0);
  EXPECT_EQ(item(index).type_id, 1001);
  EXPECT_EQ(item(index).position[0], 655360);
  EXPECT_EQ(item(index).position[1], -655360);
  // A z of 0 is raised by the ground offset: at 65536 units per metre (655360 is 10 m), 0.9 m
  // gives 58982.4, stored as 58982.
  EXPECT_EQ(item(index).position[2], 58982);
  EXPECT_EQ(item(index).facing[0], 45);
  EXPECT_TRUE(app.currentPage().modified);
  // A type the catalog does not know creates nothing.
  const int count = app.document().itemCount();
  EXPECT_EQ(ask("add 424242 0 0 0 0"), "err add failed");
  EXPECT_EQ(app.document().itemCount(), count);
}

// Editing requests are refused while the user is being asked, but ping is still answered.
TEST_F(AiLinkShellTest, BusyWhileTheUserIsAskedAndCloselogPressesTheLogsOk) {
  start("/AILINK");
  const int index = app.document().addItem(1001, 0, 0, 0);
  const std::string id = std::to_string(item(index).id);
  // A modal box waits, or a popup menu is open.
  fake.waitingForUserNow = true;
  EXPECT_EQ(ask("undo"), "err busy");
  EXPECT_EQ(ask("select " + id), "err busy");
  EXPECT_EQ(ask("ping", false).rfind("ok ", 0), 0u);
  fake.waitingForUserNow = false;
  fake.interfaceBusyNow = true;
  EXPECT_EQ(ask("select " + id), "err busy");
  fake.interfaceBusyNow = false;
  // The empty selection shows that the select requests refused as busy changed nothing.
  EXPECT_TRUE(app.currentPage().selection.empty());

  // The Export Log, shown modally after an export.
  EXPECT_EQ(ask("closelog"), "err no log box");
  std::string whileOpen, closing;
  // The queued callback stands for the Export Log while it is open: inside it, undo is refused,
  // and closelog answers "ok" by pressing that box's OK, which the fake records by caption.
  fake.queueDialog([&](platform::DialogModel&) {
    fake.waitingForUserNow = true;
    whileOpen = ask("undo");
    closing = ask("closelog");
    fake.waitingForUserNow = false;
    return platform::kDialogOk;
  });
  gamedata::ExportLogDialog log("log text", false);
  platform::host().runDialog(log);
  EXPECT_EQ(whileOpen, "err busy");
  EXPECT_EQ(closing, "ok");
  EXPECT_EQ(fake.dialogsPressedOk, std::vector<std::string>{"Export Log"});
}

} // namespace
} // namespace kav::shell
