/*
 * Draws one redraw of the map into a render target as a fixed stack of passes: terrain background,
 * placed tile pictures, grid, the two boundary squares, waypoint links, area-trigger rectangles,
 * next_ssn links, items, the selection and the drag preview. renderMap works out the MapFrame once
 * from the view and target size and hands it to every pass. Each pass builds its own MapPainter
 * over the same target, frame and scene, so later passes paint over earlier ones. The waypoint and
 * area-trigger passes recount those lists in the scene's document before reading them.
 */
#include "mapview/map_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "gamedata/maptile.h"
#include "gamedata/terrain.h"
#include "mapview/map_painter.h"
#include "mapview/palette.h"
#include "mapview/view_flags.h"
#include "mission/document.h"

namespace kav::mapview {
namespace {

// The size of one sector in the background walk's 16.16 units, so that `ry & (kSectorSize - 1)` is
// the offset inside the current sector.
constexpr std::int64_t kSectorSize = std::int64_t{1} << gamedata::kSectorShift;
// Used both as a column mask inside a sector and as the offset that a sector's quarter value adds
// to the row or column.
constexpr int kSectorCells = 512;

// A sector index reduced as the height query does: the nearest edge sector
// outside a non-wrapping table, around again on a wrapping axis.
std::size_t sectorIndex(std::int64_t sector, std::int32_t mask) {
  // Any bit of `mask` set means the sector lies outside the table: negative sectors go to the
  // first edge sector and all others to the last. With no such bits, the index wraps around the
  // grid.
  if (sector & mask) return sector < 0 ? 0 : gamedata::kSectorGrid - 1;
  return static_cast<std::size_t>(sector & (gamedata::kSectorGrid - 1));
}

// Keeps a double inside ±4e18 before it is turned into an int64, where the conversion is defined.
// NaN fails both comparisons and comes out as the negative limit.
std::int64_t saturatingTrunc(double v) {
  constexpr double kLimit = 4.0e18;
  if (!(v > -kLimit)) return -static_cast<std::int64_t>(kLimit);
  if (!(v < kLimit)) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(v);
}

// Reads scene.view without a check. renderMap returns before any pass when view is null.
bool flagOn(const MapScene& scene, std::uint32_t flag) {
  return (scene.view->viewFlags & flag) != 0;
}

// Bounds are held at 256 per map unit. The shift drops the fraction, so 0x1280 becomes 18.
MapPoint boundsPoint(std::int32_t x, std::int32_t y) {
  return {static_cast<float>(x >> 8), static_cast<float>(y >> 8)};
}

} // namespace

// Gives 0 when water is switched off. Otherwise a document with general.attrib bit 0 set supplies
// its own level, and the terrain's level is used in all other cases.
std::int32_t backgroundWaterLevel(const MapScene& scene) {
  if (!flagOn(scene, kFlagWater)) return 0;
  if (scene.document && (scene.document->general.attrib & 1))
    return scene.document->general.water_level;
  return scene.terrain ? scene.terrain->waterLevel : 0;
}

// Paints every pixel of the target, so it has to be the first pass; later passes only draw over
// it.
void drawBackground(RenderTarget& target, const MapFrame& f, const MapScene& scene) {
  if (!scene.terrain) {
    target.fill(0);
    return;
  }
  const gamedata::Terrain& terrain = *scene.terrain;
  // The walk can index any cell up to kMapCells in all three tables, so a short table gives a
  // black picture instead.
  if (terrain.heights.size() < gamedata::kMapCells || terrain.colorMap.size() < gamedata::kMapCells ||
      terrain.firstOrder.size() < gamedata::kMapCells) {
    target.fill(0);
    return;
  }
  const std::uint32_t* source = terrain.colorMap.data();
  std::uint32_t mask = 0xFFFFFFFFu;
  // Mode 1 shows the height words as pixels with their low byte masked off, mode 2 shows the
  // firstOrder table, and any other mode shows the colour map.
  if (f.mapMode == 1) {
    source = reinterpret_cast<const std::uint32_t*>(terrain.heights.data());
    mask = 0xFFFFFF00u;
  } else if (f.mapMode == 2) {
    source = terrain.firstOrder.data();
  }
  const std::int32_t* heights = terrain.heights.data();
  const std::int32_t water = backgroundWaterLevel(scene);
  const gamedata::SectorLayout& layout = terrain.layout;

  // The walk in 16.16 cell units (one cell a metre): one pixel is 256/s of them.
  // It is carried in 64 bits so that no zoom or camera can overflow it.
  // Beyond 2^40 a pixel is far more than the world: held there so the walk
  // cannot overflow.
  const std::int64_t step = std::min<std::int64_t>(saturatingTrunc(256.0 / f.scale), std::int64_t{1} << 40);
  // The walk's left edge: the centre scaled by 256, less halfWidth steps. At scale 1 a step is
  // 256, so 256 pixels span one cell of 65536.
  const std::int64_t column0 =
      saturatingTrunc(static_cast<double>(f.cx) * 256.0) - std::int64_t{f.halfWidth} * step;
  // Negated because screen rows run downward while map y runs up.
  const std::int64_t row0 =
      saturatingTrunc(static_cast<double>(-f.cy) * 256.0) - std::int64_t{f.halfHeight} * step;
  // Where there is no ground the whole run shows cell (0, 0).
  const std::uint32_t noGround = backgroundPixel(source[0], mask, heights[0], water);

  const int width = target.width();
  for (int r = 0; r < target.height(); ++r) {
    const std::int64_t ry = row0 + r * step;
    // The sector-table row used for every column of this screen row; only the column changes along
    // the walk.
    const auto& tableRow = layout.sectors[sectorIndex((ry >> gamedata::kSectorShift) - layout.originY, layout.maskY)];
    const int cellRow = static_cast<int>((ry & (kSectorSize - 1)) >> 16);
    std::uint32_t* out = target.row(r);
    std::int64_t x = column0;
    int c = 0;
    while (c < width) {
      const std::int64_t sector = x >> gamedata::kSectorShift;
      // A table entry of 0 means no ground. Otherwise the entry is one more than the quarter of
      // the map that this sector shows.
      const std::int32_t v = tableRow[sectorIndex(sector - layout.originX, layout.maskX)];
      // The pixels until the walk leaves this sector.
      int n = width - c;
      // A huge scale truncates the step to 0, and NaN gives a negative step. The rest of the row
      // is then one run, and the division below is never done. Otherwise n is the ceiling of
      // toEdge / step: for toEdge 1000 and step 300, the 4 pixels at x, x+300, x+600 and x+900
      // stay in this sector.
      if (step > 0) {
        const std::int64_t toEdge = ((sector + 1) << gamedata::kSectorShift) - x;
        n = static_cast<int>(std::min<std::int64_t>(n, (toEdge + step - 1) / step));
      }
      if (v == 0) {
        std::fill_n(out + c, n, noGround);
        x += n * step;
        c += n;
        continue;
      }
      // Bit 0 of the quarter adds 512 to the row and bit 1 adds 512 to the column, so the entries
      // 1 to 4 pick the four 512-cell quarters. The row is then wrapped with the kMapSize mask.
      const std::uint32_t quarter = static_cast<std::uint32_t>(v) - 1u;
      const int row = (cellRow + ((quarter & 1u) ? kSectorCells : 0)) & (gamedata::kMapSize - 1);
      const int columnBase = (quarter & 2u) ? kSectorCells : 0;
      const std::uint32_t* sourceRow = source + static_cast<std::size_t>(row) * gamedata::kMapSize;
      const std::int32_t* heightRow = heights + static_cast<std::size_t>(row) * gamedata::kMapSize;
      const int end = c + n;
      // At 32768 or more a pixel spans at least half a cell, so runs are at most two pixels long
      // and each pixel is looked up on its own.
      if (step >= 32768) {
        for (; c < end; ++c, x += step) {
          const int column = static_cast<int>((x >> 16) & (kSectorCells - 1)) + columnBase;
          out[c] = backgroundPixel(sourceRow[column], mask, heightRow[column], water);
        }
      } else {
        // Zoomed in: a cell covers several pixels; fill each run at once.
        while (c < end) {
          const int column = static_cast<int>((x >> 16) & (kSectorCells - 1)) + columnBase;
          const std::uint32_t value = backgroundPixel(sourceRow[column], mask, heightRow[column], water);
          std::int64_t run = end - c;
          // (x | 0xFFFF) + 1 is the next cell boundary. For x = 0x18000 and step 0x4000, the
          // boundary is 0x20000, 0x8000 away, which gives a run of 2 pixels.
          if (step > 0) run = std::min<std::int64_t>(run, (((x | 0xFFFF) + 1 - x) + step - 1) / step);
          std::fill_n(out + c, run, value);
          c += static_cast<int>(run);
          x += run * step;
        }
      }
    }
  }
}

// Bucketing by layer keeps placement order inside each layer. A tile on layer 32 or above is never
// drawn.
void drawTiles(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  if (!scene.tiles || !flagOn(scene, kFlagTileShow)) return;
  const std::uint32_t hidden =
      scene.document ? static_cast<std::uint32_t>(scene.document->general.hidden_layers) : 0u;
  const std::int32_t current = scene.document ? scene.document->general.current_layer : 0;
  const auto tiles = scene.tiles->tiles();
  // Layer by layer, each in placement order.
  std::array<std::vector<int>, 32> byLayer;
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i].layer < 32) byLayer[tiles[i].layer].push_back(static_cast<int>(i));
  MapPainter painter(target, frame, scene);
  for (int layer = 0; layer < 32; ++layer) {
    // A layer set in hidden_layers is skipped unless it is the current layer, which is always
    // shown.
    if ((hidden >> layer & 1u) && layer != current) continue;
    for (int i : byLayer[static_cast<std::size_t>(layer)]) {
      const gamedata::PlacedTile& t = tiles[static_cast<std::size_t>(i)];
      painter.tilePicture(t.picture, t.code, t.x, t.y);
    }
  }
}

