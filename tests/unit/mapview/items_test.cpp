// Items on the map: the visibility rule, item colours, which symbol each class,
// type and catalog name gets, the cull, the model's level of detail, the item
// transform, wireframes of lists, strips and collision models.

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>
#include <limits>
#include <random>

#include "mapview/map_painter.h"
#include "mapview/palette.h"
#include "mapview/view_flags.h"
#include "mission/fixed_text.h"
#include "support/map_fixture.h"

namespace kav::mapview {
namespace {

using test::MapFixture;
using test::Picture;
namespace type = test::maptype;

// Only the items (step 9) on a black buffer.
Picture itemsOnly(MapFixture& map) {
  map.pixels.assign(map.pixels.size(), 0u);
  const MapScene scene = map.scene();
  drawItems(map.target, MapFrame::of(map.view, map.target.width(), map.target.height()), scene);
  return test::pictureOf(map.pixels.data(), map.target.width(), map.target.height(),
                         map.target.width());
}

// What the painter draws with `draw`, on a black buffer of the same view.
Picture paintedBy(MapFixture& map, const std::function<void(MapPainter&)>& draw) {
  map.pixels.assign(map.pixels.size(), 0u);
  const MapScene scene = map.scene();
  const MapFrame frame = MapFrame::of(map.view, map.target.width(), map.target.height());
  MapPainter painter(map.target, frame, scene);
  draw(painter);
  return test::pictureOf(map.pixels.data(), map.target.width(), map.target.height(),
                         map.target.width());
}

MapPoint pointOf(const mission::Item& item) {
  return mapPointOf(item.position);
}

TEST(MapItems, VisibilityRule) {
  struct Case {
    const char* what;
    int type;
    std::function<void(MapFixture&, mission::Item&)> change;
    bool visible;
  } const cases[] = {
      {"a person as placed", type::kRifleman, [](MapFixture&, mission::Item&) {}, true},
      {"hidden mark", type::kRifleman, [](MapFixture&, mission::Item& i) { i.hidden = 1; }, false},
      {"people switched off", type::kRifleman,
       [](MapFixture& m, mission::Item&) { m.view.viewFlags &= ~kFlagPeople; }, false},
      {"its team switched off", type::kRifleman,
       [](MapFixture& m, mission::Item&) { m.view.viewFlags &= ~kFlagTeamBlue; }, false},
      {"team 7 reads bit 23", type::kRifleman, [](MapFixture&, mission::Item& i) { i.team = 7; },
       false},
      {"team 7 with bit 23 set", type::kRifleman,
       [](MapFixture& m, mission::Item& i) {
         i.team = 7;
         m.view.viewFlags |= kFlagAbsoluteMode;
       },
       true},
      {"a team beyond the flags", type::kRifleman,
       [](MapFixture&, mission::Item& i) { i.team = 40; }, false},
      {"its layer hidden", type::kRifleman,
       [](MapFixture& m, mission::Item& i) {
         i.layer = 5;
         m.doc->general.hidden_layers = 1 << 5;
       },
       false},
      {"water off hides class 10", type::kMedkit,
       [](MapFixture& m, mission::Item&) { m.view.viewFlags &= ~kFlagWater; }, false},
      {"class 7 has no switch", type::kRifleman, [](MapFixture&, mission::Item& i) { i.item_class = 7; },
       false},
      {"ambient sound with show-sounds off", type::kBirds,
       [](MapFixture& m, mission::Item&) { m.showSounds = false; }, false},
      {"ambient sound with show-sounds on", type::kBirds, [](MapFixture&, mission::Item&) {}, true},
      {"another marker with show-sounds off", type::kFlag,
       [](MapFixture& m, mission::Item&) { m.showSounds = false; }, true},
      {"rulers skip the class and team switches", 1,
       [](MapFixture& m, mission::Item& i) {
         i.item_class = mission::kClassUtility;
         m.view.viewFlags = 0;
       },
       true},
      {"map tiles need the tile switch", mission::kFirstMapTileType,
       [](MapFixture& m, mission::Item& i) {
         i.item_class = mission::kClassUtility;
         m.view.viewFlags = ~kFlagTileShow;
       },
       false},
  };
  for (const Case& c : cases) {
    MapFixture map(8, 8);
    const int i = map.add(c.type, 1, 1);
    c.change(map, map.item(i));
    EXPECT_EQ(itemVisible(map.scene(), *map.doc, i), c.visible) << c.what;
  }
  MapFixture map(8, 8);
  EXPECT_FALSE(itemVisible(map.scene(), *map.doc, 0)) << "beyond the live items";
}

TEST(MapItems, ColoursByTypeSideAndLayer) {
  struct Case {
    const char* what;
    int viewBy;
    std::function<void(mission::MissionDocument&, mission::Item&)> set;
    DrawMode mode;
    std::uint32_t colour;
  } const cases[] = {
      {"vehicle by type", 0, [](auto&, auto& i) { i.item_class = 1; }, DrawMode::Normal, 0xFF0000},
      {"person by type", 0, [](auto&, auto& i) { i.item_class = 3; }, DrawMode::Normal, 0x00FF00},
      {"powerup by type", 0, [](auto&, auto& i) { i.item_class = 10; }, DrawMode::Normal, 0x8F008F},
      {"class 7 by type", 0, [](auto&, auto& i) { i.item_class = 7; }, DrawMode::Normal, 0x009186},
      {"class 11 by type", 0, [](auto&, auto& i) { i.item_class = 11; }, DrawMode::Normal,
       0xFFFFFFFF},
      {"team 3 by side", 1, [](auto&, auto& i) { i.team = 3; }, DrawMode::Normal, 0xA07B00},
      {"team 4 by side", 1, [](auto&, auto& i) { i.team = 4; }, DrawMode::Normal, 0x8F8FFF},
      {"team 7 by side", 1, [](auto&, auto& i) { i.team = 7; }, DrawMode::Normal, 0xFFFFFFFF},
      {"layer by its palette colour", 2,
       [](auto& d, auto& i) {
         i.layer = 4;
         d.layers[4].color = 12;
       },
       DrawMode::Normal, 0xB2006A},
      {"layer colour beyond the palette", 2,
       [](auto& d, auto& i) {
         i.layer = 4;
         d.layers[4].color = 23;
       },
       DrawMode::Normal, kWhite},
      {"selected", 1, [](auto&, auto&) {}, DrawMode::Selected, kYellow},
      {"random-facing preview", 0, [](auto&, auto&) {}, DrawMode::RandomFacing, kYellow},
  };
  for (const Case& c : cases) {
    MapFixture map(8, 8);
    const int i = map.add(type::kRifleman, 1, 1);
    c.set(*map.doc, map.item(i));
    map.view.viewBy = c.viewBy;
    const MapScene scene = map.scene();
    const MapFrame frame = MapFrame::of(map.view, 8, 8);
    MapPainter painter(map.target, frame, scene);
    EXPECT_EQ(painter.itemColour(*map.doc, map.item(i), c.mode), c.colour) << c.what;
  }
}

TEST(MapPalette, NamesAndColoursOfTheTwentyThreeEntries) {
  EXPECT_EQ(paletteIndex("TEAL"), 14);
  EXPECT_EQ(paletteIndex("DARKYELLOW"), 22);
  EXPECT_EQ(paletteIndex("NOSUCHCOLOUR"), 0);
  EXPECT_EQ(paletteColour(14), 0x008F8Fu);
  EXPECT_EQ(paletteColour(22), 0xA07B00u);
  EXPECT_EQ(paletteColour(-1), kWhite);
  EXPECT_EQ(paletteColour(23), kWhite);
}

TEST(MapItems, EachKindGetsItsSymbolInItsColours) {
  using Draw = std::function<void(MapPainter&, const SymbolFrame&, const mission::Item&)>;
  struct Case {
    const char* what;
    int type;
    std::uint32_t flagsOff;
    std::function<void(mission::Item&)> set;
    bool selected;
    Draw expected;
  } const cases[] = {
      {"person with its view cone", type::kRifleman, 0, nullptr, false,
       [](auto& p, auto& f, auto&) { p.diamond(f, 1.0, 0x00FF00, 180); }},
      {"person without cones", type::kRifleman, kFlagFovCones, nullptr, false,
       [](auto& p, auto& f, auto&) { p.diamond(f, 1.0, 0x00FF00); }},
      {"waypoint with its distance", type::kWaypoint, 0, nullptr, false,
       [](auto& p, auto& f, auto& i) {
         p.circle(f.origin, i.wpdistance, 0xFF8F00);
         p.diamond(f, 1.0, 0x0000FF);
       }},
      {"waypoint without distances", type::kWaypoint, kFlagWpDist, nullptr, false,
       [](auto& p, auto& f, auto&) { p.diamond(f, 1.0, 0x0000FF); }},
      {"selected waypoint", type::kWaypoint, 0, nullptr, true,
       [](auto& p, auto& f, auto& i) {
         p.circle(f.origin, i.wpdistance, kYellow);
         p.diamond(f, 1.0, kYellow);
       }},
      {"range marker", type::kRange, 0, nullptr, false,
       [](auto& p, auto& f, auto& i) { p.rangeMarker(f, i.wpdistance, 0x00FFFF); }},
      {"start marker", type::kStart, 0, nullptr, false,
       [](auto& p, auto& f, auto&) { p.startTriangle(f, 0x009186); }},
      {"null marker", type::kNull, 0, nullptr, false,
       [](auto& p, auto& f, auto&) { p.nullCircle(f, 0xFF0000); }},
      {"base marker", type::kBase, 0, nullptr, false,
       [](auto& p, auto& f, auto&) { p.baseSquare(f, 0x0000FF); }},
      {"sound marker", type::kBirds, 0, nullptr, false,
       [](auto& p, auto& f, auto&) { p.speaker(f, 0xFF8F00); }},
      {"selected sound marker", type::kBirds, 0, nullptr, true,
       [](auto& p, auto& f, auto&) { p.speaker(f, kYellow); }},
      {"any other marker", type::kFlag, 0, nullptr, false,
       [](auto& p, auto& f, auto&) { p.diamond(f, 1.0, 0x0000FF); }},
      {"vehicle without a model: no spawn circle", type::kJeep, 0, nullptr, false,
       [](auto& p, auto& f, auto&) { p.cross(f, 1.0, 0xFF0000); }},
      {"decoration without a model", type::kCrate, 0, nullptr, false,
       [](auto& p, auto& f, auto&) { p.cross(f, 1.0, 0xFF0000); }},
      {"selected decoration", type::kCrate, 0, nullptr, true,
       [](auto& p, auto& f, auto&) { p.cross(f, 1.0, kYellow); }},
      {"LFP object", type::kLfpPole, 0, nullptr, false,
       [](auto& p, auto& f, auto& i) {
         p.circle(f.origin, i.wpdistance, 0x0000FF);
         p.cross(f, 1.0, 0xFF0000);
       }},
      {"ruler", 1, 0,
       [](mission::Item& i) {
         i.item_class = mission::kClassUtility;
         i.extra_bheight = 12 * 65536;
       },
       false, [](auto& p, auto& f, auto&) { p.ruler(f, 12.0, kWhite); }},
      {"ruler of no length", 1, 0,
       [](mission::Item& i) {
         i.item_class = mission::kClassUtility;
         i.extra_bheight = 0;
       },
       false, [](auto&, auto&, auto&) {}},
  };
  for (const Case& c : cases) {
    MapFixture map(96, 96);
    map.look(10, 10, 0.02f);
    map.view.viewFlags &= ~c.flagsOff;
    const int i = map.add(c.type, 10.3, 9.6, 30);
    map.item(i).wpdistance = 4;
    if (c.set) c.set(map.item(i));
    Picture drawn;
    if (c.selected) {
      map.selection = {i};
      map.pixels.assign(map.pixels.size(), 0u);
      const MapScene scene = map.scene();
      drawSelection(map.target, MapFrame::of(map.view, 96, 96), scene);
      drawn = test::pictureOf(map.pixels.data(), 96, 96, 96);
    } else {
      drawn = itemsOnly(map);
    }
    const mission::Item item = map.item(i);
    const Picture expected = paintedBy(map, [&](MapPainter& p) {
      c.expected(p, SymbolFrame::of(pointOf(item), item.facing[0]), item);
    });
    EXPECT_EQ(drawn, expected) << c.what;
    if (std::string_view(c.what) == "ruler of no length") {
      EXPECT_EQ(std::count(drawn.pixels.begin(), drawn.pixels.end(), 0u), 96 * 96);
    }
  }
}

TEST(MapItems, HeadingTurnsSymbolsClockwiseFromNorth) {
  // The heading tick runs 1.3 m forward from the item: 33 pixels at this zoom.
  struct Case {
    int heading;
    int dx, dy; // screen direction of the tick
  } const cases[] = {{0, 0, -1}, {90, 1, 0}, {180, 0, 1}, {270, -1, 0}};
  for (const Case& c : cases) {
    MapFixture map(101, 101);
    map.look(0, 0, 0.1f);
    map.add(type::kFlag, 0, 0, c.heading);
    const Picture p = itemsOnly(map);
    EXPECT_EQ(p.at(50 + 30 * c.dx, 50 + 30 * c.dy), 0x0000FFu) << c.heading;
    EXPECT_EQ(p.at(50 - 30 * c.dx, 50 - 30 * c.dy), 0u) << c.heading;
  }
}

TEST(MapItems, CullLimitsWidenWithALargerBuffer) {
  // A marker 1,500 pixels right of the buffer's left edge: beyond the fixed
  // limit of 1,200, but inside a buffer 1,600 wide, where it must show.
  MapFixture map(1600, 40);
  map.look(0, 0, 0.1f);
  const int i = map.add(type::kFlag, (1500 - 800) / 25.6, 0);
  const ScreenPoint at = map.screenOf(map.item(i).position[0] / 65536.0, 0);
  ASSERT_EQ(at.x, 1500);
  EXPECT_EQ(itemsOnly(map).at(1500, 20), 0x0000FFu);
  // Right of the buffer and of the limit: not drawn at all.
  MapFixture small(400, 40);
  small.look(0, 0, 0.1f);
  small.add(type::kFlag, 1300 / 25.6, 0);
  const Picture p = itemsOnly(small);
  EXPECT_EQ(std::count(p.pixels.begin(), p.pixels.end(), 0u), 400 * 40);
}

TEST(MapItems, LevelOfDetailByScreenRadius) {
  struct Case {
    double r;
    int levels, level;
  } const cases[] = {
      {151, 3, 0}, {150, 3, 1}, {81, 3, 1}, {80, 3, 2}, {10, 3, 2},
      {150, 1, 0}, {10, 1, 0},  {10, 2, 1}, {120, 2, 1}, {200, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(levelOfDetail(c.r, c.levels), c.level) << c.r << "/" << c.levels;
}

TEST(MapItems, ModelsDrawTheirLevelWireframeOrACross) {
  // The house (radius 8 m = 2,048 map units) at three zooms picks its three
  // levels; level 1 is replaced by level 0 when its first part has no triangles.
  struct Case {
    const char* what;
    float scale;
    int level;
    bool emptyLevel1;
  } const cases[] = {
      {"r = 163", 0.08f, 0, false},
      {"r = 122", 0.06f, 1, false},
      {"r = 61", 0.03f, 2, false},
      {"level 1 without triangles", 0.06f, 0, true},
  };
  for (const Case& c : cases) {
    MapFixture map(200, 200);
    map.look(0, 0, c.scale);
    if (c.emptyLevel1) map.models.byName["house"].levels[1].groups[0].indices.resize(2);
    const int i = map.add(type::kHouse, 0.4, -0.3, 20);
    const Picture drawn = itemsOnly(map);
    const mapview::WireModel& house = map.models.byName["house"];
    double m[4][2];
    itemTransform(0, 20, 0, 0, map.item(i).position, 0, 0, m);
    const Picture expected = paintedBy(map, [&](MapPainter& p) {
      p.wireframe(house.levels[static_cast<std::size_t>(c.level)], m, 0x8F8F8F);
    });
    EXPECT_EQ(drawn, expected) << c.what;
  }
  // Without any level, and without a model at all: a red cross.
  MapFixture map(64, 64);
  map.look(0, 0, 0.05f);
  map.models.byName["house"].levels.clear();
  const int i = map.add(type::kHouse, 0, 0);
  const Picture drawn = itemsOnly(map);
  const mission::Item item = map.item(i);
  EXPECT_EQ(drawn, paintedBy(map, [&](MapPainter& p) {
              p.cross(SymbolFrame::of(pointOf(item), 0), 1.0, 0xFF0000);
            }));
  map.withModels = false;
  EXPECT_EQ(itemsOnly(map), drawn);
}

TEST(MapItems, VehicleSpawnCircleAndCollisionModels) {
  struct Case {
    const char* what;
    int type;
    bool spawnCircles, collision;
    double circle; // metres; 0 for none
  } const cases[] = {
      // The tank has a collision model: max(5 m, its husk's 6 m) + 4,096 units.
      {"tank", type::kTank, true, false, 6.0625},
      {"tank without spawn circles", type::kTank, false, false, 0},
      {"tank's collision model", type::kTank, true, true, 6.0625},
      // The truck has none: its own radius, and a big cross for the collision view.
      {"truck", type::kTruck, true, false, 4.0},
      {"truck's missing collision model", type::kTruck, true, true, 4.0},
  };
  for (const Case& c : cases) {
    MapFixture map(240, 240);
    map.look(0, 0, 0.06f);
    if (!c.spawnCircles) map.view.viewFlags &= ~kFlagVehSpawnCircle;
    map.showCollision = c.collision;
    const int i = map.add(c.type, 0.2, 0.1, 45);
    const Picture drawn = itemsOnly(map);
    const mission::Item item = map.item(i);
    const bool tank = c.type == type::kTank;
    const WireModel& model = map.models.byName[tank ? "tank" : "truck"];
    double m[4][2];
    itemTransform(tank ? 0 : 98304 /* scale 1.5 */, 45, 0, 0, item.position, 0, 0, m);
    const Picture expected = paintedBy(map, [&](MapPainter& p) {
      if (c.circle > 0) p.circle(pointOf(item), c.circle, 0xFF0000);
      if (c.collision && tank)
        p.collisionWireframe(model.collision, m, 0xFF0000);
      else if (c.collision)
        p.cross(SymbolFrame::of(pointOf(item), 45), 10.0, 0xFF0000);
      else // screen radius 76.8 (tank, three levels) and 61.4 (truck, two): the coarsest
        p.wireframe(model.levels[tank ? 2 : 1], m, 0xFF0000);
    });
    EXPECT_EQ(drawn, expected) << c.what;
  }
}

TEST(MapItems, WireframeEdgesOfListsStripsAndCollisionFaces) {
  MapFixture map(200, 200);
  map.look(0, 0, 0.06f);
  const std::int32_t origin[3] = {0, 0, 0};
  double m[4][2];
  itemTransform(0, 0, 0, 0, origin, 0, 0, m);
  auto at = [](const ModelPoint& v) {
    return MapPoint{static_cast<float>(256.0 * v.x), static_cast<float>(256.0 * v.y)};
  };

  // A strip: the first edge, then from each vertex whose window has three
  // distinct indices to the two before it; windows with a repeated index add none.
  const WireLevel& strip = map.models.byName["house"].levels[1];
  const auto& v = strip.vertices;
  EXPECT_EQ(paintedBy(map, [&](MapPainter& p) { p.wireframe(strip, m, 0xFFFFFF); }),
            paintedBy(map, [&](MapPainter& p) {
              for (auto [a, b] : {std::pair{0, 1}, {2, 1}, {2, 0}, {4, 3}, {4, 2}})
                p.worldLine(at(v[static_cast<std::size_t>(a)]), at(v[static_cast<std::size_t>(b)]),
                            0xFFFFFF);
            }));

  // A list triangle standing upright (every corner on one map point) leaves
  // nothing, nor does a collision face with a repeated index.
  WireLevel needle;
  needle.vertices = {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}};
  needle.groups.push_back({false, {0, 1, 2}});
  WireCollision collision;
  collision.vertices = {{0, 0, 0}, {512, 0, 0}, {0, 512, 0}};
  collision.faces = {{0, 0, 1}, {2, 1, 1}};
  const Picture blank = paintedBy(map, [](MapPainter&) {});
  EXPECT_EQ(paintedBy(map, [&](MapPainter& p) { p.wireframe(needle, m, 0xFFFFFF); }), blank);
  EXPECT_EQ(paintedBy(map, [&](MapPainter& p) { p.collisionWireframe(collision, m, 0xFFFFFF); }),
            blank);
  // Indices beyond the vertices are skipped rather than read.
  WireLevel broken;
  broken.vertices = {{0, 0, 0}};
  broken.groups.push_back({false, {0, 7, 9}});
  broken.groups.push_back({true, {0, 70, 90, 5}});
  EXPECT_EQ(paintedBy(map, [&](MapPainter& p) { p.wireframe(broken, m, 0xFFFFFF); }), blank);
}

// Every edge of a level's groups drawn as a world line, as a level is defined.
void drawEveryEdge(MapPainter& p, const WireLevel& level, const double (&m)[4][2]) {
  auto at = [&](std::uint32_t i) {
    const ModelPoint& v = level.vertices[i];
    return MapPoint{static_cast<float>(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0]),
                    static_cast<float>(v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1])};
  };
  auto line = [&](std::uint32_t a, std::uint32_t b, bool skipPoint) {
    const MapPoint pa = at(a), pb = at(b);
    if (skipPoint && pa.x == pb.x && pa.y == pb.y) return;
    p.worldLine(pa, pb, 0xFFFFFF);
  };
  for (const WireGroup& g : level.groups) {
    const auto& ix = g.indices;
    if (!g.strip) {
      for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
        line(ix[t], ix[t + 1], true);
        line(ix[t + 1], ix[t + 2], true);
        line(ix[t + 2], ix[t], true);
      }
      continue;
    }
    line(ix[0], ix[1], false);
    for (std::size_t k = 2; k < ix.size(); ++k) {
      if (ix[k - 2] == ix[k - 1] || ix[k - 1] == ix[k] || ix[k - 2] == ix[k]) continue;
      line(ix[k], ix[k - 1], false);
      line(ix[k], ix[k - 2], false);
    }
  }
}

