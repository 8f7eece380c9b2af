// The Ostara project import: projects written by our own writer (plain and
// compressed), converted and read back through the mission reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "mission/mis_format.h"
#include "mission/ostara_import.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"
#include "tools/ostara_writer.h"

namespace kav::mission {
namespace {

namespace fs = std::filesystem;
using tools::OstaraWriter;

// Fixed-point scale the expected positions use, so 10 metres is 655360 in the item fields.
constexpr std::int32_t kMetre = 65536;
constexpr int kHouse = 5001;
constexpr int kCrate = 5002;
constexpr int kTruck = 1001;

// Model points the test gives, by model file name.
class FakeModels : public ModelPointSource {
 public:
  // Keyed by the full file name with extension; a model that has no entry here counts as not
  // found.
  std::map<std::string, ModelPoint> points; // "house.3di" -> its ground point
  // Every model name the import looked up, in order and with repeats, so a test can count lookups.
  std::vector<std::string> asked;
  // Each lookup is recorded before the search, so misses show up in asked too; any point name
  // other than "ground" fails the test.
  std::optional<ModelPoint> userPoint(std::string_view model, std::string_view point) override {
    asked.emplace_back(model);
    EXPECT_EQ(point, "ground");
    auto it = points.find(std::string(model));
    if (it == points.end()) return std::nullopt;
    return it->second;
  }
};

// Each test gets a fresh catalog, models, document and conversion, so SSNs and counts start clean.
class OstaraImportTest : public ::testing::Test {
 protected:
  // The truck is given the same "house" graphic as the building, so a vehicle with a known ground
  // point can be shown not to move.
  OstaraImportTest() {
    catalog.add(kHouse, kClassBuilding);
    catalog.names(kHouse).graphic = "house";
    catalog.add(kCrate, kClassObject);
    catalog.names(kCrate).graphic = "crate";
    catalog.add(kTruck, kClassVehicle);
    catalog.names(kTruck).graphic = "house";
  }

  // Converts the project text; the mission text has to read back.
  std::string convert(const std::string& project) {
    // The project path given here is what the "// source:" header line of the mission text
    // repeats.
    auto c = convertOstaraProject(project, "maps/test.opj", models);
    EXPECT_TRUE(c);
    // When conversion fails, conversion keeps its old value and the empty string is returned, so
    // later expectations fail instead of crashing.
    if (!c) return {};
    conversion = *c;
    MisError error;
    // Parsing into doc is what the tests read back from, so a mission that doesn't parse shows the
    // reader's line and reason.
    EXPECT_TRUE(parseMission(*doc, conversion.text, PageRole::Other, nullptr, &error))
        << error.line << ": " << error.reason;
    return conversion.text;
  }
  // The converted item with this SSN.
  const Item* item(int ssn) const {
    // findItemById gives a negative index for an SSN that isn't present, which item turns into
    // nullptr for the ASSERT_TRUE checks.
    const int index = doc->findItemById(ssn);
    return index < 0 ? nullptr : &doc->items[static_cast<std::size_t>(index)];
  }

