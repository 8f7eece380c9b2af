// Whole pictures of the 3D view compared with golden images (tests/golden/):
// a vehicle in wireframe and solid over a ground grid, a vehicle sunk into a
// slope with its below-ground edges, an area-trigger box, and the axes.

#include <gtest/gtest.h>

#include <cmath>

#include "support/view3d_fixture.h"

namespace kav::view3d {
namespace {

using test::View3DFixture;
namespace type = test::maptype;

// A few pixels may land differently with another maths library.
constexpr test::GoldenTolerance kTolerance{2, 16};

void expectGolden(const std::string& name, const test::Picture& picture) {
  if (auto difference = test::compareWithGolden(name, picture, kTolerance)) ADD_FAILURE() << *difference;
}

// Gentle waves: heights in half metres between about 6 and 14.
void waves(View3DFixture& f) {
  f.map.fillTerrain([](int, int) { return 0xFF000000u; }, [](int r, int c) {
    return static_cast<int>((10 + 4 * std::sin(c * 0.5) * std::cos(r * 0.4)) * 256);
  });
}

TEST(View3DGolden, VehicleInWireframeAndSolid) {
  for (bool solid : {false, true}) {
    View3DFixture f(240, 180);
    waves(f);
    const int tank = f.map.add(type::kTank, 3, 4, 30);
    f.map.item(tank).position[2] = 65536 / 2;
    f.itemSet = {tank};
    f.focus = tank;
    f.selection = {tank};
    f.settings.camera = Camera3D{150, 30, 3000, 0, 0, 0};
    f.settings.solid.on = solid;
    expectGolden(solid ? "view3d_vehicle_solid" : "view3d_vehicle_wire", f.render());
  }
}

TEST(View3DGolden, BelowGroundEdges) {
  View3DFixture f(240, 180);
  // A slope rising to the east: the tank's east side is under the ground.
  f.map.fillTerrain([](int, int) { return 0xFF000000u; }, [](int, int c) { return c * 48; });
  const int tank = f.map.add(type::kTank, 100, 100, 0);
  f.map.item(tank).facing[3] = 10; // rolled: the right side lower
  f.itemSet = {tank};
  f.focus = tank;
  f.selection = {tank};
  f.settings.camera = Camera3D{200, 15, 3000, 0, 0, 0};
  expectGolden("view3d_below_ground", f.render());
}

TEST(View3DGolden, AreaTriggerBox) {
  View3DFixture f(240, 180);
  waves(f);
  const int a = f.map.add(type::kAreaTrigger, -12, -8);
  const int b = f.map.add(type::kAreaTrigger, 12, 8);
  f.map.item(b).position[2] = 6 << 16; // the box reaches 6 m up
  f.map.item(a).wpnumber = f.map.item(b).wpnumber = 7;
  f.itemSet = {a, b};
  f.focus = b;
  f.selection = {b};
  f.settings.camera = Camera3D{160, 35, 1024, 0, 0, 0};
  f.settings.switches.ground = false;
  expectGolden("view3d_area_trigger", f.render());
}

TEST(View3DGolden, Axes) {
  View3DFixture f(240, 180);
  f.settings.switches.ground = f.settings.switches.water = false;
  // Around the origin (no item set): 1,056 m long with arrowheads.
  f.settings.camera = Camera3D{135, 40, 20, 0, 0, 0};
  const test::Picture origin = f.render();
  // At a focus item without a model: 3 m.
  const int crate = f.map.add(type::kCrate, 50, 50);
  f.itemSet = {crate};
  f.focus = crate;
  f.settings.camera = Camera3D{135, 40, 4096, 0, 0, 0};
  const test::Picture item = f.render();
  // Side by side in one picture.
  test::Picture both{480, 180, std::vector<std::uint32_t>(480 * 180)};
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 240; ++x) {
      both.pixels[static_cast<std::size_t>(y) * 480 + x] = origin.at(x, y);
      both.pixels[static_cast<std::size_t>(y) * 480 + 240 + x] = item.at(x, y);
    }
  expectGolden("view3d_axes", both);
}

} // namespace
} // namespace kav::view3d
