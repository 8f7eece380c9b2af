// The map's models from the real model registry: model files written by our
// builder, loaded through the file manager into the registry and the catalog's
// model caches, and drawn from above with the level of detail, the collision
// model, parts of skinned models, and released or reloaded models.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"
#include "gamedata/model_writer.h"
#include "mapview/map_painter.h"
#include "mapview/registry_models.h"
#include "mapview/view_flags.h"
#include "mission/document_models.h"
#include "support/fake_platform.h"
#include "support/map_fixture.h"
#include "support/sandbox.h"
#include "tools/mesh_builder.h"

namespace kav::mapview {
namespace {

namespace type = test::maptype;

// What the items alone draw, on a black buffer.
test::Picture itemsOnly(test::MapFixture& map) {
  map.pixels.assign(map.pixels.size(), 0u);
  drawItems(map.target, MapFrame::of(map.view, map.target.width(), map.target.height()),
            map.scene());
  return test::pictureOf(map.pixels.data(), map.target.width(), map.target.height(),
                         map.target.width());
}

struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int width() const { return right < left ? 0 : right - left + 1; }
  int height() const { return bottom < top ? 0 : bottom - top + 1; }
};

// The pixels of `colour` (any colour when 0).
Extent extentOf(const test::Picture& p, std::uint32_t colour = 0) {
  Extent e;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t c = p.at(x, y);
      if (c == 0 || (colour != 0 && c != colour)) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
    }
  return e;
}

// A block 4 m wide and 10 m tall whose length (north-south at heading 0) tells
// the level drawn: 12 m at level 0, 9 m at level 1, 6 m at level 2.
constexpr float kHalfLength[] = {6.0f, 4.5f, 3.0f};

tools::ModelRecipe blockRecipe(int levels) {
  tools::ModelRecipe recipe;
  recipe.levels = levels;
  recipe.build = [](tools::MeshBuilder& m) {
    const float h = kHalfLength[std::min(m.level(), 2)];
    m.box({-2, -h, 0}, {2, h, 10}, 0xFF808080);
    m.collisionBox({-2, -6, 0}, {2, 6, 10});
  };
  return recipe;
}

gamedata::Model build(const std::string& name, const tools::ModelRecipe& recipe) {
  std::string error;
  auto model = tools::buildModel(name, recipe, &error);
  EXPECT_TRUE(model) << error;
  return model ? std::move(*model) : gamedata::Model{};
}

class RegistryMapModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.enter();
    map.modelSource = &wires;
    map.view.viewFlags &= ~kFlagVehSpawnCircle;
  }

  void writeModel(const std::string& file, const gamedata::Model& model) {
    auto bytes = gamedata::writeModelFile(model);
    ASSERT_TRUE(bytes);
    box.write(file, *bytes);
  }
  // Loads what the page's items need, as the editor does after an open.
  void loadModels() { mission::loadDocumentModels(*map.doc, map.catalog, registry); }

  // Looks at the origin so that the model's screen radius is `r` pixels.
  void lookForRadius(double r) {
    const gamedata::Model* house = registry.find("house");
    ASSERT_NE(house, nullptr);
    map.look(0, 0, static_cast<float>(r / (house->radius >> 8)));
  }
  // Metres on screen at the current scale.
  int pixels(double metres) const { return static_cast<int>(std::lround(metres * 256 * map.view.scale)); }

  test::Sandbox box;
  test::FakePlatform fake;
  gamedata::ModelLog log{"3di_log.txt"};
  gamedata::ModelRegistry registry{&log};
  RegistryMapModels wires{registry};
  test::MapFixture map{240, 240};
};

