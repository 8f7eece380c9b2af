// The binary mission import: validation of files from anyone, the field by
// field conversion (read back through the mission reader), the embedded
// mission of our own exports, the height fix-ups and the written files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "gamedata/maptile.h"
#include "mission/bms_export.h"
#include "mission/bms_format.h"
#include "mission/bms_import.h"
#include "mission/mis_format.h"
#include "support/bms_builder.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"

namespace kav::mission {
namespace {

namespace fs = std::filesystem;
using namespace bms;
using test::BmsBuilder;

// Position units per metre; the tile offset 0x80000 used below is eight of these.
constexpr std::int32_t kMetre = 65536;
// Type ids the fake catalog is taught in some tests: a person and a vehicle.
constexpr int kPerson = 3001;
constexpr int kVehicle = 1001;

// Returns the two-space-indented line whose first word is `key`, without its leading CRLF and
// indent, searching from `from`; empty when absent. In "...\r\n  murk 30\r\n" the key murk gives
// "murk 30". A deeper indent does not match, because the key must follow exactly two spaces.
std::string lineOf(const std::string& text, std::string_view key, std::size_t from = 0) {
  const std::size_t at = text.find("\r\n  " + std::string(key) + " ", from);
  if (at == std::string::npos) return {};
  // With no CRLF after the line, end is npos and substr keeps the rest of the text.
  const std::size_t end = text.find("\r\n", at + 2);
  return text.substr(at + 4, end - at - 4);
}

// The text of item section N.
std::string itemSection(const std::string& text, int n) {
  const std::size_t at = text.find("begin item " + std::to_string(n) + "\r\n");
  if (at == std::string::npos) return {};
  // Stops just before 'end item', so the result holds the begin line and the fields; with no end
  // line, npos minus at keeps the rest of the text.
  return text.substr(at, text.find("end item", at) - at);
}

class BmsImportTest : public ::testing::Test {
 protected:
  // Each test starts from a document reset to the Other role, the same role convert parses with.
  BmsImportTest() { doc->reset(PageRole::Other); }

  // Validates and converts `b`; the text also has to read back.
  std::string convert(const BmsBuilder& b, std::vector<StoredTile> tiles = {}) {
    // The bytes stay in `file`, so a test can inspect them afterwards. On any failed step the
    // EXPECT records it and an empty string comes back, so the test goes on to report more.
    file = b.bytes();
    const auto sections = validateBinaryMission(file);
    EXPECT_TRUE(sections);
    if (!sections) return {};
    auto converted = convertBinaryMission(file, *sections, tiles);
    EXPECT_TRUE(converted);
    if (!converted) return {};
    // Kept whole, so tests can check the fix-ups and counts next to the text.
    conversion = *converted;
    MisError error;
    // Parsing into doc is what lets tests check fields; a parse error reports its line and reason.
    EXPECT_TRUE(parseMission(*doc, conversion.text, PageRole::Other, nullptr, &error))
        << error.line << ": " << error.reason;
    return conversion.text;
  }

