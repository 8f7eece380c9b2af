// kavtool describe-events, print-list, print-events and assets over a small
// game directory that the test builds: the editor's texts, an items.def and a
// mission.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "kavtool/tool.h"
#include "mission/mis_format.h"
#include "run_tool.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::tool {
namespace {

// Compiles table source into the binary table under name. The ASSERT only leaves this helper, and
// gtest still records the failure for the calling SetUp.
void compileInto(const test::Sandbox& game, std::string_view source, const std::string& name) {
  auto parsed = text::parseTableSource(source);
  ASSERT_TRUE(parsed);
  game.write(name, *text::writeTable(*parsed));
}

// Fixture for the listing and printout commands: a sandbox with the compiled texts, two item types
// and in.mis holding one soldier, two markers and the events Ambush and Quiet.
class EventsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.enter();
    compileInto(game,
                test::readFile(std::filesystem::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"),
                "kavtext.bin");
    // The soldier's graphic and shadow and the marker's graphic are what the assets test expects
    // back as m_soldier.3di, wp.3di and man.tga.
    game.write("items.def", "begin Soldier\r\nid 101000\r\ntype person\r\ngraphic m_soldier\r\n"
                            "shadow man.tga\r\nend\r\n"
                            "begin Waypoint\r\nid 106005\r\ntype marker\r\ngraphic wp\r\nend\r\n");

    // The reset names the fixed waypoint lists from the editor's texts.
    test::ScopedEditorTexts texts;
    auto doc = std::make_unique<mission::MissionDocument>();
    doc->reset(mission::PageRole::Other);
    doc->general.hardwin = 0x01;
    // One soldier with item id 1000, matching the Soldier definition.
    doc->addItem(1000, 0, 0, 0);
    // Both markers go into list 5, numbered 2 and then 1, so print-list has to count two members
    // in that list.
    for (int wp : {2, 1}) {
      mission::Item& marker = doc->items[static_cast<std::size_t>(doc->addItem(6005, 0, 0, 0))];
      marker.waypoint_id = 5;
      marker.wpnumber = wp;
    }
    mission::Event ambush{};
    mission::setText(ambush.name, "Ambush");
    ambush.attrib = 1;
    // Reset value 30 is printed as "Resets after 30 seconds" in kAmbush.
    ambush.reset_value = 30;
    ambush.trigger_count = 2;
    ambush.triggers[0] = {2, 1, 4, 2, 0, 0, 0, 0}; // group 2 destroyed, OR
    ambush.triggers[1] = {1, 2, 4, 1, 0, 0, 0, 0}; // SSN 1 not dead
    ambush.action_count = 1;
    ambush.actions[0] = {0, 14, 0, 1, 0, 0, 0, 0}; // win condition 1, critical
    doc->appendEvent(ambush);
    mission::Event quiet{};
    mission::setText(quiet.name, "Quiet");
    // An event with no triggers or actions, printed as its header line alone.
    doc->appendEvent(quiet);
    ASSERT_TRUE(mission::saveMission(*doc, "in.mis", mission::MisView{}));
  }

  test::Sandbox game;
  test::FakePlatform platform; // for the fixture's own save
};

// Expected description of event 0 with \n endings; the printout file test turns these into \r\n.
constexpr const char* kAmbush = "Event 0: Ambush\n"
                                "  Resets after 30 seconds\n"
                                "  IF\n"
                                "    Group 2 is destroyed OR\n"
                                "    SSN 1 is not dead\n"
                                "  THEN\n"
                                "    Win condition 1 is met (mission critical)\n";

