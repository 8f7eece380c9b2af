/*
 * Exercises kavtool text compile, get and dump on a small source of two sections and four keys
 * written into the sandbox. Compile reports its counts, and get matches section and key names
 * without regard to case. An empty text or a key from another section is treated as missing. The
 * dump output recompiles to identical bytes, and bad input exits with code 1.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "kavtool/tool.h"
#include "run_tool.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

class KavtoolText : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    // EMPTY counts among the four texts that compile reports, even though get treats it as absent;
    // INFO sits in the second section only.
    sandbox.write("texts.txt", "[Dialog Message]\n"
                               "EXIT = \"Exit\"\n"
                               "TWO_LINES = \"one\\ntwo\"\n"
                               "EMPTY = \"\"\n"
                               "[Kav Selection]\n"
                               "INFO = \"Info\"\n");
  }
  test::Sandbox sandbox;
};

TEST_F(KavtoolText, CompilesAndReadsBackOneText) {
  Result r = runTool({"text", "compile", "texts.txt", "texts.bin"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "texts.bin: 4 texts in 2 sections\n");

  struct Case {
    std::string section, key;
    int code;
    std::string out;
  } cases[] = {
      {"Dialog Message", "EXIT", 0, "Exit\n"},
      {"dialog message", "exit", 0, "Exit\n"},
      {"Dialog Message", "TWO_LINES", 0, "one\ntwo\n"},
      {"Dialog Message", "EMPTY", 1, ""}, // an empty text is no text
      {"Dialog Message", "INFO", 1, ""},
      {"No Section", "EXIT", 1, ""},
  };
  for (const Case& c : cases) {
    Result get = runTool({"text", "get", "texts.bin", c.section, c.key});
    EXPECT_EQ(get.code, c.code) << c.key;
    EXPECT_EQ(get.out, c.out) << c.key;
    // A failed lookup prints nothing on stdout and names the section and key it looked for on
    // stderr.
    if (c.code) {
      EXPECT_NE(get.err.find("no text " + c.section + "/" + c.key), std::string::npos);
    }
  }
}

TEST_F(KavtoolText, DumpPrintsASourceThatCompilesToTheSameTable) {
  ASSERT_EQ(runTool({"text", "compile", "texts.txt", "texts.bin"}).code, 0);
  Result dump = runTool({"text", "dump", "texts.bin"});
  ASSERT_EQ(dump.code, 0) << dump.err;
  EXPECT_EQ(dump.out.rfind("# texts.bin: 4 texts in 2 sections\n", 0), 0u) << dump.out;
  EXPECT_NE(dump.out.find("TWO_LINES = \"one\\n\"\n"), std::string::npos) << dump.out;
  sandbox.write("dumped.txt", dump.out);
  ASSERT_EQ(runTool({"text", "compile", "dumped.txt", "again.bin"}).code, 0);
  // Byte-for-byte equality means the dump keeps every section, key and text that the compile
  // needs.
  EXPECT_EQ(test::readBytes(sandbox / "again.bin"), test::readBytes(sandbox / "texts.bin"));
}

TEST_F(KavtoolText, ReportsBadInput) {
  sandbox.write("broken.txt", "[S]\nKEY = \"never closed\n");
  // Forty bytes that the dump command must reject as a text table.
  sandbox.write("damaged.bin", std::string(40, '\xFF'));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"text"}, "usage: kavtool text"},
      {{"text", "explode", "a"}, "usage: kavtool text"},
      {{"text", "get", "texts.bin", "S"}, "usage: kavtool text"},
      {{"text", "compile", "missing.txt", "out.bin"}, "cannot read 'missing.txt'"},
      {{"text", "compile", "broken.txt", "out.bin"},
       "broken.txt: line 2: the closing quote is missing"},
      {{"text", "compile", "texts.txt", "no/such/dir/out.bin"},
       "cannot write 'no/such/dir/out.bin'"},
      {{"text", "get", "missing.bin", "S", "K"}, "cannot read 'missing.bin'"},
      {{"text", "dump", "damaged.bin"}, "'damaged.bin' is not a usable text table: "},
  };
  for (const Case& c : cases) {
    Result r = runTool(c.args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Neither failed compile that names out.bin leaves a partial file behind.
  EXPECT_FALSE(std::filesystem::exists(sandbox / "out.bin"));
}

} // namespace
} // namespace kav::tool
