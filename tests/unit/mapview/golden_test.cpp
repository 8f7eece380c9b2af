// Whole pictures of the map compared with golden images (tests/golden/): the
// three terrain modes with the water tint, grid and boundary; tiles with every
// code; links and area triggers; every symbol, wireframe models and the
// selection; collision models.

#include <gtest/gtest.h>

#include <cmath>

#include "mapview/view_flags.h"
#include "support/map_fixture.h"

namespace kav::mapview {
namespace {

using test::MapFixture;
namespace type = test::maptype;

// A few pixels may land differently with another maths library.
constexpr test::GoldenTolerance kTolerance{2, 16};

void expectGolden(const std::string& name, const test::Picture& picture) {
  if (auto difference = test::compareWithGolden(name, picture, kTolerance)) ADD_FAILURE() << *difference;
}

// Rolling hills with lakes in the hollows: heights in half metres 29..67 (the
// water level is 40), coloured by height.
void hills(MapFixture& map) {
  auto height = [](int r, int c) {
    const double u = c / 1024.0 * 6.283185307179586, v = r / 1024.0 * 6.283185307179586;
    const double h = 48 + 14 * std::sin(2 * u) * std::cos(v) + 5 * std::sin(5 * u + 3 * v);
    return static_cast<int>(h) << 8;
  };
  map.fillTerrain(
      [&](int r, int c) {
        const int h = height(r, c) >> 8;
        const std::uint32_t g = static_cast<std::uint32_t>(60 + 2 * h);
        const std::uint32_t red = static_cast<std::uint32_t>(h > 55 ? 150 : 70 + (c & 31));
        return 0xFF000000u | red << 16 | std::min<std::uint32_t>(g, 255) << 8 | 40u;
      },
      height);
  // Sector quarters 1..4 around the middle, so the picture shows each.
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col)
      map.terrain->layout.sectors[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
          1 + (row + col) % 4;
  map.terrain->layout.sectors[1][2] = 0; // one sector without ground
  map.terrain->waterLevel = 40;
}

TEST(MapGolden, TerrainModesWithWaterGridAndBoundary) {
  const char* names[] = {"map_terrain_color", "map_terrain_height", "map_terrain_first_order"};
  for (int mode = 0; mode < 3; ++mode) {
    MapFixture map(240, 180);
    hills(map);
    // Both boundary squares: ±2,100 m around the origin.
    map.look(0, 0, 180.0f / (4300.0f * 256.0f));
    map.view.mapMode = mode;
    expectGolden(names[mode], map.render());
  }
}

// A picture that shows which way it is turned: a white arrow pointing up with
// a red notch on its left, over a transparent corner.
gamedata::Image arrowStrip() {
  gamedata::Image strip;
  strip.width = strip.height = gamedata::kTileSize;
  strip.pixelCount = gamedata::kTilePixels;
  strip.pixels.resize(gamedata::kTilePixels);
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u) {
      std::uint32_t c = 0xFF203060u;
      if (u >= 28 && u < 36 && v >= 16) c = 0xFFFFFFFFu;           // shaft
      if (v >= 4 && v < 20 && std::abs(u - 32) <= (v - 4)) c = 0xFFFFFFFFu; // head
      if (u < 12 && v >= 28 && v < 40) c = 0xFFFF0000u;            // notch on the left
      if (u >= 52 && v >= 52) c = 0x00000000u;                      // transparent corner
      strip.pixels[static_cast<std::size_t>(v) * 64 + u] = c;
    }
  return strip;
}

TEST(MapGolden, TilesWithEveryCode) {
  MapFixture map(320, 80);
  map.fillTerrain([](int, int) { return 0xFF406030u; }, [](int, int) { return 60 << 8; });
  map.tiles.setPictures(arrowStrip(), "arrow.tga");
  int selected = -1;
  for (int code = 0; code < 8; ++code) selected = map.addTile(0, 20 * code, 0, code);
  map.selection = {selected}; // the last one, with its outline
  map.look(70, 0, 1.0f / 64.0f * 0.35f);
  map.view.gridVisible = 0;
  expectGolden("map_tiles", map.render());
}

TEST(MapGolden, WaypointLinksAreaTriggersAndNextSsnLinks) {
  MapFixture map(240, 180);
  map.fillTerrain([](int, int) { return 0xFF505A40u; }, [](int, int) { return 60 << 8; });
  map.look(30, 25, 3.5f / 256.0f);
  map.view.gridSize = 10 * 256;
  // A loop of four (colour ORANGE) and an open route of three (CYAN).
  map.doc->waypoints[1].color = 0;
  map.doc->waypoints[2].color = 9;
  map.doc->waypoints[2].attrib = 1;
  const double loop[][2] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}};
  for (int k = 0; k < 4; ++k) {
    const int i = map.add(type::kWaypoint, loop[k][0], loop[k][1]);
    map.item(i).waypoint_id = 1;
    map.item(i).wpnumber = k;
    map.item(i).wpdistance = 3;
  }
  const double route[][2] = {{40, 10}, {55, 20}, {45, 45}};
  for (int k = 0; k < 3; ++k) {
    const int i = map.add(type::kWaypoint, route[k][0], route[k][1]);
    map.item(i).waypoint_id = 2;
    map.item(i).wpnumber = k;
    map.item(i).wpdistance = 2;
  }
  map.view.viewFlags &= ~kFlagWpDist;
  // Area trigger 3 (MAGENTA) over three points.
  map.doc->area_triggers[3].color = 19;
  for (const auto& [x, y] : {std::pair{2.0, 32.0}, {20.0, 48.0}, {12.0, 40.0}})
    map.item(map.add(type::kAreaTrigger, x, y)).wpnumber = 3;
  // Next-SSN links: blue from (50, 0) and red from (60, 30) to a flag.
  const int flag = map.add(type::kFlag, 58, 2);
  const int blue = map.add(type::kLinkBlue, 40, -5);
  const int red = map.add(type::kLinkRed, 62, 35);
  map.item(blue).next_ssn = map.item(flag).id;
  map.item(red).next_ssn = map.item(flag).id;
  expectGolden("map_links", map.render());
}

