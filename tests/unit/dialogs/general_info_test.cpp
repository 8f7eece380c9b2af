// The General Information dialog model and its Map Colours dialog: what they
// show of the page's general information, the limits on what is typed, the
// reloads on OK and the map-colour record they edit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/general_info.h"
#include "dialogs/map_colours_dialog.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "tools/map_colours.h"

namespace kav::dialogs {
namespace {

class GeneralInfoTest : public ::testing::Test {
 protected:
  GeneralServices services() {
    GeneralServices s;
    s.terrains = {"desert", "island"};
    s.tilePictures = {"trntile1", "trntile2"};
    s.environments = {"dawn", "night"};
    s.reloadTerrain = [this] {
      reloads.push_back("terrain");
      terrainHeight = 30 << 16;
    };
    s.reloadEnvironment = [this] { reloads.push_back("environment"); };
    s.reloadTilePicture = [this](const std::string& p) { reloads.push_back("tiles " + p); };
    s.markModified = [this] { ++modified; };
    s.mapColours = &colours;
    return s;
  }
  GeneralInfoDialog open() { return GeneralInfoDialog(*doc, services()); }
  mission::GeneralInformation& general() { return doc->general; }

  test::ScopedEditorTexts texts;
  test::FakePlatform fake;
  test::FakeTerrain terrain;
  test::FakePageHooks hooks;
  mission::ScopedServices scoped{nullptr, &terrain, &hooks};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  tools::MapColourTable colours;
  std::vector<std::string> reloads;
  std::int32_t terrainHeight = 10 << 16;
  int modified = 0;

