// The sample game's missions exported with the game's own catalogs, terrain and
// texts: every file walks block by block to its exact length, its records are
// the document's items in their sections, and the embedded block gives back
// the exact text a save writes and the page's tile file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "gamedata/file_manager.h"
#include "gamedata/maptile.h"
#include "gamedata/terrain.h"
#include "mission/bms_export.h"
#include "mission/bms_format.h"
#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "mission/terrain_service.h"
#include "support/bms_walker.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/textbin.h"
#include "tools/sample_game.h"

namespace kav::mission {
namespace {

namespace fs = std::filesystem;

// A page of the sample game: its terrain, and a tile manager for its tiles.
class SamplePage : public PageHooks {
 public:
  explicit SamplePage(gamedata::Terrain& terrain) : m_terrain(terrain) {}
  void loadMissionTerrain(MissionDocument& document) override {
    gamedata::loadTerrain(m_terrain, textOf(document.general.terrain));
  }
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override {
    return tiles.addTile(picture, x, y, code, layer);
  }
  bool removePlacedTile(MissionDocument&, int record) override { return tiles.deleteTile(record); }

  gamedata::TileManager tiles;

 private:
  gamedata::Terrain& m_terrain;
};

class SampleExport : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game = test::sampleGameDir();
    ASSERT_TRUE(fs::exists(game / "missions")) << "build the sample game first";
    // The archives are read where they are; the missions are copied, since an
    // export writes its tile file and listing next to the mission.
    for (const char* archive : {"language.pff", "resource.pff", "kav.pff"})
      fs::create_symlink(game / archive, sandbox / archive);
    fs::create_directory(sandbox / "missions");
    for (const char* m : {tools::kSmallSampleMission, tools::kLargeSampleMission})
      fs::copy_file(game / m, sandbox / m);
    sandbox.enter();
    gamedata::mountStartupArchives("");
    texts = text::loadTable("kavtext.bin");
    text::setEditorTable(texts.get());
    catalogs.items.load();
    catalogs.weapons.load(nullptr);
    setGameCatalogs(&catalogs);
  }
  void TearDown() override {
    setGameCatalogs(nullptr);
    text::setEditorTable(nullptr);
    gamedata::unmountAll();
  }

  test::Sandbox sandbox;
  test::FakePlatform platform;
  text::TextTablePtr texts;
  GameCatalogs catalogs;
  gamedata::Terrain terrain;
  TerrainService terrainService{terrain};
  SamplePage page{terrain};
  ScopedServices services{&catalogs.items, &terrainService, &page};
};

TEST_F(SampleExport, FilesWalkToTheirLengthAndCarryTheWholeMission) {
  std::tm savedAt{};
  savedAt.tm_year = 125;
  savedAt.tm_mday = 1;
  for (const char* name : {tools::kSmallSampleMission, tools::kLargeSampleMission}) {
    SCOPED_TRACE(name);
    page.tiles.clear();
    auto doc = std::make_unique<MissionDocument>();
    MisView view;
    ASSERT_TRUE(loadMission(*doc, name, PageRole::Current, &view));
    ASSERT_GT(page.tiles.tileCount(), 0);

    BmsExportOptions options;
    options.view = view;
    options.savedAt = savedAt;
    options.showLog = false;
    options.tiles = page.tiles.tiles();
    BmsExportResult result;
    const std::string out = (sandbox / "out.bms").string();
    platform.messages.clear();
    ASSERT_TRUE(exportBinaryMission(*doc, out, options, &result)) << result.error;
    // The large mission has thousands of vehicles in a game type that takes
    // them: no limit is shown.
    EXPECT_TRUE(platform.messages.empty());

    const std::vector<std::uint8_t> file = test::readBytes(out);
    std::string why;
    const auto layout = test::walkBms(file, &why);
    ASSERT_TRUE(layout) << why;
    EXPECT_EQ(result.fileSize, file.size());

    // Section by section, the records are the document's items in its
    // (sorted) order.
    std::vector<const Item*> sections[4];
    for (const Item& item : doc->liveItems())
      if (int s = bmsItemSection(item)) sections[s - 1].push_back(&item);
    std::size_t written = 0;
    for (int s = 1; s <= 4; ++s) {
      ASSERT_EQ(layout->sectionCounts[s - 1], static_cast<int>(sections[s - 1].size())) << s;
      for (std::size_t k = 0; k < sections[s - 1].size(); ++k) {
        const std::size_t r = layout->itemRecord(s, static_cast<int>(k));
        ASSERT_EQ(bms::getI32(file.data() + r + bms::item::kTypeId), sections[s - 1][k]->type_id);
        ASSERT_EQ(bms::getI32(file.data() + r + bms::item::kId), sections[s - 1][k]->id);
      }
      written += sections[s - 1].size();
    }
    EXPECT_GT(written, 0u);
    EXPECT_EQ(layout->eventCount, static_cast<std::uint32_t>(doc->eventCount()));

    const auto embedded = test::embeddedMission(file, *layout);
    ASSERT_TRUE(embedded);
    EXPECT_TRUE(embedded->text == formatMission(*doc, view, savedAt));
    EXPECT_EQ(embedded->tiles, gamedata::encodeTil(page.tiles.tiles()));
  }
}

} // namespace
} // namespace kav::mission
