// The printed listings: the numbered lists, the event printouts and the asset
// listing, as files with CR LF line ends, and the print flows of the editors.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "mission/document.h"
#include "mission/item_catalog.h"
#include "mission/listings.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"

namespace kav::mission {
namespace {

using test::FakeCatalog;
using test::FakePlatform;
using test::Sandbox;

// One fixed stamp for every listing, so the expected headers can spell out its month, day, year,
// hour and minute.
constexpr DateStamp kStamp{3, 14, 2024, 9, 5};

// Turns each LF into CR LF, which is how the listing files end their lines. Text without a newline
// comes back unchanged. A CR already before an LF is not checked for, so "\r\n" would become
// "\r\r\n".
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Each test gets its own sandbox, a fake item catalog installed as the only service and a fresh
// mission whose path is set, so every header names that path. Members are built in the order they
// are declared, so `page` comes after `doc` and can hold `*doc`.
class ListingsTest : public ::testing::Test {
 protected:
  ListingsTest() { setText(doc->general.path, "/missions/harbor.mis"); }

  // `written` reads a file back from the sandbox, and `file` gives the full path to pass to the
  // writers.
  std::string written(std::string_view name) const { return test::readFile(sandbox / name); }
  std::string file(std::string_view name) const { return (sandbox / name).string(); }

