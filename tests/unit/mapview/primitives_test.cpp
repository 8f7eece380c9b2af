// The screen primitives: outcodes, the clipper's integer crossings, the 16.16
// line stepper and dashed lines, pixel for pixel; and the guarantee that no
// line, however far outside, writes beyond the buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "mapview/render_target.h"

namespace kav::mapview {
namespace {

using Pixels = std::set<std::pair<int, int>>;

struct Canvas {
  Canvas(int w, int h) : pixels(static_cast<std::size_t>(w) * h, 0u) {
    target.attach(pixels.data(), w, h, w);
  }
  Pixels set(std::uint32_t colour = 0xFFFFFF) const {
    Pixels out;
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x)
        if (target.pixel(x, y) == colour) out.insert({x, y});
    return out;
  }
  std::vector<std::uint32_t> pixels;
  RenderTarget target;
};

TEST(ScreenPrimitives, OutcodeBitsNameTheSidesOfTheBuffer) {
  struct Case {
    std::int64_t x, y;
    int code;
  } const cases[] = {
      {5, 5, 0},
      {-1, 5, kOutLeft},
      {10, 5, kOutRight},
      {5, -1, kOutAbove},
      {5, 8, kOutBelow},
      {-3, -3, kOutLeft | kOutAbove},
      {10, 8, kOutRight | kOutBelow},
      {9, 7, 0}, // the last pixel is inside
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcode(c.x, c.y, 10, 8), c.code) << c.x << "," << c.y;
}

TEST(ScreenPrimitives, ClipperCrossesEdgesWithTruncatingIntegerArithmetic) {
  struct Case {
    ScreenPoint a, b;
    bool kept;
    ScreenPoint ca, cb;
  } const cases[] = {
      // Inside: unchanged.
      {{1, 1}, {8, 6}, true, {1, 1}, {8, 6}},
      // Left edge: y = 0 + 10 × 10 / 20 = 5.
      {{-10, 0}, {10, 10}, true, {0, 5}, {10, 10}},
      // Right edge of a 100-wide buffer, crossing taken from the outside end and
      // truncated toward zero: y = 7 + (−7) × (99 − 150) / (50 − 150) = 7 − 3.
      {{50, 0}, {150, 7}, true, {50, 0}, {99, 4}},
      // Above: x = 10 + 30 × 5 / 15 = 20.
      {{10, -5}, {40, 10}, true, {20, 0}, {40, 10}},
      // Below, with the end at 10^15 pixels: x stays exact.
      {{0, 0}, {0, 1000000000000000}, true, {0, 0}, {0, 99}},
      // Both left: dropped at once.
      {{-5, 2}, {-1, 50}, false, {}, {}},
      // Passes the corner outside the buffer: dropped after clipping.
      {{-5, 2}, {2, -5}, false, {}, {}},
  };
  for (const Case& c : cases) {
    ScreenPoint a = c.a, b = c.b;
    const bool kept = clipLine(a, b, 100, 100);
    EXPECT_EQ(kept, c.kept) << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
    if (kept && c.kept) {
      EXPECT_EQ(a, c.ca);
      EXPECT_EQ(b, c.cb);
    }
  }
}

TEST(ScreenPrimitives, StepperCarriesTheMinorAxisFromItsStartPlusAHalf) {
  struct Case {
    ScreenPoint a, b;
    Pixels expected;
  } const cases[] = {
      // slope 3/10 in 16.16 is 19660: y = (0x8000 + i × 19660) >> 16, truncated
      // (pixel 5 stays on row 1 although the exact line reaches 2.0 there).
      {{0, 0},
       {10, 3},
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
      // The same line from its other end lands on other pixels.
      {{10, 3},
       {0, 0},
       {{10, 3}, {9, 3}, {8, 2}, {7, 2}, {6, 2}, {5, 2}, {4, 1}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      // Steep: y is stepped, x carried from 2.5 in steps of 0.5.
      {{2, 0}, {4, 4}, {{2, 0}, {3, 1}, {3, 2}, {4, 3}, {4, 4}}},
      // A line of one point sets that pixel.
      {{3, 3}, {3, 3}, {{3, 3}}},
      // Diagonals step one row per column.
      {{1, 5}, {5, 1}, {{1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1}}},
      {{7, 0}, {10, 3}, {{7, 0}, {8, 1}, {9, 2}, {10, 3}}},
  };
  for (const Case& c : cases) {
    Canvas canvas(12, 6);
    drawLine(canvas.target, c.a, c.b, 0xFFFFFF);
    EXPECT_EQ(canvas.set(), c.expected) << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
  }
}

TEST(ScreenPrimitives, EveryShortLineFollowsTheSteppingRule) {
  // The stepper takes short cuts for level, upright and diagonal lines; every
  // line between two points of a 9 × 9 square must still give the pixels of
  // the plain rule: the longer axis in whole steps, the other from its start
  // + 0.5 by the 16.16 slope truncated toward zero.
  for (int a = 0; a < 81; ++a)
    for (int b = 0; b < 81; ++b) {
      const int x0 = a % 9, y0 = a / 9, x1 = b % 9, y1 = b / 9;
      Pixels expected;
      const int dx = x1 - x0, dy = y1 - y0, n = std::max(std::abs(dx), std::abs(dy));
      if (n == 0) expected.insert({x0, y0});
      for (int i = 0; i <= n && n > 0; ++i) {
        if (std::abs(dx) >= std::abs(dy)) {
          const std::int64_t slope = (std::int64_t{dy} * 65536) / n;
          expected.insert({x0 + i * (dx > 0 ? 1 : -1),
                           static_cast<int>((std::int64_t{y0} * 65536 + 32768 + i * slope) >> 16)});
        } else {
          const std::int64_t slope = (std::int64_t{dx} * 65536) / n;
          expected.insert({static_cast<int>((std::int64_t{x0} * 65536 + 32768 + i * slope) >> 16),
                           y0 + i * (dy > 0 ? 1 : -1)});
        }
      }
      Canvas canvas(9, 9);
      drawLine(canvas.target, {x0, y0}, {x1, y1}, 0xFFFFFF);
      ASSERT_EQ(canvas.set(), expected) << x0 << "," << y0 << " - " << x1 << "," << y1;
    }
}

TEST(ScreenPrimitives, ClippedLineIsSteppedFromItsClippedEnd) {
  Canvas canvas(10, 10);
  // Clipped to (0, 5)-(8, 9), then stepped from (0, 5.5) by half a row.
  drawLine(canvas.target, {-10, 0}, {10, 10}, 0xFFFFFF);
  const Pixels expected = {{0, 5}, {1, 6}, {2, 6}, {3, 7}, {4, 7}, {5, 8}, {6, 8}, {7, 9}, {8, 9}};
  EXPECT_EQ(canvas.set(), expected);
}

TEST(ScreenPrimitives, DashedLineSwitchesColourEveryElevenPixels) {
  Canvas canvas(30, 1);
  drawDashedLine(canvas.target, {0, 0}, {29, 0}, 0x111111, 0x222222);
  for (int x = 0; x < 30; ++x)
    EXPECT_EQ(canvas.target.pixel(x, 0), (x / 11) % 2 == 0 ? 0x111111u : 0x222222u) << x;
}

TEST(ScreenPrimitives, NoLineWritesOutsideTheBuffer) {
  // The target is a window inside a larger guarded block; every guard pixel
  // must stay untouched whatever the lines.
  constexpr int kW = 37, kH = 23, kGuard = 4, kPitch = kW + 2 * kGuard;
  std::vector<std::uint32_t> block(static_cast<std::size_t>(kPitch) * (kH + 2 * kGuard), 0xABCDEFu);
  RenderTarget target;
  target.attach(block.data() + kGuard * kPitch + kGuard, kW, kH, kPitch);
  std::mt19937_64 random(7);
  const std::int64_t ranges[] = {50, 5000, 1000000000000000};
  for (std::int64_t range : ranges) {
    std::uniform_int_distribution<std::int64_t> coord(-range, range);
    for (int i = 0; i < 20000; ++i) {
      const ScreenPoint a{coord(random), coord(random)}, b{coord(random), coord(random)};
      if (i % 2)
        drawLine(target, a, b, 0x123456);
      else
        drawDashedLine(target, a, b, 0x123456, 0x654321);
    }
  }
  for (int y = 0; y < kH + 2 * kGuard; ++y)
    for (int x = 0; x < kPitch; ++x) {
      const bool inside = x >= kGuard && x < kGuard + kW && y >= kGuard && y < kGuard + kH;
      if (!inside) {
        ASSERT_EQ(block[static_cast<std::size_t>(y) * kPitch + x], 0xABCDEFu) << x << "," << y;
      }
    }
}

} // namespace
} // namespace kav::mapview
