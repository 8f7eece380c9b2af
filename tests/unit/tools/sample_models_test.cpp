// The sample game's models: every graphic, husk and husk final its catalog
// names loads (kavtool model-info exits 0 for each), and the set has what the
// map and the 3D view need to show a mission as a designer would expect.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "gamedata/file_manager.h"
#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"
#include "gamedata/particle_effects.h"
#include "mission/fixed_text.h"
#include "mission/item_catalog.h"
#include "mission/records.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "tools/sample_game.h"
#include "unit/tool/run_tool.h"

namespace kav::tools {
namespace {

namespace fs = std::filesystem;
using gamedata::Model;

// Each test gets a sandbox holding links to the built sample game's three archives, mounts them
// and loads the item catalog; TearDown unmounts, so the next test mounts afresh.
class SampleModels : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game = test::sampleGameDir();
    // Stops the test before any link is made when the sample game has not been built.
    ASSERT_TRUE(fs::exists(game / "resource.pff")) << "build the sample game first";
    for (const char* archive : {"language.pff", "resource.pff", "kav.pff"})
      fs::create_symlink(game / archive, box / archive);
    box.enter();
    ASSERT_TRUE(gamedata::mountStartupArchives(""));
    ASSERT_TRUE(catalog.load());
  }
  void TearDown() override { gamedata::unmountAll(); }

  // Every model name of the catalog, once, with the class of its record.
  std::vector<std::pair<std::string, int>> catalogModels() const {
    std::vector<std::pair<std::string, int>> out;
    std::set<std::string> seen;
    for (const mission::CatalogRecord& r : catalog.records())
      for (std::string_view name :
           {mission::textOf(r.graphic), mission::textOf(r.husk), mission::textOf(r.huskfinal)}) {
        // Models are compared by their registry key, so two spellings with the same key count
        // once; a name whose key comes back empty is skipped.
        const std::string key = gamedata::modelRegistryName(name);
        // insert's second is false for a key already seen, so a shared model keeps the name and
        // class of the first record that named it.
        if (!key.empty() && seen.insert(key).second)
          out.emplace_back(std::string(name), r.type_class);
      }
    return out;
  }

  test::Sandbox box;
  test::FakePlatform fake;
  mission::ItemCatalog catalog;
  // Declared before registry, which is given its address, so it is built first and outlives it.
  gamedata::ModelLog log{"3di_log.txt"};
  gamedata::ModelRegistry registry{&log};
};

TEST_F(SampleModels, EveryCatalogModelLoadsWithKavtool) {
  const auto models = catalogModels();
  // A floor on the count, so an empty or short catalog cannot pass the loop below by having
  // nothing to load.
  ASSERT_GE(models.size(), 90u);
  for (const auto& [name, type] : models) {
    // Runs the tool's model-info command in the sandbox through -C. A non-zero exit fails with the
    // model name and the tool's error output.
    const tool::Result r = tool::runTool({"-C", box.path().string(), "model-info", name, "--json"});
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
  }
}

TEST_F(SampleModels, ShapedForTheMapAndThe3DView) {
  // Counts over the whole model set; only the totals after the loop are checked, against floors.
  int skinned = 0, threeLevels = 0, strips = 0, lists = 0;
  std::set<std::size_t> strides;
  for (const auto& [name, type] : catalogModels()) {
    SCOPED_TRACE(name);
    Model* m = registry.get(name);
    ASSERT_NE(m, nullptr);
    ASSERT_GE(m->levelCount, 1);
    EXPECT_GT(m->levels[0].triangleCount(), 0u);
    EXPECT_GT(m->radius, 0);
    EXPECT_NE(gamedata::findUserPoint(*m, "ground"), nullptr);
    // Collision faces and cxlt are required only for the vehicle and building classes.
    if (type == mission::kClassVehicle || type == mission::kClassBuilding) {
      ASSERT_TRUE(m->collision);
      EXPECT_FALSE(m->collision->faces.empty());
      EXPECT_FALSE(m->collision->cxlt.empty());
    }
    skinned += m->skinned();
    threeLevels += m->levelCount == 3;
    for (int l = 0; l < m->levelCount; ++l) {
      strides.insert(m->levels[static_cast<std::size_t>(l)].stride);
      for (const gamedata::PrimitiveGroup& g : m->levels[static_cast<std::size_t>(l)].groups)
        (g.type == gamedata::PrimitiveType::TriangleStrip ? strips : lists)++;
    }
  }
  EXPECT_GT(skinned, 10);
  EXPECT_GT(threeLevels, 10);
  EXPECT_GT(strips, 0);
  EXPECT_GT(lists, 0);
  // Compared as a set: a missing stride or any fifth one fails.
  EXPECT_EQ(strides, (std::set<std::size_t>{40, 56, 64, 80})); // all four vertex layouts

  // Real sizes in metres (x across, y along, z up).
  const struct {
    const char* name;
    float width, length, height, tolerance;
  } sizes[] = {{"m1a1", 3.7f, 7.9f, 2.6f, 0.4f},     // the hull; the gun reaches further
               {"house_s", 10.8f, 9.4f, 6.2f, 0.3f}, // walls 10 x 8, eaves, front step, chimney
               {"m_ranger1", 0.75f, 0.7f, 1.8f, 0.2f}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.name);
    const Model* m = registry.get(s.name);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->bounds.max.x - m->bounds.min.x, s.width, s.tolerance);
    EXPECT_NEAR(m->bounds.max.z - m->bounds.min.z, s.height, s.tolerance);
    // For m1a1 the length is only a lower bound.
    if (std::string_view(s.name) != "m1a1")
      EXPECT_NEAR(m->bounds.max.y - m->bounds.min.y, s.length, s.tolerance);
    else
      EXPECT_GT(m->bounds.max.y - m->bounds.min.y, s.length);
  }
}

TEST_F(SampleModels, MarkerModelsAndParticleEffects) {
  for (const char* marker : kMarkerModels) {
    const Model* m = registry.get(marker);
    ASSERT_NE(m, nullptr) << marker;
    EXPECT_GT(m->levels[0].triangleCount(), 0u) << marker;
  }
  auto effects = std::make_unique<gamedata::ParticleEffectTable>();
  EXPECT_EQ(gamedata::loadParticleEffects(*effects), 2);
  EXPECT_GT(effects->count(), 10);
  EXPECT_EQ(effects->name(0), "NULL");
}

} // namespace
} // namespace kav::tools
