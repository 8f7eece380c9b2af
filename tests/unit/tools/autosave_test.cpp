#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "gamedata/maptile.h"
#include "mission/mis_format.h"
#include "platform/fault.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "support/test_pages.h"
#include "tools/autosave.h"

namespace kav::tools {
namespace {

namespace fs = std::filesystem;

using test::missionNameIn;

TEST(AutosaveNames, BaseAndCopyNames) {
  const std::string longPath = "/m/" + std::string(473, 'a') + ".mis"; // 480 characters
  const std::string longFolder = "/" + std::string(477, 'f') + "/";    // 479 characters
  struct Case {
    std::string path;
    std::string folder;
    int page;
    std::optional<std::string> base;
  };
  const Case cases[] = {
      {"D:\\maps\\hill.mis", "/opt/kav/", 0, "D:\\maps\\hill"},
      {"/maps/hill.v2.mis", "", 1, "/maps/hill.v2"},
      // A dot in a folder is not an extension; neither is one before a drive colon.
      {"/maps.old/hill", "", 0, "/maps.old/hill"},
      {"C.x:hill", "", 0, "C.x:hill"},
      {"hill.", "", 0, "hill"},
      {longPath, "", 0, longPath.substr(0, longPath.size() - 4)},
      {longPath + "x", "", 0, std::nullopt}, // 481 characters
      // Never saved: the program's folder.
      {"", "/opt/kav/", 0, "/opt/kav/Kav_untitled_page1"},
      {"", "/opt/kav/", 1, "/opt/kav/Kav_untitled_page2"},
      {"", "C:\\Kav\\bin\\kav.exe", 0, "C:\\Kav\\bin\\Kav_untitled_page1"},
      {"", "", 1, "Kav_untitled_page2"},
      {"", longFolder, 0, longFolder + "Kav_untitled_page1"},
      {"", "/" + std::string(478, 'f') + "/", 0, std::nullopt}, // would have to be cut
  };
  for (const Case& c : cases) EXPECT_EQ(copyBase(c.path, c.folder, c.page), c.base) << c.path;

  EXPECT_EQ(copyName("D:\\maps\\hill", kAutosavePart, 1, ".mis"), "D:\\maps\\hill_autosave1.mis");
  EXPECT_EQ(copyName("D:\\maps\\hill", kAutosavePart, 2, ".til"), "D:\\maps\\hill_autosave2.til");
  EXPECT_EQ(copyName("D:\\maps\\hill", kCrashPart, 0, ".mis"), "D:\\maps\\hill_crash.mis");
}

TEST(AutosaveSwitch, OffOnlyForAStoredZero) {
  struct Case {
    std::optional<std::string> stored;
    bool on;
  };
  const Case cases[] = {
      {std::nullopt, true},  {"0", false},  {"00", false},        {"-0", false},
      {"1", true},           {"-1", true},  {"4294967295", true}, {"", true},
      {" 0", true},          {"0x0", true}, {"zero", true},       {"4294967296", true},
      {"99999999999", true},
  };
  for (const Case& c : cases) {
    test::FakePlatform fake;
    if (c.stored) fake.settings[std::string(kAutosaveSettingKey)] = *c.stored;
    EXPECT_EQ(readAutosaveSwitch(), c.on) << c.stored.value_or("(none)");
  }
  EXPECT_EQ(storedNumber("-2147483648"), -2147483648ll);
  EXPECT_EQ(storedNumber("-2147483649"), std::nullopt);

  test::FakePlatform fake;
  EXPECT_TRUE(storeAutosaveSwitch(false));
  EXPECT_EQ(fake.settings.at(std::string(kAutosaveSettingKey)), "0");
  EXPECT_FALSE(readAutosaveSwitch());
  EXPECT_TRUE(storeAutosaveSwitch(true));
  EXPECT_EQ(fake.settings.at(std::string(kAutosaveSettingKey)), "1");
}

class SavePassTest : public test::PagesTest {
 protected:
  int filesIn(const fs::path& folder) const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }
};

TEST_F(SavePassTest, EmptyPagesAreNeitherRotatedNorWritten) {
  sandbox.write("maps/hill_autosave1.mis", "old");
  pages.fill(0, 0, "Empty", mapPath("hill.mis"));
  EXPECT_EQ(savePass(pages, kAutosavePart, 1, true), 0);
  EXPECT_EQ(test::readFile(sandbox / "maps" / "hill_autosave1.mis"), "old");
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "hill_autosave2.mis"));
  EXPECT_EQ(filesIn(sandbox / "prog"), 0);
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(SavePassTest, FourPassesKeepTheThreeNewestCopies) {
  pages.fill(0, 3, "", mapPath("hill.mis"));
  for (int pass = 1; pass <= 4; ++pass) {
    mission::setText(pages.documents[0]->general.name, "Pass " + std::to_string(pass));
    EXPECT_EQ(savePass(pages, kAutosavePart, 1, true), 1);
  }
  EXPECT_EQ(missionNameIn(sandbox / "maps" / "hill_autosave1.mis"), "Pass 4");
  EXPECT_EQ(missionNameIn(sandbox / "maps" / "hill_autosave2.mis"), "Pass 3");
  EXPECT_EQ(missionNameIn(sandbox / "maps" / "hill_autosave3.mis"), "Pass 2");
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "hill_autosave4.mis"));
  // Nothing else appeared beside the mission (no temporary files, no .til).
  EXPECT_EQ(filesIn(sandbox / "maps"), 3);
  // The document still names its own file.
  EXPECT_EQ(mission::textOf(pages.documents[0]->general.path), mapPath("hill.mis"));
}