// Zoomed far out a model covers a few pixels and its many edges repeat the
// same short lines, and a mesh repeats its corners; drawing each repeated
// line once, between distinct corners, must give the very pixels that drawing
// every edge gives, wherever the model falls between pixels.
TEST(MapItems, ShortcutsDrawTheSamePixelsAsEveryEdge) {
  MapFixture map(64, 64);
  // A ring of list triangles round the centre, plus a strip across it.
  WireLevel level;
  constexpr int kRing = 24;
  level.vertices.push_back({0, 0, 1});
  for (int i = 0; i < kRing; ++i) {
    const double a = i * 2 * 3.14159265358979 / kRing;
    const float r = 1.0f + 0.7f * static_cast<float>(i % 3);
    level.vertices.push_back({r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a)), 0});
  }
  WireGroup list{false, {}};
  for (std::uint32_t i = 1; i <= kRing; ++i) list.indices.insert(list.indices.end(), {0, i, i % kRing + 1});
  // Corners repeated as a mesh repeats them for faces of their own, drawn
  // again the other way round.
  const auto copies = static_cast<std::uint32_t>(level.vertices.size());
  for (std::uint32_t i = 1; i <= kRing; ++i) level.vertices.push_back(level.vertices[i]);
  for (std::uint32_t i = 0; i < kRing; ++i)
    list.indices.insert(list.indices.end(), {copies + (i + 1) % kRing, copies + i, 0});
  level.groups.push_back(list);
  level.groups.push_back({true, {1, 7, 13, 19, 19, 4, 10}});
  WireLevel prepared = level;
  prepared.prepare();
  ASSERT_EQ(prepared.points.size(), kRing + 1u);

  // Zooms from under a pixel across to about six pixels across (beyond the
  // few-pixel box) and a close look, at positions a fraction of a pixel
  // apart, turned.
  for (const float zoom : {0.0006f, 0.0015f, 0.003f, 0.0045f, 0.08f})
    for (int step = 0; step < 12; ++step) {
      map.look(0, 0, zoom);
      const std::int32_t position[3] = {step * 9000 - 50000, step * 5300 - 30000, 0};
      double m[4][2];
      itemTransform(0, step * 37, 0, 0, position, 0, 0, m);
      const Picture expected = paintedBy(map, [&](MapPainter& p) { drawEveryEdge(p, level, m); });
      EXPECT_EQ(paintedBy(map, [&](MapPainter& p) { p.wireframe(level, m, 0xFFFFFF); }), expected)
          << "zoom " << zoom << " step " << step;
      EXPECT_EQ(paintedBy(map, [&](MapPainter& p) { p.wireframe(prepared, m, 0xFFFFFF); }),
                expected)
          << "prepared, zoom " << zoom << " step " << step;
    }
}


