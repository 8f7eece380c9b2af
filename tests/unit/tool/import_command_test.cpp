// kavtool import-bms and import-ostara on the sample game: the outputs beside
// the input or where -o says, the heights given on the game's terrain (an
// export of the import holds the game's bytes again), the report on stdout
// and the failures with exit code 1.

#include <gtest/gtest.h>

#include <filesystem>

#include "mission/bms_import.h"
#include "run_tool.h"
#include "support/model_fixtures.h"
#include "support/sandbox.h"
#include "tools/ostara_writer.h"
#include "tools/sample_game.h"

namespace kav::tool {
namespace {

namespace fs = std::filesystem;

class ImportCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game = test::sampleGameDir();
    ASSERT_TRUE(fs::exists(game / "missions")) << "build the sample game first";
    for (const char* archive : {"language.pff", "resource.pff", "kav.pff"})
      fs::create_symlink(game / archive, box / archive);
    fs::create_directory(box / "missions");
    fs::copy_file(game / tools::kSmallSampleMission, box / tools::kSmallSampleMission);
  }
  Result tool(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", box.path().string()});
    return runTool(args);
  }
  // The part of a binary mission the game reads (without the embedded block).
  std::vector<std::uint8_t> gamePart(const fs::path& path) {
    auto file = test::readBytes(path);
    const auto sections = mission::validateBinaryMission(file);
    EXPECT_TRUE(sections);
    if (sections && sections->embedded) file.resize(*sections->embedded);
    return file;
  }

  test::Sandbox box;
};

TEST_F(ImportCommandLine, BinaryMissionBothWays) {
  ASSERT_EQ(tool({"export", tools::kSmallSampleMission}).code, 0);
  const auto plain = gamePart(box / "missions/sample_small.bms");
  box.write("missions/plain.bms", plain);
  fs::copy_file(box / "missions/sample_small.til", box / "missions/plain.til");

  Result r = tool({"import-bms", "missions/plain.bms"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Imported. A .bms does not keep event names, group names, waypoint list names or "
            "object labels, so events are called Event 0, Event 1 ... and those names are blank. "
            "Everything the game uses came back.\r\n\r\nSaved as:\r\n\r\n"
            "missions/plain_imported.mis\n");
  EXPECT_EQ(test::readBytes(box / "missions/plain_imported.til"),
            test::readBytes(box / "missions/plain.til"));
  // Heights given on the terrain: exporting the import gives the game's part again.
  ASSERT_EQ(tool({"export", "missions/plain_imported.mis", "-o", "missions/again.bms"}).code, 0);
  EXPECT_TRUE(gamePart(box / "missions/again.bms") == plain);

  // The embedded mission, where -o says, replacing what is there.
  fs::create_directory(box / "out");
  box.write("out/raid.mis", "old");
  r = tool({"import-bms", "missions/sample_small.bms", "-o", "out/raid.mis"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Imported with everything"), std::string::npos);
  EXPECT_NE(test::readFile(box / "out/raid.mis").find("\"Alpha squad\""), std::string::npos);
  EXPECT_EQ(test::readBytes(box / "out/raid.til"), test::readBytes(box / "missions/plain.til"));
}

TEST_F(ImportCommandLine, OstaraProject) {
  const std::string project =
      tools::OstaraWriter()
          .value("MISSION_NAME", "Dockside")
          .terrain({{"TERRAIN_FILE", "ridge.trn"}})
          .object("STATIC", {{"TYPE_ID", "5001"}, {"ID", "3"}, {"X", "-50"}, {"Z", "60"}})
          .text();
  box.write("dock.opj", project);
  const Result r = tool({"import-ostara", "dock.opj"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Imported from the Ostara project: 1 objects and 0 map tiles.", 0), 0u);
  EXPECT_NE(r.out.find("Saved as:\r\n\r\ndock_imported.mis\n"), std::string::npos);
  const std::string mis = test::readFile(box / "dock_imported.mis");
  EXPECT_NE(mis.find("  name \"Dockside\"\r\n"), std::string::npos);
  EXPECT_NE(mis.find("  position 3932160 3276800 0\r\n"), std::string::npos);
}

// The ground points come from the game directory's models, loose files first.
TEST_F(ImportCommandLine, OstaraBuildingsStandOnTheirModelsGroundPoint) {
  box.write("villa.3di", test::groundPointModelFile("villa", gamedata::Vec3{1.5f, -2, 0.5f}));
  const std::string project =
      tools::OstaraWriter()
          .terrain({{"TERRAIN_FILE", "ridge.trn"}})
          .object("STATIC", {{"TYPE_ID", "5010"}, {"ID", "3"}, {"X", "-50"}, {"Z", "60"}})
          .object("LFP", {{"TYPE_ID", "5001"}, {"ID", "4"}, {"X", "-20"}, {"Z", "30"}})
          .text();
  box.write("villa.opj", project);
  const Result r = tool({"import-ostara", "villa.opj"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The sample house's own point is at its middle: moved, by nothing.
  EXPECT_NE(r.out.find("\r\n\r\n2 buildings/objects were moved by their model's ground point"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Not moved"), std::string::npos);
  const std::string mis = test::readFile(box / "villa_imported.mis");
  EXPECT_NE(mis.find("  position 3833856 3407872 "), std::string::npos);
  EXPECT_NE(mis.find("  position 1966080 1310720 0\r\n"), std::string::npos);
  // Like the editor, the tool logs its model loads in the game directory.
  EXPECT_NE(test::readFile(box / "3di_log.txt").find("Loading 'villa.3DI'"), std::string::npos);
}

TEST_F(ImportCommandLine, FailuresExitWithOne) {
  box.write("text.bms", "BMS and nothing more");
  box.write("text.opz", "1ZPO but nothing inflates here");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"import-bms"}, "usage: kavtool import-bms IN.bms [-o OUT.mis]"},
      {{"import-bms", "a.bms", "b.bms"}, "usage: kavtool import-bms"},
      {{"import-bms", "a.bms", "--all"}, "unknown option --all"},
      {{"import-bms", "missing.bms"}, "Could not read that file. (cannot read 'missing.bms'"},
      {{"import-bms", "text.bms"},
       "That file is not a Tideline binary mission (.bms) that Kav can read."},
      {{"import-ostara"}, "usage: kavtool import-ostara IN.opj|IN.opz [-o OUT.mis]"},
      {{"import-ostara", "text.opz", "-o", ""}, "usage: kavtool import-ostara"},
      {{"import-ostara", "text.opz"},
       "That file is not a Ostara project (.opj / .opz) that Kav can read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Result r = tool(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  for (const auto& entry : fs::directory_iterator(box.path()))
    EXPECT_EQ(entry.path().string().find("_imported"), std::string::npos) << entry.path();
}

} // namespace
} // namespace kav::tool
