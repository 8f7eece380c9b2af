/*
 * Tests the parts of MissionDocument that keep one page's data consistent: fixed-size text fields,
 * resets of the current and the other page, SSN allocation, item defaults and capacity limits,
 * copying and deleting items together with their map tiles, recounts of waypoint lists, groups,
 * teleport targets and area triggers, height conversions against the terrain, and flipping sides.
 * The fixture installs a fake catalog, terrain and page hooks through ScopedServices. The hooks
 * record environment loads, tile resets, text loads, colour releases, modified marks and history
 * clears, so each test can check which of these a command causes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mission/document.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"

namespace kav::mission {
namespace {

using test::FakeCatalog;
using test::FakePageHooks;
using test::FakePlatform;
using test::FakeTerrain;

// Arbitrary type ids for a good person and an evil vehicle. 6003 and 6004 are registered too, as a
// good and an evil person that flipSides pairs.
constexpr int kPerson = 1000;
constexpr int kVehicle = 2000;

class DocumentTest : public ::testing::Test {
 protected:
  // The three marker types must be in the catalog, because the waypoint and area-trigger recounts
  // do nothing when their record is missing.
  DocumentTest() {
    catalog.add(kTypeWaypoint, kClassMarker);
    catalog.add(kTypeAreaTrigger, kClassMarker);
    catalog.add(kTypeTeleportTarget, kClassMarker);
    catalog.add(kPerson, kClassPerson, kCatalogGood);
    catalog.add(kVehicle, kClassVehicle, kCatalogEvil);
    catalog.add(6003, kClassPerson, kCatalogGood);
    catalog.add(6004, kClassPerson, kCatalogEvil);
  }

  // Returns the new item's index, or -1 when the document is full.
  int add(int type, std::int32_t x = 0, std::int32_t y = 0, std::int32_t z = 0) {
    return doc->addItem(type, x, y, z);
  }
  Item& item(int index) { return doc->items[static_cast<std::size_t>(index)]; }

  FakePlatform platform;
  FakeCatalog catalog;
  FakeTerrain terrain;
  FakePageHooks hooks;
  ScopedServices services{&catalog, &terrain, &hooks};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
};

// setText keeps at most the field size minus one characters plus a terminator. textOf stops at the
// first terminator or at the field's end.
TEST(FixedText, SettersCutToTheFieldAndReadersStopAtItsEnd) {
  char field[8];
  setText(field, "abc");
  EXPECT_EQ(textOf(field), "abc");
  setText(field, "abcdefghijkl");
  EXPECT_EQ(textOf(field), "abcdefg");
  EXPECT_EQ(field[7], '\0');
  setText(field, "");
  EXPECT_TRUE(textEmpty(field));
  // A damaged field without a terminator is read up to its end only.
  std::memset(field, 'x', sizeof field);
  EXPECT_EQ(textOf(field), "xxxxxxxx");

  Item item{};
  setText(item.ai_textfile, std::string(40, 'a'));
  // The cut to 19 characters shows that ai_textfile is a 20-byte field.
  EXPECT_EQ(textOf(item.ai_textfile).size(), 19u);
}

// A reset clears only what was used; afterwards the document must be the same,
// byte for byte, as a new one, whatever was done to it before.
TEST_F(DocumentTest, AResetDocumentIsTheSameAsANewOne) {
  // memcmp compares every byte, padding included, so a reset must leave each array exactly as a
  // freshly made document has it, not just equal field by field.
  auto sameAsNew = [&](const MissionDocument& d) {
    const auto fresh = std::make_unique<MissionDocument>();
    auto same = [](const auto& a, const auto& b) {
      return std::memcmp(&a, &b, sizeof a) == 0;
    };
    return same(d.general, fresh->general) && same(d.items, fresh->items) &&
           same(d.waypoints, fresh->waypoints) && same(d.groups, fresh->groups) &&
           same(d.teleport_targets, fresh->teleport_targets) && same(d.events, fresh->events) &&
           same(d.wav_lists, fresh->wav_lists) && same(d.layers, fresh->layers) &&
           same(d.area_triggers, fresh->area_triggers) &&
           same(d.area_effects, fresh->area_effects) &&
           d.area_effect_count == fresh->area_effect_count && d.wind_zones.empty();
  };
  Event event{};
  event.trigger_count = 1;
  event.triggers[0] = {0, kTriggerEvent, 1, 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    std::function<void(MissionDocument&)> use;
  } cases[] = {
      {"items added, copied and deleted",
       [&](MissionDocument& d) {
         for (int i = 0; i < 300; ++i) d.addItem(i % 2 ? kPerson : kVehicle, i, i, i);
         Item copy = d.items[5];
         d.addCopiedItem(copy, true);
         // With the copy, 301 items are live, so index 300 is the copy and the deletions reach the
         // start, the middle and the end of the live range.
         const int doomed[] = {0, 7, 299, 300};
         d.deleteItems(doomed);
         d.deleteItem(3);
       }},
      {"all items deleted again",
       [&](MissionDocument& d) {
         for (int i = 0; i < 50; ++i) d.addItem(kPerson, i, 0, 0);
         std::vector<int> all(50);
         for (int i = 0; i < 50; ++i) all[static_cast<std::size_t>(i)] = i;
         d.deleteItems(all);
       }},
      {"events inserted, appended, edited and deleted",
       [&](MissionDocument& d) {
         // Forty appends and one insert make 41 events. Trigger and action rows go into events 4
         // and 5, and deleting event 0 41 times empties the list again.
         for (int i = 0; i < 40; ++i) d.appendEvent(event);
         d.insertEvent(3, event);
         d.insertTrigger(4, 0, event.triggers[0]);
         d.insertAction(5, 0, Action{0, 9, 1, 2, 3, 4, 5, 6});
         for (int i = 0; i < 41; ++i) d.deleteEvent(0);
       }},
      {"whole-mission commands and derived data",
       [&](MissionDocument& d) {
         // Markers and persons with waypoint ids fill the waypoint lists, so the recounts and
         // conversions below leave derived data behind for the reset to clear.
         for (int i = 0; i < 20; ++i) d.addItem(i < 10 ? kTypeWaypoint : 6003, i, i, i);
         for (int i = 0; i < 20; ++i) d.items[static_cast<std::size_t>(i)].waypoint_id = 1 + i % 3;
         d.recountAll();
         d.cleanUpSsns();
         d.flipSides();
         d.allHeightsToAbsolute();
         d.area_effect_count = 3;
         d.area_effects[2].kind = 5;
         d.wind_zones.push_back(WindZone{});
       }},
      {"slots written beyond the count, as a reader does",
       [&](MissionDocument& d) {
         // The counts are then set below the slots written, so a reset has to clear by the slots
         // used and not by item_count or event_count.
         d.useItemSlots(4001);
         d.items[4000].type_id = 77;
         d.useEventSlots(901);
         d.events[900].attrib = 5;
         d.general.item_count = 2;
         d.general.event_count = 0;
       }},
      {"a count set directly over items written directly",
       [&](MissionDocument& d) {
         // Items are written straight into the array with no addItem, and only the count shows how
         // far they reach.
         for (int i = 0; i < 120; ++i) d.items[static_cast<std::size_t>(i)].id = i + 1;
         d.general.item_count = 120;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc->reset(PageRole::Other);
    c.use(*doc);
    doc->reset(PageRole::Other);
    EXPECT_TRUE(sameAsNew(*doc));
  }
}

TEST_F(DocumentTest, ResetOfTheCurrentAndTheOtherPage) {
  // The fake terrain reports this environment. Only a reset of the current page reads it, which
  // gives the sunset dusk and the environment's name.
  terrain.environmentFile = "dusk.env";
  terrain.environmentName = "Dusk over the bay";
  struct Case {
    PageRole role;
    const char* sunset;
    const char* loadout;
    const char* environment;
    // How many environment loads, tile resets and text loads the reset should cause: one each for
    // the current page, none for the other.
    std::size_t pageSteps;
  };
  const Case cases[] = {
      // The text table is not loaded: the loadout name is the failure text, cut
      // to its 16-byte field.
      {PageRole::Current, "dusk", "Bad Strforge St", "Dusk over the bay", 1},
      {PageRole::Other, "", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role == PageRole::Current ? "current" : "other");
    terrain.loadedEnvironments.clear();
    // Something in every part of the document.
    add(kPerson);
    setText(doc->general.path, "/missions/m01.mis");
    setText(doc->general.sunset, "night");
    doc->general.start_time = 600;
    doc->general.weapon_availability[17] = kWeaponArmoryOnly;
    doc->general.gen_def_val[2] = 9;
    doc->general.map_zoom = 2.0f;
    setText(doc->groups[5].description, "Snipers");
    doc->layers[3].color = 7;
    doc->appendEvent(Event{});
    doc->wind_zones.push_back(WindZone{});
    // Replacing the hooks drops the marks made while filling the document, so only those of the
    // reset are checked.
    hooks = FakePageHooks{};

    doc->reset(c.role);

    EXPECT_EQ(doc->itemCount(), 0);
    EXPECT_EQ(doc->items[0], Item{});
    EXPECT_EQ(doc->eventCount(), 0);
    EXPECT_EQ(doc->events[0], Event{});
    EXPECT_TRUE(doc->wind_zones.empty());
    EXPECT_EQ(textOf(doc->general.path), "");
    EXPECT_EQ(textOf(doc->general.sunset), c.sunset);
    EXPECT_EQ(textOf(doc->general.loadoutfile), c.loadout);
    EXPECT_EQ(textOf(doc->general.environment_name), c.environment);
    EXPECT_EQ(terrain.loadedEnvironments.size(), c.pageSteps);
    EXPECT_EQ(hooks.tileResets.size(), c.pageSteps);
    EXPECT_EQ(hooks.textLoads.size(), c.pageSteps);
    // Either role releases the page's colours exactly once, for this document, and a reset raises
    // no modified mark.
    ASSERT_EQ(hooks.colourReleases.size(), 1u);
    EXPECT_EQ(hooks.colourReleases[0], doc.get());
    EXPECT_EQ(hooks.modifiedMarks, 0);

    // The general defaults, whichever page.
    const GeneralInformation& g = doc->general;
    EXPECT_EQ(g.start_time, 1500);
    EXPECT_EQ(g.minutes_per_day, 1440);
    EXPECT_EQ(textOf(g.default_primary), "WPN_M4AUTO");
    EXPECT_EQ(textOf(g.default_secondary), "WPN_colt45");
    EXPECT_EQ(textOf(g.default_accessory), "WPN_AT4");
    for (int w : g.weapon_availability) ASSERT_EQ(w, kWeaponAlwaysOn);
    for (int v : g.gen_def_val) EXPECT_EQ(v, 0);
    EXPECT_EQ(g.bonus_expiration, 10);
    EXPECT_EQ(g.max_saves, 3);
    EXPECT_EQ(g.map_zoom, 0.5f);
    // Group 1 gets its own name and group 2 a name with its number, while group 5's Snipers is
    // cleared.
    EXPECT_EQ(textOf(doc->groups[1].description), "All Players");
    EXPECT_EQ(textOf(doc->groups[2].description), "Group 2");
    EXPECT_EQ(textOf(doc->groups[5].description), "");
    // WHITE, TEAL, ... DARKYELLOW, BLACK as palette indexes, then 0.
    EXPECT_EQ(doc->layers[0].color, 16);
    EXPECT_EQ(doc->layers[1].color, 14);
    EXPECT_EQ(doc->layers[3].color, 0);
    EXPECT_EQ(doc->layers[21].color, 22);
    EXPECT_EQ(doc->layers[22].color, 1);
    for (int i = 23; i < kLayerSlots; ++i)
      EXPECT_EQ(doc->layers[static_cast<std::size_t>(i)].color, 0);
    // Of the lists shown, only 123, 124 and 127 get descriptions, taken from the text table by
    // key; unloaded, each shows the failure text with its key. Lists 122 and 128 stay empty.
    EXPECT_EQ(textOf(doc->waypoints[122].description), "");
    EXPECT_EQ(textOf(doc->waypoints[123].description), "Bad Strforge String (GOTO_SSN_PASS)");
    EXPECT_EQ(textOf(doc->waypoints[124].description), "Bad Strforge String (GOTO_SSN_PASS_GUN)");
    EXPECT_EQ(textOf(doc->waypoints[127].description), "Bad Strforge String (GOTO_PLAYER)");
    EXPECT_EQ(textOf(doc->waypoints[128].description), "");
  }
}

// With no environment on the terrain, a current-page reset loads nothing and leaves the sunset
// empty.
TEST_F(DocumentTest, ResetWithoutEnvironmentFilesLeavesSunsetEmpty) {
  doc->reset(PageRole::Current);
  EXPECT_EQ(textOf(doc->general.sunset), "");
  EXPECT_TRUE(terrain.loadedEnvironments.empty());
}

TEST_F(DocumentTest, NextSsnFindAndExists) {
  EXPECT_EQ(doc->nextSsn(), 1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(add(kPerson), i);
  EXPECT_EQ(item(2).id, 3);
  // Deleting the item with the largest id frees its number again.
  ASSERT_TRUE(doc->deleteItem(2));
  // nextSsn is the largest id plus one, so deleting the item that held 3 frees 3 again.
  EXPECT_EQ(doc->nextSsn(), 3);
  EXPECT_EQ(item(add(kPerson)).id, 3);

  item(1).id = 40;
  EXPECT_EQ(doc->nextSsn(), 41);
  EXPECT_EQ(doc->findItemById(40), 1);
  EXPECT_EQ(doc->findItemById(2), -1);
  EXPECT_TRUE(doc->ssnExists(3));
  EXPECT_FALSE(doc->ssnExists(41));

  // A damaged file that used the largest number: the smallest free one.
  item(1).id = INT_MAX;
  // The ids are 1, INT_MAX and 3, so 2 is the smallest unused. Adding one to INT_MAX would
  // overflow, so the search falls back to the smallest free number.
  EXPECT_EQ(doc->nextSsn(), 2);
}

TEST_F(DocumentTest, AddItemAppliesTheItemDefaults) {
  // Runs in a scratch directory where only guard.aip exists, so a default AI file is kept only for
  // the record whose file is present.
  test::Sandbox sandbox;
  sandbox.enter();
  sandbox.write("guard.aip", "ai");
  CatalogItemDefaults& soldier = catalog.add(1234, kClassPerson, kCatalogGood | kCatalogEvil);
  soldier.maxAttackDist = 55;
  soldier.minEngagementDist = 7;
  soldier.maxEngagementDist = 99;
  soldier.fireTimer = 12;
  soldier.defaultAip = "guard";
  catalog.add(1235, kClassPerson).defaultAip = "sniper"; // no sniper.aip

  // The four general default values are copied into the new item's first four extra values, and
  // the fifth stays 0.
  doc->general.gen_def_val[0] = 1;
  doc->general.gen_def_val[1] = 2;
  doc->general.gen_def_val[2] = 3;
  doc->general.gen_def_val[3] = 4;
  doc->general.current_layer = 2;
  auto page = std::make_unique<MissionDocument>();
  page->general.current_layer = 6;
  // hooks.current names the page being shown. While it is set, a new item takes that page's
  // current layer instead of its own document's.
  hooks.current = page.get();

  const int index = add(1234, 100, -200, 300);
  ASSERT_EQ(index, 0);
  const Item& it = item(index);
  EXPECT_EQ(it.type_id, 1234);
  EXPECT_EQ(it.id, 1);
  EXPECT_EQ(it.catalog_index, soldier.catalogIndex);
  EXPECT_EQ(it.item_class, kClassPerson);
  EXPECT_EQ(it.team, 2); // evil wins over good
  EXPECT_EQ(it.waccuracy1, 100);
  EXPECT_EQ(it.waccuracy2, 100);
  EXPECT_EQ(it.perception2, 100);
  EXPECT_EQ(it.perfectionist2, 100);
  EXPECT_EQ(it.max_attack_distance, 55);
  EXPECT_EQ(it.edistances[0], 7);
  EXPECT_EQ(it.edistances[1], 99);
  EXPECT_EQ(it.advancetimer, 12);
  EXPECT_EQ(it.obliqueness, 15);
  EXPECT_EQ(it.crouchtimer, 3);
  EXPECT_EQ(it.shoottimer, 5);
  EXPECT_EQ(it.attention, 30);
  EXPECT_EQ(it.wpdistance, 10);
  EXPECT_EQ(it.wp_adv_trigger, -1);
  EXPECT_EQ(textOf(it.ai_textfile), "guard");
  EXPECT_EQ(textOf(it.gen_string), "null");
  EXPECT_EQ(it.position[0], 100);
  EXPECT_EQ(it.position[1], -200);
  EXPECT_EQ(it.position[2], 300);
  // extra_bheight starts equal to the item's z position.
  EXPECT_EQ(it.extra_bheight, 300);
  EXPECT_EQ(it.layer, 6); // the current page's layer
  const std::int32_t extras[5] = {1, 2, 3, 4, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(it.extra_val[i], extras[i]);
  // Each addItem raises one modified mark and clears the history once.
  EXPECT_EQ(hooks.modifiedMarks, 1);
  EXPECT_EQ(hooks.historyClears, 1);
  EXPECT_EQ(doc->itemCount(), 1);

  EXPECT_EQ(textOf(item(add(1235)).ai_textfile), ""); // its AI file does not exist

  // No record: class and index 0 and the values of an empty definition.
  hooks.current = nullptr;
  const Item& unknown = item(add(7777));
  EXPECT_EQ(unknown.catalog_index, 0);
  EXPECT_EQ(unknown.item_class, 0);
  EXPECT_EQ(unknown.team, 0);
  // Without a record these defaults come from an empty definition: 16, 16, 320 and 10.
  EXPECT_EQ(unknown.max_attack_distance, 16);
  EXPECT_EQ(unknown.edistances[0], 16);
  EXPECT_EQ(unknown.edistances[1], 320);
  EXPECT_EQ(unknown.advancetimer, 10);
  EXPECT_EQ(unknown.layer, 2); // no page: the document's own layer
}

TEST_F(DocumentTest, TeamFollowsTheCatalogFlags) {
  const std::pair<std::uint32_t, int> cases[] = {
      {0, 0}, {kCatalogGood, 1}, {kCatalogEvil, 2}, {kCatalogGood | kCatalogEvil, 2}, {0x40, 0}};
  int type = 5000;
  for (auto [flags, team] : cases) {
    catalog.add(++type, kClassPerson, flags);
    Item it{};
    it.type_id = type;
    applyItemDefaults(it);
    EXPECT_EQ(it.team, team) << "flags " << flags;
  }
}

TEST_F(DocumentTest, CapacityRefusalsChangeNothing) {
  // A document one short of full, filled as a loader fills it.
  for (int i = 0; i < kMaxItems - 1; ++i) doc->items[static_cast<std::size_t>(i)].id = i + 1;
  doc->general.item_count = kMaxItems - 1;
  ASSERT_EQ(add(kPerson), kMaxItems - 1);
  EXPECT_EQ(item(kMaxItems - 1).id, kMaxItems);

  hooks = FakePageHooks{};
  EXPECT_EQ(add(kPerson), -1);
  Item copy = item(0);
  EXPECT_EQ(doc->addCopiedItem(copy, false), -1);
  // A refused copy writes no new id back into the caller's record, which still holds 1.
  EXPECT_EQ(copy.id, 1);
  EXPECT_EQ(doc->itemCount(), kMaxItems);
  EXPECT_EQ(hooks.modifiedMarks, 0);
  EXPECT_EQ(hooks.historyClears, 0);
}

TEST_F(DocumentTest, AddCopiedItemTakesAFreshIdAndPlacesMapTiles) {
  add(kPerson);
  add(kPerson);
  Item tile{};
  tile.type_id = 5; // picture 2
  tile.item_class = kClassUtility;
  tile.id = 99;
  setText(tile.name, "MapTile");
  tile.position[0] = 0x12345678;
  tile.position[1] = -0x00018000; // -1.5 m: cut to -2 m
  tile.position[2] = 77;
  tile.extra_val[0] = 0x1203;
  tile.layer = 0x10007;
  hooks = FakePageHooks{};
  // The handle the fake gives the next placed tile; it must land in the item's extra_val[1].
  hooks.nextHandle = 41;

  Item plain = tile;
  const int a = doc->addCopiedItem(plain, false);
  EXPECT_EQ(a, 2);
  // The fresh id is the next free SSN, 3 after two items, and it is written into the caller's
  // record as well as the stored one.
  EXPECT_EQ(plain.id, 3); // written back into the record
  EXPECT_EQ(item(a), plain);
  // Without the tile flag no map tile is placed, even for a utility item named MapTile.
  EXPECT_TRUE(hooks.placed.empty());

  const int b = doc->addCopiedItem(tile, true);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(tile.id, 4);
  ASSERT_EQ(hooks.placed.size(), 1u);
  const auto& p = hooks.placed[0];
  EXPECT_EQ(p.picture, 2);
  // Positions are rounded down to whole metres of 0x10000, toward minus infinity: 0x12345678
  // becomes 0x12340000 and -0x18000 becomes -0x20000. The stored item takes the rounded values
  // too.
  EXPECT_EQ(p.x, 0x12340000);
  EXPECT_EQ(p.y, -0x20000);
  // Here extra_val[0] 0x1203 gives code 3 and layer 0x10007 gives layer 7.
  EXPECT_EQ(p.code, 3);
  EXPECT_EQ(p.layer, 7);
  EXPECT_EQ(item(b).position[0], 0x12340000);
  EXPECT_EQ(item(b).position[1], -0x20000);
  EXPECT_EQ(item(b).extra_val[1], 41);
  // Each copy raises one modified mark, and neither clears the history, unlike addItem.
  EXPECT_EQ(hooks.modifiedMarks, 2);
  EXPECT_EQ(hooks.historyClears, 0);
}

TEST_F(DocumentTest, DeleteItemsInSelectionOrderKeepsTileRecordsInStep) {
  struct Case {
    const char* name;
    int records; // placed-tile records the page holds
    std::vector<std::int32_t> survivorHandles;
    std::vector<int> removed;
  };
  const Case cases[] = {
      {"with a tile manager", 3, {0, 1}, {0}},
      {"without one", 0, {1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc->reset(PageRole::Other);
    for (int i = 0; i < 6; ++i) add(kPerson);
    // Items 1, 3 and 5 are map tiles on records 0, 1 and 2.
    for (int i : {1, 3, 5}) {
      item(i).item_class = kClassUtility;
      item(i).type_id = 3;
      item(i).extra_val[1] = (i - 1) / 2;
    }
    hooks = FakePageHooks{};
    // placedRecordCount is how many tile records the page reports. With 0, no record is removed
    // and the survivors' handles are left as they were.
    hooks.placedRecordCount = c.records;

    // Entries name the items they named before the deletion started; out of
    // range and repeated entries are skipped.
    const int selection[] = {4, 1, -1, 2, 99, 4};
    // Items 4, 1 and 2 go. Item 1's tile on record 0 is removed, and the tiles of items 3 and 5
    // move from records 1 and 2 down to 0 and 1 to stay in step.
    doc->deleteItems(selection);

    ASSERT_EQ(doc->itemCount(), 3);
    EXPECT_EQ(item(0).id, 1);
    EXPECT_EQ(item(1).id, 4);
    EXPECT_EQ(item(2).id, 6);
    EXPECT_EQ(item(3), Item{});
    EXPECT_EQ(item(5), Item{});
    EXPECT_EQ(item(1).extra_val[1], c.survivorHandles[0]);
    EXPECT_EQ(item(2).extra_val[1], c.survivorHandles[1]);
    EXPECT_EQ(hooks.removedRecords, c.removed);
  }
  // Three items remain after the loop, so index 3 is past the end.
  EXPECT_FALSE(doc->deleteItem(3));
  EXPECT_FALSE(doc->deleteItem(-1));
  EXPECT_TRUE(doc->deleteItem(0));
  EXPECT_EQ(item(0).id, 4);
}

TEST_F(DocumentTest, WaypointListOrder) {
  // List 4 (1..127) is ordered by wpnumber, list 200 keeps item order.
  const std::pair<int, std::vector<int>> cases[] = {{4, {2, 5, 9}}, {200, {5, 2, 9}}};
  for (const auto& [list, expected] : cases) {
    doc->reset(PageRole::Other);
    for (int wp : {5, 2, 9}) {
      Item& m = item(add(kTypeWaypoint));
      m.waypoint_id = list;
      m.wpnumber = wp;
    }
    // Members are stored as item indexes, so the check reads each member's wpnumber back through
    // the item array.
    doc->recountWaypointLists();
    const WaypointList& l = doc->waypoints[static_cast<std::size_t>(list)];
    ASSERT_EQ(l.member_count, 3);
    std::vector<int> order;
    for (int i = 0; i < l.member_count; ++i) order.push_back(item(l.members[i]).wpnumber);
    EXPECT_EQ(order, expected) << "list " << list;
  }
}

TEST_F(DocumentTest, WaypointRecountLimitsAndOutOfRangeLists) {
  for (int i = 0; i < 70; ++i) {
    Item& m = item(add(kTypeWaypoint));
    m.waypoint_id = 9;
    m.wpnumber = i;
  }
  const int stray = add(kTypeWaypoint);
  item(stray).waypoint_id = 300;
  const int negative = add(kTypeWaypoint);
  item(negative).waypoint_id = -4;
  const int person = add(kPerson);
  item(person).waypoint_id = 9; // not a marker

  // Markers join list 9 in item order until it holds kWaypointMembers. Markers with list numbers
  // outside the table get 0, while non-markers are neither counted nor changed.
  doc->recountWaypointLists();
  const WaypointList& l = doc->waypoints[9];
  ASSERT_EQ(l.member_count, kWaypointMembers); // the surplus markers are left out
  for (int i = 0; i < kWaypointMembers; ++i) EXPECT_EQ(l.members[i], i);
  EXPECT_EQ(item(stray).waypoint_id, 0);
  EXPECT_EQ(item(negative).waypoint_id, 0);
  EXPECT_EQ(item(person).waypoint_id, 9);

  // Without a waypoint record the recount only clears.
  item(stray).waypoint_id = 300;
  // Without the waypoint record the lists are emptied, but no marker's list number is reset.
  catalog.remove(kTypeWaypoint);
  doc->recountWaypointLists();
  EXPECT_EQ(doc->waypoints[9].member_count, 0);
  EXPECT_EQ(item(stray).waypoint_id, 300);
}

TEST_F(DocumentTest, GroupAndTeleportTargetRecountsSkipNumbersOutsideTheTables) {
  for (int g : {1, 1, 63, 0, 64, -1, 1000000}) item(add(kPerson)).group_id = g;
  for (int n : {1, 1, 255, 0, 256, -7}) item(add(kTypeTeleportTarget)).wpnumber = n;
  item(add(kPerson)).wpnumber = 1; // not a teleport-target marker
  // A stale count for a group no item is in; the recount must bring it back to 0.
  doc->groups[5].member_count = 8;

  doc->recountGroups();
  doc->recountTeleportTargets();
  // Group numbers are counted from 1 to 63 and teleport targets from 1 to 255. Zero and numbers
  // outside the tables are never counted.
  EXPECT_EQ(doc->groups[1].member_count, 2);
  EXPECT_EQ(doc->groups[63].member_count, 1);
  EXPECT_EQ(doc->groups[0].member_count, 0);
  EXPECT_EQ(doc->groups[5].member_count, 0);
  EXPECT_EQ(doc->teleport_targets[1].member_count, 2);
  EXPECT_EQ(doc->teleport_targets[255].member_count, 1);
  EXPECT_EQ(doc->teleport_targets[0].member_count, 0);
}

TEST_F(DocumentTest, AreaTriggerExtents) {
  auto point = [&](int w, std::int32_t x, std::int32_t y, std::int32_t z) {
    item(add(kTypeAreaTrigger, x, y, z)).wpnumber = w;
  };
  point(7, 500, 600, 70); // single point
  point(3, 100, 50, 5);   // index 1
  point(3, -20, 400, -8); // index 2: smallest x, first point
  point(3, 300, -90, 40); // index 3
  point(0, 0, 0, 0);      // outside 1..99
  point(100, 0, 0, 0);
  item(add(kPerson, -500)).wpnumber = 3; // not an area-trigger marker

  // Each area-trigger number from 1 to 99 that a marker uses gets its bounds and the index of its
  // point with the smallest x.
  doc->recountAreaTriggers();
  const AreaTrigger& single = doc->area_triggers[7];
  EXPECT_EQ(single.used, 7);
  EXPECT_EQ(single.first_point, 0);
  const std::int32_t singleBounds[6] = {500, 600, 500, 600, 70, 70};
  for (int b = 0; b < 6; ++b) EXPECT_EQ(single.bounds[b], singleBounds[b]) << b;

  const AreaTrigger& three = doc->area_triggers[3];
  EXPECT_EQ(three.used, 3);
  EXPECT_EQ(three.first_point, 2);
  // smallest x, largest y, largest x, smallest y, largest z, smallest z
  const std::int32_t bounds[6] = {-20, 400, 300, -90, 40, -8};
  for (int b = 0; b < 6; ++b) EXPECT_EQ(three.bounds[b], bounds[b]) << b;
  EXPECT_EQ(doc->area_triggers[0].used, 0);

  // Without the area-trigger record the recount marks every area trigger as unused.
  catalog.remove(kTypeAreaTrigger);
  doc->recountAreaTriggers();
  EXPECT_EQ(doc->area_triggers[3].used, 0);
  EXPECT_EQ(doc->area_triggers[7].used, 0);
}

TEST_F(DocumentTest, HeightConversions) {
  // Height is x/2 + y, so the locked item at (1000, 10) stands on 510 and the loose one at (2000,
  // 20) on 1020.
  terrain.height = [](std::int32_t x, std::int32_t y) { return x / 2 + y; };
  const int locked = add(kPerson, 1000, 10, 5);
  item(locked).height_lock = 1;
  item(locked).extra_bheight = 7;
  const int loose = add(kPerson, 2000, 20, 6);
  const int wrapping = add(kPerson, 0, 100, INT_MAX - 50);
  item(wrapping).height_lock = 1;

  terrain.heightQueries = 0;
  doc->heightsToAbsolute();
  // heightsToAbsolute changes only height-locked items, adding the ground height to both z and
  // extra_bheight.
  EXPECT_EQ(terrain.heightQueries, 2); // once per height-locked item
  EXPECT_EQ(item(locked).position[2], 5 + 510);
  EXPECT_EQ(item(locked).extra_bheight, 7 + 510);
  EXPECT_EQ(item(loose).position[2], 6);
  // INT_MAX - 50 plus 100 wraps to INT_MIN + 49 instead of overflowing as a signed sum, and the
  // conversion back restores INT_MAX - 50.
  EXPECT_EQ(item(wrapping).position[2], INT_MIN + 49); // wraps, no overflow
  doc->heightsToRelative();
  EXPECT_EQ(item(locked).position[2], 5);
  EXPECT_EQ(item(locked).extra_bheight, 7);
  EXPECT_EQ(item(wrapping).position[2], INT_MAX - 50);

  // The all-items versions also convert the loose item.
  doc->allHeightsToAbsolute();
  EXPECT_EQ(item(locked).position[2], 515);
  EXPECT_EQ(item(loose).position[2], 6 + 1020);
  EXPECT_EQ(item(loose).extra_bheight, 6 + 1020);
  doc->allHeightsToRelative();
  EXPECT_EQ(item(loose).position[2], 6);
}

TEST_F(DocumentTest, FlipSidesTwiceIsTheIdentity) {
  struct Case {
    int type, team, flippedType, flippedTeam;
  };
  // Types swap in pairs, and types with no partner keep their id. Teams 1 and 2 swap while 0 and 3
  // stay.
  const Case cases[] = {
      {6003, 1, 6004, 2}, {6004, 2, 6003, 1}, {6027, 0, 6028, 0},       {4093, 3, 4091, 3},
      {4098, 1, 4100, 2}, {2123, 2, 2122, 1}, {kPerson, 1, kPerson, 2}, {kVehicle, 0, kVehicle, 0},
  };
  for (const Case& c : cases) {
    Item& it = item(add(c.type));
    it.team = c.team;
  }
  std::vector<Item> before(doc->liveItems().begin(), doc->liveItems().end());
  hooks = FakePageHooks{};

  doc->flipSides();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(doc->items[i].type_id, cases[i].flippedType) << i;
    EXPECT_EQ(doc->items[i].team, cases[i].flippedTeam) << i;
  }
  // The catalog index follows the type when the catalog knows it.
  EXPECT_EQ(item(0).catalog_index, catalog.indexOfId(6004));
  // Flipping raises no modified mark, and a second flip must restore every item byte for byte.
  EXPECT_EQ(hooks.modifiedMarks, 0);

  doc->flipSides();
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(doc->items[i], before[i]) << i;
}

} // namespace
} // namespace kav::mission