// Upright items are drawn from the level's flat outline, a model that the
// bounds put on one pixel as that pixel, a few-pixel model from its cells:
// under any turn, tilt, size, zoom and position (across the buffer's edges
// too) the pixels must be those of every edge.
TEST(MapItems, WireframeShortcutsMatchEveryEdgeUnderAnyTransform) {
  MapFixture map(40, 32);
  // A hut: walls of list triangles between a floor ring and a roof ring
  // straight above it, an upright needle, and a roof strip whose first edge
  // runs straight up (drawn even on one map point when upright).
  WireLevel hut;
  constexpr std::uint32_t kSides = 7;
  for (std::uint32_t i = 0; i < kSides; ++i) {
    const double a = i * 2 * 3.14159265358979 / kSides;
    const float x = 2.5f * static_cast<float>(std::cos(a)), y = 1.5f * static_cast<float>(std::sin(a));
    hut.vertices.push_back({x, y, 0});
    hut.vertices.push_back({x, y, 2.5f});
  }
  WireGroup walls{false, {}};
  for (std::uint32_t i = 0; i < kSides; ++i) {
    const std::uint32_t j = (i + 1) % kSides;
    walls.indices.insert(walls.indices.end(), {2 * i, 2 * j, 2 * i + 1, 2 * j, 2 * j + 1, 2 * i + 1});
  }
  hut.groups.push_back(walls);
  hut.vertices.push_back({0.3f, 0.2f, 0});
  hut.vertices.push_back({0.3f, 0.2f, 1});
  hut.vertices.push_back({0.3f, 0.2f, 4});
  hut.groups.push_back({false, {2 * kSides, 2 * kSides + 1, 2 * kSides + 2}});
  hut.groups.push_back({true, {0, 1, 3, 5, 5, 7, 9}});
  // The same with one roof corner infinitely high: the point lands far away
  // whatever the tilt, and its lines cross the buffer.
  WireLevel spire = hut;
  spire.vertices[3].z = std::numeric_limits<float>::infinity();
  // A lone upright needle draws nothing at all.
  WireLevel needle;
  needle.vertices = {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}};
  needle.groups.push_back({false, {0, 1, 2}});

  std::mt19937 random(0x16C0FFEE);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(random); };
  auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(random); };
  for (const WireLevel* level : {&hut, &spire, &needle}) {
    WireLevel prepared = *level;
    prepared.prepare();
    for (int trial = 0; trial < 1500; ++trial) {
      // From a tenth of a pixel per metre to a hundred.
      const float zoom = static_cast<float>(std::pow(10.0, uniform(-3.4, -0.4)));
      map.look(uniform(-50, 50), uniform(-50, 50), zoom);
      // Anywhere over the buffer and a little beyond its edges.
      const double reach = 30.0 / zoom;
      const std::int32_t position[3] = {
          static_cast<std::int32_t>(map.view.cameraX * 256 + uniform(-reach, reach) * 256),
          static_cast<std::int32_t>(map.view.cameraY * 256 + uniform(-reach, reach) * 256),
          whole(0, 5) * 65536};
      const int pitch = whole(0, 2) == 0 ? whole(-40, 40) : 0;
      const int roll = whole(0, 2) == 0 ? whole(-40, 40) : 0;
      const std::int32_t scale = std::array{0, 32768, 65536, 200000}[static_cast<std::size_t>(whole(0, 3))];
      double m[4][2];
      itemTransform(scale, whole(0, 359), pitch, roll, position, 0, 0, m);
      const Picture expected = paintedBy(map, [&](MapPainter& p) { drawEveryEdge(p, *level, m); });
      ASSERT_EQ(paintedBy(map, [&](MapPainter& p) { p.wireframe(prepared, m, 0xFFFFFF); }), expected)
          << "level " << (level == &hut ? "hut" : level == &spire ? "spire" : "needle") << " trial "
          << trial << " zoom " << zoom << " pitch " << pitch << " roll " << roll;
      ASSERT_EQ(paintedBy(map, [&](MapPainter& p) { p.wireframe(*level, m, 0xFFFFFF); }), expected)
          << "unprepared, trial " << trial;
    }
  }
}

