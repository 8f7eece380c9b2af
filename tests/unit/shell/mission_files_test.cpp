#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "mission/mis_format.h"
#include "platform/system.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "support/bms_walker.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;
using platform::Answer;

// A mission file written by our own writer into the sandbox.
void writeMission(const fs::path& path, std::string_view name, int items,
                  mission::MisView view = {}) {
  auto doc = std::make_unique<mission::MissionDocument>();
  mission::setText(doc->general.name, name);
  for (int i = 0; i < items; ++i) doc->addItem(1000, i * 65536, 0, 0);
  ASSERT_TRUE(mission::saveMission(*doc, path.string(), view));
}

class MissionFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { sandbox.enter(); }
  void start(std::string_view commandLine = "") {
    ASSERT_TRUE(app.startup(commandLine, host));
    fake.messages.clear();
  }
  std::string pathOf(int page) {
    return std::string(mission::textOf(app.page(page).document->general.path));
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
};

TEST_F(MissionFilesTest, CommandLineMissionOpensIntoPageOne) {
  writeMission(sandbox / "m03.mis", "Third", 2, {100, 200, 0, 0.05f});
  start("kav.exe /mission m03.bms");
  EXPECT_EQ(app.currentPageIndex(), 0);
  EXPECT_EQ(pathOf(0), "m03.mis");
  EXPECT_EQ(mission::textOf(app.page(0).document->general.name), "Third");
  EXPECT_EQ(app.page(0).document->itemCount(), 2);
  EXPECT_EQ(app.page(1).document->itemCount(), 0);
  EXPECT_FALSE(app.page(0).modified);
  EXPECT_NE(host.title.find("m03.mis"), std::string::npos);
  // The view keys of the file went to the map view.
  EXPECT_EQ(app.view().cameraX, 100);
  EXPECT_EQ(app.view().cameraY, 200);
  EXPECT_FLOAT_EQ(app.view().scale, 0.05f);
}

TEST_F(MissionFilesTest, CommandLineMissionThatCannotBeReadLeavesThePageEmpty) {
  start("kav.exe /mission nowhere");
  EXPECT_EQ(pathOf(0), "");
  EXPECT_EQ(app.page(0).document->itemCount(), 0);
}

// A bare /mission names nothing, yet the option is not passed over in silence:
// ".mis" is tried and the reader says why it could not be read.
TEST_F(MissionFilesTest, BareMissionOptionIsReportedByTheReader) {
  ASSERT_TRUE(app.startup("kav.exe /mission", host));
  EXPECT_EQ(pathOf(0), "");
  const std::vector<std::string> texts = fake.messageTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Error parsing MIS file"), texts.end());
}

TEST_F(MissionFilesTest, OpenReadsIntoTheCurrentPageAndRemembersIt) {
  writeMission(sandbox / "a.mis", "Alpha", 3);
  sandbox.write("broken.mis", "begin nonsense\n");
  start();
  Dispatcher dispatcher(app);
  app.switchPage(1);

  fake.queueFile((sandbox / "a.mis").string());
  dispatcher.dispatch(cmd::Open);
  EXPECT_EQ(app.page(1).document->itemCount(), 3);
  EXPECT_EQ(pathOf(1), (sandbox / "a.mis").string());
  EXPECT_EQ(app.page(0).document->itemCount(), 0);
  EXPECT_EQ(app.recentMissions()[0], (sandbox / "a.mis").string());
  EXPECT_EQ(host.recentMissions.front(), (sandbox / "a.mis").string());
  ASSERT_EQ(fake.filePrompts.size(), 1u);
  EXPECT_FALSE(fake.filePrompts[0].save);

  // A damaged file is reported; the page is neither named after it nor is the
  // file remembered, so that no save can overwrite it with an empty mission.
  fake.queueFile((sandbox / "broken.mis").string());
  dispatcher.dispatch(cmd::Open);
  EXPECT_EQ(fake.messageTexts().back(), "Error parsing MIS file");
  EXPECT_EQ(pathOf(1), "");
  EXPECT_EQ(app.page(1).document->itemCount(), 0);
  EXPECT_EQ(app.recentMissions()[1], "");

  // Cancelling the prompt changes nothing.
  app.page(1).document->addItem(1000, 0, 0, 0);
  app.page(1).modified = false;
  fake.queueFile(std::nullopt);
  dispatcher.dispatch(cmd::Open);
  EXPECT_EQ(app.page(1).document->itemCount(), 1);
}