  test::FakePlatform platform;
  test::ScopedEditorTexts texts;
  test::FakeCatalog catalog;
  test::FakeTerrain terrain;
  test::FakePageHooks hooks;
  // Installs the fake catalog, terrain and page hooks for the test's lifetime; it is declared
  // after them so it is built after them.
  ScopedServices services{&catalog, &terrain, &hooks};
  FakeModels models;
  // Held by pointer so convert can parse into the same document that item and the tests inspect.
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
  OstaraConversion conversion;
};

// The expected headings fit 90 minus theta brought into -180..180: 300 gives -210, plus 360 is
// 150; -120 gives 210, minus 360 is -150. Pitch and roll wrap the same way: 750 minus two turns is
// 30, and -725 plus two turns is -5. The 1e12 case expects a heading of 0.
TEST_F(OstaraImportTest, AnglesBecomeHeadingPitchAndRoll) {
  struct Case {
    const char *theta, *phi, *omega;
    int heading, pitch, roll;
  } cases[] = {
      {"0", "0", "0", 90, 0, 0},        {"270", "0", "0", 180, 0, 0},
      {"300", "0", "0", 150, 0, 0},     {"-120", "0", "0", -150, 0, 0},
      {"90.5", "0", "0", 0, 0, 0},      {"359.5", "0", "0", 90, 0, 0},
      {"90", "190", "-725", 0, -170, -5}, {"1e12", "0", "0", 0, 0, 0},
      {"90", "7.5e2", "0.5", 0, 30, 0},
  };
  OstaraWriter w;
  // IDs 1, 2, 3 … follow the case order, so the second loop finds each case's marker by the same
  // counter.
  int id = 1;
  for (const Case& c : cases)
    w.object("MARKER", {{"TYPE_ID", "6001"},
                        {"ID", std::to_string(id++)},
                        {"THETA", c.theta},
                        {"PHI", c.phi},
                        {"OMEGA", c.omega}});
  convert(w.text());
  // Reset so the read-back walks the same IDs in the same order as the writing loop.
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theta);
    const Item* it = item(id++);
    ASSERT_TRUE(it);
    EXPECT_EQ(it->facing[0], c.heading);
    EXPECT_EQ(it->facing[2], c.pitch);
    EXPECT_EQ(it->facing[3], c.roll);
  }
}

// Expected positions show the axes swapped: Z=20 becomes position[0], X=10 becomes -10 metres in
// position[1], and Y=2 becomes position[2]. Fractional numbers are cut toward zero: TEAM 2.9 gives
// 2 and TEAM_BUDGET -1.5 gives -1.
TEST_F(OstaraImportTest, ObjectFieldsPlaceAndDefaults) {
  OstaraWriter w;
  w.object("AI", {{"TYPE_ID", "3001"}, {"ID", "4"}, {"X", "10"}, {"Y", "2"}, {"Z", "20"},
                  {"TEAM", "2.9"}, {"LFP_GROUP", "3"}, {"TEAM_BUDGET", "-1.5"}, {"RADIUS", "2.5"},
                  {"AIP", "sniper\"x;.aip"}, {"ATTRIBUTES", "BLIND NORADAR blind HOVER"},
                  {"ACCURACY1", "60.9"}, {"ACCURACY2", "70"}, {"FIRE_TIMER", "3"},
                  {"MIN_ATTACK", "8"}, {"MAX_ATTACK", "200"}, {"ABSOLUTE", "TRUE"}});
  // Accuracies of an object that is not AI are not read.
  w.object("DYNAMIC", {{"TYPE_ID", "5002"}, {"ID", "5"}, {"ACCURACY1", "10"}, {"X", "bad"}});
  // Objects without a type or ID (or with one that is no integer) are left out.
  w.object("STATIC", {{"ID", "6"}});
  // A STATIC with a type but no ID.
  w.object("STATIC", {{"TYPE_ID", "5001"}});
  // "7x" is not taken as 7; of the five objects, only IDs 4 and 5 survive.
  w.object("STATIC", {{"TYPE_ID", "5001"}, {"ID", "7x"}});
  convert(w.text());

  // conversion.objects counts only the objects kept, not every element written.
  EXPECT_EQ(conversion.objects, 2);
  ASSERT_EQ(doc->itemCount(), 2);
  const Item* ai = item(4);
  ASSERT_TRUE(ai);
  EXPECT_EQ(ai->position[0], 20 * kMetre);
  EXPECT_EQ(ai->position[1], -10 * kMetre);
  EXPECT_EQ(ai->position[2], 2 * kMetre);
  // ABSOLUTE "TRUE" sets height_lock; the crate without it keeps 0.
  EXPECT_EQ(ai->height_lock, 1);
  EXPECT_EQ(ai->team, 2);
  EXPECT_EQ(ai->lfp_group, 3);
  EXPECT_EQ(ai->team_budget, -1);
  EXPECT_EQ(ai->wpdistance, 2); // 2.5 to the even neighbour
  // The double quote becomes an apostrophe and the semicolon a comma, and ".aip" is dropped from
  // the name.
  EXPECT_EQ(textOf(ai->ai_textfile), "sniper'x,");
  // Four attribute words give these three flags; the repeated lowercase "blind" adds no fourth.
  EXPECT_EQ(ai->bmsi_attributes, 0x1 | 0x2000000 | 0x20000);
  EXPECT_EQ(ai->waccuracy1, 60);
  EXPECT_EQ(ai->waccuracy2, 70);
  EXPECT_EQ(ai->shoottimer, 3);
  EXPECT_EQ(ai->edistances[0], 8);
  EXPECT_EQ(ai->edistances[1], 200);
  // No map symbol is given in the project, so the import's default of -1 is expected.
  EXPECT_EQ(ai->map_symbol, -1);
  const Item* crate = item(5);
  ASSERT_TRUE(crate);
  // The crate's ACCURACY1 of 10 is ignored and X "bad" leaves position 0; wpdistance 10 and
  // edistances[1] 320 are what an item gets with no RADIUS or MAX_ATTACK.
  EXPECT_EQ(crate->waccuracy1, 100);
  EXPECT_EQ(crate->position[0], 0);
  EXPECT_EQ(crate->wpdistance, 10);
  EXPECT_EQ(crate->edistances[1], 320);
  EXPECT_EQ(crate->height_lock, 0);
}

