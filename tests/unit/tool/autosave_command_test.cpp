/*
 * Tests kavtool autosave against FakePlatform's settings map: with no argument it prints the
 * stored switch, with on or off it stores "1" or "0" and prints the new state, and extra or
 * unknown arguments or an unwritable settings store exit 1.
 */
#include <gtest/gtest.h>

#include "run_tool.h"
#include "support/fake_platform.h"
#include "tools/autosave.h"

namespace kav::tool {
namespace {

TEST(AutosaveCommand, ShowsAndSetsTheEditorsSwitch) {
  test::FakePlatform fake;
  const std::string key(tools::kAutosaveSettingKey);
  EXPECT_EQ(runTool({"autosave"}).out, "on\n"); // nothing stored: on
  auto r = runTool({"autosave", "off"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "off\n");
  EXPECT_EQ(fake.settings.at(key), "0");
  EXPECT_EQ(runTool({"autosave"}).out, "off\n");
  EXPECT_EQ(runTool({"autosave", "on"}).out, "on\n");
  EXPECT_EQ(fake.settings.at(key), "1");

  // An unknown word and two words are both refused with the usage text.
  for (auto bad : {std::vector<std::string>{"autosave", "maybe"},
                   std::vector<std::string>{"autosave", "on", "off"}}) {
    r = runTool(bad);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("usage: kavtool autosave [on|off]"), std::string::npos);
  }
  fake.settingsUnavailable = true;
  r = runTool({"autosave", "off"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the settings store cannot be written"), std::string::npos);
}

} // namespace
} // namespace kav::tool