  test::ScopedEditorTexts texts;
  Sandbox sandbox;
  FakeCatalog catalog;
  // Only the catalog is supplied; the other two service slots stay null for these tests.
  ScopedServices services{&catalog, nullptr, nullptr};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
  PageContext page{*doc, nullptr, nullptr};
};

// A numbered list has one header line, then one line per entry that has a description or is in
// use.
TEST_F(ListingsTest, NumberedListsHoldAHeaderAndOneLinePerEntry) {
  // A fresh mission: groups 1 and 2 keep their reset descriptions.
  ASSERT_TRUE(writeNumberedList(NumberedList::Groups, *doc, file("groups.txt"), kStamp));
  // A fresh document lists groups 1 and 2 even though the test sets nothing, so reset gives them
  // their descriptions.
  EXPECT_EQ(written("groups.txt"),
            crlf("//Group list for /missions/harbor.mis, saved on 3/14/2024, 9:05\n"
                 " 1 - All Players\n"
                 " 2 - Group 2\n"));

  doc->waypoints[5].member_count = 3; // no description
  setText(doc->waypoints[9].description, "River");
  setText(doc->waypoints[200].description, "Convoy");
  doc->waypoints[200].member_count = 12;
  doc->area_triggers[4].used = 4; // points but no description
  setText(doc->area_triggers[12].description, "Gate");
  setText(doc->area_triggers[13].description, ""); // neither: left out
  setText(doc->teleport_targets[3].description, "Roof");
  doc->teleport_targets[8].member_count = 2; // markers alone do not list a target

  struct Case {
    NumberedList list;
    const char* expected;
  };
  // Waypoints and area triggers pad the number to three columns and groups and teleport targets to
  // two. Only waypoints add the member count in brackets. Waypoints 123 to 127 are listed with
  // descriptions the test never sets, as the fresh document gives them.
  const Case cases[] = {
      {NumberedList::Waypoints,
       "//Waypoint list for /missions/harbor.mis, saved on 3/14/2024, 9:05\n"
       "  5 -  (3)\n"
       "  9 - River (0)\n"
       "123 - Go to SSN, pass (0)\n"
       "124 - Go to SSN, pass to the gun (0)\n"
       "125 - Go to SSN, any way (0)\n"
       "126 - Go to group (0)\n"
       "127 - Go to player (0)\n"
       "200 - Convoy (12)\n"},
      {NumberedList::AreaTriggers,
       "//Area trigger list for /missions/harbor.mis, saved on 3/14/2024, 9:05\n"
       "  4 - \n"
       " 12 - Gate\n"},
      {NumberedList::TeleportTargets,
       "//Group List for /missions/harbor.mis, saved on 3/14/2024, 9: 5\n"
       " 3 - Roof\n"},
  };
  // Each list is checked twice: as returned text with LF ends, and as a written file that holds
  // the same text with CR LF ends.
  for (const Case& c : cases) {
    EXPECT_EQ(numberedListText(c.list, *doc, kStamp), c.expected);
    // The same file name is reused for every case, so each write has to replace the file the
    // previous case left.
    ASSERT_TRUE(writeNumberedList(c.list, *doc, file("list.txt"), kStamp));
    EXPECT_EQ(written("list.txt"), crlf(c.expected));
  }
}

TEST_F(ListingsTest, EventPrintouts) {
  Event first{};
  setText(first.name, "Ambush");
  first.attrib = 7; // reset after, pre-mission, post-mission
  first.reset_value = 30;
  first.trigger_count = 3;
  first.triggers[0] = {0, 1, 4, 2, 0, 0, 0, 0};  // group 2 destroyed, AND
  first.triggers[1] = {2, 4, 1, 3, 10, 0, 0, 0}; // variable 3 equals 10, OR
  first.triggers[2] = {1, 3, 0, 1, 0, 0, 0, 0};  // event 1 not fired, last
  first.action_count = 1;
  // This single action row is what the body prints as "Blue team wins".
  first.actions[0] = {0, 8, 0, 0, 0, 0, 0, 0};
  Event second{};
  setText(second.name, "Reinforce");
  // The second event has no triggers and no actions, so its printout has no IF or THEN part, only
  // the delay line.
  second.delay_value = 12;
  doc->appendEvent(first);
  doc->appendEvent(second);

  // The same body text is expected in the single-event printout and in the all-events printout.
  const std::string firstBody = "Event 0: Ambush\n"
                                "  Resets after 30 seconds\n"
                                "  Pre-mission event\n"
                                "  Post-mission event\n"
                                "  IF\n"
                                "    Group 2 is destroyed AND\n"
                                "    Mission variable 3 equals 10 OR\n"
                                "    Event 1 has not fired\n"
                                "  THEN\n"
                                "    Blue team wins\n";
  // The single-event header says "printed on", and one blank line separates it from the body.
  ASSERT_TRUE(writeEvent(page, file("event.txt"), 0, kStamp));
  EXPECT_EQ(written("event.txt"),
            crlf("//Event 0 of /missions/harbor.mis, printed on 3/14/2024, 9:05\n\n" + firstBody));

  // In the all-events file each event is followed by a blank line, and the file ends with one more
  // blank line after the last event.
  ASSERT_TRUE(writeAllEvents(page, file("events.txt"), kStamp));
  EXPECT_EQ(written("events.txt"),
            crlf("//Events of /missions/harbor.mis, printed on 3/14/2024, 9:05\n\n" + firstBody +
                 "\n" + "Event 1: Reinforce\n  Delayed by 12 seconds\n\n"));

  // No such event: no file at all.
  for (int event : {-1, 2}) {
    // Both -1 and 2, which equals the event count, are out of range. The call fails before it
    // creates anything.
    EXPECT_FALSE(writeEvent(page, file("none.txt"), event, kStamp));
    EXPECT_FALSE(std::filesystem::exists(sandbox / "none.txt"));
  }
}

TEST_F(ListingsTest, AFileThatCannotBeCreatedLeavesNothingBehind) {
  // The parent directory does not exist. Neither writer creates it.
  const std::string inMissingDir = (sandbox / "no-such-dir" / "groups.txt").string();
  EXPECT_FALSE(writeNumberedList(NumberedList::Groups, *doc, inMissingDir, kStamp));
  EXPECT_FALSE(writeAllEvents(page, inMissingDir, kStamp));
  EXPECT_FALSE(std::filesystem::exists(sandbox / "no-such-dir"));
  // A directory in the way of the file is left as it was.
  std::filesystem::create_directory(sandbox / "taken.txt");
  EXPECT_FALSE(writeNumberedList(NumberedList::Groups, *doc, file("taken.txt"), kStamp));
  EXPECT_TRUE(std::filesystem::is_directory(sandbox / "taken.txt"));
  // The sandbox holds exactly one entry, the directory, so the failed write left no other file,
  // temporary or partial.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The asset listing gathers file names from each item's catalog record into four sections. A name
// already seen, in any case, is skipped, and the first spelling is the one kept.
TEST_F(ListingsTest, AssetListingCollectsEachNameOnceInTheOrderMet) {
  // `kTile` has no catalog record, so its item adds no names.
  constexpr int kTank = 2000, kApc = 2001, kSoldier = 1000, kTile = 3;
  catalog.add(kTank, kClassVehicle);
  // Tank's graphic is "TANK" and its animDef is "tank". Apc then gives the same names in other
  // cases ("tank", "TANK", and "Tank_Husk" against Tank's "tank_husk"), and the expected listing
  // drops all three as repeats.
  catalog.names(kTank) = {.name = "Tank",
                          .graphic = "TANK",
                          .husk = "tank_husk",
                          .shadow = "tankshadow",
                          .animDef = "tank"};
  catalog.add(kApc, kClassVehicle);
  catalog.names(kApc) = {.name = "Apc",
                         .graphic = "tank",
                         .husk = "apc_husk",
                         .huskfinal = "Tank_Husk",
                         .animDef = "TANK"};
  catalog.add(kSoldier, kClassPerson);
  catalog.names(kSoldier) = {
      .name = "Soldier", .graphic = "soldier", .shadow = "man_shadow", .animDef = "person"};
  // Two soldiers are placed, but "soldier.3di" and "man_shadow.tga" appear only once.
  for (int type : {kTank, kApc, kSoldier, kSoldier}) doc->addItem(type, 0, 0, 0);
  Item tile{};
  tile.type_id = kTile;
  tile.item_class = kClassUtility; // no record: adds no names
  doc->addCopiedItem(tile, false);
  // `items[2]` is the first soldier. Its "null" script is not listed, so the AIP section holds
  // only "guard" and counts 1.
  setText(doc->items[2].ai_textfile, "null"); // the NULL text in another case
  setText(doc->items[3].ai_textfile, "guard");

  const std::string mission = file("harbor.mis");
  ASSERT_TRUE(writeAssetListing(*doc, mission));
  // The listing goes beside the mission, with the ".mis" extension replaced by ".ifl".
  EXPECT_EQ(assetListingPath(mission), file("harbor.ifl"));
  // Within the 3DI section each item gives its graphic, then its husk, then its huskfinal. Tank
  // gives TANK and tank_husk. Apc gives only apc_husk, because its other two are repeats. Each
  // section header carries the count of names listed under it.
  EXPECT_EQ(written("harbor.ifl"), crlf("Mission Assets: harbor.mis\n\n"
                                        "  3DI listing (4)\n"
                                        "    TANK.3di\n"
                                        "    tank_husk.3di\n"
                                        "    apc_husk.3di\n"
                                        "    soldier.3di\n"
                                        "\n  AIP listing (1)\n"
                                        "    guard.aip\n"
                                        "\n  ADM listing (2)\n"
                                        "    tank.adm\n"
                                        "    person.adm\n"
                                        "\n  TGA listing (2)\n"
                                        "    tankshadow.tga\n"
                                        "    man_shadow.tga\n"
                                        "\n\n"));

  // No AI script at all: the section is its header with 0.
  setText(doc->items[3].ai_textfile, "");
  // The text form builds the same listing without writing a file, and it comes back empty when
  // there is no listing.
  const auto text = assetListingText(*doc, mission);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\n  AIP listing (0)\n\n  ADM listing (2)\n"), std::string::npos);

  // A mission that was never saved has no listing.
  std::filesystem::remove(sandbox / "harbor.ifl");
  EXPECT_FALSE(writeAssetListing(*doc, ""));
  EXPECT_FALSE(assetListingText(*doc, ""));
  // The sandbox is empty, so the failed calls with an empty mission path wrote nothing.
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.path()));
}

TEST_F(ListingsTest, AssetListingReadsTheLoadedItemCatalog) {
  // The first definition is record 0, which only the lookup by id reaches.
  const std::string items = "begin Jeep\r\nid 102100\r\ngraphic jeep\r\nhusk jeep_h\r\n"
                            "shadow jeepshad.tga\r\nanim_def car\r\nend\r\n"
                            "begin Guard\r\nid 101000\r\ntype person\r\ngraphic guard\r\nend\r\n";
  ItemCatalog real;
  // The catalog is loaded from the raw bytes of the string.
  ASSERT_TRUE(
      real.loadBytes(std::span(reinterpret_cast<const std::uint8_t*>(items.data()), items.size())));
  // Installs the real catalog for the rest of this test in place of the fixture's fake one.
  ScopedServices withReal{&real, nullptr, nullptr};
  doc->addItem(1000, 0, 0, 0);
  doc->addItem(2100, 0, 0, 0);
  // The path uses backslashes, and the header still shows only the file name. Guard comes before
  // Jeep in the 3DI section because the items were added in that order.
  EXPECT_EQ(*assetListingText(*doc, "C:\\missions\\harbor.mis"),
            "Mission Assets: harbor.mis\n\n"
            "  3DI listing (3)\n    guard.3di\n    jeep.3di\n    jeep_h.3di\n"
            "\n  AIP listing (0)\n"
            "\n  ADM listing (1)\n    car.adm\n"
            "\n  TGA listing (1)\n    jeepshad.tga\n\n\n");
  // The value lists name items by the same records.
  const auto listed = fillList(ValueList::Persons, page);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].text, "   1 - Guard");
}

