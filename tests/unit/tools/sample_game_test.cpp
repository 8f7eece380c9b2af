// The sample game: what the generator writes from data/ is a game directory the
// editor starts on without a single warning, and its catalogs cover what the
// editor's special rules need.

#include <gtest/gtest.h>

#include <set>

#include "gamedata/file_manager.h"
#include "gamedata/pff.h"
#include "mission/fixed_text.h"
#include "shell/application.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "tools/sample_game.h"

namespace kav::tools {
namespace {

using mission::CatalogRecord;
using mission::textOf;

// Each test gets a fresh sample game, written from the source data folder into its own sandbox,
// which then becomes the working directory.
class SampleGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // On failure, the generator's error text is shown.
    ASSERT_TRUE(writeSampleGame(box.path(), std::filesystem::path(KAV_SOURCE_DIR) / "data", &error))
        << error;
    box.enter();
  }

  test::Sandbox box;
  test::FakePlatform fake;
  test::FakeHost host;
};

TEST_F(SampleGameTest, StartsWithoutAnyWarningAndLoadsBothCatalogs) {
  shell::Application app;
  ASSERT_TRUE(app.startup("", host));
  // Startup must not have shown a single message.
  EXPECT_EQ(fake.messageTexts(), std::vector<std::string>{});

  const mission::ItemCatalog& items = app.itemCatalog();
  // The catalog the application holds is the same object the mission core reaches through
  // itemCatalog().
  EXPECT_EQ(&mission::itemCatalog(), &items); // installed for the whole core
  EXPECT_GE(items.count(), 80);

  // New items take the catalog's defaults, their AI file included.
  mission::MissionDocument& doc = app.document();
  // addItem returns the new item's index, and the item takes its team, class and AI file from the
  // catalog record for its id.
  const int ranger = doc.addItem(3001, 0, 0, 0);
  const int insurgent = doc.addItem(3010, 0, 0, 0);
  const int civilian = doc.addItem(3020, 0, 0, 0);
  ASSERT_GE(civilian, 0);
  EXPECT_EQ(doc.items[ranger].team, 1);
  EXPECT_EQ(doc.items[insurgent].team, 2);
  EXPECT_EQ(doc.items[civilian].team, 0);
  EXPECT_EQ(doc.items[ranger].item_class, mission::kClassPerson);
  EXPECT_EQ(textOf(doc.items[ranger].ai_textfile), "patrol");

  const mission::WeaponCatalog& weapons = app.weaponCatalog();
  EXPECT_EQ(&mission::weaponCatalog(), &weapons);
  EXPECT_GE(weapons.count(), 26);
  // Display texts come from the game's table first.
  EXPECT_EQ(weapons.record(weapons.indexOfName("WPN_AT4"))->display_text, "AT4 anti-tank rocket");
  EXPECT_EQ(app.shutdown(), 0);
}