TEST_F(RegistryMapModelsTest, LevelsOfDetailSeenFromAbove) {
  struct Case {
    const char* what;
    std::function<gamedata::Model()> model;
    double r;       // screen radius in pixels
    int heading;
    bool collision; // the collision view
    double width, length; // metres expected across and up the screen
  } const cases[] = {
      {"r > 150: level 0", [] { return build("house", blockRecipe(3)); }, 200, 0, false, 4, 12},
      {"80 < r <= 150: level 1", [] { return build("house", blockRecipe(3)); }, 120, 0, false, 4, 9},
      {"r <= 80: level 2", [] { return build("house", blockRecipe(3)); }, 50, 0, false, 4, 6},
      {"two levels, r <= 80: level 1", [] { return build("house", blockRecipe(2)); }, 50, 0, false,
       4, 9},
      {"one level, r <= 80: level 0", [] { return build("house", blockRecipe(1)); }, 50, 0, false,
       4, 12},
      // The header names three levels, the file holds two: the empty third is
      // replaced by level 0.
      {"third level missing: level 0",
       [] {
         gamedata::Model m = build("house", blockRecipe(3));
         m.levels[2] = gamedata::Level{};
         return m;
       },
       50, 0, false, 4, 12},
      // Forward is north and up is out of the map: a 10 m tall block never
      // shows its height.
      {"heading 90 turns it east-west", [] { return build("house", blockRecipe(3)); }, 200, 90,
       false, 12, 4},
      {"the collision model, whatever the zoom", [] { return build("house", blockRecipe(3)); }, 50,
       0, true, 4, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registry.clear();
    writeModel("house.3di", c.model());
    map.doc->reset(mission::PageRole::Other);
    map.add(type::kHouse, 0, 0, c.heading);
    loadModels();
    lookForRadius(c.r);
    map.showCollision = c.collision;
    const Extent e = extentOf(itemsOnly(map), 0x8F8F8F);
    EXPECT_NEAR(e.width(), pixels(c.width), 2);
    EXPECT_NEAR(e.height(), pixels(c.length), 2);
    // Centred on the item.
    const ScreenPoint at = map.screenOf(0, 0);
    EXPECT_NEAR((e.left + e.right) / 2.0, at.x, 1.5);
    EXPECT_NEAR((e.top + e.bottom) / 2.0, at.y, 1.5);
  }
}

TEST_F(RegistryMapModelsTest, SkinnedModelsDrawTheirFirstPartOnly) {
  // A figure and, as a second part 10 m east of it, a block; a segmented
  // model draws both, a skinned one its first part only.
  for (bool skinned : {false, true}) {
    SCOPED_TRACE(skinned ? "skinned" : "segmented");
    tools::ModelRecipe recipe;
    recipe.skinned = skinned;
    recipe.build = [](tools::MeshBuilder& m) {
      m.box({-1, -1, 0}, {1, 1, 2}, 0xFF808080);
      m.part();
      m.box({9, -1, 0}, {11, 1, 2}, 0xFF808080);
    };
    registry.clear();
    writeModel("house.3di", build("house", recipe));
    map.doc->reset(mission::PageRole::Other);
    map.add(type::kHouse, 0, 0);
    loadModels();
    map.look(5, 0, 0.03f);
    const Extent e = extentOf(itemsOnly(map), 0x8F8F8F);
    EXPECT_NEAR(e.width(), pixels(skinned ? 2 : 12), 2);
  }
}

TEST_F(RegistryMapModelsTest, ReleasedAndReloadedModels) {
  writeModel("house.3di", build("house", blockRecipe(1)));
  map.add(type::kHouse, 0, 0);
  loadModels();
  map.look(0, 0, 0.02f);
  EXPECT_NEAR(extentOf(itemsOnly(map), 0x8F8F8F).height(), pixels(12), 2);

  // Released (another mission replaced the page): a cross in red, no model.
  ASSERT_EQ(mission::releaseDocumentModels(*map.doc, map.catalog, registry), 1);
  test::Picture released = itemsOnly(map);
  EXPECT_EQ(extentOf(released, 0x8F8F8F).width(), 0);
  EXPECT_NEAR(extentOf(released, 0xFF0000).width(), pixels(2), 2);

  // The file changed and the model is loaded again: the map draws the new one,
  // not a wireframe kept from before.
  tools::ModelRecipe longer = blockRecipe(1);
  longer.build = [](tools::MeshBuilder& m) { m.box({-2, -15, 0}, {2, 15, 3}, 0xFF808080); };
  writeModel("house.3di", build("house", longer));
  loadModels();
  EXPECT_NEAR(extentOf(itemsOnly(map), 0x8F8F8F).height(), pixels(30), 2);
  // Wireframes of released models do not pile up.
  for (int k = 0; k < 40; ++k) {
    mission::releaseDocumentModels(*map.doc, map.catalog, registry);
    loadModels();
    itemsOnly(map);
  }
  EXPECT_LE(wires.cachedCount(), 2u * static_cast<std::size_t>(registry.count()) + 16);
}

TEST(RegistryWireModel, CarriesTheDrawnGroupsWithTheirVertexNumbers) {
  // Every group's indices come out with its base vertex added, in the map's
  // frame; the collision model as stored.
  tools::ModelRecipe recipe;
  recipe.levels = 2;
  recipe.build = [](tools::MeshBuilder& m) {
    m.box({-1, -2, 0}, {1, 2, 3}, 0xFF808080);
    m.cylinder({4, 0, 0}, 1, 2, 6, 0xFF404040); // strip sides and list caps
    m.collisionBox({-1, -2, 0}, {1, 2, 3});
  };
  const gamedata::Model model = build("thing", recipe);
  const WireModel wire = wireModelOf(model);
  ASSERT_EQ(wire.levels.size(), 2u);
  EXPECT_EQ(wire.radius, model.radius);
  for (int l = 0; l < 2; ++l) {
    const gamedata::Level& level = model.levels[static_cast<std::size_t>(l)];
    const WireLevel& w = wire.levels[static_cast<std::size_t>(l)];
    ASSERT_EQ(w.vertices.size(), level.vertexCount);
    ASSERT_EQ(w.groups.size(), level.groups.size());
    EXPECT_TRUE(w.firstPartHasTriangles());
    bool strips = false;
    for (std::size_t g = 0; g < w.groups.size(); ++g) {
      const gamedata::PrimitiveGroup& group = level.groups[g];
      strips = strips || w.groups[g].strip;
      ASSERT_EQ(w.groups[g].indices.size(), group.indexCount);
      // Triangle by triangle, the same corners as the model's own iteration.
      std::vector<std::array<std::uint32_t, 3>> fromModel, fromWire;
      gamedata::forEachTriangle(level, group, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        fromModel.push_back({a, b, c});
      });
      const auto& ix = w.groups[g].indices;
      for (std::size_t k = 0; k + 2 < ix.size(); k += w.groups[g].strip ? 1 : 3) {
        if (ix[k] == ix[k + 1] || ix[k + 1] == ix[k + 2] || ix[k] == ix[k + 2]) continue;
        if (w.groups[g].strip && (k & 1u))
          fromWire.push_back({ix[k + 1], ix[k], ix[k + 2]});
        else
          fromWire.push_back({ix[k], ix[k + 1], ix[k + 2]});
      }
      EXPECT_EQ(fromWire, fromModel) << "level " << l << " group " << g;
    }
    EXPECT_TRUE(strips);
    // Stored (right, up, forward) becomes the map's (right, forward, up).
    const gamedata::Vec3 p = level.position(0);
    EXPECT_EQ(w.vertices[0].x, p.x);
    EXPECT_EQ(w.vertices[0].y, p.z);
    EXPECT_EQ(w.vertices[0].z, p.y);
  }
  ASSERT_TRUE(wire.hasCollision);
  ASSERT_EQ(wire.collision.faces.size(), model.collision->faces.size());
  EXPECT_EQ(wire.collision.faces[1][2], model.collision->faces[1].vertex(2));
  EXPECT_EQ(wire.collision.vertices[3][1], model.collision->vertices[3].b);
}

} // namespace
} // namespace kav::mapview