TEST_F(OstaraImportTest, TerrainAndGameTypeSettings) {
  OstaraWriter w;
  // "&amp;" is decoded to "&", quotes and semicolons are swapped as in the AI file name, and the
  // name is cut to 31 characters.
  w.value("MISSION_NAME", "Dock &amp; \"yard\"; night shift at the old harbour")
      .value("DESIGNER_NAME", "  Ostara user  ")
      .value("MAP_TYPE", "tdm")
      .value("MAP_ATTRIB", "NO_RADAR SP_RESPAWN")
      .terrain({{"TERRAIN_FILE", "ridge.TRN"},
                {"ENVIRONMENT_FILE", "dawn.env"},
                {"WATER_LEVEL", "2.25"},
                {"WATER_COLOR", "0x12345678"},
                {"WATER_MURK", "0.35"},
                {"FOG_COLOR", "FF8041"},
                {"TIME_OF_DAY", "0x000E8000"},
                {"TIME_OF_DAY_RATE", "0x48"}})
      .tiles("shore.tga", {});
  const std::string text = convert(w.text());
  const GeneralInformation& g = doc->general;
  // Expected mission attribute word for game type "tdm" with NO_RADAR and SP_RESPAWN.
  EXPECT_EQ(static_cast<std::uint32_t>(g.attrib), 0x20000041u);
  EXPECT_EQ(textOf(g.name), "Dock & 'yard', night shift at t");
  EXPECT_EQ(textOf(g.designer), "Ostara user");
  // Extensions are dropped whatever their case, as ".TRN" shows.
  EXPECT_EQ(textOf(g.terrain), "ridge");
  EXPECT_EQ(textOf(g.sunset), "dawn");
  EXPECT_EQ(textOf(g.terrain_tile_tga), "shore");
  EXPECT_EQ(g.water_level, 4); // 4.5 to the even neighbour
  // Only the low three bytes of the water colour are kept.
  EXPECT_EQ(g.water_color, 0x345678);
  EXPECT_EQ(g.murk, 35);
  // Each channel of FF8041 is halved with the remainder dropped: FF→7F, 80→40, 41→20.
  EXPECT_EQ(g.fog_color, 0x7F4020);
  // No FOG_DISTANCE here, so the fog level stays 0, while the copied colour is flagged for the
  // report.
  EXPECT_EQ(g.fog_level, 0);
  EXPECT_EQ(g.start_time, 1430);
  EXPECT_EQ(g.minutes_per_day, 1503);
  EXPECT_TRUE(conversion.fogColour);
  EXPECT_NE(text.find("// mission metafile, converted from a Ostara project by Kavpro (Import "
                      "Ostara Project)\r\n// source: maps/test.opj\r\n"),
            std::string::npos);
  // Lines the converted text has whatever the project says: empty cnv and tt files and terrain
  // colour 1.
  EXPECT_NE(text.find("  cnv_file \r\n  tt_file \r\n  terrain_color 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("  WPN_PARACHUTE       ALWAYS_ON\r\nend weapon_availability"),
            std::string::npos);
  // Defaults the converter writes for every mission, not read from the project.
  EXPECT_EQ(textOf(g.default_secondary), "WPN_colt45");
  EXPECT_EQ(g.max_saves, 3);

  OstaraWriter fog;
  // A second project in the same fixture: FOG_DISTANCE 0.5 gives 32768, half of the 65536 scale,
  // and WATER_MURK 40 stays 40 where 0.35 gave 35.
  fog.terrain({{"FOG_DISTANCE", "0.5"}, {"WATER_MURK", "40"}});
  convert(fog.text());
  // With no MAP_TYPE or MAP_ATTRIB the attribute word is just 0x2.
  EXPECT_EQ(doc->general.attrib, 0x2);
  EXPECT_EQ(doc->general.fog_level, 32768);
  EXPECT_EQ(doc->general.murk, 40);
  EXPECT_EQ(doc->general.start_time, 1500); // a new mission's, without TIME_OF_DAY
}

// Cases cover the "0x" prefix, its capital "0X" form and no prefix at all, plus a rate of "0"
// giving 0 minutes per day.
TEST_F(OstaraImportTest, TimeOfDayAndItsRate) {
  struct Case {
    const char* time;
    const char* rate;
    int startTime;
    int minutesPerDay;
  } cases[] = {
      {"0x000E8000", "0", 1430, 0},       {"0017FFFF", "1", 0, 9999},
      {"0xFFFF0000", "0x48", 2300, 1503}, {"0x00190000", "0x10000", 100, 2},
      {"0x000A0444", "0X100", 1001, 423},
  };
  for (const Case& c : cases) {
    // Each case builds its own project and converts it again, so doc and conversion are replaced
    // each time.
    SCOPED_TRACE(c.time);
    OstaraWriter w;
    w.terrain({{"TIME_OF_DAY", c.time}, {"TIME_OF_DAY_RATE", c.rate}});
    convert(w.text());
    EXPECT_EQ(doc->general.start_time, c.startTime);
    EXPECT_EQ(doc->general.minutes_per_day, c.minutesPerDay);
  }
}

TEST_F(OstaraImportTest, GroupsWaypointListsAndTheMarkersTheyMake) {
  OstaraWriter w;
  w.object("MARKER", {{"TYPE_ID", "6005"}, {"ID", "10"}, {"X", "1"}});
  w.object("MARKER", {{"TYPE_ID", "6005"}, {"ID", "11"}, {"X", "2"}});
  w.object("AI", {{"TYPE_ID", "3001"}, {"ID", "20"}, {"X", "3"}, {"Y", "1"}});
  // 99 names no object and is skipped; 20 is named by both groups.
  w.group(2, "Alpha", "20 99");
  w.group(3, "Bravo \"B\"", "20");
  // Entries that name nothing still count: 10 is the third waypoint.
  w.waypointList(1, "Gate", "x 99 10 11", "LOOP");
  // 10 is taken by list 1, 20 is no marker: both get a new marker here.
  w.waypointList(2, "Pier", "10 20", nullptr);
  w.tiles("tiles", {"1 2 3 4"});
  const std::string text = convert(w.text());

  // Groups are applied in project order, so group 3 overwrites group 2.
  EXPECT_EQ(item(20)->group_id, 3); // the last group naming it
  EXPECT_EQ(textOf(doc->groups[3].description), "Bravo 'B'");
  // The LOOP list expects attrib 0 and the list without a flag expects 1.
  EXPECT_EQ(doc->waypoints[1].attrib, 0);
  EXPECT_EQ(doc->waypoints[2].attrib, 1);
  EXPECT_EQ(textOf(doc->waypoints[1].description), "Gate");
  EXPECT_EQ(item(10)->waypoint_id, 1);
  EXPECT_EQ(item(10)->wpnumber, 3);
  EXPECT_EQ(item(11)->wpnumber, 4);
  // The AI is only in list 2, which doesn't tag it but places a new marker at its spot.
  EXPECT_EQ(item(20)->waypoint_id, 0);
  // The list's markers get the SSNs after the largest ID, in the pass's order
  // (the map tile comes later in the project).
  const Item* a = item(21);
  const Item* b = item(22);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->type_id, kTypeWaypoint);
  EXPECT_EQ(a->waypoint_id, 2);
  EXPECT_EQ(a->wpnumber, 1);
  // The new marker copies the position of the object it stands for: item 10 here, and the AI at
  // X=3, Y=1 for b.
  EXPECT_EQ(a->position[1], item(10)->position[1]);
  EXPECT_EQ(a->wpdistance, 3);
  EXPECT_EQ(a->facing[0], 0);
  EXPECT_EQ(b->wpnumber, 2);
  EXPECT_EQ(b->position[1], -3 * kMetre);
  EXPECT_EQ(b->position[2], kMetre);
  EXPECT_EQ(item(23)->type_id, 7); // the tile
  // Three objects, two new markers and one tile; general.item_count has to match the items read
  // back.
  EXPECT_EQ(doc->itemCount(), 6);
  EXPECT_EQ(doc->general.item_count, 6);
  EXPECT_NE(text.find("begin waypoint 1\r\n  description \"Gate\"\r\nend waypoint"),
            std::string::npos);
}

