#include "mapview/map_painter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "gamedata/maptile.h"
#include "mapview/palette.h"
#include "mapview/view_flags.h"
#include "mission/document.h"
#include "mission/item_catalog.h"

namespace kav::mapview {
namespace {

// cos and sin of whole degrees (times the map's degree factor), from a table
// over the angles the symbols reach; any other angle is computed.
struct Trig {
  double c, s;
};

constexpr int kTrigRange = 1440;

std::vector<Trig> trigTable() {
  std::vector<Trig> t(2 * kTrigRange + 1);
  for (int d = -kTrigRange; d <= kTrigRange; ++d) {
    const double a = d * kDegreeFactor;
    t[static_cast<std::size_t>(d + kTrigRange)] = {std::cos(a), std::sin(a)};
  }
  return t;
}

// Built once when the program starts, so a lookup needs no guard.
const std::vector<Trig> kTrigTable = trigTable();

inline Trig trigOfDegrees(std::int64_t degrees) {
  if (degrees >= -kTrigRange && degrees <= kTrigRange)
    return kTrigTable[static_cast<std::size_t>(degrees + kTrigRange)];
  const double a = static_cast<double>(degrees) * kDegreeFactor;
  return {std::cos(a), std::sin(a)};
}

// The same values laid out by the last digit of the angle, so that the
// 10-degree steps of a cone read neighbouring entries.
constexpr int kTensColumns = 2 * kTrigRange / 10 + 1;

std::vector<Trig> trigTableByTens() {
  std::vector<Trig> t(10 * kTensColumns);
  for (int e = 0; e <= 2 * kTrigRange; ++e)
    t[static_cast<std::size_t>(e % 10 * kTensColumns + e / 10)] = kTrigTable[static_cast<std::size_t>(e)];
  return t;
}

const std::vector<Trig> kTrigByTens = trigTableByTens();

// The entry of `degrees` (within the table's range); the next entry is 10
// degrees on.
inline const Trig* tensFrom(std::int64_t degrees) {
  const auto e = static_cast<std::size_t>(degrees + kTrigRange);
  return &kTrigByTens[e % 10 * kTensColumns + e / 10];
}

Trig trigOf(double degrees) {
  if (degrees == std::floor(degrees) && std::fabs(degrees) <= kTrigRange)
    return trigOfDegrees(static_cast<std::int64_t>(degrees));
  const double a = degrees * kDegreeFactor;
  return {std::cos(a), std::sin(a)};
}

MapPoint mapPoint(double x, double y) {
  return {static_cast<float>(x), static_cast<float>(y)};
}

constexpr double kDiamond[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
constexpr double kBaseSquare[][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
constexpr double kSpeakerBox[][2] = {{-1, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {-1, -0.5}, {-1, 0.5}};
constexpr double kSpeakerHorn[][2] = {{-0.5, 0.5}, {1, 1.45}, {1, -1.45}, {-0.5, -0.5}};
constexpr double kStartTriangle[][2] = {{1, 0}, {-0.866, 1}, {-0.866, -1}, {1, 0}};
constexpr double kRangeMarkerSize = 0.5468;
constexpr double kTileOutlineHalf = 7.6;
constexpr double kConeRadiusMetres = 8.0;
constexpr std::int32_t kMapTileSize = 4096; // map units: 16 metres
constexpr std::int32_t kMarkerSize = 512;   // map units: 2 metres

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}
bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A small square of pixels as the bits of a mask (bit y × side + x), for
// symbols and models of a few pixels: the pixels of their lines are gathered
// in the mask and written once.
template <int kSide>
struct CellBox {
  static constexpr int kCells = kSide * kSide;
  using Mask = std::conditional_t<(kCells > 32), std::uint64_t, std::uint32_t>;
  using Lines = std::array<Mask, static_cast<std::size_t>(kCells * kCells)>;

  // The cells the stepper sets on a line from cell a to cell b (at a × cells
  // + b), taken from the stepper itself on a box-sized target.
  static const Lines& lines() {
    static const Lines kLines = [] {
      Lines table{};
      std::uint32_t box[kCells];
      RenderTarget target;
      target.attach(box, kSide, kSide, kSide);
      for (int a = 0; a < kCells; ++a)
        for (int b = 0; b < kCells; ++b) {
          std::fill(std::begin(box), std::end(box), 0u);
          stepInside(target, a % kSide, a / kSide, b % kSide, b / kSide, 1u);
          Mask bits = 0;
          for (int c = 0; c < kCells; ++c)
            if (box[c]) bits |= Mask{1} << c;
          table[static_cast<std::size_t>(a * kCells + b)] = bits;
        }
      return table;
    }();
    return kLines;
  }
  // Whether the pixels (x0, y0)..(x1, y1) fit a box at (x0, y0) that lies
  // inside the buffer.
  static bool fits(const RenderTarget& target, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                   std::int64_t y1) {
    return x1 - x0 < kSide && y1 - y0 < kSide && target.inside(x0, y0) &&
           target.inside(x0 + kSide - 1, y0 + kSide - 1);
  }
  // Sets the cells of `mask` in the box whose top left pixel is (x, y).
  static void write(RenderTarget& target, Mask mask, std::int64_t x, std::int64_t y,
                    std::uint32_t colour) {
    for (; mask != 0; mask &= mask - 1) {
      const int cell = std::countr_zero(mask);
      target.row(static_cast<int>(y) + cell / kSide)[x + cell % kSide] = colour;
    }
  }
};

// Wireframes gather their many edges in 4 × 4 pixels; circles and cones,
// whose points are few, in 8 × 8.
using WireCells = CellBox<4>;
using ShapeCells = CellBox<8>;

// Where a circle or cone of `reach` map units about `centre` falls on the
// screen. Each of its points is centre + reach × (cos, sin) with |cos|, |sin|
// at most 1, and every step to a pixel keeps the order of its input, so the
// pixels of the square's corners bound the shape's pixels.
enum class ShapeSize { Large, OnePixel, FewPixels };

ShapeSize shapeSize(const MapFrame& f, const RenderTarget& target, MapPoint centre, double reach,
                    ScreenPoint& corner) {
  const double r = std::fabs(reach);
  if (!std::isfinite(r)) return ShapeSize::Large;
  corner = f.toScreen(mapPoint(centre.x - r, centre.y + r));
  const ScreenPoint far = f.toScreen(mapPoint(centre.x + r, centre.y - r));
  if (corner == far) return ShapeSize::OnePixel;
  if (ShapeCells::fits(target, corner.x, corner.y, far.x, far.y)) return ShapeSize::FewPixels;
  return ShapeSize::Large;
}

// The lines of a few-pixel shape gathered as cells of its box (top left
// pixel `corner`), the box inside the buffer.
class CellChain {
 public:
  CellChain(const MapFrame& f, ScreenPoint corner) : m_f(f), m_corner(corner) {}
  // The cell of a map point known to fall in the box: the screen transform,
  // whose products are small here, so 32 bits hold their truncation.
  unsigned cellOf(MapPoint p) {
    const std::int64_t x = m_f.halfWidth + static_cast<std::int32_t>(m_f.scale * (p.x - m_f.cx)) - m_corner.x;
    const std::int64_t y = m_f.halfHeight - static_cast<std::int32_t>(m_f.scale * (p.y - m_f.cy)) - m_corner.y;
    // Never expected; should a point fall outside all the same, the shape is
    // drawn line by line instead.
    if (x < 0 || x >= 8 || y < 0 || y >= 8) {
      m_outside = true;
      return 0;
    }
    return static_cast<unsigned>(y * 8 + x);
  }
  bool complete() const { return !m_outside; }
  void line(unsigned from, unsigned to) { m_mask |= m_lines[from * ShapeCells::kCells + to]; }
  void write(RenderTarget& target, std::uint32_t colour) const {
    ShapeCells::write(target, m_mask, m_corner.x, m_corner.y, colour);
  }

 private:
  const MapFrame& m_f;
  ScreenPoint m_corner;
  const ShapeCells::Lines& m_lines = ShapeCells::lines();
  ShapeCells::Mask m_mask = 0;
  bool m_outside = false;
};

} // namespace

SymbolFrame SymbolFrame::of(MapPoint origin, std::int64_t headingDegrees) {
  SymbolFrame f;
  f.origin = origin;
  f.thetaDegrees = static_cast<double>(90 - headingDegrees);
  const Trig t = trigOfDegrees(90 - headingDegrees);
  f.cosT = t.c;
  f.sinT = t.s;
  return f;
}

MapPoint SymbolFrame::at(double u, double v) const {
  return mapPoint(origin.x + 256.0 * (u * cosT - v * sinT), origin.y + 256.0 * (u * sinT + v * cosT));
}

// --- world lines ---

void MapPainter::worldLine(MapPoint a, MapPoint b, std::uint32_t colour) {
  drawLine(m_target, m_frame.toScreen(a), m_frame.toScreen(b), colour);
}

void MapPainter::dashedWorldLine(MapPoint a, MapPoint b, std::uint32_t colour1,
                                 std::uint32_t colour2) {
  drawDashedLine(m_target, m_frame.toScreen(a), m_frame.toScreen(b), colour1, colour2);
}

void MapPainter::arrowhead(MapPoint from, MapPoint to, float size, std::uint32_t colour) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  // atan(dy/dx), turned half round when dx is negative; a link between two
  // items on the same spot points east rather than nowhere.
  double direction = 0.0;
  if (dx != 0.0f)
    direction = std::atan(static_cast<double>(dy / dx)) + (dx < 0.0f ? 3.14159 : 0.0);
  else if (dy != 0.0f)
    direction = dy > 0.0f ? 1.5707963267948966 : -1.5707963267948966;
  const double c = std::cos(direction), s = std::sin(direction);
  auto corner = [&](double u, double v) {
    return mapPoint(to.x + u * c - v * s, to.y + u * s + v * c);
  };
  const MapPoint left = corner(-size, size / 2.0), right = corner(-size, -size / 2.0);
  worldLine(to, left, colour);
  worldLine(left, right, colour);
  worldLine(right, to, colour);
}

// --- symbols ---

void MapPainter::polyline(const SymbolFrame& f, const double (*points)[2], int count, double k,
                          std::uint32_t colour) {
  LineChain chain(m_target, screen(f.at(points[0][0] * k, points[0][1] * k)), colour);
  for (int i = 1; i < count; ++i) chain.to(screen(f.at(points[i][0] * k, points[i][1] * k)));
}

void MapPainter::headingTick(const SymbolFrame& f, double k, std::uint32_t colour) {
  worldLine(f.at(0, 0), f.at(1.3 * k, 0), colour);
}

void MapPainter::cross(const SymbolFrame& f, double k, std::uint32_t colour) {
  worldLine(f.at(-k, -k), f.at(k, k), colour);
  worldLine(f.at(-k, k), f.at(k, -k), colour);
  headingTick(f, k, colour);
}

void MapPainter::diamond(const SymbolFrame& f, double k, std::uint32_t colour, int coneDegrees) {
  polyline(f, kDiamond, 5, k, colour);
  headingTick(f, k, colour);
  if (coneDegrees != 0) cone(f, coneDegrees, 256.0 * kConeRadiusMetres * k, colour);
}

void MapPainter::baseSquare(const SymbolFrame& f, std::uint32_t colour) {
  polyline(f, kBaseSquare, 5, 1.0, colour);
  headingTick(f, 1.0, colour);
}

void MapPainter::speaker(const SymbolFrame& f, std::uint32_t colour) {
  polyline(f, kSpeakerBox, 5, 1.0, colour);
  polyline(f, kSpeakerHorn, 4, 1.0, colour);
  headingTick(f, 1.0, colour);
}

void MapPainter::startTriangle(const SymbolFrame& f, std::uint32_t colour) {
  polyline(f, kStartTriangle, 4, 1.0, colour);
  headingTick(f, 1.0, colour);
}

void MapPainter::nullCircle(const SymbolFrame& f, std::uint32_t colour) {
  circle(f.origin, 0.8, colour);
  headingTick(f, 1.0, colour);
}

void MapPainter::circle(MapPoint centre, double radiusMetres, std::uint32_t colour) {
  // cos and sin of 0, 10, ..., 350 degrees.
  static const auto kSteps = [] {
    std::array<Trig, 36> steps;
    for (int i = 0; i < 36; ++i) steps[static_cast<std::size_t>(i)] = trigOfDegrees(10 * i);
    return steps;
  }();
  const double r = 256.0 * radiusMetres;
  auto at = [&](const Trig& t) { return mapPoint(centre.x + r * t.c, centre.y + r * t.s); };
  ScreenPoint corner;
  switch (shapeSize(m_frame, m_target, centre, r, corner)) {
  case ShapeSize::OnePixel:
    // Every chord is that one pixel.
    m_target.setPixel(corner.x, corner.y, colour);
    return;
  case ShapeSize::FewPixels: {
    CellChain cells(m_frame, corner);
    const unsigned first = cells.cellOf(at(kSteps[0]));
    unsigned last = first;
    for (std::size_t i = 1; i < kSteps.size(); ++i) {
      const unsigned next = cells.cellOf(at(kSteps[i]));
      cells.line(last, next);
      last = next;
    }
    cells.line(last, first);
    if (!cells.complete()) break;
    cells.write(m_target, colour);
    return;
  }
  case ShapeSize::Large: break;
  }
  const ScreenPoint first = screen(at(kSteps[0]));
  LineChain chain(m_target, first, colour);
  for (std::size_t i = 1; i < kSteps.size(); ++i) chain.to(screen(at(kSteps[i])));
  chain.to(first);
}

void MapPainter::cone(const SymbolFrame& f, double opening, double radius, std::uint32_t colour) {
  if (opening == 0.0) return;
  const double first = f.thetaDegrees - opening / 2.0, last = f.thetaDegrees + opening / 2.0;
  auto at = [&](const Trig& t) {
    return mapPoint(f.origin.x + radius * t.c, f.origin.y + radius * t.s);
  };
  // The arc's points in order, the first and last edge included.
  auto arc = [&](auto&& visit) {
    visit(at(trigOf(first)));
    // A negative opening has no steps: its two edges only.
    if (first == std::floor(first) && std::fabs(first) < 1e9 && std::fabs(last) < 1e9) {
      // Whole degrees (every heading and opening the map draws): from the table.
      const std::int64_t a0 = static_cast<std::int64_t>(first);
      if (a0 >= -kTrigRange && last <= kTrigRange) {
        if (static_cast<double>(a0 + 10) < last) {
          const Trig* t = tensFrom(a0 + 10);
          for (std::int64_t a = a0 + 10; static_cast<double>(a) < last; a += 10, ++t) visit(at(*t));
        }
      } else {
        for (std::int64_t a = a0 + 10; static_cast<double>(a) < last; a += 10)
          visit(at(trigOfDegrees(a)));
      }
    } else {
      for (double a = first + 10.0; a < last; a += 10.0) visit(at(trigOf(a)));
    }
    visit(at(trigOf(last)));
  };
  ScreenPoint corner;
  switch (shapeSize(m_frame, m_target, f.origin, radius, corner)) {
  case ShapeSize::OnePixel:
    // Every line is that one pixel.
    m_target.setPixel(corner.x, corner.y, colour);
    return;
  case ShapeSize::FewPixels: {
    CellChain cells(m_frame, corner);
    const unsigned centre = cells.cellOf(f.origin);
    unsigned previous = centre;
    arc([&](MapPoint p) {
      const unsigned next = cells.cellOf(p);
      cells.line(previous, next);
      previous = next;
    });
    cells.line(centre, previous);
    if (!cells.complete()) break;
    cells.write(m_target, colour);
    return;
  }
  case ShapeSize::Large: break;
  }
  const ScreenPoint centre = screen(f.origin);
  LineChain chain(m_target, centre, colour);
  ScreenPoint end = centre;
  arc([&](MapPoint p) {
    end = screen(p);
    chain.to(end);
  });
  drawLine(m_target, centre, end, colour);
}

void MapPainter::rangeMarker(const SymbolFrame& f, double radiusMetres, std::uint32_t colour) {
  polyline(f, kDiamond, 5, kRangeMarkerSize, colour);
  headingTick(f, kRangeMarkerSize, colour);
  cone(f, 360.0, 256.0 * radiusMetres, colour);
}

void MapPainter::ruler(const SymbolFrame& f, double length, std::uint32_t colour) {
  // A ruler of no length has nothing to show.
  if (length == 0.0) return;
  const double h = length / 2.0, tick = 0.05 * length;
  dashedWorldLine(f.at(-h, 0), f.at(h, 0), colour, kRed);
  dashedWorldLine(f.at(-h, tick), f.at(-h, -tick), colour, kRed);
  dashedWorldLine(f.at(h, tick), f.at(h, -tick), colour, kRed);
}

void MapPainter::tileOutline(MapPoint centre, std::uint32_t colour) {
  const float d = static_cast<float>(256.0 * kTileOutlineHalf);
  const MapPoint a{centre.x + d, centre.y + d}, b{centre.x - d, centre.y + d},
      c{centre.x - d, centre.y - d}, e{centre.x + d, centre.y - d};
  worldLine(a, b, colour);
  worldLine(b, c, colour);
  worldLine(c, e, colour);
  worldLine(e, a, colour);
}

// --- tile pictures ---

void MapPainter::tilePicture(int picture, int code, std::int32_t x, std::int32_t y) {
  if (!m_scene.tiles) return;
  const std::uint32_t* texels = m_scene.tiles->picture(picture);
  if (!texels) return;
  const MapFrame& f = m_frame;
  const double s = f.scale;
  // The square in map units: columns [left, left + 4096), rows (top − 4096, top].
  const double left = static_cast<double>(x >> 8) - kMapTileSize / 2;
  const double top = static_cast<double>(y >> 8) + kMapTileSize / 2;
  // The pixels whose centre line falls inside: pixel c shows the map point
  // cx + (c − W/2) / s, pixel r the point cy − (r − H/2) / s.
  auto columnOf = [&](double mapX) { return f.halfWidth + (mapX - f.cx) * s; };
  auto rowOf = [&](double mapY) { return f.halfHeight - (mapY - f.cy) * s; };
  const double c0 = std::max(0.0, std::floor(columnOf(left)) - 1);
  const double c1 = std::min(f.width - 1.0, std::ceil(columnOf(left + kMapTileSize)) + 1);
  const double r0 = std::max(0.0, std::floor(rowOf(top)) - 1);
  const double r1 = std::min(f.height - 1.0, std::ceil(rowOf(top - kMapTileSize)) + 1);
  if (c0 > c1 || r0 > r1) return;
  const int cFirst = static_cast<int>(c0), cLast = static_cast<int>(c1);
  const int rFirst = static_cast<int>(r0), rLast = static_cast<int>(r1);

  // Texel u (across) and v (down) of every column and row; -1 outside.
  constexpr int kLast = gamedata::kTileSize - 1;
  const bool flipH = code & 1, flipV = code & 2, turn = code & 4;
  std::vector<int> colPart(static_cast<std::size_t>(cLast - cFirst + 1), -1);
  std::vector<int> rowPart(static_cast<std::size_t>(rLast - rFirst + 1), -1);
  for (int c = cFirst; c <= cLast; ++c) {
    const double mapX = f.cx + (c - f.halfWidth) / s;
    const double u = std::floor((mapX - left) / 64.0);
    if (u < 0 || u > kLast) continue;
    int u1 = static_cast<int>(u);
    if (flipH) u1 = kLast - u1;
    // Turned a quarter clockwise, display column u shows source row 63 − u.
    colPart[static_cast<std::size_t>(c - cFirst)] = turn ? (kLast - u1) * gamedata::kTileSize : u1;
  }
  for (int r = rFirst; r <= rLast; ++r) {
    const double mapY = f.cy - (r - f.halfHeight) / s;
    const double v = std::floor((top - mapY) / 64.0);
    if (v < 0 || v > kLast) continue;
    int v1 = static_cast<int>(v);
    if (flipV) v1 = kLast - v1;
    rowPart[static_cast<std::size_t>(r - rFirst)] = turn ? v1 : v1 * gamedata::kTileSize;
  }
  for (int r = rFirst; r <= rLast; ++r) {
    const int rp = rowPart[static_cast<std::size_t>(r - rFirst)];
    if (rp < 0) continue;
    std::uint32_t* out = m_target.row(r);
    for (int c = cFirst; c <= cLast; ++c) {
      const int cp = colPart[static_cast<std::size_t>(c - cFirst)];
      if (cp < 0) continue;
      const std::uint32_t texel = texels[rp + cp];
      if (texel >> 24) out[c] = texel & 0xFFFFFFu;
    }
  }
}

// --- items ---

std::uint32_t MapPainter::itemColour(const mission::MissionDocument& document,
                                     const mission::Item& item, DrawMode mode) const {
  if (mode != DrawMode::Normal) return kYellow;
  switch (m_scene.view->viewBy) {
  case 2: {
    if (item.layer < 0 || item.layer >= mission::kLayerSlots) return kWhite;
    return paletteColour(document.layers[static_cast<std::size_t>(item.layer)].color);
  }
  case 1: {
    static constexpr std::uint32_t kTeams[] = {0x00FF00, 0x0000FF, 0xFF0000, 0xA07B00, 0x8F8FFF};
    if (item.team >= 0 && item.team < 5) return kTeams[item.team];
    return 0xFFFFFFFFu;
  }
  default: {
    static constexpr std::uint32_t kClasses[] = {0x8F8F8F, 0xFF0000, 0x8F8F8F, 0x00FF00,
                                                 0x00FFFF, 0x8F8F8F, 0x00FFFF, 0x009186,
                                                 0x8F8F8F, 0x8F8F8F, 0x8F008F};
    if (item.item_class >= 0 && item.item_class <= 10) return kClasses[item.item_class];
    return 0xFFFFFFFFu;
  }
  }
}

int levelOfDetail(double r, int levels) {
  if (r > 150.0) return 0;
  const int middle = levels < 2 ? 0 : 1;
  if (r > 80.0) return middle;
  return levels > 2 ? 2 : middle;
}

void itemTransform(std::int32_t scale, std::int64_t heading, std::int64_t pitch,
                   std::int64_t roll, const std::int32_t (&position)[3], std::int32_t dx,
                   std::int32_t dy, double (&m)[4][2]) {
  const double k = scale == 0 ? 1.0 : scale / 65536.0;
  const Trig z = trigOfDegrees(-heading), x = trigOfDegrees(pitch), y = trigOfDegrees(roll);
  // Rows of Ry(roll) · Rx(pitch) · Rz(−heading); only the x and y columns count.
  const double ry[3][3] = {{y.c, 0, -y.s}, {0, 1, 0}, {y.s, 0, y.c}};
  const double rx[3][3] = {{1, 0, 0}, {0, x.c, x.s}, {0, -x.s, x.c}};
  const double rz[3][3] = {{z.c, z.s, 0}, {-z.s, z.c, 0}, {0, 0, 1}};
  double yx[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int n = 0; n < 3; ++n) yx[i][j] += ry[i][n] * rx[n][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      double sum = 0;
      for (int n = 0; n < 3; ++n) sum += yx[i][n] * rz[n][j];
      m[i][j] = 256.0 * k * sum;
    }
  m[3][0] = 256.0 * ((static_cast<double>(position[0]) + dx) / 65536.0);
  m[3][1] = 256.0 * ((static_cast<double>(position[1]) + dy) / 65536.0);
}

void MapPainter::edge(std::size_t a, std::size_t b, bool skipPoint, std::uint32_t colour) {
  const MapPoint& p = m_mapPoints[a];
  const MapPoint& q = m_mapPoints[b];
  if (skipPoint && p.x == q.x && p.y == q.y) return;
  drawLine(m_target, m_screenPoints[a], m_screenPoints[b], colour);
}

// Every edge a level draws, in drawing order: a list triangle's three sides
// (skipped where both ends fall on one map point), a strip's first edge and
// from each further vertex whose window has three distinct indices to the two
// before it. Indices beyond the vertices are skipped rather than read.
namespace {

template <typename Edge>
void forEachEdge(const WireLevel& level, Edge&& edge) {
  const std::size_t n = level.vertices.size();
  auto valid = [n](std::uint32_t i) { return i < n; };
  for (const WireGroup& g : level.groups) {
    const auto& ix = g.indices;
    if (!g.strip) {
      for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
        const std::uint32_t a = ix[t], b = ix[t + 1], c = ix[t + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        edge(a, b, true);
        edge(b, c, true);
        edge(c, a, true);
      }
      continue;
    }
    if (ix.size() >= 2 && valid(ix[0]) && valid(ix[1])) edge(ix[0], ix[1], false);
    for (std::size_t k = 2; k < ix.size(); ++k) {
      const std::uint32_t a = ix[k - 2], b = ix[k - 1], c = ix[k];
      if (a == b || b == c || a == c || !valid(a) || !valid(b) || !valid(c)) continue;
      edge(c, b, false);
      edge(c, a, false);
    }
  }
}

} // namespace

namespace {

// Each ordered pair once (a line drawn twice in one colour changes nothing);
// a pair that is drawn even on one map point keeps that.
void keepDistinctEdges(std::vector<WireEdge>& edges) {
  std::sort(edges.begin(), edges.end(), [](const WireEdge& l, const WireEdge& r) {
    return std::tuple(l.a, l.b, l.skipPoint) < std::tuple(r.a, r.b, r.skipPoint);
  });
  std::size_t kept = 0;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    // Sorted with false first: the first of a pair is the one that always draws.
    if (kept > 0 && edges[kept - 1].a == edges[k].a && edges[kept - 1].b == edges[k].b) continue;
    edges[kept++] = edges[k];
  }
  edges.resize(kept);
}

// Longest lines first (on the map's plane): a model of a few pixels has its
// cells covered after fewer of them. The order of lines of one colour does
// not change the picture.
void longestFirst(std::vector<WireEdge>& edges, const std::vector<ModelPoint>& points) {
  auto length = [&](const WireEdge& e) {
    const double dx = static_cast<double>(points[e.a].x) - points[e.b].x;
    const double dy = static_cast<double>(points[e.a].y) - points[e.b].y;
    return dx * dx + dy * dy;
  };
  std::stable_sort(edges.begin(), edges.end(),
                   [&](const WireEdge& l, const WireEdge& r) { return length(l) > length(r); });
}

// The distinct points of `vertices` compared bit for bit on the coordinates
// `bits` gives, in order of those bits; `pointOf` maps each vertex to its point.
template <typename Bits>
std::vector<ModelPoint> distinctPoints(const std::vector<ModelPoint>& vertices, Bits bits,
                                       std::vector<std::uint32_t>& pointOf) {
  std::vector<std::uint32_t> order(vertices.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
    return std::pair(bits(vertices[l]), l) < std::pair(bits(vertices[r]), r);
  });
  pointOf.assign(vertices.size(), 0);
  std::vector<ModelPoint> points;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || bits(vertices[order[k]]) != bits(vertices[order[k - 1]]))
      points.push_back(vertices[order[k]]);
    pointOf[order[k]] = static_cast<std::uint32_t>(points.size() - 1);
  }
  return points;
}

