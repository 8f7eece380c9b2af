#pragma once
// Drawing on the map in world terms: world lines (map units through the frame's
// transform), the item symbols and model wireframes, tile pictures. One painter
// serves one redraw; the renderer (map_renderer.h) decides what is drawn and in
// which order.

#include <array>
#include <cstdint>
#include <vector>

#include "mapview/map_frame.h"
#include "mapview/map_models.h"
#include "mapview/map_scene.h"
#include "mapview/render_target.h"

namespace kav::mapview {

// Degrees to radians for the map's symbols and circles.
inline constexpr double kDegreeFactor = 0.01745327777777778;

inline constexpr std::uint32_t kYellow = 0xFFFF00;
inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kBlack = 0x000000;

// The fixed cull limits of an item's screen point (pixels); a buffer larger
// than them widens them to its own size.
inline constexpr double kCullRight = 1200.0;
inline constexpr double kCullBottom = 1024.0;

// A symbol's frame: the item's position (map units) and heading (degrees,
// 0 = north, clockwise). Local points (u, v) are metres, u forward, v left.
struct SymbolFrame {
  MapPoint origin;
  double cosT = 0.0, sinT = 1.0; // θ = 90 − heading
  double thetaDegrees = 90.0;
  static SymbolFrame of(MapPoint origin, std::int64_t headingDegrees);
  MapPoint at(double u, double v) const;
};

// Lines drawn one after the other in one colour, each from where the last one
// ended. A line that stays on the pixel the previous line ended on (both
// drawn inside the buffer, so that pixel is set) adds nothing and is left
// out: at a far zoom most points of a small circle fall on the same pixels.
class LineChain {
 public:
  LineChain(RenderTarget& target, ScreenPoint start, std::uint32_t colour)
      : m_target(target), m_last(start), m_colour(colour),
        m_exactEnds(target.width() <= 32768 && target.height() <= 32768) {}
  void to(ScreenPoint p) {
    if (m_lastSet && p == m_last) return;
    drawLine(m_target, m_last, p, m_colour);
    m_lastSet = m_exactEnds && m_target.inside(m_last.x, m_last.y) && m_target.inside(p.x, p.y);
    m_last = p;
  }

 private:
  RenderTarget& m_target;
  ScreenPoint m_last;
  std::uint32_t m_colour;
  bool m_exactEnds;
  bool m_lastSet = false;
};

class MapPainter {
 public:
  MapPainter(RenderTarget& target, const MapFrame& frame, const MapScene& scene)
      : m_target(target), m_frame(frame), m_scene(scene) {}

  const MapFrame& frame() const { return m_frame; }
  RenderTarget& target() { return m_target; }

  // --- world lines (map units) ---
  void worldLine(MapPoint a, MapPoint b, std::uint32_t colour);
  void dashedWorldLine(MapPoint a, MapPoint b, std::uint32_t colour1, std::uint32_t colour2);
  // A triangle with its tip at `to`, pointing away from `from`, S map units
  // long and S wide.
  void arrowhead(MapPoint from, MapPoint to, float size, std::uint32_t colour);

  // --- symbols (sizes in metres × k) ---
  void headingTick(const SymbolFrame& f, double k, std::uint32_t colour);
  void cross(const SymbolFrame& f, double k, std::uint32_t colour);
  // A diamond with its heading tick, and a view cone of `cone` degrees when not 0.
  void diamond(const SymbolFrame& f, double k, std::uint32_t colour, int cone = 0);
  void baseSquare(const SymbolFrame& f, std::uint32_t colour);
  void speaker(const SymbolFrame& f, std::uint32_t colour);
  void startTriangle(const SymbolFrame& f, std::uint32_t colour);
  void nullCircle(const SymbolFrame& f, std::uint32_t colour);
  // 36 chords around `centre` at `radius` metres, not turned with the item.
  void circle(MapPoint centre, double radiusMetres, std::uint32_t colour);
  // A small diamond and tick with a full circle of `radius` metres.
  void rangeMarker(const SymbolFrame& f, double radiusMetres, std::uint32_t colour);
  // A bar of `length` metres along the heading with end ticks, dashed with red.
  void ruler(const SymbolFrame& f, double lengthMetres, std::uint32_t colour);
  // The axis-aligned square of half-size 7.6 metres around a map tile.
  void tileOutline(MapPoint centre, std::uint32_t colour);
  // A pie slice of `openingDegrees` and `radius` map units about the forward
  // direction, joined to the centre at both ends.
  void cone(const SymbolFrame& f, double openingDegrees, double radiusMapUnits,
            std::uint32_t colour);

  // --- tile pictures ---
  // Picture `picture` of the page's tiles over the 16 × 16 metre square centred
  // on (x, y) (16.16 world units), turned and mirrored by `code`, nearest texel,
  // texels with a zero alpha byte left out.
  void tilePicture(int picture, int code, std::int32_t x, std::int32_t y);

  // --- items ---
  // Draws item `index` of `document` (already found visible) in `mode`, moved
  // by (dx, dy) world units (a drag preview; map tiles move by whole metres).
  void drawItem(const mission::MissionDocument& document, int index, DrawMode mode,
                std::int32_t dx = 0, std::int32_t dy = 0);

  // The colour of an item's lines in `mode`.
  std::uint32_t itemColour(const mission::MissionDocument& document, const mission::Item& item,
                           DrawMode mode) const;

  // The wireframe of one level of a model under the item transform.
  void wireframe(const WireLevel& level, const double (&m)[4][2], std::uint32_t colour);
  void collisionWireframe(const WireCollision& collision, const double (&m)[4][2],
                          std::uint32_t colour);

 private:
  ScreenPoint screen(MapPoint p) const { return m_frame.toScreen(p); }
  void polyline(const SymbolFrame& f, const double (*points)[2], int count, double k,
                std::uint32_t colour);
  void edge(std::size_t a, std::size_t b, bool skipPoint, std::uint32_t colour);

  RenderTarget& m_target;
  const MapFrame& m_frame;
  const MapScene& m_scene;
  // Scratch space of the wireframes, kept between items.
  std::vector<MapPoint> m_mapPoints;
  std::vector<ScreenPoint> m_screenPoints;
  // A model that covers only a few pixels (the whole map zoomed out) repeats
  // the same short lines many times over: then each vertex has its cell in a
  // 4 × 4 pixel box, and the pixels of its lines are gathered per cell.
  std::vector<std::uint8_t> m_cells;
  // The graphic models of the catalog records this painter has met: the
  // source does not change while one painter draws.
  struct ModelEntry {
    const mission::CatalogRecord* record = nullptr;
    const WireModel* model = nullptr;
  };
  std::array<ModelEntry, 64> m_models{};
  const WireModel* graphicOf(const mission::CatalogRecord& record);
};

// The level of detail drawn for a model of `levels` levels at screen radius r.
int levelOfDetail(double screenRadius, int levels);

// The item transform M = S · Ry(roll) · Rx(pitch) · Rz(−heading) · T, as the x
// and y columns of its rows (rows 0..2 the linear part, row 3 the translation),
// scaled by 256 into map units.
void itemTransform(std::int32_t scale, std::int64_t heading, std::int64_t pitch,
                   std::int64_t roll, const std::int32_t (&position)[3], std::int32_t dx,
                   std::int32_t dy, double (&m)[4][2]);

} // namespace kav::mapview