// Circles, cones and outlines that the zoom shrinks to one pixel or a few are
// drawn from the pixels their bounds give: they must match their lines drawn
// one by one, wherever they fall on the buffer or across its edges.
TEST(MapItems, SmallCirclesConesAndOutlinesMatchTheirLines) {
  MapFixture map(40, 32);
  std::mt19937 random(0x0C1DC1E5);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(random); };
  auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(random); };
  auto onCircle = [](MapPoint c, double r, double degrees) {
    const double a = degrees * kDegreeFactor;
    return MapPoint{static_cast<float>(c.x + r * std::cos(a)), static_cast<float>(c.y + r * std::sin(a))};
  };
  for (int trial = 0; trial < 3000; ++trial) {
    const float zoom = static_cast<float>(std::pow(10.0, uniform(-3.4, -1.0)));
    map.look(uniform(-50, 50), uniform(-50, 50), zoom);
    const double reach = 26.0 / zoom;
    const MapPoint centre{static_cast<float>(std::floor(map.view.cameraX + uniform(-reach, reach))),
                          static_cast<float>(std::floor(map.view.cameraY + uniform(-reach, reach)))};
    const double metres = std::array{0.8, 2.0, 8.0, 30.0}[static_cast<std::size_t>(whole(0, 3))];
    const double r = 256.0 * metres;

    const Picture circle = paintedBy(map, [&](MapPainter& p) {
      for (int i = 0; i < 36; ++i)
        p.worldLine(onCircle(centre, r, 10 * i), onCircle(centre, r, 10 * ((i + 1) % 36)), 0xFFFFFF);
    });
    ASSERT_EQ(paintedBy(map, [&](MapPainter& p) { p.circle(centre, metres, 0xFFFFFF); }), circle)
        << "circle, trial " << trial << " zoom " << zoom << " radius " << metres;

    const SymbolFrame frame = SymbolFrame::of(centre, whole(-30, 400));
    const int opening = std::array{180, 360, 90, 7}[static_cast<std::size_t>(whole(0, 3))];
    const Picture cone = paintedBy(map, [&](MapPainter& p) {
      const double first = frame.thetaDegrees - opening / 2.0, last = frame.thetaDegrees + opening / 2.0;
      MapPoint previous = onCircle(centre, r, first);
      p.worldLine(centre, previous, 0xFFFFFF);
      for (double a = first + 10; a < last; a += 10) {
        const MapPoint next = onCircle(centre, r, a);
        p.worldLine(previous, next, 0xFFFFFF);
        previous = next;
      }
      const MapPoint end = onCircle(centre, r, last);
      p.worldLine(previous, end, 0xFFFFFF);
      p.worldLine(centre, end, 0xFFFFFF);
    });
    ASSERT_EQ(paintedBy(map, [&](MapPainter& p) { p.cone(frame, opening, r, 0xFFFFFF); }), cone)
        << "cone, trial " << trial << " zoom " << zoom << " opening " << opening;

    // A diamond and its heading tick, as the symbols' outlines are drawn.
    const double k = std::array{0.5468, 1.0, 3.0, 10.0}[static_cast<std::size_t>(whole(0, 3))];
    const Picture diamond = paintedBy(map, [&](MapPainter& p) {
      const double corners[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
      for (int i = 0; i < 4; ++i)
        p.worldLine(frame.at(corners[i][0] * k, corners[i][1] * k),
                    frame.at(corners[i + 1][0] * k, corners[i + 1][1] * k), 0xFFFFFF);
      p.worldLine(frame.at(0, 0), frame.at(1.3 * k, 0), 0xFFFFFF);
    });
    ASSERT_EQ(paintedBy(map, [&](MapPainter& p) { p.diamond(frame, k, 0xFFFFFF); }), diamond)
        << "diamond, trial " << trial << " zoom " << zoom << " size " << k;
  }
}