TEST_F(SampleGameTest, ItemsCoverEveryClassAndEverySpecialType) {
  // The catalog is loaded while the archives are mounted; everything after the unmount reads only
  // what load() kept.
  ASSERT_TRUE(gamedata::mountStartupArchives(""));
  mission::ItemCatalog items;
  ASSERT_TRUE(items.load());
  gamedata::unmountAll();

  std::set<int> classes;
  // Eleven counters cover classes 0 to 10, the range checked below. Evil is tested before good, so
  // an item marked as both counts as evil.
  int good[11] = {}, evil[11] = {}, neutral[11] = {};
  int hidden = 0, lfp = 0, spawn = 0, variants = 0;
  std::set<int> sounds;
  for (const CatalogRecord& r : items.records()) {
    classes.insert(r.type_class);
    if (r.type_class >= 0 && r.type_class <= 10) {
      if (r.attrib & mission::kAttribEvil)
        ++evil[r.type_class];
      else if (r.attrib & mission::kAttribGood)
        ++good[r.type_class];
      else
        ++neutral[r.type_class];
    }
    hidden += r.hidden();
    lfp += mission::hasSubtype(r.subtypes, mission::kSubtypeLfp);
    spawn += (r.attrib2 & mission::kAttrib2VehicleSpawn) != 0;
    variants += r.random_size > 0;
    for (int bit : {mission::kSubtypeSoundDawn, mission::kSubtypeSoundDay,
                    mission::kSubtypeSoundDusk, mission::kSubtypeSoundNight})
      if (mission::hasSubtype(r.subtypes, bit) && r.type_class == mission::kClassMarker)
        sounds.insert(bit);
  }
  // Classes 0 and 7 must not occur.
  EXPECT_EQ(classes, (std::set<int>{1, 2, 3, 4, 5, 6, 8, 9, 10}));
  for (int c : {mission::kClassPerson, mission::kClassVehicle}) {
    EXPECT_GT(good[c], 0) << c;
    EXPECT_GT(evil[c], 0) << c;
    EXPECT_GT(neutral[c], 0) << c;
  }
  EXPECT_EQ(sounds.size(), 4u);
  EXPECT_GT(hidden, 0);
  EXPECT_GT(lfp, 0);
  EXPECT_GT(spawn, 0);
  EXPECT_GT(variants, 0);
  for (int type : {6005, 6013, 6088, 6030, 6031, 6032, 6033, 6003, 6004, 6027, 6028, 4091, 4093,
                   4098, 4100, 2122, 2123})
    EXPECT_TRUE(items.recordOfId(type)) << type;
  // Numbered variants resolve by name, as the Insert Item dialog picks them.
  const CatalogRecord* civilian = items.recordOfId(3020);
  ASSERT_TRUE(civilian);
  for (int n = 1; n <= civilian->random_size; ++n)
    EXPECT_GT(items.indexOfName("Civilian_0" + std::to_string(n)), 0) << n;
}

TEST_F(SampleGameTest, WeaponsHaveWhatTheMissionsName) {
  ASSERT_TRUE(gamedata::mountStartupArchives(""));
  mission::WeaponCatalog weapons;
  ASSERT_TRUE(weapons.load(nullptr));
  gamedata::unmountAll();

  // Records start at index 1, so count() - 1 is the number of real weapons; the loop at 792 also
  // starts at 1.
  EXPECT_GE(weapons.count() - 1, 25);
  for (const char* name : {"WPN_M4AUTO", "WPN_colt45", "WPN_AT4", "WPN_GRENADEFB", "WPN_GRENADEHE",
                           "WPN_GRENADESM", "WPN_KNIFE"})
    EXPECT_GT(weapons.indexOfName(name), 0) << name;
  EXPECT_GT(weapons.subclassCount(weapons.indexOfName("WPN_M4AUTO")), 0);
  EXPECT_EQ(weapons.indexOfName("WPN_M2_50CAL"), -1); // category 11
  std::set<int> classes;
  for (int i = 1; i < weapons.count(); ++i)
    if (weapons.record(i)->loadout_selectable) classes.insert(weapons.record(i)->weapon_class);
  // The weapons a loadout can select must cover exactly classes 0 to 3.
  EXPECT_EQ(classes, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(SampleGameTest, CatalogsAreStoredScrambled) {
  auto resource = gamedata::FileManager::mount((box / "resource.pff").string());
  ASSERT_TRUE(resource);
  const gamedata::PffEntry* items = resource->lookup("items.def");
  const gamedata::PffEntry* weapons = resource->lookup("weapon.def");
  ASSERT_TRUE(items && weapons);
  // Bit 0 of the archive entry's flags marks the entry's own scrambling.
  EXPECT_EQ(items->flags & 1u, 1u); // entry scrambling on top of the file's own
  auto bytes = resource->load(*weapons);
  ASSERT_TRUE(bytes);
  // Even as the archive returns it, weapon.def still starts with the "SCR" tag, followed by a 1.
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 3), "SCR");
  EXPECT_EQ((*bytes)[3], 1);
}

} // namespace
} // namespace kav::tools
