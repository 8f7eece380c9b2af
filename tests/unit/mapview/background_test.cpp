// The frame transforms and the terrain background: which height-grid cell each
// pixel shows (sectors, quarters, the ground-less sector), the water tint, the
// three map modes, and the extreme zooms.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "mapview/map_renderer.h"
#include "mapview/mode_texts.h"
#include "mapview/view_flags.h"
#include "support/map_fixture.h"

namespace kav::mapview {
namespace {

using test::MapFixture;

TEST(MapFrame, TransformsTruncateEachProductTowardZero) {
  ViewState view;
  view.cameraX = 1000;
  view.cameraY = 2000;
  view.cameraZ = 77;
  view.scale = 0.5f;
  const MapFrame f = MapFrame::of(view, 100, 80); // centre (50, 40)
  struct Case {
    MapPoint p;
    ScreenPoint s;
  } const cases[] = {
      {{1003, 2000}, {51, 40}}, // 1.5 → 1
      {{997, 2000}, {49, 40}},  // -1.5 → -1, not -2
      {{1000, 2003}, {50, 39}},
      {{1000, 1997}, {50, 41}},
      {{1000, 2000}, {50, 40}},
  };
  for (const Case& c : cases) EXPECT_EQ(f.toScreen(c.p), c.s) << c.p.x << "," << c.p.y;

  // Pixel (53, 40): (1000 + 3 / 0.5) × 256; the camera z truncated.
  EXPECT_EQ(f.toWorld(53, 40), (WorldPosition{1006 * 256, 2000 * 256, 77}));
  EXPECT_EQ(f.toWorld(50, 43), (WorldPosition{1000 * 256, (2000 - 6) * 256, 77}));
  // Pixels as far out as an int reaches land far out on their own side
  // (the difference to the centre does not wrap round).
  constexpr int kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
  const WorldPosition farLeftUp = f.toWorld(kLow, kLow), farRightDown = f.toWorld(kHigh, kHigh);
  EXPECT_EQ(farLeftUp.x, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(farLeftUp.y, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(farRightDown.x, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(farRightDown.y, std::numeric_limits<std::int32_t>::min());
}

// Colour of height-grid cell (row, column): unique per cell, with alpha.
std::uint32_t cellColour(int r, int c) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 12 | static_cast<std::uint32_t>(c);
}

TEST(MapBackground, EachPixelShowsTheCellOfItsSectorQuarter) {
  // One cell per pixel (s = 1/256); the walk starts at column 510 of sector 0
  // and row 5, so pixel columns 2.. are in sector column 1.
  struct Case {
    std::int32_t sectorValue;
    int row, column; // the cell pixel (3, 1) shows: column 1 and row 6 of the sector
  } const cases[] = {
      {1, 6, 1}, {2, 518, 1}, {3, 6, 513}, {4, 518, 513}, {0, 0, 0} /* no ground: cell (0, 0) */,
  };
  for (const Case& c : cases) {
    MapFixture map(8, 4);
    map.fillTerrain(cellColour, [](int, int) { return 0; });
    map.terrain->layout.sectors[0][1] = c.sectorValue;
    map.view.scale = 1.0f / 256.0f;
    map.view.cameraX = 514 * 256; // start column 514 − 4 = 510 cells
    map.view.cameraY = -7 * 256;  // start row 7 − 2 = 5 cells
    map.view.gridVisible = 0;
    drawBackground(map.target, MapFrame::of(map.view, 8, 4), map.scene());
    EXPECT_EQ(map.target.pixel(1, 1), cellColour(6, 511)) << "sector 0 keeps its own cells";
    EXPECT_EQ(map.target.pixel(3, 1), cellColour(c.row, c.column)) << "sector value " << c.sectorValue;
  }
}

TEST(MapBackground, PositionsBeyondTheTableTakeTheEdgeSectorOrWrap) {
  for (const bool wrap : {false, true}) {
    MapFixture map(4, 2);
    map.fillTerrain(cellColour, [](int, int) { return 0; });
    for (auto& row : map.terrain->layout.sectors) row.fill(0);
    map.terrain->layout.sectors[0][0] = 1;  // the edge sector
    map.terrain->layout.sectors[0][13] = 2; // where column -3 wraps to
    map.terrain->layout.maskX = wrap ? 0 : -16;
    map.view.scale = 1.0f / 256.0f;
    // Three sectors west of the table, cell column 7 of that sector, row 0.
    map.view.cameraX = static_cast<int>((-3 * 512 + 7 + 2) * 256);
    map.view.cameraY = -1 * 256;
    drawBackground(map.target, MapFrame::of(map.view, 4, 2), map.scene());
    EXPECT_EQ(map.target.pixel(0, 0), wrap ? cellColour(512, 7) : cellColour(0, 7)) << wrap;
  }
}

TEST(MapBackground, ItemsStandOnTheCellsTheyAreIn) {
  // Every cell has its own colour; the pixel of an item's map point shows the
  // cell that holds the item (zooms where a cell spans a few pixels at least:
  // the screen transform truncates by up to a pixel).
  for (const float scale : {0.02f, 0.05f, 0.2f}) {
    MapFixture map(640, 480);
    map.fillTerrain(cellColour, [](int, int) { return 0; });
    map.look(300.25, -200.75, scale);
    drawBackground(map.target, MapFrame::of(map.view, 640, 480), map.scene());
    for (const auto& [x, y] : {std::pair{300.5, -200.5}, std::pair{303.5, -198.5},
                               std::pair{296.5, -203.5}}) {
      const ScreenPoint p = map.screenOf(x, y);
      ASSERT_TRUE(map.target.inside(p.x, p.y));
      const int column = static_cast<int>(x), row = static_cast<int>(-y);
      EXPECT_EQ(map.target.pixel(static_cast<int>(p.x), static_cast<int>(p.y)) & 0xFFFFFF,
                cellColour(row, column) & 0xFFFFFF)
          << "scale " << scale << " at " << x << "," << y;
    }
  }
}

TEST(MapBackground, EveryPixelAtAnyZoomShowsTheCellTheHeightQueryFinds) {
  // Pixel (c, r) stands for the 16.16 point (trunc(cx × 256) + (c − W/2) × step,
  // −(trunc(−cy × 256) + (r − H/2) × step)) with step = trunc(256 / s); its
  // colour is that of the cell the height query reads there. Zoomed in, cells
  // span runs of pixels; zoomed out, pixels skip cells; sectors show their
  // quarters.
  struct Case {
    float scale;
    int cameraX, cameraY;
  } const cases[] = {
      {0.3f, 511 * 256 + 77, -(513 * 256 + 190)},
      {0.02f, 511 * 256 + 77, -(513 * 256 + 190)},
      // Four pixels a cell, starting on a cell's edge: runs end exactly on edges.
      {1.0f / 64.0f, 512 * 256, -(512 * 256)},
      {1.0f / 256.0f, 511 * 256 + 77, -(513 * 256 + 190)},
      {0.0005f, 511 * 256 + 77, -(513 * 256 + 190)},
  };
  for (const auto& [scale, cameraX, cameraY] : cases) {
    MapFixture map(200, 150);
    map.fillTerrain(cellColour, [](int, int) { return 0; });
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col)
        map.terrain->layout.sectors[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
            (row * 3 + col) % 5;
    map.view.cameraX = cameraX;
    map.view.cameraY = cameraY;
    map.view.scale = scale;
    drawBackground(map.target, MapFrame::of(map.view, 200, 150), map.scene());
    const std::int64_t step = static_cast<std::int64_t>(256.0 / scale);
    for (int r = 0; r < 150; ++r)
      for (int c = 0; c < 200; ++c) {
        const std::int64_t x = std::int64_t{map.view.cameraX} * 256 + (c - 100) * step;
        const std::int64_t y = -(std::int64_t{-map.view.cameraY} * 256 + (r - 75) * step);
        const GridCell cell =
            heightGridCell(*map.terrain, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        ASSERT_EQ(map.target.pixel(c, r), cellColour(cell.row, cell.column))
            << "scale " << scale << " pixel " << c << "," << r;
      }
  }
}

TEST(MapBackground, HighestZoomFillsTheBufferWithTheCellUnderTheCamera) {
  MapFixture map(64, 48);
  map.fillTerrain(cellColour, [](int, int) { return 0; });
  map.look(123.5, -45.5, 1000.0f);
  map.view.gridVisible = 0;
  drawBackground(map.target, MapFrame::of(map.view, 64, 48), map.scene());
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(map.target.pixel(x, y), cellColour(45, 123));
}

TEST(MapBackground, WaterTintAndMapModes) {
  // One value everywhere: colour 0x80C040 (alpha FF), height byte h (bits 8..15).
  struct Case {
    const char* what;
    int mode;
    bool water;
    bool missionLevel;  // the mission's own water level (attrib bit 0) of 10
    int heightByte;     // the terrain's water level is 40
    std::uint32_t rgb;
  } const cases[] = {
      {"below the terrain's level", 0, true, false, 39, 0x4060A0},
      {"at the level", 0, true, false, 40, 0x80C040},
      {"water off", 0, false, false, 0, 0x80C040},
      {"mission level above", 0, true, true, 10, 0x80C040},
      {"mission level below", 0, true, true, 9, 0x4060A0},
      // Height values as colours, lowest byte cleared; 0x275A tinted is 0x1380.
      {"height mode", 1, true, false, 39, 0x001380},
      {"height mode dry", 1, true, false, 41, 0x002900},
      // A flat terrain has no first-order edges: black, then tinted.
      {"first-order mode", 2, true, false, 39, 0x000080},
      {"first-order dry", 2, true, false, 41, 0x000000},
  };
  MapFixture map(4, 4);
  map.fillTerrain([](int, int) { return 0xFF80C040u; }, [](int, int) { return 0; });
  for (const Case& c : cases) {
    // Flat: the first-order map stays all 0.
    std::fill(map.terrain->heights.begin(), map.terrain->heights.end(), c.heightByte << 8 | 0x5A);
    map.view = ViewState{};
    map.doc->general.attrib = 0;
    map.terrain->waterLevel = 40;
    map.doc->general.water_level = 10;
    if (c.missionLevel) map.doc->general.attrib |= 1;
    map.view.mapMode = c.mode;
    if (!c.water) map.view.viewFlags &= ~kFlagWater;
    drawBackground(map.target, MapFrame::of(map.view, 4, 4), map.scene());
    EXPECT_EQ(map.target.pixel(2, 2) & 0xFFFFFF, c.rgb) << c.what;
  }
}

} // namespace
} // namespace kav::mapview