bool anyDrawsOnOnePoint(const std::vector<WireEdge>& edges) {
  return std::any_of(edges.begin(), edges.end(), [](const WireEdge& e) { return !e.skipPoint; });
}

} // namespace

void WireLevel::prepare() {
  // Distinct positions, compared bit for bit: equal floats give equal map
  // points under any transform, so lines between them draw alike.
  std::vector<std::uint32_t> pointOf;
  points = distinctPoints(
      vertices,
      [](const ModelPoint& v) {
        return std::array<std::uint32_t, 3>{std::bit_cast<std::uint32_t>(v.x),
                                            std::bit_cast<std::uint32_t>(v.y),
                                            std::bit_cast<std::uint32_t>(v.z)};
      },
      pointOf);
  edges.clear();
  forEachEdge(*this, [&](std::uint32_t a, std::uint32_t b, bool skipPoint) {
    const std::uint32_t pa = pointOf[a], pb = pointOf[b];
    if (skipPoint && pa == pb) return; // one position: one map point
    edges.push_back({pa, pb, skipPoint});
  });
  keepDistinctEdges(edges);
  longestFirst(edges, points);
  alwaysDraws = anyDrawsOnOnePoint(edges);

  finite = std::all_of(points.begin(), points.end(), [](const ModelPoint& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  });
  low = high = ModelPoint{};
  if (finite && !points.empty()) {
    low = high = points.front();
    for (const ModelPoint& v : points) {
      low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
      high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
  }

  // Upright: a height is multiplied by zero, which leaves every map point as
  // its x and y alone make it (a zero's sign aside, which no comparison or
  // truncation sees).
  flatUsable = std::all_of(points.begin(), points.end(),
                           [](const ModelPoint& v) { return std::isfinite(v.z); });
  flatPoints.clear();
  flatEdges.clear();
  if (flatUsable) {
    std::vector<std::uint32_t> flatOf;
    flatPoints = distinctPoints(
        points,
        [](const ModelPoint& v) {
          return std::array<std::uint32_t, 2>{std::bit_cast<std::uint32_t>(v.x),
                                              std::bit_cast<std::uint32_t>(v.y)};
        },
        flatOf);
    for (ModelPoint& v : flatPoints) v.z = 0.0f;
    for (const WireEdge& e : edges) {
      const std::uint32_t a = flatOf[e.a], b = flatOf[e.b];
      if (e.skipPoint && a == b) continue;
      flatEdges.push_back({a, b, e.skipPoint});
    }
    keepDistinctEdges(flatEdges);
    longestFirst(flatEdges, flatPoints);
    flatAlwaysDraws = anyDrawsOnOnePoint(flatEdges);
  }
  prepared = true;
}

namespace {

// The exact map point of model point v under m, as the painter computes every
// one: double sums in this order, then rounded to float. `kFlat` leaves out
// the height, which m multiplies by zero.
template <bool kFlat>
inline MapPoint transformed(const ModelPoint& v, const double (&m)[4][2]) {
  const double x = v.x, y = v.y;
  if constexpr (kFlat) {
    return {static_cast<float>(x * m[0][0] + y * m[1][0] + m[3][0]),
            static_cast<float>(x * m[0][1] + y * m[1][1] + m[3][1])};
  } else {
    const double z = v.z;
    return {static_cast<float>(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]),
            static_cast<float>(x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1])};
  }
}

