/*
 * Tests the mission file text format: `formatMission` writes a document as CR LF text,
 * `parseMission` reads such text back into a document, and `finishLoadedMission` runs the steps
 * after reading that fix ids, classes, heights and the path. The fixture installs a fake catalog
 * with marker, person, truck and bunker records, a weapon list, a terrain whose height the tests
 * set, and page hooks that record map tile placement. The helpers `linesOf`, `section` and
 * `contains` cut written text into lines so tests can check parts of a file. `saveMission` and
 * `loadMission` are tested at the end through real files in a sandbox, and they report failures
 * through platform messages.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mission/mis_format.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"

namespace kav::mission {
namespace {

using test::FakeCatalog;
using test::FakePageHooks;
using test::FakePlatform;
using test::FakeTerrain;
using test::FakeWeapons;

// Type ids with fake catalog records. `kBunker`'s record has an empty graphic.
constexpr int kPerson = 1000;
constexpr int kTruck = 2000;
constexpr int kBunker = 5005;

// `tm_year` counts from 1900 and `tm_mon` from 0, so month 6 shows as 7 in the header. The minute
// is 5 so the header's blank padding shows.
std::tm savedAt() {
  std::tm t{};
  t.tm_year = 124; // 2024
  t.tm_mon = 6;    // July
  t.tm_mday = 3;
  t.tm_hour = 14;
  t.tm_min = 5;
  return t;
}

// Adds CR LF after every line, the last one included. An empty vector gives an empty string.
std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The lines of a text (CR LF or LF ends), for looking at parts of a file.
std::vector<std::string> linesOf(std::string_view text) {
  // A final newline adds no empty line, but an empty line between two newlines is kept. The last
  // piece is kept even without a newline.
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.emplace_back(l);
    pos = end + 1;
  }
  return lines;
}

// The lines of the section that `header` opens, up to and with its end line.
std::vector<std::string> section(std::string_view text, std::string_view header) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : linesOf(text)) {
    if (l == header) in = true;
    if (!in) continue;
    out.push_back(l);
    if (l.rfind("end", 0) == 0) break;
  }
  return out;
}

bool contains(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A general information section with the counts, then `body`.
std::string withCounts(int items, int events, std::string_view body) {
  return "begin general_information\n  num_items " + std::to_string(items) + "\n  num_events " +
         std::to_string(events) + "\nend general_information\n\n" + std::string(body);
}

// Weapons are numbered from 1 in the order they are added, as the availability indices 1 to 4 in
// these tests show. WPN_HIDDEN is added as not selectable.
class MisFormatTest : public ::testing::Test {
 protected:
  MisFormatTest() {
    catalog.add(kTypeWaypoint, kClassMarker);
    catalog.setNames(kTypeWaypoint, "Waypoint", "waypt");
    catalog.add(kTypeAreaTrigger, kClassMarker);
    catalog.setNames(kTypeAreaTrigger, "Area Point");
    catalog.add(kTypeTeleportTarget, kClassMarker);
    catalog.setNames(kTypeTeleportTarget, "Teleport Target");
    catalog.add(kPerson, kClassPerson, kCatalogGood);
    catalog.setNames(kPerson, "Rifleman", "soldier1long");
    catalog.add(kTruck, kClassVehicle, kCatalogEvil);
    catalog.setNames(kTruck, "Truck", "truck");
    catalog.add(kBunker, kClassBuilding);
    catalog.setNames(kBunker, "Bunker", "", /*graphic=*/"");
    weapons.add("WPN_M4AUTO");
    weapons.add("WPN_colt45");
    weapons.add("WPN_HIDDEN", false);
    weapons.add("WPN_AT4");
  }

  Item& item(int index) { return doc->items[static_cast<std::size_t>(index)]; }
  // Every write uses the same view and the same saved time, so two writes of one document can be
  // compared byte for byte.
  std::string write() { return formatMission(*doc, view, savedAt()); }
  // Parses `text` and runs the steps after reading; false on a syntax error.
  bool read(std::string_view text) {
    // The error is cleared so that a reason left by an earlier read cannot be mistaken for this
    // one.
    error = {};
    if (!parseMission(*doc, text, PageRole::Other, &readView, &error)) return false;
    // The name given here becomes the document's path, as the test of the after-reading steps
    // checks.
    finishLoadedMission(*doc, "mission.mis");
    return true;
  }

  FakePlatform platform;
  FakeCatalog catalog;
  FakeWeapons weapons;
  FakeTerrain terrain;
  FakePageHooks hooks;
  ScopedServices services{&catalog, &terrain, &hooks};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
  // `view` is what gets written, and `readView` receives what a read finds, so the two can be
  // compared.
  MisView view;
  MisView readView;
  MisError error;
};