TEST_F(EventsCommandsTest, DescribeEventsPrintsEveryEvent) {
  Result r = runTool({"describe-events", "in.mis"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Every event is followed by a blank line, including the last one, Quiet, which has no body.
  EXPECT_EQ(r.out, std::string(kAmbush) + "\nEvent 1: Quiet\n\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(EventsCommandsTest, PrintEventsWritesTheEventsPrintout) {
  Result r = runTool({"print-events", "in.mis", "--event", "0", "-o", "one.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string one = test::readFile(game / "one.txt");
  // Only the header's prefix is compared, since the header goes on with the print date.
  EXPECT_EQ(one.rfind("//Event 0 of in.mis, printed on ", 0), 0u) << one;
  std::string expected = kAmbush;
  // Inserts \r before each \n. Stepping by 2 moves past the \r and the \n just handled: the first
  // \n at offset 15 becomes \r at 15 and \n at 16, and the next search starts at 17.
  for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2)
    expected.insert(at, "\r");
  // Compares everything after the header's first blank line, \r\n\r\n, with the \r\n version of
  // kAmbush.
  EXPECT_EQ(one.substr(one.find("\r\n\r\n") + 4), expected);

  // Without --event and -o, all events go to stdout, and there the description keeps its \n
  // endings.
  r = runTool({"print-events", "in.mis"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("//Events of in.mis, printed on ", 0), 0u);
  EXPECT_NE(r.out.find(std::string(kAmbush) + "\nEvent 1: Quiet\n\n"), std::string::npos);

  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  const Bad bad[] = {
      {{"print-events", "in.mis", "--event", "2", "-o", "x.txt"}, "no event 2"},
      {{"print-events", "in.mis", "--event", "two"}, "--event needs an event number"},
      {{"print-events", "missing.mis"}, "kavtool: "},
      {{"print-events", "in.mis", "--all"}, "unknown option --all"},
  };
  for (const Bad& b : bad) {
    r = runTool(b.args);
    EXPECT_EQ(r.code, 1) << b.message;
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
  }
  // The failed run with "-o x.txt" must not leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(game / "x.txt"));
}

TEST_F(EventsCommandsTest, PrintListCountsMembersFirst) {
  Result r = runTool({"print-list", "waypoints", "in.mis", "-o", "wp.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string wp = test::readFile(game / "wp.txt");
  EXPECT_EQ(wp.rfind("//Waypoint list for in.mis, saved on ", 0), 0u) << wp;
  // List 5 is printed with its member count of 2 and a blank name. List 123 comes from the fixed
  // lists the reset names, with 0 members.
  EXPECT_NE(wp.find("\r\n  5 -  (2)\r\n123 - Go to SSN, pass (0)\r\n"), std::string::npos) << wp;

  r = runTool({"print-list", "groups", "in.mis"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Drops the header line and checks the two group lines that follow it.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), " 1 - All Players\n 2 - Group 2\n");

  for (const char* kind : {"teleport", "areatrig"}) {
    r = runTool({"print-list", kind, "in.mis"});
    ASSERT_EQ(r.code, 0) << kind << r.err;
    // The first newline being the last character means the output is the header line alone,
    // because the mission has no teleports or area triggers.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << kind << ": only the header";
  }
  r = runTool({"print-list", "layers", "in.mis"});
  EXPECT_EQ(r.code, 1);
  // "layers" is not a list kind, so the tool answers with its usage text.
  EXPECT_NE(r.err.find("usage: kavtool print-list"), std::string::npos);
}

TEST_F(EventsCommandsTest, AssetsWritesTheListingNextToTheMission) {
  Result r = runTool({"assets", "in.mis"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "in.ifl\n");
  // The 3DI listing holds the two items' graphics with .3di added, and the TGA listing holds the
  // soldier's shadow file.
  EXPECT_EQ(test::readFile(game / "in.ifl"), "Mission Assets: in.mis\r\n\r\n"
                                             "  3DI listing (2)\r\n"
                                             "    m_soldier.3di\r\n"
                                             "    wp.3di\r\n"
                                             "\r\n  AIP listing (0)\r\n"
                                             "\r\n  ADM listing (0)\r\n"
                                             "\r\n  TGA listing (1)\r\n"
                                             "    man.tga\r\n"
                                             "\r\n\r\n");
}

// A listing marked read-only is never replaced: the tool fails with the reason
// and the file keeps what it held.
TEST_F(EventsCommandsTest, ReadOnlyListingsAreNotReplaced) {
  // One case for each command that writes a listing file; each target is created as "kept" and
  // made read-only before the run.
  const struct {
    std::vector<std::string> args;
    std::string file;
  } cases[] = {
      {{"print-list", "groups", "in.mis", "-o", "groups.txt"}, "groups.txt"},
      {{"print-events", "in.mis", "-o", "events.txt"}, "events.txt"},
      {{"assets", "in.mis"}, "in.ifl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = game / c.file;
    test::writeFile(path, "kept");
    // The permissions leave read access only, with no write bit.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read);
    Result r = runTool(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    // The failed run must not have replaced or truncated the read-only file.
    EXPECT_EQ(test::readFile(path), "kept");
  }
}

} // namespace
} // namespace kav::tool
