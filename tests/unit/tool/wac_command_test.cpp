// kavtool check-wac: plain and JSON output, the exit codes, and the sample
// game's scripts against its sample mission.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "run_tool.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

// Findings do not change the exit code; only a script that cannot be read or a bad command line
// does.
TEST(CheckWacCommand, PlainOutputAndExitCodes) {
  test::Sandbox sandbox;
  sandbox.enter();
  sandbox.write("m.wac", "xyzzy\r\nmusic(1)\r\n");
  Result r = runTool({"check-wac", "m.wac"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "1: error: 'xyzzy' is not a command, keyword or variable, so it's skipped.\n"
                   "2: warning: music does nothing in Tideline.\n"
                   "1 error, 1 warning, 0 notes\n"
                   "Game: KEEL.  Map: Kav has no objects open, so SSNs and teleport targets are "
                   "not checked.\n");

  // Only the first line is compared, because the line after it names the game and map, as in the
  // case above.
  sandbox.write("clean.wac", "win(1)\r\n");
  r = runTool({"check-wac", "clean.wac"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "No problems found");

  // An unreadable script exits 2, and its message goes only to stderr, prefixed with the tool's
  // name.
  r = runTool({"check-wac", "missing.wac"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kavtool: Can't read missing.wac\n");

  // Usage mistakes such as a missing script or an unknown option exit 1.
  EXPECT_EQ(runTool({"check-wac"}).code, 1);
  EXPECT_EQ(runTool({"check-wac", "m.wac", "--bogus"}).code, 1);
  // A mission that cannot be read is not a check.
  r = runTool({"check-wac", "m.wac", "--mission", "none.mis"});
  // A mission that cannot be read exits 1, like a usage mistake rather than like an unreadable
  // script, and prints nothing on stdout.
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
}

TEST(CheckWacCommand, JsonOutput) {
  test::Sandbox sandbox;
  sandbox.enter();
  // A word that is not UTF-8 comes out as the replacement character.
  sandbox.write("m.wac", "x\xE9y\r\nmusic(1)\r\n");
  const Result r = runTool({"check-wac", "m.wac", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The whole of stdout parses as one JSON document.
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["findings"].size(), 2u);
  EXPECT_EQ(j["findings"][0]["line"], 1);
  EXPECT_EQ(j["findings"][0]["kind"], "error");
  EXPECT_EQ(j["findings"][0]["message"],
            "'x\xEF\xBF\xBDy' is not a command, keyword or variable, so it's skipped.");
  // game_message carries the game's own wording; the warning below has none and comes out as null.
  EXPECT_EQ(j["findings"][0]["game_message"], "Unknown 'x\xEF\xBF\xBDy'");
  EXPECT_EQ(j["findings"][1]["kind"], "warning");
  EXPECT_TRUE(j["findings"][1]["game_message"].is_null());
  EXPECT_EQ(j["errors"], 1);
  EXPECT_EQ(j["warnings"], 1);
  EXPECT_EQ(j["notes"], 0);
  // The keys in the documented order.
  EXPECT_EQ(r.out.find("\"findings\""), r.out.find('"'));
  // Within a finding, "line" comes before "game_message".
  EXPECT_LT(r.out.find("\"line\""), r.out.find("\"game_message\""));
}

TEST(CheckWacCommand, SampleScriptsAgainstTheSampleMission) {
  // The sample game is an optional build product, so the test skips rather than fails without it.
  const std::filesystem::path game = test::sampleGameDir();
  if (!std::filesystem::exists(game / "missions/sample_small.wac"))
    GTEST_SKIP() << "the sample game is not built";
  const std::string dir = game.string();

  // The mission's own script (and the file it runs) are clean against its map.
  Result r = runTool({"-C", dir, "check-wac", "missions/sample_small.wac", "--mission",
                      "missions/sample_small.mis"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "No problems found\n"
                   "Game: KEEL.  Map: the one open in Kav now, unsaved changes included (49 "
                   "objects, 1 teleport target).\n");

  // The draft shows the typical mistakes, the map ones included.
  r = runTool({"-C", dir, "check-wac", "missions/sample_mistakes.wac", "--mission",
               "missions/sample_small.mis", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  // has matches a finding by line and the start of its message; hasGame matches by line and the
  // exact game message.
  auto has = [&](int line, std::string_view start) {
    for (const auto& f : j["findings"])
      if (f["line"] == line && f["message"].get<std::string>().starts_with(start)) return true;
    return false;
  };
  auto hasGame = [&](int line, std::string_view game) {
    for (const auto& f : j["findings"])
      if (f["line"] == line && f["game_message"] == game) return true;
    return false;
  };
  // The line numbers below are lines of sample_mistakes.wac.
  EXPECT_TRUE(hasGame(5, "Unknown 'SSNded'"));
  EXPECT_TRUE(hasGame(9, "Wrong Parameter"));
  EXPECT_TRUE(hasGame(13, "Unknown SSN"));
  EXPECT_TRUE(hasGame(24, "Missing END"));
  EXPECT_TRUE(has(10, "text: text longer than 63"));
  EXPECT_TRUE(has(17, "teleSSN(1, 3005): this map has no teleport target marker 5."));
  EXPECT_TRUE(has(18, "music does nothing"));
  EXPECT_TRUE(has(21, "Arithmetic with more than one operator"));
  EXPECT_TRUE(has(22, "Dividing by a variable"));
  EXPECT_TRUE(has(26, "ELSE IF (two words)"));
  EXPECT_TRUE(has(30, "tod: 930 is not a time of day"));
  EXPECT_GT(j["errors"], 0);
  EXPECT_GT(j["warnings"], 0);
}

} // namespace
} // namespace kav::tool
