#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "kavtool/tool.h"
#include "run_tool.h"
#include "support/bms_walker.h"
#include "support/sandbox.h"
#include "tools/sample_game.h"

namespace kav::tool {
namespace {

namespace fs = std::filesystem;

// The sample game's archives and its small mission, in a directory of the test.
class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game = test::sampleGameDir();
    ASSERT_TRUE(fs::exists(game / "missions")) << "build the sample game first";
    for (const char* archive : {"language.pff", "resource.pff", "kav.pff"})
      fs::create_symlink(game / archive, box / archive);
    fs::create_directory(box / "missions");
    fs::copy_file(game / tools::kSmallSampleMission, box / tools::kSmallSampleMission);
  }
  Result exportSmall(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"-C", box.path().string(), "export",
                                     tools::kSmallSampleMission};
    args.insert(args.end(), more.begin(), more.end());
    return runTool(args);
  }

  test::Sandbox box;
};

TEST_F(ExportCommand, WritesTheFileLogAndTilesNextToTheMission) {
  const Result r = exportSmall();
  ASSERT_EQ(r.code, 0) << r.err;
  const fs::path bms = box / "missions/sample_small.bms";
  const auto file = test::readBytes(bms);
  std::string why;
  const auto layout = test::walkBms(file, &why);
  ASSERT_TRUE(layout) << why;
  EXPECT_TRUE(layout->embedded);
  EXPECT_GT(layout->tilSize, 0u);
  // The log is printed, and it is the log file next to the export.
  const std::string log = test::readFile(box / "missions/sample_small.log");
  EXPECT_EQ(r.out, log);
  EXPECT_NE(log.find(std::to_string(layout->sectionCounts[3]) + " People\r\n"), std::string::npos);
  EXPECT_EQ(log.find("Approximate Vertex Data"), std::string::npos);
  // The page's tiles are saved under the mission's name, and they are the
  // tile file embedded in the export.
  const auto embedded = test::embeddedMission(file, *layout);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(test::readBytes(box / "missions/sample_small.til"), embedded->tiles);
  // And the asset listing lies beside the mission.
  EXPECT_EQ(test::readFile(box / "missions/sample_small.ifl").rfind("Mission Assets: ", 0), 0u);
}

TEST_F(ExportCommand, OutputNameAndStatistics) {
  fs::create_directory(box / "out");
  const Result r = exportSmall({"-o", (box / "out/raid.bms").string(), "--stats"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(test::walkBms(test::readBytes(box / "out/raid.bms")));
  EXPECT_FALSE(fs::exists(box / "missions/sample_small.bms"));
  // The statistics count the sample game's models: nothing counts 0 bytes.
  const std::size_t total = r.out.find("K - Approximate Vertex Data");
  ASSERT_NE(total, std::string::npos);
  EXPECT_GT(std::stoi(r.out.substr(r.out.rfind('\n', total) + 1)), 0);
  // A record with a model counts its vertices (markers without one count 0).
  EXPECT_FALSE(std::regex_search(r.out, std::regex("\n +0K\t[^ ]"))) << r.out;
  EXPECT_NE(r.out.find("K\thmmwv - HMMWV\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out, test::readFile(box / "out/raid.log"));
  // The models were loaded as the editor loads them, with the model log.
  EXPECT_NE(test::readFile(box / "3di_log.txt").find("Loading '"), std::string::npos);
}

TEST_F(ExportCommand, FailuresExitWithOne) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"export"}, "usage: kavtool export"},
      {{"export", "a.mis", "b.mis"}, "usage: kavtool export"},
      {{"export", "a.mis", "--fast"}, "unknown option --fast"},
      {{"export", "missing.mis"}, "cannot read 'missing.mis'"},
  };
  for (const Case& c : cases) {
    const Result r = runTool(c.args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  const Result r = exportSmall({"-o", (box / "no/such/folder/x.bms").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("could not be exported"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no/such/folder/x.bms"), std::string::npos) << r.err;
}

// The editor warns and goes on when the tiles cannot be saved; the tool writes
// the binary mission too, but says the run failed.
TEST_F(ExportCommand, TilesThatCannotBeSavedFailTheRun) {
  const fs::path til = box / "missions/sample_small.til";
  test::writeFile(til, "old tiles");
  fs::permissions(til, fs::perms::owner_read | fs::perms::group_read);
  const Result r = exportSmall();
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the map tiles were not saved"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(test::readFile(til), "old tiles");
  EXPECT_TRUE(test::walkBms(test::readBytes(box / "missions/sample_small.bms")));
}

} // namespace
} // namespace kav::tool