TEST_F(SavePassTest, PagesNeverSavedGoToTheProgramFolder) {
  pages.fill(0, 1, "One");
  pages.fill(1, 2, "Two");
  std::string first;
  EXPECT_EQ(savePass(pages, kAutosavePart, 1, true, &first), 2);
  EXPECT_EQ(first, pages.folder + "Kav_untitled_page1_autosave1.mis");
  EXPECT_EQ(missionNameIn(sandbox / "prog" / "Kav_untitled_page1_autosave1.mis"), "One");
  EXPECT_EQ(missionNameIn(sandbox / "prog" / "Kav_untitled_page2_autosave1.mis"), "Two");
  // The untitled documents stay untitled.
  EXPECT_EQ(pages.documents[1]->general.path[0], '\0');
}

TEST_F(SavePassTest, TileFilesFollowThePlacedTiles) {
  pages.fill(0, 1, "Tiled", mapPath("hill.mis"));
  gamedata::TileManager& tiles = pages.tileManager(0);
  tiles.addTile(5, 0x10000, 0x20000, 3, 1);
  tiles.addTile(7, 0x30000, 0x40000, 4, 0);
  EXPECT_EQ(savePass(pages, kAutosavePart, 1, true), 1);
  const auto file = gamedata::decodeTil(test::readBytes(sandbox / "maps" / "hill_autosave1.til"));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), 2u);
  EXPECT_EQ((*file)[0], tiles.tiles()[1]); // layer 0 first
  EXPECT_EQ((*file)[1], tiles.tiles()[0]);

  // The second pass moves the tile copy along with the mission copy; with no
  // tiles left the new copy has none, and an old one of that name is deleted.
  tiles.clear();
  EXPECT_EQ(savePass(pages, kAutosavePart, 1, true), 1);
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "hill_autosave1.til"));
  EXPECT_TRUE(fs::exists(sandbox / "maps" / "hill_autosave2.til"));
  // A page without any tile manager deletes it as well.
  pages.tileManagers[0].reset();
  sandbox.write("maps/hill_crash.til", "stale");
  EXPECT_EQ(savePass(pages, kCrashPart, 0, false), 1);
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "hill_crash.til"));
  EXPECT_TRUE(fs::exists(sandbox / "maps" / "hill_crash.mis"));
}

TEST_F(SavePassTest, OneFailedPageDoesNotStopTheOther) {
  pages.fill(0, 1, "Lost", (sandbox / "gone" / "hill.mis").string()); // folder missing
  pages.fill(1, 1, "Kept", mapPath("dale.mis"));
  std::string first;
  EXPECT_EQ(savePass(pages, kCrashPart, 0, false, &first), 1);
  EXPECT_EQ(first, mapPath("dale_crash.mis"));
  EXPECT_EQ(missionNameIn(first), "Kept");
  ASSERT_FALSE(fake.messages.empty()); // the MIS writer reported the failure

  // Both failing: -1.
  pages.fill(1, 0, "Kept", (sandbox / "gone" / "dale.mis").string());
  EXPECT_EQ(savePass(pages, kCrashPart, 0, false), -1);
}