// Two of the four tile lines make tiles, which take the SSNs after the marker's ID 3.
TEST_F(OstaraImportTest, MapTiles) {
  OstaraWriter w;
  w.object("MARKER", {{"TYPE_ID", "6001"}, {"ID", "3"}});
  w.tiles("tiles", {"10 20 4 7", "1 2 3", "0.5 -1.5 15 0", "a b 1 2"});
  convert(w.text());
  EXPECT_EQ(conversion.mapTiles, 2);
  const Item* first = item(4);
  const Item* second = item(5);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->type_id, 10);
  EXPECT_EQ(first->item_class, kClassUtility);
  // Tile positions use the same swapped axes as objects, plus 0x80000 (8 × kMetre) on position[0]
  // and minus it on position[1].
  EXPECT_EQ(first->position[0], 20 * kMetre + 0x80000);
  EXPECT_EQ(first->position[1], -10 * kMetre - 0x80000);
  EXPECT_EQ(first->extra_val[0], 7); // code 4 is 7 in memory
  EXPECT_EQ(first->extra_val[1], 0);
  EXPECT_EQ(first->extra_bheight, 7);
  EXPECT_EQ(second->type_id, 3);
  EXPECT_EQ(second->extra_val[0], 4); // 15 & 7 = 7, which is 4
  EXPECT_EQ(second->extra_val[1], 1);
  // -98304 is -1.5 × kMetre from the second field, and -32768 is -0.5 × kMetre from the first,
  // negated.
  EXPECT_EQ(second->position[0], -98304 + 0x80000);
  EXPECT_EQ(second->position[1], -32768 - 0x80000);
}