  void SetUp() override {
    terrain.height = [this](std::int32_t, std::int32_t) { return terrainHeight; };
    mission::setText(general().terrain, "Desert");
    mission::setText(general().sunset, "dawn");
    mission::setText(general().terrain_tile_tga, "trntile1");
  }
};

// The typed numbers are limited as the fields allow.
TEST_F(GeneralInfoTest, TypedNumbersAreLimited) {
  struct Case {
    const char* name;
    std::int32_t (*limit)(std::int64_t);
    std::int64_t typed;
    std::int32_t stored;
  };
  const Case cases[] = {
      {"minutes 30", limitMinutesPerDay, 30, 60},     {"minutes 10000", limitMinutesPerDay, 10000, 7200},
      {"minutes 0", limitMinutesPerDay, 0, 0},        {"fog 2500", limitFogLevel, 2500, 2000 << 16},
      {"fog -5", limitFogLevel, -5, 0},               {"fog 100", limitFogLevel, 100, 100 << 16},
      {"murk 150", limitMurk, 150, 99},               {"murk 50", limitMurk, 50, 50},
      {"wind 45", limitWindSpeed, 45, 45},            {"wind 90", limitWindSpeed, 90, 45},
      {"wind 44", limitWindSpeed, 44, 44},
  };
  for (const Case& c : cases) EXPECT_EQ(c.limit(c.typed), c.stored) << c.name;
  EXPECT_EQ(packColour({300, 1, 2}), 44 << 16 | 1 << 8 | 2);

  // The same through the dialog's OK.
  GeneralInfoDialog dialog = open();
  GeneralFields& f = dialog.fields();
  f.minutesPerDay = 30;
  f.fogLevel = 2500;
  f.waterColour = {300, 1, 2};
  f.windSpeed = 90;
  f.murk = 1000;
  f.winScore[3] = 70000;
  dialog.ok();
  EXPECT_EQ(general().minutes_per_day, 60);
  EXPECT_EQ(general().fog_level, 2000 << 16);
  EXPECT_EQ(general().water_color, 44 << 16 | 1 << 8 | 2);
  EXPECT_EQ(general().wind[0], 45);
  EXPECT_EQ(general().murk, 99);
  EXPECT_EQ(static_cast<std::uint16_t>(general().win_scores[3]), 0xFFFF);
  EXPECT_EQ(modified, 1);
}

// The game type shown is the first set bit in the game's order; OK leaves
// only the chosen one. The other attrib bits follow their boxes.
TEST_F(GeneralInfoTest, GameTypeAndAttribBits) {
  general().attrib = 1 << 24 | 1 << 25 | 1 << 12 | 1 << 2;
  GeneralInfoDialog dialog = open();
  EXPECT_EQ(dialog.fields().gameType, 1);
  EXPECT_EQ(dialog.gameTypeEntries()[1], "Cooperative");
  EXPECT_TRUE(dialog.fields().fogColourOn);
  dialog.fields().night = true;
  dialog.ok();
  EXPECT_EQ(general().attrib, 1 << 24 | 1 << 12 | 1 << 2 | 1 << 20);

  GeneralInfoDialog flag = open();
  flag.fields().gameType = 9; // flagball
  flag.fields().fogColourOn = false;
  flag.fields().rotate = true;
  flag.ok();
  EXPECT_EQ(general().attrib, 1 << 27 | 1 << 12 | 1 << 20 | 1 << 5);
  EXPECT_EQ(gameTypeOf(1 << 16 | 1 << 31), 8); // search and destroy comes first
}

// The spin-map zoom and the fog level keep what was stored when their
// controls were not touched; a stored player class 0 is shown and stored as 1.
TEST_F(GeneralInfoTest, UntouchedControlsKeepTheirValues) {
  general().map_zoom = 0.5f;
  general().player_type = 0;
  general().fog_level = (100 << 16) | 0x8000;
  general().start_time = 1234; // not a quarter hour
  general().max_saves = 3;
  general().weather_type = 7; // not offered
  GeneralInfoDialog dialog = open();
  EXPECT_EQ(dialog.fields().zoom, 50);
  EXPECT_EQ(dialog.fields().playerClass, 0);
  EXPECT_EQ(dialog.fields().startTime, -1);
  EXPECT_EQ(dialog.fields().maxSaves, 3);
  EXPECT_EQ(GeneralInfoDialog::startTimeText(95), "2345");
  EXPECT_EQ(GeneralInfoDialog::startTimeValue(5), 115);
  dialog.ok();
  EXPECT_EQ(general().map_zoom, 0.5f);
  EXPECT_EQ(general().player_type, 1);
  EXPECT_EQ(general().fog_level, (100 << 16) | 0x8000);
  EXPECT_EQ(general().start_time, 1234);
  EXPECT_EQ(general().weather_type, 7);

  general().map_zoom = 0.29f;
  GeneralInfoDialog truncated = open();
  EXPECT_EQ(truncated.fields().zoom, 28);
  truncated.ok();
  EXPECT_EQ(general().map_zoom, 0.29f);
  GeneralInfoDialog moved = open();
  moved.fields().zoom = 75;
  moved.fields().startTime = 5;
  moved.ok();
  EXPECT_FLOAT_EQ(general().map_zoom, 0.75f);
  EXPECT_EQ(general().start_time, 115);
}

// A new terrain reloads it, height-locked items keeping their height above
// sea level; the same name in other letters, or an environment and tile
// picture unchanged, reload nothing.
TEST_F(GeneralInfoTest, ReloadsOnlyWhatChanged) {
  const int locked = doc->addItem(1000, 0, 0, 5 << 16);
  const int free = doc->addItem(1000, 0, 0, 5 << 16);
  doc->items[static_cast<std::size_t>(locked)].height_lock = 1;
  GeneralInfoDialog same = open();
  EXPECT_EQ(same.fields().terrain, 0); // "desert", as the search names it
  EXPECT_EQ(same.fields().environment, 0);
  same.ok();
  EXPECT_TRUE(reloads.empty());
  EXPECT_STREQ(general().terrain, "Desert");

  GeneralInfoDialog other = open();
  other.fields().terrain = 1;
  other.fields().environment = 1;
  other.fields().tilePicture = 1;
  other.ok();
  EXPECT_EQ(reloads, (std::vector<std::string>{"terrain", "environment", "tiles trntile2"}));
  EXPECT_STREQ(general().terrain, "island");
  EXPECT_STREQ(general().sunset, "night");
  EXPECT_STREQ(general().terrain_tile_tga, "trntile2");
  // 10 m ground before, 30 m after: the locked item keeps 15 m absolute.
  EXPECT_EQ(doc->items[static_cast<std::size_t>(locked)].position[2], -15 << 16);
  EXPECT_EQ(doc->items[static_cast<std::size_t>(free)].position[2], 5 << 16);

  // A terrain whose file is gone shows nothing and stays as long as nothing
  // else is chosen.
  mission::setText(general().terrain, "vanished");
  GeneralInfoDialog gone = open();
  EXPECT_EQ(gone.fields().terrain, -1);
  gone.ok();
  EXPECT_STREQ(general().terrain, "vanished");
  EXPECT_EQ(reloads.size(), 3u);
  EXPECT_EQ(fake.statusWindows.size(), 3u); // one per OK
}

// The Map Colours dialog: the halved fog and horizon channels, the mirror
// rule, the record and the fog fields it hands back.
TEST_F(GeneralInfoTest, MapColoursEditTheRecordAndTheFogFields) {
  EXPECT_EQ(tools::storedChannel(200), 100);
  GeneralInfoDialog info = open();
  info.fields().fogColourOn = false;
  info.fields().fogColour = {300, 20, 127}; // 300 shows as limited to 255
  int code = 0;
  fake.queueDialog([&](platform::DialogModel& model) {
    auto& dialog = static_cast<MapColoursDialog&>(model);
    // No record yet: grey rows, the horizon tied to the fog and copying it.
    EXPECT_EQ(dialog.swatch(tools::kSunColour), 0x808080u);
    EXPECT_TRUE(dialog.horizonSameAsFog());
    EXPECT_EQ(dialog.row(kFogRow).rgb, (std::array<int, 3>{255, 40, 254}));
    EXPECT_EQ(dialog.row(tools::kHorizonColour).rgb, dialog.row(kFogRow).rgb);
    EXPECT_FALSE(dialog.rowEnabled(tools::kHorizonColour));
    dialog.setChannel(tools::kHorizonColour, 0, 7); // refused while tied
    EXPECT_EQ(dialog.row(tools::kHorizonColour).rgb[0], 255);
    dialog.pick(tools::kSunColour, 0xFF8000);
    dialog.setTicked(kFogRow, true);
    EXPECT_TRUE(dialog.row(tools::kHorizonColour).ticked);
    dialog.setHorizonSameAsFog(false);
    dialog.setChannel(tools::kHorizonColour, 0, 200);
    dialog.setChannel(tools::kHorizonColour, 1, 100);
    dialog.setChannel(tools::kHorizonColour, 2, 999);
    dialog.setTicked(tools::kHorizonColour, false);
    return dialog.ok();
  });
  code = info.openMapColours();
  EXPECT_EQ(code, platform::kDialogOk);
  const tools::MapColourRecord* record = colours.find(*doc);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->flags, 1);
  EXPECT_EQ(record->colours[tools::kSunColour], 0xFF8000);
  EXPECT_EQ(record->colours[tools::kHorizonColour], 100 << 16 | 50 << 8 | 127);
  EXPECT_FALSE(record->horizonSameAsFog);
  EXPECT_TRUE(info.fields().fogColourOn);
  EXPECT_EQ(info.fields().fogColour, (std::array<std::int64_t, 3>{127, 20, 127}));
  EXPECT_EQ(modified, 1);
  // The document gets the fog with the General Information OK.
  EXPECT_EQ(general().fog_color, 0);
  info.ok();
  EXPECT_EQ(general().fog_color, 127 << 16 | 20 << 8 | 127);
  EXPECT_NE(general().attrib & 4, 0);

  // Opening again shows the stored horizon doubled.
  MapColoursDialog again(colours, *doc, {info.fields().fogColourOn, info.fields().fogColour}, {});
  EXPECT_EQ(again.row(tools::kHorizonColour).rgb, (std::array<int, 3>{200, 100, 254}));
  EXPECT_TRUE(again.row(tools::kSunColour).ticked);

  // With every record slot taken only the fog goes back.
  std::vector<std::unique_ptr<mission::MissionDocument>> others;
  tools::MapColourTable full;
  for (int i = 0; i < tools::kMapColourSlots; ++i) {
    others.push_back(std::make_unique<mission::MissionDocument>());
    full.recordOf(*others.back(), true);
  }
  bool fogOn = false;
  std::array<std::int64_t, 3> fog{};
  MapColoursDialog crowded(full, *doc, {fogOn, fog}, {});
  crowded.pick(kFogRow, 0x204060);
  crowded.ok();
  EXPECT_EQ(full.find(*doc), nullptr);
  EXPECT_TRUE(fogOn);
  EXPECT_EQ(fog, (std::array<std::int64_t, 3>{16, 32, 48}));
}

} // namespace
} // namespace kav::dialogs
