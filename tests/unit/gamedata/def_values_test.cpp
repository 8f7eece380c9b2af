// Numbers of the definition files: read like atoi and atof, but independent of
// the locale and held within 32 bits.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

#include "gamedata/def_values.h"

namespace kav::gamedata {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(DefinitionValues, IntegersReadLikeAtoiWithinThirtyTwoBits) {
  struct Case {
    const char* token;
    std::int32_t value;
  } cases[] = {
      {"42", 42},
      {"-7x", -7},
      {"+15", 15},
      {"  \t9", 9},
      {"x", 0},
      {"", 0},
      {"-", 0},
      {"--5", 0},
      {"1.9", 1},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"-2147483648", kMin},
      {"-99999999999999999999", kMin},
      {"0x10", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(definitionInt(c.token), c.value) << c.token;
}

TEST(DefinitionValues, DecimalsAndFixedPointIgnoreTheLocale) {
  // A locale with a decimal comma must not change how "1.5" reads.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  struct Case {
    const char* token;
    std::int32_t fixed;
  } cases[] = {
      {"1.5", 98304},    {"-2.25", -147456}, {".25", 16384},   {"+1", 65536},
      {"3e2", 19660800}, {"1.5abc", 98304},  {"abc", 0},       {"-", 0},
      {"1e30", kMax},    {"-1e30", kMin},    {"1e-400", 0},    {"1e400", kMax},
      {"nan", 0},        {"-inf", kMin},     {"0.0000001", 0}, {"-0.00001", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(definitionFixed(c.token), c.fixed) << c.token;
  EXPECT_DOUBLE_EQ(definitionDouble("  2.5"), 2.5);
  if (german) std::setlocale(LC_NUMERIC, "C");
}

} // namespace
} // namespace kav::gamedata