TEST_F(OstaraImportTest, GroundPointsMoveBuildingsAndTheReportSaysSo) {
  // The ground point is taken off the object's position: Z 10 m minus 2 m gives 8 m, X 0 minus -1
  // m gives +1 m (negated into position[1]), and Y 0 minus 0.5 m gives -0.5 m.
  models.points["house.3di"] = {2 * kMetre, -kMetre, kMetre / 2};
  models.points["crate.3di"] = {0, 0, kMetre};
  // Type 5011 has a record but no graphic, so no model is looked up for ID 5.
  catalog.add(kHouse + 10, kClassBuilding); // a record without a graphic
  OstaraWriter w;
  w.object("STATIC", {{"TYPE_ID", "5001"}, {"ID", "1"}, {"Z", "10"}});
  w.object("STATIC", {{"TYPE_ID", "5001"}, {"ID", "2"}, {"ABSOLUTE", "true"}});
  w.object("DYNAMIC", {{"TYPE_ID", "5002"}, {"ID", "3"}});   // no horizontal offset
  w.object("LFP", {{"TYPE_ID", "9999"}, {"ID", "4"}});       // no record: not counted
  w.object("STATIC", {{"TYPE_ID", "5011"}, {"ID", "5"}});    // no graphic: not counted
  w.object("VEHICLE", {{"TYPE_ID", "1001"}, {"ID", "6"}});   // never moved
  // Set before convert, so every crate is looked up as "crate.3di" although the graphic is
  // "crate.bin"; items 3 and 7 still move.
  catalog.names(kCrate).graphic = "crate.bin";
  models.points.erase("crate.3di");
  models.points["crate.3di"] = {0, 0, kMetre};
  w.object("LFP", {{"TYPE_ID", "5002"}, {"ID", "7"}, {"X", "1"}});
  catalog.add(kHouse + 20, kClassBuilding);
  catalog.names(kHouse + 20).graphic = "ruin";
  w.object("STATIC", {{"TYPE_ID", "5021"}, {"ID", "8"}}); // model not found
  w.value("EVENTS", "<EVENT>1</EVENT>");
  convert(w.text());

  // Moved are IDs 1, 2, 3 and 7; the vehicle, the record-less type and the graphic-less record are
  // counted in neither total, and only "ruin" counts as not moved.
  EXPECT_EQ(conversion.moved, 4);
  EXPECT_EQ(conversion.notMoved, 1);
  EXPECT_EQ(conversion.events, 1);
  EXPECT_EQ(item(1)->position[0], 10 * kMetre - 2 * kMetre);
  EXPECT_EQ(item(1)->position[1], kMetre);
  EXPECT_EQ(item(1)->position[2], -kMetre / 2);
  // The truck's graphic has a ground point, but vehicles stay where the project put them.
  EXPECT_EQ(item(6)->position[0], 0);
  EXPECT_EQ(item(3)->position[2], -kMetre);
  // Fix-ups: moved sideways and not absolute only.
  ASSERT_EQ(conversion.fixups.size(), 1u);
  const MovedHeightFixup& f = conversion.fixups[0];
  EXPECT_EQ(f.ssn, 1);
  EXPECT_EQ(f.type_id, kHouse);
  EXPECT_EQ(f.x, 8 * kMetre);
  EXPECT_EQ(f.oldX, 10 * kMetre);
  EXPECT_EQ(f.y, kMetre);
  EXPECT_EQ(f.oldY, 0);
  // The missing model is asked for exactly once even though it is not found.
  EXPECT_EQ(std::count(models.asked.begin(), models.asked.end(), "ruin.3di"), 1);

  // Each count line appears only when its count is nonzero, and the events note follows an EVENTS
  // value.
  EXPECT_EQ(ostaraImportReport(conversion, "out.mis"),
            "Imported from the Ostara project: 8 objects and 0 map tiles.\r\n\r\n"
            "4 buildings/objects were moved by their model's ground point, so they sit where the "
            "game puts them when it loads the Ostara project.\r\n\r\n"
            "Not moved (model not found): 1 objects. Check their height in game.\r\n\r\n"
            "Ostara's event script is not in a .mis: keep shipping the map's .wac (or redo the "
            "events in Kav).\r\n\r\nSaved as:\r\n\r\nout.mis");
}

