// The list editors: the shared pattern over the six numbered tables, the
// layer visibility editor and the player waypoint names.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dialogs/list_editors.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "support/sandbox.h"

namespace kav::dialogs {
namespace {

constexpr int kPerson = 1000;

class ListEditorsTest : public ::testing::Test {
 protected:
  ListEditorsTest() {
    catalog.add(mission::kTypeWaypoint, mission::kClassMarker);
    catalog.add(mission::kTypeAreaTrigger, mission::kClassMarker);
    catalog.add(mission::kTypeTeleportTarget, mission::kClassMarker);
    catalog.add(kPerson, mission::kClassPerson);
  }
  int place(int type, int group = 0, int wpnumber = 0, int waypointList = 0) {
    const int index = doc->addItem(type, 0, 0, 0);
    mission::Item& it = doc->items[static_cast<std::size_t>(index)];
    it.group_id = group;
    it.wpnumber = wpnumber;
    it.waypoint_id = waypointList;
    return index;
  }
  EditorPage page() {
    return EditorPage{*doc, nullptr, nullptr, &selection,
                      [this](int index) { return hidden.count(index) == 0; },
                      [this] { ++redraws; }};
  }

  test::ScopedEditorTexts texts;
  test::FakePlatform fake;
  test::FakeCatalog catalog;
  test::FakePageHooks hooks;
  mission::ScopedServices services{&catalog, nullptr, &hooks};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::vector<int> selection;
  std::set<int> hidden;
  int redraws = 0;
};

// What each table offers: its resource, title, entries numbered as shown,
// the controls of the shown entry and the buttons.
TEST_F(ListEditorsTest, EachTableShowsItsEntriesAndControls) {
  mission::setText(doc->wav_lists[0].description, "Radio");
  mission::setText(doc->layers[31].description, "Roofs");
  struct Case {
    TableKind kind;
    std::string resource, title;
    int entries;
    std::string first, last;
    std::size_t colours, flags;
    std::string selectText, printText;
    bool fileName, size;
  } cases[] = {
      {TableKind::Waypoints, "EDITWAYPOINTS", "Waypoints", 255, " 1 - ", "255 - ", 23, 3,
       "Select Markers", "Print List...", false, true},
      {TableKind::AreaTriggers, "EDITAREATRIGGERS", "Area Triggers", 99, " 1 - ", "99 - ", 17, 2,
       "Select Markers", "Print List...", false, false},
      {TableKind::Groups, "EDITGROUPS", "Groups", 63, " 1 - All Players", "63 - ", 0, 0,
       "Select Members", "Print List...", false, true},
      {TableKind::TeleportTargets, "EDIT_TELETARGS", "Edit Teleport Targets", 255, " 1 - ",
       "255 - ", 0, 0, "SelectTargets", "Print", false, true},
      {TableKind::WavLists, "EDITWAVLISTS", "Wav File Lists", 32, " 1 - Radio", "32 - ", 0, 0, "",
       "", true, false},
      {TableKind::LayerNames, "LAYERNAMES", "Layer Names", 32, " 1 - ", "32 - Roofs", 23, 0, "",
       "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    TableEditor editor(c.kind, page());
    EXPECT_EQ(editor.resourceName(), c.resource);
    EXPECT_EQ(editor.title(), c.title);
    const auto entries = editor.entries();
    ASSERT_EQ(static_cast<int>(entries.size()), c.entries);
    EXPECT_EQ(entries.front().substr(0, c.first.size()), c.first);
    EXPECT_EQ(entries.back(), c.last);
    EXPECT_EQ(colourChoices(c.kind).size(), c.colours);
    EXPECT_EQ(editor.hasColour(), c.colours != 0);
    EXPECT_EQ(editor.flagControls().size(), c.flags);
    EXPECT_EQ(editor.selectButtonText(), c.selectText);
    EXPECT_EQ(editor.printButtonText(), c.printText);
    EXPECT_EQ(editor.hasFileName(), c.fileName);
    EXPECT_EQ(!editor.sizeLabel().empty(), c.size);
  }
  EXPECT_EQ(colourChoices(TableKind::AreaTriggers).back(), "White");
  EXPECT_EQ(colourChoices(TableKind::Waypoints).back(), "Dark Yellow");
  EXPECT_EQ(TableEditor(TableKind::AreaTriggers, page()).flagControls()[1].label,
            "!3D Volume Trigger");
}

TEST_F(ListEditorsTest, OpeningAndOkLeavesTheFirstEntryAsItWas) {
  doc->groups[1].attrib = 5;
  doc->groups[1].commander = 12;
  const mission::Group before = doc->groups[1];
  TableEditor editor(TableKind::Groups, page());
  EXPECT_EQ(editor.description(), "All Players");
  editor.ok();
  EXPECT_EQ(doc->groups[1], before);
  EXPECT_EQ(hooks.modifiedMarks, 1);
}

// Each edit is stored before another entry is shown; fields the editor has no
// control for keep their values; the fixed go-to lists cannot be edited.
TEST_F(ListEditorsTest, EditsAreStoredAsEntriesChange) {
  doc->waypoints[7].attrib = 0x100; // a bit the editor does not show
  TableEditor editor(TableKind::Waypoints, page());
  editor.select(6); // list 7
  editor.setDescription("Patrol north");
  EXPECT_EQ(editor.entryText(6), " 7 - Patrol north");
  editor.setFlag(2, true); // team red
  editor.select(7);        // list 8
  editor.setDescription("Patrol south");
  editor.setColour(3);
  EXPECT_EQ(redraws, 1); // a colour shows on the map at once
  editor.setFlag(0, true); // no loop: the links change
  EXPECT_EQ(redraws, 2);
  editor.ok();
  EXPECT_EQ(mission::textOf(doc->waypoints[7].description), "Patrol north");
  EXPECT_EQ(doc->waypoints[7].attrib, 0x104);
  EXPECT_EQ(mission::textOf(doc->waypoints[8].description), "Patrol south");
  EXPECT_EQ(doc->waypoints[8].color, 3);
  EXPECT_EQ(doc->waypoints[8].attrib, 1);

  const std::string fixed(mission::textOf(doc->waypoints[125].description));
  const std::int32_t colour = doc->waypoints[125].color;
  editor.select(124); // list 125
  EXPECT_FALSE(editor.fieldsEnabled());
  editor.setDescription("changed");
  editor.setColour(5);
  editor.setFlag(0, true);
  editor.select(0);
  EXPECT_EQ(mission::textOf(doc->waypoints[125].description), fixed);
  EXPECT_EQ(doc->waypoints[125].color, colour);
  EXPECT_EQ(doc->waypoints[125].attrib, 0);
  editor.select(121); // list 122 is an ordinary one
  EXPECT_TRUE(editor.fieldsEnabled());
}

// Texts longer than their field's limit are cut when stored.
TEST_F(ListEditorsTest, TextsAreCutAtTheirLimits) {
  TableEditor wav(TableKind::WavLists, page());
  wav.setFileName("abcdefghijklmnopqrst"); // 20 characters
  wav.setDescription(std::string(100, 'd'));
  EXPECT_EQ(mission::textOf(doc->wav_lists[0].file_name), "abcdefghijklmno");
  EXPECT_EQ(mission::textOf(doc->wav_lists[0].description), std::string(79, 'd'));
  TableEditor groups(TableKind::Groups, page());
  groups.setDescription(std::string(300, 'g'));
  EXPECT_EQ(mission::textOf(doc->groups[1].description), std::string(249, 'g'));
  TableEditor layers(TableKind::LayerNames, page());
  layers.setDescription(std::string(78, 'x') + "\xC3\xA9"); // no character is cut in half
  EXPECT_EQ(mission::textOf(doc->layers[0].description), std::string(78, 'x'));
}

// Escape stores and closes the four marker tables; the wav list and layer
// name editors close only with OK.
TEST_F(ListEditorsTest, EscapeStoresOnlyWhereItCloses) {
  for (TableKind kind : {TableKind::Waypoints, TableKind::AreaTriggers, TableKind::Groups,
                         TableKind::TeleportTargets, TableKind::WavLists, TableKind::LayerNames}) {
    TableEditor editor(kind, page());
    const bool closes = kind != TableKind::WavLists && kind != TableKind::LayerNames;
    EXPECT_EQ(editor.escape(), closes);
  }
  EXPECT_EQ(hooks.modifiedMarks, 0); // nothing changed, nothing to save
  // A typed description is stored at once; the page asks to be saved.
  TableEditor groups(TableKind::Groups, page());
  groups.select(4);
  groups.setDescription("Mortar crew");
  EXPECT_TRUE(groups.escape());
  EXPECT_EQ(mission::textOf(doc->groups[5].description), "Mortar crew");
  EXPECT_EQ(hooks.modifiedMarks, 1);
}

// Select buttons add to the selection without clearing it and never twice:
// list members and area-trigger markers whatever the map shows, group members
// and teleport-target markers only while shown.
TEST_F(ListEditorsTest, SelectButtonsAddTheShownEntrysMembers) {
  const int wp1 = place(mission::kTypeWaypoint, 0, 2, 1);
  const int wp2 = place(mission::kTypeWaypoint, 0, 1, 1);
  place(mission::kTypeWaypoint, 0, 1, 2);
  const int area = place(mission::kTypeAreaTrigger, 0, 1);
  place(mission::kTypeAreaTrigger, 0, 2);
  const int shownMember = place(kPerson, 2);
  const int hiddenMember = place(kPerson, 2);
  place(kPerson, 1);
  const int target = place(mission::kTypeTeleportTarget, 0, 1);
  const int hiddenTarget = place(mission::kTypeTeleportTarget, 0, 1);
  hidden = {hiddenMember, hiddenTarget, wp2};
  doc->recountAll();
  selection = {area};

  struct Case {
    TableKind kind;
    int entry;
    std::vector<int> selection;
  } cases[] = {
      {TableKind::Waypoints, 0, {area, wp2, wp1}}, // members in wpnumber order
      {TableKind::AreaTriggers, 0, {area}},
      {TableKind::Groups, 1, {area, shownMember}},
      {TableKind::TeleportTargets, 0, {area, target}},
      {TableKind::Groups, 5, {area}}, // nobody qualifies
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    selection = {area};
    TableEditor editor(c.kind, page());
    editor.select(c.entry);
    editor.selectMembers();
    EXPECT_EQ(selection, c.selection);
  }
  TableEditor groups(TableKind::Groups, page());
  groups.select(1);
  EXPECT_EQ(groups.sizeLabel(), "Members: 2");
}

TEST_F(ListEditorsTest, PrintWritesTheTablesListAfterThePrompt) {
  test::Sandbox sandbox;
  TableEditor editor(TableKind::Groups, page());
  editor.select(2);
  editor.setDescription("Snipers");
  const std::string path = (sandbox / "groups.txt").string();
  fake.queueFile(path);
  ASSERT_TRUE(editor.print());
  const std::string text = test::readFile(path);
  EXPECT_NE(text.find(" 3 - Snipers\r\n"), std::string::npos);
  EXPECT_NE(text.find(" 1 - All Players\r\n"), std::string::npos);
  fake.queueFile(std::nullopt);
  EXPECT_FALSE(editor.print());
  EXPECT_FALSE(TableEditor(TableKind::WavLists, page()).print());
}

TEST_F(ListEditorsTest, LayerVisibilityKeepsTheDefaultLayerShown) {
  mission::setText(doc->layers[2].description, "Bridges");
  doc->general.current_layer = 0;
  LayerVisibilityEditor editor(page());
  EXPECT_EQ(editor.layerLabel(2), " 3 - Bridges");
  EXPECT_EQ(editor.layerLabel(3), "Layer 4");

  editor.hideAll();
  editor.setVisible(3, true);
  for (int layer = 0; layer < 32; ++layer)
    EXPECT_EQ(editor.visible(layer), layer == 3 || layer == 0) << layer;
  // A hidden layer chosen for new items becomes visible.
  editor.setDefaultLayer(5);
  EXPECT_TRUE(editor.visible(5));
  EXPECT_EQ(doc->general.current_layer, 5);
  editor.setVisible(5, false); // cannot be hidden while it is the default
  EXPECT_TRUE(editor.visible(5));
  editor.setVisible(31, false);
  editor.showAll();
  EXPECT_EQ(doc->general.hidden_layers, 0);
  EXPECT_EQ(redraws, 6);
  EXPECT_EQ(hooks.modifiedMarks, 0);
}

TEST_F(ListEditorsTest, PlayerWaypointNamesAreReadAsNumbersOnOk) {
  doc->general.wp_names_blue[0] = 4;
  doc->general.wp_names_red[7] = 9;
  {
    PlayerWaypointNamesEditor editor(page());
    EXPECT_EQ(editor.fields[0][0], "4");
    EXPECT_EQ(editor.fields[1][7], "9");
    editor.fields[0][0] = "77";
    // Escape: nothing is read.
  }
  EXPECT_EQ(doc->general.wp_names_blue[0], 4);
  PlayerWaypointNamesEditor editor(page());
  editor.fields[0][0] = "12x";
  editor.fields[1][7] = "north";
  editor.fields[1][3] = "-3";
  editor.ok();
  EXPECT_EQ(doc->general.wp_names_blue[0], 12);
  EXPECT_EQ(doc->general.wp_names_red[7], 0);
  EXPECT_EQ(doc->general.wp_names_red[3], -3);
  EXPECT_EQ(hooks.modifiedMarks, 1);
}

} // namespace
} // namespace kav::dialogs