void drawGrid(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  if (!scene.view->gridVisible) return;
  // The size is clamped to at least 1, so the division below never divides by zero.
  const std::int64_t g = std::clamp(scene.view->gridSize, 1, kMaxGridSize);
  // Snaps to a multiple of g, 32 lines left of the centre, and draws 65 lines per axis over 64
  // cells. For cx 1000 and g 100, x runs from -2200 to 4200. The division truncates toward zero,
  // so a negative centre snaps toward zero.
  const std::int64_t x0 = (static_cast<std::int64_t>(frame.cx) / g - 32) * g;
  const std::int64_t y0 = (static_cast<std::int64_t>(frame.cy) / g - 32) * g;
  MapPainter painter(target, frame, scene);
  const float left = static_cast<float>(x0), bottom = static_cast<float>(y0);
  const float right = static_cast<float>(x0 + 64 * g), top = static_cast<float>(y0 + 64 * g);
  for (std::int64_t k = 0; k <= 64; ++k) {
    const float x = static_cast<float>(x0 + k * g);
    painter.worldLine({x, bottom}, {x, top}, kBlack);
  }
  for (std::int64_t k = 0; k <= 64; ++k) {
    const float y = static_cast<float>(y0 + k * g);
    painter.worldLine({left, y}, {right, y}, kBlack);
  }
}

