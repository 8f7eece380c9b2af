#include <gtest/gtest.h>

#include "platform/platform.h"

namespace kav::platform {
namespace {

// The editor's filter texts already name their patterns ("Missions (*.mis)"):
// the prompt must show them once, and filter by the request's own patterns.
TEST(PromptFilter, ShowsThePatternsOnce) {
  const struct {
    const char *description, *patterns, *expected;
  } cases[] = {
      {"Missions (*.mis)", "*.mis", "Missions (*.mis)"},
      {"Missions", "*.mis", "Missions (*.mis)"},
      {"Missions (*.mis) ", "*.mis", "Missions (*.mis)"},
      {"Tile files (*.TIL)", "*.til", "Tile files (*.til)"}, // the request's patterns win
      {"Text files (*.txt)", "*.txt;*.log", "Text files (*.txt *.log)"},
      {"Notes (for people)", "*.txt", "Notes (for people) (*.txt)"}, // not a pattern group
      {"", "*.bms", "(*.bms)"},
      {"Anything", "", "Anything"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(promptFilter(c.description, c.patterns), c.expected) << c.description;
}

} // namespace
} // namespace kav::platform