// Every point of a model turned onto the screen. `kNear`: the caller has
// shown that every product s × (x − cx) lies well inside 32 bits, so it is
// truncated without the far-away guard.
template <bool kFlat, bool kNear>
void transformAll(const std::vector<ModelPoint>& points, const double (&m)[4][2],
                  const MapFrame& f, MapPoint* map, ScreenPoint* screen) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const MapPoint p = transformed<kFlat>(points[i], m);
    map[i] = p;
    if constexpr (kNear) {
      screen[i] = {f.halfWidth + static_cast<std::int32_t>(f.scale * (p.x - f.cx)),
                   f.halfHeight - static_cast<std::int32_t>(f.scale * (p.y - f.cy))};
    } else {
      screen[i] = f.toScreen(p);
    }
  }
}

} // namespace

namespace {

constexpr std::uint32_t kOutsideBox = ~std::uint32_t{0};

// The cell of every point of a model whose screen box (top left pixel (x0,
// y0)) is known to fit the 4 × 4 cells, and the points' map points; returns
// the cells that hold a point (kOutsideBox should one fall outside).
template <bool kFlat>
std::uint32_t cellsInBox(const std::vector<ModelPoint>& points, const double (&m)[4][2],
                         const MapFrame& f, int x0, int y0, MapPoint* map, std::uint8_t* cells) {
  std::uint32_t occupied = 0;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const MapPoint p = transformed<kFlat>(points[i], m);
    map[i] = p;
    const int x = f.halfWidth + static_cast<std::int32_t>(f.scale * (p.x - f.cx)) - x0;
    const int y = f.halfHeight - static_cast<std::int32_t>(f.scale * (p.y - f.cy)) - y0;
    // Never expected; should a point fall outside all the same, the model
    // is drawn the long way.
    if (static_cast<unsigned>(x) >= 4u || static_cast<unsigned>(y) >= 4u) return kOutsideBox;
    cells[i] = static_cast<std::uint8_t>(y * 4 + x);
    occupied |= 1u << cells[i];
  }
  return occupied;
}

} // namespace

