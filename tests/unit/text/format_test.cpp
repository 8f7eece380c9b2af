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

// Integers print as C prints the argument's own type: unsigned conversions of a
// negative int show 32 bits, and "h" and "hh" narrow to short and char.
TEST(FormatChecked, IntegersKeepTheirOwnType) {
  const struct {
    const char* format;
    FormatArg arg;
    const char* expected;
  } cases[] = {
      {"%u", -1, "4294967295"},
      {"%x", -1, "ffffffff"},
      {"%X", -2, "FFFFFFFE"},
      {"%o", -1, "37777777777"},
      {"%lu", -1, "4294967295"}, // "l" does not widen an int
      {"%d", 4294967295u, "-1"},
      {"%u", 4294967295u, "4294967295"},
      {"%hd", 70000, "4464"},
      {"%hd", 40000, "-25536"},
      {"%hu", -1, "65535"},
      {"%hhd", 300, "44"},
      {"%hhd", 200, "-56"},
      {"%hhx", -1, "ff"},
      {"%x", -1ll, "ffffffffffffffff"}, // a 64-bit argument stays 64 bits
      {"%lld", -5ll, "-5"},
      {"%d", -7, "-7"},
      {"%c", 65 + 256, "A"},
  };
  for (const auto& c : cases) {
    const FormatArg args[] = {c.arg};
    EXPECT_EQ(formatChecked(c.format, args), c.expected) << c.format;
  }
}

// Text tables are outside input: a width or precision nobody writes on purpose
// would make the formatter ask for gigabytes or spin for seconds. Such a text
// is refused like any other mismatched format.
TEST(FormatChecked, RefusesHugeWidthsAndPrecisions) {
  EXPECT_FALSE(formatChecked("%2147483000s", {"x"}));
  EXPECT_FALSE(formatChecked("%.2000000000f", {1.5}));
  EXPECT_FALSE(formatChecked("%2000020000G", {1.5}));
  EXPECT_FALSE(formatChecked("%99999999999999999999d", {1}));
  EXPECT_FALSE(formatChecked("%.301s", {"x"}));
  EXPECT_FALSE(formatChecked("%0000000000000000000001d", {1}));
  // The largest allowed still works, in full.
  const auto wide = formatChecked("%300d", {7});
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->size(), 300u);
  const auto precise = formatChecked("%300.300f", {1e308});
  ASSERT_TRUE(precise);
  EXPECT_EQ(precise->size(), 309u + 1 + 300);
  EXPECT_EQ(formatChecked("%-5s|%05.1f", {"ab", 2.25}), "ab   |002.2");
}

} // namespace
} // namespace kav::text