TEST_F(SavePassTest, AReadOnlyCopyIsReportedAndKeepsTheRotatedFiles) {
  pages.fill(0, 1, "New", mapPath("hill.mis"));
  sandbox.write("maps/hill_autosave1.mis", "previous");
  sandbox.write("maps/hill_autosave2.mis", "older");
  ASSERT_EQ(::chmod((sandbox / "maps" / "hill_autosave2.mis").c_str(), 0444), 0);
  // Rotation moves the read-only copy 2 to 3 and copy 1 to 2; copy 1 is then
  // written new. The read-only file is now copy 3 and stays as it was.
  EXPECT_EQ(savePass(pages, kAutosavePart, 1, true), 1);
  EXPECT_EQ(test::readFile(sandbox / "maps" / "hill_autosave2.mis"), "previous");
  EXPECT_EQ(test::readFile(sandbox / "maps" / "hill_autosave3.mis"), "older");

  // A read-only copy 1 is where the writer must stop: its message, no write.
  sandbox.write("maps/hill_crash.mis", "locked");
  ASSERT_EQ(::chmod((sandbox / "maps" / "hill_crash.mis").c_str(), 0444), 0);
  fake.messages.clear();
  EXPECT_EQ(savePass(pages, kCrashPart, 0, false), -1);
  EXPECT_EQ(test::readFile(sandbox / "maps" / "hill_crash.mis"), "locked");
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_NE(fake.messages[0].text.find("OPENNING_READONLY"), std::string::npos);
}

TEST_F(SavePassTest, NeverReplacesOrMovesAPagesOwnFile) {
  // Page 1's own mission carries the name page 0's first copy would get.
  sandbox.write("maps/hill_autosave1.mis", "page 1's own mission");
  pages.fill(0, 1, "Zero", mapPath("hill.mis"));
  pages.fill(1, 1, "One", mapPath("hill_autosave1.mis"));
  EXPECT_EQ(savePass(pages, kAutosavePart, 1, true), 1); // page 1's own copy only
  EXPECT_EQ(test::readFile(sandbox / "maps" / "hill_autosave1.mis"), "page 1's own mission");
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "hill_autosave2.mis"));
  EXPECT_EQ(missionNameIn(sandbox / "maps" / "hill_autosave1_autosave1.mis"), "One");

  // The same file under another spelling of its path counts too.
  pages.documents[1]->reset(mission::PageRole::Other);
  pages.fill(1, 1, "One", (sandbox / "maps" / "." / "hill_autosave1.mis").string());
  EXPECT_EQ(savePass(pages, kAutosavePart, 1, true), 1);
  EXPECT_EQ(test::readFile(sandbox / "maps" / "hill_autosave1.mis"), "page 1's own mission");

  // A page's own tile file is not replaced by a tile copy either.
  sandbox.write("maps/hill_crash.til", "own tiles");
  pages.extraOwnFiles = {mapPath("hill_crash.til")};
  EXPECT_GE(savePass(pages, kCrashPart, 0, false), 1);
  EXPECT_EQ(test::readFile(sandbox / "maps" / "hill_crash.til"), "own tiles");
}

TEST_F(SavePassTest, TheSwitchGatesTheTimer) {
  pages.fill(0, 1, "Timed", mapPath("hill.mis"));
  Autosave autosave(pages);
  autosave.readSwitch();
  ASSERT_TRUE(autosave.on());
  EXPECT_EQ(autosave.tick(), 1);
  EXPECT_FALSE(autosave.toggle());
  EXPECT_EQ(autosave.tick(), 0);
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "hill_autosave2.mis"));
  EXPECT_TRUE(autosave.toggle()); // takes effect at the next tick
  EXPECT_EQ(autosave.tick(), 1);
  EXPECT_TRUE(fs::exists(sandbox / "maps" / "hill_autosave2.mis"));
  // A command waiting for the user in a modal box: this tick is left out.
  fake.waitingForUserNow = true;
  EXPECT_EQ(autosave.tick(), 0);
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "hill_autosave3.mis"));
  fake.waitingForUserNow = false;

  // A store that cannot be written: the new state holds for this run only.
  fake.settingsUnavailable = true;
  EXPECT_FALSE(autosave.toggle());
  EXPECT_EQ(autosave.tick(), 0);
  fake.settingsUnavailable = false;
  EXPECT_EQ(fake.settings.at(std::string(kAutosaveSettingKey)), "1");
}

} // namespace
} // namespace kav::tools
