#pragma once
// A small 3D-view scene for the renderer's and the view's tests: the map
// fixture's document, catalog and terrain, models built with our own mesh
// builder (a tank with a collision box and a CXLT point, a house, the
// marker models), and a frame buffer to draw into.

#include <map>
#include <string>
#include <vector>

#include "gamedata/model.h"
#include "support/golden_image.h"
#include "support/map_fixture.h"
#include "view3d/renderer3d.h"
#include "view3d/view3d_models.h"

namespace kav::test {

class FakeModels3D : public view3d::ModelSource3D {
 public:
  std::map<std::string, gamedata::Model> byGraphic;
  std::map<view3d::Marker, gamedata::Model> markers;
  const gamedata::Model* itemModel(const mission::CatalogRecord& record) const override;
  const gamedata::Model* marker(view3d::Marker which) const override;
};

// "tank": a 3 × 6 × 1.5 m hull with a turret and a barrel pointing forward
// (+y), two levels, a collision box and a CXLT point at the barrel's root;
// "house": a 6 × 6 × 3 m house with a gable roof. Markers: "person" a thin
// box, "waypoint" a cone, "atrigger" a pyramid, "pointer1"/"pointer2" cones.
void addTestModels3D(FakeModels3D& models);

struct View3DFixture {
  explicit View3DFixture(int width = 240, int height = 180);

  view3d::Scene3D scene();
  Picture render();
  // The screen point of a world point (metres) under the current settings.
  view3d::Projected project(double x, double y, double z);

  MapFixture map; // document, catalog, terrain
  FakeModels3D models;
  view3d::ViewSettings3D settings;
  std::vector<int> itemSet;
  int focus = -1;
  std::vector<int> selection;
  bool showCollision = false;
  bool mapWater = true;
  std::vector<std::uint32_t> pixels;
  view3d::Frame3D frame;
  view3d::FrameStats stats;
};

} // namespace kav::test
