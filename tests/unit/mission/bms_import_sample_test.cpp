// The two round trips on the sample game's missions, with the game's own
// catalogs, terrain and tiles: an export imported through its embedded block
// gives back the exact mission text and tile file; the same export without
// that block, converted, opened on the terrain and exported again, gives back
// every byte the game reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <memory>

#include "gamedata/file_manager.h"
#include "gamedata/maptile.h"
#include "gamedata/terrain.h"
#include "mission/bms_export.h"
#include "mission/bms_import.h"
#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "mission/terrain_service.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/textbin.h"
#include "tools/sample_game.h"

namespace kav::mission {
namespace {

namespace fs = std::filesystem;

// Page hooks the mission loader calls: the terrain loads into the fixture's shared Terrain, and
// each tile placed or removed goes to this page's own TileManager, whose contents the test then
// encodes and compares.
class SamplePage : public PageHooks {
 public:
  explicit SamplePage(gamedata::Terrain& terrain) : m_terrain(terrain) {}
  void loadMissionTerrain(MissionDocument& document) override {
    gamedata::loadTerrain(m_terrain, textOf(document.general.terrain));
  }
  // Hands back whatever addTile returns, so the record numbers later passed to removePlacedTile
  // name records of this same manager.
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override {
    return tiles.addTile(picture, x, y, code, layer);
  }
  bool removePlacedTile(MissionDocument&, int record) override { return tiles.deleteTile(record); }

  // Public so the fixture and the test can read and clear it; it keeps its tiles across loads
  // until cleared.
  gamedata::TileManager tiles;

 private:
  gamedata::Terrain& m_terrain;
};

class SampleImport : public ::testing::Test {
 protected:
  // Builds a sandbox with links to the three archives and copies of both sample missions, then
  // enters it, so the relative paths used below ('kavtext.bin', 'missions/...') resolve inside it.
  void SetUp() override {
    const fs::path game = test::sampleGameDir();
    // Without the built sample game there is nothing to link or copy, so the test stops here.
    ASSERT_TRUE(fs::exists(game / "missions")) << "build the sample game first";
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
    // The catalogs are a fixture member, so TearDown clears this global pointer before the member
    // is destroyed.
    setGameCatalogs(&catalogs);
  }
  // Undoes SetUp's global settings, so no later test sees this fixture's text table, catalogs or
  // mounted archives.
  void TearDown() override {
    setGameCatalogs(nullptr);
    text::setEditorTable(nullptr);
    gamedata::unmountAll();
  }

  // Exports `document` (with the page's tiles) to `path`; the file's bytes.
  std::vector<std::uint8_t> exportTo(MissionDocument& document, const std::string& path,
                                     const MisView& view) {
    // The fixed savedAt makes the stamp inside the export's embedded block the same one
    // formatMission writes for the comparison.
    BmsExportOptions options;
    options.view = view;
    options.savedAt = savedAt;
    options.showLog = false;
    options.tiles = page.tiles.tiles();
    BmsExportResult result;
    EXPECT_TRUE(exportBinaryMission(document, path, options, &result)) << result.error;
    return test::readBytes(path);
  }