// A black fog colour still counts as copied, and 256 vehicles is one past 255, which triggers the
// vehicle note.
TEST_F(OstaraImportTest, ReportNotesFogColourAndManyVehicles) {
  OstaraWriter w;
  w.terrain({{"FOG_COLOR", "0x000000"}});
  for (int k = 1; k <= 256; ++k)
    w.object("VEHICLE", {{"TYPE_ID", "1001"}, {"ID", std::to_string(k)}});
  w.tiles("t", {"0 0 0 1"});
  convert(w.text());
  EXPECT_EQ(conversion.vehicles, 256);
  EXPECT_EQ(ostaraImportReport(conversion, "o.mis"),
            "Imported from the Ostara project: 256 objects and 1 map tiles.\r\n\r\n"
            "The Ostara fog colour was copied but is switched off: tick Fog Color in General "
            "Information to use it.\r\n\r\nThis map has more than 255 vehicles: Export Binary "
            "Mission will warn that the vehicles exceed the maximum. Click OK - every vehicle is "
            "still exported.\r\n\r\nSaved as:\r\n\r\no.mis");
}

TEST_F(OstaraImportTest, TagReaderFindsElementsByName) {
  // Comments, text around the elements, a closing tag that ends inner ones,
  // stray closing tags and elements left open at the end.
  const std::string project = "<?xml version=\"1.0\"?>\r\n<OSTARA_PROJECT>\r\n"
                              "<!-- <MARKER><TYPE_ID>1</TYPE_ID><ID>1</ID></MARKER> -->\r\n"
                              "a < b </NOTHING>\r\n"
                              "<MARKER><TYPE_ID> 6001\t</TYPE_ID><ID>\r\n2\r\n</ID><X>4</MARKER>\r\n"
                              "<MARKER><TYPE_ID>6001</TYPE_ID><ID>3</ID><Y>5";
  ASSERT_TRUE(isOstaraProject(project));
  convert(project);
  EXPECT_EQ(conversion.objects, 2);
  EXPECT_EQ(item(1), nullptr);
  ASSERT_TRUE(item(2));
  // Whitespace and line breaks around values are trimmed, and X=4 inside the marker closed past
  // <X> still counts.
  EXPECT_EQ(item(2)->position[1], -4 * kMetre);
  EXPECT_EQ(item(3)->position[2], 5 * kMetre);

  // Nesting deeper than the reader follows is read as text, without harm.
  std::string deep = "<OSTARA_PROJECT>";
  // 100000 open elements put the marker beyond the depth the reader follows, so it is text and no
  // object is read.
  for (int k = 0; k < 100000; ++k) deep += "<A>";
  deep += "<MARKER><TYPE_ID>6001</TYPE_ID><ID>9</ID></MARKER>";
  convert(deep);
  EXPECT_EQ(conversion.objects, 0);
}

