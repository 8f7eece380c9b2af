#include <gtest/gtest.h>

#include "platform/fixed_math.h"
#include "platform/paths.h"

namespace kav::platform {
namespace {

TEST(SetExtension, ReplacesOrAppendsInTheLastComponent) {
  struct Case {
    const char* path;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"m01.mis", "bms", "m01.bms"},
      {"missions\\m01.mis", "BIN", "missions\\m01.BIN"},
      {"missions/m01", "til", "missions/m01.til"},
      {"my.dir/mission", "mis", "my.dir/mission.mis"}, // dot only in a folder name
      {"my.dir\\a.b.c", "x", "my.dir\\a.b.x"},         // last dot of the last component
      {"m01.", "bms", "m01.bms"},
      {"", "kav", ".kav"},
  };
  for (const Case& c : cases) EXPECT_EQ(setExtension(c.path, c.ext), c.expected) << c.path;
}

TEST(SineTable, HoldsTruncatedScaledSines) {
  const SineTable& t = sineTable();
  EXPECT_EQ(t.size(), 1281u);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[256], 4194304); // a quarter turn
  EXPECT_EQ(t[512], 0);       // sin(pi) rounds to a tiny positive value, truncated to 0
  EXPECT_EQ(t[768], -4194304);
  EXPECT_EQ(t[1280], 4194304); // the extra quarter turn for cosines
  // Truncation toward zero, not rounding: sin(2*pi/1024) * 2^22 = 25735.9...
  EXPECT_EQ(t[1], 25735);
  EXPECT_EQ(t[1023], -25735);
  EXPECT_EQ(fixedCos(0), 4194304);
  EXPECT_EQ(fixedSin(1024 + 256), 4194304); // angles wrap
}

} // namespace
} // namespace kav::platform