void MapPainter::wireframe(const WireLevel& level, const double (&m)[4][2], std::uint32_t colour) {
  const bool flat = level.prepared && level.flatUsable && m[2][0] == 0.0 && m[2][1] == 0.0;
  const std::vector<ModelPoint>& vertices =
      !level.prepared ? level.vertices : flat ? level.flatPoints : level.points;
  const std::vector<WireEdge>& edges = flat ? level.flatEdges : level.edges;
  const std::size_t n = vertices.size();
  // Scratch space only grows: refilling it on every model costs more than the model.
  if (m_mapPoints.size() < n) m_mapPoints.resize(n);
  if (m_screenPoints.size() < n) m_screenPoints.resize(n);
  if (m_cells.size() < n) m_cells.resize(n);
  MapPoint* map = m_mapPoints.data();
  ScreenPoint* screen = m_screenPoints.data();
  std::uint8_t* cells = m_cells.data();

  // A model within a 4 × 4 pixel box that lies inside the buffer: each line
  // between two cells of the box sets the pixels the stepper sets between
  // them, so the model's pixels are gathered as a mask of the box's cells
  // and written once. `cells` holds each point's cell.
  auto gatherCells = [&](std::int64_t x0, std::int64_t y0, std::uint32_t occupied) {
    const WireCells::Lines& lines = WireCells::lines();
    constexpr unsigned kCells = WireCells::kCells;
    // No line can set more than the lines between every two occupied cells
    // do: once those are all set, the rest of the edges add nothing.
    std::uint32_t most = 0;
    for (std::uint32_t from = occupied; from != 0; from &= from - 1)
      for (std::uint32_t to = occupied; to != 0; to &= to - 1)
        most |= lines[static_cast<unsigned>(std::countr_zero(from)) * kCells +
                      static_cast<unsigned>(std::countr_zero(to))];
    std::uint32_t mask = 0;
    auto gather = [&](std::uint32_t a, std::uint32_t b, bool skipPoint) {
      const unsigned ca = cells[a], cb = cells[b];
      // Ends on two pixels lie on two map points: the line is drawn.
      if (ca != cb)
        mask |= lines[ca * kCells + cb];
      else if (!(mask >> ca & 1u) && !(skipPoint && map[a].x == map[b].x && map[a].y == map[b].y))
        mask |= 1u << ca;
    };
    if (level.prepared) {
      for (const WireEdge& e : edges) {
        gather(e.a, e.b, e.skipPoint);
        if (mask == most) break;
      }
    } else {
      forEachEdge(level, gather);
    }
    WireCells::write(m_target, mask, x0, y0, colour);
  };

  // The screen box of the whole model from its bounds, before any point is
  // turned. Each step from a model point to its pixel (the double sums, the
  // rounding to float, the float difference and product, the truncation)
  // never decreases as its input grows, so the pixels of the box's extreme
  // corners (widened far beyond any rounding of the sums) bound every point's
  // pixel.
  bool near = false;
  if (level.prepared && level.finite && n > 0 &&
      std::all_of(&m[0][0], &m[0][0] + 8, [](double v) { return std::isfinite(v); })) {
    const double lows[3] = {level.low.x, level.low.y, level.low.z};
    const double highs[3] = {level.high.x, level.high.y, level.high.z};
    double lo[2], hi[2];
    for (int j = 0; j < 2; ++j) {
      lo[j] = hi[j] = m[3][j];
      double size = std::fabs(m[3][j]);
      for (int k = 0; k < (flat ? 2 : 3); ++k) {
        const double a = lows[k] * m[k][j], b = highs[k] * m[k][j];
        lo[j] += std::min(a, b);
        hi[j] += std::max(a, b);
        size += std::max(std::fabs(a), std::fabs(b));
      }
      const double margin = size * 1e-9;
      lo[j] -= margin;
      hi[j] += margin;
    }
    const ScreenPoint first = m_frame.toScreen(mapPoint(lo[0], hi[1]));
    const ScreenPoint last = m_frame.toScreen(mapPoint(hi[0], lo[1]));
    if (first == last) {
      // Every point on one pixel: every line drawn is that pixel.
      if (!m_target.inside(first.x, first.y)) return;
      bool draws = flat ? level.flatAlwaysDraws : level.alwaysDraws;
      for (std::size_t k = 0; !draws && k < edges.size(); ++k) {
        const MapPoint p = flat ? transformed<true>(vertices[edges[k].a], m)
                                : transformed<false>(vertices[edges[k].a], m);
        const MapPoint q = flat ? transformed<true>(vertices[edges[k].b], m)
                                : transformed<false>(vertices[edges[k].b], m);
        draws = !(p.x == q.x && p.y == q.y);
      }
      if (draws) m_target.setPixel(first.x, first.y, colour);
      return;
    }
    if (WireCells::fits(m_target, first.x, first.y, last.x, last.y)) {
      // The bounds alone put the model in a box: each point's cell straight away.
      const int x0 = static_cast<int>(first.x), y0 = static_cast<int>(first.y);
      const std::uint32_t occupied =
          flat ? cellsInBox<true>(vertices, m, m_frame, x0, y0, map, cells)
               : cellsInBox<false>(vertices, m, m_frame, x0, y0, map, cells);
      if (occupied != kOutsideBox) {
        gatherCells(x0, y0, occupied);
        return;
      }
    }
    constexpr std::int64_t kNearLimit = std::int64_t{1} << 30;
    near = first.x > -kNearLimit && first.y > -kNearLimit && last.x < kNearLimit &&
           last.y < kNearLimit;
  }

  if (flat)
    near ? transformAll<true, true>(vertices, m, m_frame, map, screen)
         : transformAll<true, false>(vertices, m, m_frame, map, screen);
  else
    near ? transformAll<false, true>(vertices, m, m_frame, map, screen)
         : transformAll<false, false>(vertices, m, m_frame, map, screen);
  std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (std::size_t i = 0; i < n; ++i) {
    minX = std::min(minX, screen[i].x);
    maxX = std::max(maxX, screen[i].x);
    minY = std::min(minY, screen[i].y);
    maxY = std::max(maxY, screen[i].y);
  }
  const bool tiny = n > 0 && WireCells::fits(m_target, minX, minY, maxX, maxY);
  if (!tiny) {
    if (!level.prepared) {
      forEachEdge(level, [&](std::uint32_t a, std::uint32_t b, bool skipPoint) {
        edge(a, b, skipPoint, colour);
      });
      return;
    }
    for (const WireEdge& e : edges) edge(e.a, e.b, e.skipPoint, colour);
    return;
  }
  std::uint32_t occupied = 0;
  for (std::size_t i = 0; i < n; ++i) {
    cells[i] = static_cast<std::uint8_t>((screen[i].y - minY) * 4 + (screen[i].x - minX));
    occupied |= 1u << cells[i];
  }
  gatherCells(minX, minY, occupied);
}

