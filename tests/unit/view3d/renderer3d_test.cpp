// The 3D view's renderer: the projection, the ground grid, levels of detail,
// the overlays and the highlight colours, solid mode (lighting, edge
// darkening, cut-away, the fallback to wireframe) and the status line.

#include <gtest/gtest.h>

#include <cmath>

#include "support/view3d_fixture.h"
#include "view3d/renderer3d.h"

namespace kav::view3d {
namespace {

using test::View3DFixture;
namespace type = test::maptype;

int countColour(const test::Picture& p, std::uint32_t colour) {
  return static_cast<int>(std::count(p.pixels.begin(), p.pixels.end(), colour));
}

// Nothing but the items: no ground, water, axes or boxes.
void itemsOnly(ViewSettings3D& s) {
  s.switches.ground = s.switches.water = s.switches.axes = s.switches.areaTriggers = false;
}

TEST(View3DProjection, PointsLandWhereTheViewLooks) {
  struct Case {
    int heading, pitch, zoom;
    double x, y, z; // metres from the point of interest
    float sx, sy;   // expected offset from the window centre
  } cases[] = {
      {180, 0, 1024, 10, 0, 0, 40, 0},   // looking north: east is right
      {0, 0, 1024, 10, 0, 0, -40, 0},    // looking south: east is left
      {180, 0, 1024, 0, 0, 10, 0, -40},  // up is up
      {180, 90, 1024, 0, 10, 0, 0, -40}, // looking down: north is up
      {270, 0, 1024, 0, 10, 0, 40, 0},   // looking west: north is right
      {90, 0, 1024, 0, 10, 0, -40, 0},   // looking east: north is left
      {180, 0, 256, 10, 0, 0, 10, 0},    // zoom 256: one pixel a metre
      {180, 0, 65536, 1, 0, 0, 256, 0},
  };
  for (const Case& c : cases) {
    Camera3D cam;
    cam.heading = c.heading;
    cam.pitch = c.pitch;
    cam.zoom = c.zoom;
    const Projection3D proj(cam, 200, 100, 5 << 16, 7 << 16, 3 << 16);
    const Projected p = proj.project(std::llround((5 + c.x) * 65536), std::llround((7 + c.y) * 65536),
                                     std::llround((3 + c.z) * 65536));
    EXPECT_NEAR(p.x - 100, c.sx, 0.01) << c.heading << "/" << c.pitch;
    EXPECT_NEAR(p.y - 50, c.sy, 0.01) << c.heading << "/" << c.pitch;
  }
}

TEST(View3DProjection, EyeOffsetIsHeldTurnedWithTheHeading) {
  // t and u turn with the heading: at heading 180 a t of -1 m shifts the
  // scene one metre north (E = (0, 1, 0)), at heading 90 one metre... east.
  for (int heading : {0, 90, 180, 270, 33}) {
    Camera3D cam;
    cam.heading = heading;
    cam.pitch = 90;
    const double h = heading * 0.01745328;
    // The arrow keys' rule for a +y move of one metre.
    cam.t = static_cast<std::int32_t>(std::lround(-65536 * std::cos(h)));
    cam.u = static_cast<std::int32_t>(std::lround(65536 * std::sin(h)));
    const Projection3D moved(cam, 200, 200, 0, 65536, 0);
    const Projection3D still(Camera3D{heading, 90, 1024, 0, 0, 0}, 200, 200, 0, 0, 0);
    // With the point of interest one metre further north and E grown by the
    // same metre, another point stays where it was on the screen.
    const Projected a = moved.project(20 << 16, 5 << 16, 0), b = still.project(20 << 16, 5 << 16, 0);
    EXPECT_NEAR(a.x, b.x, 0.05) << heading;
    EXPECT_NEAR(a.y, b.y, 0.05) << heading;
  }
}

TEST(View3DGrid, SpacingFollowsTheZoom) {
  struct Case {
    int zoom;
    bool origin;
    int spacing, segments;
  } cases[] = {
      {1024, false, 1, 1}, {100, false, 3, 1}, {1024, true, 16, 1}, {16, false, 6, 1},
      {2048, false, 1, 2}, {65536, false, 1, 7}, {65536, true, 10, 1}, {257, false, 1, 1},
  };
  for (const Case& c : cases) {
    const GroundGrid g = groundGrid(c.zoom, c.origin);
    EXPECT_EQ(g.lineSpacing, c.spacing) << c.zoom << (c.origin ? " origin" : "");
    EXPECT_EQ(g.segmentsPerMetre, c.segments) << c.zoom;
  }
  EXPECT_EQ(levelForZoom(63), 3);
  EXPECT_EQ(levelForZoom(64), 2);
  EXPECT_EQ(levelForZoom(255), 2);
  EXPECT_EQ(levelForZoom(1023), 1);
  EXPECT_EQ(levelForZoom(1024), 0);
}

TEST(View3DGrid, OriginGridLinesAreSixteenMetresApartAndColouredBySlope) {
  View3DFixture f(256, 256);
  f.settings.camera.pitch = 90; // straight down
  f.settings.switches.axes = false;
  // Flat ground: level segments are green while pitched, olive at pitch 0.
  const test::Picture down = f.render();
  const int cx = 128, cy = 128;
  EXPECT_EQ(down.at(cx, cy + 10), kGroundLevelColour);
  EXPECT_EQ(down.at(cx + 64, cy + 10), kGroundLevelColour);
  EXPECT_EQ(down.at(cx + 32, cy + 10), 0u);
  f.settings.camera.pitch = 0;
  EXPECT_EQ(countColour(f.render(), kGroundLevelColour), 0);

  // On a slope rising to the east the lines along x are olive, those along y
  // (level) stay green.
  f.map.fillTerrain([](int, int) { return 0xFF000000u; }, [](int, int c) { return c * 64; });
  f.settings.camera.pitch = 90;
  const test::Picture slope = f.render();
  EXPECT_EQ(slope.at(cx + 10, cy), kGroundSlopeColour);
  EXPECT_EQ(slope.at(cx + 10, cy + 64), kGroundSlopeColour);
  EXPECT_EQ(slope.at(cx + 64, cy + 10), kGroundLevelColour);
}

TEST(View3DItems, NothingSelectedDrawsEveryItemAroundTheOrigin) {
  View3DFixture f(200, 100);
  itemsOnly(f.settings);
  f.map.add(type::kRifleman, 10, 0);
  f.map.add(type::kTank, -500, 0); // far off the picture
  f.map.addTile(0, 3, 3);          // map tiles are not drawn
  const test::Picture p = f.render();
  EXPECT_EQ(f.stats.itemsDrawn, 1);
  // The person marker stands 10 m east of the origin: 40 pixels right.
  EXPECT_EQ(p.at(140, 50 - 2), kItemColour);
  EXPECT_EQ(p.at(60, 50 - 2), 0u);
  f.settings.camera.heading = 0; // looking south: 40 pixels left
  const test::Picture q = f.render();
  EXPECT_EQ(q.at(60, 50 - 2), kItemColour);
}

TEST(View3DItems, TheFocusItemIsTheCentreAndSelectedItemsAreYellow) {
  View3DFixture f(200, 100);
  itemsOnly(f.settings);
  const int a = f.map.add(type::kRifleman, 100, 100);
  const int b = f.map.add(type::kRifleman, 110, 100);
  f.itemSet = {a, b};
  f.focus = b;
  f.selection = {b};
  const test::Picture p = f.render();
  EXPECT_EQ(p.at(100, 48), kSelectedColour); // the focus at the centre
  EXPECT_EQ(p.at(60, 48), kItemColour);      // the other 10 m west
  f.settings.switches.groupMode = true;       // every item of the set selected
  EXPECT_EQ(f.render().at(60, 48), kSelectedColour);
}

TEST(View3DItems, LevelOfDetailFollowsTheZoomAndFallsBackToAFinerLevel) {
  View3DFixture f(200, 200);
  itemsOnly(f.settings);
  f.settings.solid.on = true;
  const int tank = f.map.add(type::kTank, 0, 0);
  f.itemSet = {tank};
  f.focus = tank;
  struct Case {
    int zoom, triangles;
  } cases[] = {{4096, 36}, {1024, 36}, {1000, 12}, {100, 12}, {16, 12}};
  for (const Case& c : cases) {
    f.settings.camera.zoom = c.zoom;
    f.render();
    EXPECT_EQ(f.stats.trianglesDrawn, c.triangles) << c.zoom;
  }
}

TEST(View3DItems, BelowGroundEdgesOfSelectedItemsAreHighlighted) {
  View3DFixture f(200, 200);
  itemsOnly(f.settings);
  f.map.fillTerrain([](int, int) { return 0xFF000000u; }, [](int, int) { return 512; }); // 1 m
  const int tank = f.map.add(type::kTank, 0, 0);
  f.map.item(tank).position[2] = -65536; // sunk 1 m: the hull's bottom is in the ground
  f.itemSet = {tank};
  f.focus = tank;
  f.settings.camera.zoom = 2048;
  f.settings.camera.pitch = 30;
  f.selection = {tank};
  const test::Picture p = f.render();
  EXPECT_GT(countColour(p, kBelowBothColour), 10);
  EXPECT_GT(countColour(p, kBelowOneColour), 10);
  // Not at a zoom of 64 or less for edges with one end below.
  f.settings.camera.zoom = 64;
  EXPECT_EQ(countColour(f.render(), kBelowOneColour), 0);
  // Not for items that are not selected, nor with the switch off.
  f.settings.camera.zoom = 2048;
  f.selection.clear();
  EXPECT_EQ(countColour(f.render(), kBelowBothColour), 0);
  f.selection = {tank};
  f.settings.switches.belowGround = false;
  EXPECT_EQ(countColour(f.render(), kBelowBothColour), 0);
}

TEST(View3DItems, CollisionModelsAndCxltBoxes) {
  View3DFixture f(200, 200);
  itemsOnly(f.settings);
  const int tank = f.map.add(type::kTank, 0, 0);
  f.itemSet = {tank};
  f.focus = tank;
  f.settings.camera.zoom = 2048;
  f.settings.camera.pitch = 30;
  EXPECT_GT(countColour(f.render(), kCxltColour), 0);
  f.selection = {tank};
  EXPECT_GT(countColour(f.render(), kCxltSelectedColour), 0);
  f.render();
  const int full = f.stats.trianglesDrawn;
  f.showCollision = true; // the collision box's edges instead of the model
  f.render();
  EXPECT_EQ(f.stats.trianglesDrawn, 0);
  EXPECT_EQ(full, 36);
}

TEST(View3DItems, AWaypointMarkerIsSurroundedByItsCircles) {
  View3DFixture f(200, 200);
  itemsOnly(f.settings);
  f.settings.camera.pitch = 90;
  const int range = f.map.add(type::kRange, 10, 0);
  f.map.item(range).wpdistance = 5;
  const test::Picture p = f.render();
  // 10 m east of the origin, radius 5 m: 20 pixels around (140, 100).
  EXPECT_EQ(p.at(160, 100), kCircleColour);
  EXPECT_EQ(p.at(140, 80), kCircleColour);
  EXPECT_EQ(p.at(140, 120), kCircleColour);
  // The second circle at extra_bheight: seen from the side, 8 m above the first.
  f.settings.camera.pitch = 0;
  f.map.item(range).extra_bheight = 8 << 16;
  const test::Picture side = f.render();
  EXPECT_EQ(side.at(150, 100), kCircleColour);
  EXPECT_EQ(side.at(150, 100 - 32), kCircleColour);
}

TEST(View3DOverlays, WaterShowsWhereTheGroundIsBelowTheSurface) {
  View3DFixture f(200, 200);
  f.settings.camera.pitch = 90;
  f.settings.camera.zoom = 64;
  f.settings.switches.ground = f.settings.switches.axes = false;
  // Ground at 10 m in the west half, 0 in the east; water at 2 m.
  f.map.fillTerrain([](int, int) { return 0xFF000000u; },
                    [](int, int c) { return c < 512 ? 0 : 20 << 8; });
  f.map.terrain->waterLevel = 4;
  const test::Picture p = f.render();
  EXPECT_GT(countColour(p, kWaterColour), 10);
  // The mission's own level when its attrib says so.
  f.map.doc->general.attrib |= 1;
  f.map.doc->general.water_level = -10;
  EXPECT_EQ(countColour(f.render(), kWaterColour), 0);
  f.map.doc->general.attrib = 0;
  f.mapWater = false; // the map's water flag off
  EXPECT_EQ(countColour(f.render(), kWaterColour), 0);
}

TEST(View3DOverlays, AreaTriggerBoxesOfTheItemSet) {
  View3DFixture f(200, 200);
  f.settings.switches.ground = f.settings.switches.water = f.settings.switches.axes = false;
  f.settings.camera.pitch = 90;
  const int a = f.map.add(type::kAreaTrigger, -10, -10);
  const int b = f.map.add(type::kAreaTrigger, 10, 10);
  const int other = f.map.add(type::kRifleman, 0, 0);
  f.map.item(a).wpnumber = f.map.item(b).wpnumber = 3;
  f.itemSet = {other, a};
  f.focus = other;
  const test::Picture p = f.render();
  // The box from (-10, -10) to (10, 10) around the focus at the origin.
  EXPECT_EQ(p.at(100, 60), kAreaTriggerColour);
  EXPECT_EQ(p.at(60, 100), kAreaTriggerColour);
  f.itemSet = {other}; // no item of the set names trigger 3
  EXPECT_EQ(countColour(f.render(), kAreaTriggerColour), 0);
  f.itemSet = {other, a};
  f.settings.switches.areaTriggers = false;
  EXPECT_EQ(countColour(f.render(), kAreaTriggerColour), 0);
}

TEST(View3DSolid, FacesAreLitAndSilhouettesDarkened) {
  View3DFixture f(200, 200);
  itemsOnly(f.settings);
  f.settings.solid.on = true;
  const int house = f.map.add(type::kHouse, 0, 0);
  f.itemSet = {house};
  f.focus = house;
  const test::Picture p = f.render();
  EXPECT_TRUE(f.stats.solid);
  // Looking north at the house's south wall (x -3..3 m: pixels 88..112, z 0..3 m).
  const std::uint32_t inner = p.at(100, 94);
  EXPECT_NE(inner, 0u);
  const std::uint32_t r = inner >> 16, g = (inner >> 8) & 0xFF, b = inner & 0xFF;
  EXPECT_EQ(r, g);
  EXPECT_EQ(g, b); // the item colour 0xCCCCCC scaled
  EXPECT_GE(r, static_cast<std::uint32_t>(0xCC * 0.22));
  // The leftmost pixel of the row is on the silhouette: half as bright.
  int left = 0;
  while (left < 200 && p.at(left, 94) == 0) ++left;
  ASSERT_LT(left, 100);
  EXPECT_EQ(p.at(left, 94), (inner >> 1) & 0x7F7F7Fu);
}

TEST(View3DSolid, CutAwayAndTheWireframeFallback) {
  View3DFixture f(200, 200);
  itemsOnly(f.settings);
  f.settings.solid.on = true;
  const int house = f.map.add(type::kHouse, 0, 0);
  f.itemSet = {house};
  f.focus = house;
  const auto topRow = [](const test::Picture& p) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.at(x, y) != 0) return y;
    return p.height;
  };
  const test::Picture solid = f.render();
  EXPECT_EQ(topRow(solid), 100 - 20); // the ridge 5 m up
  f.settings.solid.cutAway = true;
  f.settings.solid.cutOffset = 1.0f; // nothing above 1 m
  EXPECT_GE(topRow(f.render()), 100 - 4);
  // Without memory for the depth buffer the frame is a wireframe.
  f.frame.setDepthLimit(0);
  f.settings.solid.cutAway = false;
  const test::Picture wire = f.render();
  EXPECT_FALSE(f.stats.solid);
  // Edges only: far fewer pixels than the filled house, all in the item colour.
  const auto lit = [](const test::Picture& p) {
    return std::count_if(p.pixels.begin(), p.pixels.end(), [](std::uint32_t c) { return c != 0; });
  };
  EXPECT_LT(lit(wire) * 2, lit(solid));
  EXPECT_EQ(countColour(wire, kItemColour), lit(wire));
}

