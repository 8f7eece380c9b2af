#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "gamedata/maptile.h"
#include "mission/document.h"
#include "mission/edit_ops.h"
#include "mission/history.h"
#include "mission/map_tiles.h"
#include "support/mission_fakes.h"

namespace kav::mission {
namespace {

constexpr std::int32_t kMetre = 65536;

// Page hooks whose tile records live in a real tile manager.
class TileHooks : public test::FakePageHooks {
 public:
  gamedata::TileManager* tiles = nullptr;
  bool removePlacedTile(MissionDocument&, int record) override {
    return tiles && tiles->deleteTile(record);
  }
};

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Uneven ground, so that the absolute-height edits show.
    terrain.height = [](std::int32_t x, std::int32_t y) { return (x >> 12) * 3 - (y >> 13); };
    hooks.tiles = &tiles;
  }
  PageEdit page() { return {*doc, selection, withTiles ? &tiles : nullptr, modified}; }
  int addItem(std::int32_t x, std::int32_t y, std::int32_t z = 0, int heading = 0) {
    const int i = doc->addItem(1000, x, y, z);
    doc->items[static_cast<std::size_t>(i)].facing[0] = heading;
    return i;
  }
  // A map tile with its record in `tiles`.
  int addTile(std::int32_t x, std::int32_t y, int code = 0) {
    const int i = createUtilityItem(*doc, 7, x, y, 0, 4);
    Item& item = doc->items[static_cast<std::size_t>(i)];
    item.extra_val[0] = code;
    item.extra_val[1] = tiles.addTile(4, item.position[0], item.position[1], code, 0);
    return i;
  }
  const Item& item(int i) const { return doc->items[static_cast<std::size_t>(i)]; }

  test::FakeTerrain terrain;
  TileHooks hooks;
  ScopedServices services{nullptr, &terrain, &hooks};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
  gamedata::TileManager tiles;
  std::vector<int> selection;
  bool modified = false;
  bool withTiles = true;
  CommandHistory history;
};

std::vector<Item> itemsOf(const MissionDocument& d) {
  return {d.items.begin(), d.items.end()};
}

bool sameBytes(const std::vector<Item>& a, const MissionDocument& d) {
  return std::memcmp(a.data(), d.items.data(), sizeof(Item) * a.size()) == 0;
}

// A random sequence of recorded moves, turns, pitches, rolls, placements and
// deletes over items and map tiles (without a tile manager, so that a
// re-inserted tile names no record either), then undo all: the items are
// back byte for byte; redo all gives the edited items again.
TEST_F(HistoryTest, UndoAllRestoresTheDocumentByteForByteAndRedoAllRepeatsTheEdits) {
  withTiles = false;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    doc->reset(PageRole::Other);
    history.clear();
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 40; ++i) {
      if (i % 7 == 3) {
        const int t = createUtilityItem(*doc, 5, pick(-50, 50) * kMetre, pick(-50, 50) * kMetre, 0, 2);
        doc->items[static_cast<std::size_t>(t)].extra_val[0] = pick(0, 7);
        doc->items[static_cast<std::size_t>(t)].extra_val[1] = -1;
      } else {
        const int n = addItem(pick(-100000, 100000) * 37, pick(-100000, 100000) * 41,
                              pick(-1000, 1000) * 256, pick(-359, 359));
        doc->items[static_cast<std::size_t>(n)].facing[2] = pick(-359, 359);
        doc->items[static_cast<std::size_t>(n)].facing[3] = pick(-359, 359);
      }
    }
    const std::vector<Item> original = itemsOf(*doc);
    const int originalCount = doc->itemCount();
    modified = false;
    constexpr int kAngles[] = {1, -1, 29, -29, 30, -30, 45, -90, 359, 720};
    int recorded = 0;
    for (int step = 0; step < 60; ++step) {
      selection.clear();
      const int n = pick(1, 6);
      for (int k = 0; k < n && doc->itemCount() > 0; ++k)
        selection.push_back(pick(0, doc->itemCount() - 1)); // any order, repeats too
      const int angle = kAngles[pick(0, 9)];
      bool ok = false;
      switch (pick(0, 5)) {
      case 0:
        ok = history.recordMove(page(), pick(-300000, 300000), pick(-300000, 300000),
                                pick(-1000, 1000), pick(0, 1) == 1, pick(0, 1) == 1);
        break;
      case 1: ok = history.recordHeading(page(), angle, pick(0, 1) == 1); break;
      case 2: ok = history.recordPitch(page(), angle, false); break;
      case 3: ok = history.recordRoll(page(), angle, false); break;
      case 4:
        ok = history.recordPlacement(page(), {pick(-9, 9) * kMetre + 5, 77, 1000, 10, 20, 30},
                                     pick(0, 127) & ~1, pick(0, 1) == 1);
        break;
      case 5: ok = pick(0, 2) == 0 && history.recordDelete(page()); break;
      }
      recorded += ok ? 1 : 0;
    }
    ASSERT_EQ(history.size(), static_cast<std::size_t>(recorded));
    EXPECT_TRUE(modified);
    const std::vector<Item> edited = itemsOf(*doc);
    const int editedCount = doc->itemCount();

    while (history.undo(page())) {}
    EXPECT_EQ(doc->itemCount(), originalCount);
    EXPECT_TRUE(sameBytes(original, *doc));
    EXPECT_FALSE(modified); // back at the state of the last save

    while (history.redo(page())) {}
    EXPECT_EQ(doc->itemCount(), editedCount);
    EXPECT_TRUE(sameBytes(edited, *doc));
  }
}

