// The Item Attributes dialog model: what it shows for the focus item, which
// controls the selection allows, and what OK writes into the selected items.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/item_attributes.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "mission/item_catalog.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"

namespace kav::dialogs {
namespace {

using C = AttrControl;

constexpr int kPerson = 1000, kTank = 1001, kTower = 1002, kHouse = 1003;
constexpr int kLink = 6030, kShineBox = 6006;

std::string catalogText() {
  const char* lines[] = {
      "begin Soldier", "id 101000", "type person", "graphic soldier", "default_aip rifleman", "end",
      "begin Tank", "id 101001", "type vehicle", "graphic tank", "default_aip armour", "end",
      "begin Tower", "id 101002", "type building", "graphic tower", "attrib: LFP", "end",
      "begin House", "id 101003", "type building", "graphic house", "end",
      "begin Waypoint", "id 106005", "type marker", "end",
      "begin AreaPoint", "id 106013", "type marker", "end",
      "begin Teleport", "id 106088", "type marker", "end",
      "begin Link", "id 106030", "type marker", "end",
      "begin Shine", "id 106006", "type marker", "end",
  };
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

class ItemAttributesTest : public ::testing::Test {
 protected:
  ItemAttributesTest() {
    const std::string text = catalogText();
    EXPECT_TRUE(catalog.loadBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    terrain.height = [this](std::int32_t, std::int32_t) { return ground; };
  }
  int place(int type, int ssn = 0) {
    const int index = doc->addItem(type, 0, 0, 0);
    mission::Item& it = item(index);
    it.item_class = type < 100 ? mission::kClassUtility : catalog.recordOfId(type)
                                                                            ? catalog.recordOfId(type)->type_class
                                                                            : mission::kClassMarker;
    if (ssn) it.id = ssn;
    return index;
  }
  mission::Item& item(int index) { return doc->items[static_cast<std::size_t>(index)]; }
  AttributeServices services() {
    AttributeServices s;
    s.catalog = &catalog;
    s.groundHeight = [this](std::int32_t x, std::int32_t y) { return terrain.groundHeight(*doc, x, y); };
    s.absoluteMode = absolute;
    s.setAbsoluteMode = [this](bool on) { absolute = on; };
    s.place = [this](const mission::Placement& p, int mask, bool abs) {
      placements.push_back({p, mask, abs});
      mission::setPlacement(*doc, nullptr, selection, p, mask, abs);
    };
    s.aiTextFiles = {"armour_heavy", "rifleman", "sniper"};
    s.effectNames = {"Smoke", "Sparks"};
    s.waypointNames = {"Alpha", "Bravo", "Charlie"};
    return s;
  }
  std::unique_ptr<ItemAttributesDialog> open() {
    return std::make_unique<ItemAttributesDialog>(*doc, selection, services());
  }

  struct Placed {
    mission::Placement placement;
    int mask;
    bool absolute;
  };
  test::ScopedEditorTexts texts;
  test::FakePlatform fake;
  mission::ItemCatalog catalog;
  test::FakeTerrain terrain;
  test::FakePageHooks hooks;
  mission::ScopedServices scoped{&catalog, &terrain, &hooks};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::vector<int> selection;
  std::vector<Placed> placements;
  std::int32_t ground = 0;
  bool absolute = false;
};

// Only what the designer changed reaches the selected items; fields that
// differ between them stay as each had them.
TEST_F(ItemAttributesTest, OkWritesOnlyChangedControlsToEverySelectedItem) {
  const int a = place(kPerson), b = place(kPerson);
  item(a).group_id = 3, item(b).group_id = 7;
  item(a).waccuracy1 = 10, item(b).waccuracy1 = 60;
  item(a).position[0] = 5 << 16, item(b).position[0] = 9 << 16;
  item(a).bmsi_attributes = 1 << 0, item(b).bmsi_attributes = 1 << 21 | 1 << 7;
  selection = {a, b};
  const mission::Item beforeA = item(a);
  auto dialog = open();
  EXPECT_EQ(dialog->fields().group, 7); // the focus item, selected last
  dialog->fields().team = 2;
  EXPECT_EQ(dialog->ok(), platform::kDialogOk);
  EXPECT_EQ(item(a).team, 2);
  EXPECT_EQ(item(b).team, 2);
  mission::Item expectA = beforeA;
  expectA.team = 2;
  EXPECT_EQ(item(a), expectA);
  EXPECT_EQ(item(b).group_id, 7);
  EXPECT_EQ(item(b).bmsi_attributes, 1 << 21 | 1 << 7);
  EXPECT_TRUE(placements.empty());

  // A ticked box sets only its bit in every item; the others' bits stay.
  auto again = open();
  again->fields().attributes[1] = true; // Guard Mode, bit 1
  again->ok();
  EXPECT_EQ(item(a).bmsi_attributes, 1 << 0 | 1 << 1);
  EXPECT_EQ(item(b).bmsi_attributes, 1 << 21 | 1 << 7 | 1 << 1);

  // Stored values that a list does not offer choose nothing and stay.
  item(b).team = 7, item(b).group_id = 70, item(b).layer = 40;
  auto odd = open();
  EXPECT_EQ(odd->fields().team, -1);
  EXPECT_EQ(odd->fields().group, -1);
  EXPECT_EQ(odd->fields().layer, -1);
  odd->ok();
  EXPECT_EQ(item(b).team, 7);
  EXPECT_EQ(item(b).group_id, 70);
  EXPECT_EQ(item(b).layer, 40);
  EXPECT_EQ(item(a).team, 2);
}

// Usable controls follow every selected item's kind; the kind-specific
// fields show for the focus item's kind.
TEST_F(ItemAttributesTest, UsableControlsFollowTheKindsOfTheSelection) {
  struct Case {
    const char* name;
    std::vector<int> types;
    std::vector<C> on, off;
    std::vector<C> shown, hidden;
  };
  const Case cases[] = {
      {"person", {kPerson},
       {C::Group, C::Team, C::AlertState, C::MoveTimer, C::List, C::AdvanceTrigger, C::Blind, C::Z},
       {C::AiTextFile, C::Hovering, C::NextSsn, C::LfpGroup},
       {C::Blind},
       {C::Effect, C::ShineBox, C::Length, C::AreaEffects}},
      {"person and vehicle", {kPerson, kTank},
       {C::Group, C::Team, C::MoveTimer, C::Budget, C::Blind, C::Heading},
       {C::AiTextFile, C::Hovering, C::AlertState, C::AdvanceTrigger, C::Accuracy1},
       {},
       {}},
      {"vehicle", {kTank}, {C::AiTextFile, C::Hovering}, {C::Berserk, C::Coward, C::NameIndex}, {}, {}},
      {"building with LFP", {kTower}, {C::Distance, C::LfpGroup, C::NameIndex}, {C::List, C::Number}, {}, {}},
      {"building", {kHouse}, {C::NameIndex}, {C::Distance, C::LfpGroup}, {}, {}},
      {"link marker", {kLink}, {C::NextSsn, C::Pitch, C::Group}, {C::Heading, C::Team}, {}, {}},
      {"area trigger", {mission::kTypeAreaTrigger},
       {C::List, C::AreaEffects, C::X},
       {C::Team, C::Number, C::Blind},
       {C::AreaEffects},
       {C::Blind, C::Effect}},
      {"teleport target", {mission::kTypeTeleportTarget}, {C::Effect, C::Team, C::List}, {C::Number}, {C::Effect}, {C::Blind}},
      {"shine box", {kShineBox}, {C::X, C::Y, C::ShineBox, C::Team}, {C::Z, C::AbsoluteHeight}, {C::ShineBox}, {C::Blind}},
      {"ruler", {1}, {C::X, C::Y, C::Length}, {C::Z, C::AbsoluteHeight, C::Heading, C::Group}, {C::Length}, {C::Blind}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc->reset(mission::PageRole::Other);
    selection.clear();
    for (int type : c.types) selection.push_back(place(type));
    auto dialog = open();
    for (C on : {C::Layer, C::SpinColour, C::TypeButton}) EXPECT_TRUE(dialog->usable(on));
    for (C on : c.on) EXPECT_TRUE(dialog->usable(on)) << static_cast<int>(on);
    for (C off : c.off) EXPECT_FALSE(dialog->usable(off)) << static_cast<int>(off);
    for (C s : c.shown) EXPECT_TRUE(dialog->shown(s)) << static_cast<int>(s);
    for (C h : c.hidden) EXPECT_FALSE(dialog->shown(h)) << static_cast<int>(h);
  }
}

// Waypoint markers: unnumbered markers of the focus item's list are numbered
// from their SSNs; a number above 31 is refused with a message while the
// rest of the OK is stored.
TEST_F(ItemAttributesTest, WaypointMarkersAreNumberedAndLimited) {
  for (int ssn : {40, 42, 43}) {
    const int i = place(mission::kTypeWaypoint, ssn);
    item(i).waypoint_id = 5;
    selection.push_back(i);
  }
  const int other = place(mission::kTypeWaypoint, 41); // another list, not selected either
  item(other).waypoint_id = 6;
  open()->ok();
  EXPECT_EQ(item(0).wpnumber, 0);
  EXPECT_EQ(item(1).wpnumber, 2);
  EXPECT_EQ(item(2).wpnumber, 3);
  EXPECT_EQ(item(other).wpnumber, 0);

  selection = {1};
  auto dialog = open();
  dialog->fields().number = 32;
  dialog->fields().team = 1;
  dialog->ok();
  EXPECT_EQ(item(1).wpnumber, 2);
  EXPECT_EQ(item(1).team, 1);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].icon, platform::Icon::Error);
  EXPECT_NE(fake.messages[0].text.find("32"), std::string::npos);

  auto fine = open();
  fine->fields().number = 31;
  fine->ok();
  EXPECT_EQ(item(1).wpnumber, 31);
}

// The effects belong to the area trigger: a change on one point reaches every
// point of the same trigger, bit 0 of the mode is cleared.
TEST_F(ItemAttributesTest, AreaTriggerEffectsReachEveryPointOfTheTrigger) {
  const int a = place(mission::kTypeAreaTrigger), b = place(mission::kTypeAreaTrigger),
            c = place(mission::kTypeAreaTrigger);
  item(a).wpnumber = 4, item(b).wpnumber = 4, item(c).wpnumber = 5;
  item(b).extra_valmode = 1 | 1 << 9;
  selection = {a};
  auto dialog = open();
  EXPECT_EQ(dialog->listKind(), ItemAttributesDialog::ListKind::AreaTriggers);
  EXPECT_EQ(dialog->fields().list, 4);
  dialog->fields().effectOn[kMusic1] = true;
  dialog->fields().effectValue[kMusic1] = 3000000000ll; // unsigned
  dialog->fields().effectOn[kHealthRate] = true;
  dialog->fields().effectValue[kHealthRate] = -5;
  dialog->fields().missionLink = "LINKTOOLONG";
  dialog->ok();
  for (int i : {a, b}) {
    EXPECT_EQ(item(i).extra_valmode & 0x7F, 32 | 2) << i;
    EXPECT_EQ(static_cast<std::uint32_t>(item(i).extra_val[2]), 3000000000u);
    EXPECT_EQ(item(i).extra_val[0], -5);
    EXPECT_STREQ(item(i).extra_mlink, "LINKTOOL");
  }
  EXPECT_EQ(item(b).extra_valmode & (1 << 9), 1 << 9);
  EXPECT_EQ(item(c).extra_valmode, 0);
  EXPECT_EQ(item(c).extra_val[2], 0);
}

// Absolute-height mode shows heights above sea level; entering the shown
// height again changes nothing, and the box converts the shown Z.
TEST_F(ItemAttributesTest, AbsoluteHeightsAndThePlacementStep) {
  ground = 12 << 16;
  const int i = place(kPerson);
  item(i).position[2] = 1 << 16;
  selection = {i};
  absolute = true;
  auto dialog = open();
  EXPECT_EQ(dialog->fields().z, (Metres{13, 0}));
  dialog->ok();
  EXPECT_TRUE(placements.empty());
  EXPECT_EQ(item(i).position[2], 1 << 16);

  auto moved = open();
  moved->fields().z = {14, 0x8000};
  moved->fields().heading = 90;
  moved->ok();
  ASSERT_EQ(placements.size(), 1u);
  EXPECT_EQ(placements[0].mask, 1 | 8 | 16);
  EXPECT_TRUE(placements[0].absolute);
  EXPECT_EQ(placements[0].placement.z, 14 << 16 | 0x8000);
  EXPECT_EQ(item(i).position[2], 2 << 16 | 0x8000);
  EXPECT_EQ(item(i).facing[0], 90);

  auto relative = open();
  relative->setAbsoluteHeight(false);
  EXPECT_FALSE(absolute);
  EXPECT_EQ(relative->fields().z, (Metres{2, 0x8000}));
  relative->setAbsoluteHeight(true);
  EXPECT_EQ(relative->fields().z, (Metres{14, 0x8000}));
}

// The number conversions: 16.16 rebuilt from metres and fraction, reals
// truncated, the pause kept below 256 with its sign, the budget in a byte.
TEST_F(ItemAttributesTest, NumbersAreConvertedAsStored) {
  EXPECT_EQ(joinFixed({-1, 0x8000}), static_cast<std::int32_t>(0xFFFF8000u));
  EXPECT_EQ(splitFixed(static_cast<std::int32_t>(0xFFFF8000u)), (Metres{-1, 0x8000}));
  EXPECT_EQ(joinFixed({40000, 0}), 32767 << 16);
  struct Case {
    double pause;
    std::int32_t stored;
  };
  for (const Case& c : {Case{300, 44}, Case{-300, -44}, Case{255.9, 255}, Case{1e12, 2147483647 % 256}})
    EXPECT_EQ(pauseValue(c.pause), c.stored) << c.pause;

  const int i = place(kPerson);
  selection = {i};
  auto dialog = open();
  dialog->fields().moveTimer = 300;
  dialog->fields().accuracy1 = -3.9;
  dialog->fields().advanceTimer = 7.99;
  dialog->fields().budget = 300;
  dialog->ok();
  EXPECT_EQ(item(i).movetimer, 44);
  EXPECT_EQ(item(i).waccuracy1, -3);
  EXPECT_EQ(item(i).advancetimer, 7);
  EXPECT_EQ(item(i).team_budget, 127);
}

// The AI text file list: NONE for an empty field (kept empty by OK), the
// stored name matched without regard to case, the NULL text emptied; the
// item-type button changes the type and offers the new type's default file.
TEST_F(ItemAttributesTest, AiTextFileAndTheItemTypeButton) {
  const int tank = place(kTank);
  selection = {tank};
  auto dialog = open();
  EXPECT_EQ(dialog->fields().aiTextFile, 0);
  EXPECT_EQ(dialog->aiTextFileEntries()[0].value, "NULL");
  dialog->ok();
  EXPECT_STREQ(item(tank).ai_textfile, "");

  mission::setText(item(tank).ai_textfile, "SNIPER");
  auto stored = open();
  EXPECT_EQ(stored->aiTextFileEntries()[static_cast<std::size_t>(stored->fields().aiTextFile)].value, "sniper");
  stored->fields().aiTextFile = 0;
  stored->ok();
  EXPECT_STREQ(item(tank).ai_textfile, "");

  // The Insert Item dialog gives another catalog entry: a pending type.
  const int other = place(kTank);
  selection = {other, tank};
  AttributeServices s = services();
  int askedClass = -1;
  s.chooseType = [&](int typeClass, int) -> std::optional<int> {
    askedClass = typeClass;
    return catalog.indexOfId(kPerson);
  };
  ItemAttributesDialog typed(*doc, selection, s);
  EXPECT_TRUE(typed.usable(C::AiTextFile));
  ASSERT_TRUE(typed.chooseType());
  EXPECT_EQ(askedClass, mission::kClassVehicle);
  EXPECT_EQ(typed.typeButtonText(), "Soldier");
  EXPECT_EQ(typed.graphicText(), "Graphic Name: soldier");
  EXPECT_EQ(typed.aiTextFileEntries()[static_cast<std::size_t>(typed.fields().aiTextFile)].value, "rifleman");
  typed.ok();
  for (int i : {tank, other}) {
    EXPECT_EQ(item(i).type_id, kPerson);
    EXPECT_EQ(item(i).item_class, mission::kClassPerson);
    EXPECT_EQ(item(i).catalog_index, catalog.indexOfId(kPerson));
    EXPECT_STREQ(item(i).ai_textfile, "rifleman");
  }
}

// Lists chosen by stored value show their first entry for a value they do
// not hold; the effect name is matched without regard to case and NULL
// empties it on every selected teleport target.
TEST_F(ItemAttributesTest, ListsChosenByValue) {
  const int t = place(mission::kTypeTeleportTarget), u = place(mission::kTypeTeleportTarget);
  item(t).color_override = 11; // not offered
  item(u).color_override = 12;
  mission::setText(item(t).gen_string, "sparks");
  mission::setText(item(u).gen_string, "smoke");
  selection = {u, t};
  auto dialog = open();
  EXPECT_EQ(dialog->fields().spinColour, 0);
  EXPECT_EQ(dialog->fields().effect, 2);
  EXPECT_EQ(dialog->effectEntries()[0].text, "NULL");
  EXPECT_EQ(dialog->spinColourEntries().back().value, 12);
  dialog->fields().effect = 0;
  dialog->ok();
  EXPECT_STREQ(item(t).gen_string, "");
  EXPECT_STREQ(item(u).gen_string, "");
}

// The kind-specific storage of shine boxes and rulers.
TEST_F(ItemAttributesTest, ShineBoxAndRulerFields) {
  ground = 10 << 16;
  const int box = place(kShineBox);
  item(box).position[2] = 2 << 16;
  item(box).extra_bheight = 7 << 16; // height 5 m above the elevation
  selection = {box};
  absolute = true;
  auto dialog = open();
  EXPECT_EQ(dialog->fields().shineElevation, (Metres{12, 0}));
  EXPECT_EQ(dialog->fields().shineHeight, (Metres{5, 0}));
  dialog->fields().shineElevation = {13, 0};
  dialog->fields().shineHeight = {6, 0};
  dialog->ok();
  EXPECT_EQ(item(box).position[2], 3 << 16);
  EXPECT_EQ(item(box).extra_bheight, 9 << 16);

  const int ruler = place(1), tile = place(3);
  item(tile).extra_bheight = 17; // its picture
  selection = {tile, ruler};
  auto length = open();
  length->fields().length = {25, 0x4000};
  length->ok();
  EXPECT_EQ(item(ruler).extra_bheight, 25 << 16 | 0x4000);
  EXPECT_EQ(item(tile).extra_bheight, 17);
  EXPECT_EQ(item(ruler).item_class, mission::kClassUtility);
}

} // namespace
} // namespace kav::dialogs
