/*
 * Tests MapColourTable, a fixed set of kMapColourSlots records that each belong to one document.
 * Records are created from zel_env_* keys, written back as keys after weather_type, freed when the
 * document resets, and packed into a 28-byte block in the binary mission header. ColourHooks
 * routes the mission code's page hooks into one table. Through it, formatMission, parseMission,
 * reset and exportBinaryMission all reach the same records. The last test checks how fog and
 * horizon channels are halved for storage.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mission/bms_export.h"
#include "mission/bms_format.h"
#include "mission/mis_format.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"
#include "tools/map_colours.h"

namespace kav::tools {
namespace {

using mission::MissionDocument;
using Extension = std::array<std::uint8_t, kMapColourExtensionSize>;

// Page hooks that keep map colours in a table, as the editor's and kavtool's do.
class ColourHooks : public test::FakePageHooks {
 public:
  // Public so the tests can inspect and seed records directly.
  MapColourTable table;
  void releaseMapColours(const MissionDocument& d) override { table.release(d); }
  bool readMapColourKey(MissionDocument& d, std::string_view key, std::string_view value) override {
    return table.readKey(d, key, value);
  }
  void writeMapColourKeys(const MissionDocument& d, std::string& out) override {
    table.writeKeys(d, out);
  }
  void fillMapColourExtension(const MissionDocument& d,
                              std::span<std::uint8_t, 28> extension) override {
    table.fillExtension(d, extension);
  }
};

// The general information lines of a mission text, in order.
std::vector<std::string> generalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = text.find("begin general_information");
  const std::size_t end = text.find("end general_information");
  while (pos < end) {
    const std::size_t eol = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, eol - pos));
    pos = eol + 2;
  }
  return lines;
}

TEST(MapColourTable, EightRecordsEachTiedToOneDocument) {
  MapColourTable table;
  std::vector<std::unique_ptr<MissionDocument>> docs;
  // One more document than there are slots, to show what happens when the table is full.
  for (int i = 0; i < kMapColourSlots + 1; ++i) docs.push_back(std::make_unique<MissionDocument>());

  // With create false, a document that has no record gets null.
  EXPECT_EQ(table.recordOf(*docs[0], false), nullptr); // looking does not create
  for (int i = 0; i < kMapColourSlots; ++i) {
    MapColourRecord* r = table.recordOf(*docs[static_cast<std::size_t>(i)], true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, 0);
    EXPECT_FALSE(r->horizonSameAsFog);
    // Tagging each record with i+1 lets the lookup below prove docs[3] got its own record back.
    r->flags = i + 1;
  }
  // The same document finds its own record again; a ninth gets none.
  EXPECT_EQ(table.recordOf(*docs[3], true)->flags, 4);
  EXPECT_EQ(table.recordOf(*docs[8], true), nullptr);
  // With no free slot, a key cannot be stored, and readKey reports it as not taken.
  EXPECT_FALSE(table.readKey(*docs[8], "zel_env_flags", "3"));
  EXPECT_EQ(table.used(), kMapColourSlots);

  // A freed slot is taken again, starting clean.
  table.release(*docs[2]);
  EXPECT_EQ(table.find(*docs[2]), nullptr);
  MapColourRecord* reused = table.recordOf(*docs[8], true);
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused->flags, 0);
  EXPECT_EQ(table.find(*docs[3])->flags, 4); // the others are untouched
}

TEST(MapColourTable, ReadsItsKeysAndLeavesTheRest) {
  MapColourTable table;
  auto doc = std::make_unique<MissionDocument>();
  const struct {
    const char *key, *value;
    bool taken;
  } lines[] = {
      {"ZEL_ENV_FLAGS", "255", true}, // any case; only bits 0..4 are kept
      {"zel_env_sun", "16744448", true},
      {"zel_env_sky", "-1", true},           // cut to 24 bits
      {"zel_env_ground", "12x", true},       // digits up to the first other character
      {"zel_env_horizon_fog", "7", true},    // any nonzero value
      {"zel_env_unknown", "5", false},       // a zel key the table does not know
      {"fog_color", "5", false},             // not a map-colour key at all
  };
  for (const auto& l : lines) EXPECT_EQ(table.readKey(*doc, l.key, l.value), l.taken) << l.key;
  const MapColourRecord* r = table.find(*doc);
  ASSERT_NE(r, nullptr);
  // 255 masked to bits 0..4 gives 31.
  EXPECT_EQ(r->flags, 31);
  EXPECT_EQ(r->colours[kSunColour], 16744448);
  // -1 cut to 24 bits gives 0xFFFFFF.
  EXPECT_EQ(r->colours[kSkyColour], 0xFFFFFF);
  EXPECT_EQ(r->colours[kGroundColour], 12);
  EXPECT_TRUE(r->horizonSameAsFog);
}

// The keys come back through a save and a load, right after weather_type, and
// a document reset frees the record.
TEST(MapColourTable, KeysSurviveSavingAndReading) {
  test::FakePlatform platform;
  test::FakeCatalog catalog;
  test::FakeTerrain terrain;
  ColourHooks hooks;
  // Installs the fake catalog, terrain and colour hooks for the mission code while this scope
  // lasts.
  mission::ScopedServices services{&catalog, &terrain, &hooks};
  auto doc = std::make_unique<MissionDocument>();

  // Nothing to store: no keys at all.
  std::string text = mission::formatMission(*doc, {}, std::tm{});
  EXPECT_EQ(text.find("zel_env"), std::string::npos);

  // Only the sun bit is flagged, yet every colour key is written once a record exists. 0xFF8000 is
  // written as 16744448 and 0x0000FF as 255.
  MapColourRecord* r = hooks.table.recordOf(*doc, true);
  r->flags = 1 << kSunColour;
  r->colours[kSunColour] = 0xFF8000;
  r->colours[kLightningColour] = 0x0000FF;
  r->horizonSameAsFog = true;
  text = mission::formatMission(*doc, {}, std::tm{});
  const std::vector<std::string> lines = generalLines(text);
  const auto at = std::find(lines.begin(), lines.end(), "  weather_type 0");
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> expected = {
      "  zel_env_flags 1",     "  zel_env_sun 16744448", "  zel_env_sky 0",
      "  zel_env_ground 0",    "  zel_env_horizon 0",    "  zel_env_lightning 255",
      "  zel_env_horizon_fog 1", "  lowest_elev 0"};
  // The keys must follow weather_type directly and come before lowest_elev.
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 1 + static_cast<long>(expected.size())),
            expected);

  // Reading resets the document (which frees its record), then the keys make
  // a new one.
  ASSERT_TRUE(mission::parseMission(*doc, text, mission::PageRole::Other, nullptr, nullptr));
  r = hooks.table.recordOf(*doc, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->flags, 1);
  EXPECT_EQ(r->colours[kSunColour], 0xFF8000);
  EXPECT_EQ(r->colours[kLightningColour], 0xFF);
  EXPECT_TRUE(r->horizonSameAsFog);
  EXPECT_EQ(mission::formatMission(*doc, {}, std::tm{}), text);

  doc->reset(mission::PageRole::Other);
  // reset releases the record, so the table is empty.
  EXPECT_EQ(hooks.table.used(), 0);
}

// From the cases: the block is "ZELE", version 1, a flags byte, then the five record colours in
// array order as three bytes each, high byte first. Bit 0x20 is added when fog is on. When the
// horizon is tied to the fog and fog is on, the fog colour replaces the fourth triple (bytes 15 to
// 17) and bit 3 is set in the block and the record. With fog off, bit 3 is cleared from the
// record.
TEST(MapColourTable, FillsTheBinaryHeaderExtension) {
  const struct Case {
    const char* what;
    bool record;
    int flags;
    bool horizonSameAsFog;
    bool fogOn;
    Extension expected;
    int flagsAfter; // the record's flags after the fill
  } cases[] = {
      {"no record, fog colour off", false, 0, false, false, {}, 0},
      {"record without colours, fog colour off", true, 0, false, false, {}, 0},
      {"fog colour on only", false, 0, false, true, {'Z', 'E', 'L', 'E', 1, 0x20}, 0},
      {"sun only",
       true,
       0x01,
       false,
       false,
       {'Z', 'E', 'L', 'E', 1, 0x01, 0xFF, 0x80, 0x00, 0x01, 0x02, 0x03, 0, 0, 0, 0x44, 0x55, 0x66,
        0x0A, 0x0B, 0x0C},
       0x01},
      {"sun with the fog colour on",
       true,
       0x01,
       false,
       true,
       {'Z', 'E', 'L', 'E', 1, 0x21, 0xFF, 0x80, 0x00, 0x01, 0x02, 0x03, 0, 0, 0, 0x44, 0x55, 0x66,
        0x0A, 0x0B, 0x0C},
       0x01},
      {"horizon tied to the fog, fog on: the fog colour is the horizon",
       true,
       0x00,
       true,
       true,
       {'Z', 'E', 'L', 'E', 1, 0x28, 0xFF, 0x80, 0x00, 0x01, 0x02, 0x03, 0, 0, 0, 0x30, 0x20, 0x10,
        0x0A, 0x0B, 0x0C},
       0x08},
      {"horizon tied to the fog, fog off: bit 3 goes", true, 0x09, true, false,
       {'Z', 'E', 'L', 'E', 1, 0x01, 0xFF, 0x80, 0x00, 0x01, 0x02, 0x03, 0, 0, 0, 0x44, 0x55, 0x66,
        0x0A, 0x0B, 0x0C},
       0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapColourTable table;
    auto doc = std::make_unique<MissionDocument>();
    // The fog-on and fog-off cases differ only in attrib bit 0x4.
    doc->general.attrib = c.fogOn ? 0x104 : 0x100;
    // The 0x7F top byte is dropped, so a fog-coloured horizon is written as 30 20 10.
    doc->general.fog_color = 0x7F302010; // only the low 24 bits are a colour
    if (c.record) {
      MapColourRecord* r = table.recordOf(*doc, true);
      r->flags = c.flags;
      r->horizonSameAsFog = c.horizonSameAsFog;
      r->colours = {0xFF8000, 0x010203, 0, 0x445566, 0x0A0B0C};
    }
    Extension block{};
    table.fillExtension(*doc, block);
    EXPECT_EQ(block, c.expected);
    if (c.record) {
      EXPECT_EQ(table.find(*doc)->flags, c.flagsAfter);
    }
  }
}

// The whole way: the export puts the block at 0x24C of the header.
TEST(MapColourTable, TheExportWritesTheExtensionIntoTheHeader) {
  test::Sandbox sandbox;
  sandbox.enter();
  test::FakePlatform platform;
  test::FakeCatalog catalog;
  test::FakeTerrain terrain;
  ColourHooks hooks;
  mission::ScopedServices services{&catalog, &terrain, &hooks};
  auto doc = std::make_unique<MissionDocument>();
  // Fog on adds 0x20 to the flags byte.
  doc->general.attrib = kFogColourAttrib;
  ASSERT_TRUE(hooks.readMapColourKey(*doc, "zel_env_flags", "16"));
  ASSERT_TRUE(hooks.readMapColourKey(*doc, "zel_env_lightning", "65535"));

  mission::BmsExportOptions options;
  options.showLog = false;
  ASSERT_TRUE(mission::exportBinaryMission(*doc, "m.bms", options));
  const std::vector<std::uint8_t> file = test::readBytes(sandbox / "m.bms");
  // The file must reach past the whole block, which starts at
  // mission::bms::header::kMapColourExtension.
  ASSERT_GT(file.size(), mission::bms::header::kMapColourExtension + kMapColourExtensionSize);
  const std::uint8_t* block = file.data() + mission::bms::header::kMapColourExtension;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 4), "ZELE");
  EXPECT_EQ(block[4], 1);
  // 0x30 is the stored flag 16 (0x10) plus 0x20 for the fog colour.
  EXPECT_EQ(block[5], 0x30);
  // 65535 is 0x00FFFF, written high byte first into the fifth triple at bytes 18 to 20.
  EXPECT_EQ(block[6 + 12], 0x00);
  EXPECT_EQ(block[6 + 13], 0xFF);
  EXPECT_EQ(block[6 + 14], 0xFF);
}

TEST(MapColourTable, FogAndHorizonChannelsAreStoredHalved) {
  // 200 halves to 100 and doubles back to 200. 255 and 254 both store as 127 and show as 254, so
  // an odd value loses its low bit. 1 is stored as 1 rather than falling to 0, and shows as 2.
  const struct {
    int shown, stored, shownAgain;
  } cases[] = {{200, 100, 200}, {100, 50, 100}, {255, 127, 254}, {254, 127, 254},
               {1, 1, 2},       {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(storedChannel(c.shown), c.stored) << c.shown;
    EXPECT_EQ(shownChannel(c.stored), c.shownAgain) << c.shown;
  }
}

} // namespace
} // namespace kav::tools