TEST_F(MisFormatTest, WritesEveryLineFormatInItsPlace) {
  // Clears the descriptions a fresh document gives waypoints 123 to 127, so they add no sections
  // to the expected text.
  for (int n = 123; n <= 127; ++n) setText(doc->waypoints[n].description, "");
  GeneralInformation& g = doc->general;
  setText(g.name, "Golden Dawn");
  setText(g.designer, "Kav Team");
  setText(g.terrain, "hills");
  setText(g.sunset, "dawn");
  // The start time is written zero-padded to four digits, so 930 becomes "0930".
  g.start_time = 930;
  g.subgoals_win[0] = -3;
  g.win_scores[1] = 300;
  g.weapon_availability[2] = kWeaponAlwaysOff;
  g.weapon_availability[3] = kWeaponAlwaysOff; // not selectable: not written
  g.weapon_availability[4] = kWeaponArmoryOnly;
  // A newline in the briefing is written as "|".
  setText(g.briefing, "Go.\nNow");
  setText(doc->waypoints[4].description, "Patrol");
  doc->waypoints[4].color = 2;
  setText(doc->groups[5].description, "Alpha");
  doc->groups[5].commander = 7;
  doc->groups[5].color = 3;
  Event e{};
  setText(e.name, "Start");
  e.delay_value = 5;
  e.trigger_count = 1;
  // Trigger rows are written in their stored order.
  e.triggers[0] = {1, 2, 3, 4, 5, 6, 7, 8};
  e.action_count = 1;
  // The third value of an action row (index 2) is written seventh, so this row comes out as "10 11
  // 13 14 15 16 12 17".
  e.actions[0] = {10, 11, 12, 13, 14, 15, 16, 17};
  doc->appendEvent(e);
  // New items get ids 1 and 2 in order of adding.
  doc->addItem(kPerson, 65536, 131072, 0);
  const int wp = doc->addItem(kTypeWaypoint, 0, 0, 65536);
  item(wp).waypoint_id = 4;
  item(wp).wpnumber = 1;
  item(wp).facing[0] = 90;
  item(wp).height_lock = 1;
  // The ground is 655360 everywhere. The height-locked waypoint at 65536 is written at 65536 +
  // 655360 = 720896, and so is its extra_bheight.
  terrain.height = [](std::int32_t, std::int32_t) { return 655360; };
  // The view is x, y, z and zoom. The zoom is written with six decimals.
  view = {1, -2, 3, 0.001f};

  // The values both new items carry, written in this order. Keys at other default values are left
  // out of the file.
  const std::vector<std::string> itemDefaults = {
      "  wpdistance 10",    "  obliqueness 15",         "  waccuracy1 100",
      "  waccuracy2 100",   "  perception2 100",        "  perfectionist2 100",
      "  crouchtimer 3",    "  shoottimer 5",           "  attention 30",
      "  advancetimer 10",  "  max_attack_distance 16", "  edistances 16 320",
      "  extra_mlink \"\"", "  extra_val1 0",           "  extra_val2 0",
      "  extra_val3 0",     "  extra_val4 0",           "  extra_val5 0",
      "  extra_valmode 0"};
  // Groups 1 and 2 are written with the descriptions a reset gives them. The default weapons leave
  // out WPN_HIDDEN, and the availability list leaves out index 3 because that weapon is not
  // selectable. The group keys are written as color before commander.
  std::vector<std::string> expected = {
      "// mission metafile, saved on 7/3/2024, 14: 5",
      "",
      "",
      "begin general_information",
      "  file_version 2",
      "  name \"Golden Dawn\"",
      "  designer \"Kav Team\"",
      "  terrain hills",
      "  cnv_file ",
      "  tt_file ",
      "  terrain_color 0",
      "  attrib 0",
      "  visible_if 0",
      "  notvisible_if 0",
      "  arty 0",
      "  water_level 0",
      "  water_color 0",
      "  murk 0",
      "  fog_level 0",
      "  fog_color 0",
      "  weather_type 0",
      "  lowest_elev 0",
      "  num_items 2",
      "  num_events 1",
      "  sunset dawn",
      "  start_time 0930",
      "  minutes_per_day 1440",
      "  viewx 1",
      "  viewy -2",
      "  viewz 3",
      "  viewzoom 0.001000",
      "  gen_def_val1 0",
      "  gen_def_val2 0",
      "  gen_def_val3 0",
      "  gen_def_val4 0",
      "  hardwin 0",
      "  hardlose 0",
      "  subgoals_win -3 0 0 0 0 0 0 0",
      "  subgoals_lose 0 0 0 0 0 0 0 0",
      "  win_scores 0 300 0 0 0 0 0 0",
      "  lose_scores 0 0 0 0 0 0 0 0",
      "  terrain_tile_tga ",
      "  wind 0 0",
      "  wp_names_blue 0 0 0 0 0 0 0 0",
      "  wp_names_red 0 0 0 0 0 0 0 0",
      "  player_type 0",
      "  max_saves 3",
      "  map_zoom 0.50",
      "  bonus_expiration 10",
      "  default_primary   WPN_M4AUTO",
      "  default_secondary WPN_colt45",
      "  default_accessory WPN_AT4",
      "end general_information",
      "",
      "begin weapon_availability",
      "",
      "  WPN_M4AUTO          ALWAYS_ON",
      "  WPN_colt45          ALWAYS_OFF",
      "  WPN_AT4             ARMORY_ONLY",
      "end weapon_availability",
      "",
      "begin briefing",
      "",
      "  brief \"Go.|Now\"",
      "endbriefing",
      "",
      "begin waypoint 4",
      "  description \"Patrol\"",
      "  color 2",
      "end waypoint",
      "",
      "begin group 1",
      "  description \"All Players\"",
      "end group",
      "",
      "begin group 2",
      "  description \"Group 2\"",
      "end group",
      "",
      "begin group 5",
      "  description \"Alpha\"",
      "  color 3",
      "  commander 7",
      "end group",
      "",
      "begin event 0",
      "  name \"Start\"",
      "  delay_value 5",
      "  begin triggers 1",
      "    1 2 3 4 5 6 7 8",
      "  end triggers",
      "  begin actions 1",
      "    10 11 13 14 15 16 12 17",
      "  end actions",
      "end event",
      "",
      "begin item 0",
      "  type_id 1000",
      "  name \"Rifleman\"",
      "  iai_name \"soldier1\"",
      "  ai_textfile \"\"",
      "  id 1",
      "  position 65536 131072 0",
      "  team 1",
  };
  expected.insert(expected.end(), itemDefaults.begin(), itemDefaults.end());
  const std::vector<std::string> rest = {
      "  extra_bheight 0",
      "  gen_string \"null\"",
      "end item",
      "",
      "begin item 1",
      "  type_id 6005",
      "  name \"Waypoint\"",
      "  iai_name \"waypt\"",
      "  ai_textfile \"\"",
      "  id 2",
      "  position 0 0 720896", // height-locked: the ground height added
      "  facing 90 0 0",
      "  waypoint_id 4",
      "  wpnumber 1",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  expected.insert(expected.end(), itemDefaults.begin(), itemDefaults.end());
  const std::vector<std::string> tail = {
      "  extra_bheight 720896", "  gen_string \"null\"", "  height_lock 1", "end item", "",
  };
  expected.insert(expected.end(), tail.begin(), tail.end());

  // The whole file is compared, CR LF ends included.
  EXPECT_EQ(write(), crlf(expected));
  // Heights went back: the document still holds heights above the ground.
  EXPECT_EQ(item(wp).position[2], 65536);
  EXPECT_EQ(item(wp).extra_bheight, 65536);
}

// The minute is padded with a blank to two places, and 10 and above fills both places.
TEST_F(MisFormatTest, HeaderMinuteIsBlankPadded) {
  struct Case {
    int minute;
    const char* header;
  } cases[] = {{0, "// mission metafile, saved on 7/3/2024, 14: 0"},
               {9, "// mission metafile, saved on 7/3/2024, 14: 9"},
               {10, "// mission metafile, saved on 7/3/2024, 14:10"}};
  for (const Case& c : cases) {
    std::tm t = savedAt();
    t.tm_min = c.minute;
    EXPECT_EQ(linesOf(formatMission(*doc, view, t))[0], c.header);
  }
}

// Every field is set away from its default and then saved, read, and saved again. The document
// must come back equal, and the second save must match the first byte for byte.
TEST_F(MisFormatTest, ReadsBackEveryFieldTheWriterWrites) {
  GeneralInformation& g = doc->general;
  setText(g.name, "All fields");
  setText(g.designer, "Designer");
  setText(g.terrain, "ridge");
  setText(g.cnv_file, "cnv.cnv");
  setText(g.tt_file, "tt.tt");
  setText(g.sunset, "dusk");
  setText(g.terrain_tile_tga, "tiles");
  setText(g.default_primary, "WPN_AT4");
  // A rising count gives each field a different value, so two keys swapped in the writer or the
  // reader would show up.
  int v = 1;
  for (std::int32_t* f : {&g.terrain_color, &g.attrib, &g.visible_if, &g.notvisible_if, &g.arty,
                          &g.water_level, &g.water_color, &g.murk, &g.fog_level, &g.fog_color,
                          &g.weather_type, &g.lowest_elev, &g.start_time, &g.minutes_per_day,
                          &g.max_saves, &g.bonus_expiration, &g.wind[0], &g.wind[1]})
    *f = v++;
  for (int i = 0; i < 4; ++i) g.gen_def_val[i] = 40 + i;
  for (int i = 0; i < 8; ++i) {
    g.subgoals_win[i] = static_cast<std::int8_t>(i - 4);
    g.subgoals_lose[i] = static_cast<std::int8_t>(i + 1);
    g.win_scores[i] = static_cast<std::int16_t>(-100 * i);
    g.lose_scores[i] = static_cast<std::int16_t>(7 * i);
    g.wp_names_blue[i] = 10 + i;
    g.wp_names_red[i] = 20 + i;
  }
  g.hardwin = -1;
  g.hardlose = 2;
  g.player_type = 3;
  g.map_zoom = 0.75f;
  g.weapon_availability[1] = kWeaponArmoryOnly;
  g.weapon_availability[4] = kWeaponAlwaysOff;
  setText(g.briefing, "Line one\nLine two");
  setText(doc->area_triggers[7].description, "Gate");
  doc->area_triggers[7].color = 4;
  doc->area_triggers[7].attrib = 1;
  setText(doc->waypoints[200].description, "Loop");
  doc->waypoints[200].attrib = 1;
  setText(doc->teleport_targets[3].description, "Beach");
  setText(doc->wav_lists[0].description, "Radio");
  setText(doc->wav_lists[0].file_name, "radio.wav");
  setText(doc->layers[31].description, "Top");
  doc->layers[31].color = 9;
  Event e{};
  setText(e.name, "Go");
  e.attrib = 1;
  e.reset_value = 2;
  e.delay_value = 3;
  e.trigger_count = 2;
  // Only the second trigger row is set. The first stays all zero and must still come back, because
  // the trigger count is 2.
  e.triggers[1] = {-1, 3, 0, 1, 0, 0, 0, 9};
  e.action_count = 1;
  e.actions[0] = {0, 34, 5, 0, 0, 0, 0, 1};
  doc->appendEvent(e);
  // An event with nothing set must still come back, so the event count reads 2.
  doc->appendEvent(Event{});

  const int i = doc->addItem(kPerson, 0x12345, -0x6789A, 0x10000);
  Item& it = item(i);
  int n = 3;
  // Distinct values from 3 upward for every 32-bit item field, in the same order as the list.
  for (std::int32_t* f : {&it.map_symbol,      &it.name_index,
                          &it.bmsi_attributes, &it.nolessthan,
                          &it.nomorethan,      &it.weapon_type,
                          &it.sweapon_type,    &it.group_id,
                          &it.group_rel,       &it.waypoint_id,
                          &it.wpnumber,        &it.wpdistance,
                          &it.wp_adv_trigger,  &it.ttoolindex,
                          &it.attributes,      &it.layer,
                          &it.alert_state,     &it.obliqueness,
                          &it.waccuracy1,      &it.waccuracy2,
                          &it.perception2,     &it.perfectionist2,
                          &it.movetimer,       &it.crouchtimer,
                          &it.shoottimer,      &it.attention,
                          &it.advancetimer,    &it.max_attack_distance,
                          &it.edistances[0],   &it.edistances[1],
                          &it.extra_val[0],    &it.extra_val[1],
                          &it.extra_val[2],    &it.extra_val[3],
                          &it.extra_val[4],    &it.extra_valmode,
                          &it.extra_bheight,   &it.mission_critical,
                          &it.next_ssn,        &it.lfp_group,
                          &it.color_override,  &it.team,
                          &it.facing[0],       &it.facing[2],
                          &it.facing[3]})
    *f = n++;
  // This is lower than waccuracy2, so the writer's lowering of waccuracy1 leaves it as it is.
  it.waccuracy1 = 5; // below waccuracy2, kept
  // The 8-bit fields take negative values, continuing the count past the 32-bit fields.
  for (std::int8_t* f :
       {&it.team_budget, &it.grenades, &it.wpgoal[0], &it.wpgoal[1], &it.wpgoal[2], &it.wpgoal[3],
        &it.blink_group_a, &it.blink_group_b, &it.blink_parent_a, &it.blink_parent_b})
    *f = static_cast<std::int8_t>(-(n++));
  setText(it.ai_textfile, "ai_file");
  setText(it.extra_mlink, "mlink");
  setText(it.gen_string, "general text");
  setText(it.name, "Rifleman");
  // The truck is given no name. After the read it carries its catalog name, so the expected copy
  // gets "Truck".
  doc->addItem(kTruck, 1, 2, 3);

  // The snapshots are taken after the first write, because writing can change the document, for
  // example by lowering waccuracy1.
  const std::string first = write();
  GeneralInformation generalBefore = doc->general;
  const Item personBefore = item(0);
  Item truckBefore = item(1);
  setText(truckBefore.name, "Truck");
  const Event eventBefore = doc->events[0];
  const auto areaBefore = doc->area_triggers[7];
  const auto waypointBefore = doc->waypoints[200];

  ASSERT_TRUE(read(first)) << error.reason;
  EXPECT_EQ(readView.x, view.x);
  // The after-reading steps set the path, so the expected copy gets the same path.
  setText(generalBefore.path, "mission.mis");
  EXPECT_TRUE(doc->general == generalBefore);
  EXPECT_TRUE(item(0) == personBefore);
  EXPECT_TRUE(item(1) == truckBefore);
  EXPECT_TRUE(doc->events[0] == eventBefore);
  EXPECT_EQ(doc->eventCount(), 2);
  EXPECT_EQ(textOf(doc->area_triggers[7].description), textOf(areaBefore.description));
  EXPECT_EQ(doc->area_triggers[7].color, areaBefore.color);
  EXPECT_EQ(doc->area_triggers[7].attrib, areaBefore.attrib);
  EXPECT_TRUE(doc->waypoints[200] == waypointBefore);
  EXPECT_EQ(textOf(doc->teleport_targets[3].description), "Beach");
  EXPECT_EQ(textOf(doc->wav_lists[0].file_name), "radio.wav");
  EXPECT_EQ(doc->layers[31].color, 9);
  // And the second save is the first, byte for byte.
  EXPECT_EQ(write(), first);
}

TEST_F(MisFormatTest, BriefingRoundTrips) {
  struct Case {
    std::string briefing;
    std::vector<std::string> lines; // the brief lines written
    std::string readBack;
  };
  // The first briefing is 250 characters. Its newline is written as "|" and counts toward a chunk,
  // so the chunks are a (100), "|" plus b (100) and c (50). Reading joins the chunks without
  // adding anything between them.
  const std::string a(100, 'a'), b(99, 'b'), c(50, 'c');
  // The reader drops each chunk from the ";" onward, so the first chunk reads back as "Move out"
  // and the next adds "next".
  const std::string chunk = "Move out; then wait";
  const Case cases[] = {
      // 250 characters: chunks of 100, 100 and 50, the newline kept.
      {a + "\n" + b + c,
       {"  brief \"" + a + "\"", "  brief \"|" + b + "\"", "  brief \"" + c + "\""},
       a + "\n" + b + c},
      // ";" ends what the reader sees of that chunk.
      {chunk + std::string(100 - chunk.size(), '.') + "next",
       {"  brief \"" + chunk + std::string(100 - chunk.size(), '.') + "\"", "  brief \"next\""},
       "Move outnext"},
  };
  for (const Case& k : cases) {
    setText(doc->general.briefing, k.briefing);
    const std::string text = write();
    std::vector<std::string> briefs;
    for (const std::string& l : section(text, "begin briefing"))
      if (l.rfind("  brief", 0) == 0) briefs.push_back(l);
    EXPECT_EQ(briefs, k.lines);
    ASSERT_TRUE(read(text)) << error.reason;
    EXPECT_EQ(textOf(doc->general.briefing), k.readBack);
  }
  // No briefing, no section.
  setText(doc->general.briefing, "");
  // An empty briefing writes no briefing section at all.
  EXPECT_EQ(write().find("begin briefing"), std::string::npos);
}

// An area trigger section is written when its trigger has a description or is used by an item.
// Layer and wav_list sections follow the same rule.
TEST_F(MisFormatTest, ListSectionsAreWrittenWhenInUse) {
  setText(doc->area_triggers[3].description, "Described, no points");
  // The item's wpnumber of 9 marks area trigger 9 as used, so it is written with an empty
  // description.
  const int p = doc->addItem(kTypeAreaTrigger, 0, 0, 0);
  item(p).wpnumber = 9; // a point, no description
  doc->area_triggers[9].attrib = 2;
  const int t = doc->addItem(kTypeTeleportTarget, 0, 0, 0);
  item(t).wpnumber = 12;
  setText(doc->layers[0].description, "Ground");
  setText(doc->wav_lists[5].file_name, "only_a_file.wav");

  const std::string text = write();
  EXPECT_EQ(section(text, "begin areatrig 3"),
            (std::vector<std::string>{"begin areatrig 3", "  description \"Described, no points\"",
                                      "end areatrig"}));
  EXPECT_EQ(section(text, "begin areatrig 9"),
            (std::vector<std::string>{"begin areatrig 9", "  description \"\"", "  attrib 2",
                                      "end areatrig"}));
  EXPECT_EQ(text.find("begin areatrig 4"), std::string::npos); // neither described nor used
  EXPECT_FALSE(section(text, "begin teleport_target 12").empty());
  // The layer colour is written quoted, as 16, though the test never sets it.
  EXPECT_EQ(section(text, "begin layer 0"),
            (std::vector<std::string>{"begin layer 0", "  description \"Ground\"", "  color \"16\"",
                                      "end layer"}));
  EXPECT_EQ(section(text, "begin wav_list 5"),
            (std::vector<std::string>{"begin wav_list 5", "  description \"\"",
                                      "  file_name \"only_a_file.wav\"", "end wav_list"}));
  EXPECT_EQ(text.find("begin layer 1"), std::string::npos);
}

// Facing, team, wpdistance, advancetimer, max_attack_distance and edistances are left out at these
// values.
TEST_F(MisFormatTest, ItemKeysWrittenOnlyAwayFromTheirDefaults) {
  const int i = doc->addItem(kPerson, 0, 0, 0);
  Item& it = item(i);
  // facing[1] is never written. With facings 0, 2 and 3 all zero, no facing line is written.
  it.facing[1] = 45; // the paste's random heading is not saved
  it.wpdistance = -1;
  it.wp_adv_trigger = 3;
  it.advancetimer = -1;
  it.max_attack_distance = -5;
  it.edistances[0] = it.edistances[1] = 0;
  it.waccuracy1 = 90;
  it.waccuracy2 = 80;
  it.team = 0;
  const auto lines = section(write(), "begin item 0");
  for (const char* absent : {"  facing", "  team", "  wpdistance", "  advancetimer",
                             "  max_attack_distance", "  edistances"})
    for (const std::string& l : lines) EXPECT_NE(l.rfind(absent, 0), 0u) << l;
  EXPECT_TRUE(contains(lines, "  wp_adv_trigger 3"));
  // waccuracy1 is lowered to waccuracy2, in the file and in the document.
  EXPECT_TRUE(contains(lines, "  waccuracy1 80"));
  EXPECT_EQ(it.waccuracy1, 80);

  // Keys that were not written come back at the values a new item has, so wpdistance reads 10
  // again.
  ASSERT_TRUE(read(write()));
  EXPECT_EQ(item(0).facing[0], 0);
  EXPECT_EQ(item(0).facing[2], 0);
  EXPECT_EQ(item(0).facing[3], 0);
  EXPECT_EQ(item(0).wpdistance, 10); // the default comes back for what was not written
  EXPECT_EQ(item(0).wp_adv_trigger, 3);
  EXPECT_EQ(item(0).waccuracy1, 80);
}

// Type 1 is written as a ruler and types 7 and 8 as map tiles. On reading, a map tile is placed
// again through the page hooks.
TEST_F(MisFormatTest, RulersAndMapTilesKeepTheirNamesAndTilesArePlacedAgain) {
  for (int type : {1, 7, 8}) {
    Item r{};
    r.type_id = type;
    r.item_class = kClassUtility;
    // A map tile keeps only the high 16 bits of its x and y, so 0x30008000 reads back as
    // 0x30000000 and 0x0002FFFF as 0x00020000.
    r.position[0] = 0x30008000; // a fraction part, which a tile loses
    r.position[1] = 0x0002FFFF;
    r.extra_val[0] = 0x1FF;
    r.layer = 0x10003;
    r.wpdistance = -1;
    r.wp_adv_trigger = -1;
    doc->addCopiedItem(r, false);
  }
  const std::string text = write();
  EXPECT_TRUE(contains(section(text, "begin item 0"), "  name \"Ruler\""));
  EXPECT_TRUE(contains(section(text, "begin item 1"), "  name \"MapTile\""));
  EXPECT_TRUE(contains(section(text, "begin item 1"), "  iai_name \"\""));

  // Only one tile fits the table, so the type 8 tile is dropped on reading and the item count
  // falls to 2.
  hooks.tileCapacity = 1; // the second tile finds the table full and is dropped
  ASSERT_TRUE(read(text));
  ASSERT_EQ(doc->itemCount(), 2);
  EXPECT_TRUE(item(0).isRuler());
  EXPECT_EQ(item(0).position[0], 0x30008000); // rulers keep their position
  ASSERT_TRUE(item(1).isMapTile());
  EXPECT_EQ(item(1).type_id, 7);
  EXPECT_EQ(item(1).position[0], 0x30000000);
  EXPECT_EQ(item(1).position[1], 0x00020000);
  EXPECT_EQ(item(1).extra_val[1], 0); // the handle
  ASSERT_EQ(hooks.placed.size(), 1u);
  // The picture number is type_id minus kFirstMapTileType, so type 7 gives 4. The code is the low
  // 8 bits of extra_val[0] (0x1FF gives 0xFF), and the layer is the low part of 0x10003, which is
  // 3.
  EXPECT_EQ(hooks.placed[0].picture, 4);
  EXPECT_EQ(hooks.placed[0].code, 0xFF);
  EXPECT_EQ(hooks.placed[0].layer, 3);
  EXPECT_EQ(doc->items[2].type_id, 0); // the freed slot is clear
}

// Sections may fill slots far beyond the counts; a file that fails half-way
// leaves them, and the next reset must still clear them.
TEST_F(MisFormatTest, SlotsAHalfReadFileFilledAreClearedByTheNextReset) {
  // The counts say one item and one event, yet sections 4000 and 700 are filled first. Then the
  // unknown key "flavour" makes the read fail.
  const std::string text = withCounts(1, 1, R"(
begin item 4000
  type_id 1000
  id 9
end item
begin event 700
  name "far"
end event
begin item 0
  flavour 1
end item
)");
  EXPECT_FALSE(read(text));
  // The failed read leaves item 4000 as it read it, far beyond the count.
  ASSERT_EQ(item(4000).type_id, kPerson); // what was read up to the error
  // The reset must clear the whole table, not only the counted slots.
  doc->reset(PageRole::Other);
  const Item empty{};
  EXPECT_EQ(std::memcmp(&item(4000), &empty, sizeof empty), 0);
  EXPECT_TRUE(textEmpty(doc->events[700].name));
}

// A map tile the page cannot place is still part of the mission: only a full
// tile table drops one. The others stay unplaced (extra_val2 -1) and are
// written back as they were read.
TEST_F(MisFormatTest, MapTilesThePageCannotPlaceAreKept) {
  // A tile is placed only with a tile manager and a picture below 256. Only a table with no room
  // drops the tile.
  const struct {
    const char* what;
    int typeId;
    bool tileManager;
    int capacity;
    bool kept;
  } cases[] = {
      {"no tile manager (terrain without a tile set)", 7, false, 1 << 30, true},
      {"picture 255, the last a record can name", 258, true, 1 << 30, true},
      {"picture 256, beyond what a record can name", 259, true, 1 << 30, true},
      {"picture 297", 300, true, 1 << 30, true},
      {"a full tile table", 7, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // extra_val2 is 17 in the file, but after reading it holds the placement handle, or -1 when
    // the tile was not placed.
    const std::string text = withCounts(2, 0, R"(
begin item 0
  type_id )" + std::to_string(c.typeId) + R"(
  name "MapTile"
  id 4
  position 196608 131072 0
  extra_val1 2
  extra_val2 17
  layer 1
end item
begin item 1
  type_id 1000
  id 5
end item
)");
    hooks.hasTileManager = c.tileManager;
    hooks.tileCapacity = c.capacity;
    hooks.placed.clear();
    // The handle count restarts, so the one tile placed in each case gets handle 0.
    hooks.nextHandle = 0;
    ASSERT_TRUE(read(text)) << error.reason;
    if (!c.kept) {
      ASSERT_EQ(doc->itemCount(), 1);
      EXPECT_EQ(item(0).type_id, kPerson);
      continue;
    }
    ASSERT_EQ(doc->itemCount(), 2);
    ASSERT_TRUE(item(0).isMapTile());
    EXPECT_EQ(item(0).type_id, c.typeId);
    // For example, type 258 gives picture 255 and is placed, while 259 gives 256 and is not.
    const bool placed = c.tileManager && c.typeId - kFirstMapTileType < 256;
    EXPECT_EQ(item(0).extra_val[1], placed ? 0 : -1);
    EXPECT_EQ(hooks.placed.size(), placed ? 1u : 0u);

    // Saved and read again, it is the same item.
    const std::vector<std::string> written = section(write(), "begin item 0");
    EXPECT_TRUE(contains(written, "  type_id " + std::to_string(c.typeId)));
    EXPECT_TRUE(contains(written, "  position 196608 131072 0"));
    EXPECT_TRUE(contains(written, "  layer 1"));
    EXPECT_TRUE(contains(written, "  extra_val1 2"));
  }
}

TEST_F(MisFormatTest, StepsAfterReadingFixIdsClassesAndHeights) {
  // The ground height is twice x. Item 0 at x 100 stands on 200, so its absolute height of 1000
  // becomes 800 above the ground. Item 1 is not height-locked and keeps 50.
  terrain.height = [](std::int32_t x, std::int32_t) { return x * 2; };
  const std::string text = withCounts(3, 0, R"(
begin item 0
  type_id 2000
  id 7
  position 100 0 1000
  extra_bheight 1000
  height_lock 1
  waccuracy1 95
  waccuracy2 60
end item
begin item 1
  type_id 1000
  position 5 0 50
  extra_bheight 50
end item
begin item 2
  type_id 4242
end item
)");
  // waccuracy1 of 95 above waccuracy2 of 60 is lowered to 60. Items 1 and 2 have no id and get 8
  // and 9 after the largest id, 7. Type 4242 has no record, so its class stays 0.
  ASSERT_TRUE(read(text)) << error.reason;
  EXPECT_EQ(item(0).item_class, kClassVehicle);
  EXPECT_EQ(item(0).catalog_index, catalog.indexOfId(kTruck));
  EXPECT_EQ(item(0).waccuracy1, 60);
  // Absolute heights of height-locked items become heights above the ground.
  EXPECT_EQ(item(0).position[2], 800);
  EXPECT_EQ(item(0).extra_bheight, 800);
  EXPECT_EQ(item(1).position[2], 50);
  // Items without an id count on from the largest.
  EXPECT_EQ(item(1).id, 8);
  EXPECT_EQ(item(2).id, 9);
  EXPECT_EQ(item(2).item_class, 0); // no record
  EXPECT_EQ(textOf(doc->general.path), "mission.mis");
}

TEST_F(MisFormatTest, ItemsWithoutIdsTakeTheSmallestFreeOnesAtTheTopOfTheRange) {
  // A full table of items without ids but one that holds the largest number.
  const std::string text = withCounts(kMaxItems, 0, R"(
begin item 1
  id 2147483647
end item
begin item 3
  id 2
end item
)");
  ASSERT_TRUE(read(text)) << error.reason;
  EXPECT_EQ(item(0).id, 1);
  EXPECT_EQ(item(1).id, 2147483647);
  EXPECT_EQ(item(2).id, 3);
  EXPECT_EQ(item(3).id, 2);
  EXPECT_EQ(item(4).id, 4);
  EXPECT_EQ(item(kMaxItems - 1).id, kMaxItems - 1);
}

// An unknown type id is replaced by the record whose name matches, ignoring case. A record with an
// empty graphic, such as Bunker's, is not matched, and without a match the id stays 106005.
TEST_F(MisFormatTest, UnknownTypesAreResolvedByName) {
  struct Case {
    const char* name;
    int typeId;
  } cases[] = {{"truck", kTruck},            // a record with a graphic, any case
               {"Bunker", 106005},           // a record without a graphic does not count
               {"Nothing like it", 106005}}; // no record
  for (const Case& c : cases) {
    const std::string text = withCounts(
        1, 0, "begin item 0\n  type_id 106005\n  name \"" + std::string(c.name) + "\"\nend item\n");
    ASSERT_TRUE(read(text)) << error.reason;
    EXPECT_EQ(item(0).type_id, c.typeId) << c.name;
  }
  // An unresolved type keeps its name in the file for a later catalog.
  EXPECT_TRUE(contains(section(write(), "begin item 0"), "  name \"Nothing like it\""));
}

// Keys and section words are read in any case. alignment fills team; perception, perfectionist,
// blink_group and blink_parent fill the field with the 2 or _a suffix; bumper and name_override
// are cut to three characters. Two facing values fill facing[0] and facing[2], and a position may
// be separated by commas.
TEST_F(MisFormatTest, AliasesOlderAndIgnoredKeys) {
  const std::string text = withCounts(2, 0, R"(
BEGIN Item 0
  TYPE_ID 1000
  alignment 2
  perception 11
  perfectionist 12
  blink_group 13
  blink_parent 14
  iai_name "ignored"
  ai_name x
  fov 90
  value 5
  loadoutfile heavy
  bumper ABCDEFG
  name_override WXYZ
  camo_type 1
  speed 2
  ai 3
  advance 4
  formation 5
  icon_value 6
  ammo_50_cal 7
  ammo_tow 8
  ammo_stinger 9
  ammo_grenade 10
  delay 11
  smoke_time 12
  facing 45 10
  position 1,2,3
End item
begin item 1
  type_id 6005
  movetimer 77
end item
begin waypoint 3
  noloop 1
  speed 9
end waypoint
)");
  ASSERT_TRUE(read(text)) << error.reason;
  const Item& it = item(0);
  EXPECT_EQ(it.team, 2);
  EXPECT_EQ(it.perception2, 11);
  EXPECT_EQ(it.perfectionist2, 12);
  EXPECT_EQ(it.blink_group_a, 13);
  EXPECT_EQ(it.blink_parent_a, 14);
  EXPECT_EQ(textOf(it.loadoutfile), "heavy");
  EXPECT_EQ(textOf(it.bumper), "ABC");
  EXPECT_EQ(textOf(it.name_override), "WXY");
  EXPECT_EQ(it.camo_type + it.speed + it.ai + it.advance + it.formation + it.icon_value, 21);
  EXPECT_EQ(it.ammo_50_cal + it.ammo_tow + it.ammo_stinger + it.ammo_grenade, 34);
  EXPECT_EQ(it.delay, 11);
  EXPECT_EQ(it.smoke_time, 12);
  EXPECT_EQ(it.facing[0], 45); // two values: heading and pitch
  EXPECT_EQ(it.facing[2], 10);
  EXPECT_EQ(it.position[1], 2);
  // A file before version 2 kept something else under movetimer for waypoints.
  EXPECT_EQ(item(1).movetimer, 0);
  // A waypoint's noloop sets its attrib to 1.
  EXPECT_EQ(doc->waypoints[3].attrib, 1);

  // With file_version 2 the waypoint item keeps its movetimer.
  ASSERT_TRUE(
      read("begin general_information\n file_version 2\n num_items 1\nend general_information\n"
           "begin item 0\n type_id 6005\n movetimer 77\nend item\n"));
  EXPECT_EQ(item(0).movetimer, 77);
}

TEST_F(MisFormatTest, GeneralInformationValues) {
  // Parsed without the after-reading steps. The terrain loses its ".trn", the sunset loses only
  // its last extension, and an empty loadoutfile becomes "default". Short lists fill their first
  // entries and leave the rest at 0. A number with trailing letters reads its digits ("12abc"
  // gives 12), and a word with no digits reads 0. Unknown keys are skipped.
  const std::string text = R"(
begin general_information
  terrain desert.trn
  sunset night.env.bak
  terrain_tile_tga set1
  loadoutfile
  tank_loadout 3
  time_limit 600
  mapkey_circle 1
  attribA 7
  unheard_of_key 5
  wp_names_blue 1 2 3
  subgoals_win 1 2
  wind 4
  max_saves 12abc
  murk abc
  viewzoom 0.5
  map_zoom 1.25
end general_information
)";
  ASSERT_TRUE(parseMission(*doc, text, PageRole::Other, &readView, &error)) << error.reason;
  const GeneralInformation& g = doc->general;
  EXPECT_EQ(textOf(g.terrain), "desert");
  EXPECT_EQ(textOf(g.sunset), "night.env");
  EXPECT_EQ(textOf(g.terrain_tile_tga), "set1");
  EXPECT_EQ(textOf(g.loadoutfile), "default");
  EXPECT_EQ(g.tank_loadout, 3);
  EXPECT_EQ(g.time_limit, 600);
  EXPECT_EQ(g.wp_names_blue[2], 3);
  EXPECT_EQ(g.wp_names_blue[3], 0);
  EXPECT_EQ(g.subgoals_win[1], 2);
  EXPECT_EQ(g.subgoals_win[2], 0);
  EXPECT_EQ(g.wind[0], 4);
  EXPECT_EQ(g.max_saves, 12);
  EXPECT_EQ(g.murk, 0);
  EXPECT_FLOAT_EQ(readView.zoom, 0.5f);
  EXPECT_FLOAT_EQ(g.map_zoom, 1.25f);
}

TEST_F(MisFormatTest, SyntaxErrors) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  } cases[] = {
      {"item section 49152", "begin item 49152\nend item\n", 1},
      {"negative item section", "begin item -1\nend item\n", 1},
      {"unknown item key", "begin item 0\n  type_id 1000\n  flavour 3\nend item\n", 3},
      {"unknown waypoint key", "begin waypoint 1\n  commander 2\nend waypoint\n", 2},
      {"unknown group key", "begin group 1\n  noloop 2\nend group\n", 2},
      {"unknown event line", "begin event 0\n  begin things 2\nend event\n", 2},
      {"unknown section", "begin nonsense\nend nonsense\n", 1},
      {"key at the top level", "name \"x\"\n", 1},
      {"end at the top level", "end item\n", 1},
      {"file ends inside a section", "begin group 1\n  description \"x\"\n", 3},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(parseMission(*doc, c.text, PageRole::Other, &readView, &error)) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_FALSE(error.reason.empty()) << c.name;
  }
  // An unknown key in the general information is not an error.
  EXPECT_TRUE(parseMission(*doc,
                           "begin general_information\n  flavour 3\nend general_information\n",
                           PageRole::Other, &readView, &error));
}