  test::Sandbox sandbox;
  test::FakePlatform platform;
  text::TextTablePtr texts;
  GameCatalogs catalogs;
  // Declared before terrainService and page, which keep references to it; members are built in
  // declaration order, so it exists when they bind.
  gamedata::Terrain terrain;
  TerrainService terrainService{terrain};
  SamplePage page{terrain};
  // Built from pointers to members constructed above it, so every service it scopes already
  // exists.
  ScopedServices services{&catalogs.items, &terrainService, &page};
  // Zeroed here; the test sets its year and day before any export.
  std::tm savedAt{};
};

TEST_F(SampleImport, BothRoundTripsOnTheSampleMissions) {
  // One fixed stamp for both missions, used by every export and by formatMission.
  savedAt.tm_year = 125;
  savedAt.tm_mday = 2;
  for (const char* name : {tools::kSmallSampleMission, tools::kLargeSampleMission}) {
    SCOPED_TRACE(name);
    // The page's tiles persist across loop iterations, so each mission starts from none.
    page.tiles.clear();
    auto doc = std::make_unique<MissionDocument>();
    MisView view;
    // Loading places the mission's tiles through the page hooks, so page.tiles now holds the tiles
    // this mission brings, and encoding them gives the expected tile file.
    ASSERT_TRUE(loadMission(*doc, name, PageRole::Current, &view));
    const std::vector<std::uint8_t> tiles = gamedata::encodeTil(page.tiles.tiles());
    const std::vector<std::uint8_t> exported = exportTo(*doc, "missions/out.bms", view);
    // What a save writes now: the embedded block holds exactly that.
    const std::string saved = formatMission(*doc, view, savedAt);

    BmsImportResult r = importBinaryMissionFiles("missions/out.bms", {false, {}});
    ASSERT_EQ(r.status, BmsImportStatus::Embedded) << r.why;
    // The outputs sit beside the .bms, named by its stem plus '_imported'.
    EXPECT_EQ(r.misPath, "missions/out_imported.mis");
    EXPECT_TRUE(test::readFile(r.misPath) == saved);
    EXPECT_TRUE(test::readBytes("missions/out_imported.til") == tiles);

    // The same file as another tool would have it: no embedded block.
    const auto sections = validateBinaryMission(exported);
    // embedded is the offset where the export's own block begins; the bytes before it are the part
    // the game reads.
    ASSERT_TRUE(sections && sections->embedded);
    const std::vector<std::uint8_t> gamePart(exported.begin(),
                                             exported.begin() + static_cast<std::ptrdiff_t>(
                                                                    *sections->embedded));
    // A .til with the same stem beside the .bms is where the conversion takes its tiles from.
    test::writeFile(sandbox / "missions/plain.bms",
                    std::string_view(reinterpret_cast<const char*>(gamePart.data()),
                                     gamePart.size()));
    test::writeFile(sandbox / "missions/plain.til",
                    std::string_view(reinterpret_cast<const char*>(tiles.data()), tiles.size()));
    r = importBinaryMissionFiles("missions/plain.bms", {false, {}});
    ASSERT_EQ(r.status, BmsImportStatus::Converted) << r.why;
    EXPECT_EQ(r.itemsLeftOut, 0);

    // Opened as the editor opens it, given its heights, and exported again.
    page.tiles.clear();
    auto again = std::make_unique<MissionDocument>();
    MisView againView;
    // The converted text stores heights as 0; the fix-ups put back the file's absolute heights
    // against the loaded terrain, and each one must find its item.
    ASSERT_TRUE(loadMission(*again, r.misPath, PageRole::Current, &againView));
    EXPECT_EQ(applyBmsHeightFixups(*again, r.fixups), static_cast<int>(r.fixups.size()));
    // The same tiles (placed in the order of their items now).
    auto sorted = [](std::span<const gamedata::PlacedTile> placed) {
      std::vector<gamedata::PlacedTile> v(placed.begin(), placed.end());
      std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        return std::tie(a.layer, a.x, a.y, a.picture, a.code) <
               std::tie(b.layer, b.x, b.y, b.picture, b.code);
      });
      return v;
    };
    // Both lists are copied and ordered on all five fields, so they compare equal whenever they
    // hold the same tiles in any order.
    EXPECT_TRUE(sorted(page.tiles.tiles()) == sorted(*gamedata::decodeTil(tiles)));
    const std::vector<std::uint8_t> reexported = exportTo(*again, "missions/again.bms", againView);
    const auto againSections = validateBinaryMission(reexported);
    ASSERT_TRUE(againSections && againSections->embedded);
    // The same offset for the embedded block means the re-exported game part has the same length,
    // so the byte loop below stays inside both vectors.
    ASSERT_EQ(*againSections->embedded, gamePart.size());
    // Starts at the size as the mark for no difference; the loop records the first byte that
    // differs, so a failure names where the two game parts stop agreeing.
    std::size_t firstDifference = gamePart.size();
    for (std::size_t k = 0; k < gamePart.size(); ++k)
      if (reexported[k] != gamePart[k]) {
        firstDifference = k;
        break;
      }
    EXPECT_EQ(firstDifference, gamePart.size()) << "the game's part differs from this byte on";
  }
}

} // namespace
} // namespace kav::mission
