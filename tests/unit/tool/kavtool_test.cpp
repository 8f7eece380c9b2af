/*
 * Checks kavtool's front end through runTool. Help names each registered command and the -C
 * option, and bad arguments exit with code 1 and a message on stderr. -C runs a command inside
 * another directory and then returns to the original one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "kavtool/tool.h"
#include "run_tool.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

TEST(Kavtool, HelpListsEveryCommand) {
  Result r = runTool({"--help"});
  EXPECT_EQ(r.code, 0);
  // Iterates the command registry itself, so a registered command missing from the help text makes
  // this test fail.
  for (const Command& c : commands()) EXPECT_NE(r.out.find(std::string(c.name)), std::string::npos);
  EXPECT_NE(r.out.find("-C DIR"), std::string::npos);
}

TEST(Kavtool, ErrorsGoToStderrWithExitCodeOne) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "no command given"},
      {{"no-such-command"}, "unknown command 'no-such-command'"},
      {{"-C"}, "-C needs a directory"},
      {{"-C", "/nonexistent/dir", "set-ext", "a", "b"}, "cannot change to directory"},
      {{"set-ext", "only-one"}, "usage:"},
      {{"set-ext", "--bogus", "a", "b"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    Result r = runTool(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(Kavtool, DashCRunsInTheGivenDirectoryAndComesBack) {
  test::Sandbox box;
  auto before = std::filesystem::current_path();
  Result r = runTool({"-C", box.path().string(), "set-ext", "m01.mis", "bms"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "m01.bms\n");
  // The working directory after the run must be the one from before, even though set-ext ran
  // inside the sandbox.
  EXPECT_EQ(std::filesystem::current_path(), before);
}

} // namespace
} // namespace kav::tool