TEST_F(OstaraImportTest, ProjectTagMustComeEarlyAndCompressedProjectsMustInflateExactly) {
  const std::string project =
      OstaraWriter().object("MARKER", {{"TYPE_ID", "6001"}, {"ID", "1"}}).text();
  EXPECT_TRUE(isOstaraProject(project));
  // The project tag has to be found near the start: 4080 leading spaces still pass, 4096 do not.
  EXPECT_FALSE(isOstaraProject(std::string(4096, ' ') + project));
  EXPECT_TRUE(isOstaraProject(std::string(4096 - 16, ' ') + project));
  EXPECT_FALSE(isOstaraProject("<OSTARA_PROJEC>"));

  auto bytes = [](const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
  };
  // Plain bytes come back as the same text.
  EXPECT_EQ(ostaraProjectText(bytes(project)), project);
  for (char version : {'0', '1'}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(ostaraProjectText(tools::compressOstara(project, version)), project);
    const auto size = static_cast<long long>(project.size());
    // The third argument sets the size stored in the header; one byte short, one byte over, or an
    // oversized claim all make the result empty.
    EXPECT_FALSE(ostaraProjectText(tools::compressOstara(project, version, size - 1)));
    EXPECT_FALSE(ostaraProjectText(tools::compressOstara(project, version, size + 1)));
    EXPECT_FALSE(ostaraProjectText(tools::compressOstara(project, version, 0x10000001)));
    auto cut = tools::compressOstara(project, version);
    // Dropping the last 8 bytes has to fail rather than give a partial text.
    cut.resize(cut.size() - 8);
    EXPECT_FALSE(ostaraProjectText(cut));
    auto damaged = tools::compressOstara(project, version);
    damaged[version == '0' ? 14 : 526] = 0xFF; // no DEFLATE block type 3
    EXPECT_FALSE(ostaraProjectText(damaged));
  }
  // Shorter than a compressed header: taken as text.
  EXPECT_EQ(ostaraProjectText(bytes("0ZPO1234")), "0ZPO1234");
}

// --- the whole import ---

class OstaraImportFilesTest : public OstaraImportTest {
 protected:
  // Files are made in the sandbox, and the final check lists its folder.
  OstaraImportFilesTest() { sandbox.enter(); }
  std::string path(std::string_view name) const { return (sandbox / name).string(); }
  test::Sandbox sandbox;
};