TEST_F(HistoryTest, MovesUndoAndRedoInOrder) {
  addItem(0, 0);
  addItem(5 * kMetre, 0);
  selection = {1};
  ASSERT_TRUE(history.recordMove(page(), 100, 200, 0, false, false));
  ASSERT_TRUE(history.recordMove(page(), 1000, -50, 7, false, false));
  EXPECT_TRUE(history.undo(page()));
  EXPECT_TRUE(history.undo(page()));
  EXPECT_FALSE(history.undo(page())); // at the start: nothing more
  EXPECT_EQ(item(1).position[0], 5 * kMetre);
  EXPECT_TRUE(history.redo(page()));
  EXPECT_TRUE(history.redo(page()));
  EXPECT_FALSE(history.redo(page())); // at the end: nothing more
  EXPECT_EQ(item(1).position[0], 5 * kMetre + 1100);
  EXPECT_EQ(item(1).position[1], 150);
  EXPECT_EQ(item(1).position[2], 7);
  EXPECT_EQ(item(0).position[0], 0); // never selected, never moved
}

TEST_F(HistoryTest, AnEmptySelectionRecordsNothing) {
  addItem(0, 0);
  selection = {5, -1}; // nothing live either
  EXPECT_FALSE(history.recordMove(page(), 1, 1, 0, false, false));
  EXPECT_FALSE(history.recordDelete(page()));
  EXPECT_EQ(history.size(), 0u);
  EXPECT_FALSE(modified);
}

// Two items deleted in any selection order come back at their old indexes;
// afterwards the selection is the one that was current before the undo.
TEST_F(HistoryTest, UndoneDeletesComeBackAtTheirIndexes) {
  for (int i = 0; i < 6; ++i) addItem(i * kMetre, 0);
  const std::vector<Item> before = itemsOf(*doc);
  selection = {4, 1};
  ASSERT_TRUE(history.recordDelete(page()));
  EXPECT_EQ(doc->itemCount(), 4);
  EXPECT_TRUE(selection.empty());
  EXPECT_EQ(item(1).position[0], 2 * kMetre);
  selection = {2}; // the item that was 3
  ASSERT_TRUE(history.undo(page()));
  EXPECT_EQ(doc->itemCount(), 6);
  EXPECT_TRUE(sameBytes(before, *doc));
  EXPECT_EQ(selection, std::vector<int>{3}); // still the same item
}

TEST_F(HistoryTest, ANewEditDropsTheRedoTail) {
  for (int i = 0; i < 4; ++i) addItem(i * kMetre, 0);
  selection = {1};
  ASSERT_TRUE(history.recordDelete(page()));
  ASSERT_TRUE(history.undo(page()));
  selection = {2};
  ASSERT_TRUE(history.recordDelete(page()));
  EXPECT_EQ(history.size(), 1u);
  EXPECT_FALSE(history.canRedo());
  ASSERT_TRUE(history.undo(page()));
  EXPECT_EQ(doc->itemCount(), 4);
  EXPECT_EQ(item(2).position[0], 2 * kMetre);
}