TEST_F(MissionFilesTest, OpenAsksToSaveAModifiedPageFirst) {
  writeMission(sandbox / "a.mis", "Alpha", 1);
  start();
  app.document().addItem(1000, 0, 0, 0);
  ASSERT_TRUE(app.currentPage().modified);
  fake.queueAnswer(Answer::Cancel);
  Dispatcher(app).dispatch(cmd::Open);
  EXPECT_TRUE(fake.filePrompts.empty());
  EXPECT_TRUE(app.currentPage().modified);
  EXPECT_EQ(app.document().itemCount(), 1);
}

TEST_F(MissionFilesTest, RecentMissionsKeepTheirPlaceAndReopen) {
  for (const char* name : {"a.mis", "b.mis", "c.mis"}) writeMission(sandbox / name, name, 1);
  start();
  Dispatcher dispatcher(app);
  for (const char* name : {"a.mis", "b.mis", "c.mis"}) {
    fake.queueFile((sandbox / name).string());
    dispatcher.dispatch(cmd::Open);
  }
  const auto order = app.recentMissions();
  EXPECT_EQ(order[0], (sandbox / "c.mis").string());
  EXPECT_EQ(order[2], (sandbox / "a.mis").string());

  // Entry 2 reopens a.mis; it stays where it is, in any letter case.
  dispatcher.dispatch(cmd::RecentFirst + 2);
  EXPECT_EQ(mission::textOf(app.document().general.name), "a.mis");
  EXPECT_EQ(app.recentMissions(), order);
  app.putRecent((sandbox / "B.MIS").string());
  EXPECT_EQ(app.recentMissions(), order);

  // Eleven missions: the oldest drops out.
  for (int i = 0; i < 10; ++i) app.putRecent("/other/" + std::to_string(i) + ".mis");
  EXPECT_EQ(app.recentMissions()[0], "/other/9.mis");
  EXPECT_EQ(app.recentMissions()[9], "/other/0.mis");
  EXPECT_EQ(host.recentMissions.size(), 10u);
  // An empty entry does nothing.
  app.setRecentMissions({});
  dispatcher.dispatch(cmd::RecentFirst);
  EXPECT_EQ(mission::textOf(app.document().general.name), "a.mis");
}

TEST_F(MissionFilesTest, SaveAndExportSavesToThePathOrAsksForOne) {
  start();
  Dispatcher dispatcher(app);
  app.document().addItem(1000, 0, 0, 0);

  // Never saved, Save As cancelled: nothing is written and the page stays modified.
  fake.queueFile(std::nullopt);
  dispatcher.dispatch(cmd::SaveAndExport);
  EXPECT_TRUE(app.currentPage().modified);
  for (const auto& entry : fs::directory_iterator(sandbox.path()))
    EXPECT_NE(entry.path().extension(), ".mis") << entry.path();

  const std::string path = (sandbox / "new.mis").string();
  fake.queueFile(path);
  dispatcher.dispatch(cmd::SaveAndExport);
  EXPECT_FALSE(app.currentPage().modified);
  EXPECT_EQ(pathOf(0), path);
  EXPECT_EQ(app.recentMissions()[0], path);
  ASSERT_TRUE(fs::exists(path));

  // With a path, the mission is written there without a prompt.
  app.document().addItem(1000, 0, 0, 0);
  const std::size_t prompts = fake.filePrompts.size();
  dispatcher.dispatch(cmd::SaveAndExport);
  EXPECT_EQ(fake.filePrompts.size(), prompts);
  EXPECT_FALSE(app.currentPage().modified);
  auto reread = std::make_unique<mission::MissionDocument>();
  ASSERT_TRUE(mission::loadMission(*reread, path, mission::PageRole::Other));
  EXPECT_EQ(reread->itemCount(), 2);
  // Each time, the binary mission went next to it and its log was shown.
  EXPECT_TRUE(test::walkBms(test::readBytes(sandbox / "new.bms")));
  EXPECT_TRUE(fs::exists(sandbox / "new.log"));
  EXPECT_EQ(fake.dialogs, (std::vector<std::string>{"Export Log", "Export Log"}));
}