TEST_F(OstaraImportFilesTest, WritesBesideTheProjectAndAsksBeforeReplacing) {
  const std::string project =
      OstaraWriter().object("MARKER", {{"TYPE_ID", "6001"}, {"ID", "1"}}).text();
  // The default compression version is used for this import.
  sandbox.write("dock.opz", tools::compressOstara(project));
  OstaraImportResult r = importOstaraProjectFile(path("dock.opz"), models);
  ASSERT_EQ(r.status, OstaraImportStatus::Converted) << r.why;
  // The output sits next to the project with "_imported.mis" replacing the extension.
  EXPECT_EQ(r.misPath, path("dock_imported.mis"));
  EXPECT_EQ(r.conversion.objects, 1);
  EXPECT_NE(test::readFile(r.misPath).find("// source: " + path("dock.opz")), std::string::npos);
  // No question is asked while the output file doesn't exist yet.
  EXPECT_TRUE(platform.messages.empty());

  // The answer is queued before the import that finds dock_imported.mis already there.
  platform.queueAnswer(platform::Answer::No);
  sandbox.write("dock.opz", "<OSTARA_PROJECT></OSTARA_PROJECT>");
  r = importOstaraProjectFile(path("dock.opz"), models);
  EXPECT_EQ(r.status, OstaraImportStatus::Declined);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].caption, "Kavpro - Import Ostara Project");
  EXPECT_EQ(platform.messages[0].text,
            r.misPath + "\r\n\r\nalready exists. Replace it with a new import?");
  // Declining leaves the earlier output, with its marker id 1, untouched.
  EXPECT_NE(test::readFile(r.misPath).find("  id 1\r\n"), std::string::npos);

  // With an explicit output path the empty project is written to other.mis, which has no items.
  r = importOstaraProjectFile(path("dock.opz"), models, {false, path("other.mis")});
  ASSERT_EQ(r.status, OstaraImportStatus::Converted);
  EXPECT_NE(test::readFile(path("other.mis")).find("  num_items 0\r\n"), std::string::npos);
}

TEST_F(OstaraImportFilesTest, FailuresWriteNothing) {
  sandbox.write("plain.opj", "<MISSION></MISSION>");
  // 24 bytes with a compressed header that doesn't inflate to a project, so it is rejected as not
  // a project.
  sandbox.write("bad.opz", std::string("0ZPO\x10\0\0\0abcdefghijklmnop", 24));
  fs::create_directory(sandbox / "dir.opj");
  // The output folder doesn't exist, so only the writing step can fail.
  sandbox.write("good.opj", "<OSTARA_PROJECT/><OSTARA_PROJECT></OSTARA_PROJECT>");
  struct Case {
    std::string file, output;
    OstaraImportStatus status;
    const char* message;
  } cases[] = {
      {path("missing.opj"), {}, OstaraImportStatus::ReadFailed, "Could not read that file."},
      {path("dir.opj"), {}, OstaraImportStatus::ReadFailed, "Could not read that file."},
      {path("plain.opj"), {}, OstaraImportStatus::NotAProject,
       "That file is not a Ostara project (.opj / .opz) that Kav can read."},
      {path("bad.opz"), {}, OstaraImportStatus::NotAProject,
       "That file is not a Ostara project (.opj / .opz) that Kav can read."},
      {path("good.opj"), path("no/folder/x.mis"), OstaraImportStatus::WriteFailed,
       "Could not convert or write the map next to the Ostara project."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // why must always explain the failure, while ostaraImportFailureText gives the user's message
    // for each status.
    const OstaraImportResult r = importOstaraProjectFile(c.file, models, {false, c.output});
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.why.empty());
    EXPECT_EQ(ostaraImportFailureText(r.status), c.message);
  }
  // None of the failing imports may leave an "_imported" file behind.
  for (const auto& entry : fs::directory_iterator(sandbox.path()))
    EXPECT_EQ(entry.path().string().find("_imported"), std::string::npos) << entry.path();
}

} // namespace
} // namespace kav::mission