TEST_F(HistoryTest, UndoBringsBackTheModifiedFlagOfTheRecording) {
  addItem(0, 0);
  selection = {0};
  modified = false; // just saved
  ASSERT_TRUE(history.recordMove(page(), 256, 0, 0, false, true));
  EXPECT_TRUE(modified);
  ASSERT_TRUE(history.undo(page()));
  EXPECT_FALSE(modified);
  ASSERT_TRUE(history.redo(page()));
  EXPECT_TRUE(modified);
}

TEST_F(HistoryTest, APlacementIsUndoneWholeRollIncluded) {
  addItem(kMetre, 2 * kMetre, 300, 45);
  Item& it = doc->items[0];
  it.facing[2] = 10;
  it.facing[3] = 20;
  const std::vector<Item> before = itemsOf(*doc);
  selection = {0};
  ASSERT_TRUE(history.recordPlacement(page(), {9 * kMetre, 8 * kMetre, 5000, 90, 15, 75},
                                      kPlaceX | kPlaceZ | kPlaceRoll, true));
  EXPECT_EQ(item(0).position[0], 9 * kMetre);
  EXPECT_EQ(item(0).position[1], 2 * kMetre);
  // With the absolute flag the new z is a height above sea level.
  EXPECT_EQ(item(0).position[2], 5000 - terrain.height(9 * kMetre, 2 * kMetre));
  EXPECT_EQ(item(0).facing[3], 75);
  EXPECT_EQ(item(0).facing[0], 45);
  ASSERT_TRUE(history.undo(page()));
  EXPECT_TRUE(sameBytes(before, *doc));
}

// Map tiles: a turn by +1 or +30 and its undo put positions, codes and the
// placed-tile records back.
TEST_F(HistoryTest, TurnedTilesComeBackWithTheirCodesAndRecords) {
  for (int angle : {1, 30, -1, -30}) {
    SCOPED_TRACE(angle);
    doc->reset(PageRole::Other);
    tiles.clear();
    history.clear();
    addTile(2 * kMetre, 0, 1);
    addTile(5 * kMetre, 3 * kMetre, 6);
    addItem(kMetre, kMetre, 0, 350);
    const std::vector<Item> before = itemsOf(*doc);
    const std::vector<gamedata::PlacedTile> records(tiles.tiles().begin(), tiles.tiles().end());
    selection = {0, 1, 2};
    ASSERT_TRUE(history.recordHeading(page(), angle, false));
    EXPECT_NE(tiles.tile(0)->code, records[0].code);
    ASSERT_TRUE(history.undo(page()));
    EXPECT_TRUE(sameBytes(before, *doc));
    EXPECT_TRUE(std::equal(records.begin(), records.end(), tiles.tiles().begin()));
  }
}

