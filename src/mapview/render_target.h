#pragma once
// The map renderer's target and its screen primitives.
//
// The target is the map bitmap (32-bit 0x00RRGGBB pixels, top row first) with a
// table of row starts, and the z-buffer with its own row table. The map
// primitives write pixels only; the z-buffer is kept for the 3D drawing.
//
// Lines are clipped against the whole buffer with the outcode method and drawn
// with a 16.16 stepper, so nothing is ever written outside the buffer whatever
// the end points are.

#include <cstdint>
#include <vector>

namespace kav::mapview {

// Outcode bits of a point against the buffer rectangle (0, 0)-(W-1, H-1).
inline constexpr int kOutLeft = 8;
inline constexpr int kOutRight = 4;
inline constexpr int kOutAbove = 2;
inline constexpr int kOutBelow = 1;

// A point in screen pixels. Far outside points are allowed: a world point at
// the highest zoom lands billions of pixels away.
struct ScreenPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The clip rectangle the target keeps (the primitives clip to the whole buffer).
struct ClipRect {
  int left = 0, top = 0, right = 1023, bottom = 767;
};

class RenderTarget {
 public:
  RenderTarget() = default;
  // Points the target at a pixel buffer (`pitch` pixels per row, at least
  // `width`) and an optional z-buffer of the same shape; both stay owned by
  // the caller. A null pixel buffer or an empty size detaches.
  void attach(std::uint32_t* pixels, int width, int height, int pitch,
              std::uint32_t* zbuffer = nullptr);
  void detach() { attach(nullptr, 0, 0, 0); }

  bool attached() const { return !m_rows.empty(); }
  int width() const { return m_width; }
  int height() const { return m_height; }
  std::uint32_t* row(int y) { return m_rows[static_cast<std::size_t>(y)]; }
  const std::uint32_t* row(int y) const { return m_rows[static_cast<std::size_t>(y)]; }
  std::uint32_t* zrow(int y) { return m_zrows.empty() ? nullptr : m_zrows[static_cast<std::size_t>(y)]; }
  ClipRect& clip() { return m_clip; }

  bool inside(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && x < m_width && y < m_height;
  }
  // Sets one pixel; points outside the buffer are ignored.
  void setPixel(std::int64_t x, std::int64_t y, std::uint32_t colour) {
    if (inside(x, y)) row(static_cast<int>(y))[x] = colour;
  }
  std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
  void fill(std::uint32_t colour);

 private:
  int m_width = 0, m_height = 0;
  std::vector<std::uint32_t*> m_rows;
  std::vector<std::uint32_t*> m_zrows;
  ClipRect m_clip;
};

// The outcode of (x, y) against a buffer of width × height.
int outcode(std::int64_t x, std::int64_t y, int width, int height);

// Clips the line a-b to the buffer rectangle; false when nothing of it is left
// (a common outside bit, or the clipped line misses the rectangle). Crossings
// are computed with integer arithmetic, left and right edges before top and
// bottom, truncating toward zero.
bool clipLine(ScreenPoint& a, ScreenPoint& b, int width, int height);

// A line whose ends are both inside the buffer, stepped as drawLine does. The
// slope's division is left out where the slope is known (level, upright and
// diagonal lines: many of the short lines of symbols).
inline void stepInside(RenderTarget& target, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  // Ends at most a pixel apart set just the ends (most lines of a far zoom).
  if (adx <= 1 && ady <= 1) {
    target.row(y0)[x0] = colour;
    target.row(y1)[x1] = colour;
    return;
  }
  // The slope in 32 bits where it fits: the same quotient, a cheaper division.
  auto slopeOf = [](int d, int n) -> std::int64_t {
    if (n < 32768) return (d * 65536) / n;
    return (static_cast<std::int64_t>(d) << 16) / n;
  };
  if (adx >= ady) {
    const int sx = dx > 0 ? 1 : -1;
    if (dy == 0) {
      std::uint32_t* row = target.row(y0);
      for (int i = 0, x = x0; i <= adx; ++i, x += sx) row[x] = colour;
      return;
    }
    const std::int64_t slope = adx == ady ? (dy > 0 ? 65536 : -65536) : slopeOf(dy, adx);
    std::int64_t y = (static_cast<std::int64_t>(y0) << 16) + 0x8000;
    for (int i = 0, x = x0; i <= adx; ++i, x += sx, y += slope)
      target.row(static_cast<int>(y >> 16))[x] = colour;
  } else {
    const int sy = dy > 0 ? 1 : -1;
    if (dx == 0) {
      for (int i = 0, y = y0; i <= ady; ++i, y += sy) target.row(y)[x0] = colour;
      return;
    }
    const std::int64_t slope = slopeOf(dx, ady);
    std::int64_t x = (static_cast<std::int64_t>(x0) << 16) + 0x8000;
    for (int i = 0, y = y0; i <= ady; ++i, y += sy, x += slope) target.row(y)[x >> 16] = colour;
  }
}

void drawClippedLine(RenderTarget& target, ScreenPoint a, ScreenPoint b, std::uint32_t colour);

// A screen line: clipped, then the longer axis stepped one pixel at a time with
// the other coordinate carried in 16.16 fixed point from its start value + 0.5.
// A line of one point sets that pixel.
inline void drawLine(RenderTarget& target, ScreenPoint a, ScreenPoint b, std::uint32_t colour) {
  if (target.inside(a.x, a.y) && target.inside(b.x, b.y))
    stepInside(target, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
               static_cast<int>(b.y), colour);
  else
    drawClippedLine(target, a, b, colour);
}
// The same, switching between the two colours after every 11 pixels.
void drawDashedLine(RenderTarget& target, ScreenPoint a, ScreenPoint b, std::uint32_t colour1,
                    std::uint32_t colour2);

inline constexpr int kDashLength = 11;

} // namespace kav::mapview