void MapPainter::collisionWireframe(const WireCollision& collision, const double (&m)[4][2],
                                    std::uint32_t colour) {
  const std::size_t n = collision.vertices.size();
  m_mapPoints.resize(n);
  m_screenPoints.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& v = collision.vertices[i];
    const double x = -v[1] / 256.0, y = v[0] / 256.0, z = v[2] / 256.0;
    const MapPoint p = mapPoint(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
                                x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]);
    m_mapPoints[i] = p;
    m_screenPoints[i] = m_frame.toScreen(p);
  }
  for (const auto& face : collision.faces) {
    const std::size_t a = face[0], b = face[1], c = face[2];
    if (a == b || b == c || a == c || a >= n || b >= n || c >= n) continue;
    edge(a, b, true, colour);
    edge(b, c, true, colour);
    edge(c, a, true, colour);
  }
}

const WireModel* MapPainter::graphicOf(const mission::CatalogRecord& record) {
  if (!m_scene.models) return nullptr;
  ModelEntry& entry = m_models[(reinterpret_cast<std::uintptr_t>(&record) / sizeof(mission::CatalogRecord)) %
                               m_models.size()];
  if (entry.record != &record) entry = {&record, m_scene.models->model(record, kModelCacheGraphic)};
  return entry.model;
}

