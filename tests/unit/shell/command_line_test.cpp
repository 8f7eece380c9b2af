/*
 * Tests the two passes over the start-up command line. parseStartupOptions picks out /showall and
 * the expansion named by /mod or /exp. missionFromCommandLine finds the mission to open. Options
 * match in any letter case. Expansion names are upper-cased and lose a ".pff" ending, while a
 * mission name is lower-cased and its ".bms" becomes ".mis".
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace kav::shell {
namespace {

// Each case gives the line, the expected upper-cased expansion name, its archive path
// expansion\NAME\NAME.pff and the showAll flag. An option with nothing after it leaves the name
// and path empty.
TEST(CommandLine, FirstPassFindsShowAllAndTheExpansion) {
  struct Case {
    const char* line;
    const char* name;
    const char* archive;
    bool showAll;
  } cases[] = {
      {"", "", "", false},
      {"/mod extra", "EXTRA", "expansion\\EXTRA\\EXTRA.pff", false},
      {"/MOD extra.pff", "EXTRA", "expansion\\EXTRA\\EXTRA.pff", false},
      {"/exp Pack2", "PACK2", "expansion\\PACK2\\PACK2.pff", false},
      {"/showall /mod   big one", "BIG ONE", "expansion\\BIG ONE\\BIG ONE.pff", true},
      {"/MOD", "", "", false}, // option at the very end
      {"/MOD ", "", "", false},
      {"/MOD    ", "", "", false}, // only blanks after it
      {"/SHOWALL", "", "", true},
      {"/mission m01 /showAll", "", "", true},
  };
  for (const Case& c : cases) {
    StartupOptions o = parseStartupOptions(c.line);
    EXPECT_EQ(o.expansionName, c.name) << c.line;
    EXPECT_EQ(o.expansionArchivePath, c.archive) << c.line;
    EXPECT_EQ(o.showAll, c.showAll) << c.line;
  }
}

// Only an option written with a leading "/" counts: the "-mission" and bare "mission" lines find
// nothing.
TEST(CommandLine, SecondPassFindsTheMission) {
  struct Case {
    const char* line;
    const char* mission; // nullptr: none
  } cases[] = {
      {"/mission:m01.bms", "m01.mis"},
      {"/mission m01", "m01.mis"},
      {"/MISSION M03.bms", "m03.mis"},
      {"-mission m01", nullptr},
      {"mission m01", nullptr},
      {"some words without a slash", nullptr},
      {"/showall /mission m02 extra", "m02.mis"},
      {"/d /mission __kav.bms", "__kav.mis"},
      {"/missionary", "ry.mis"}, // the 7 characters match, one separator is dropped
      {"/mission", ".mis"},      // nothing named: ".mis" is tried and reported
      {"/mission ", ".mis"},
      {"/mission .bms", ".mis"},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto m = missionFromCommandLine(c.line);
    // A null expected mission means the parse must return an empty optional.
    if (c.mission) {
      ASSERT_TRUE(m.has_value()) << c.line;
      EXPECT_EQ(*m, c.mission) << c.line;
    } else {
      EXPECT_FALSE(m.has_value()) << c.line;
    }
  }
}

} // namespace
} // namespace kav::shell
