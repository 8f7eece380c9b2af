/*
 * Exercises kavtool's resave and info commands on a small mission that the fixture builds and
 * saves as in.mis inside a fresh sandbox directory. Each test runs the tool in-process through
 * runTool and checks its exit code, stdout and stderr. SetUp must enter the sandbox before saving,
 * because every path here is relative. A last test resaves the generated sample game's missions
 * and compares them with the originals.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "kavtool/tool.h"
#include "mission/mis_format.h"
#include "run_tool.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

// Everything after the header line.
std::string body(const std::string& text) {
  // Returns the text after the first newline, so "// header\r\nX" gives "X". With no newline, find
  // gives npos, npos + 1 wraps to 0, and the whole text comes back.
  return text.substr(text.find('\n') + 1);
}

class MissionCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entered first so that the relative "in.mis", and later "out.mis" and "bad.mis", land in the
    // sandbox.
    sandbox.enter();
    auto doc = std::make_unique<mission::MissionDocument>();
    mission::setText(doc->general.name, "Tool test");
    mission::setText(doc->general.terrain, "plains");
    mission::setText(doc->groups[4].description, "Squad");
    // A map tile, a ruler, and a map tile of a picture no tile record can name
    // (it is kept unplaced: extra_val2 -1).
    for (int type : {9, 1, 300}) {
      // addItem returns the new item's index, which reaches the item in items so its class can be
      // set.
      mission::Item& item = doc->items[static_cast<std::size_t>(doc->addItem(type, 0, 0, 0))];
      item.item_class = mission::kClassUtility;
      if (type == 300) item.extra_val[1] = -1;
    }
    // Three items of a type with no catalog entry, at distinct positions; info later counts them
    // as unknown, bringing the total to 6.
    for (int i = 0; i < 3; ++i) doc->addItem(777, i, i, 0);
    mission::Event e{};
    doc->appendEvent(e);
    mission::setText(doc->general.briefing, "Brief");
    // The resave test compares its output with this file, so both files are written by the same
    // saver.
    ASSERT_TRUE(mission::saveMission(*doc, "in.mis", mission::MisView{}));
  }

  test::Sandbox sandbox;
  test::FakePlatform platform; // for the fixture's own save
};

TEST_F(MissionCommandsTest, ResaveWritesTheSameMission) {
  Result r = runTool({"resave", "in.mis", "out.mis"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string resaved = test::readFile(sandbox / "out.mis");
  // Only the bodies are compared, because the header line carries the save time. The unplaced type
  // 300 item must still appear as a CRLF line.
  EXPECT_EQ(body(resaved), body(test::readFile(sandbox / "in.mis")));
  EXPECT_NE(resaved.find("  type_id 300\r\n"), std::string::npos);
  EXPECT_EQ(r.err, ""); // no message on the way
}

TEST_F(MissionCommandsTest, InfoCountsTheMission) {
  Result r = runTool({"info", "in.mis", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["name"], "Tool test");
  EXPECT_EQ(j["terrain"], "plains");
  // The three utility items plus the three type 777 items.
  EXPECT_EQ(j["items"], 6);
  EXPECT_EQ(j["item_classes"]["map_tile"], 2);
  EXPECT_EQ(j["item_classes"]["ruler"], 1);
  EXPECT_EQ(j["item_classes"]["unknown"], 3); // no catalog here
  EXPECT_EQ(j["events"], 1);
  EXPECT_EQ(j["groups"], 3); // the two default groups and "Squad"
  // "Brief" has five characters.
  EXPECT_EQ(j["briefing_characters"], 5);

  // Without --json the same counts print as "key: value" lines, with the per-class counts indented
  // by two spaces.
  r = runTool({"info", "in.mis"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("name: Tool test\n"), std::string::npos);
  EXPECT_NE(r.out.find("items: 6\n"), std::string::npos);
  EXPECT_NE(r.out.find("  map_tile: 2\n"), std::string::npos);
}

TEST_F(MissionCommandsTest, ErrorsAreReportedWithExitCodeOne) {
  // The third line opens an unknown section, so both bad.mis cases report "bad.mis:3:".
  sandbox.write("bad.mis", "begin general_information\nend general_information\nbegin bogus 1\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"resave", "in.mis"}, "usage: kavtool resave"},
      {{"info"}, "usage: kavtool info"},
      {{"info", "missing.mis"}, "cannot read 'missing.mis'"},
      {{"info", "bad.mis"}, "bad.mis:3: unknown section 'bogus'"},
      {{"resave", "bad.mis", "out.mis"}, "bad.mis:3:"},
  };
  // Each case must exit 1 and name its problem somewhere in stderr.
  for (const Case& c : cases) {
    Result r = runTool(c.args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The failing resave must not leave out.mis behind; no earlier case creates it.
  EXPECT_FALSE(std::filesystem::exists(sandbox / "out.mis"));
}

// The sample game's missions, written by the generator with the sample
// catalogs, come back byte for byte (but for the date) when resaved.
TEST(SampleGameMissions, ResaveGivesTheSameFiles) {
  const std::filesystem::path game = test::sampleGameDir();
  // The sample game must be generated before this test runs.
  ASSERT_TRUE(std::filesystem::exists(game / "missions")) << "build the sample game first";
  test::Sandbox out;
  for (const char* name : {"sample_small.mis", "sample_large.mis"}) {
    const std::string source = (game / "missions" / name).string();
    const std::string resaved = (out / name).string();
    // -C points the tool at the game directory so that it finds the sample catalogs.
    Result r = runTool({"-C", game.string(), "resave", source, resaved});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string before = test::readFile(source), after = test::readFile(resaved);
    EXPECT_TRUE(body(before) == body(after)) << name;
    // rfind with position 0 only matches at the start, so this checks that the header line opens
    // the file.
    EXPECT_EQ(before.rfind("// mission metafile, saved on ", 0), 0u);
  }
}

} // namespace
} // namespace kav::tool