TEST_F(MissionFilesTest, ExportBinaryMissionAsksForANameAndRemembersIt) {
  auto source =
      text::parseTableSource(test::readFile(fs::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"));
  ASSERT_TRUE(source);
  sandbox.write("kavtext.bin", *text::writeTable(*source));
  start();
  Dispatcher dispatcher(app);
  app.document().addItem(1000, 0, 0, 0);
  mission::setText(app.document().general.path, (sandbox / "raid.mis").string());

  fake.queueFile(std::nullopt); // cancelled: nothing
  dispatcher.dispatch(cmd::ExportBinary);
  ASSERT_EQ(fake.filePrompts.size(), 1u);
  const platform::FilePromptRequest& prompt = fake.filePrompts[0];
  EXPECT_TRUE(prompt.save);
  EXPECT_EQ(prompt.startName, (sandbox / "raid.bms").string());
  EXPECT_EQ(prompt.filterDescription, "Binary missions (*.bms)");
  EXPECT_EQ(prompt.filterPattern, "*.bms");
  EXPECT_EQ(prompt.defaultExtension, "bms");
  EXPECT_TRUE(app.currentPage().exportName.empty());

  // A name of 32 characters is refused and the prompt comes again.
  fake.queueFile((sandbox / "a_name_of_thirty_two_characters").string());
  fake.queueFile((sandbox / "export.bms").string());
  dispatcher.dispatch(cmd::ExportBinary);
  EXPECT_EQ(fake.filePrompts.size(), 3u);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].caption, "Error");
  EXPECT_EQ(app.currentPage().exportName, (sandbox / "export.bms").string());
  EXPECT_TRUE(test::walkBms(test::readBytes(sandbox / "export.bms")));
  EXPECT_FALSE(fs::exists(sandbox / "raid.mis")); // exporting does not save
}

TEST_F(MissionFilesTest, AFailedSaveKeepsThePageModified) {
  start();
  writeMission(sandbox / "locked.mis", "Locked", 0);
  fs::permissions(sandbox / "locked.mis", fs::perms::owner_read);
  const std::string before = test::readFile(sandbox / "locked.mis");
  app.document().addItem(1000, 0, 0, 0);
  mission::setText(app.document().general.path, (sandbox / "locked.mis").string());

  EXPECT_FALSE(app.saveAndExport(false));
  EXPECT_TRUE(app.currentPage().modified);
  EXPECT_EQ(test::readFile(sandbox / "locked.mis"), before);

  fake.queueFile((sandbox / "locked.mis").string());
  EXPECT_FALSE(app.saveAs());
  EXPECT_TRUE(app.currentPage().modified);
  EXPECT_EQ(fake.messages.size(), 2u); // one read-only report each
}

// The editor on the sample game: the small sample mission named on the command
// line opens into page 1 with the game's catalogs, terrain and tile set.
TEST_F(MissionFilesTest, SampleMissionOpensWithTheGamesCatalogsTerrainAndTiles) {
  const fs::path game = test::sampleGameDir();
  ASSERT_TRUE(fs::exists(game / "missions" / "sample_small.mis")) << "build the sample game first";
  for (const auto& entry : fs::directory_iterator(game))
    if (entry.path().extension() == ".pff")
      fs::copy_file(entry.path(), sandbox.path() / entry.path().filename());
  fs::create_directories(sandbox / "missions");
  fs::copy_file(game / "missions" / "sample_small.mis", sandbox / "missions" / "sample_small.mis");

  start("kav.exe /mission missions\\sample_small.bms");
  const mission::MissionDocument& doc = *app.page(0).document;
  EXPECT_EQ(pathOf(0), "missions/sample_small.mis");
  EXPECT_EQ(mission::textOf(doc.general.name), "Harbour Raid");
  ASSERT_EQ(doc.itemCount(), 62);
  int tiles = 0, unknown = 0;
  for (const mission::Item& item : doc.liveItems()) {
    if (item.isMapTile()) {
      EXPECT_EQ(item.extra_val[1], tiles++);
    }
    if (item.item_class == 0) ++unknown;
  }
  EXPECT_EQ(tiles, 6);
  EXPECT_EQ(unknown, 0); // every item took its class from its catalog record
  ASSERT_TRUE(app.page(0).tiles);
  EXPECT_EQ(app.page(0).tiles->tileCount(), 6);
  EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().front();
}

