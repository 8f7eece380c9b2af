// The smaller editing dialogs: Tile Select, Weapon Loadouts, Briefing, Group
// Rotate, Numeric Move/Copy and Centre, driven through their models.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/other_dialogs.h"
#include "gamedata/image.h"
#include "gamedata/maptile.h"
#include "mapview/view_state.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "mission/map_tiles.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/mission_fakes.h"
#include "text/textbin.h"

namespace kav::dialogs {
namespace {

constexpr std::int32_t kMetre = 65536;
constexpr int kPerson = 1000;

class OtherDialogsTest : public ::testing::Test {
 protected:
  OtherDialogsTest() { catalog.add(kPerson, mission::kClassPerson); }
  EditorPage page() {
    return EditorPage{*doc, nullptr, nullptr, &selection, {}, [this] { ++redraws; }};
  }
  int place(std::int32_t x, std::int32_t y, int heading = 0) {
    const int index = doc->addItem(kPerson, x, y, 0);
    doc->items[static_cast<std::size_t>(index)].facing[0] = heading;
    return index;
  }
  const mission::Item& item(int index) const { return doc->items[static_cast<std::size_t>(index)]; }

  test::ScopedEditorTexts texts;
  test::FakePlatform fake;
  test::FakeCatalog catalog;
  test::FakePageHooks hooks;
  mission::ScopedServices services{&catalog, nullptr, &hooks};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::vector<int> selection;
  int redraws = 0;
};

// --- Group Rotate ---

TEST_F(OtherDialogsTest, GroupRotateStepsAndTypedAmountsKeepTheirSign) {
  selection = {place(0, 0)};
  struct Case {
    const char* what;
    // Each case starts from a fresh dialog at 0. The amount keeps its sign instead of wrapping to
    // 0..359, and it is reduced by the C++ remainder. For example, 12 × 30 = 360 gives 0, 361
    // single steps give 1, 370 gives 10, and -725 gives -5 rather than 355.
    std::vector<int> steps; // step buttons pressed from 0
    std::optional<int> typed;
    int amount;
  };
  const Case cases[] = {
      {"< at 0", {-1}, {}, -1},
      {">> twelve times", std::vector<int>(12, 30), {}, 0},
      {"<< then >", {-30, 1}, {}, -29},
      {"> past a full turn", std::vector<int>(361, 1), {}, 1},
      {"Apply -30", {}, -30, -30},
      {"Apply 370", {}, 370, 10},
      {"Apply -725", {}, -725, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second argument is null and the turn callback is empty, so these cases only watch the
    // amount; cancel puts the single selected item back before the next case.
    GroupRotateDialog dialog(page(), nullptr, {});
    for (int s : c.steps) dialog.step(s);
    if (c.typed) dialog.apply(*c.typed);
    EXPECT_EQ(dialog.amount(), c.amount);
    dialog.cancel();
  }
}

// The preview turns clockwise about the truncated mean with the dialog's own
// degree factor (an exact pi/180 would land on 655360 and 0); OK puts every
// item back and hands the amount to the recorded turn; Cancel only puts back.
TEST_F(OtherDialogsTest, GroupRotatePreviewsClockwiseAndTurnsThroughTheRecordAtOk) {
  // North and south sit 10 m either side of the origin, so their mean is exactly (0, 0).
  const int north = place(0, 10 * kMetre, 350);
  const int south = place(0, -10 * kMetre, 20);
  // With this item the mean x is 1/3 and the mean y is (655360 - 655360 + 1) / 3 = 1/3. Both
  // truncate to 0, so the centre stays at the origin.
  const int odd = place(1, 1, -45); // moves the mean by a third of a unit: truncated away
  selection = {north, south, odd};
  std::vector<int> turns;
  {
    GroupRotateDialog dialog(page(), nullptr, [&](int degrees) { turns.push_back(degrees); });
    EXPECT_EQ(dialog.centreX(), 0);
    EXPECT_EQ(dialog.centreY(), 0);
    // Turning 90 degrees clockwise about the origin sends (0, 655360) towards (655360, 0). The
    // dialog's degree factor leaves 655359 and 17, and south mirrors it with opposite signs.
    dialog.apply(90);
    EXPECT_EQ(item(north).position[0], 655359);
    EXPECT_EQ(item(north).position[1], 17);
    EXPECT_EQ(item(south).position[0], -655359);
    EXPECT_EQ(item(south).position[1], -17);
    EXPECT_EQ(item(north).facing[0], 80);  // (90 + 350) remainder 360
    // Each heading gains the amount modulo 360: south gives (90 + 20) = 110, and odd gives (90 -
    // 45) = 45.
    EXPECT_EQ(item(south).facing[0], 110);
    EXPECT_EQ(item(odd).facing[0], 45);
    EXPECT_GT(redraws, 0);
    // OK restores every previewed position and heading, then passes the amount once to the
    // callback. The lines after the block check both.
    dialog.ok();
  }
  EXPECT_EQ(turns, std::vector<int>{90});
  EXPECT_EQ(item(north).position[0], 0);
  EXPECT_EQ(item(north).position[1], 10 * kMetre);
  EXPECT_EQ(item(north).facing[0], 350);
  EXPECT_EQ(item(odd).facing[0], -45);

  {
    GroupRotateDialog dialog(page(), nullptr, [&](int degrees) { turns.push_back(degrees); });
    // A step previews at once; the assertion proves the item moved before cancel restores it
    // without calling the callback.
    dialog.step(-30);
    EXPECT_NE(item(north).position[0], 0);
    dialog.cancel();
  }
  EXPECT_EQ(turns.size(), 1u);
  EXPECT_EQ(item(north).position[0], 0);
  EXPECT_EQ(item(south).facing[0], 20);

  // Nothing selected: nothing to turn, and OK records nothing.
  selection.clear();
  // With an empty selection the step has nothing to move, and OK must not record a turn.
  GroupRotateDialog empty(page(), nullptr, [&](int degrees) { turns.push_back(degrees); });
  empty.step(30);
  empty.ok();
  EXPECT_EQ(turns.size(), 1u);
}

// --- Numeric Move/Copy ---

TEST_F(OtherDialogsTest, NumericMoveReadsMetresAndFractionAsOneDelta) {
  struct Case {
    const char* metres;
    const char* fraction;
    std::int32_t delta;
  };
  // The delta is metres shifted left by 16 plus the fraction masked to 16 bits. For example, -1 ×
  // 65536 + 32768 = -32768, and 70000 & 0xFFFF = 4464. The value -32768 shifted up reaches
  // INT32_MIN exactly, while 40000 shifted up wraps.
  const Case cases[] = {
      {"-1", "32768", -32768}, // half a metre back
      {"2", "1", 2 * kMetre + 1},
      {"0", "0", 0},
      {"abc", "x", 0},                       // no number reads as 0
      {"1", "70000", kMetre + (70000 & 0xFFFF)}, // the fraction keeps 16 bits
      {"-32768", "0", std::numeric_limits<std::int32_t>::min()},
      {"40000", "0", static_cast<std::int32_t>(40000u << 16)}, // wraps, no overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.metres) + " / " + c.fraction);
    EXPECT_EQ(NumericMoveCopyDialog::delta(c.metres, c.fraction), c.delta);
  }
}

TEST_F(OtherDialogsTest, NumericMoveRemembersItsDeltasAndAction) {
  // The memory outlives each dialog, so what one OK stores is what the next opening shows.
  NumericMoveMemory memory;
  {
    NumericMoveCopyDialog dialog(memory);
    // A fresh memory starts with Copy chosen and every metres field at "0".
    EXPECT_FALSE(dialog.move); // Copy at start
    EXPECT_EQ(dialog.metres[0], "0");
    dialog.metres = {"-1", "3", "0"};
    dialog.fraction = {"32768", "0", "16384"};
    dialog.move = true;
    dialog.ok();
  }
  EXPECT_TRUE(memory.move);
  // The deltas are -1 × 65536 + 32768 = -32768, then 3 m = 196608, then 16384.
  EXPECT_EQ(memory.deltas, (std::array<std::int32_t, 3>{-32768, 3 * kMetre, 16384}));
  // The next opening shows them again: -0.5 m is -1 whole and 32768 parts.
  NumericMoveCopyDialog again(memory);
  EXPECT_TRUE(again.move);
  EXPECT_EQ(again.metres, (std::array<std::string, 3>{"-1", "3", "0"}));
  EXPECT_EQ(again.fraction, (std::array<std::string, 3>{"32768", "0", "16384"}));
  again.metres[0] = "9";
  // Cancel marks the memory as cancelled and leaves the stored deltas untouched, even though a
  // field was edited.
  again.cancel();
  EXPECT_TRUE(memory.cancelled);
  EXPECT_EQ(memory.deltas[0], -32768);
}

// --- Centre ---

TEST_F(OtherDialogsTest, CentreShowsAndTakesWholeMetres) {
  mapview::ViewState view;
  // The camera counts 256 units to the metre. 25855 / 256 shows 100, and -1 shows -1, so the whole
  // metres are floored rather than cut towards zero.
  view.cameraX = 25600 + 255; // the fraction of a metre is not shown
  view.cameraY = -1;
  CentreDialog dialog(view);
  EXPECT_EQ(dialog.x, "100");
  EXPECT_EQ(dialog.y, "-1");

  struct Case {
    const char* x;
    const char* y;
    int cameraX, cameraY;
  };
  // Each typed whole metre becomes 256 camera units: 100 gives 25600 and -3 gives -768. Text that
  // is not a number reads as 0.
  const Case cases[] = {
      {"100", "200", 25600, 51200},
      {"-3", "abc", -768, 0},
      // Only 17 characters are read: the digits after them do not count.
      {"00000000000000000123", "0000000000000000912", 0, 9 * 256},
      // Beyond the map units' range the camera stops at the edge.
      {"99999999", "-99999999", (std::numeric_limits<std::int32_t>::max() >> 8) * 256,
       (std::numeric_limits<std::int32_t>::min() >> 8) * 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + ", " + c.y);
    // Each case opens a fresh dialog on the same view. OK writes both camera coordinates, so the
    // earlier cases do not affect the expected values.
    CentreDialog typed(view);
    typed.x = c.x;
    typed.y = c.y;
    typed.ok();
    EXPECT_EQ(view.cameraX, c.cameraX);
    EXPECT_EQ(view.cameraY, c.cameraY);
  }
}

// --- Briefing ---

TEST_F(OtherDialogsTest, BriefingKeepsLineBreaksAndItsLimit) {
  mission::setText(doc->general.briefing, "Take the bridge.");
  // The dialog starts from the stored briefing text, and line breaks pass through unchanged.
  BriefingDialog dialog(*doc);
  EXPECT_EQ(dialog.text, "Take the bridge.");
  dialog.text = "Line one\nLine two";
  const int marks = hooks.modifiedMarks;
  dialog.ok();
  EXPECT_EQ(mission::textOf(doc->general.briefing), "Line one\nLine two");
  EXPECT_EQ(hooks.modifiedMarks, marks + 1);

  BriefingDialog longer(*doc);
  longer.text = std::string(300, 'x');
  longer.ok();
  // A 300-character briefing is cut to 255 characters when stored.
  EXPECT_EQ(mission::textOf(doc->general.briefing), std::string(255, 'x'));
}

// --- Weapon Loadouts ---

class WeaponLoadoutsTest : public OtherDialogsTest {
 protected:
  // `count` selectable weapons with one that is not selectable after the first.
  void addWeapons(int count) { addWeapons(weapons, count); }
  // Registers the weapons WPN_W0 upwards, records their slots in order, and adds one unselectable
  // weapon right after the first. This gap between slots checks that rows count only selectable
  // weapons.
  void addWeapons(test::FakeWeapons& to, int count) {
    for (int i = 0; i < count; ++i) {
      slots.push_back(to.add("WPN_W" + std::to_string(i)));
      if (i == 0) hiddenSlot = to.add("WPN_HIDDEN", false);
    }
  }
  test::FakeWeapons weapons;
  std::vector<int> slots;
  int hiddenSlot = -1;
};

// With 12 selectable weapons the largest scroll is 3, and at that scroll rows 0 to 8 show W3 to
// W11: nine rows are visible. Row names drop the WPN_ prefix.
TEST_F(WeaponLoadoutsTest, TwelveWeaponsScrollFromZeroToThree) {
  addWeapons(12);
  for (int slot : slots) doc->general.weapon_availability[slot] = 1;
  doc->general.weapon_availability[slots[3]] = 0;
  WeaponLoadoutsDialog dialog(*doc, weapons.catalog());
  ASSERT_EQ(dialog.selectableCount(), 12);
  EXPECT_EQ(dialog.maxScroll(), 3);
  EXPECT_EQ(dialog.rowWeapon(0), "W0");
  EXPECT_EQ(dialog.rowWeapon(1), "W1"); // the unselectable weapon is not listed

  struct Move {
    const char* what;
    void (WeaponLoadoutsDialog::*move)();
    int scroll;
  };
  // The moves run in order on one dialog. Page down from 1 stops at 3, the last full page, and
  // page up returns to 0.
  const Move moves[] = {
      {"line up at the top", &WeaponLoadoutsDialog::lineUp, 0},
      {"line down", &WeaponLoadoutsDialog::lineDown, 1},
      {"page down stops at the last full page", &WeaponLoadoutsDialog::pageDown, 3},
      {"line down at the end", &WeaponLoadoutsDialog::lineDown, 3},
      {"page up", &WeaponLoadoutsDialog::pageUp, 0},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    (dialog.*m.move)();
    EXPECT_EQ(dialog.scroll(), m.scroll);
  }
  // A scroll past the end is clamped to 3.
  dialog.setScroll(99);
  EXPECT_EQ(dialog.scroll(), 3);
  EXPECT_EQ(dialog.rowWeapon(0), "W3");
  // Row 0 now shows slot 3, whose stored availability is 0.
  EXPECT_EQ(dialog.rowStatus(0), 0);
  EXPECT_EQ(dialog.rowWeapon(8), "W11");
  EXPECT_TRUE(dialog.rowEnabled(8));

  // A status chosen in a scrolled row lands on the weapon that row shows.
  dialog.setRowStatus(1, 2);
  EXPECT_EQ(dialog.working(4), 2);
  const int marks = hooks.modifiedMarks;
  dialog.ok();
  EXPECT_EQ(doc->general.weapon_availability[slots[4]], 2);
  EXPECT_EQ(doc->general.weapon_availability[slots[3]], 0);
  EXPECT_EQ(hooks.modifiedMarks, marks + 1);
}

// Set All changes only the weapons the catalog lists as selectable. The hidden slot, the slot
// beyond the catalog and slot 0 keep whatever the document held.
TEST_F(WeaponLoadoutsTest, SetAllButtonsWriteOnlyTheSelectableWeapons) {
  addWeapons(12);
  doc->general.weapon_availability[hiddenSlot] = 1;
  doc->general.weapon_availability[slots.back() + 1] = 1; // beyond the catalog
  WeaponLoadoutsDialog dialog(*doc, weapons.catalog());
  dialog.setAll(0);
  dialog.setAll(2); // "All Weapons in Armory"
  EXPECT_EQ(dialog.rowStatus(5), 2);
  dialog.ok();
  for (int slot : slots) EXPECT_EQ(doc->general.weapon_availability[slot], 2) << slot;
  EXPECT_EQ(doc->general.weapon_availability[hiddenSlot], 1);
  EXPECT_EQ(doc->general.weapon_availability[slots.back() + 1], 1);
  EXPECT_EQ(doc->general.weapon_availability[0], 1);
}

TEST_F(WeaponLoadoutsTest, FewWeaponsLeaveTheLowerRowsDisabled) {
  // Nine or fewer weapons fit without scrolling, so the largest scroll stays 0. Rows past the
  // count are disabled, show no name and report status -1.
  for (int count : {0, 4, 9}) {
    SCOPED_TRACE(count);
    test::FakeWeapons few;
    slots.clear();
    addWeapons(few, count);
    doc->general.weapon_availability[0] = 1;
    WeaponLoadoutsDialog dialog(*doc, few.catalog());
    EXPECT_EQ(dialog.maxScroll(), 0);
    dialog.lineDown();
    EXPECT_EQ(dialog.scroll(), 0);
    for (int row = 0; row < WeaponLoadoutsDialog::kRows; ++row) {
      EXPECT_EQ(dialog.rowEnabled(row), row < count) << row;
      if (row >= count) {
        EXPECT_EQ(dialog.rowWeapon(row), "");
        EXPECT_EQ(dialog.rowStatus(row), -1);
      }
    }
    // Row `count` is the first disabled row, so this status is dropped. Set All then has no
    // selectable weapons beyond the ones listed.
    dialog.setRowStatus(count, 0); // a disabled row takes nothing
    dialog.setAll(0);
    dialog.ok();
    EXPECT_EQ(doc->general.weapon_availability[0], 1); // "None" is never selectable
    if (count == 0) {
      EXPECT_EQ(doc->general.weapon_availability[1], 1);
    }
  }
}

TEST_F(WeaponLoadoutsTest, DefaultWeaponsComeFromTheirClassLists) {
  addWeapons(3);
  mission::setText(doc->general.default_accessory, "wpn_w2");
  mission::setText(doc->general.default_primary, "WPN_KEEP");
  WeaponLoadoutsDialog dialog(*doc, weapons.catalog());
  // The test weapons are accessories: the other two lists are empty.
  EXPECT_TRUE(dialog.defaultList(0).entries.empty());
  // List 2 holds the accessories. It finds the stored "wpn_w2" regardless of case, so entry 2 is
  // chosen.
  const auto& explosives = dialog.defaultList(2);
  ASSERT_EQ(explosives.entries.size(), 3u);
  EXPECT_EQ(explosives.selected, 2);
  dialog.chooseDefault(2, 1);
  // Index 7 is past the three entries, so the previous choice (entry 1) stands.
  dialog.chooseDefault(2, 7); // not an entry: the choice stays
  dialog.ok();
  // OK stores the chosen catalog name in its own case. The empty primary list leaves its stored
  // text as it was.
  EXPECT_EQ(mission::textOf(doc->general.default_accessory), "WPN_W1");
  EXPECT_EQ(mission::textOf(doc->general.default_primary), "WPN_KEEP");
}

// --- Tile Select ---

class TileSelectTest : public OtherDialogsTest {
 protected:
  TileSelectTest() {
    // This builds one 640 × 64 strip that splits into ten 64-pixel pictures. The grey level of
    // each pixel is its picture index times 0x111111, so picture 9 is 0xFF999999.
    gamedata::Image strip;
    strip.width = 64 * 10;
    strip.height = 64;
    strip.pixelCount = strip.width * strip.height;
    strip.pixels.resize(strip.pixelCount);
    for (std::uint32_t i = 0; i < strip.pixelCount; ++i)
      strip.pixels[i] = 0xFF000000u | ((i % strip.width) / 64) * 0x111111u;
    tiles.setPictures(strip, "strip");
  }
  // A map tile is a utility item whose type is its picture plus 3, with the picture also kept in
  // extra_bheight. extra_val[1] holds the index of its record in the tile manager, which record()
  // looks up.
  int mapTile(int picture, int layer) {
    const int index = mission::createUtilityItem(*doc, picture + 3, 0, 0, 0, picture);
    mission::Item& it = doc->items[static_cast<std::size_t>(index)];
    it.layer = layer;
    it.extra_bheight = picture;
    it.extra_val[1] = tiles.addTile(picture, 0, 0, 0, layer);
    return index;
  }
  const gamedata::PlacedTile& record(int index) { return *tiles.tile(item(index).extra_val[1]); }
  gamedata::TileManager tiles;
};

TEST_F(TileSelectTest, OpeningChoosesTheFocusTileAndLayer) {
  ASSERT_EQ(tiles.pictureCount(), 10);
  struct Case {
    int picture, layer;
    int tile, top, chosenLayer;
  };
  // With ten tiles and seven visible rows, the top entry scrolls to show the focus tile but never
  // past 10 - 7 = 3. Pictures up to 6 leave it at 0. A layer of 31 has no entry, so it shows -1.
  const Case cases[] = {
      {5, 3, 5, 0, 3},   // near the top: no scrolling
      {8, 0, 8, 3, 0},   // scrolled, but not past the last seven entries
      {9, 30, 9, 3, 30},
      {2, 31, 2, 0, -1}, // layer 31 is not offered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    selection = {mapTile(c.picture, c.layer)};
    TileSelectDialog dialog(page(), &tiles);
    EXPECT_EQ(dialog.tileCount(), 10);
    EXPECT_EQ(dialog.chosenTile(), c.tile);
    EXPECT_EQ(dialog.topEntry(), c.top);
    EXPECT_EQ(dialog.chosenLayer(), c.chosenLayer);
  }
  // This dialog opens on the last case's selection, the layer-31 tile, and checks the entry texts.
  TileSelectDialog dialog(page(), &tiles);
  EXPECT_EQ(dialog.tileText(3), "Terrain Tile (03) ");
  ASSERT_NE(dialog.tilePicture(9), nullptr);
  EXPECT_EQ(dialog.tilePicture(9)[0], 0xFF999999u);
  EXPECT_EQ(dialog.tilePicture(10), nullptr);
  mission::setText(doc->layers[4].description, "Roads");
  EXPECT_EQ(dialog.layerText(4), " 5 - Roads");
  // An unnamed layer falls back to the LAYERNAME message with its one-based number.
  EXPECT_EQ(dialog.layerText(0), text::displayFormat("Dialog Message", "LAYERNAME", {1}));
  EXPECT_EQ(dialog.layerText(31), "");

  // The wheel scrolls only in Tiler mode.
  dialog.wheel(-2);
  EXPECT_EQ(dialog.topEntry(), 0);
  dialog.tilerMode = true;
  dialog.wheel(-2);
  EXPECT_EQ(dialog.topEntry(), 2);
  dialog.wheel(5);
  EXPECT_EQ(dialog.topEntry(), 0);
}

TEST_F(TileSelectTest, OkWritesTheTileToMapTilesAndTheLayerToEverySelectedItem) {
  const int a = mapTile(1, 2);
  const int person = place(0, 0);
  doc->items[static_cast<std::size_t>(person)].layer = 2;
  const int b = mapTile(6, 2);
  selection = {a, person, b};
  TileSelectDialog dialog(page(), &tiles);
  // Choosing picture 4 and layer 7 turns every map tile into type 4 + 3 = 7 and updates its
  // manager record. The person in the selection only takes the layer.
  dialog.chooseTile(4);
  dialog.chooseLayer(7);
  const int marks = hooks.modifiedMarks;
  dialog.ok();
  for (int index : {a, b}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(item(index).type_id, 7);
    EXPECT_EQ(item(index).extra_bheight, 4);
    EXPECT_EQ(item(index).layer, 7);
    EXPECT_EQ(record(index).picture, 4);
    EXPECT_EQ(record(index).layer, 7);
  }
  EXPECT_EQ(item(person).type_id, kPerson);
  EXPECT_EQ(item(person).layer, 7);
  // A single OK marks the document modified once, however many items it rewrote.
  EXPECT_EQ(hooks.modifiedMarks, marks + 1);
}

// A layer-31 tile shows no layer: OK keeps 31. The focus item's own tile
// chosen again changes nothing either, and no tile chosen keeps every tile.
TEST_F(TileSelectTest, UnchangedChoicesKeepTilesAndLayers) {
  const int a = mapTile(3, 31);
  const int b = mapTile(1, 5);
  selection = {a, b}; // b is the focus
  {
    TileSelectDialog dialog(page(), &tiles);
    // With b as focus the dialog opens on picture 1 and layer 5. OK with those untouched leaves a
    // at type 3 + 3 = 6 and layer 31.
    dialog.ok(); // tile 1 and layer 5: the focus item's own
  }
  EXPECT_EQ(item(a).type_id, 6);
  EXPECT_EQ(item(a).layer, 31);
  selection = {b, a};
  {
    TileSelectDialog dialog(page(), &tiles);
    // With the layer-31 tile as focus no layer is chosen. After chooseTile(-1) no tile is chosen
    // either, so b keeps type 1 + 3 = 4 and picture 1.
    EXPECT_EQ(dialog.chosenLayer(), -1);
    dialog.chooseTile(-1);
    dialog.ok();
  }
  EXPECT_EQ(item(a).layer, 31);
  EXPECT_EQ(record(a).layer, 31);
  EXPECT_EQ(item(b).type_id, 4);
  EXPECT_EQ(record(b).picture, 1);
}

} // namespace
} // namespace kav::dialogs