TEST(View3DStatus, TheStatusLineNamesTheModeAndTheCut) {
  struct Case {
    bool solid, cut;
    float offset;
    const char* text;
  } cases[] = {
      {false, false, 2.0f, "V = Solid 3D view"},
      {true, false, 2.0f, "SOLID   V = wireframe   H = cut-away (off)"},
      {true, true, 2.0f, "SOLID   V = wireframe   H = cut-away +2.0 m above the selection   "
                         "PgUp / PgDn = move (Shift = 2 m)"},
      {true, true, 0.0f, "SOLID   V = wireframe   H = cut-away +0.0 m above the selection   "
                         "PgUp / PgDn = move (Shift = 2 m)"},
      {true, true, -2.0f, "SOLID   V = wireframe   H = cut-away -2.0 m above the selection   "
                          "PgUp / PgDn = move (Shift = 2 m)"},
      {true, true, -0.25f, "SOLID   V = wireframe   H = cut-away -0.3 m above the selection   "
                           "PgUp / PgDn = move (Shift = 2 m)"},
      {true, true, 12.5f, "SOLID   V = wireframe   H = cut-away +12.5 m above the selection   "
                          "PgUp / PgDn = move (Shift = 2 m)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(statusText({c.solid, c.cut, c.offset}), c.text);
}

} // namespace
} // namespace kav::view3d
