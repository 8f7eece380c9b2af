/*
 * Tests the binary mission export end to end: the fixture fills a MissionDocument over a fake
 * catalog, terrain and page hooks, exportBinaryMission writes out.bms into a sandbox, and walkBms
 * turns the bytes into a BmsLayout of offsets and counts that each test reads fields from. The
 * checks cover header fields and their narrowed encodings, weapon lists, item records and their
 * sorting into four sections, waypoint, group, sound, area-trigger, area-effect and event tables,
 * generated compound items, the embedded mission text and tiles, the log and its dialog, and
 * failed writes. Global state (editor texts, game catalogs, services) is installed by RAII members
 * in declaration order and removed by their destructors. One standalone test compares
 * exchangeSortOrder with a literal quadratic sort.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "gamedata/export_log.h"
#include "gamedata/maptile.h"
#include "mission/bms_export.h"
#include "mission/bms_format.h"
#include "mission/mis_format.h"
#include "support/bms_walker.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"
#include "text/table_source.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

namespace fs = std::filesystem;
using namespace bms;
using test::BmsLayout;

// One metre in document position units, so positions are 16.16 fixed point; add() multiplies by it
// and the checks compare whole metres the same way.
constexpr std::int32_t kMetre = 65536;

// Types of the test catalog and their classes.
constexpr int kVehicle = 1001;    // 1
constexpr int kDecoration = 2001; // 2
constexpr int kPerson = 3001;     // 3
constexpr int kObject = 4001;     // 6
constexpr int kBuilding = 5001;   // 5
constexpr int kMarker = 6001;     // 4
constexpr int kPowerup = 7001;    // 10
constexpr int kEffect = 8001;     // 8
constexpr int kFoliage = 9001;    // 9

// A fixed save time handed to every export, so the header and the embedded mission text do not
// depend on the clock; the same value goes into formatMission wherever a test compares the
// embedded text.
std::tm savedAt() {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 9;
  t.tm_hour = 8;
  t.tm_min = 30;
  return t;
}

// Reads a little field at a byte offset of the exported file through the format's own getters, so
// the checks decode numbers the way the format defines them.
std::int32_t i32At(const std::vector<std::uint8_t>& f, std::size_t at) {
  return getI32(f.data() + at);
}
std::uint16_t u16At(const std::vector<std::uint8_t>& f, std::size_t at) {
  return getU16(f.data() + at);
}

// The editor's texts, compiled from the source the build ships.
class EditorTexts {
 public:
  // Compiles the text table source from the source tree and installs it as the editor's table, so
  // that messages and log lines hold the real wording the tests compare against.
  EditorTexts() {
    auto source =
        text::parseTableSource(test::readFile(fs::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"));
    // If the source does not parse, m_table stays null and the editor is given no table.
    if (source) m_table = text::TextTable::parse(*text::writeTable(*source));
    text::setEditorTable(m_table.get());
  }
  // Uninstalls the table before m_table is destroyed, so no global pointer outlives it.
  ~EditorTexts() { text::setEditorTable(nullptr); }

 private:
  std::unique_ptr<text::TextTable> m_table;
};

// A weapon catalog read from the definitions the test gives.
class Weapons {
 public:
  // Loads the weapon definitions from the string's bytes and installs the catalogs globally; the
  // object must outlive the export that reads them.
  explicit Weapons(const std::string& definitions) {
    m_catalogs.weapons.loadBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(definitions.data()), definitions.size()),
        nullptr);
    setGameCatalogs(&m_catalogs);
  }
  // Clears the global pointer before m_catalogs goes away.
  ~Weapons() { setGameCatalogs(nullptr); }
  const WeaponCatalog& catalog() const { return m_catalogs.weapons; }

 private:
  GameCatalogs m_catalogs;
};

// Builds one CRLF-separated weapon block; with the defaults, weaponDef("WPN_KNIFE", 0) gives
// "weapon WPN_KNIFE", "loadout_selectable 0", "loadout_subclasses 0" and "END" on four lines.
std::string weaponDef(const std::string& name, int selectable, int subclasses = 0) {
  return "weapon " + name + "\r\n  loadout_selectable " + std::to_string(selectable) +
         "\r\n  loadout_subclasses " + std::to_string(subclasses) + "\r\nEND\r\n";
}

class BmsExportTest : public ::testing::Test {
 protected:
  // Registers each test type under its class, waypoints, area triggers and teleport targets as
  // markers, because the export picks an item's section from its class; the document then starts
  // as an empty Other page.
  BmsExportTest() {
    sandbox.enter();
    catalog.add(kVehicle, kClassVehicle);
    catalog.add(kDecoration, kClassDecoration);
    catalog.add(kPerson, kClassPerson);
    catalog.add(kObject, kClassObject);
    catalog.add(kBuilding, kClassBuilding);
    catalog.add(kMarker, kClassMarker);
    catalog.add(kTypeWaypoint, kClassMarker);
    catalog.add(kTypeAreaTrigger, kClassMarker);
    catalog.add(kTypeTeleportTarget, kClassMarker);
    catalog.add(kPowerup, kClassPowerup);
    catalog.add(kEffect, kClassEffect);
    catalog.add(kFoliage, kClassFoliage);
    catalog.setNames(kPerson, "Rifleman", "riflemanAI");
    doc->reset(PageRole::Other);
  }

  // Takes metres and stores them as fixed point; a negative index from addItem fails the test, and
  // the reference points into doc->items.
  Item& add(int type, double x = 0, double y = 0, double z = 0) {
    const int i =
        doc->addItem(type, static_cast<std::int32_t>(x * kMetre),
                     static_cast<std::int32_t>(y * kMetre), static_cast<std::int32_t>(z * kMetre));
    EXPECT_GE(i, 0);
    return doc->items[static_cast<std::size_t>(i)];
  }
  // Turns an item into a utility whose type number alone tells a ruler from a map tile; the export
  // leaves both out of every section.
  Item& addUtility(int type, double x) {
    Item& it = add(type, x);
    it.item_class = kClassUtility;
    it.catalog_index = 0;
    return it;
  }

  // Exports to out.bms and walks the file.
  bool exportNow(BmsExportOptions options = {}) {
    // Overwrites whatever save time the caller passed, so every export in a test is repeatable.
    options.savedAt = savedAt();
    // The export's outcome stays in ok and result; on failure file and layout keep the values of
    // the previous export.
    ok = exportBinaryMission(*doc, (sandbox / "out.bms").string(), options, &result);
    if (!ok) return false;
    file = test::readBytes(sandbox / "out.bms");
    std::string why;
    // The walker rejects a file whose structure does not hold together, and its reason is printed
    // with the failure.
    auto walked = test::walkBms(file, &why);
    EXPECT_TRUE(walked) << why;
    if (walked) layout = *walked;
    return walked.has_value();
  }
  // The export writes its log beside the target with the .log extension.
  std::string log() const { return test::readFile(sandbox / "out.log"); }

  test::Sandbox sandbox;
  test::FakePlatform platform;
  EditorTexts texts;
  test::FakeCatalog catalog;
  test::FakeTerrain terrain;
  test::FakePageHooks hooks;
  // Declared after the catalog, terrain and hooks, so it is built after them and destroyed before
  // them.
  ScopedServices services{&catalog, &terrain, &hooks};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
  BmsExportResult result;
  bool ok = false;
  std::vector<std::uint8_t> file;
  BmsLayout layout;
};

TEST_F(BmsExportTest, HeaderFields) {
  GeneralInformation& g = doc->general;
  setText(g.name, "A mission name of forty characters......");
  setText(g.designer, "Designer");
  setText(g.terrain, "ridge");
  setText(g.sunset, "dawn");
  setText(g.briefing, "Line one\nLine two");
  g.attrib = 0x12345;
  g.water_color = 0x204060;
  g.murk = 0x1FF;
  g.wind[0] = 7;
  g.wind[1] = 270;
  g.map_zoom = 0.75f;
  g.max_saves = 5;
  g.bonus_expiration = 12;
  g.minutes_per_day = 720;
  g.subgoals_win[2] = -3;
  // Only a mission_critical value of 1 counts, so the header's critical count below is 2 (the
  // second person and the vehicle).
  add(kPerson).mission_critical = 1;
  add(kPerson).mission_critical = 2; // only 1 counts
  add(kVehicle).mission_critical = 1;
  ASSERT_TRUE(exportNow());

  EXPECT_EQ(std::memcmp(file.data(), "BMS\x13", 4), 0);
  // Forty characters fill the 32-byte field with the first 32, no NUL.
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 36), "A mission name of forty characte");
  EXPECT_EQ(getText(file.data() + header::kDesigner, 32), "Designer");
  EXPECT_EQ(getText(file.data() + header::kTerrain, 16), "ridge");
  EXPECT_EQ(getText(file.data() + header::kSunset, 32), "dawn");
  EXPECT_EQ(getText(file.data() + header::kBriefing, 256), "Line one\nLine two");
  EXPECT_EQ(i32At(file, header::kAttrib), 0x12345);
  // The water colour 0x204060 is split into one byte each: 0x20 red, 0x40 green, 0x60 blue.
  EXPECT_EQ(file[header::kWaterRed], 0x20);
  EXPECT_EQ(file[header::kWaterGreen], 0x40);
  EXPECT_EQ(file[header::kWaterBlue], 0x60);
  // Murk is stored in one byte: 0x1FF keeps its low byte, 0xFF.
  EXPECT_EQ(file[header::kMurk], 0xFF);
  EXPECT_EQ(i32At(file, header::kWindSpeed), 7);
  EXPECT_EQ(i32At(file, header::kWindDirection), 270);
  EXPECT_EQ(getF32(file.data() + header::kMapZoom), 0.75f);
  EXPECT_EQ(file[header::kMaxSaves], 5);
  EXPECT_EQ(file[header::kCriticalCount], 2);
  // A subgoal value of -3 is stored as the byte 0xFD, its two's complement.
  EXPECT_EQ(file[header::kSubgoalsWin + 2], 0xFD);
  EXPECT_EQ(u16At(file, header::kBonusExpiration), 12);
  EXPECT_EQ(u16At(file, header::kMinutesPerDay), 720);
  // Section counts are four 32-bit values: the first holds section 1 (vehicles and objects),
  // offset 12 the fourth (people).
  EXPECT_EQ(i32At(file, header::kSectionCounts), 1);      // the vehicle
  EXPECT_EQ(i32At(file, header::kSectionCounts + 12), 2); // the people
  // No map colours: the extension stays zero.
  for (std::size_t k = 0; k < header::kMapColourExtensionSize; ++k)
    EXPECT_EQ(file[header::kMapColourExtension + k], 0);
}

TEST_F(BmsExportTest, StartTimesAndScoresInTheirNarrowForms) {
  struct Case {
    int startTime;
    std::uint16_t stored;
    std::int16_t score;
    std::int8_t storedScore;
  };
  // The expected values put hours in the high byte and minutes scaled to 256 per hour in the low
  // one: 1530 gives 0x0F and 30*256/60 = 128 (0x80), 2359 gives 23 and 251.7 cut to 251. Scores
  // are divided by 100 toward zero: -250 gives -2, -99 gives 0 and 12799 gives 127.
  for (const Case c : {Case{1530, 0x0F80, -250, -2}, Case{900, 0x0900, 250, 2}, Case{0, 0, -99, 0},
                       Case{2359, 23 * 256 + 251, 12799, 127}}) {
    SCOPED_TRACE(c.startTime);
    doc->general.start_time = c.startTime;
    doc->general.win_scores[0] = c.score;
    doc->general.lose_scores[7] = c.score;
    ASSERT_TRUE(exportNow());
    EXPECT_EQ(u16At(file, header::kStartTime), c.stored);
    EXPECT_EQ(static_cast<std::int8_t>(file[header::kWinScores]), c.storedScore);
    EXPECT_EQ(static_cast<std::int8_t>(file[header::kLoseScores + 7]), c.storedScore);
  }
}

// The NUL-separated strings of a list.
std::vector<std::string> strings(const std::vector<std::uint8_t>& f, std::size_t at,
                                 std::size_t length) {
  // Splits at every NUL; empty strings come from adjacent NULs, and characters after the last NUL
  // in the range are dropped.
  std::vector<std::string> out;
  std::string current;
  for (std::size_t k = at; k < at + length; ++k) {
    if (f[k] == 0) {
      out.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(f[k]));
    }
  }
  return out;
}

TEST_F(BmsExportTest, LoadoutAndAvailabilityLists) {
  // Four selectable weapons and a knife that is not selectable; WPN_M4AUTO declares two
  // subclasses.
  Weapons weapons(weaponDef("WPN_M4AUTO", 1, 2) + weaponDef("WPN_M4_GL", 1) +
                  weaponDef("WPN_M4_SD", 1) + weaponDef("WPN_colt45", 1) +
                  weaponDef("WPN_KNIFE", 0));
  // default_accessory names a weapon the catalog does not have: left out.
  setText(doc->general.default_secondary, "wpn_COLT45");
  ASSERT_TRUE(exportNow());
  // Each name is followed by three "-1" entries; the three grenade names come after the catalog's
  // selectable weapons and before the knife, and the final empty string comes from one more NUL
  // closing the list.
  const std::vector<std::string> expected = {"WPN_M4AUTO",
                                             "-1",
                                             "-1",
                                             "-1",
                                             "WPN_M4_GL",
                                             "-1",
                                             "-1",
                                             "-1",
                                             "WPN_M4_SD",
                                             "-1",
                                             "-1",
                                             "-1",
                                             "WPN_colt45",
                                             "-1",
                                             "-1",
                                             "-1",
                                             "WPN_GRENADEFB",
                                             "-1",
                                             "-1",
                                             "-1",
                                             "WPN_GRENADEHE",
                                             "-1",
                                             "-1",
                                             "-1",
                                             "WPN_GRENADESM",
                                             "-1",
                                             "-1",
                                             "-1",
                                             "WPN_KNIFE",
                                             "-1",
                                             "-1",
                                             "-1",
                                             ""};
  EXPECT_EQ(strings(file, layout.loadout, layout.loadoutLength), expected);
  // Every weapon always on: no availability list at all.
  EXPECT_EQ(layout.availabilityLength, 0u);

  // The subclasses are not selectable themselves (their keys are not read).
  doc->general.weapon_availability[2] = kWeaponAlwaysOff;  // WPN_M4_GL: not listed
  doc->general.weapon_availability[4] = kWeaponArmoryOnly; // WPN_colt45
  ASSERT_TRUE(exportNow());
  // Copies just the availability list out of the file, using the offset and length the walker
  // found.
  const std::vector<std::uint8_t> list(
      file.begin() + static_cast<std::ptrdiff_t>(layout.availability),
      file.begin() + static_cast<std::ptrdiff_t>(layout.availability + layout.availabilityLength));
  // Each listed weapon is a NUL-ended name and one value byte, and one more NUL ends the list.
  const std::string expectedList =
      std::string("WPN_M4AUTO") + '\0' + '\1' + "WPN_colt45" + '\0' + '\2' + '\0';
  EXPECT_EQ(std::string(list.begin(), list.end()), expectedList);
}

TEST_F(BmsExportTest, ItemRecordFields) {
  // Ground at 2 m everywhere, so the item's 1 m height above ground becomes 3 m in the file.
  terrain.height = [](std::int32_t, std::int32_t) { return 2 * kMetre; };
  Item& it = add(kPerson, 10, 20, 1);
  // Angles are reduced with C remainder, which keeps the sign: -370 becomes -10 as heading and 725
  // becomes 5 as pitch.
  it.facing[0] = -370;
  it.facing[2] = 725;
  it.facing[3] = 90;
  it.wp_adv_trigger = -1;
  // The file holds 90 for an accuracy of 120, and the document keeps the 90 afterwards.
  it.waccuracy1 = 120;
  it.waccuracy2 = 90;
  it.group_id = 300;
  it.team = 2;
  it.weapon_type = 17;
  it.nomorethan = 4;
  it.bmsi_attributes = 0x8001;
  it.blink_group_a = 5;
  it.blink_group_b = 6;
  it.wpgoal[3] = 9;
  it.next_ssn = 77;
  it.team_budget = -1;
  setText(it.ai_textfile, "patrol08");
  setText(it.gen_string, "a generic string of thirty-five chr");
  catalog.setNames(kPerson, "Rifleman", "riflemanAI");
  ASSERT_TRUE(exportNow());
  ASSERT_EQ(layout.sectionCounts[3], 1);
  const std::size_t r = layout.itemRecord(4, 0);
  using namespace item;
  EXPECT_EQ(i32At(file, r + kTypeId), kPerson);
  EXPECT_EQ(i32At(file, r + kId), 1);
  EXPECT_EQ(i32At(file, r + kPosition), 10 * kMetre);
  EXPECT_EQ(i32At(file, r + kPosition + 8), 3 * kMetre); // absolute
  EXPECT_EQ(static_cast<std::int16_t>(u16At(file, r + kHeading)), -10);
  EXPECT_EQ(u16At(file, r + kPitch), 5);
  EXPECT_EQ(u16At(file, r + kRoll), 90);
  EXPECT_EQ(u16At(file, r + kWpAdvTrigger), 0xFFFF);
  EXPECT_EQ(u16At(file, r + kWaccuracy1), 90);
  EXPECT_EQ(u16At(file, r + kWaccuracy2), 90);
  // Only the low byte of the group id fits: 300 & 0xFF is 44.
  EXPECT_EQ(file[r + kGroupId], 300 & 0xFF);
  EXPECT_EQ(file[r + kTeam], 2);
  EXPECT_EQ(file[r + kWeaponType], 17);
  EXPECT_EQ(file[r + kNoMoreThan], 4);
  EXPECT_EQ(file[r + kBlinkGroupA], 5);
  EXPECT_EQ(file[r + kBlinkGroupB], 6);
  EXPECT_EQ(file[r + kWpGoal + 3], 9);
  // -1 in one byte is 0xFF, like wp_adv_trigger's 0xFFFF in two.
  EXPECT_EQ(file[r + kTeamBudget], 0xFF);
  EXPECT_EQ(i32At(file, r + kNextSsn), 77);
  EXPECT_EQ(i32At(file, r + kBmsiAttributes), 0x8001);
  EXPECT_EQ(i32At(file, r + kWpDistance), 10);
  EXPECT_EQ(i32At(file, r + kEdistances + 4), 320);
  // Eight characters fill their fields without a NUL; gen_string keeps 31.
  EXPECT_EQ(getText(file.data() + r + kIaiName, 8), "rifleman");
  EXPECT_EQ(getText(file.data() + r + kAiTextfile, 8), "patrol08");
  EXPECT_EQ(getText(file.data() + r + kGenString, 32), "a generic string of thirty-five");
  EXPECT_EQ(file[r + kGenString + 31], 0);
  // The document keeps the clamp and its relative height.
  EXPECT_EQ(doc->items[0].waccuracy1, 90);
  EXPECT_EQ(doc->items[0].position[2], 1 * kMetre);
}

TEST_F(BmsExportTest, ItemsGoIntoTheirSectionsSortedAndTheSelectionFollows) {
  // Classes in a mixed order; rulers, map tiles and area-trigger points stay out.
  add(kPerson, 1).wpnumber = 2;
  add(kFoliage, 2);
  add(kMarker, 3);
  addUtility(1, 4); // ruler
  add(kVehicle, 5);
  add(kTypeAreaTrigger, 6).wpnumber = 1;
  add(kBuilding, 7);
  add(kPerson, 8).wpnumber = 1;
  add(kPowerup, 9);
  add(kDecoration, 10);
  addUtility(kFirstMapTileType + 2, 11); // map tile
  add(kEffect, 12);
  add(kObject, 13);
  add(kTypeTeleportTarget, 14);
  // Indices into the document before sorting; the export reorders the items, rewrites these
  // indices to follow them, and empties the vector at the end.
  std::vector<int> selection = {0, 7, 12}; // person (wp 2), person (wp 1), object
  BmsExportOptions options;
  options.selection = &selection;
  ASSERT_TRUE(exportNow(options));

  auto types = [&](int section) {
    std::vector<int> out;
    for (int k = 0; k < layout.sectionCounts[section - 1]; ++k)
      out.push_back(i32At(file, layout.itemRecord(section, k) + item::kTypeId));
    return out;
  };
  // Section 1 takes vehicles, objects, powerups and effects, section 2 decorations, buildings and
  // foliage, section 3 markers and teleport targets, section 4 people; the area trigger, ruler and
  // map tile appear in none, and within a section items run by type.
  EXPECT_EQ(types(1), (std::vector<int>{kVehicle, kObject, kPowerup, kEffect}));
  EXPECT_EQ(types(2), (std::vector<int>{kDecoration, kBuilding, kFoliage}));
  EXPECT_EQ(types(3), (std::vector<int>{kMarker, kTypeTeleportTarget}));
  EXPECT_EQ(types(4), (std::vector<int>{kPerson, kPerson}));
  // Equal types by waypoint number: x tells which is which.
  EXPECT_EQ(i32At(file, layout.itemRecord(4, 0) + item::kPosition), 8 * kMetre);

  // The document stays sorted by type, then wpnumber; the selection named the
  // same items while the export ran, and is cleared at its end.
  const auto live = doc->liveItems();
  ASSERT_EQ(live.size(), 14u);
  for (std::size_t i = 1; i < live.size(); ++i)
    EXPECT_LE(bmsSortKey(live[i - 1]), bmsSortKey(live[i])) << i;
  // Cleared at the end even though it named three items while the export ran.
  EXPECT_TRUE(selection.empty());
}

TEST_F(BmsExportTest, SelectionOnlyExportsTheSelectedItems) {
  add(kPerson, 1);
  add(kVehicle, 2);
  add(kPerson, 3);
  // After sorting, the vehicle is section 1 and this person is the second in type order but the
  // first at x = 1 m.
  std::vector<int> selection = {0}; // the first person, second once sorted
  BmsExportOptions options;
  options.selection = &selection;
  options.selectionOnly = true;
  ASSERT_TRUE(exportNow(options));
  // The unselected vehicle is left out, so section 1 is empty.
  EXPECT_EQ(layout.sectionCounts[0], 0);
  ASSERT_EQ(layout.sectionCounts[3], 1);
  EXPECT_EQ(i32At(file, layout.itemRecord(4, 0) + item::kPosition), 1 * kMetre);
}

// The exchange sort as it reads: every pair, swapped when out of order.
std::vector<int> literalExchangeSort(std::vector<std::int64_t> keys) {
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  // Compares every later key with the current slot and swaps only when strictly greater; equal
  // keys can still change their relative order, which the test requires exchangeSortOrder to
  // reproduce exactly.
  for (std::size_t i = 0; i + 1 < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      if (keys[i] > keys[j]) {
        std::swap(keys[i], keys[j]);
        std::swap(order[i], order[j]);
      }
  return order;
}

TEST(ExchangeSortOrder, EqualsTheQuadraticSortIncludingTheOrderOfEqualKeys) {
  std::mt19937 random(7);
  struct Case {
    std::size_t size;
    int distinct; // keys drawn from 0 .. distinct - 1
  };
  // Sizes 0 and 1 exercise empty and single inputs; few distinct values make many equal keys, and
  // as many distinct values as keys makes few.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{63, 3}, Case{64, 5}, Case{65, 65},
                       Case{300, 4}, Case{700, 40}, Case{2000, 2000}, Case{2500, 12}}) {
    SCOPED_TRACE(c.size);
    std::vector<std::int64_t> keys(c.size);
    // A fixed seed keeps the key sequences the same on every run.
    for (auto& k : keys)
      k = static_cast<std::int64_t>(random() % static_cast<unsigned>(c.distinct));
    EXPECT_EQ(exchangeSortOrder(keys), literalExchangeSort(keys));
    // Already sorted, and falling keys (every pass trades with every key).
    std::vector<std::int64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(exchangeSortOrder(sorted), literalExchangeSort(sorted));
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(exchangeSortOrder(sorted), literalExchangeSort(sorted));
  }
}

TEST_F(BmsExportTest, WaypointListsWriteTheFirst32PositionsInSectionThree) {
  // Two markers of a smaller type come first in section 3.
  add(kMarker, 1);
  add(kMarker, 2);
  // Added in falling wpnumber order, so the export must sort them to lay them out 0 to 39.
  for (int k = 39; k >= 0; --k) { // list 7, numbered backwards
    Item& wp = add(kTypeWaypoint, 10 + k);
    wp.waypoint_id = 7;
    wp.wpnumber = k;
  }
  for (int k = 0; k < 3; ++k) {
    Item& wp = add(kTypeWaypoint, 100 + k);
    wp.waypoint_id = 200;
    wp.wpnumber = 50 + k;
  }
  doc->waypoints[7].attrib = 1;
  doc->waypoints[200].attrib = 3;
  ASSERT_TRUE(exportNow());
  // 2 markers, the 40 waypoints of list 7 and the 3 of list 200 make 45 records in section 3.
  ASSERT_EQ(layout.sectionCounts[2], 45);

  const std::size_t r7 = layout.waypointRecord(7);
  EXPECT_EQ(i32At(file, r7), 1);
  // A waypoint record holds the list's attrib, its waypoint count and then section-3 positions;
  // the count is the full 40 though only 32 positions follow.
  EXPECT_EQ(i32At(file, r7 + 4), 40);
  // Sorted by wpnumber: waypoint k sits at section-3 position 2 + k.
  for (int k = 0; k < 32; ++k)
    EXPECT_EQ(i32At(file, r7 + 8 + 4 * static_cast<std::size_t>(k)), 2 + k) << k;
  EXPECT_EQ(i32At(file, layout.waypointRecord(8)), 0); // the next list
  // List 200 is in the extra block, after the 40 of list 7 (wpnumbers 50..52).
  const std::size_t r200 = layout.waypointRecord(200);
  EXPECT_EQ(i32At(file, r200), 3);
  EXPECT_EQ(i32At(file, r200 + 4), 3);
  // List 200's waypoints sort after the 42 records before them, so they sit at 42, 43 and 44; the
  // fourth slot is empty.
  EXPECT_EQ(i32At(file, r200 + 8), 42);
  EXPECT_EQ(i32At(file, r200 + 16), 44);
  EXPECT_EQ(i32At(file, r200 + 20), 0);
}

TEST_F(BmsExportTest, GroupsSoundListsAreaTriggersAndEvents) {
  doc->groups[3].attrib = 0xFF;
  doc->groups[3].commander = 12;
  setText(doc->wav_lists[4].file_name, "a_very_long_sound_name.wav");
  // Area trigger 2: two points; area trigger 5 has an effect point: no record.
  add(kTypeAreaTrigger, 30, 40, 0).wpnumber = 2;
  add(kTypeAreaTrigger, 10, 50, 1).wpnumber = 2;
  doc->area_triggers[2].attrib = 6;
  Item& effect = add(kTypeAreaTrigger, 5, 5);
  effect.wpnumber = 5;
  effect.extra_valmode = 2;
  Event a{};
  a.trigger_count = 2;
  a.action_count = 1;
  // Element 1 of this row has its two top bits set; the file is expected to keep only 5.
  a.triggers[0] = {1, static_cast<std::int32_t>(0xC0000005u), 2, 3, 4, 5, 6, 7};
  a.triggers[1][1] = 0x40000003;
  a.actions[0] = {0, 34, 0, 1, 0, 0, 0, 0};
  a.reset_value = 30;
  a.attrib = 1;
  Event b{};
  b.trigger_count = 3;
  b.delay_value = 2;
  doc->appendEvent(a);
  doc->appendEvent(b);
  ASSERT_TRUE(exportNow());

  // Group records are laid out by group number at a fixed size, so group 3 starts three records
  // in.
  const std::size_t g3 = layout.groups + 3 * kGroupRecordSize;
  EXPECT_EQ(i32At(file, g3), 3);
  EXPECT_EQ(i32At(file, g3 + 4), 0);
  EXPECT_EQ(i32At(file, g3 + 8), 12);
  EXPECT_EQ(i32At(file, g3 + 12), 10);
  EXPECT_EQ(i32At(file, layout.groups + 12), 10); // every group carries the 10
  EXPECT_EQ(getText(file.data() + layout.sounds + 4 * kSoundRecordSize + 4, 16),
            "a_very_long_soun");

  ASSERT_EQ(layout.areaTriggerCount, 1);
  // The record is the trigger number, then minimum and maximum x, y and z over its points, then
  // its attrib: x 10 to 30 m, y 40 to 50 m, z 0 to 1 m.
  const std::vector<std::int32_t> trigger = {2,           10 * kMetre, 30 * kMetre, 40 * kMetre,
                                             50 * kMetre, 0,           kMetre,      6};
  for (std::size_t k = 0; k < trigger.size(); ++k)
    EXPECT_EQ(i32At(file, layout.areaTriggers + 4 * k), trigger[k]) << k;

  EXPECT_EQ(layout.eventCount, 2u);
  // Event a has 2 triggers and b has 3, so 5 trigger rows; b's first trigger is row 2 and its
  // first action row 1, right after a's.
  EXPECT_EQ(layout.triggerCount, 5u);
  EXPECT_EQ(layout.actionCount, 1u);
  const std::size_t e1 = layout.events + kEventRecordSize;
  EXPECT_EQ(i32At(file, layout.events), 1);
  // Reset and delay values are stored times 64: 30 becomes 1920 and 2 becomes 128.
  EXPECT_EQ(u16At(file, layout.events + event::kResetValue), 30 * 64);
  EXPECT_EQ(file[layout.events + event::kTriggerCount], 2);
  EXPECT_EQ(file[layout.events + event::kActionCount], 1);
  EXPECT_EQ(i32At(file, e1 + event::kFirstTrigger), 2);
  EXPECT_EQ(i32At(file, e1 + event::kFirstAction), 1);
  EXPECT_EQ(u16At(file, e1 + event::kDelayValue), 2 * 64);
  // Element 1 loses its two top bits; the other elements are as stored.
  EXPECT_EQ(i32At(file, layout.triggerRows + 4), 5);
  EXPECT_EQ(i32At(file, layout.triggerRows + 28), 7);
  EXPECT_EQ(i32At(file, layout.triggerRows + kRowSize + 4), 3);
  EXPECT_EQ(i32At(file, layout.actionRows + 4), 34);
}

TEST_F(BmsExportTest, AreaEffectsFromTheFirstPointsBits) {
  // Area trigger 3: the leftmost point carries every effect bit.
  Item& first = add(kTypeAreaTrigger, 10, 20, 0);
  first.wpnumber = 3;
  // This point lies left of the other, so its effect bits and values decide the effects of trigger
  // 3.
  first.extra_valmode = 0x7E;
  first.extra_val[0] = -7;
  first.extra_val[1] = 123456;
  first.extra_val[2] = 300;
  first.extra_val[3] = -5;
  first.extra_val[4] = 40;
  setText(first.extra_mlink, "ABCDEFGHIJ");
  add(kTypeAreaTrigger, 30, 10, 0).wpnumber = 3;
  // Area trigger 4 spans a metre of height; its link is empty.
  Item& tall = add(kTypeAreaTrigger, 50, 50, 0);
  tall.wpnumber = 4;
  tall.extra_valmode = static_cast<std::int32_t>(0x80000008u);
  add(kTypeAreaTrigger, 60, 60, 1).wpnumber = 4;
  // Area trigger 6 has only the generated mark: neither record nor effect.
  Item& marked = add(kTypeAreaTrigger, 70, 70, 0);
  marked.wpnumber = 6;
  marked.extra_valmode = static_cast<std::int32_t>(0x80000000u);
  // Lies at x = 49 m, left of the point at 50 m, so its bits and its value 999 are the ones used.
  Item& tallLink = add(kTypeAreaTrigger, 49, 50, 0); // now the first point of 4
  tallLink.wpnumber = 4;
  tallLink.extra_valmode = 0x48;
  tallLink.extra_val[4] = 999;
  ASSERT_TRUE(exportNow());

  EXPECT_EQ(layout.areaTriggerCount, 0);
  struct Effect {
    std::int32_t kind, value, second;
  };
  // The expected values show 300 and 999 stored as 255 and -5 as 0, and the link as its first
  // eight characters in two little-endian words, "ABCD" and "EFGH", with "IJ" dropped.
  const std::vector<Effect> expected = {
      {1, -7, 0}, {2, 123456, 0}, {5, 255, 0}, {4, 0, 0}, {3, 0x44434241, 0x48474645},
      {6, 40, 0},   // trigger 3
      {6, 255, 0}}; // trigger 4: no link, no kind 3
  // Triggers with effects get effect records only, so no area-trigger record is written at all.
  ASSERT_EQ(layout.areaEffectCount, expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    const std::size_t r = layout.areaEffects + k * kAreaEffectRecordSize;
    EXPECT_EQ(i32At(file, r + 24), expected[k].kind);
    EXPECT_EQ(i32At(file, r + 28), expected[k].value);
    EXPECT_EQ(i32At(file, r + 32), expected[k].second);
  }
  // Trigger 3 is flat: the effect covers every height.
  const std::vector<std::int32_t> flat = {10 * kMetre, 10 * kMetre, 0,
                                          30 * kMetre, 20 * kMetre, kFullHeightTop};
  for (std::size_t a = 0; a < 6; ++a) EXPECT_EQ(i32At(file, layout.areaEffects + 4 * a), flat[a]);
  // Trigger 4 keeps its extent of one metre.
  const std::size_t t4 = layout.areaEffects + 6 * kAreaEffectRecordSize;
  EXPECT_EQ(i32At(file, t4 + 8), 0);
  EXPECT_EQ(i32At(file, t4 + 20), kMetre);
  // The export leaves the effect table in the document as well: seven entries, the fifth of kind
  // 3.
  EXPECT_EQ(doc->area_effect_count, 7);
  EXPECT_EQ(doc->area_effects[4].kind, 3);
}

TEST_F(BmsExportTest, AreaEffectsBeyondTheTableAreLeftOutWithAnError) {
  // 99 area triggers of six effects each: 594 wanted, 255 fit.
  for (int n = 1; n < kAreaTriggerSlots; ++n) {
    // Trigger n has one point at (n, n) metres with six effect bits and a link, so every trigger
    // wants six effects.
    Item& point = add(kTypeAreaTrigger, n, n);
    point.wpnumber = n;
    point.extra_valmode = 0x7E;
    setText(point.extra_mlink, "link");
  }
  std::vector<int> endCodes;
  // Stands in for the log dialog and records the code its ok() ends with.
  platform.queueDialog([&](platform::DialogModel& model) {
    endCodes.push_back(static_cast<gamedata::ExportLogDialog&>(model).ok());
    return endCodes.back();
  });
  ASSERT_TRUE(exportNow());
  EXPECT_EQ(layout.areaEffectCount, 255u);
  // 99 triggers times 6 effects is 594; the first 255 are kept and 339 are reported.
  EXPECT_EQ(result.areaEffectsLeftOut, 594 - 255);
  // The last record is trigger 43's third effect (42 x 6 + 3 = 255).
  EXPECT_EQ(i32At(file, layout.areaEffects + 254 * kAreaEffectRecordSize), 43 * kMetre);
  // Record 254 is trigger 43's third effect, whose kind is 5 as in the order seen for trigger 3,
  // and whose first word is its x of 43 m.
  EXPECT_EQ(i32At(file, layout.areaEffects + 254 * kAreaEffectRecordSize + 24), 5);
  const std::string text = log();
  EXPECT_NE(text.find("Error: The area triggers need 594 area effects, but a mission holds at "
                      "most 255; 339 were left out (effects of area triggers 43, 44"),
            std::string::npos)
      << text;
  // The log dialog ends with 0 when an error was logged.
  EXPECT_EQ(endCodes, (std::vector<int>{0}));
}

TEST_F(BmsExportTest, CompoundItemsAreExportedAndRemovedAgain) {
  // A child list beside the mission: comment lines starting with ; or / are skipped, and per the
  // counts below each person gets one vehicle and one object, while the unknown type adds nothing.
  sandbox.write("103001.stx", "101001 first child\r\n"
                              "; a comment line\r\n"
                              "/ another\r\n"
                              "104001\r\n"
                              "199999 unknown type\r\n");
  Item& a = add(kPerson, 10, 10, 1);
  a.id = 40;
  add(kVehicle, 20, 20);
  add(kPerson, 30, 30, 2);
  // The document as text before the export, unsorted, kept to show that the export reorders the
  // document.
  const std::string before = formatMission(*doc, MisView{}, savedAt());
  ASSERT_TRUE(exportNow());
  // Two people times two children; the vehicle has no list and gets none.
  EXPECT_EQ(result.generatedItems, 4);
  // Two vehicles and two objects more in section 1, at their parents' places.
  ASSERT_EQ(layout.sectionCounts[0], 1 + 2 + 2);
  std::vector<std::int32_t> xs;
  for (int k = 0; k < 5; ++k) xs.push_back(i32At(file, layout.itemRecord(1, k) + item::kPosition));
  // Children are placed at their parent's position: two records at each person's x.
  EXPECT_EQ(std::count(xs.begin(), xs.end(), 10 * kMetre), 2);
  EXPECT_EQ(std::count(xs.begin(), xs.end(), 30 * kMetre), 2);

  // Gone again afterwards, and not part of the embedded mission either.
  EXPECT_EQ(doc->itemCount(), 3);
  for (const Item& it : doc->liveItems()) EXPECT_EQ(it.extra_valmode, 0);
  // The embedded text must equal what formatMission writes for the document after the export, so
  // no generated child is saved in it.
  auto embedded = test::embeddedMission(file, layout);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->text, formatMission(*doc, MisView{}, savedAt()));
  EXPECT_EQ(embedded->text.find("extra_valmode -2147483648"), std::string::npos);
  EXPECT_NE(before, embedded->text); // sorted: the vehicle comes first now
}

TEST_F(BmsExportTest, AssetListingNamesTheCompoundItemsOfASavedMission) {
  sandbox.write("103001.stx", "104001\r\n");
  // The third name is the one the asset listing is expected to show.
  catalog.setNames(kObject, "Crate", "", "CRATE01");
  add(kPerson, 10, 10);

  // Never saved: no listing beside the export.
  ASSERT_TRUE(exportNow());
  // The listing is written only when the document has a saved path; its name follows the export
  // target.
  EXPECT_FALSE(fs::exists(sandbox / "out.ifl"));

  setText(doc->general.path, (sandbox / "out.mis").string());
  ASSERT_TRUE(exportNow());
  const std::string listing = test::readFile(sandbox / "out.ifl");
  EXPECT_NE(listing.find("Mission Assets: out.mis\r\n"), std::string::npos) << listing;
  // The generated child is listed though it is gone from the document again.
  EXPECT_NE(listing.find("CRATE01"), std::string::npos) << listing;
  EXPECT_EQ(doc->itemCount(), 1);
}

TEST_F(BmsExportTest, TooManyVehiclesWarnsUnlessTheGameTypeAllowsThem) {
  struct Case {
    int vehicles;
    std::int32_t attrib;
    bool warned;
  };
  // 255 vehicles pass quietly and 256 warn, unless the mission's attrib holds one of the two
  // values given here; in every case all vehicles are still written.
  for (const Case c : {Case{255, 0, false}, Case{256, 0, true},
                       Case{256, static_cast<std::int32_t>(0x00800000), false},
                       Case{300, static_cast<std::int32_t>(0x80000000u), false}}) {
    SCOPED_TRACE(c.vehicles);
    doc->reset(PageRole::Other);
    doc->general.attrib = c.attrib;
    for (int k = 0; k < c.vehicles; ++k) add(kVehicle, k);
    platform.messages.clear();
    ASSERT_TRUE(exportNow());
    EXPECT_EQ(layout.sectionCounts[0], c.vehicles);
    if (c.warned) {
      ASSERT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages[0].text,
                "257 vehicles exceed the game's maximum of 256. Every vehicle is still exported.");
      EXPECT_EQ(platform.messages[0].caption, "WARNING");
    } else {
      EXPECT_TRUE(platform.messages.empty());
    }
  }
}

TEST_F(BmsExportTest, EmbeddedMissionIsTheTextASaveWritesAndThePageTiles) {
  // Ground height grows with x, so each item's stored relative height must survive the export
  // unchanged in the embedded text.
  terrain.height = [](std::int32_t x, std::int32_t) { return x / 4; };
  setText(doc->general.name, "Embedded");
  add(kVehicle, 20, 1, 3);
  add(kPerson, 10, 2, 1).height_lock = 1;
  setText(doc->groups[7].description, "Seventh");
  // The view saved with the embedded mission must match the one formatMission is given in the
  // comparison.
  const MisView view{100, -200, 5, 0.02f};
  BmsExportOptions options;
  options.view = view;

  // A page without tiles embeds none.
  ASSERT_TRUE(exportNow(options));
  EXPECT_EQ(layout.embeddedFormat, 0x0104u);
  EXPECT_EQ(layout.tilSize, 0u);
  EXPECT_EQ(layout.tilPacked, 0u);
  auto embedded = test::embeddedMission(file, layout);
  ASSERT_TRUE(embedded);
  // The embedded text is byte for byte what a save with the same view and time writes.
  EXPECT_EQ(embedded->text, formatMission(*doc, view, savedAt()));

  // Two placed tiles at fixed-point positions; the embedded tile block must equal encodeTil of
  // exactly this list.
  const std::vector<gamedata::PlacedTile> tiles = {{64 * kMetre, 32 * kMetre, 3, 4, 0},
                                                   {0, 0, 1, 0, 2}};
  options.tiles = tiles;
  ASSERT_TRUE(exportNow(options));
  embedded = test::embeddedMission(file, layout);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->tiles, gamedata::encodeTil(tiles));
  EXPECT_EQ(layout.tilSize, gamedata::encodeTil(tiles).size());
}

TEST_F(BmsExportTest, LogSummaryStatisticsAndDialog) {
  add(kPerson);
  add(kPerson);
  add(kVehicle);
  add(kBuilding);
  add(kMarker);
  add(kTypeAreaTrigger).wpnumber = 9;
  std::vector<std::string> shown;
  // Captures the text the log dialog shows and ends it with the dialog's own ok() code.
  platform.queueDialog([&](platform::DialogModel& model) {
    auto& dialog = static_cast<gamedata::ExportLogDialog&>(model);
    shown.push_back(dialog.text());
    return dialog.ok();
  });
  BmsExportOptions options;
  options.withStats = true;
  ASSERT_TRUE(exportNow(options));
  const std::string text = log();
  // rfind at position 0 checks that the log begins with the statistics block: counts per category,
  // then a line of dashes.
  EXPECT_EQ(text.rfind("2 People\r\n1 Vehicles/Objects\r\n1 Buildings/Decorations\r\n1 Markers\r\n"
                       "1 Area Triggers\r\n--------------------------------------\r\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("0K - Approximate Vertex Data"), std::string::npos);
  // Exactly one dialog is shown, and it shows the whole log file.
  EXPECT_EQ(platform.dialogs, (std::vector<std::string>{"Export Log"}));
  EXPECT_EQ(shown, (std::vector<std::string>{text}));
}

TEST_F(BmsExportTest, FailuresLeaveTheOldFileAndPutTheDocumentBack) {
  // A child list makes the export add generated items, so the checks below can see that they are
  // removed again after a failure.
  sandbox.write("103001.stx", "101001\r\n");
  // With ground at 5 m, an export that left heights absolute would show 6 m and 7 m instead of 1 m
  // and 2 m.
  terrain.height = [](std::int32_t, std::int32_t) { return 5 * kMetre; };
  struct Case {
    const char* what;
    std::string target;
    bool readOnly;
  };
  // A folder with the target's name, so writing the file there must fail.
  fs::create_directory(sandbox / "folder.bms");
  const std::string good = "a good file from before";
  for (const Case& c : {Case{"no folder", (sandbox / "missing/out.bms").string(), false},
                        Case{"a folder in the way", (sandbox / "folder.bms").string(), false},
                        Case{"file system full", (sandbox / "full.bms").string(), false},
                        Case{"read-only", (sandbox / "locked.bms").string(), true}}) {
    SCOPED_TRACE(c.what);
    doc->reset(PageRole::Other);
    // A saved mission, so that a successful export would list its assets.
    setText(doc->general.path, (sandbox / "failing.mis").string());
    add(kPerson, 1, 1, 1);
    add(kVehicle, 9, 9, 2);
    // Puts an earlier good file at the target where that is possible, to check that a failed
    // export leaves it untouched; the missing-folder and folder cases get none.
    if (!fs::is_directory(c.target) && fs::exists(fs::path(c.target).parent_path()))
      test::writeFile(c.target, good);
    // Removes every write permission, so the export should stop before doing anything.
    if (c.readOnly) fs::permissions(c.target, fs::perms::owner_read | fs::perms::group_read);
    platform.messages.clear();
    bool exported;
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending the
    // test process; the old limit is restored right after the export.
    if (std::string(c.what) == "file system full") {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit old{};
      ::getrlimit(RLIMIT_FSIZE, &old);
      rlimit small = old;
      small.rlim_cur = 30000; // room for the log, not for the file
      ::setrlimit(RLIMIT_FSIZE, &small);
      // Passes a default result target options; the item and folder setup above is the same for
      // every case.
      exported = exportBinaryMission(*doc, c.target, {}, &result);
      ::setrlimit(RLIMIT_FSIZE, &old);
    } else {
      exported = exportBinaryMission(*doc, c.target, {}, &result);
    }
    EXPECT_FALSE(exported);
    EXPECT_FALSE(result.error.empty());
    ASSERT_EQ(platform.messages.size(), 1u);
    // A read-only target gets its own message; every other failure says the old file is unchanged.
    if (c.readOnly) {
      EXPECT_EQ(platform.messages[0].text, "The file " + c.target + " is read-only.");
    } else {
      EXPECT_EQ(platform.messages[0].text.rfind("The binary mission could not be exported to " +
                                                    c.target + ".\nThe file there is unchanged.\n",
                                                0),
                0u);
    }
    // The log tells of the failure (a read-only target too), and no asset
    // listing speaks of an export that did not happen.
    const fs::path logPath = fs::path(c.target).replace_extension("log");
    // The missing-folder case has nowhere to put a log, so the log is checked only where its
    // folder exists.
    if (fs::exists(logPath.parent_path())) {
      EXPECT_NE(test::readFile(logPath).find("Error: The binary mission was not written: "),
                std::string::npos);
    }
    // The asset listing that a saved mission would get on success must not appear.
    EXPECT_FALSE(fs::exists(sandbox / "failing.ifl"));
    if (fs::is_regular_file(c.target)) {
      EXPECT_EQ(test::readFile(c.target), good);
    }
    // As after a successful export: sorted, heights relative, no compound
    // items. A read-only target stops the export before it changes anything.
    ASSERT_EQ(doc->itemCount(), 2);
    // A read-only target stops the export before it sorts, so the person added first stays first;
    // otherwise the vehicle sorts ahead.
    const Item& vehicle = doc->items[c.readOnly ? 1 : 0];
    const Item& person = doc->items[c.readOnly ? 0 : 1];
    EXPECT_EQ(vehicle.type_id, kVehicle);
    EXPECT_EQ(vehicle.position[2], 2 * kMetre);
    EXPECT_EQ(person.position[2], 1 * kMetre);
    // Nothing but the old file, the folder and the logs is left behind.
    for (const auto& entry : fs::directory_iterator(sandbox.path())) {
      // Any .tmp name left in the sandbox would be a partial write the export did not remove.
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
  }
}

} // namespace
} // namespace kav::mission