TEST_F(MisFormatTest, InputBeyondTheLimitsIsCutOrSkipped) {
  std::string rows;
  for (int r = 0; r < 25; ++r) rows += "    " + std::to_string(r) + " 1 2 3 4 5 6 7\n";
  const std::string longText(300, 'x');
  // The name is cut to 63 characters, the trigger rows to 20, and gen_string to 35. Sections out
  // of range, such as event 5000, waypoints 0 and 256, group 64, layer 32, wav_list -1, areatrig
  // 100 and teleport_target 256, are skipped without an error. Item 3 lies beyond the count of 1
  // and is dropped.
  const std::string text =
      withCounts(1, 1,
                 "begin event 0\n  name \"" + longText + "\"\n  begin triggers 99\n" + rows +
                     "  end triggers\nend event\n"
                     "begin event 5000\n  name \"dropped\"\nend event\n"
                     "begin waypoint 0\n  description \"none\"\nend waypoint\n"
                     "begin waypoint 256\n  description \"x\"\nend waypoint\n"
                     "begin group 64\n  description \"x\"\nend group\n"
                     "begin layer 32\n  description \"x\"\nend layer\n"
                     "begin wav_list -1\n  description \"x\"\nend wav_list\n"
                     "begin areatrig 100\n  description \"x\"\nend areatrig\n"
                     "begin teleport_target 256\n  description \"x\"\n"
                     "end teleport_target\n"
                     "begin item 0\n  type_id 1000\n  gen_string \"" +
                     longText +
                     "\"\nend item\n"
                     "begin item 3\n  type_id 1000\nend item\n");
  ASSERT_TRUE(read(text)) << error.reason;
  const Event& e = doc->events[0];
  EXPECT_EQ(textOf(e.name), longText.substr(0, 63));
  EXPECT_EQ(e.trigger_count, 20);
  EXPECT_EQ(e.triggers[19][0], 19); // rows 20 and on are dropped
  EXPECT_EQ(textOf(item(0).gen_string), longText.substr(0, 35));
  EXPECT_EQ(textOf(doc->waypoints[0].description), "");
  // An item beyond the count is not part of the mission and leaves no trace.
  EXPECT_EQ(doc->itemCount(), 1);
  EXPECT_EQ(doc->items[3].type_id, 0);
  // A line longer than 699 characters is read up to there.
  ASSERT_TRUE(read(withCounts(0, 0,
                              "begin layer 2\n  description \"" + std::string(800, 'y') +
                                  "\"\n  color 5\nend layer\n")));
  EXPECT_EQ(textOf(doc->layers[2].description).size(), 255u);
  EXPECT_EQ(doc->layers[2].color, 5);
}