// Each print flow first asks the platform for a file to save to. A cancelled prompt writes nothing
// and returns false.
TEST_F(ListingsTest, PrintingAsksForTheFileFirst) {
  FakePlatform platform;
  doc->appendEvent(Event{});

  // A queued empty answer stands for the user cancelling the prompt.
  platform.queueFile(std::nullopt); // cancelled
  EXPECT_FALSE(printNumberedList(NumberedList::Groups, *doc));
  ASSERT_EQ(platform.filePrompts.size(), 1u);
  const platform::FilePromptRequest& prompt = platform.filePrompts[0];
  // The prompt is a save prompt filtered to .txt files, with no suggested name.
  EXPECT_TRUE(prompt.save);
  EXPECT_EQ(prompt.filterDescription, "Text files (*.txt)");
  EXPECT_EQ(prompt.filterPattern, "*.txt");
  EXPECT_EQ(prompt.startName, "");
  // Nothing is written after the cancel.
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.path()));

  platform.queueFile(file("groups.txt"));
  EXPECT_TRUE(printNumberedList(NumberedList::Groups, *doc));
  EXPECT_NE(written("groups.txt").find(" 2 - Group 2\r\n"), std::string::npos);

  // No event selected: nothing is asked and nothing written.
  EXPECT_FALSE(printEvent(page, -1));
  EXPECT_EQ(platform.filePrompts.size(), 2u);
  platform.queueFile(file("event.txt"));
  // Event 0 exists because of the `appendEvent` call at the top of this test.
  EXPECT_TRUE(printEvent(page, 0));
  platform.queueFile(file("events.txt"));
  EXPECT_TRUE(printAllEvents(page));
  EXPECT_TRUE(std::filesystem::exists(sandbox / "event.txt"));
  EXPECT_TRUE(std::filesystem::exists(sandbox / "events.txt"));
}

} // namespace
} // namespace kav::mission