void drawBoundary(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  MapPainter painter(target, frame, scene);
  // Both squares are centred on the origin. The outer one is drawn second and so covers the inner
  // one where they meet.
  for (auto [d, colour] : {std::pair{kInnerBoundary, kInnerBoundaryColour},
                           std::pair{kOuterBoundary, kOuterBoundaryColour}}) {
    const MapPoint a{-d, d}, b{d, d}, c{d, -d}, e{-d, -d};
    painter.worldLine(a, b, colour);
    painter.worldLine(b, c, colour);
    painter.worldLine(c, e, colour);
    painter.worldLine(e, a, colour);
  }
}

void drawWaypointLinks(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  if (!scene.document || !flagOn(scene, kFlagMarkers)) return;
  mission::MissionDocument& doc = *scene.document;
  // Recounting first keeps member_count current before the lists are read. This mutates the
  // document through the scene.
  doc.recountWaypointLists();
  const bool arrows = flagOn(scene, kFlagFovCones);
  MapPainter painter(target, frame, scene);
  const int count = doc.itemCount();
  for (const mission::WaypointList& list : doc.waypoints) {
    const int members = std::min(list.member_count, mission::kWaypointMembers);
    // A list is skipped whole when its first member is not visible, even if later members are.
    if (members < 2 || !itemVisible(scene, doc, list.members[0])) continue;
    const std::uint32_t colour = paletteColour(list.color);
    auto link = [&](int from, int to) {
      // Member indices outside the document's item range are skipped rather than read.
      if (from < 0 || from >= count || to < 0 || to >= count) return;
      const mission::Item& a = doc.items[static_cast<std::size_t>(from)];
      const mission::Item& b = doc.items[static_cast<std::size_t>(to)];
      const MapPoint p = mapPointOf(a.position), q = mapPointOf(b.position);
      painter.worldLine(p, q, colour);
      // The arrowhead at the target item is 256 map units per unit of that item's wpdistance.
      if (arrows) painter.arrowhead(p, q, 256.0f * static_cast<float>(b.wpdistance), colour);
    };
    for (int i = 0; i + 1 < members; ++i) link(list.members[i], list.members[i + 1]);
    // With attrib bit 0 clear the list is a loop, and the last member links back to the first.
    if (!(list.attrib & 1)) link(list.members[members - 1], list.members[0]);
  }
}

