/*
 * Attaches the target to a caller's buffer, fills it, and draws clipped lines. clipLine trims both
 * ends into the buffer so the steppers, which index rows without bounds checks, only touch valid
 * pixels. drawClippedLine hands the clipped ends to stepInside; drawDashedLine uses the local
 * stepper to pick a colour per step.
 */
#include "mapview/render_target.h"

#include <algorithm>
#include <cstdlib>

namespace kav::mapview {

void RenderTarget::attach(std::uint32_t* pixels, int width, int height, int pitch,
                          std::uint32_t* zbuffer) {
  // Both tables are cleared first, so a rejected attach leaves the target detached with zero size.
  m_rows.clear();
  m_zrows.clear();
  if (!pixels || width <= 0 || height <= 0 || pitch < width) {
    m_width = m_height = 0;
    return;
  }
  m_width = width;
  m_height = height;
  m_rows.resize(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    m_rows[static_cast<std::size_t>(y)] = pixels + static_cast<std::size_t>(y) * pitch;
  if (zbuffer) {
    m_zrows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
      m_zrows[static_cast<std::size_t>(y)] = zbuffer + static_cast<std::size_t>(y) * pitch;
  }
}

void RenderTarget::fill(std::uint32_t colour) {
  for (int y = 0; y < m_height; ++y) std::fill_n(row(y), m_width, colour);
}

int outcode(std::int64_t x, std::int64_t y, int width, int height) {
  int code = 0;
  // X and y are tested separately, so a point beyond a corner carries two bits.
  if (x < 0)
    code |= kOutLeft;
  else if (x > width - 1)
    code |= kOutRight;
  if (y < 0)
    code |= kOutAbove;
  else if (y > height - 1)
    code |= kOutBelow;
  return code;
}

namespace {

// a + (b - a) * num / den, truncating toward zero; the product is taken in 128
// bits because screen points far outside reach 10^15.
std::int64_t along(std::int64_t a, std::int64_t b, std::int64_t num, std::int64_t den) {
  const __int128 q = static_cast<__int128>(b - a) * num / den;
  return a + static_cast<std::int64_t>(q);
}

} // namespace

bool clipLine(ScreenPoint& a, ScreenPoint& b, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const std::int64_t right = width - 1, bottom = height - 1;
  int codeA = outcode(a.x, a.y, width, height);
  int codeB = outcode(b.x, b.y, width, height);
  // Each pass puts one end on an edge line; the crossing stays within the
  // line's box, so a few passes settle it. The bound only guards the loop.
  for (int pass = 0; pass < 8; ++pass) {
    if ((codeA | codeB) == 0) return true;
    if ((codeA & codeB) != 0) return false;
    // Only an outside end is moved; when both ends are outside, a is moved first.
    ScreenPoint& p = codeA != 0 ? a : b;
    const ScreenPoint& q = codeA != 0 ? b : a;
    const int code = codeA != 0 ? codeA : codeB;
    ScreenPoint n;
    if (code & kOutLeft) {
      // Example, width 100: a (-50, 10), b (50, 20) gives y = 10 + 10 * 50 / 100 = 15, so a
      // becomes (0, 15).
      n = {0, along(p.y, q.y, 0 - p.x, q.x - p.x)};
    } else if (code & kOutRight) {
      n = {right, along(p.y, q.y, right - p.x, q.x - p.x)};
    } else if (code & kOutAbove) {
      n = {along(p.x, q.x, 0 - p.y, q.y - p.y), 0};
    } else {
      n = {along(p.x, q.x, bottom - p.y, q.y - p.y), bottom};
    }
    // The code is worked out again because moving onto one edge line can still leave the point
    // beyond another edge.
    p = n;
    (codeA != 0 ? codeA : codeB) = outcode(p.x, p.y, width, height);
  }
  return (codeA | codeB) == 0;
}

namespace {

template <class ColourOf>
void stepLine(RenderTarget& target, ScreenPoint a, ScreenPoint b, ColourOf colourOf) {
  if (!clipLine(a, b, target.width(), target.height())) return;
  const int x0 = static_cast<int>(a.x), y0 = static_cast<int>(a.y);
  const int dx = static_cast<int>(b.x - a.x), dy = static_cast<int>(b.y - a.y);
  // A zero-length line sets one pixel with the first step's colour.
  if (dx == 0 && dy == 0) {
    target.row(y0)[x0] = colourOf(0);
    return;
  }
  if (std::abs(dx) >= std::abs(dy)) {
    const int n = std::abs(dx), sx = dx > 0 ? 1 : -1;
    const std::int64_t slope = (static_cast<std::int64_t>(dy) << 16) / n;
    // The minor coordinate starts half a pixel in, so the shift rounds to the nearest row.
    std::int64_t y = (static_cast<std::int64_t>(y0) << 16) + 0x8000;
    // The step number i goes to colourOf; for dashes, steps 0 to 10 take colour1 and steps 11 to
    // 21 take colour2.
    for (int i = 0, x = x0; i <= n; ++i, x += sx, y += slope)
      target.row(static_cast<int>(y >> 16))[x] = colourOf(i);
  } else {
    const int n = std::abs(dy), sy = dy > 0 ? 1 : -1;
    const std::int64_t slope = (static_cast<std::int64_t>(dx) << 16) / n;
    std::int64_t x = (static_cast<std::int64_t>(x0) << 16) + 0x8000;
    for (int i = 0, y = y0; i <= n; ++i, y += sy, x += slope)
      target.row(y)[x >> 16] = colourOf(i);
  }
}

} // namespace

void drawClippedLine(RenderTarget& target, ScreenPoint a, ScreenPoint b, std::uint32_t colour) {
  if (!clipLine(a, b, target.width(), target.height())) return;
  // After clipping, both ends are inside, as stepInside requires.
  stepInside(target, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
             static_cast<int>(b.y), colour);
}

void drawDashedLine(RenderTarget& target, ScreenPoint a, ScreenPoint b, std::uint32_t colour1,
                    std::uint32_t colour2) {
  stepLine(target, a, b,
           [=](int i) { return (i / kDashLength) % 2 == 0 ? colour1 : colour2; });
}

} // namespace kav::mapview
