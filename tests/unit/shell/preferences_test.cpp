/*
 * Drives the editor's preferences file, prefs.kav, through whole editor runs in a sandbox and
 * through its read, format and write functions directly. Before each test the fixture compiles the
 * editor's text table into the sandbox. run() does one start-up, the given work and a shutdown, so
 * each run reads the file the last one left and then writes it again. The tests compare the exact
 * bytes written, check what a second run restores, feed small hand-written files, check that
 * whatever is read formats back to the same values, and check that a missing or unwritable file
 * raises no message beyond the start-up warnings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "gamedata/def_reader.h"
#include "gamedata/scramble.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/preferences.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;

// The bytes a shutdown writes when nothing was changed. Settings s0 to s20 are written as key, tab
// and number, then a blank line, then ten recent slots r0 to r9 as empty quoted paths, then
// show_sounds with a space instead of a tab, every line ending in CRLF. s4 is the grid size:
// 131072 at start, shown as "Grid: 512 m".
constexpr const char* kStartFile =
    "s0\t1\r\ns1\t0\r\ns2\t1\r\ns3\t0\r\ns4\t131072\r\ns5\t1\r\ns6\t1\r\ns7\t1\r\ns8\t1\r\n"
    "s9\t1\r\ns10\t1\r\ns11\t1\r\ns12\t1\r\ns13\t1\r\ns14\t1\r\ns15\t1\r\ns16\t1\r\ns17\t1\r\n"
    "s18\t1\r\ns19\t0\r\ns20\t1\r\n"
    "\r\n"
    "r0\t\"\"\r\nr1\t\"\"\r\nr2\t\"\"\r\nr3\t\"\"\r\nr4\t\"\"\r\nr5\t\"\"\r\nr6\t\"\"\r\n"
    "r7\t\"\"\r\nr8\t\"\"\r\nr9\t\"\"\r\n"
    "show_sounds 1\r\n";

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    // Start-up needs the editor's own texts, so the source tree's text file is compiled into the
    // sandbox as kavtext.bin; a failed parse stops the test here.
    auto source =
        text::parseTableSource(test::readFile(fs::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"));
    ASSERT_TRUE(source);
    sandbox.write("kavtext.bin", *text::writeTable(*source));
  }
  // One editor run: start-up, `work`, shutdown (which writes prefs.kav).
  void run(const std::function<void(Application&, test::FakeHost&)>& work) {
    test::FakeHost host;
    Application app;
    // ASSERT_TRUE returns from run() only, so a failed start-up skips the work and the shutdown,
    // but the test body goes on.
    ASSERT_TRUE(app.startup("", host));
    work(app, host);
    // Shutdown is the step that writes prefs.kav, so a test reads the file only after run()
    // returns.
    EXPECT_EQ(app.shutdown(), 0);
  }

  // The messages beyond the start-up warnings of a directory without a game.
  std::vector<std::string> reported() const {
    std::vector<std::string> out;
    for (const std::string& text : fake.messageTexts())
      if (text.rfind("Warning:", 0) != 0) out.push_back(text);
    return out;
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
};

TEST_F(PreferencesTest, ShutdownWritesTheFileAsItIsLaidOut) {
  run([](Application&, test::FakeHost&) {});
  EXPECT_EQ(test::readFile(sandbox / "prefs.kav"), kStartFile);
}

TEST_F(PreferencesTest, SettingsRecentMissionsAndShowSoundsSurviveARestart) {
  run([](Application& app, test::FakeHost&) {
    Dispatcher d(app);
    for (int command : {cmd::ToggleVehicles, cmd::ToggleAbsoluteMode, cmd::ToggleGridVisible,
                        cmd::ToggleSnapToGrid, cmd::GridSmaller, cmd::ShowSounds, 1026})
      d.dispatch(command);
    d.dispatch(cmd::ToggleTeam3); // not kept
    app.putRecent("/m/one.mis");
    app.putRecent("/m/\"quoted\".mis"); // the file could not carry it
    app.putRecent("/m/two words.mis");
    app.view().cameraX = 5000; // not kept
  });
  const std::string file = test::readFile(sandbox / "prefs.kav");
  // Recent missions are listed newest first, and the quoted path is left out entirely rather than
  // kept as an empty slot: r0 is the last path put and r1 the first.
  EXPECT_NE(file.find("r0\t\"/m/two words.mis\"\r\nr1\t\"/m/one.mis\"\r\n"), std::string::npos);

  run([](Application& app, test::FakeHost& host) {
    const mapview::ViewState& v = app.view();
    // Each toggle flips one bit, so the restored flags differ from the start value by exactly
    // those two bits. Grid visible goes from 1 to 0 and snap from 0 to 1. One GridSmaller halves
    // 131072 to 65536, labelled 256 m.
    EXPECT_EQ(v.viewFlags, mapview::kStartViewFlags ^ 0x2 ^ 0x800000);
    EXPECT_EQ(v.gridVisible, 0);
    EXPECT_EQ(v.snapToGrid, 1);
    EXPECT_EQ(v.gridSize, 65536);
    EXPECT_EQ(v.cameraX, 0);
    // Collision models are off in the start file (s19 0), so seeing them on shows the first run's
    // change was kept.
    EXPECT_TRUE(app.collisionModelsShown());
    EXPECT_FALSE(app.showSounds());
    // The controls, the menu marks and the File menu show what was read.
    EXPECT_FALSE(host.controlChecks[1017]);
    EXPECT_TRUE(host.controlChecks[1028]);
    EXPECT_FALSE(host.controlChecks[1040]);
    EXPECT_TRUE(host.controlChecks[1015]);
    EXPECT_TRUE(host.controlChecks[1026]);
    EXPECT_EQ(host.controlTexts[1012], "Grid: 256 m");
    EXPECT_FALSE(host.menuChecks[cmd::ShowSounds]);
    EXPECT_FALSE(host.menuChecks[cmd::ToggleGridVisible]);
    ASSERT_GE(host.recentMissions.size(), 2u);
    EXPECT_EQ(host.recentMissions[0], "/m/two words.mis");
    EXPECT_EQ(host.recentMissions[1], "/m/one.mis");
    EXPECT_EQ(app.recentMissions()[1], "/m/one.mis");
  });
}

TEST_F(PreferencesTest, WhatAFileSetsAndWhatItLeaves) {
  struct Case {
    const char* name;
    std::string file;
    std::function<void(const Application&, test::FakeHost&)> check;
  } cases[] = {
      {"a grid size of 0 leaves the start value", "s4\t0\r\n",
       [](const Application& app, test::FakeHost& host) {
         // A stored size of 0 is not applied. The start value 131072 stays, and at 256 units per
         // labelled metre that gives 512 m.
         EXPECT_EQ(app.view().gridSize, 131072);
         EXPECT_EQ(host.controlTexts[1012], "Grid: 512 m");
       }},
      {"4096 is a 16-metre grid", "s4\t4096\r\n",
       [](const Application& app, test::FakeHost& host) {
         // 4096 / 256 gives the 16 m label.
         EXPECT_EQ(app.view().gridSize, 4096);
         EXPECT_EQ(host.controlTexts[1012], "Grid: 16 m");
       }},
      {"show_sounds 0 clears the menu mark", "show_sounds\t0\r\n",
       [](const Application& app, test::FakeHost& host) {
         EXPECT_FALSE(app.showSounds());
         EXPECT_FALSE(host.menuChecks[cmd::ShowSounds]);
       }},
      {"a recent path is cut at a \";\"", "r0\t\"/m/a;b.mis\"\r\nr3\t\"/m/d.mis\"\r\n",
       [](const Application& app, test::FakeHost& host) {
         // Only the text before ";" is kept. A slot need not follow the one before it: r3 is read
         // with r1 and r2 empty, and the host's list shows it at the same index.
         EXPECT_EQ(app.recentMissions()[0], "/m/a");
         EXPECT_EQ(app.recentMissions()[3], "/m/d.mis");
         EXPECT_EQ(host.recentMissions[3], "/m/d.mis");
       }},
      {"a path the file could not give back is dropped",
       "r0\t\"/m/a\nb.mis\"\r\nr1\t\"/m/ok.mis\"\r\n",
       [](const Application& app, test::FakeHost&) {
         // The bare LF inside the quotes breaks the line, so r0 never gets its closing quote and
         // stays empty, while r1 still reads.
         EXPECT_EQ(app.recentMissions()[0], "");
         EXPECT_EQ(app.recentMissions()[1], "/m/ok.mis");
       }},
      {"LF line ends make one line: only its first key counts", "s0\t0\ns1\t1\ns4\t4096\n",
       [](const Application& app, test::FakeHost&) {
         // Without CR the three pairs are one line, so only s0 0 takes effect; snap keeps its
         // start value 0 and the grid keeps 131072.
         EXPECT_EQ(app.view().gridVisible, 0);
         EXPECT_EQ(app.view().snapToGrid, 0);
         EXPECT_EQ(app.view().gridSize, 131072);
       }},
      {"switches: any non-zero sets, a non-number clears", "s7\tabc\r\ns3\t2\r\n",
       [](const Application& app, test::FakeHost& host) {
         // s7 abc clears its switch and s3 2 sets its switch, giving the same two flipped bits as
         // the toggles in the restart test.
         EXPECT_EQ(app.view().viewFlags, mapview::kStartViewFlags ^ 0x2 ^ 0x800000);
         EXPECT_FALSE(host.controlChecks[1017]);
         EXPECT_TRUE(host.controlChecks[1028]);
       }},
      {"unknown keys and indexes are ignored",
       "x1\t5\r\ns21\t0\r\ns-1\t0\r\nsfoo\t0\r\nS0\t0\r\nr10\t\"/x\"\r\nrr\t\"/y\"\r\nvalue\r\n",
       [](const Application& app, test::FakeHost&) {
         // Each of these is ignored: a wrong letter, an index past s20 or r9, a negative or
         // non-numeric index, an upper-case S and a line without a tab. The view and the recent
         // list keep their start values.
         EXPECT_EQ(app.view().viewFlags, mapview::kStartViewFlags);
         EXPECT_EQ(app.view().gridVisible, 1);
         EXPECT_EQ(app.recentMissions(), (std::array<std::string, kRecentMissions>{}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each run's shutdown rewrites prefs.kav, so every case writes its file just before its own
    // run.
    sandbox.write("prefs.kav", c.file);
    run([&](Application& app, test::FakeHost& host) { c.check(app, host); });
  }
  // A scrambled file is read with the game's key.
  sandbox.write("prefs.kav",
                gamedata::scrambleDefinitionFile("s19\t1\r\n", gamedata::kGameDefinitionKey));
  run([](Application& app, test::FakeHost&) { EXPECT_TRUE(app.collisionModelsShown()); });
  EXPECT_TRUE(reported().empty());
}

// Whatever a file gives the record is written back so that it reads the same,
// even from bytes that are no preferences file at all (a case fuzzing found).
TEST(PreferencesFile, WhatIsReadIsWrittenBackTheSame) {
  const std::string inputs[] = {
      std::string("s0\b1\r\ns4\t4096\r\n\r\nr0\t\"/m+a b.mas\"\r\"\t\x02r1\r\"\n\t10\r\n"
                  "s\x90\t4su_ \r\r\n"),
      "r2\t\"a\\b, c\"\r\ns3\t99999999999\r\nshow_sounds\t-4\r\n",
  };
  for (const std::string& input : inputs) {
    // The first read starts from the start values, the second from a default record. Equal results
    // mean the formatted text carries every value the first read took, whatever bytes came in.
    Preferences prefs = startPreferences();
    int showSounds = 1;
    std::vector<std::uint8_t> bytes(input.begin(), input.end());
    readPreferencesBytes(prefs, bytes, showSounds);
    const std::string text = formatPreferences(prefs, showSounds);
    std::vector<std::uint8_t> written(text.begin(), text.end());
    Preferences again;
    int showAgain = 1;
    readPreferencesBytes(again, written, showAgain);
    EXPECT_EQ(again.settings, prefs.settings);
    EXPECT_EQ(again.recent, prefs.recent);
    EXPECT_EQ(showAgain, showSounds);
  }
}

TEST_F(PreferencesTest, AFileThatIsMissingOrCannotBeWrittenIsNotReported) {
  Preferences prefs;
  int showSounds = 7;
  // A missing file and an empty name both return 0 and leave showSounds as it was.
  EXPECT_EQ(readPreferences(prefs, "prefs.kav", showSounds), 0);
  EXPECT_EQ(readPreferences(prefs, "", showSounds), 0);
  EXPECT_EQ(showSounds, 7);
  // The name's extension becomes "kav".
  prefs.settings[4] = 512;
  // Written as other.kav, so reading "other.txt" finds the same file, and its show_sounds value 0
  // lands in showSounds.
  EXPECT_EQ(writePreferences(prefs, "other.ini", 0), 1);
  Preferences back;
  EXPECT_EQ(readPreferences(back, "other.txt", showSounds), 1);
  EXPECT_EQ(back.settings, prefs.settings);
  EXPECT_EQ(showSounds, 0);
  EXPECT_EQ(writePreferences(prefs, "missing/prefs.kav", 0), 0);

  // A folder where the file should be: nothing written, nothing left behind,
  // no message at shutdown.
  fs::create_directory(sandbox / "prefs.kav");
  run([](Application&, test::FakeHost&) {});
  EXPECT_TRUE(fs::is_directory(sandbox / "prefs.kav"));
  EXPECT_TRUE(fs::is_empty(sandbox / "prefs.kav"));
  // No file whose name contains "prefs.kav." may remain in the sandbox after the failed write.
  for (const auto& entry : fs::directory_iterator(sandbox.path()))
    EXPECT_EQ(entry.path().filename().string().find("prefs.kav."), std::string::npos)
        << entry.path();
  EXPECT_TRUE(reported().empty());
}

} // namespace
} // namespace kav::shell
