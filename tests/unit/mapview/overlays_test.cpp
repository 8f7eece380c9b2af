// What the map draws between the terrain and the items, and after them: the
// grid, the world boundary, waypoint links with arrowheads, area triggers,
// next-SSN links; the selection pass and the drag preview.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "mapview/map_painter.h"
#include "mapview/palette.h"
#include "mapview/view_flags.h"
#include "support/map_fixture.h"

namespace kav::mapview {
namespace {

using test::MapFixture;
using test::Picture;
namespace type = test::maptype;

// The waypoint list and the area trigger below get colour index kMagentaIndex, and their lines are
// then looked for as kMagenta pixels, so the two constants must name the same palette entry.
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr int kMagentaIndex = 19;

// Runs one overlay pass on a zeroed buffer, so any pixel counted afterwards came from this pass
// alone. The frame is rebuilt from the current view on each call, so view or flag changes made
// between two calls on the same fixture take effect.
Picture drawn(MapFixture& map, void (*step)(RenderTarget&, const MapFrame&, const MapScene&)) {
  map.pixels.assign(map.pixels.size(), 0u);
  const MapScene scene = map.scene();
  step(map.target, MapFrame::of(map.view, map.target.width(), map.target.height()), scene);
  return test::pictureOf(map.pixels.data(), map.target.width(), map.target.height(),
                         map.target.width());
}

// Compares whole 32-bit words, so a colour only counts when it matches exactly.
long countOf(const Picture& p, std::uint32_t colour) {
  return std::count(p.pixels.begin(), p.pixels.end(), colour);
}

TEST(MapGrid, SixtyFiveLinesEachWayAroundTheCamera) {
  // The grid spans 64 cells: at 10 pixels a cell, 65 black columns and rows.
  for (const int g : {1, 256, 131072, 1048576}) {
    // Each grid size gets a fresh fixture, so no view setting carries over from the previous size.
    MapFixture map(700, 700);
    map.view.gridSize = g;
    // One cell is always 10 pixels, whatever g is. The 65 lines therefore span 640 pixels and fit
    // on the 700-pixel screen.
    map.view.scale = 10.0f / static_cast<float>(g);
    map.view.cameraX = 3 * g + g / 2; // x0 = (3 − 32) g
    map.view.cameraY = -5 * g;
    // White background, because drawn() would clear to 0 and the lines are checked as kBlack.
    map.pixels.assign(map.pixels.size(), 0xFFFFFFu);
    const MapScene scene = map.scene();
    const MapFrame frame = MapFrame::of(map.view, 700, 700);
    drawGrid(map.target, frame, scene);
    // Count the vertical lines along a row halfway between two horizontal
    // ones, and the other way round.
    auto blackIn = [&](int x0, int y0, int dx, int dy) {
      std::set<int> at;
      for (int k = 0; k < 700; ++k)
        if (map.target.pixel(x0 + k * dx, y0 + k * dy) == kBlack) at.insert(k);
      return at;
    };
    // The point (-9g, -17g) plus half a cell lies inside both line ranges: x runs from -29g to 35g
    // and y from -37g to 27g. Being mid-cell, the scan row and column cross the other direction's
    // lines without running along one.
    const float half = 0.5f * static_cast<float>(g);
    const ScreenPoint between = frame.toScreen({static_cast<float>(-9 * g) + half,
                                                static_cast<float>(-17 * g) + half});
    const std::set<int> columns = blackIn(0, static_cast<int>(between.y), 1, 0);
    const std::set<int> rows = blackIn(static_cast<int>(between.x), 0, 0, 1);
    // A set of pixel positions is counted, so 65 also requires every line to be exactly one pixel
    // wide.
    EXPECT_EQ(columns.size(), 65u) << "grid " << g;
    EXPECT_EQ(rows.size(), 65u) << "grid " << g;
    // The first line is 32 cells west of the camera's cell, at x0 = (3 − 32) g.
    EXPECT_EQ(*columns.begin(), frame.toScreen({static_cast<float>(-29 * g), 0}).x) << g;
  }
  // Switched off: nothing.
  MapFixture map(64, 64);
  map.view.gridVisible = 0;
  // With the grid off, the zeroed buffer from drawn() stays zero everywhere.
  EXPECT_EQ(countOf(drawn(map, drawGrid), 0u), 64 * 64);
}

TEST(MapBoundary, BothSquaresCentredAtTheStartView) {
  // Camera (0, 0), scale 0.001: ±262.144 → ±262 pixels, ±524.288 → ±524.
  MapFixture map(1100, 1060);
  // The buffer centre is (550, 530), and every coordinate checked below is offset from it.
  const Picture p = drawn(map, drawBoundary);
  EXPECT_EQ(p.at(550 - 262, 530), kInnerBoundaryColour);
  EXPECT_EQ(p.at(550 + 262, 530), kInnerBoundaryColour);
  EXPECT_EQ(p.at(550, 530 - 262), kInnerBoundaryColour);
  EXPECT_EQ(p.at(550, 530 + 262), kInnerBoundaryColour);
  EXPECT_EQ(p.at(550 - 524, 530), kOuterBoundaryColour);
  EXPECT_EQ(p.at(550 + 524, 530), kOuterBoundaryColour);
  EXPECT_EQ(p.at(550, 530 - 524), kOuterBoundaryColour);
  EXPECT_EQ(p.at(550, 530 + 524), kOuterBoundaryColour);
  // Each inner side runs from -262 to +262, which is 525 pixels. Four sides sharing four corners
  // give 4 × 525 − 4 = 4 × 524. The outer square works the same way, 4 × 1049 − 4 = 4 × 1048, and
  // fits because 530 + 524 < 1060.
  EXPECT_EQ(countOf(p, kInnerBoundaryColour), 4 * 524);
  EXPECT_EQ(countOf(p, kOuterBoundaryColour), 4 * 1048);
}

// A waypoint list on a 30 m square: members at (0,0), (30,0), (30,30), in
// list order 1..3; the screen at 4 pixels a metre.
struct Route {
  MapFixture map{240, 240};
  int first = -1, second = -1, third = -1;
  // members chooses how many of the three spots are filled, in order. attrib goes to list 7, and
  // the tests use 1 for a list that does not loop.
  explicit Route(int members, std::int32_t attrib = 0) {
    // Centres the 30 m square on the 240-pixel screen. At 4 pixels a metre it covers the middle
    // 120 pixels.
    map.look(15, 15, 4.0f / 256.0f);
    map.view.gridVisible = 0;
    map.doc->waypoints[7].color = kMagentaIndex;
    map.doc->waypoints[7].attrib = attrib;
    const double spots[][2] = {{0, 0}, {30, 0}, {30, 30}};
    // Pointers let the loop fill first, second and third in turn. Members that are not created
    // keep -1.
    int* indexes[] = {&first, &second, &third};
    for (int k = 0; k < members; ++k) {
      *indexes[k] = map.add(type::kWaypoint, spots[k][0], spots[k][1]);
      map.item(*indexes[k]).waypoint_id = 7;
      // wpnumber 0, 1, 2 gives the list order that the links follow.
      map.item(*indexes[k]).wpnumber = k;
      map.item(*indexes[k]).wpdistance = 2;
    }
  }
};

TEST(MapWaypointLinks, LinesAndArrowheadsBetweenConsecutiveMembers) {
  {
    Route route(1);
    // A single member has nothing to link to.
    EXPECT_EQ(countOf(drawn(route.map, drawWaypointLinks), kMagenta), 0) << "one member";
  }
  {
    Route route(3, 1); // no loop
    const Picture p = drawn(route.map, drawWaypointLinks);
    // These are the midpoints of the two links (0,0)-(30,0) and (30,0)-(30,30).
    const ScreenPoint a = route.map.screenOf(15, 0), b = route.map.screenOf(30, 15);
    // This is the midpoint of the closing diagonal from (30,30) back to (0,0).
    const ScreenPoint closing = route.map.screenOf(15, 15);
    EXPECT_EQ(p.at(static_cast<int>(a.x), static_cast<int>(a.y)), kMagenta);
    EXPECT_EQ(p.at(static_cast<int>(b.x), static_cast<int>(b.y)), kMagenta);
    EXPECT_NE(p.at(static_cast<int>(closing.x), static_cast<int>(closing.y)), kMagenta)
        << "no line back to the first member";
    // The arrowhead at the second member: 2 m back along the link, 1 m aside.
    const ScreenPoint barb = route.map.screenOf(28, 0.5);
    EXPECT_EQ(p.at(static_cast<int>(barb.x), static_cast<int>(barb.y)), kMagenta);
  }
  {
    Route route(3); // loops: the last member links back to the first
    const Picture p = drawn(route.map, drawWaypointLinks);
    const ScreenPoint closing = route.map.screenOf(15, 15);
    EXPECT_EQ(p.at(static_cast<int>(closing.x), static_cast<int>(closing.y)), kMagenta);
  }
  {
    Route route(3, 1);
    // Clearing kFlagFovCones removes the arrowheads only; the link lines are still drawn.
    route.map.view.viewFlags &= ~kFlagFovCones;
    const Picture p = drawn(route.map, drawWaypointLinks);
    const ScreenPoint barb = route.map.screenOf(28, 0.5), a = route.map.screenOf(15, 0);
    EXPECT_NE(p.at(static_cast<int>(barb.x), static_cast<int>(barb.y)), kMagenta) << "no arrows";
    EXPECT_EQ(p.at(static_cast<int>(a.x), static_cast<int>(a.y)), kMagenta) << "lines stay";
  }
  {
    Route route(3);
    // Hiding the first member suppresses every link of the list, not just the two touching it.
    route.map.item(route.first).hidden = 1;
    EXPECT_EQ(countOf(drawn(route.map, drawWaypointLinks), kMagenta), 0) << "first member hidden";
  }
  {
    Route route(3);
    // With markers off, no link of any list is drawn.
    route.map.view.viewFlags &= ~kFlagMarkers;
    EXPECT_EQ(countOf(drawn(route.map, drawWaypointLinks), kMagenta), 0) << "markers off";
  }
}

TEST(MapAreaTriggers, RectangleOverThePointsWhileItsFirstPointShows) {
  struct Case {
    const char* what;
    bool hideWestPoint, hideOther, switchOff;
    bool drawn;
  } const cases[] = {
      {"all shown", false, false, false, true},
      {"the point with the smallest x hidden", true, false, false, false},
      {"another point hidden", false, true, false, true},
      {"area triggers off", false, false, true, false},
  };
  for (const Case& c : cases) {
    MapFixture map(240, 240);
    map.look(15, 15, 4.0f / 256.0f);
    map.doc->area_triggers[4].color = kMagentaIndex;
    // The bounding box of these three points is (2,5)-(25,28). The east point gives both the
    // largest x and the smallest y; west gives the smallest x; north gives the largest y.
    const int east = map.add(type::kAreaTrigger, 25, 5);
    const int west = map.add(type::kAreaTrigger, 2, 20);
    const int north = map.add(type::kAreaTrigger, 10, 28);
    // wpnumber 4 ties all three points to area_triggers[4], whose colour was set above.
    for (int i : {east, west, north}) map.item(i).wpnumber = 4;
    map.item(west).hidden = c.hideWestPoint;
    map.item(north).hidden = c.hideOther;
    if (c.switchOff) map.view.viewFlags &= ~kFlagAreaTriggers;
    const Picture p = drawn(map, drawAreaTriggers);
    // Cases that expect no rectangle only check that no magenta was drawn.
    if (!c.drawn) {
      EXPECT_EQ(countOf(p, kMagenta), 0) << c.what;
      continue;
    }
    // The corners: (2, 28) (25, 28) (25, 5) (2, 5).
    for (const auto& [x, y] : {std::pair{2, 28}, {25, 28}, {25, 5}, {2, 5}, {13, 28}, {25, 16}}) {
      const ScreenPoint s = map.screenOf(x, y);
      EXPECT_EQ(p.at(static_cast<int>(s.x), static_cast<int>(s.y)), kMagenta) << c.what << " " << x << "," << y;
    }
  }
}

TEST(MapNextSsnLinks, LinkToTheLastItemOfThatSsnWhateverIsHidden) {
  MapFixture map(240, 240);
  map.look(15, 15, 4.0f / 256.0f);
  const int blue = map.add(type::kLinkBlue, 0, 0);
  const int red = map.add(type::kLinkRed, 0, 30);
  const int early = map.add(type::kFlag, 30, 0);
  const int late = map.add(type::kFlag, 30, 30);
  // Both flags now carry one SSN, so both links must end at late (30,30) and not at early (30,0).
  map.item(late).id = map.item(early).id; // two items of one SSN: the later one counts
  map.item(blue).next_ssn = map.item(early).id;
  map.item(red).next_ssn = map.item(early).id;
  map.item(blue).hidden = 1; // links ignore the visibility rule
  map.view.viewFlags &= ~kFlagFovCones; // and always have arrowheads
  Picture p = drawn(map, drawNextSsnLinks);
  const ScreenPoint diagonal = map.screenOf(15, 15), top = map.screenOf(15, 30);
  // Blue runs (0,0)→(30,30), so its midpoint is (15,15). Red runs (0,30)→(30,30), so its midpoint
  // is (15,30).
  EXPECT_EQ(p.at(static_cast<int>(diagonal.x), static_cast<int>(diagonal.y)), 0x00008Fu);
  EXPECT_EQ(p.at(static_cast<int>(top.x), static_cast<int>(top.y)), 0xFF0000u);
  const ScreenPoint bottom = map.screenOf(15, 0);
  // (15,0) would be the midpoint of a blue link to early, so it must not be blue.
  EXPECT_NE(p.at(static_cast<int>(bottom.x), static_cast<int>(bottom.y)), 0x00008Fu);
  // The arrowhead (8 m long) reaches back 8 m from its tip, 4 m aside.
  const ScreenPoint barb = map.screenOf(22, 28);
  EXPECT_EQ(p.at(static_cast<int>(barb.x), static_cast<int>(barb.y)), 0xFF0000u);
  // With markers off, neither link colour appears at all, even though hidden items were drawn
  // before.
  map.view.viewFlags &= ~kFlagMarkers;
  p = drawn(map, drawNextSsnLinks);
  EXPECT_EQ(countOf(p, 0x00008F) + countOf(p, 0xFF0000), 0);
}

TEST(MapSelection, SelectedItemsInYellowAndStaleEntriesIgnored) {
  MapFixture map(120, 120);
  map.look(0, 0, 0.05f);
  const int shown = map.add(type::kCrate, -3, 0);
  const int hidden = map.add(type::kCrate, 3, 0);
  map.item(hidden).hidden = 1;
  // 9999 and -1 name no item, and the pass must skip them without drawing anything.
  map.selection = {hidden, shown, 9999, -1};
  const Picture p = drawn(map, drawSelection);
  const ScreenPoint a = map.screenOf(-3, 0), b = map.screenOf(3, 0);
  EXPECT_EQ(p.at(static_cast<int>(a.x), static_cast<int>(a.y)), kYellow);
  // The hidden item stays unmarked even though it is selected.
  EXPECT_EQ(p.at(static_cast<int>(b.x), static_cast<int>(b.y)), 0u);
}

TEST(MapPreview, MovedItemsAtTheOffsetAndTilesByWholeMetres) {
  MapFixture map(400, 200);
  map.look(0, 0, 0.04f);
  map.tiles.setPictures([] {
    gamedata::Image strip;
    strip.width = strip.height = gamedata::kTileSize;
    strip.pixelCount = gamedata::kTilePixels;
    // The picture word carries 0xFF in its top byte, but the screen check below expects 0x336699
    // without it.
    strip.pixels.assign(gamedata::kTilePixels, 0xFF336699u);
    return strip;
  }(), "one.tga");
  const int crate = map.add(type::kCrate, -5, 0);
  const int tile = map.addTile(0, -5, 0);
  const std::vector<int> moving = {tile, crate};
  // The offsets are in 16.16 fixed point: 10.75 × 65536 = 704512 and −0.5 × 65536 = −32768. The
  // crate moves by the full fraction to (5.75, −0.5). The tile moves by whole metres only, so its
  // x shift is 10.
  map.preview = DragPreview{map.doc.get(), moving, static_cast<std::int32_t>(10.75 * 65536),
                            static_cast<std::int32_t>(-0.5 * 65536), 0, DrawMode::Selected};
  const Picture p = drawn(map, drawPreview);
  // The crate's cross at (5.75, -0.5); the tile moved by (10, 0): its outline
  // 7.6 m either side of x = 5, its picture up to 8 m.
  const ScreenPoint crossAt = map.screenOf(5.75, -0.5);
  EXPECT_EQ(p.at(static_cast<int>(crossAt.x), static_cast<int>(crossAt.y)), kYellow);
  // These two points tell the outline, 7.6 m from the tile's centre, from the picture that extends
  // to 8 m. A point at 7.9 m should show the picture's colour.
  const ScreenPoint outline = map.screenOf(5 + 7.6, 3), picture = map.screenOf(5 + 7.9, 3);
  EXPECT_EQ(p.at(static_cast<int>(outline.x), static_cast<int>(outline.y)), kYellow);
  EXPECT_EQ(p.at(static_cast<int>(picture.x), static_cast<int>(picture.y)), 0x336699u);
  const ScreenPoint home = map.screenOf(-5, 3);
  // The preview draws only the moved copies, so the tile's old place stays zero.
  EXPECT_EQ(p.at(static_cast<int>(home.x), static_cast<int>(home.y)), 0u) << "nothing at home";
}

} // namespace
} // namespace kav::mapview
