// The shell's use of the text tables: start-up with the editor's own texts,
// the default mission table and the per-page sound-name tables.

#include <gtest/gtest.h>

#include <cstring>

#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::shell {
namespace {

using test::FakeHost;
using test::FakePlatform;
using test::Sandbox;

// Compiles data/text/NAME.txt into the sandbox as NAME.bin.
void installTable(const Sandbox& sandbox, const std::string& name) {
  std::string why;
  auto source = text::parseTableSource(
      test::readFile(std::filesystem::path(KAV_SOURCE_DIR) / "data/text" / (name + ".txt")), &why);
  ASSERT_TRUE(source) << why;
  sandbox.write(name + ".bin", *text::writeTable(*source));
}

class TextTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { sandbox.enter(); }

  int countMessages(std::string_view text) const {
    int n = 0;
    for (const auto& m : fake.messages) n += m.text == text;
    return n;
  }

  Sandbox sandbox;
  FakePlatform fake;
  FakeHost host;
  Application app;
};

TEST_F(TextTablesTest, StartsWithTheEditorsOwnTexts) {
  for (const char* name : {"kavtext", "gametext", "kavmssn"}) installTable(sandbox, name);
  ASSERT_TRUE(app.startup("", host));
  // Only the archives are missing.
  EXPECT_EQ(fake.messageTexts(), std::vector<std::string>{"Warning: Unable to find any PFF files"});
  EXPECT_EQ(host.title, "TQKAV Mission Editor 2.60 - ZEL edition");
  EXPECT_STREQ(app.page(1).insertList[0].name, "01 :Ruler (1 m)");
  EXPECT_EQ(host.controlTexts[1012], "Grid: 512 m");
  ASSERT_TRUE(app.gameTable());
  EXPECT_STREQ(text::findEntry(app.gameTable(), "WepDes", "WPN_AT4"), "AT4 anti-tank rocket");
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(app.page(page).missionTable) << page;
    EXPECT_EQ(text::numberedTexts(app.page(page).missionTable.get(), text::kWaypointNames).size(),
              8u);
    ASSERT_TRUE(app.page(page).soundNames) << page;
    EXPECT_STREQ(app.page(page).soundNames->name(3), "[03 undefined]");
  }

  // Grid labels in centimetres take a double.
  Dispatcher d(app);
  for (int i = 0; i < 10; ++i) d.dispatch(cmd::GridSmaller);
  EXPECT_EQ(host.controlTexts[1012], "Grid: 50.0 cm");
  EXPECT_EQ(app.shutdown(), 0);
  EXPECT_FALSE(app.page(0).soundNames);
  EXPECT_FALSE(app.page(1).missionTable);
}

TEST_F(TextTablesTest, AMissingDefaultMissionTableIsReportedOnce) {
  ASSERT_TRUE(app.startup("", host));
  const std::string warning = "Warning: Unable to load default waypoint bin file";
  EXPECT_EQ(countMessages(warning), 1);
  EXPECT_FALSE(app.page(0).missionTable);

  // Clearing the page tries again, silently; once the file is there it loads.
  Dispatcher d(app);
  d.dispatch(cmd::Clear);
  EXPECT_EQ(countMessages(warning), 1);
  installTable(sandbox, "kavmssn");
  d.dispatch(cmd::Clear);
  EXPECT_TRUE(app.page(0).missionTable);
  EXPECT_FALSE(app.page(1).missionTable); // not the current page
}

TEST_F(TextTablesTest, AReadMissionGetsItsOwnTextTable) {
  installTable(sandbox, "kavmssn");
  ASSERT_TRUE(app.startup("", host));
  std::string why;
  sandbox.write("m01.BIN", *text::writeTable(*text::parseTableSource(
                               "[WinConditions]\nSTRWINCOND000 = \"Hold the bridge\"\n", &why)));
  std::strcpy(app.page(0).document->general.path, (sandbox / "m01.mis").string().c_str());
  std::strcpy(app.page(1).document->general.path, (sandbox / "m02.mis").string().c_str());
  app.reloadMissionTable(0);
  app.reloadMissionTable(1);
  EXPECT_EQ(text::numberedTexts(app.page(0).missionTable.get(), text::kWinConditions),
            std::vector<std::string>{"Hold the bridge"});
  // Without a table of its own the mission shows the default texts.
  EXPECT_EQ(text::numberedTexts(app.page(1).missionTable.get(), text::kWinConditions).size(), 5u);
}

TEST_F(TextTablesTest, SoundNamesFollowTheMissionAndAreEmptiedByClear) {
  ASSERT_TRUE(app.startup("", host));
  // A sound bank with one list, next to page 1's mission.
  std::string bank(28, '\0');
  bank[20] = 1;
  std::string list(52, '\0');
  list.replace(4, 5, "intro");
  sandbox.write("m01.DBF", bank + list);
  std::strcpy(app.page(0).document->general.path, (sandbox / "m01.mis").string().c_str());

  app.rebuildSoundNames(0);
  EXPECT_STREQ(app.page(0).soundNames->name(1), "intro");
  EXPECT_STREQ(app.page(1).soundNames->name(1), "[01 undefined]");

  Dispatcher d(app);
  d.dispatch(cmd::Clear);
  EXPECT_STREQ(app.page(0).soundNames->name(1), "[01 undefined]");
}

} // namespace
} // namespace kav::shell