// The user gives up the page's edits at the save prompt, then the file chosen
// to open cannot be read: the edits must not survive under the old name, where
// the next Save would write them over the file without asking.
TEST_F(MissionFilesTest, EditsGivenUpForAFailedOpenAreNotSavedOverTheOldFile) {
  writeMission(sandbox / "a.mis", "Alpha", 1);
  start();
  Dispatcher dispatcher(app);
  fake.queueFile((sandbox / "a.mis").string());
  dispatcher.dispatch(cmd::Open);
  ASSERT_EQ(pathOf(0), (sandbox / "a.mis").string());
  const std::string onDisk = test::readFile(sandbox / "a.mis");

  app.document().addItem(1000, 0, 0, 0); // an edit
  ASSERT_TRUE(app.currentPage().modified);
  fake.queueAnswer(Answer::No); // the save prompt: give the edits up
  fake.queueFile((sandbox / "unreadable.mis").string());
  dispatcher.dispatch(cmd::Open);
  EXPECT_EQ(pathOf(0), "");
  EXPECT_EQ(app.document().itemCount(), 0);
  EXPECT_EQ(host.title.find("a.mis"), std::string::npos);

  // Save and Export has no name to write to: it asks (cancelled here).
  const std::size_t prompts = fake.filePrompts.size();
  fake.queueFile(std::nullopt);
  dispatcher.dispatch(cmd::SaveAndExport);
  ASSERT_EQ(fake.filePrompts.size(), prompts + 1);
  EXPECT_TRUE(fake.filePrompts.back().save);
  EXPECT_EQ(test::readFile(sandbox / "a.mis"), onDisk);
  EXPECT_FALSE(fs::exists(sandbox / "a.bms"));
}

// Launching the game writes the page under the launch names (its tiles too)
// and starts the first game program there is.
TEST_F(MissionFilesTest, LaunchGameExportsUnderTheLaunchNamesAndStartsTheGame) {
  const fs::path game = test::sampleGameDir();
  ASSERT_TRUE(fs::exists(game / "missions" / "sample_small.mis")) << "build the sample game first";
  for (const auto& entry : fs::directory_iterator(game))
    if (entry.path().extension() == ".pff")
      fs::create_symlink(entry.path(), sandbox.path() / entry.path().filename());
  fs::create_directories(sandbox / "missions");
  fs::copy_file(game / "missions" / "sample_small.mis", sandbox / "missions" / "sample_small.mis");
  start("kav.exe /mission missions\\sample_small.mis");
  const std::string ownTiles = app.currentPage().tileFileName;
  ASSERT_FALSE(ownTiles.empty());

  // No game program: the files are written, nothing is started.
  EXPECT_FALSE(app.launchGame());
  EXPECT_TRUE(fake.programs.empty());
  EXPECT_TRUE(test::walkBms(test::readBytes(sandbox / "__kav.bms")));
  EXPECT_TRUE(fs::exists(sandbox / "__kav.mis"));
  EXPECT_EQ(test::readBytes(sandbox / "__kav.til").size(), 16u + 6 * 12);
  EXPECT_EQ(app.currentPage().tileFileName, ownTiles);
  EXPECT_EQ(pathOf(0), "missions/sample_small.mis"); // the page keeps its own name

  test::writeFile(sandbox / "tideline", "#!/bin/sh\n");
  EXPECT_TRUE(app.launchGame());
  ASSERT_EQ(fake.programs.size(), 1u);
  EXPECT_EQ(fake.programs[0].args, (std::vector<std::string>{"/d", "/mission", "__kav.bms"}));
  EXPECT_FALSE(fake.programs[0].wait);
  // The program the search found, by its whole path (never a bare name).
  EXPECT_EQ(fs::path(fake.programs[0].program), fs::canonical(sandbox / "tideline"));
}

// The game is started for real: the program in the game directory runs, not
// one of the same name that PATH leads to.
TEST_F(MissionFilesTest, LaunchGameStartsTheGameOfTheGameDirectory) {
  // Message boxes and prompts stay scripted; programs are started.
  class Spawning : public test::FakePlatform {
   public:
    bool startProgram(const platform::ProgramRequest& request) override {
      FakePlatform::startProgram(request);
      return platform::spawnProgram(request);
    }
  } spawning;
  auto script = [](const fs::path& path, std::string_view who) {
    test::writeFile(path, "#!/bin/sh\necho \"" + std::string(who) + " $*\" > started.txt\n");
    fs::permissions(path, fs::perms::owner_all);
  };
  script(sandbox / "tideline", "game");
  script(sandbox / "elsewhere" / "tideline", "impostor");
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", ((sandbox / "elsewhere").string() + ":" + savedPath).c_str(), 1);
  start();
  const bool started = app.launchGame();
  ::setenv("PATH", savedPath.c_str(), 1);
  ASSERT_TRUE(started);

  // It runs on its own: wait a little for what it leaves.
  std::string said;
  for (int i = 0; i < 200 && said.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (fs::exists(sandbox / "started.txt")) said = test::readFile(sandbox / "started.txt");
  }
  EXPECT_EQ(said, "game /d /mission __kav.bms\n");
}

} // namespace
} // namespace kav::shell
