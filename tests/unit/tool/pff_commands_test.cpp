/*
 * Tests the archive commands: pff pack, list and extract; def-scramble; bfc1 wrap and unwrap; and
 * how they report bad input. Every run passes -C with a fresh sandbox, so file names are relative
 * to it. The round-trip test checks the packed archive through the tool's own list and extract.
 * The second test reads the tool's output with the gamedata readers to show it writes what loading
 * expects.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "gamedata/bfc1.h"
#include "gamedata/def_reader.h"
#include "gamedata/pff.h"
#include "gamedata/scramble.h"
#include "kavtool/tool.h"
#include "run_tool.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

TEST(PffCommands, PackListAndExtractRoundTrip) {
  test::Sandbox box;
  box.write("items.def", "ITEM 1\r\n");
  // Stored under its base name in upper case, as the listing shows.
  box.write("src/Desert.trn", std::string(100, 't'));
  const std::string dir = box.path().string();

  Result pack =
      runTool({"-C", dir, "pff", "pack", "game.pff", "items.def", "src/Desert.trn", "--scramble"});
  ASSERT_EQ(pack.code, 0) << pack.err;

  Result list = runTool({"-C", dir, "pff", "list", "game.pff"});
  ASSERT_EQ(list.code, 0) << list.err;
  // Listed sorted by name as name, size and flags, separated by tabs; 8 is the length of "ITEM
  // 1\r\n". Both entries carry the same flag value.
  EXPECT_EQ(list.out, "DESERT.TRN\t100\t0x00000001\nITEMS.DEF\t8\t0x00000001\n");

  // Extracted as loading gives it: descrambled.
  Result toStdout = runTool({"-C", dir, "pff", "extract", "game.pff", "items.def"});
  ASSERT_EQ(toStdout.code, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, "ITEM 1\r\n");
  // The name is matched regardless of case (desert.trn finds DESERT.TRN), and -o writes to a file
  // instead of stdout.
  Result toFile = runTool({"-C", dir, "pff", "extract", "game.pff", "desert.trn", "-o", "out.trn"});
  ASSERT_EQ(toFile.code, 0) << toFile.err;
  EXPECT_EQ(test::readFile(box / "out.trn"), std::string(100, 't'));
}

TEST(PffCommands, DefScrambleAndBfc1WriteWhatTheReadersRead) {
  test::Sandbox box;
  box.write("weapon.txt", "WEAPON \"Long rifle\" 7\r\n");
  box.write("image.tga", std::string(5000, 'x'));
  const std::string dir = box.path().string();

  ASSERT_EQ(runTool({"-C", dir, "def-scramble", "weapon.txt", "weapon.def"}).code, 0);
  auto scrambled = test::readBytes(box / "weapon.def");
  ASSERT_TRUE(gamedata::hasScrambledDefinitionTag(scrambled));
  std::vector<std::string> tokens;
  // The callback collects every token of each line. The quoted "Long rifle" comes back as one
  // token without its quotes.
  gamedata::readDefinitionBytes(
      scrambled,
      [&](const gamedata::LineTokens& t, int) {
        for (int i = 0; i < t.count; ++i) tokens.emplace_back(t[i]);
        return 0;
      },
      gamedata::kGameDefinitionKey);
  EXPECT_EQ(tokens, (std::vector<std::string>{"WEAPON", "Long rifle", "7"}));

  ASSERT_EQ(runTool({"-C", dir, "bfc1", "image.tga", "image.bfc"}).code, 0);
  auto block = test::readBytes(box / "image.bfc");
  EXPECT_TRUE(gamedata::isBfc1(block));
  // 5000 identical bytes pack into fewer than 200.
  EXPECT_LT(block.size(), 200u);
  ASSERT_EQ(runTool({"-C", dir, "bfc1", "--unwrap", "image.bfc", "back.tga"}).code, 0);
  EXPECT_EQ(test::readFile(box / "back.tga"), std::string(5000, 'x'));
}

TEST(PffCommands, ErrorsAreReported) {
  test::Sandbox box;
  box.write("a.txt", "a");
  box.write("not.pff", "this is no archive");
  // This name is 20 characters long, one past the 19 the pack command accepts.
  box.write("twenty_characters_xx", "");
  const std::string dir = box.path().string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"pff"}, "usage"},
      {{"pff", "bogus"}, "unknown pff command"},
      {{"pff", "list"}, "usage"},
      {{"pff", "list", "missing.pff"}, "cannot find"},
      {{"pff", "list", "not.pff"}, "header of"},
      {{"pff", "pack", "out.pff"}, "usage"},
      {{"pff", "pack", "out.pff", "missing.txt"}, "cannot read"},
      {{"pff", "pack", "out.pff", "twenty_characters_xx"}, "longer than 19"},
      {{"pff", "pack", "out.pff", "a.txt", "--level", "3"}, "unknown option"},
      {{"def-scramble", "a.txt"}, "usage"},
      {{"bfc1", "--unwrap", "a.txt", "b.txt"}, "not a BFC1 block"},
  };
  for (const Case& c : cases) {
    // -C goes before each case's own arguments.
    std::vector<std::string> args = {"-C", dir};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = runTool(args);
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  Result extract = runTool({"-C", dir, "pff", "pack", "ok.pff", "a.txt"});
  ASSERT_EQ(extract.code, 0);
  Result missing = runTool({"-C", dir, "pff", "extract", "ok.pff", "b.txt"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("is not in"), std::string::npos);
  // None of the failed packs may leave out.pff behind.
  EXPECT_FALSE(std::filesystem::exists(box / "out.pff"));
}

} // namespace
} // namespace kav::tool
