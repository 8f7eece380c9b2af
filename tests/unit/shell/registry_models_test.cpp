// The editor on the sample game with the real model registry: start-up reads
// the particle-effect names, and opening a mission loads its items' models with
// a status line for each, while the models the other page shows stay loaded.

#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/model_registry.h"
#include "gamedata/particle_effects.h"
#include "mission/document_models.h"
#include "mission/mis_format.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/page_models.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "tools/sample_game.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;

class RegistryModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game = test::sampleGameDir();
    ASSERT_TRUE(fs::exists(game / "missions")) << "build the sample game first";
    for (const char* archive : {"language.pff", "resource.pff", "kav.pff"})
      fs::create_symlink(game / archive, box / archive);
    fs::create_directory(box / "missions");
    fs::copy_file(game / tools::kSmallSampleMission, box / tools::kSmallSampleMission);
    auto empty = std::make_unique<mission::MissionDocument>();
    ASSERT_TRUE(mission::saveMission(*empty, (box / "missions/empty.mis").string(), {}));
    box.enter();
    ASSERT_TRUE(app.startup("", host));
  }
  void TearDown() override { app.shutdown(); }
  void open(const std::string& path) {
    fake.queueFile((box / path).string());
    dispatcher.dispatch(cmd::Open);
  }

  test::Sandbox box;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
};

TEST_F(RegistryModelsTest, StartupReadsTheParticleEffects) {
  const gamedata::ParticleEffectTable& effects = gamedata::particleEffects();
  EXPECT_EQ(effects.name(0), "NULL");
  EXPECT_GT(effects.count(), 10);
}

TEST_F(RegistryModelsTest, OpeningAMissionLoadsItsModelsAndKeepsTheOtherPages) {
  open(tools::kSmallSampleMission);
  const auto names = mission::documentModelNames(*app.page(0).document, app.catalogs().items);
  ASSERT_GT(names.size(), 5u);
  ASSERT_EQ(fake.statusWindows.size(), 1u);
  const std::vector<std::string>& lines = fake.statusWindows[0].lines;
  ASSERT_EQ(lines.size(), names.size() + 1);
  EXPECT_EQ(lines[0], "Loading models...");
  EXPECT_EQ(lines[1], "Loading " + names[0] + "...");
  gamedata::ModelRegistry& registry = gamedata::modelRegistry();
  for (const std::string& name : names) EXPECT_NE(registry.find(name), nullptr) << name;
  // The map finds an item's model through its record's cache.
  const mission::Item& item = app.page(0).document->items[0];
  const mission::CatalogRecord* record = app.itemCatalog().recordOfId(item.type_id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(mission::cachedModel(*record, mission::kGraphicModel, registry),
            registry.find(mission::textOf(record->graphic)));

  // The same mission on page 2, then another on page 1: page 2 keeps its models.
  app.switchPage(1);
  open(tools::kSmallSampleMission);
  EXPECT_EQ(fake.statusWindows.size(), 1u); // all there already
  app.switchPage(0);
  open("missions/empty.mis");
  for (const std::string& name : names) EXPECT_NE(registry.find(name), nullptr) << name;
  // With page 2 emptied as well, they go.
  app.switchPage(1);
  open("missions/empty.mis");
  EXPECT_EQ(registry.count(), 0);
}

// An editor that ends without its shutdown (a failed start, a test that stops
// early) takes its model source with it: the next one installs its own and
// opens a mission with its models instead of calling into a freed source.
TEST_F(RegistryModelsTest, AnApplicationEndedWithoutShutdownLeavesNoModelSource) {
  {
    test::FakeHost otherHost;
    Application other;
    app.shutdown();
    ASSERT_TRUE(other.startup("", otherHost));
    EXPECT_NE(modelSource(), nullptr);
  }
  EXPECT_EQ(modelSource(), nullptr);
  ASSERT_TRUE(app.startup("", host));
  open(tools::kSmallSampleMission);
  EXPECT_GT(app.page(0).document->itemCount(), 0);
  EXPECT_EQ(fake.statusWindows.size(), 1u);
}

} // namespace
} // namespace kav::shell