TEST_F(MisFormatTest, ActionRowsTakeTheirSubtypeFromTheSeventhValue) {
  // A trigger row of 7 values leaves the eighth at 0. In an action row the seventh value goes to
  // index 2, so a row of 6 values leaves both index 2 and index 7 at 0.
  const std::string text = withCounts(0, 1, R"(
begin event 0
  begin triggers 2
    1 2 3 4 5 6 7
    1 2 3 4 5 6 7 8
  end triggers
  begin actions 3
    10 11 13 14 15 16 12 17
    10 11 13 14 15 16 12
    10 11 13 14 15 16
  end actions
end event
)");
  ASSERT_TRUE(read(text)) << error.reason;
  const Event& e = doc->events[0];
  EXPECT_EQ(e.triggers[0], (Trigger{1, 2, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(e.triggers[1], (Trigger{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(e.actions[0], (Action{10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(e.actions[1], (Action{10, 11, 12, 13, 14, 15, 16, 0}));
  EXPECT_EQ(e.actions[2], (Action{10, 11, 0, 13, 14, 15, 16, 0}));
}

TEST_F(MisFormatTest, WindZonesAndWeaponAvailability) {
  // Wind section 1 empties the list, which drops section 2 read before it, and section 3 is added
  // after it. Weapon names and availability words are matched in any case. An unknown word such as
  // SOMETIMES leaves the entry unchanged, and an unknown weapon is ignored.
  const std::string text = R"(
begin wind 2
  name early
end wind
begin wind 1
  name "north wind"
  start 100
  stop 200
  heading 90
  speed 7
  gust 3
end wind
begin wind 3
  name south
end wind
begin weapon_availability
  wpn_colt45 ALWAYS_OFF
  WPN_AT4 armory_only
  WPN_M4AUTO SOMETIMES
  WPN_UNKNOWN ALWAYS_OFF
end weapon_availability
)";
  ASSERT_TRUE(read(text)) << error.reason;
  // Section 1 started the list again; section 3 was added to it.
  ASSERT_EQ(doc->wind_zones.size(), 2u);
  EXPECT_EQ(textOf(doc->wind_zones[0].name), "north wind");
  EXPECT_EQ(doc->wind_zones[0].start, 100);
  EXPECT_EQ(doc->wind_zones[0].stop, 200);
  EXPECT_EQ(doc->wind_zones[0].heading, 90);
  EXPECT_EQ(doc->wind_zones[0].speed, 7);
  EXPECT_EQ(textOf(doc->wind_zones[1].name), "south");
  EXPECT_EQ(doc->general.weapon_availability[2], kWeaponAlwaysOff);
  EXPECT_EQ(doc->general.weapon_availability[4], kWeaponArmoryOnly);
  EXPECT_EQ(doc->general.weapon_availability[1], kWeaponAlwaysOn); // unknown word: unchanged
  // Wind zones are never written.
  EXPECT_EQ(write().find("begin wind"), std::string::npos);
}

// A newline in a description is written as a space, so the text stays on its line and reads back
// with the space.
TEST_F(MisFormatTest, TextsWithLineBreaksStayOnTheirLine) {
  setText(doc->groups[3].description, "two\nlines");
  const std::string text = write();
  EXPECT_TRUE(contains(section(text, "begin group 3"), "  description \"two lines\""));
  ASSERT_TRUE(read(text)) << error.reason;
  EXPECT_EQ(textOf(doc->groups[3].description), "two lines");
}

// Map colours: their lines go right after weather_type, and their keys are
// offered to them before the reader sees them.
class MapColourHooks : public FakePageHooks {
 public:
  std::vector<std::string> offered;
  // Every general information key is offered here first. Returning true for keys that start with
  // "zel_" takes them, so the reader never sees them.
  bool readMapColourKey(MissionDocument&, std::string_view key, std::string_view value) override {
    offered.push_back(std::string(key) + "=" + std::string(value));
    return key.rfind("zel_", 0) == 0;
  }
  // Whatever this appends is written right after the weather_type line.
  void writeMapColourKeys(const MissionDocument&, std::string& out) override {
    out += "  zel_env_flags 1\r\n";
  }
};

TEST_F(MisFormatTest, MapColourKeysGoThroughTheirHooks) {
  MapColourHooks colours;
  // Only the hooks are installed. The catalog and terrain slots are null for this test.
  ScopedServices scope(nullptr, nullptr, &colours);
  const auto lines = section(write(), "begin general_information");
  const auto at = std::find(lines.begin(), lines.end(), "  weather_type 0");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "  zel_env_flags 1");
  // zel_env_sun is taken by the hook, and murk is offered and then read as usual. Item keys are
  // not offered, so zel_x is an unknown item key and the parse fails.
  ASSERT_TRUE(parseMission(*doc,
                           "begin general_information\n zel_env_sun 5\n murk 3\n"
                           "end general_information\nbegin item 0\n zel_x 1\nend item\n",
                           PageRole::Other, &readView, &error) == false);
  EXPECT_EQ(colours.offered, (std::vector<std::string>{"zel_env_sun=5", "murk=3"}));
  EXPECT_EQ(doc->general.murk, 3);
}

// --- files ---

class MisFileTest : public MisFormatTest {
 protected:
  // The tests below pass plain file names, such as "m1.mis", and rely on them being found inside
  // this sandbox.
  MisFileTest() { sandbox.enter(); }
  test::Sandbox sandbox;
};

TEST_F(MisFileTest, SaveAndLoadThroughFiles) {
  setText(doc->general.name, "On disk");
  doc->addItem(kPerson, 0, 0, 0);
  view = {5, 6, 7, 0.25f};
  ASSERT_TRUE(saveMission(*doc, "m1.mis", view));
  const std::string text = test::readFile(sandbox / "m1.mis");
  EXPECT_EQ(text.rfind("// mission metafile, saved on ", 0), 0u);
  // Only the file is left behind, no temporary one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.path()),
                          std::filesystem::directory_iterator()),
            1);

  MisView loaded;
  // The name is matched ignoring case, and the path is set to the name of the file actually found.
  ASSERT_TRUE(loadMission(*doc, "M1.MIS", PageRole::Other, &loaded)); // any case
  EXPECT_EQ(textOf(doc->general.name), "On disk");
  EXPECT_EQ(textOf(doc->general.path), "m1.mis"); // the file that was read
  EXPECT_EQ(loaded.x, 5);
  EXPECT_FLOAT_EQ(loaded.zoom, 0.25f);
  // One terrain load was asked for, with the empty terrain name the saved mission holds.
  EXPECT_EQ(hooks.loadedTerrains, std::vector<std::string>{""});
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(MisFileTest, FailedLoads) {
  setText(doc->general.name, "Current work");
  setText(doc->general.path, "current.mis");
  doc->addItem(kPerson, 0, 0, 0);
  // A file that cannot be read leaves the document reset: what it held was
  // given up for the open, and must not stay under its old name.
  EXPECT_FALSE(loadMission(*doc, "missing.mis", PageRole::Other));
  EXPECT_EQ(textOf(doc->general.name), "");
  EXPECT_EQ(textOf(doc->general.path), "");
  EXPECT_EQ(doc->itemCount(), 0);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Error parsing MIS file");
  EXPECT_EQ(platform.messages[0].caption, "ERROR");

  // A damaged one leaves it reset: nothing half-read remains to be saved.
  sandbox.write("bad.mis", "begin general_information\n name \"Half\"\nend general_information\n"
                           "begin item 0\n type_id 1000\n flavour 1\nend item\n");
  std::string why;
  EXPECT_FALSE(loadMission(*doc, "bad.mis", PageRole::Other, nullptr, &why));
  EXPECT_EQ(textOf(doc->general.name), "");
  EXPECT_EQ(textOf(doc->general.path), "");
  EXPECT_NE(why.find("bad.mis:6:"), std::string::npos) << why;
  EXPECT_EQ(platform.messages.size(), 2u);
}

TEST_F(MisFileTest, ReadOnlyFileIsReportedAndNeverReplaced) {
  // Saved before the person is added, so loading it back gives 0 items.
  ASSERT_TRUE(saveMission(*doc, "ro.mis", view));
  std::filesystem::permissions(sandbox / "ro.mis", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read);
  const std::string before = test::readFile(sandbox / "ro.mis");
  doc->addItem(kPerson, 0, 0, 0);
  EXPECT_FALSE(saveMission(*doc, "ro.mis", view));
  EXPECT_EQ(test::readFile(sandbox / "ro.mis"), before);
  ASSERT_EQ(platform.messages.size(), 1u);
  // Without a text table the message shows its key name.
  EXPECT_EQ(platform.messages[0].text,
            "Bad Strforge String (OPENNING_READONLY)"); // no text table loaded here
  // Loading it is reported too, and goes on.
  EXPECT_TRUE(loadMission(*doc, "ro.mis", PageRole::Other));
  EXPECT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(doc->itemCount(), 0);
}

// A save that cannot complete leaves the old file byte for byte, reports the
// failure and leaves no temporary file behind; one that can only be written in
// place is.
TEST_F(MisFileTest, FailedSaveLeavesTheOldFile) {
  namespace fs = std::filesystem;
  enum class Fault { ReadOnlyDirectory, WriteFails };
  for (Fault fault : {Fault::ReadOnlyDirectory, Fault::WriteFails}) {
    const fs::path dir = sandbox / (fault == Fault::ReadOnlyDirectory ? "ro" : "full");
    fs::create_directory(dir);
    const std::string path = (dir / "keep.mis").string();
    setText(doc->general.name, "Old");
    ASSERT_TRUE(saveMission(*doc, path, view));
    const std::string before = test::readFile(path);
    // Two hundred items make the new file far larger than the old one plus 100 bytes, so a size
    // limit just above the old size is sure to be hit.
    for (int i = 0; i < 200; ++i) doc->addItem(kPerson, i, i, 0);
    platform.messages.clear();

    bool saved = true;
    if (fault == Fault::ReadOnlyDirectory) {
      // With write permission gone from the directory, no new file can be made beside the old one,
      // but the old file itself stays writable.
      fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
      // The superuser writes anywhere: save as an ordinary user whose file it is.
      const bool root = ::geteuid() == 0;
      // The file is given to a non-root user id, and the test runs as that user while saving. The
      // sandbox gets execute permission for others so that user can reach the file.
      if (root) {
        fs::permissions(sandbox.path(), fs::perms::others_exec, fs::perm_options::add);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::seteuid(65534), 0);
      }
      saved = saveMission(*doc, path, view);
      if (root) {
        ASSERT_EQ(::seteuid(0), 0);
      }
    } else {
      // The file system takes only so many bytes: the writes fail part way.
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit old{};
      ::getrlimit(RLIMIT_FSIZE, &old);
      rlimit small = old;
      // The limit is the old file's size plus 100 bytes.
      small.rlim_cur = before.size() + 100;
      ::setrlimit(RLIMIT_FSIZE, &small);
      saved = saveMission(*doc, path, view);
      ::setrlimit(RLIMIT_FSIZE, &old);
    }
    // Either way the directory holds one file, so no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    if (fault == Fault::ReadOnlyDirectory) {
      // No file can be made beside it, but the file itself may be written: it
      // is written in place, as a plain save would.
      EXPECT_TRUE(saved);
      // The in-place write holds all 200 items, with no message shown.
      EXPECT_NE(test::readFile(path).find("  num_items 200\r\n"), std::string::npos);
      EXPECT_TRUE(platform.messages.empty());
      continue;
    }
    EXPECT_FALSE(saved);
    // The write that failed part way left the old file exactly as it was.
    EXPECT_EQ(test::readFile(path), before);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Bad Strforge String (CANT_SAVE_MISSION)");
  }
}

} // namespace
} // namespace kav::mission
