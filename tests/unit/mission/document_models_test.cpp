// The models a mission's items need: loading them after a mission is read (with
// progress), the catalog records' model caches, releasing them when another
// mission replaces the page, and the model source of the export statistics.

#include <gtest/gtest.h>

#include <memory>

#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"
#include "mission/document.h"
#include "mission/document_models.h"
#include "mission/item_catalog.h"
#include "support/fake_platform.h"
#include "support/model_fixtures.h"
#include "support/sandbox.h"

namespace kav::mission {
namespace {

// Item type ids used by the pages below. kShared's record names the Humvee's graphic in another
// spelling, so the two share one model.
constexpr int kHumvee = 1001, kHouse = 5001, kGhost = 6001, kShared = 1002;

class DocumentModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.enter();
    // Only three model files are written. Ghost's graphic has none, which makes it the one failed
    // load below.
    box.write("hmmwv.3di", test::boxModelFile("hmmwv", 2.2f, 4.6f, 1.9f));
    box.write("hmmwv_h.3di", test::boxModelFile("hmmwv_h", 2.2f, 4.6f, 1.2f));
    box.write("house.3di", test::boxModelFile("house", 10, 8, 5));
    const std::string items =
        "begin Humvee\r\n id 101001\r\n type vehicle\r\n graphic hmmwv\r\n husk hmmwv_h\r\nend\r\n"
        "begin Humvee_Two\r\n id 101002\r\n type vehicle\r\n graphic HMMWV.dat\r\nend\r\n"
        "begin House\r\n id 105001\r\n type building\r\n graphic house\r\nend\r\n"
        "begin Ghost\r\n id 106001\r\n type object\r\n graphic ghost\r\nend\r\n";
    // The catalog is read from text with CRLF line ends; the Humvee record names both a graphic
    // and a husk model.
    ASSERT_TRUE(catalog.loadBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(items.data()), items.size())));
    // Page A uses the Humvee twice and kShared once, so a model named more than once must still be
    // listed and loaded only once. Page B shows only the house.
    for (int type : {kHumvee, kHouse, kHumvee, kShared, kGhost}) pageA->addItem(type, 0, 0, 0);
    pageB->addItem(kHouse, 0, 0, 0);
  }

  const CatalogRecord& record(int typeId) { return *catalog.recordOfId(typeId); }

  test::Sandbox box;
  test::FakePlatform fake;
  ItemCatalog catalog;
  std::unique_ptr<MissionDocument> pageA = std::make_unique<MissionDocument>();
  std::unique_ptr<MissionDocument> pageB = std::make_unique<MissionDocument>();
  // The registry writes its load messages through this log, named after its file.
  gamedata::ModelLog log{"3di_log.txt"};
  gamedata::ModelRegistry registry{&log};
};

TEST_F(DocumentModelsTest, EachModelLoadsOnceWithProgressAndFillsTheCaches) {
  EXPECT_EQ(documentModelNames(*pageA, catalog),
            (std::vector<std::string>{"hmmwv", "hmmwv_h", "house", "ghost"}));
  std::vector<std::string> told;
  std::vector<int> totals;
  auto progress = [&](const ModelLoadProgress& p) {
    told.emplace_back(p.name);
    totals.push_back(p.total);
    EXPECT_EQ(p.index, static_cast<int>(told.size()) - 1);
  };
  // Progress is called once per needed model, in list order, with index counting from 0 and total
  // fixed at the list's length of 4.
  const ModelLoadResult first = loadDocumentModels(*pageA, catalog, registry, progress);
  EXPECT_EQ(first.needed, 4);
  EXPECT_EQ(first.loaded, 3);
  EXPECT_EQ(first.failed, 1);
  EXPECT_EQ(told, (std::vector<std::string>{"hmmwv", "hmmwv_h", "house", "ghost"}));
  EXPECT_EQ(totals, (std::vector<int>{4, 4, 4, 4}));
  EXPECT_EQ(registry.count(), 3);

  // Records that name the same model (in any spelling) share it.
  EXPECT_EQ(cachedModel(record(kHumvee), kGraphicModel, registry), registry.find("hmmwv"));
  EXPECT_EQ(cachedModel(record(kShared), kGraphicModel, registry), registry.find("hmmwv"));
  EXPECT_EQ(cachedModel(record(kHumvee), kHuskModel, registry), registry.find("hmmwv_h"));
  EXPECT_EQ(cachedModel(record(kHumvee), kHuskFinalModel, registry), nullptr);
  EXPECT_EQ(cachedModel(record(kGhost), kGraphicModel, registry), nullptr);
  // A failed load leaves the record's cache slot at 0.
  EXPECT_EQ(record(kGhost).model_cache[0], 0);

  // Again: only what is still missing is tried.
  told.clear();
  // Only ghost, which failed the first time, is tried again. Models already in the registry are
  // skipped and count as neither loaded nor failed.
  const ModelLoadResult second = loadDocumentModels(*pageA, catalog, registry, progress);
  EXPECT_EQ(second.loaded, 0);
  EXPECT_EQ(told, std::vector<std::string>{"ghost"});
}

TEST_F(DocumentModelsTest, ReleasingAPageKeepsWhatTheOtherPageShows) {
  loadDocumentModels(*pageA, catalog, registry);
  loadDocumentModels(*pageB, catalog, registry);
  const MissionDocument* other = pageB.get();
  // Page B still shows the house, so only the two Humvee models go and the call returns 2. The
  // registry keeps the name in the form house.3DI.
  EXPECT_EQ(releaseDocumentModels(*pageA, catalog, registry, std::span(&other, 1)), 2);
  EXPECT_EQ(registry.names(), std::vector<std::string>{"house.3DI"});
  // Releasing also zeroes the cache slots of the records whose models went, so no record keeps a
  // stale reference.
  EXPECT_EQ(cachedModel(record(kHumvee), kGraphicModel, registry), nullptr);
  EXPECT_EQ(record(kHumvee).model_cache[0], 0);
  EXPECT_EQ(cachedModel(record(kHouse), kGraphicModel, registry), registry.find("house"));

  // With no other page given, nothing is kept: the house goes and the cache slot returns to 0.
  EXPECT_EQ(releaseDocumentModels(*pageB, catalog, registry), 1);
  EXPECT_EQ(registry.count(), 0);
  EXPECT_EQ(record(kHouse).model_cache[0], 0);
}

TEST_F(DocumentModelsTest, StatisticsReleaseOnlyWhatTheyLoadedForTheCount) {
  RegistryModelSource source(registry);
  // vertexData loads a model that is not in the registry just to count its vertices, then releases
  // it, so the registry is empty again afterwards.
  auto house = source.vertexData("house");
  ASSERT_TRUE(house);
  EXPECT_EQ(house->vertexTotal, 24u); // six faces of four corners
  EXPECT_FALSE(house->skinned);
  EXPECT_EQ(registry.count(), 0);
  EXPECT_FALSE(source.vertexData("ghost"));

  // Loaded before the count, this model is found by a lookup in other letter case and is left in
  // place.
  ASSERT_NE(registry.get("hmmwv"), nullptr);
  EXPECT_TRUE(source.vertexData("HMMWV"));
  EXPECT_EQ(registry.count(), 1); // it was there before the count, so it stays
}

} // namespace
} // namespace kav::mission