TEST(MapGolden, EverySymbolWireframesAndTheSelection) {
  MapFixture map(320, 240);
  map.fillTerrain([](int, int) { return 0xFF3C4632u; }, [](int, int) { return 60 << 8; });
  map.look(30, 20, 5.0f / 256.0f);
  map.view.gridVisible = 0;
  struct Placed {
    int type;
    double x, y;
    int heading;
  } const items[] = {
      {type::kRifleman, 4, 36, 30},  {type::kWaypoint, 16, 36, 0}, {type::kRange, 30, 36, 45},
      {type::kStart, 44, 36, 90},    {type::kNull, 52, 36, 0},     {type::kBase, 4, 24, 20},
      {type::kBirds, 14, 24, 300},   {type::kFlag, 22, 24, 0},     {type::kCrate, 30, 24, 15},
      {type::kJeep, 38, 24, 0},      {type::kLfpPole, 48, 24, 0},  {type::kTank, 8, 8, 60},
      {type::kTruck, 26, 8, 200},    {type::kHouse, 46, 8, 10},    {type::kRifleman, 56, 16, 270},
      {type::kPalm, 56, 26, 0},
  };
  std::vector<int> placed;
  for (const Placed& p : items) placed.push_back(map.add(p.type, p.x, p.y, p.heading));
  for (int i : placed) map.item(i).wpdistance = 3;
  const int ruler = map.add(1, 30, 0, 80);
  map.item(ruler).item_class = mission::kClassUtility;
  map.item(ruler).extra_bheight = 20 * 65536;
  // Selected: the second person and the truck.
  map.selection = {placed[14], placed[12]};
  expectGolden("map_symbols", map.render());
}

TEST(MapGolden, CollisionModels) {
  MapFixture map(160, 100);
  map.fillTerrain([](int, int) { return 0xFF3C4632u; }, [](int, int) { return 60 << 8; });
  map.look(10, 0, 5.0f / 256.0f);
  map.view.gridVisible = 0;
  map.showCollision = true;
  map.add(type::kTank, 2, 0, 30);
  map.add(type::kTruck, 20, 0, 0);
  expectGolden("map_collision", map.render());
}

} // namespace
} // namespace kav::mapview