void drawAreaTriggers(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  if (!scene.document || !flagOn(scene, kFlagAreaTriggers)) return;
  mission::MissionDocument& doc = *scene.document;
  doc.recountAreaTriggers();
  MapPainter painter(target, frame, scene);
  for (const mission::AreaTrigger& t : doc.area_triggers) {
    // Triggers with used == 0 are skipped, and so are those whose first point is not visible.
    if (t.used == 0 || !itemVisible(scene, doc, t.first_point)) continue;
    const std::uint32_t colour = paletteColour(t.color);
    const auto& b = t.bounds;
    // The rectangle runs top-left, top-right, bottom-right, bottom-left, from the kMaxY edge down
    // to kMinY.
    const MapPoint a = boundsPoint(b[mission::kMinX], b[mission::kMaxY]);
    const MapPoint c = boundsPoint(b[mission::kMaxX], b[mission::kMaxY]);
    const MapPoint d = boundsPoint(b[mission::kMaxX], b[mission::kMinY]);
    const MapPoint e = boundsPoint(b[mission::kMinX], b[mission::kMinY]);
    painter.worldLine(a, c, colour);
    painter.worldLine(c, d, colour);
    painter.worldLine(d, e, colour);
    painter.worldLine(e, a, colour);
  }
}

void drawNextSsnLinks(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  if (!scene.document || !flagOn(scene, kFlagMarkers)) return;
  const mission::MissionDocument& doc = *scene.document;
  const auto items = doc.liveItems();
  auto linkColour = [](const mission::Item& item) -> std::uint32_t {
    if (item.next_ssn == 0) return 0;
    // Links from type 6030 are dark blue, and links from types 6031 to 6033 are red.
    if (item.type_id == 6030) return 0x00008F;
    if (item.type_id >= 6031 && item.type_id <= 6033) return kRed;
    return 0;
  };
  auto links = [&](const mission::Item& item) {
    return item.next_ssn != 0 && item.type_id >= 6030 && item.type_id <= 6033;
  };
  // Returns before building the id table when no item links anywhere.
  if (std::none_of(items.begin(), items.end(), links)) return;
  // Ids to the last item that carries them.
  std::vector<std::pair<std::int32_t, int>> ids;
  ids.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) ids.emplace_back(items[i].id, static_cast<int>(i));
  // A stable sort keeps item order among equal ids, so the entry just before upper_bound is the
  // last item with that id. From (5, 2) and (5, 7), id 5 resolves to item 7.
  std::stable_sort(ids.begin(), ids.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  MapPainter painter(target, frame, scene);
  for (const mission::Item& item : items) {
    if (!links(item)) continue;
    auto end = std::upper_bound(ids.begin(), ids.end(), item.next_ssn,
                                [](std::int32_t id, const auto& e) { return id < e.first; });
    // A next_ssn that no item carries draws nothing.
    if (end == ids.begin() || std::prev(end)->first != item.next_ssn) continue;
    const mission::Item& to = items[static_cast<std::size_t>(std::prev(end)->second)];
    const MapPoint p = mapPointOf(item.position), q = mapPointOf(to.position);
    const std::uint32_t colour = linkColour(item);
    painter.worldLine(p, q, colour);
    // The arrowhead is a fixed 2048 map units, unlike waypoint arrowheads, which depend on
    // wpdistance.
    painter.arrowhead(p, q, 2048.0f, colour);
  }
}

