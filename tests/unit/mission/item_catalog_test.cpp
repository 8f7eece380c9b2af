// The item catalog: the keys of items.def, the two passes and their capacity,
// the subtype registry, the lookups, loading through the file manager with the
// game's key, and the defaults that new items take from it.

#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/def_reader.h"
#include "gamedata/file_manager.h"
#include "gamedata/memory_pool.h"
#include "gamedata/pff_writer.h"
#include "gamedata/scramble.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "mission/item_catalog.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"

namespace kav::mission {
namespace {

// Lines joined with CR LF, as the game writes definition files.
std::string crlf(const std::vector<std::string>& lines) {
  // Every line, the last included, ends in CR LF.
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

bool loadText(ItemCatalog& catalog, const std::string& text) {
  return catalog.loadBytes(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// One definition "begin T" + `lines` + "end", loaded; its record.
struct OneRecord {
  // Splits the body at each '|' into lines between "begin T" and "end"; an empty body yields a
  // bare definition, used to read the defaults that "begin" sets, and record(0) is the only
  // record.
  ItemCatalog catalog;
  const CatalogRecord* record = nullptr;
  explicit OneRecord(const std::string& body) {
    std::vector<std::string> lines{"begin T"};
    std::string line;
    for (char c : body) {
      if (c == '|') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    // The piece after the last '|' has no separator of its own to flush it.
    if (!line.empty()) lines.push_back(line);
    lines.push_back("end");
    EXPECT_TRUE(loadText(catalog, crlf(lines)));
    record = catalog.record(0);
  }
};

TEST(ItemCatalogKeys, EachKeyStoresItsValue) {
  using Get = std::function<std::string(const CatalogRecord&)>;
  const Get typeClass = [](const CatalogRecord& r) { return std::to_string(r.type_class); };
  const Get id = [](const CatalogRecord& r) { return std::to_string(r.id); };
  const Get motionA = [](const CatalogRecord& r) { return std::to_string(r.motion_a); };
  const Get motionB = [](const CatalogRecord& r) { return std::to_string(r.motion_b); };
  const Get hp = [](const CatalogRecord& r) {
    return std::to_string(r.hp) + "," + std::to_string(r.hp2);
  };
  const Get attrib = [](const CatalogRecord& r) {
    return std::to_string(r.attrib) + "," + std::to_string(r.attrib2) + "," +
           std::to_string(r.origin_level);
  };
  const Get subtypes = [](const CatalogRecord& r) {
    return std::to_string(r.subtypes[0]) + "," + std::to_string(r.subtypes[1]);
  };
  // Worked values: ids lose 100000, so 106005 gives 6005, 1005 gives -98995 and an unreadable "x"
  // gives -100000; turn rates match value × 1024 / 360 rounded down, so 45 gives 128, 1 gives 2
  // and -1 gives -3; acceleration 3 gives 3 × 1024 = 3072.
  struct Case {
    std::string body; // lines of one definition, separated by "|"
    Get get;
    std::string expected;
  } cases[] = {
      {"type Vehicle", typeClass, "1"},
      {"TYPE vehicle", typeClass, "1"},
      {"type person|type spaceship", typeClass, "3"}, // an unknown word keeps the class
      {"type foliage", typeClass, "9"},
      {"type powerup", typeClass, "10"},
      {"id 106005", id, "6005"},
      {"id 1005", id, "-98995"},
      {"id x", id, "-100000"},
      {"turn_rate 45", motionB, "128"},
      {"turn_rate 90", motionB, "256"},
      {"turn_rate 360", motionB, "1024"},
      {"turn_rate 1", motionB, "2"},
      {"turn_rate -1", motionB, "-3"},
      {"turn_rate 40000", motionB, "-72636"}, // value x 65536 wraps in 32 bits as in the game
      {"acceleration 3", motionA, "3072"},
      {"acceleration 3|phrase_set 7", motionA, "7"}, // the later line of a pair wins
      {"face_set 4|turn_rate 90", motionB, "256"},
      {"scale 1.5", [](const CatalogRecord& r) { return std::to_string(r.scale); }, "98304"},
      {"axle_dist -2.25", [](const CatalogRecord& r) { return std::to_string(r.axle_dist); },
       "-147456"},
      {"axle_dist 1e30", [](const CatalogRecord& r) { return std::to_string(r.axle_dist); },
       "2147483647"}, // held within 32 bits
      {"scale nan", [](const CatalogRecord& r) { return std::to_string(r.scale); }, "0"},
      {"hp 200", hp, "200,0"},
      {"hp 200 50", hp, "200,50"},
      {"hp 70000", hp, "4464,0"}, // hp is a short
      {"default_aip guard.txt",
       [](const CatalogRecord& r) { return std::string(textOf(r.default_aip)); }, "guard"},
      {"default_aip guard",
       [](const CatalogRecord& r) { return std::string(textOf(r.default_aip)); }, "guard"},
      {"default_aip ai\\v1.2\\guard.aip",
       [](const CatalogRecord& r) { return std::string(textOf(r.default_aip)); },
       "ai\\v1.2\\guard"},
      {"sid ranger.iai", [](const CatalogRecord& r) { return std::string(textOf(r.iai_name)); },
       "ranger"},
      {"shadow shd_tank.tga.bak",
       [](const CatalogRecord& r) { return std::string(textOf(r.shadow)); }, "shd_tank"},
      {"graphic a_graphic_name_longer_than_its_field",
       [](const CatalogRecord& r) { return std::string(textOf(r.graphic)); }, "a_graphic_name_"},
      {"move_function m|ai_function a|anim_def d|husk h|huskfinal f",
       [](const CatalogRecord& r) {
         return std::string(textOf(r.move_function)) + std::string(textOf(r.ai_function)) +
                std::string(textOf(r.anim_def)) + std::string(textOf(r.husk)) +
                std::string(textOf(r.huskfinal));
       },
       "madhf"},
      {"attrib: good evil", attrib, "3,0,0"},
      {"attrib: NoTool", attrib, "8448,0,0"}, // 0x100 | 0x2000
      {"attrib: NOCTOOL s&d bogus", attrib, "12288,0,0"},
      {"attrib: VehicleSpawn MOD", attrib, "0,4,5"},
      {"attrib: MOD BASE", attrib, "0,0,0"},
      {"attrib: LFP", subtypes, "1,0"},
      {"soundloop_3 crickets.wav", subtypes, "8,0"},
      {"nightshot owl.wav|dawnshot rooster.wav", subtypes, "18,0"},
      {"soundloop", [](const CatalogRecord& r) { return std::to_string(r.soundloop); }, "1"},
      {"random_size 4|max_attack_dist 60|max_engagement_dist 700|min_engagement_dist 40|"
       "fire_timer 25",
       [](const CatalogRecord& r) {
         return std::to_string(r.random_size) + "," + std::to_string(r.max_attack_dist) + "," +
                std::to_string(r.max_engagement_dist) + "," +
                std::to_string(r.min_engagement_dist) + "," + std::to_string(r.fire_timer);
       },
       "4,60,700,40,25"},
      {"", // the defaults that "begin" sets
       [](const CatalogRecord& r) {
         return std::to_string(r.max_attack_dist) + "," + std::to_string(r.max_engagement_dist) +
                "," + std::to_string(r.min_engagement_dist) + "," + std::to_string(r.fire_timer);
       },
       "16,320,16,10"},
      {"unknown_key 5|Graphic g",
       [](const CatalogRecord& r) { return std::string(textOf(r.graphic)); }, "g"},
  };
  for (const Case& c : cases) {
    OneRecord one(c.body);
    ASSERT_TRUE(one.record) << c.body;
    EXPECT_EQ(c.get(*one.record), c.expected) << c.body;
  }
}

TEST(ItemCatalogKeys, SoundKeysStoreTheirTextsInTheirTimeOfDay) {
  // soundloop_3 is absent, so slot 2 stays empty; dayshot and duskshot fill shots 1 and 2, and
  // together the keys set all four time-of-day bits but not LFP.
  OneRecord one("soundloop_1 a|soundloop_2 b|soundloop_4 d|dayshot s|duskshot t");
  const CatalogRecord& r = *one.record;
  EXPECT_EQ(textOf(r.soundloops[0]), "a");
  EXPECT_EQ(textOf(r.soundloops[1]), "b");
  EXPECT_EQ(textOf(r.soundloops[2]), "");
  EXPECT_EQ(textOf(r.soundloops[3]), "d");
  EXPECT_EQ(textOf(r.shots[1]), "s");
  EXPECT_EQ(textOf(r.shots[2]), "t");
  for (int bit : {kSubtypeSoundDawn, kSubtypeSoundDay, kSubtypeSoundDusk, kSubtypeSoundNight})
    EXPECT_TRUE(hasSubtype(r.subtypes, bit)) << bit;
  EXPECT_FALSE(hasSubtype(r.subtypes, kSubtypeLfp));
  EXPECT_TRUE(hasAmbientSound(r.subtypes));
}

// "END" closes a block whatever its case; "graphic pre" between blocks lands in the next record,
// Second, and Trailing, with no "end", is not counted.
TEST(ItemCatalog, RecordsCapacityAndLookups) {
  ItemCatalog catalog;
  ASSERT_TRUE(loadText(catalog, crlf({
                                    "; a comment line",
                                    "begin First",
                                    "id 106005",
                                    "graphic first",
                                    "END",
                                    "graphic pre", // outside a block: for the next record
                                    "begin Second",
                                    "id 100101", // type 101: never found by id
                                    "end",
                                    "begin Marker", // no graphic
                                    "id 106013",
                                    "end",
                                    "begin marker",
                                    "id 106013",
                                    "graphic m",
                                    "end",
                                    "/skipped line",
                                    "begin Trailing", // no "end": not counted
                                    "id 106088",
                                })));
  ASSERT_EQ(catalog.count(), 4);
  EXPECT_EQ(catalog.capacity(), kMinCatalogCapacity);
  EXPECT_EQ(textOf(catalog.record(0)->name), "First");
  EXPECT_EQ(textOf(catalog.record(1)->graphic), "pre");
  EXPECT_EQ(catalog.record(4), nullptr);
  EXPECT_EQ(catalog.record(-1), nullptr);

  // Index 0 doubles as "not found": the first record is reachable by id only
  // through the record lookup.
  EXPECT_EQ(catalog.indexOfId(6005), 0);
  ASSERT_TRUE(catalog.recordOfId(6005));
  EXPECT_EQ(textOf(catalog.recordOfId(6005)->name), "First");
  EXPECT_EQ(catalog.indexOfId(kClassUtility), 0);
  EXPECT_EQ(catalog.recordOfId(kClassUtility), nullptr);
  // Of two records with id 6013 the lower index wins, as indexOfName("MARKER") does below.
  EXPECT_EQ(catalog.indexOfId(6013), 2); // the first of two
  EXPECT_EQ(catalog.indexOfId(6088), 0); // the unfinished definition is not a record
  EXPECT_EQ(catalog.recordOfId(4242), nullptr);

  EXPECT_EQ(catalog.indexOfName("MARKER"), 2);
  EXPECT_EQ(catalog.indexOfName("nothing"), 0);
  EXPECT_EQ(catalog.idOfName("MARKER"), 6013); // the first one with a graphic
  // Second's type 101 is never found by id, yet idOfName still gives it.
  EXPECT_EQ(catalog.idOfName("second"), 101);
  EXPECT_EQ(catalog.idOfName("nothing"), 0);

  // The capacity grows with the definitions: their count plus 50.
  std::vector<std::string> many;
  // 1200 definitions with ids 110000 to 111199, so indexOfId(11199) must give the last index.
  for (int i = 0; i < 1200; ++i) {
    many.push_back("begin N" + std::to_string(i));
    many.push_back("id " + std::to_string(110000 + i));
    many.push_back("end");
  }
  ASSERT_TRUE(loadText(catalog, crlf(many)));
  EXPECT_EQ(catalog.count(), 1200);
  EXPECT_EQ(catalog.capacity(), 1250);
  EXPECT_EQ(catalog.indexOfId(11199), 1199);
  EXPECT_EQ(catalog.indexOfName("n600"), 600);
}

// The registry starts with five names (LFP up to "Sound, Night"), so 128 slots leave room for
// "Kind 0" to "Kind 122"; later names are not registered and their records keep only LFP.
TEST(ItemCatalog, SubtypeRegistryHoldsAtMost128Names) {
  // 129 distinct names after the five initial ones: 123 fit.
  std::vector<std::string> lines;
  for (int i = 0; i < 129; ++i) {
    lines.push_back("begin R" + std::to_string(i));
    lines.push_back("subtype \"Kind " + std::to_string(i) + "\" lfp");
    lines.push_back("end");
  }
  lines.push_back("begin Again");
  // Quoted names match without regard to case: "KIND 3" finds Kind 3 at index 8, and "Sound, Dusk"
  // finds the initial name.
  lines.push_back("subtype \"KIND 3\" \"Sound, Dusk\"");
  lines.push_back("end");
  ItemCatalog catalog;
  ASSERT_TRUE(loadText(catalog, crlf(lines)));
  const SubtypeRegistry& reg = catalog.subtypes();
  ASSERT_EQ(reg.count(), kMaxSubtypes);
  EXPECT_EQ(reg.name(0), "LFP");
  EXPECT_EQ(reg.name(4), "Sound, Night");
  EXPECT_EQ(reg.name(5), "Kind 0");
  EXPECT_EQ(reg.name(127), "Kind 122");
  EXPECT_EQ(reg.find("kind 122"), 127);
  EXPECT_EQ(reg.find("Kind 123"), -1);

  const CatalogRecord& fits = *catalog.record(122);
  EXPECT_TRUE(hasSubtype(fits.subtypes, 127));
  EXPECT_TRUE(hasSubtype(fits.subtypes, kSubtypeLfp)); // "lfp" is the initial "LFP"
  for (int i : {123, 128}) {
    const CatalogRecord& r = *catalog.record(i);
    SubtypeSet onlyLfp{};
    addSubtype(onlyLfp, kSubtypeLfp);
    EXPECT_EQ(r.subtypes, onlyLfp) << i;
  }
  const CatalogRecord& again = *catalog.record(129);
  EXPECT_TRUE(hasSubtype(again.subtypes, 8));
  EXPECT_TRUE(hasSubtype(again.subtypes, kSubtypeSoundDusk));

  // Loading again starts the registry afresh.
  ASSERT_TRUE(loadText(catalog, crlf({"begin X", "subtype Urban", "end"})));
  EXPECT_EQ(catalog.subtypes().count(), 6);
  EXPECT_EQ(catalog.subtypes().find("Urban"), 5);
}

TEST(ItemCatalog, OriginLevelsMarkTheSubtypePresentSet) {
  ItemCatalog catalog;
  ASSERT_TRUE(loadText(catalog, crlf({"begin A", "attrib: MOD", "end"})));
  EXPECT_EQ(catalog.subtypePresent(), kPresentMod);
  ASSERT_TRUE(loadText(catalog, crlf({"begin A", "attrib: MOD", "end", "begin B", "end"})));
  // B carries no attrib line and so ends at level 0, which adds kPresentBase.
  EXPECT_EQ(catalog.subtypePresent(), kPresentMod | kPresentBase); // B ends at level 0
}

// Loading again reuses the record block; nothing of the earlier catalog may
// show through, not even from the record after the last definition, which a
// file's trailing keys write into.
TEST(ItemCatalog, ALoadAfterAnotherIsTheSameAsAFirstLoad) {
  // The two lines after the last "end" write into the record after Jeep; the reused loads below
  // must not show them.
  const std::string big = crlf({"begin Tank", "id 101001", "graphic tank", "hp 500 3",
                                "attrib: EVIL BASE", "subtype tracked", "end", "begin Jeep",
                                "id 101002", "graphic jeep", "end", "shadow left_over.tga",
                                "max_attack_dist 900"});
  const std::string three = crlf({"begin A", "end", "begin B", "end", "begin C", "end"});
  const std::string small = crlf({"begin Man", "id 103001", "end"});
  ItemCatalog reused;
  ASSERT_TRUE(loadText(reused, big));
  for (const std::string* next : {&three, &small, &big, &three}) {
    ASSERT_TRUE(loadText(reused, *next));
    ItemCatalog fresh;
    ASSERT_TRUE(loadText(fresh, *next));
    ASSERT_EQ(reused.count(), fresh.count());
    EXPECT_EQ(reused.capacity(), fresh.capacity());
    // memcmp compares whole records, padding included, so any stale byte of the earlier catalog
    // fails here.
    for (int i = 0; i < fresh.count(); ++i)
      EXPECT_EQ(std::memcmp(reused.record(i), fresh.record(i), sizeof(CatalogRecord)), 0) << i;
    EXPECT_EQ(reused.subtypes().count(), fresh.subtypes().count());
    EXPECT_EQ(reused.subtypePresent(), fresh.subtypePresent());
    EXPECT_EQ(reused.indexOfId(1001), fresh.indexOfId(1001));
  }
}

TEST(ItemCatalog, MissingFileAndAllocationFailure) {
  test::Sandbox box;
  box.enter();
  // With nothing mounted and an empty sandbox, items.def is found nowhere.
  gamedata::fileManager().unmountAll();
  ItemCatalog catalog;
  // A missing file: an empty catalog of 1,000 cleared records, and success.
  ASSERT_TRUE(catalog.load());
  EXPECT_EQ(catalog.count(), 0);
  EXPECT_EQ(catalog.capacity(), kMinCatalogCapacity);
  EXPECT_EQ(catalog.indexOfId(6005), 0);

  // The records come from the memory pool, tagged "Item Defs"; when the pool
  // cannot give them, loading fails and leaves an empty catalog.
  gamedata::MemoryPool& pool = gamedata::memoryPool();
  const std::uint64_t capacity = pool.capacity();
  bool tagged = false;
  for (const auto& u : pool.usageByOwner()) tagged |= u.owner == "Item Defs";
  EXPECT_TRUE(tagged);
  catalog.clear();
  // One byte short of the 1000 records the load asks for, counted from what the pool holds after
  // clear().
  pool.setCapacity(pool.used() + 1000 * sizeof(CatalogRecord) - 1);
  EXPECT_FALSE(catalog.load());
  // The capacity goes back before the checks, so the shared pool is whole again for later tests.
  pool.setCapacity(capacity);
  EXPECT_EQ(catalog.count(), 0);
  EXPECT_EQ(catalog.capacity(), 0);
  EXPECT_EQ(catalog.recordOfId(0), nullptr);
}

TEST(ItemCatalog, LoadsTheScrambledFileFromTheArchives) {
  test::Sandbox box;
  box.enter();
  const std::string text = crlf({"begin Ranger", "id 103001", "type person", "end"});
  // Scrambled with the game's key and stored with the entry scrambling.
  std::vector<gamedata::PffInput> entries{
      {"items.def", gamedata::scrambleDefinitionFile(text, gamedata::kGameDefinitionKey), true}};
  // The final true stores the entry scrambled in the archive, on top of the text's own scrambling
  // with the game key.
  ASSERT_TRUE(gamedata::writePff((box / "resource.pff").string(), entries));
  ASSERT_TRUE(gamedata::mountStartupArchives(""));
  ItemCatalog catalog;
  ASSERT_TRUE(catalog.load());
  // Unmounting here keeps the archive from reaching later loads and later tests.
  gamedata::unmountAll();
  ASSERT_EQ(catalog.count(), 1);
  EXPECT_EQ(catalog.record(0)->id, 3001);
  EXPECT_EQ(catalog.record(0)->type_class, kClassPerson);

  // A loose plain-text file is read as it stands and found before the archives.
  box.write("items.def", crlf({"begin Loose", "id 100007", "end", "begin Two", "end"}));
  ASSERT_TRUE(catalog.load());
  ASSERT_EQ(catalog.count(), 2);
  EXPECT_EQ(textOf(catalog.record(0)->name), "Loose");
}

TEST(ItemCatalog, NewItemsTakeTheirDefaultsFromTheCatalog) {
  test::Sandbox box;
  box.enter();
  gamedata::fileManager().unmountAll();
  // guard.aip exists, so "default_aip guard.txt" resolves to "guard"; missing.aip has no file, so
  // that item's AI text stays empty.
  box.write("guard.aip", "; guard\r\n");
  test::FakePlatform platform;
  test::FakePageHooks hooks;
  ItemCatalog catalog;
  ASSERT_TRUE(loadText(catalog, crlf({
                                    "begin Both",
                                    "id 103001",
                                    "type person",
                                    "attrib: good evil",
                                    "default_aip guard.txt",
                                    "fire_timer 25",
                                    "max_attack_dist 60",
                                    "min_engagement_dist 40",
                                    "max_engagement_dist 700",
                                    "end",
                                    "begin Good",
                                    "id 101001",
                                    "type vehicle",
                                    "attrib: good",
                                    "default_aip missing.aip",
                                    "end",
                                })));
  ScopedServices services(&catalog, nullptr, &hooks);
  auto doc = std::make_unique<MissionDocument>();
  const Item& both = doc->items[static_cast<std::size_t>(doc->addItem(3001, 0, 0, 0))];
  EXPECT_EQ(both.catalog_index, 0);
  EXPECT_EQ(both.item_class, kClassPerson);
  // With both good and evil set the team is 2; good alone gives 1.
  EXPECT_EQ(both.team, 2); // evil wins
  EXPECT_EQ(textOf(both.ai_textfile), "guard");
  EXPECT_EQ(both.advancetimer, 25);
  EXPECT_EQ(both.max_attack_distance, 60);
  EXPECT_EQ(both.edistances[0], 40);
  EXPECT_EQ(both.edistances[1], 700);

  const Item& good = doc->items[static_cast<std::size_t>(doc->addItem(1001, 0, 0, 0))];
  EXPECT_EQ(good.catalog_index, 1);
  EXPECT_EQ(good.item_class, kClassVehicle);
  EXPECT_EQ(good.team, 1);
  EXPECT_EQ(textOf(good.ai_textfile), ""); // its AI file does not exist
  // Good sets no fire_timer, so it keeps the default 10 that "begin" sets.
  EXPECT_EQ(good.advancetimer, 10);

  // A utility item has no catalog record: it gets index 0 and team 0.
  const Item& ruler = doc->items[static_cast<std::size_t>(doc->addItem(kClassUtility, 0, 0, 0))];
  EXPECT_EQ(ruler.catalog_index, 0);
  EXPECT_EQ(ruler.team, 0);
}

} // namespace
} // namespace kav::mission