// The executors' undo flag: a turn undone by -a takes the opposite step, so a
// mirror is undone by the same mirror, not the other one.
TEST_F(HistoryTest, TheUndoFlagTurnsTilesBack) {
  struct Case {
    int angle;
    std::uint8_t turned; // code 1 after the turn
  };
  const Case cases[] = {{1, 6}, {29, 6}, {30, 0}, {90, 0}, {-1, 5}, {-30, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    doc->reset(PageRole::Other);
    tiles.clear();
    addTile(0, 0, 1);
    addTile(4 * kMetre, 2 * kMetre, 1);
    const std::vector<int> both = {0, 1};
    turnSelection(*doc, &tiles, both, c.angle, false, false);
    EXPECT_EQ(tiles.tile(0)->code, c.turned);
    turnSelection(*doc, &tiles, both, -c.angle, false, true);
    EXPECT_EQ(tiles.tile(0)->code, 1);
    EXPECT_EQ(item(0).extra_val[0] & 0xFF, 1);
    EXPECT_EQ(item(1).position[0], 4 * kMetre);
    EXPECT_EQ(item(1).position[1], 2 * kMetre);
  }
}

TEST_F(HistoryTest, KeyNudgesMoveTilesByWholeMetres) {
  struct Case {
    std::int32_t dx;
    bool key;
    std::int32_t expected;
  };
  const Case cases[] = {
      {256, true, 6 * kMetre},     // a nudge: one metre
      {65536, true, 21 * kMetre},  // Ctrl+nudge: 16 metres
      {-256, true, 4 * kMetre},    // left
      {1000, false, 6 * kMetre},   // a mouse move rounds toward the motion
      {-1000, false, 4 * kMetre},
  };
  for (const Case& c : cases) {
    doc->reset(PageRole::Other);
    tiles.clear();
    addTile(5 * kMetre, 0);
    const std::vector<int> one = {0};
    moveSelection(*doc, &tiles, one, c.dx, 0, 0, false, c.key);
    EXPECT_EQ(item(0).position[0], c.expected) << c.dx;
    EXPECT_EQ(tiles.tile(0)->x, c.expected);
  }
}

TEST_F(HistoryTest, AnAbsoluteMoveKeepsTheHeightAboveSeaLevel) {
  addItem(0, 0, 1000);
  selection = {0};
  const std::int32_t seaLevel = 1000 + terrain.height(0, 0);
  ASSERT_TRUE(history.recordMove(page(), 40 * kMetre, 3 * kMetre, 0, true, false));
  EXPECT_EQ(item(0).position[2] + terrain.height(40 * kMetre, 3 * kMetre), seaLevel);
  ASSERT_TRUE(history.undo(page()));
  EXPECT_EQ(item(0).position[2], 1000);
}

// Records name items by index and SSN: after an unrecorded deletion (a cut)
// shifts the items, an undo moves exactly the items it recorded that are still
// there, and never reaches beyond the live items.
TEST_F(HistoryTest, UndoAfterAnUnrecordedDeletionTouchesOnlyTheRecordedItems) {
  for (int i = 0; i < 5; ++i) addItem(i * kMetre, 0);
  selection = {1, 3, 4};
  ASSERT_TRUE(history.recordMove(page(), 0, 7 * kMetre, 0, false, false));
  const std::int32_t ssn3 = item(3).id;
  const int cut[] = {0, 4};
  doc->deleteItems(cut); // what Cut does, without a record
  ASSERT_EQ(doc->itemCount(), 3);
  ASSERT_TRUE(history.undo(page()));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i).position[1], 0) << i;
  EXPECT_EQ(item(2).id, ssn3);
  EXPECT_EQ(item(3).id, 0); // the slot beyond the live items stays empty
  ASSERT_TRUE(history.redo(page()));
  EXPECT_EQ(item(0).position[1], 7 * kMetre);
  EXPECT_EQ(item(1).position[1], 0); // never recorded
  EXPECT_EQ(item(2).position[1], 7 * kMetre);
}

// A deleted item's SSN taken meanwhile by a pasted copy: the undone item gets
// a fresh SSN, and the older records follow it rather than the copy.
TEST_F(HistoryTest, AReinsertedItemWhoseSsnWasTakenGetsAFreshOne) {
  addItem(0, 0);
  addItem(kMetre, 0);
  selection = {1};
  ASSERT_TRUE(history.recordMove(page(), 0, kMetre, 0, false, false));
  ASSERT_TRUE(history.recordDelete(page()));
  Item copy = doc->items[0];
  copy.position[0] = 50 * kMetre;
  const int pasted = doc->addCopiedItem(copy, false);
  const std::int32_t taken = item(pasted).id;
  ASSERT_TRUE(history.undo(page())); // the delete
  ASSERT_EQ(doc->itemCount(), 3);
  EXPECT_NE(item(1).id, taken);
  EXPECT_EQ(item(2).id, taken);
  ASSERT_TRUE(history.undo(page())); // the move: the reinserted item, not the copy
  EXPECT_EQ(item(1).position[1], 0);
  EXPECT_EQ(item(2).position[0], 50 * kMetre);
  EXPECT_EQ(item(2).position[1], 0);
}

} // namespace
} // namespace kav::mission
