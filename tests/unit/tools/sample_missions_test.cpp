/*
 * Builds the sample missions into a MissionDocument, then checks what they contain and that a
 * save, a load and a second save give the same text after the first line. The fixture fills a fake
 * catalog with the type ids and classes the samples use, gives the fake terrain a height function,
 * and hands the catalog, terrain and page hooks to ScopedServices before any test body runs.
 * roundTrip builds, formats, parses back into the same document and formats again. It resets the
 * hooks' handle counter before the first save and again before the load.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "mission/mis_format.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "tools/sample_game.h"

namespace kav::tools {
namespace {

using namespace mission;

// Everything after the header line (the date of saving).
std::string_view body(const std::string& text) {
  // If the text has no newline, find gives npos and npos + 1 wraps to 0, so the whole text is
  // returned.
  return std::string_view(text).substr(text.find('\n') + 1);
}

// The catalog of the sample items.def as far as the samples use it.
class SampleMissionsTest : public ::testing::Test {
 protected:
  SampleMissionsTest() {
    const std::pair<int, int> types[] = {
        {1001, kClassVehicle},    {1005, kClassVehicle},    {1010, kClassVehicle},
        {1012, kClassVehicle},    {1021, kClassVehicle},    {2001, kClassDecoration},
        {2002, kClassDecoration}, {2004, kClassDecoration}, {3001, kClassPerson},
        {3002, kClassPerson},     {3003, kClassPerson},     {3004, kClassPerson},
        {3005, kClassPerson},     {3010, kClassPerson},     {3011, kClassPerson},
        {3012, kClassPerson},     {3013, kClassPerson},     {3020, kClassPerson},
        {4001, kClassObject},     {4002, kClassObject},     {5001, kClassBuilding},
        {5004, kClassBuilding},   {5005, kClassBuilding},   {5009, kClassBuilding},
        {6001, kClassMarker},     {6005, kClassMarker},     {6013, kClassMarker},
        {6088, kClassMarker},     {7001, kClassPowerup},    {8001, kClassEffect},
        {9001, kClassFoliage},    {9006, kClassFoliage}};
    for (auto [id, cls] : types) {
      // Only person ids 3001 to 3009 get kCatalogGood, which here means 3001 to 3005; 3010 and
      // every other id get 0. Each id also gets the names Type_<id> and iai<id>, e.g. Type_5004
      // and iai5004.
      catalog.add(id, cls, id >= 3001 && id < 3010 ? kCatalogGood : 0);
      catalog.setNames(id, "Type_" + std::to_string(id), "iai" + std::to_string(id));
    }
    // Height grows by one for every 256 units of x and every 512 of y: (512, 1024) gives 2 + 2 =
    // 4.
    terrain.height = [](std::int32_t x, std::int32_t y) { return (x >> 8) + (y >> 9); };
  }

  // Save, load and save again: the two saves must be the same but for the date.
  void roundTrip(void (*build)(MissionDocument&)) {
    build(*doc);
    // Handle numbering starts from 0 for the first save and is reset again before the load, so
    // both passes count from the same start.
    hooks.nextHandle = 0;
    // An empty MisView and a zeroed tm: the first line of this save carries the zeroed date.
    const std::string first = formatMission(*doc, MisView{}, std::tm{});
    MisError error;
    hooks.nextHandle = 0;
    // Clearing placed drops what the build recorded, so after the load the hooks hold only what
    // parsing placed.
    hooks.placed.clear();
    // A failed ASSERT here returns from roundTrip only; the calling test still runs its own checks
    // afterwards, on whatever the document then holds.
    ASSERT_TRUE(parseMission(*doc, first, PageRole::Other, nullptr, &error))
        << error.line << ": " << error.reason;
    finishLoadedMission(*doc, "sample.mis");
    std::tm later{};
    // tm_year counts from 1900; any non-zero year makes the second header differ from the zeroed
    // first one.
    later.tm_year = 125;
    const std::string second = formatMission(*doc, MisView{}, later);
    EXPECT_NE(first.substr(0, first.find('\n')), second.substr(0, second.find('\n')));
    const std::string_view a = body(first), b = body(second);
    if (a != b) {
      // Show the first line that differs rather than 27 MB of text.
      std::size_t at = 0;
      while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
      // When the first difference is on the first line, rfind gives npos and + 1 makes from 0. If
      // that line has no newline after it, find gives npos and substr runs to the end. Both texts
      // match up to at, so from fits b too.
      const std::size_t from = a.rfind('\n', at) + 1;
      ADD_FAILURE() << "the saves differ at\n"
                    << a.substr(from, a.find('\n', at) - from) << "\n"
                    << b.substr(from, b.find('\n', at) - from);
    }
  }

  test::FakePlatform platform;
  test::FakeCatalog catalog;
  test::FakeWeapons weapons;
  test::FakeTerrain terrain;
  test::FakePageHooks hooks;
  // Declared after the fakes it is given, so it is built after them and destroyed before them; the
  // weapons fake is not passed to it.
  ScopedServices services{&catalog, &terrain, &hooks};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
};

TEST_F(SampleMissionsTest, SmallMissionHasEveryKindOfRecord) {
  weapons.add("WPN_M4AUTO");
  weapons.add("WPN_M82");
  buildSmallSampleMission(*doc);
  std::map<int, int> classes;
  int tiles = 0, rulers = 0;
  for (const Item& item : doc->liveItems()) {
    ++classes[item.item_class];
    tiles += item.isMapTile();
    rulers += item.isRuler();
  }
  for (int cls : {kClassVehicle, kClassPerson, kClassBuilding, kClassMarker, kClassDecoration,
                  kClassObject, kClassFoliage, kClassEffect, kClassPowerup})
    EXPECT_GT(classes[cls], 0) << "class " << cls;
  EXPECT_EQ(tiles, 6);
  EXPECT_EQ(rulers, 1);
  // The counts below are checked after recountAll, not as the build left them.
  doc->recountAll();
  EXPECT_EQ(doc->waypoints[1].member_count, 4);
  EXPECT_EQ(doc->waypoints[2].member_count, 3);
  EXPECT_EQ(doc->groups[3].member_count, 5);
  EXPECT_NE(doc->groups[3].commander, 0);
  EXPECT_EQ(doc->area_triggers[1].used, 1);
  EXPECT_EQ(doc->teleport_targets[1].member_count, 1);
  EXPECT_EQ(doc->eventCount(), 4);
  EXPECT_FALSE(textEmpty(doc->general.briefing));
  EXPECT_EQ(doc->general.weapon_availability[2], kWeaponArmoryOnly);
  // Every SSN is unique.
  for (const Item& item : doc->liveItems())
    EXPECT_EQ(doc->findItemById(item.id), &item - doc->items.data());
}

TEST_F(SampleMissionsTest, SmallMissionRoundTrips) {
  roundTrip(buildSmallSampleMission);
}

TEST_F(SampleMissionsTest, LargeMissionFillsTheItemTableAndRoundTrips) {
  roundTrip(buildLargeSampleMission);
  // These run on the document as parsed back in roundTrip, so they check the loaded file, not only
  // the build.
  EXPECT_EQ(doc->itemCount(), kMaxItems);
  EXPECT_EQ(doc->eventCount(), 512);
  EXPECT_EQ(doc->items[kMaxItems - 1].id, kMaxItems);
}

} // namespace
} // namespace kav::tools
