/*
 * Checks how a page's map tiles stay in step with the document's tile items. The fixture builds a
 * small terrain in a sandbox: hills.trn naming a flat height file and a tile strip, plus a second,
 * smaller strip. It then starts the editor, sets the document's terrain and path, and loads the
 * page terrain so the page owns a tile manager. Each test makes tile items whose extra_val[1]
 * indexes a placed-tile record. It then checks that records follow the items through creation,
 * picking, deletion, turning, recoding, moves, reopening and the Tile Tool's save, open, clear and
 * export.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/cpt.h"
#include "gamedata/image_writer.h"
#include "mission/map_tiles.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/tile_tool.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::shell {
namespace {

using gamedata::PlacedTile;
using gamedata::TileCodeOp;
using mission::Item;
using mission::MissionDocument;

// Positions are in 1/65536 of a metre, so 3 * kMetre is 3 m.
constexpr std::int32_t kMetre = 65536;

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb".
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Opaque pixels whose value is the 64-pixel block's row times 16 plus its column, so every block
// differs. A 256 by 128 strip gives 4 by 2 = 8 pictures, and a 128 by 64 strip gives 2.
std::vector<std::uint32_t> strip(int width, int height) {
  std::vector<std::uint32_t> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      px.push_back(0xFF000000u | static_cast<std::uint32_t>((y / 64) * 16 + x / 64));
  return px;
}

class TileTool : public ::testing::Test {
 protected:
  void SetUp() override {
    box.enter();
    auto source = text::parseTableSource(
        test::readFile(std::filesystem::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"));
    ASSERT_TRUE(source);
    box.write("kavtext.bin", *text::writeTable(*source));
    // The definition names hills.cpt for heights and strip, read as strip.tga, for the tile
    // pictures.
    box.write("hills.trn", crlf("terrain_name Hills\npolytrn_polydata hills.cpt\n"
                                "polytrn_tilestrip strip\npolytrn_sectorcount 1\n"
                                "polytrn_sectors 1\n"));
    std::vector<std::uint16_t> heights(gamedata::kMapCells, 512); // 2 m everywhere
    box.write("hills.cpt",
              gamedata::buildCptFile({gamedata::encodeCdepChunk(heights, 1024, 1024)}));
    box.write("strip.tga",
              *gamedata::encodeTga(strip(256, 128), 256, 128, gamedata::TgaLayout::TrueColour32));
    // A smaller strip that a mission can name in place of the terrain's.
    box.write("own.tga",
              *gamedata::encodeTga(strip(128, 64), 128, 64, gamedata::TgaLayout::TrueColour32));
    ASSERT_TRUE(app.startup("", host));
    platform.messages.clear(); // start-up's warnings about the missing game files
    // The terrain name selects hills.trn. The mission path a.mis becomes the page's tile file
    // name, from which the Tile Tool proposes and writes a.til.
    mission::setText(doc().general.terrain, "hills");
    mission::setText(doc().general.path, (box / "a.mis").string());
    ASSERT_TRUE(app.loadPageTerrain(0));
  }

  MissionDocument& doc() { return app.document(); }
  gamedata::TileManager& tiles() { return *app.currentPage().tiles; }

  // A map tile item with its placed tile, as opening a mission leaves it.
  int placedTile(int picture, std::int32_t x, std::int32_t y, int code = 0, int layer = 0) {
    // Tile items take type picture + 3 and keep the picture in extra_bheight, with the code in
    // extra_val[0]. placeTileForItem then adds the record and stores its index in extra_val[1].
    const int index = mission::createUtilityItem(doc(), picture + 3, x, y, 0, picture);
    doc().items[static_cast<std::size_t>(index)].extra_val[0] = code;
    doc().items[static_cast<std::size_t>(index)].layer = layer;
    mission::placeTileForItem(doc(), &tiles(), index);
    return index;
  }

  test::Sandbox box;
  test::FakePlatform platform;
  test::FakeHost host;
  Application app;
};

TEST_F(TileTool, LoadingTheStripFillsThePage) {
  Page& page = app.currentPage();
  ASSERT_TRUE(page.tiles);
  EXPECT_EQ(page.tiles->pictureCount(), 8);
  // Three fixed entries come first, then one per picture whose value is the picture index: entry 3
  // is picture 0, named type 01.
  ASSERT_EQ(page.insertList.size(), 3u + 8u);
  EXPECT_STREQ(page.insertList[3].name, "04 :Char Tile (type 01)");
  EXPECT_EQ(page.insertList[3].value, 0);
  EXPECT_STREQ(page.insertList[10].name, "11 :Char Tile (type 08)");
  EXPECT_EQ(page.insertList[10].value, 7);
  EXPECT_EQ(tileListEntryText(0), "Tile (01) ");
  // The tab reads "Tiler" while the page has tiles and "Tiles" without them.
  EXPECT_EQ(host.tabCaptions[kTileTab], "Tiler");
  EXPECT_EQ(page.tileFileName, (box / "a.mis").string());
  EXPECT_TRUE(platform.messages.empty());
  // The documents' heights now come from the terrain: 2 m.
  EXPECT_EQ(mission::terrain().groundHeight(doc(), 3 * kMetre, -7 * kMetre), 2 * kMetre);
}

TEST_F(TileTool, TheMissionsOwnStripReplacesThePicturesAndKeepsTheTiles) {
  placedTile(1, 0, 0);
  mission::setText(doc().general.terrain_tile_tga, "own");
  // The mission's own strip replaces the 8 pictures with 2, and the insert list follows, yet the
  // placed tile is kept.
  loadTileStrip(app, 0);
  EXPECT_EQ(tiles().pictureCount(), 2);
  EXPECT_EQ(tiles().tileCount(), 1);
  EXPECT_EQ(app.currentPage().insertList.size(), 3u + 2u);

  // A strip that cannot be found is reported under its name; the page keeps
  // what it had.
  mission::setText(doc().general.terrain_tile_tga, "gone");
  loadTileStrip(app, 0);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "The tile picture file could not be found.");
  // The caption is the missing file's name with .tga added.
  EXPECT_EQ(platform.messages[0].caption, "gone.tga");
  EXPECT_EQ(tiles().pictureCount(), 2);

  // A page without tiles stays without.
  app.resetPage(0);
  EXPECT_FALSE(app.currentPage().tiles);
  mission::setText(doc().general.terrain_tile_tga, "gone");
  // Loading a strip never creates a tile manager for a page that has none.
  loadTileStrip(app, 0);
  EXPECT_FALSE(app.currentPage().tiles);
  EXPECT_EQ(host.tabCaptions[kTileTab], "Tiles");
}

TEST_F(TileTool, ResettingTheCurrentPageReleasesItsTiles) {
  placedTile(0, 0, 0);
  // Resetting drops the tiles, both file names and the tile entries, leaving only the 3 fixed
  // insert entries.
  app.resetPage(0);
  const Page& page = app.currentPage();
  EXPECT_FALSE(page.tiles);
  EXPECT_TRUE(page.tileFileName.empty());
  EXPECT_TRUE(page.tileStripName.empty());
  EXPECT_EQ(page.insertList.size(), 3u);
  EXPECT_EQ(host.tabCaptions[kTileTab], "Tiles");
}

TEST_F(TileTool, UtilityItemDefaults) {
  doc().general.current_layer = 6;
  const int ruler = mission::createUtilityItem(doc(), 1, kMetre / 3, kMetre / 2, 7, 655360);
  // Type 5 is picture 2. The tile snaps down to whole metres: 3 m + 5 gives 3 m and -2 m - 5 gives
  // -3 m, while the ruler keeps kMetre / 3.
  const int tile = mission::createUtilityItem(doc(), 5, 3 * kMetre + 5, -2 * kMetre - 5, 0, 2);
  const Item& r = doc().items[static_cast<std::size_t>(ruler)];
  const Item& t = doc().items[static_cast<std::size_t>(tile)];
  EXPECT_TRUE(r.isRuler());
  EXPECT_TRUE(t.isMapTile());
  EXPECT_EQ(r.position[0], kMetre / 3); // rulers keep their fractions
  EXPECT_EQ(t.position[0], 3 * kMetre);
  EXPECT_EQ(t.position[1], -3 * kMetre); // whole metres, rounded down
  EXPECT_EQ(r.extra_bheight, 655360);
  EXPECT_EQ(t.extra_bheight, 2);
  // Ids are handed out in creation order, one apart.
  EXPECT_EQ(t.id, r.id + 1);
  for (const Item* item : {&r, &t}) {
    EXPECT_EQ(item->item_class, mission::kClassUtility);
    EXPECT_EQ(item->team, 1);
    EXPECT_EQ(item->wpdistance, 4);
    EXPECT_EQ(item->obliqueness, 15);
    EXPECT_EQ(item->crouchtimer, 3);
    EXPECT_EQ(item->shoottimer, 5);
    EXPECT_EQ(item->attention, 30);
    EXPECT_EQ(item->advancetimer, 10);
    EXPECT_EQ(item->waccuracy1, 100);
    EXPECT_EQ(item->perfectionist2, 100);
    EXPECT_EQ(item->max_attack_distance, 100);
    EXPECT_EQ(item->edistances[0], 10);
    EXPECT_EQ(item->edistances[1], 100);
    // Both items take the document's current layer, 6.
    EXPECT_EQ(item->layer, 6);
    EXPECT_EQ(item->wp_adv_trigger, 0);
    EXPECT_EQ(item->extra_val[0], 0);
  }
  EXPECT_TRUE(app.currentPage().modified);

  doc().general.item_count = mission::kMaxItems;
  // With the item table full, no item is made and -1 comes back.
  EXPECT_EQ(mission::createUtilityItem(doc(), 3, 0, 0, 0, 0), -1);
}

TEST_F(TileTool, PickingATileLeavesThePageAndEveryClickAddsOne) {
  doc().general.current_layer = 4;
  mission::createUtilityItem(doc(), 0, 0, 0, 0, 65536); // a ruler already there
  const Item before = doc().items[0];
  app.currentPage().modified = false;

  // Picking picture 2 adds nothing to the document. It marks the page modified and makes a
  // one-item placement template of type 5 on the current layer, 4.
  ASSERT_TRUE(pickTile(app, 2));
  EXPECT_EQ(doc().itemCount(), 1);
  EXPECT_EQ(doc().items[0], before);
  EXPECT_EQ(tiles().tileCount(), 0);
  EXPECT_TRUE(app.currentPage().modified);
  EXPECT_TRUE(app.templatePlacement());
  const MissionDocument& placement = app.placementTemplate();
  ASSERT_EQ(placement.itemCount(), 1);
  EXPECT_EQ(placement.items[0].type_id, 5);
  EXPECT_EQ(placement.items[0].extra_bheight, 2);
  EXPECT_EQ(placement.items[0].layer, 4);

  // Two clicks paste the template: each adds a tile of picture 2 on layer 4.
  for (int click = 0; click < 2; ++click) {
    Item copy = placement.items[0];
    copy.position[0] = (10 + click) * kMetre + 123;
    // The paste snaps 10 m + 123 down to 10 m and places a record whose index goes into
    // extra_val[1]. A record reads x, y, picture, code and layer.
    const int index = doc().addCopiedItem(copy, true);
    const Item& pasted = doc().items[static_cast<std::size_t>(index)];
    EXPECT_EQ(pasted.extra_val[1], click);
    EXPECT_EQ(pasted.position[0], (10 + click) * kMetre);
    EXPECT_EQ(*tiles().tile(click), (PlacedTile{(10 + click) * kMetre, 0, 2, 0, 4}));
  }
}

TEST_F(TileTool, PickingFailsCleanlyWithoutTilesOrRoom) {
  doc().general.item_count = mission::kMaxItems;
  // A full document refuses the pick before any record is placed.
  EXPECT_FALSE(pickTile(app, 1));
  EXPECT_EQ(tiles().tileCount(), 0); // no tile left without its item
  app.resetPage(0);
  // After a reset the page has no tiles to pick from.
  EXPECT_FALSE(pickTile(app, 1));
}

TEST_F(TileTool, DeletingRecord2Of5RenumbersTheLaterItems) {
  // Records 0 to 4 belong to items 0 to 4, each with picture i at i metres; the ruler is item 5.
  for (int i = 0; i < 5; ++i) placedTile(i, i * kMetre, 0);
  mission::createUtilityItem(doc(), 0, 0, 0, 0, 65536); // a ruler in between
  ASSERT_EQ(tiles().tileCount(), 5);
  // Deleting item 2 removes record 2 as well. The later records move down one and their items'
  // extra_val[1] follow, so record 2 now holds picture 3.
  ASSERT_TRUE(doc().deleteItem(2));
  ASSERT_EQ(tiles().tileCount(), 4);
  EXPECT_EQ(doc().itemCount(), 5);
  // Items 0, 1 keep records 0, 1; the items of records 3 and 4 now name 2 and 3.
  for (int i = 0; i < 4; ++i) {
    const Item& item = doc().items[static_cast<std::size_t>(i)];
    EXPECT_EQ(item.extra_val[1], i);
    EXPECT_EQ(tiles().tile(i)->picture, item.type_id - 3);
  }
  EXPECT_EQ(tiles().tile(2)->picture, 3);
}

TEST_F(TileTool, TurningAndRecodingKeepRecordsInStep) {
  const int a = placedTile(0, 10 * kMetre, 0);
  const int b = placedTile(1, 20 * kMetre, 0);
  // This item is not a tile, so turning leaves it where it is, as checked below.
  const int person = doc().addItem(1000, 3 * kMetre, 0, 0);
  const std::vector<int> selection = {a, b, person};

  // A small turn clockwise about the centre (15 m, 0).
  mission::turnSelectedTiles(doc(), &tiles(), selection, 15);
  // a lies 5 m left of the centre and ends 5 m above it; b ends 5 m below. a's code becomes 4 in
  // both the item and its record.
  EXPECT_EQ(doc().items[static_cast<std::size_t>(a)].position[0], 15 * kMetre);
  EXPECT_EQ(doc().items[static_cast<std::size_t>(a)].position[1], 5 * kMetre);
  EXPECT_EQ(doc().items[static_cast<std::size_t>(b)].position[1], -5 * kMetre);
  EXPECT_EQ(*tiles().tile(0), (PlacedTile{15 * kMetre, 5 * kMetre, 0, 4, 0}));
  EXPECT_EQ(doc().items[static_cast<std::size_t>(a)].extra_val[0], 4);
  EXPECT_EQ(doc().items[static_cast<std::size_t>(person)].position[0], 3 * kMetre);

  // A large turn the other way flips vertically about the centre (15 m, 0).
  mission::turnSelectedTiles(doc(), &tiles(), selection, -45);
  EXPECT_EQ(doc().items[static_cast<std::size_t>(a)].position[1], -5 * kMetre);
  EXPECT_EQ(tiles().tile(0)->y, -5 * kMetre);
  EXPECT_EQ(tiles().tile(0)->code, 6);

  // Counter-clockwise by a little: the opposite quarter turn, code 6 -> 1.
  mission::turnSelectedTiles(doc(), &tiles(), selection, -10);
  // a goes back from (15 m, -5 m) to (20 m, 0).
  EXPECT_EQ(doc().items[static_cast<std::size_t>(a)].position[0], 20 * kMetre);
  EXPECT_EQ(doc().items[static_cast<std::size_t>(a)].position[1], 0);
  EXPECT_EQ(tiles().tile(0)->code, 1);

  // The Tile Tool's code buttons change the low byte of extra_val1 only.
  doc().items[static_cast<std::size_t>(b)].extra_val[0] = 0x1200 | tiles().tile(1)->code;
  applyTileCode(app, selection, TileCodeOp::Reset);
  // Reset zeroes the code and keeps the 0x1200 above it. A counter-clockwise turn from code 0 then
  // gives code 7, so the item holds 0x1207.
  EXPECT_EQ(doc().items[static_cast<std::size_t>(b)].extra_val[0], 0x1200);
  EXPECT_EQ(tiles().tile(1)->code, 0);
  applyTileCode(app, selection, TileCodeOp::TurnCounterClockwise);
  EXPECT_EQ(tiles().tile(1)->code, 7);
  EXPECT_EQ(doc().items[static_cast<std::size_t>(b)].extra_val[0], 0x1207);
}

TEST_F(TileTool, MovesAndPlacementCommandsUpdateTheRecord) {
  const int a = placedTile(3, 0, 0);
  Item& item = doc().items[static_cast<std::size_t>(a)];
  item.position[0] = 7 * kMetre + 999;
  item.position[1] = -kMetre / 2;
  item.extra_val[0] = 5;
  item.layer = 9;
  // Syncing snaps the item down to whole metres, 7 m + 999 to 7 m and -0.5 m to -1 m, and moves
  // the record there. The record's code and layer stay 0.
  mission::syncTilePosition(doc(), &tiles(), a);
  EXPECT_EQ(item.position[0], 7 * kMetre);
  EXPECT_EQ(*tiles().tile(0), (PlacedTile{7 * kMetre, -kMetre, 3, 0, 0}));
  // Placement copies extra_val[0] (5) and the layer (9) into the record.
  mission::applyTilePlacement(doc(), &tiles(), a);
  EXPECT_EQ(*tiles().tile(0), (PlacedTile{7 * kMetre, -kMetre, 3, 5, 9}));
}

TEST_F(TileTool, OpeningAMissionPlacesEveryTileAgain) {
  for (int i = 0; i < 3; ++i) {
    // Tiles land at items 0, 2 and 4 with plain items between them. x snaps from i m + 77 down to
    // i m, and picture i sits in extra_bheight.
    const int index = mission::createUtilityItem(doc(), 3 + i, i * kMetre + 77, 0, 0, i);
    doc().items[static_cast<std::size_t>(index)].extra_val[0] = 0x100 + i;
    doc().items[static_cast<std::size_t>(index)].layer = 10 + i;
    doc().addItem(1000, 0, 0, 0);
  }
  // Records are numbered in item order, and only the low byte of extra_val[0] becomes the code:
  // 0x100 + i gives code i.
  mission::placeTilesForItems(doc(), &tiles());
  ASSERT_EQ(tiles().tileCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(doc().items[static_cast<std::size_t>(2 * i)].extra_val[1], i);
    EXPECT_EQ(*tiles().tile(i),
              (PlacedTile{i * kMetre, 0, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                          static_cast<std::uint16_t>(10 + i)}));
  }
}

TEST_F(TileTool, SaveOpenAndClearTileCommands) {
  Dispatcher dispatcher(app);
  placedTile(1, 2 * kMetre, 3 * kMetre, 4, 2);
  placedTile(5, -kMetre, 0, 7, 0);
  doc().addItem(1000, 0, 0, 0);

  // Save as: a name that is too long is refused and asked for again.
  platform.queueFile((box / (std::string(40, 'n') + ".til")).string());
  platform.queueFile((box / "set.til").string());
  dispatcher.dispatch(cmd::TileToolFileFirst);
  ASSERT_EQ(platform.filePrompts.size(), 2u);
  EXPECT_TRUE(platform.filePrompts[0].save);
  EXPECT_EQ(platform.filePrompts[0].filterPattern, "*.til");
  // The suggested name is the mission's, with .til.
  EXPECT_EQ(platform.filePrompts[0].startName, (box / "a.til").string());
  EXPECT_EQ(platform.messages.at(0).text,
            "The file name is too long: use at most 31 characters, extension included.");
  EXPECT_TRUE(std::filesystem::exists(box / "set.til"));
  EXPECT_EQ(app.currentPage().tileFileName, (box / "set.til").string());

  // Open: the page's tiles are replaced by the file's; other items stay.
  platform.queueAnswer(platform::Answer::No); // do not save first
  platform.queueFile((box / "set.til").string());
  dispatcher.dispatch(cmd::TileToolFileFirst + 1);
  ASSERT_EQ(platform.messages.size(), 2u);
  // Opening also shows a message captioned "Tiler Warning".
  EXPECT_EQ(platform.messages[1].caption, "Tiler Warning");
  ASSERT_EQ(tiles().tileCount(), 2);
  // The non-tile item stays at index 0, and the file's two tiles follow it.
  ASSERT_EQ(doc().itemCount(), 3);
  EXPECT_FALSE(doc().items[0].isMapTile());
  // Written grouped by layer: the layer-0 tile comes first.
  const Item& first = doc().items[1];
  EXPECT_EQ(first.type_id, 5 + 3);
  EXPECT_EQ(first.extra_val[1], 0);
  EXPECT_EQ(first.extra_val[0], 7);
  EXPECT_EQ(first.extra_bheight, 5);
  EXPECT_EQ(first.position[0], -kMetre);
  const Item& second = doc().items[2];
  EXPECT_EQ(second.extra_val[1], 1);
  EXPECT_EQ(second.extra_val[0], 4);
  EXPECT_EQ(second.layer, 2);
  EXPECT_EQ(second.position[1], 3 * kMetre);

  // Clear: nothing unless the answer is yes.
  platform.queueAnswer(platform::Answer::Cancel);
  // TileToolFileLast is Clear. Cancel leaves the tiles; Yes removes them and their items, leaving
  // only the non-tile item.
  dispatcher.dispatch(cmd::TileToolFileLast);
  EXPECT_EQ(tiles().tileCount(), 2);
  platform.queueAnswer(platform::Answer::Yes);
  dispatcher.dispatch(cmd::TileToolFileLast);
  EXPECT_EQ(tiles().tileCount(), 0);
  EXPECT_EQ(doc().itemCount(), 1);
  EXPECT_EQ(platform.messages.back().text,
            "This removes every map tile of this page.\n\nAre you sure?");
  EXPECT_EQ(platform.messages.back().caption, "Kav");
}

TEST_F(TileTool, ExportSavesTheTilesUnderTheTileFileName) {
  // With no tiles, saveTiles reports success without writing a file.
  EXPECT_TRUE(saveTiles(app, 0)); // no tiles: nothing written
  EXPECT_FALSE(std::filesystem::exists(box / "a.til"));
  placedTile(0, 0, 0);
  EXPECT_TRUE(saveTiles(app, 0));
  EXPECT_TRUE(std::filesystem::exists(box / "a.til"));
  app.currentPage().tileFileName = (box / "missing dir" / "a.mis").string();
  // A folder that does not exist fails the save with one detached message and leaves the tiles in
  // place.
  EXPECT_FALSE(saveTiles(app, 0));
  EXPECT_EQ(platform.openDetachedMessages(), 1);
  EXPECT_EQ(tiles().tileCount(), 1);
}

} // namespace
} // namespace kav::shell