TEST(MapItems, ItemTransformTurnsPitchesRollsAndScalesModels) {
  // Where a model point (metres: right, forward, up) lands relative to the
  // item, in map units.
  struct Case {
    std::int32_t scale;
    int heading, pitch, roll;
    ModelPoint p;
    double x, y;
  } const cases[] = {
      {0, 0, 0, 0, {0, 1, 0}, 0, 256},      // forward is north
      {0, 90, 0, 0, {0, 1, 0}, 256, 0},     // heading 90: forward is east
      {0, 90, 0, 0, {1, 0, 0}, 0, -256},    // ... and right is south
      {0, 0, 90, 0, {0, 1, 0}, 0, 0},       // pitched up: forward points at the sky
      {0, 0, 90, 0, {0, 0, 1}, 0, -256},    // ... and up points back
      {0, 0, 0, 90, {1, 0, 0}, 0, 0},       // rolled: right points down
      {131072, 0, 0, 0, {1, 1, 0}, 512, 512}, // scale 2.0
      {0, 0, 0, 0, {0, 0, 5}, 0, 0},        // height does not show
  };
  const std::int32_t position[3] = {3 * 65536, -2 * 65536, 7 * 65536};
  for (const Case& c : cases) {
    double m[4][2];
    itemTransform(c.scale, c.heading, c.pitch, c.roll, position, 0, 0, m);
    const double x = c.p.x * m[0][0] + c.p.y * m[1][0] + c.p.z * m[2][0] + m[3][0];
    const double y = c.p.x * m[0][1] + c.p.y * m[1][1] + c.p.z * m[2][1] + m[3][1];
    EXPECT_NEAR(x - 3 * 256, c.x, 0.01) << c.heading << "/" << c.pitch << "/" << c.roll;
    EXPECT_NEAR(y + 2 * 256, c.y, 0.01) << c.heading << "/" << c.pitch << "/" << c.roll;
  }
}

} // namespace
} // namespace kav::mapview
