/*
 * Checks that kavtool prefs shows a preferences file as the editor reads it. The test writes
 * prefs.kav with shell::writePreferences inside the sandbox, then reads it back as text and as
 * JSON. It also checks a file that holds only one setting, which shows start values for the rest,
 * and a missing file, which exits 1.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_tool.h"
#include "shell/preferences.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

TEST(PrefsCommand, ListsTheFileAsTheEditorReadsIt) {
  test::Sandbox sandbox;
  sandbox.enter();
  shell::Preferences prefs;
  prefs.settings[4] = 4096;
  prefs.settings[7] = 1;
  prefs.recent[0] = "/m/raid one.mis";
  prefs.recent[2] = "/m/b.mis";
  // writePreferences returns 1 here when the file is written.
  ASSERT_EQ(shell::writePreferences(prefs, "prefs.kav", 0), 1);

  // With no file named, the tool reads prefs.kav from the current directory, which is the sandbox.
  Result r = runTool({"prefs"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("s4\tgrid_size\t4096\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("s7\tvehicles\t1\n"), std::string::npos);
  // Only filled recent slots are listed, so r1 is absent and r2 follows r0 directly, before
  // show_sounds.
  EXPECT_NE(r.out.find("r0\t/m/raid one.mis\nr2\t/m/b.mis\nshow_sounds\t0\n"), std::string::npos);

  r = runTool({"prefs", "prefs.kav", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["settings"]["grid_size"], 4096);
  EXPECT_EQ(j["settings"]["collision_models"], 0);
  EXPECT_EQ(j["recent"][2], "/m/b.mis");
  EXPECT_EQ(j["show_sounds"], 0);

  // Settings the file lacks show their start values, as the editor keeps them.
  test::writeFile(sandbox / "short.kav", "s7\t0\r\n");
  r = runTool({"prefs", "short.kav"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("s0\tgrid_visible\t1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("s4\tgrid_size\t131072\n"), std::string::npos);
  EXPECT_NE(r.out.find("s7\tvehicles\t0\n"), std::string::npos);
  EXPECT_NE(r.out.find("s8\tpeople\t1\n"), std::string::npos);

  r = runTool({"prefs", "other.kav"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no preferences file other.kav"), std::string::npos) << r.err;
}

} // namespace
} // namespace kav::tool
