#include <gtest/gtest.h>

#include "text/format.h"

namespace kav::text {
namespace {

TEST(FormatChecked, FillsMatchingFormats) {
  EXPECT_EQ(formatChecked("%s (%.2d) ", {"Tile", 7}), "Tile (07) ");
  EXPECT_EQ(formatChecked("%.2f cm", {0.390625 * 3}), "1.17 cm");
  EXPECT_EQ(formatChecked("100%% of %ld", {5}), "100% of 5");
  EXPECT_EQ(formatChecked("STRWPNAME%0.3i", {4}), "STRWPNAME004");
  EXPECT_EQ(formatChecked("[%.2i undefined]", {3}), "[03 undefined]");
  EXPECT_EQ(formatChecked("no conversions", {}), "no conversions");
}

TEST(FormatChecked, RefusesFormatsThatDoNotMatchTheArguments) {
  EXPECT_FALSE(formatChecked("%s and %s", {"one"})); // too few arguments
  EXPECT_FALSE(formatChecked("%d", {"text"}));       // a string for a number
  EXPECT_FALSE(formatChecked("%s", {5}));            // a number for a string
  EXPECT_FALSE(formatChecked("%f", {5}));            // an int for a double
  EXPECT_FALSE(formatChecked("%n", {5}));            // never a write
  EXPECT_FALSE(formatChecked("%*d", {5}));           // widths come from the format
  EXPECT_FALSE(formatChecked("plain", {5}));         // one argument too many
  EXPECT_FALSE(formatChecked("trailing %", {}));
}

} // namespace
} // namespace kav::text
