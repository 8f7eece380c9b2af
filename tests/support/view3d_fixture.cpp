/*
 * Supplies the 3D renderer's tests with a scene: models made by the mesh builder, looked up by a
 * record's graphic name or by marker kind, plus a pixel buffer and a `MapFixture` for the
 * document, catalog and terrain. `scene()` gathers the fixture's current fields into a `Scene3D`,
 * `render()` draws it into `pixels` and keeps the frame statistics, and `project()` rebuilds the
 * renderer's projection so tests can predict where a world point lands on screen.
 */
#include "support/view3d_fixture.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "gamedata/terrain.h"
#include "mission/item_catalog.h"
#include "tools/mesh_builder.h"

namespace kav::test {
namespace {

// `fn` runs once for each of `levels` levels; it can ask `m.level()` to vary the geometry per
// level.
gamedata::Model build(const std::string& name, std::function<void(tools::MeshBuilder&)> fn,
                      int levels = 1) {
  tools::ModelRecipe recipe;
  recipe.build = std::move(fn);
  recipe.levels = levels;
  std::string error;
  auto model = tools::buildModel(name, recipe, &error);
  if (!model) throw std::runtime_error("cannot build " + name + ": " + error);
  return std::move(*model);
}

} // namespace

const gamedata::Model* FakeModels3D::itemModel(const mission::CatalogRecord& record) const {
  // `graphic` is a fixed-size array that need not end in a terminator, so its length is bounded by
  // `strnlen`.
  const std::string name(record.graphic, strnlen(record.graphic, sizeof record.graphic));
  auto it = byGraphic.find(name);
  return it == byGraphic.end() ? nullptr : &it->second;
}

const gamedata::Model* FakeModels3D::marker(view3d::Marker which) const {
  auto it = markers.find(which);
  return it == markers.end() ? nullptr : &it->second;
}

void addTestModels3D(FakeModels3D& models) {
  models.byGraphic.emplace("tank", build("tank", [](tools::MeshBuilder& m) {
    m.box({-1.5f, -3, 0}, {1.5f, 3, 1.5f}, 0xFF556B2F);
    // Level 1 keeps only the hull; turret, barrel, collision box and CXLT point exist on level 0
    // alone.
    if (m.level() == 0) {
      m.box({-1, -1, 1.5f}, {1, 1, 2.2f}, 0xFF556B2F);
      m.box({-0.15f, 1, 1.7f}, {0.15f, 4, 2.0f}, 0xFF333333);
      m.collisionBox({-1.5f, -3, 0}, {1.5f, 3, 1.5f});
      m.cxlt({0, 1, 1.85f});
    }
  }, 2));
  models.byGraphic.emplace("house", build("house", [](tools::MeshBuilder& m) {
    m.box({-3, -3, 0}, {3, 3, 3}, 0xFFBBAA88);
    m.gableRoof({-3, -3, 3}, {3, 3, 3}, 2, 0.3f, 0xFF883322);
  }));
  models.markers.emplace(view3d::Marker::Person, build("person", [](tools::MeshBuilder& m) {
    m.box({-0.25f, -0.15f, 0}, {0.25f, 0.15f, 1.8f}, 0xFF808080);
  }));
  models.markers.emplace(view3d::Marker::Waypoint, build("waypoint", [](tools::MeshBuilder& m) {
    m.cone({0, 0, 0}, 0.5f, 1.5f, 6, 0xFF808080);
  }));
  models.markers.emplace(view3d::Marker::AreaTrigger, build("atrigger", [](tools::MeshBuilder& m) {
    m.pyramid({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 1.0f, 0xFF808080);
  }));
  // Both pointer markers get their own model built from the same recipe, so each map entry owns
  // its model.
  for (view3d::Marker k : {view3d::Marker::Pointer1, view3d::Marker::Pointer2})
    models.markers.emplace(k, build("pointer", [](tools::MeshBuilder& m) {
      m.cone({0, 0, 0}, 0.3f, 1.0f, 4, 0xFF808080);
    }));
}

// `pixels` is sized before `frame` attaches to its data, with a row stride equal to `width`;
// resizing `pixels` later would leave `frame` pointing at freed memory.
View3DFixture::View3DFixture(int width, int height)
    : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u) {
  addTestModels3D(models);
  frame.attach(pixels.data(), width, height, width);
}

// Built anew on each call, so changes to the fixture's fields show in the next `render()`.
view3d::Scene3D View3DFixture::scene() {
  view3d::Scene3D s;
  s.document = map.doc.get();
  s.terrain = map.terrain.get();
  s.catalog = &map.catalog;
  s.models = &models;
  s.itemSet = itemSet;
  s.focus = focus;
  s.selection = selection;
  s.showCollision = showCollision;
  s.mapWater = mapWater;
  return s;
}

Picture View3DFixture::render() {
  stats = view3d::renderFrame3D(frame, scene(), settings);
  // The picture is read back from `pixels` with the frame's own dimensions.
  return pictureOf(pixels.data(), frame.width(), frame.height(), frame.width());
}

view3d::Projected View3DFixture::project(double x, double y, double z) {
  std::int64_t px = 0, py = 0, pz = 0;
  // The camera centres on the focus item only when an item set is shown and `focus` is a valid
  // index; otherwise it centres on the world origin.
  if (!itemSet.empty() && focus >= 0) {
    const mission::Item& f = map.item(focus);
    px = f.position[0];
    py = f.position[1];
    // The item's z is an offset above the ground, so the terrain height at its position is added;
    // without terrain the ground counts as 0.
    pz = (map.terrain ? map.terrain->groundHeight(f.position[0], f.position[1]) : 0) + f.position[2];
  }
  const view3d::Projection3D proj(settings.camera, frame.width(), frame.height(),
                                  static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), pz,
                                  settings.switches.depthScaling);
  // World coordinates are fixed-point with 65536 units per metre, e.g. x = 1.5 m becomes 98304.
  return proj.project(std::llround(x * 65536), std::llround(y * 65536), std::llround(z * 65536));
}

} // namespace kav::test