void drawItems(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  if (!scene.document) return;
  const mission::MissionDocument& doc = *scene.document;
  MapPainter painter(target, frame, scene);
  const int count = doc.itemCount();
  // Items lie anywhere on the picture in item order, so each one's pixels are
  // usually out of the cache: the rows around an item a few places ahead are
  // asked for early. Its record is asked for further ahead still, so that
  // reading its position for that does not wait on memory.
  constexpr int kAhead = 16, kRecordAhead = 2 * kAhead, kRows = 3;
  auto prefetchRecord = [&](int i) {
    if (i >= count) return;
    __builtin_prefetch(&doc.items[static_cast<std::size_t>(i)].position, 0);
  };
  auto prefetch = [&](int i) {
    if (i >= count) return;
    double px, py;
    frame.toScreenExact(mapPointOf(doc.items[static_cast<std::size_t>(i)].position), px, py);
    // Rows py−3 to py+3 must all exist: py < height − 3 keeps int(py) + 3 at most height − 1.
    if (!(px >= 0 && px < target.width() && py >= kRows && py < target.height() - kRows)) return;
    for (int r = -kRows; r <= kRows; ++r)
      __builtin_prefetch(target.row(static_cast<int>(py) + r) + static_cast<int>(px), 1);
  };
  // Primes the first items before the loop, which then stays kAhead and kRecordAhead places ahead.
  for (int i = 0; i < kRecordAhead; ++i) prefetchRecord(i);
  for (int i = 0; i < kAhead; ++i) prefetch(i);
  for (int i = 0; i < count; ++i) {
    prefetchRecord(i + kRecordAhead);
    prefetch(i + kAhead);
    // Items that are map tiles are not drawn in this pass.
    if (doc.items[static_cast<std::size_t>(i)].isMapTile()) continue;
    if (itemVisible(scene, doc, i)) painter.drawItem(doc, i, DrawMode::Normal);
  }
}

void drawSelection(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  if (!scene.document) return;
  const mission::MissionDocument& doc = *scene.document;
  MapPainter painter(target, frame, scene);
  // Drawn after every item, so the selected look sits on top of the normal one.
  for (int i : scene.selection)
    if (itemVisible(scene, doc, i)) painter.drawItem(doc, i, DrawMode::Selected);
}

void drawPreview(RenderTarget& target, const MapFrame& frame, const MapScene& scene) {
  const DragPreview* preview = scene.preview;
  if (!preview || !preview->document) return;
  MapPainter painter(target, frame, scene);
  // A preview asked for in Normal mode is drawn as Selected. It comes from its own document and is
  // moved by the drag offset.
  const DrawMode mode = preview->mode == DrawMode::Normal ? DrawMode::Selected : preview->mode;
  for (int i : preview->items)
    if (itemVisible(scene, *preview->document, i))
      painter.drawItem(*preview->document, i, mode, preview->dx, preview->dy);
}

void renderMap(RenderTarget& target, const MapScene& scene) {
  // Without an attached target or a view nothing is drawn, and the target is not cleared either.
  if (!target.attached() || !scene.view) return;
  // 1. Frame values.
  const MapFrame frame = MapFrame::of(*scene.view, target.width(), target.height());
  drawBackground(target, frame, scene);    // 2
  drawTiles(target, frame, scene);         // 3
  drawGrid(target, frame, scene);          // 4
  drawBoundary(target, frame, scene);      // 5
  drawWaypointLinks(target, frame, scene); // 6
  drawAreaTriggers(target, frame, scene);  // 7
  drawNextSsnLinks(target, frame, scene);  // 8
  drawItems(target, frame, scene);         // 9
  drawSelection(target, frame, scene);     // 10
  drawPreview(target, frame, scene);       // 11
}

} // namespace kav::mapview