void MapPainter::drawItem(const mission::MissionDocument& document, int index, DrawMode mode,
                          std::int32_t dx, std::int32_t dy) {
  if (index < 0 || index >= document.itemCount()) return;
  const mission::Item& item = document.items[static_cast<std::size_t>(index)];
  const std::uint32_t flags = m_scene.view->viewFlags;
  const bool selected = mode != DrawMode::Normal;
  auto pick = [selected](std::uint32_t normal) { return selected ? kYellow : normal; };

  // 1. Record, model, position, heading, colour.
  const mission::CatalogRecord* record = recordOf(m_scene.catalog, item);
  const WireModel* model = record ? graphicOf(*record) : nullptr;
  std::int32_t mx = dx, my = dy;
  if (item.isMapTile()) {
    // Tiles move by whole metres.
    mx = dx / 65536 * 65536;
    my = dy / 65536 * 65536;
  }
  const std::int32_t px = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(item.position[0]) + static_cast<std::uint32_t>(mx));
  const std::int32_t py = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(item.position[1]) + static_cast<std::uint32_t>(my));
  const MapPoint origin{static_cast<float>(px >> 8), static_cast<float>(py >> 8)};
  const std::int64_t heading = mode == DrawMode::RandomFacing ? item.facing[1] : item.facing[0];
  const std::uint32_t c = itemColour(document, item, mode);
  const int cls = item.item_class;

  // 2. Size in map units.
  std::int32_t h;
  if (cls == mission::kClassUtility)
    h = item.isMapTile() ? kMapTileSize : 0;
  else if (cls == mission::kClassPerson || cls == mission::kClassMarker)
    h = kMarkerSize;
  else
    h = model ? model->radius >> 8 : kMarkerSize;

  // 3. Cull by the screen point; a buffer larger than the fixed limits widens them.
  const double r = h * static_cast<double>(m_frame.scale);
  double sx, sy;
  m_frame.toScreenExact(origin, sx, sy);
  const double right = std::max(kCullRight, static_cast<double>(m_frame.width));
  const double bottom = std::max(kCullBottom, static_cast<double>(m_frame.height));
  if (sx + r < 0 || sx - r > right || sy + r < 0 || sy - r > bottom) return;

  // Symbols only: a model has its own transform.
  auto frame = [&] { return SymbolFrame::of(origin, heading); };
  const double wpDistance = item.wpdistance;

  // 4. By class.
  bool drawModel = false;
  switch (cls) {
  case mission::kClassVehicle:
    if ((flags & kFlagVehSpawnCircle) && model) {
      std::int64_t radius = model->radius;
      if (model->hasCollision) {
        const WireModel* husk = m_scene.models->model(*record, kModelCacheHusk);
        radius = std::max<std::int64_t>(radius, husk ? husk->radius : 0) + 4096;
      }
      circle(origin, static_cast<double>(radius) / 65536.0, c);
    }
    drawModel = true;
    break;
  case mission::kClassPerson:
    diamond(frame(), 1.0, c, (flags & kFlagFovCones) ? 180 : 0);
    return;
  case mission::kClassMarker:
    switch (item.type_id) {
    case 2044:
    case 6006: rangeMarker(frame(), wpDistance, c); return;
    case 6005:
    case 6026:
    case 6027:
    case 6028:
    case 6092:
    case 6093:
      if (flags & kFlagWpDist) circle(origin, wpDistance, pick(0xFF8F00));
      diamond(frame(), 1.0, pick(0x0000FF));
      return;
    default: {
      const std::string_view name = record ? mission::textOf(record->name) : std::string_view{};
      if (startsWith(name, "snd"))
        speaker(frame(), pick(0xFF8F00));
      else if (startsWith(name, "start"))
        startTriangle(frame(), pick(0x009186));
      else if (startsWith(name, "null"))
        nullCircle(frame(), pick(kRed));
      else if (endsWith(name, "base"))
        baseSquare(frame(), pick(0x0000FF));
      else
        diamond(frame(), 1.0, pick(0x0000FF));
      return;
    }
    }
  case mission::kClassObject:
    if (record && mission::hasSubtype(record->subtypes, mission::kSubtypeLfp) &&
        (flags & kFlagWpDist))
      circle(origin, wpDistance, pick(0x0000FF));
    drawModel = true;
    break;
  case mission::kClassUtility:
    if (item.isMapTile()) {
      if (item.extra_val[1] >= 0 && (flags & kFlagTileShow)) {
        tilePicture(item.type_id - mission::kFirstMapTileType, item.extra_val[0] & 0xFF, px, py);
        tileOutline(origin, c == kYellow ? kYellow : kBlack);
      }
    } else {
      ruler(frame(), item.extra_bheight / 65536.0, pick(kWhite));
    }
    return;
  default: drawModel = true; break;
  }
  if (!drawModel) return;

  // 5. The model.
  if (!model) {
    cross(frame(), 1.0, pick(kRed));
    return;
  }
  double m[4][2];
  const std::int32_t position[3] = {px, py, item.position[2]};
  itemTransform(record->scale, heading, item.facing[2], item.facing[3], position, 0, 0, m);
  if (m_scene.showCollision) {
    if (model->hasCollision)
      collisionWireframe(model->collision, m, c);
    else
      cross(frame(), 10.0, kRed);
    return;
  }
  const int levels = static_cast<int>(model->levels.size());
  if (levels == 0) {
    cross(frame(), 1.0, pick(kRed));
    return;
  }
  int level = std::min(levelOfDetail(r, levels), levels - 1);
  if (!model->levels[static_cast<std::size_t>(level)].firstPartHasTriangles()) level = 0;
  wireframe(model->levels[static_cast<std::size_t>(level)], m, c);
}

} // namespace kav::mapview