  test::FakePlatform platform;
  test::ScopedEditorTexts texts;
  test::FakeCatalog catalog;
  test::FakeTerrain terrain;
  test::FakePageHooks hooks;
  // Declared after the fakes it points at, so they exist when the services are scoped.
  ScopedServices services{&catalog, &terrain, &hooks};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
  std::vector<std::uint8_t> file;
  BmsConversion conversion;
};

// --- validation ---

TEST_F(BmsImportTest, ValidationTakesWhatFitsAndRefusesEveryCountThatDoesNot) {
  // One record of each kind, so every count and section offset in the file is exercised.
  BmsBuilder base;
  base.addItem(4, kPerson, 1, 0, 0, 0);
  base.addAreaTrigger(1, 0, 10, 0, 10, 0, 5);
  base.addEvent(0, {{0, 1, 2, 3, 4, 5, 6, 7}}, {});
  base.addAreaEffect(0, 0, 0, 10, 10, 10, 2, 5);
  const std::vector<std::uint8_t> good = base.bytes();
  // The file ends with the effect count (4 bytes), the one effect record and the extra lists
  // block, so subtracting those from the size gives the count's offset.
  const std::size_t effectCount = good.size() - kExtraListsBlockSize - 4 - kAreaEffectRecordSize;

  // Each case copies the good file, damages it and states whether validation must still accept it:
  // a changed version byte and a cut right after the effects pass; a short file, a wrong
  // signature, counts past a limit or past the file's end fail.
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    bool accepted;
  } cases[] = {
      {"as made", [](auto&) {}, true},
      {"another version byte", [](auto& f) { f[3] = 0x12; }, true},
      {"615 bytes", [](auto& f) { f.resize(615); }, false},
      {"not BMS", [](auto& f) { f[2] = 'T'; }, false},
      {"loadout longer than the file",
       [](auto& f) { putU16(f.data() + header::kLoadoutLength, 0xFFFF); }, false},
      {"section count read as signed is -1",
       [](auto& f) { putU32(f.data() + header::kSectionCounts + 4, 0xFFFFFFFF); }, false},
      {"200,001 items", [](auto& f) { putU32(f.data() + header::kSectionCounts, 200001); }, false},
      {"negative area trigger count",
       [](auto& f) { putU16(f.data() + header::kAreaTriggerCount, 0x8000); }, false},
      {"more area triggers than the file holds",
       [](auto& f) { putU16(f.data() + header::kAreaTriggerCount, 700); }, false},
      {"more effects than the file holds",
       [=](auto& f) { putU32(f.data() + effectCount, 1000); }, false},
      {"100,001 effects", [=](auto& f) { putU32(f.data() + effectCount, 100001); }, false},
      {"cut inside the effects", [=](auto& f) { f.resize(effectCount + 10); }, false},
      {"cut after the effects", [=](auto& f) { f.resize(effectCount + 4 + kAreaEffectRecordSize); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> f = good;
    c.damage(f);
    EXPECT_EQ(validateBinaryMission(f).has_value(), c.accepted);
  }

  // Event and row totals beyond their limits, with the file holding them.
  for (std::size_t field : {0u, 4u, 8u}) {
    SCOPED_TRACE(field);
    std::vector<std::uint8_t> f = good;
    const auto s = validateBinaryMission(f);
    ASSERT_TRUE(s);
    // The three event totals sit just before the first event record: field 0 counts events, fields
    // 4 and 8 count rows.
    const std::size_t counts = s->events - kEventCountsSize;
    // 100,001 events, or 1,000,001 rows for either row field.
    const std::uint32_t count = field == 0 ? 100001 : 1000001;
    putU32(f.data() + counts + field, count);
    // The file grows by that many zeroed records, so the size check passes and only the limit can
    // refuse it.
    f.resize(f.size() + count * (field == 0 ? kEventRecordSize : kRowSize), 0);
    EXPECT_FALSE(validateBinaryMission(f));
  }

  // What follows the effects: the two blocks of our exports, or nothing known.
  auto sections = validateBinaryMission(good);
  // The builder's default file carries the extra lists block and no embedded block.
  ASSERT_TRUE(sections);
  EXPECT_EQ(sections->itemCount, 1u);
  EXPECT_EQ(sections->areaTriggerCount, 1u);
  EXPECT_EQ(sections->eventCount, 1u);
  EXPECT_EQ(sections->triggerCount, 1u);
  EXPECT_EQ(sections->areaEffectCount, 1u);
  EXPECT_TRUE(sections->extraLists);
  EXPECT_FALSE(sections->embedded);

  // Dropping the extra lists and appending an embedded block header shows that validation finds
  // the block on its own.
  BmsBuilder other = base;
  other.withoutExtraLists();
  other.setEmbeddedBlock({'Z', 'E', 'L', 'K', 1, 0, 0, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, 0});
  sections = validateBinaryMission(other.bytes());
  ASSERT_TRUE(sections);
  EXPECT_FALSE(sections->extraLists);
  EXPECT_TRUE(sections->embedded);
  // Unknown trailing bytes in place of the extra lists are accepted, but recognised as neither
  // block.
  std::vector<std::uint8_t> noise = base.bytes();
  noise.resize(noise.size() - kExtraListsBlockSize);
  noise.insert(noise.end(), 40000, 'x');
  sections = validateBinaryMission(noise);
  ASSERT_TRUE(sections);
  EXPECT_FALSE(sections->extraLists);
  EXPECT_FALSE(sections->embedded);
}

// --- the conversion ---

TEST_F(BmsImportTest, AreaTriggerOfAnotherToolBecomesTwoCornersAndEventsGetNumberedNames) {
  // A file as another tool writes it: no extra lists block.
  BmsBuilder b;
  b.withoutExtraLists();
  b.addItem(4, kPerson, 7, 1 * kMetre, 2 * kMetre, 3 * kMetre);
  // With these bounds the first corner lands at (10 m, 9 m) and the second at (20 m, 5 m); each
  // gets z 0 in the text and its own height in a fix-up.
  b.addAreaTrigger(3, 10 * kMetre, 20 * kMetre, 5 * kMetre, 9 * kMetre, 1 * kMetre, 4 * kMetre, 6);
  b.addEvent(0, {}, {});
  // The last two arguments, 128 and 640, read back as reset value 2 and delay value 10.
  b.addEvent(0x10, {{1, 2, 3, 4, 5, 6, 7, 8}}, {{10, 11, 12, 13, 14, 15, 16, 17}}, 128, 640);
  const std::string text = convert(b);

  ASSERT_EQ(doc->itemCount(), 3);
  // The person first (type 3001), then the two corners with the next SSNs.
  const Item& a = doc->items[1];
  const Item& c = doc->items[2];
  EXPECT_EQ(a.type_id, kTypeAreaTrigger);
  EXPECT_EQ(a.id, 8);
  EXPECT_EQ(a.wpnumber, 3);
  EXPECT_EQ(a.position[0], 10 * kMetre);
  EXPECT_EQ(a.position[1], 9 * kMetre);
  EXPECT_EQ(c.id, 9);
  EXPECT_EQ(c.wpnumber, 3);
  EXPECT_EQ(c.position[0], 20 * kMetre);
  EXPECT_EQ(c.position[1], 5 * kMetre);
  EXPECT_EQ(c.position[2], 0);
  EXPECT_EQ(a.wpdistance, 10);
  EXPECT_EQ(a.map_symbol, -1);
  EXPECT_EQ(a.edistances[1], 320);
  // The corners keep their absolute heights for the fix-ups.
  ASSERT_EQ(conversion.fixups.size(), 3u);
  EXPECT_EQ(conversion.fixups[1].z, 1 * kMetre);
  EXPECT_EQ(conversion.fixups[2].z, 4 * kMetre);

  EXPECT_NE(text.find("begin areatrig 3\r\n  description \"\"\r\n  attrib 6\r\nend areatrig"),
            std::string::npos);
  EXPECT_EQ(doc->area_triggers[3].attrib, 6);
  ASSERT_EQ(doc->eventCount(), 2);
  EXPECT_EQ(textOf(doc->events[0].name), "Event 0");
  EXPECT_EQ(textOf(doc->events[1].name), "Event 1");
  EXPECT_EQ(doc->events[1].attrib, 0x10);
  EXPECT_EQ(doc->events[1].reset_value, 2);
  EXPECT_EQ(doc->events[1].delay_value, 10);
  EXPECT_EQ(doc->events[1].triggers[0], (Trigger{1, 2, 3, 4, 5, 6, 7, 8}));
  // Actions are written in the file's element order and read back in place.
  EXPECT_EQ(doc->events[1].actions[0], (Action{10, 11, 12, 13, 14, 15, 16, 17}));
  // In the text the third element, 12, is written seventh; parsing puts it back at index 2, as the
  // Action comparison above shows.
  EXPECT_NE(text.find("    10 11 13 14 15 16 12 17\r\n"), std::string::npos);
}

TEST_F(BmsImportTest, EventRowsOutsideTheirBlockAreLeftOut) {
  BmsBuilder b;
  b.addEvent(0, {{1, 1, 1, 1, 1, 1, 1, 1}}, {});
  file = b.bytes();
  auto s = validateBinaryMission(file);
  ASSERT_TRUE(s);
  // The event says its trigger starts at row 1 of a block of one.
  putU32(file.data() + s->events + event::kFirstTrigger, 1);
  const auto c = convertBinaryMission(file, *s, {});
  ASSERT_TRUE(c);
  // The out-of-range trigger row is dropped, but the event itself stays.
  EXPECT_EQ(c->text.find("begin triggers"), std::string::npos);
  EXPECT_NE(c->text.find("begin event 0"), std::string::npos);
}

TEST_F(BmsImportTest, AreaEffectsTakeFreeNumbersAndCarryTheirValueByKind) {
  // Area triggers 1 and 3 take their numbers first, so the effects get the free ones: 2, then 4
  // through 9.
  BmsBuilder b;
  b.addAreaTrigger(1, 0, kMetre, 0, kMetre, 0, kMetre);
  b.addAreaTrigger(3, 0, kMetre, 0, kMetre, 0, kMetre);
  // For each effect kind: the extra_val slot (1 to 5) that holds its value, the expected
  // extra_valmode, and the area trigger number it takes. Kinds 1, 3 and 9 all use slot 1 with mode
  // 2.
  struct Case {
    std::int32_t kind;
    int slot;
    std::int32_t mode;
    int number;
  } cases[] = {{1, 1, 2, 2}, {2, 2, 4, 4}, {3, 1, 2, 5}, {4, 4, 16, 6},
               {5, 3, 32, 7}, {6, 5, 64, 8}, {9, 1, 2, 9}};
  for (const Case& c : cases)
    b.addAreaEffect(0, 0, 2 * kMetre, 5 * kMetre, 6 * kMetre, 3 * kMetre, c.kind, 40 + c.kind, 99);
  // A full-height effect: its corners are levelled against each other.
  b.addAreaEffect(0, 0, 0, kMetre, kMetre, kFullHeightTop, 6, 1);
  convert(b);

  // Two area triggers and eight effects, each made into two corner items.
  ASSERT_EQ(doc->itemCount(), 2 * 2 + 2 * 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    int corners = 0;
    for (const Item& it : doc->liveItems()) {
      if (it.wpnumber != c.number) continue;
      ++corners;
      EXPECT_EQ(it.type_id, kTypeAreaTrigger);
      // The value, 40 plus the kind, sits only in the kind's slot; every other slot is 0.
      for (int slot = 1; slot <= 5; ++slot)
        EXPECT_EQ(it.extra_val[slot - 1], slot == c.slot ? 40 + c.kind : 0);
      EXPECT_EQ(it.extra_valmode, c.mode);
    }
    EXPECT_EQ(corners, 2);
    // An effect's area trigger section gets an empty description.
    EXPECT_TRUE(doc->area_triggers[static_cast<std::size_t>(c.number)].description[0] == 0);
  }
  // The effects' own sections come before the area triggers'.
  EXPECT_LT(conversion.text.find("begin areatrig 2"), conversion.text.find("begin areatrig 1"));
  // Summing the level flags counts the levelled corners: only the two of the full-height effect.
  int level = 0;
  for (const BmsHeightFixup& f : conversion.fixups) level += f.level;
  EXPECT_EQ(level, 2);
}

TEST_F(BmsImportTest, GeneralInformationListsAndBriefingComeBackFromTheHeader) {
  BmsBuilder b;
  // The header is written field by field at fixed offsets; text fields are cut to the byte sizes
  // given.
  std::uint8_t* h = b.header();
  // Only the first 32 bytes are kept, ending at "part o"; the quotes and the newline are then
  // changed, as checked below.
  putText(h + header::kName, 32, "Night \"raid\"\nat the pier, part one...");
  putText(h + header::kDesigner, 32, "Kav tests");
  putText(h + header::kTerrain, 16, "ridge");
  putText(h + header::kSunset, 32, "dawn");
  putI32(h + header::kAttrib, -5);
  putI32(h + header::kWaterLevel, 4);
  putU8(h + header::kWaterRed, 0x20);
  putU8(h + header::kWaterGreen, 0x40);
  putU8(h + header::kWaterBlue, 0x60);
  putU8(h + header::kMurk, 30);
  // Score bytes are signed and scaled by 100: 0xFE is -2, giving -200, and 3 gives 300. A subgoal
  // byte is signed but not scaled, so 0xFF gives -1.
  putU8(h + header::kWinScores, 0xFE);
  putU8(h + header::kLoseScores + 1, 3);
  putU8(h + header::kSubgoalsWin + 2, 0xFF);
  putI32(h + header::kWindSpeed, 5);
  putI32(h + header::kWindDirection, 270);
  // Written with four digits: 90 becomes 0090.
  putU16(h + header::kMinutesPerDay, 90);
  putText(h + header::kBriefing, 256, "Land at dawn.\nTake the \"gate\".");
  // From these names the conversion picks WPN_M4AUTO as the default primary, WPN_colt45 as the
  // secondary and wpn_at4 as the accessory, keeping its lower case.
  b.addLoadoutName("WPN_knife"); // not a default weapon
  b.addLoadoutName("WPN_GRENADEFB");
  b.addLoadoutName("wpn_at4");
  b.addLoadoutName("WPN_M4AUTO");
  b.addLoadoutName("WPN_M4AUTO_EOTECH");
  b.addLoadoutName("WPN_colt45");
  // Availability 1, 2 and 0 become ALWAYS_ON, ARMORY_ONLY and ALWAYS_OFF. Names are padded to 20
  // columns, so the 23-character name runs straight into its value.
  b.addAvailability("WPN_M4AUTO", 1);
  b.addAvailability("WPN_LONG_NAME_OF_TWENTY", 2);
  b.addAvailability("WPN_AT4", 0);
  // Group 4 gets commander 12 and group 5 attrib 1, as checked below.
  b.setGroup(4, 0, 12);
  b.setGroup(5, 1, 0);
  b.setWaypointAttrib(2, 1);
  b.setWaypointAttrib(200, 1);
  // The 17-character name keeps 16 bytes: 'radio_chatter.wa'.
  b.setSoundFile(3, "radio_chatter.wav");
  const std::string text = convert(b);

  const GeneralInformation& g = doc->general;
  // Quotes become "'", and a line break inside a value a blank.
  EXPECT_EQ(textOf(g.name), "Night 'raid' at the pier, part o");
  EXPECT_EQ(textOf(g.terrain), "ridge");
  EXPECT_EQ(textOf(g.sunset), "dawn");
  EXPECT_EQ(g.attrib, -5);
  EXPECT_EQ(g.water_level, 4);
  EXPECT_EQ(g.water_color, 0x204060);
  EXPECT_EQ(g.murk, 30);
  EXPECT_EQ(lineOf(text, "win_scores"), "win_scores -200 0 0 0 0 0 0 0");
  EXPECT_EQ(lineOf(text, "lose_scores"), "lose_scores 0 300 0 0 0 0 0 0");
  EXPECT_EQ(lineOf(text, "subgoals_win"), "subgoals_win 0 0 -1 0 0 0 0 0");
  EXPECT_EQ(lineOf(text, "minutes_per_day"), "minutes_per_day 0090");
  EXPECT_EQ(g.wind[1], 270);
  EXPECT_EQ(textOf(g.default_primary), "WPN_M4AUTO");
  EXPECT_EQ(textOf(g.default_secondary), "WPN_colt45");
  EXPECT_EQ(textOf(g.default_accessory), "wpn_at4");
  EXPECT_NE(text.find("\r\n  WPN_M4AUTO          ALWAYS_ON\r\n"
                      "  WPN_LONG_NAME_OF_TWENTYARMORY_ONLY\r\n"
                      "  WPN_AT4             ALWAYS_OFF\r\n"),
            std::string::npos);
  // The briefing: one brief line, its newline as "|", read back with it.
  EXPECT_NE(text.find("  brief \"Land at dawn.|Take the 'gate'.\"\r\nendbriefing"),
            std::string::npos);
  EXPECT_EQ(textOf(g.briefing), "Land at dawn.\nTake the 'gate'.");
  EXPECT_NE(text.find("begin group 4\r\n  description \"\"\r\n  commander 12\r\nend group"),
            std::string::npos);
  EXPECT_EQ(doc->groups[5].attrib, 1);
  EXPECT_EQ(doc->waypoints[2].attrib, 1);
  EXPECT_EQ(doc->waypoints[200].attrib, 1); // from the extra lists block
  EXPECT_EQ(textOf(doc->wav_lists[3].file_name), "radio_chatter.wa");
}

TEST_F(BmsImportTest, StartTimeAndMapZoomInTheirTextForms) {
  // Start time: the high byte is the hour and the low byte reads as 256ths of an hour, rounded to
  // minutes with no carry: 0x80 gives 30, 0x03 gives 1, 0x01 gives 0 and 0xFF gives 60 (2360).
  // Zoom prints with two decimals, ±0.125 rounds away from zero, and NaN or infinity prints as
  // 0.00.
  struct Case {
    std::uint16_t start;
    float zoom;
    const char* startText;
    const char* zoomText;
  } cases[] = {
      {0x0F80, 0.75f, "start_time 1530", "map_zoom 0.75"},
      {0x0900, 0.125f, "start_time 0900", "map_zoom 0.13"},
      {0x0001, -0.125f, "start_time 0000", "map_zoom -0.13"},
      {0x0003, 12.3456f, "start_time 0001", "map_zoom 12.35"},
      {0x17FF, std::numeric_limits<float>::quiet_NaN(), "start_time 2360", "map_zoom 0.00"},
      {0x0000, std::numeric_limits<float>::infinity(), "start_time 0000", "map_zoom 0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startText);
    BmsBuilder b;
    putU16(b.header() + header::kStartTime, c.start);
    putF32(b.header() + header::kMapZoom, c.zoom);
    const std::string text = convert(b);
    EXPECT_EQ(lineOf(text, "start_time"), c.startText);
    EXPECT_EQ(lineOf(text, "map_zoom"), c.zoomText);
  }
}

TEST_F(BmsImportTest, ItemRecordsAndTilesBecomeSortedItemSections) {
  // The catalog is taught the person and vehicle types, so both item kinds are recognised.
  catalog.add(kPerson, kClassPerson);
  catalog.add(kVehicle, kClassVehicle);
  BmsBuilder b;
  auto& truck = b.addItem(1, kVehicle, 40, 5 * kMetre, 6 * kMetre, 7 * kMetre);
  putI32(truck.data() + item::kWpNumber, 2);
  b.addItem(1, kVehicle, 41, 0, 0, 0); // wpnumber 0: before the truck
  auto& p = b.addItem(4, kPerson, 42, -kMetre, kMetre, 0);
  // Unsigned fields read back signed: heading 0xFFA6 as -90, and 0xFFFF or 0xFF as -1. The blink
  // group byte 200 is compared as unsigned.
  putU16(p.data() + item::kHeading, static_cast<std::uint16_t>(-90));
  putU16(p.data() + item::kWpAdvTrigger, 0xFFFF);
  putU8(p.data() + item::kMapSymbol, 0xFF);
  putU8(p.data() + item::kTeam, 2);
  putU8(p.data() + item::kGroupId, 4);
  putU8(p.data() + item::kBlinkGroupA, 200);
  putU16(p.data() + item::kWaccuracy1, 60);
  putU16(p.data() + item::kWaccuracy2, 75);
  putI32(p.data() + item::kNextSsn, 41);
  putText(p.data() + item::kIaiName, 8, "rifleAI1");
  // The quote in this name becomes an apostrophe on conversion.
  putText(p.data() + item::kAiTextfile, 8, "sniper\"1");
  putText(p.data() + item::kGenString, 32, "a generic text");
  // Stored tiles: x, y, picture, code, layer. The stored x is eight metres below the item's x and
  // the stored y eight above its y, so the first tile lands at x 0, y 10 m.
  const std::vector<StoredTile> tiles = {
      {-0x80000, 0x80000 + 10 * kMetre, 4, 7, 2},
      {kMetre - 0x80000, 0x80000, 1, 4, 0},
  };
  const std::string text = convert(b, tiles);

  ASSERT_EQ(doc->itemCount(), 5);
  // Map tile types (picture + 3) are the smallest here; then by wpnumber.
  EXPECT_EQ(doc->items[0].type_id, 4); // picture 1
  EXPECT_EQ(doc->items[1].type_id, 7); // picture 4
  EXPECT_EQ(doc->items[2].id, 41);
  EXPECT_EQ(doc->items[3].id, 40);
  EXPECT_EQ(doc->items[4].id, 42);

  // Item 1 is the tile with picture 4. Tiles take SSNs after the file's highest, 42, in item
  // order: 43, then 44.
  const std::string tile = itemSection(text, 1);
  EXPECT_NE(tile.find("  name \"MapTile\"\r\n"), std::string::npos);
  EXPECT_NE(tile.find("  position 0 " + std::to_string(10 * kMetre) + " 0\r\n"), std::string::npos);
  EXPECT_NE(tile.find("  layer 2\r\n"), std::string::npos);
  EXPECT_NE(tile.find("  extra_val1 4\r\n  extra_val2 1\r\n"), std::string::npos); // 7 stored
  EXPECT_NE(tile.find("  extra_bheight 4\r\n"), std::string::npos);
  EXPECT_NE(tile.find("  id 44\r\n"), std::string::npos); // after the tile before it
  EXPECT_NE(itemSection(text, 0).find("  extra_val1 7\r\n  extra_val2 0\r\n"), std::string::npos);

  const Item& person = doc->items[4];
  const std::string section = itemSection(text, 4);
  EXPECT_NE(section.find("  position " + std::to_string(-kMetre) + " " + std::to_string(kMetre) +
                         " 0\r\n"),
            std::string::npos);
  EXPECT_EQ(person.facing[0], -90);
  EXPECT_EQ(person.wp_adv_trigger, -1);
  EXPECT_EQ(person.map_symbol, -1);
  EXPECT_EQ(person.team, 2);
  EXPECT_EQ(person.group_id, 4);
  EXPECT_EQ(static_cast<std::uint8_t>(person.blink_group_a), 200);
  EXPECT_EQ(person.waccuracy1, 60);
  EXPECT_EQ(person.next_ssn, 41);
  EXPECT_EQ(textOf(person.ai_textfile), "sniper'1");
  EXPECT_EQ(textOf(person.gen_string), "a generic text");
  EXPECT_NE(section.find("  iai_name \"rifleAI1\"\r\n"), std::string::npos);
  // An empty generic text is written as "null".
  EXPECT_NE(itemSection(text, 2).find("  gen_string \"null\"\r\n"), std::string::npos);
  // Heights: the file's absolute z goes to the fix-up, the text holds 0.
  EXPECT_EQ(doc->items[3].position[2], 0);
  // One fix-up for each non-tile item, in item order (41, 40, 42), so index 1 is the truck.
  ASSERT_EQ(conversion.fixups.size(), 3u);
  EXPECT_EQ(conversion.fixups[1].ssn, 40);
  EXPECT_EQ(conversion.fixups[1].z, 7 * kMetre);
}

TEST_F(BmsImportTest, MoreEntriesThanTheDocumentHoldsAreLeftOutSoTheMissionStillOpens) {
  BmsBuilder b;
  b.addItem(4, kPerson, 1, 0, 0, 0);
  // One item plus kMaxItems + 10 tiles is 11 entries over the document's capacity; those are
  // counted as left out, and the parse does not fail.
  std::vector<StoredTile> tiles(kMaxItems + 10);
  convert(b, tiles);
  EXPECT_EQ(conversion.items, kMaxItems);
  EXPECT_EQ(conversion.itemsLeftOut, 11);
  EXPECT_EQ(doc->itemCount(), kMaxItems);
}

TEST(BmsImportTiles, TileFileRecordsAsStored) {
  // The PlacedTile at x 1 m, y 2 m with code 4 and layer 1 reads back as x 1 m − 0x80000, y 2 m +
  // 0x80000 and code 7.
  std::vector<std::uint8_t> f = gamedata::encodeTil(
      std::vector<gamedata::PlacedTile>{{kMetre, 2 * kMetre, 5, 4, 1}, {0, 0, 6, 0, 0}});
  std::vector<StoredTile> tiles = readImportTiles(f);
  ASSERT_EQ(tiles.size(), 2u);
  // Grouped by layer: layer 0 first; x and y keep the file's offsets.
  EXPECT_EQ(tiles[0].picture, 6);
  EXPECT_EQ(tiles[1].x, kMetre - 0x80000);
  EXPECT_EQ(tiles[1].y, 2 * kMetre + 0x80000);
  EXPECT_EQ(tiles[1].code, 7);
  EXPECT_EQ(tiles[1].layer, 1);
  // The first magic byte is not checked; a count beyond the file is cut.
  f[0] = 'X';
  putU32(f.data() + 4, 99);
  EXPECT_EQ(readImportTiles(f).size(), 2u);
  // One byte short leaves the second record incomplete, so only the first is read.
  f.resize(f.size() - 1);
  EXPECT_EQ(readImportTiles(f).size(), 1u);
  // The second magic byte is checked: a wrong one gives no tiles, as does a 15-byte file.
  f[1] = 'L';
  EXPECT_TRUE(readImportTiles(f).empty());
  EXPECT_TRUE(readImportTiles(std::vector<std::uint8_t>(15, 0)).empty());
}

// --- height fix-ups ---

TEST_F(BmsImportTest, HeightFixupsFindTheirItemsAndLevelEffectPairs) {
  // Ground height is half of x, so items at x 100, 200 and 400 stand on ground 50, 100 and 200.
  terrain.height = [](std::int32_t x, std::int32_t) { return x / 2; };
  auto add = [&](int type, int ssn, std::int32_t x) {
    // Every item starts at z 777, so an item no fix-up touched is easy to tell.
    Item& it = doc->items[static_cast<std::size_t>(doc->addItem(type, x, 0, 777))];
    it.id = ssn;
  };
  add(kPerson, 5, 100);
  add(kTypeAreaTrigger, 6, 200);
  add(kTypeAreaTrigger, 7, 400);
  add(kPerson, 8, 100);
  add(kPerson, 8, 100); // the same type, SSN and place twice
  // Fix-up fields: type, SSN, x, y, absolute z, and whether it belongs to a levelled pair. An
  // item's new z is the absolute z less the ground under it.
  const BmsHeightFixup fixups[] = {
      {kPerson, 5, 100, 0, 1000, false},         // 1000 - 50
      {kPerson, 99, 100, 0, 1000, false},        // no such item: skipped
      {kTypeAreaTrigger, 6, 200, 0, 5, true},    // first of a pair: on the ground
      {kTypeAreaTrigger, 7, 400, 0, 9, true},    // second: at the first one's height
      {kPerson, 8, 100, 0, 60, false},           // takes the first of the two
      {kPerson, 8, 100, 0, 70, false},           // and this one the second
      {kPerson, 8, 100, 0, 80, false},           // none left
  };
  // Five of the seven find an item; SSN 99 and the third SSN 8 find none.
  EXPECT_EQ(applyBmsHeightFixups(*doc, fixups), 5);
  EXPECT_EQ(doc->items[0].position[2], 950);
  EXPECT_EQ(doc->items[1].position[2], 0);
  // The second corner takes the first corner's absolute height, its ground of 100, so relative to
  // its own ground of 200 it sits at -100.
  EXPECT_EQ(doc->items[2].position[2], 100 - 200);
  EXPECT_EQ(doc->items[3].position[2], 10);
  EXPECT_EQ(doc->items[4].position[2], 20);

  // A pair whose first corner has no item still pairs the second with it.
  doc->items[2].position[2] = 777;
  const BmsHeightFixup unmatched[] = {{kTypeAreaTrigger, 66, 200, 0, 5, true},
                                      {kTypeAreaTrigger, 7, 400, 0, 9, true}};
  // Only the second record finds an item, yet it still levels to the first corner's place, whose
  // ground is 100.
  EXPECT_EQ(applyBmsHeightFixups(*doc, unmatched), 1);
  EXPECT_EQ(doc->items[2].position[2], -100);
}

TEST_F(BmsImportTest, MovedHeightFixupsKeepTheHeightOfTheOldPlace) {
  // Ground is x + 2y. The three items, at x 0, 10 and 20, all have SSN 3 and z 50.
  terrain.height = [](std::int32_t x, std::int32_t y) { return x + 2 * y; };
  for (int k = 0; k < 3; ++k) {
    Item& it = doc->items[static_cast<std::size_t>(doc->addItem(kPerson, 10 * k, 0, 50))];
    it.id = 3;
  }
  // Fields: type, SSN, the x and y of the item now, then the x and y of its old place. The ground
  // there minus the ground here is added to z.
  const MovedHeightFixup fixups[] = {
      {kPerson, 3, 10, 0, 0, 4}, // ground 8 there, 10 here: +(-2)
      {kPerson, 3, 10, 0, 13, 0},
      {kPerson, 4, 0, 0, 1, 1},  // no such item
  };
  // Both SSN 3 records match the item at x 10. The old place (13, 0) has ground 13 against 10
  // here, adding 3. SSN 4 matches nothing.
  EXPECT_EQ(applyMovedHeightFixups(*doc, fixups), 2);
  // Without taking items, the second record finds the same one again.
  EXPECT_EQ(doc->items[0].position[2], 50);
  EXPECT_EQ(doc->items[1].position[2], 50 - 2 + 3);
  EXPECT_EQ(doc->items[2].position[2], 50);
}

// --- the whole import, with our own exports ---

class BmsImportFilesTest : public BmsImportTest {
 protected:
  // Enters a sandbox so that exports and imports write into it, and teaches the catalog the person
  // and area-trigger types the small mission uses.
  BmsImportFilesTest() {
    sandbox.enter();
    catalog.add(kPerson, kClassPerson);
    catalog.add(kTypeAreaTrigger, kClassMarker);
  }

  // A small mission exported with its embedded block (and its tiles).
  std::vector<std::uint8_t> exportSmall(std::vector<gamedata::PlacedTile> tiles = {}) {
    doc->reset(PageRole::Other);
    setText(doc->general.name, "Small");
    setText(doc->groups[2].description, "Named group");
    Item& it = doc->items[static_cast<std::size_t>(doc->addItem(kPerson, kMetre, kMetre, 0))];
    it.group_id = 2;
    m_tiles = std::move(tiles);
    BmsExportOptions options;
    options.showLog = false;
    options.savedAt = std::tm{};
    options.tiles = m_tiles;
    EXPECT_TRUE(exportBinaryMission(*doc, (sandbox / "m.bms").string(), options));
    std::tm savedAt{};
    exportedText = formatMission(*doc, {}, savedAt);
    return test::readBytes(sandbox / "m.bms");
  }
  // Absolute path of a file in the sandbox.
  std::string path(std::string_view name) const { return (sandbox / name).string(); }

  test::Sandbox sandbox;
  std::string exportedText;
  std::vector<gamedata::PlacedTile> m_tiles;
};

TEST_F(BmsImportFilesTest, EmbeddedMissionComesBackExactlyWithItsTiles) {
  // One tile at (1 m, 1 m); the embedded block must hand it back as the same .til bytes.
  const auto bms = exportSmall({{kMetre, kMetre, 2, 1, 0}});
  const auto sections = validateBinaryMission(bms);
  ASSERT_TRUE(sections && sections->embedded);
  const auto embedded = unpackEmbeddedMission(bms, *sections);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->text, exportedText);
  EXPECT_EQ(embedded->tiles, gamedata::encodeTil(m_tiles));

  // Called without options; both outputs appear beside m.bms.
  const BmsImportResult r = importBinaryMissionFiles(path("m.bms"));
  ASSERT_EQ(r.status, BmsImportStatus::Embedded) << r.why;
  EXPECT_EQ(r.misPath, path("m_imported.mis"));
  EXPECT_EQ(test::readFile(r.misPath), exportedText);
  EXPECT_EQ(test::readBytes(path("m_imported.til")), gamedata::encodeTil(m_tiles));
  // The report gives the saved path after its message.
  EXPECT_NE(bmsImportReport(true, r.misPath)
                .find("Imported with everything (this .bms was exported by Kavpro, so the whole "
                      "map was saved inside it). Saved as:\r\n\r\n" +
                      r.misPath),
            std::string::npos);
}

TEST_F(BmsImportFilesTest, AnUnusableEmbeddedBlockFallsThroughToTheConversion) {
  const auto bms = exportSmall();
  // Offset of the embedded block; each damage below is placed relative to it.
  const std::size_t block = *validateBinaryMission(bms)->embedded;
  // Each damage makes the block unusable: an unknown version or format, a text size that no longer
  // matches, a truncated block, a packed size of one byte, or a size past the limit.
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  } cases[] = {
      {"version 2", [&](auto& f) { putU32(f.data() + block + embedded::kVersion, 2); }},
      {"unknown format", [&](auto& f) { putU32(f.data() + block + embedded::kFormat, 0x0103); }},
      {"text a byte longer",
       [&](auto& f) {
         putU32(f.data() + block + embedded::kMisSize,
                getU32(f.data() + block + embedded::kMisSize) + 1);
       }},
      {"block cut short", [&](auto& f) { f.resize(f.size() - 1); }},
      {"packed text cut to a byte",
       [&](auto& f) { putU32(f.data() + block + embedded::kMisPacked, 1); }},
      {"size beyond the limit",
       [&](auto& f) { putU32(f.data() + block + embedded::kMisSize, 0x10000000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> f = bms;
    c.damage(f);
    sandbox.write("d.bms", f);
    const BmsImportResult r = importBinaryMissionFiles(path("d.bms"), {false, {}});
    EXPECT_EQ(r.status, BmsImportStatus::Converted) << r.why;
    // The conversion does not know the group's name.
    EXPECT_EQ(test::readFile(r.misPath).find("Named group"), std::string::npos);
    // The converted text carries this marker.
    EXPECT_NE(test::readFile(r.misPath).find("imported from a .bms"), std::string::npos);
  }
}

TEST_F(BmsImportFilesTest, OutputsBesideTheFileAndTheirTiles) {
  // The file is cut at the embedded block, so the import has to convert.
  auto bms = exportSmall();
  bms.resize(*validateBinaryMission(bms)->embedded); // as another tool writes it
  // Only the last extension is replaced: raid.v2.bms gives raid.v2_imported.mis.
  sandbox.write("raid.v2.bms", bms);

  // Without a tile file beside it: no tiles, and an old tile output goes.
  sandbox.write("raid.v2_imported.til", "old");
  BmsImportResult r = importBinaryMissionFiles(path("raid.v2.bms"), {false, {}});
  ASSERT_EQ(r.status, BmsImportStatus::Converted) << r.why;
  EXPECT_EQ(r.misPath, path("raid.v2_imported.mis"));
  EXPECT_FALSE(fs::exists(sandbox / "raid.v2_imported.til"));
  EXPECT_EQ(test::readFile(r.misPath).find("MapTile"), std::string::npos);

  // With one: its tiles become items, and it is copied as the tile output.
  const auto til = gamedata::encodeTil(std::vector<gamedata::PlacedTile>{{0, 0, 3, 0, 0}});
  sandbox.write("raid.v2.til", til);
  // Unlike the calls made with {false, ...}, this one asks before replacing the existing output;
  // the queued Yes lets it go on.
  platform.queueAnswer(platform::Answer::Yes);
  r = importBinaryMissionFiles(path("raid.v2.bms"));
  ASSERT_EQ(r.status, BmsImportStatus::Converted) << r.why;
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            r.misPath + "\r\n\r\nalready exists. Replace it with a new import?");
  EXPECT_EQ(platform.messages[0].caption, "Kavpro - Import Binary Mission");
  EXPECT_EQ(platform.messages[0].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(test::readBytes(sandbox / "raid.v2_imported.til"), til);
  EXPECT_NE(test::readFile(r.misPath).find("  name \"MapTile\""), std::string::npos);
  EXPECT_EQ(r.fixups.size(), 1u); // the person; tiles have none

  // Answering No leaves the first import alone.
  const std::string before = test::readFile(r.misPath);
  // A tile file that is not valid, which the declined import must leave uncopied.
  sandbox.write("raid.v2.til", "not a tile file at all");
  platform.queueAnswer(platform::Answer::No);
  r = importBinaryMissionFiles(path("raid.v2.bms"));
  EXPECT_EQ(r.status, BmsImportStatus::Declined);
  EXPECT_EQ(test::readFile(sandbox / "raid.v2_imported.mis"), before);
  EXPECT_EQ(test::readBytes(sandbox / "raid.v2_imported.til"), til);

  // A chosen output puts the tile output beside it.
  fs::create_directory(sandbox / "out");
  // The tile file is copied byte for byte beside the chosen output, even though it is not a valid
  // tile file.
  r = importBinaryMissionFiles(path("raid.v2.bms"), {false, path("out/x.mis")});
  ASSERT_EQ(r.status, BmsImportStatus::Converted) << r.why;
  EXPECT_EQ(test::readFile(sandbox / "out/x.til"), "not a tile file at all");
}

TEST_F(BmsImportFilesTest, FailuresWriteNothing) {
  // m.bms exists after this export; its case fails only on the missing output folder.
  auto bms = exportSmall();
  // Validation refuses 615 bytes, as in the validation test.
  sandbox.write("short.bms", std::vector<std::uint8_t>(bms.begin(), bms.begin() + 615));
  // A directory named like a .bms cannot be read as a file.
  fs::create_directory(sandbox / "folder.bms");
  struct Case {
    std::string file;
    std::string output;
    BmsImportStatus status;
    const char* message;
  } cases[] = {
      {path("missing.bms"), {}, BmsImportStatus::ReadFailed, "Could not read that file."},
      {path("folder.bms"), {}, BmsImportStatus::ReadFailed, "Could not read that file."},
      {path("short.bms"), {}, BmsImportStatus::NotBinaryMission,
       "That file is not a Tideline binary mission (.bms) that Kav can read."},
      {path("m.bms"), path("no/such/folder/x.mis"), BmsImportStatus::WriteFailed,
       "Could not write the imported map next to the .bms."},
  };
  // The embedded path falls through to the conversion, which then fails too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const BmsImportResult r = importBinaryMissionFiles(c.file, {false, c.output});
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.why.empty());
    EXPECT_EQ(bmsImportFailureText(r.status), c.message);
  }
  // Nothing was written: no file or folder name in the sandbox contains '_imported'.
  for (const auto& entry : fs::directory_iterator(sandbox.path()))
    EXPECT_EQ(entry.path().string().find("_imported"), std::string::npos) << entry.path();
}

} // namespace
} // namespace kav::mission
