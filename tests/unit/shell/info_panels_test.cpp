// The information panels as lists of lines, and the Tile Tool's commands,
// palette, tile-list picks and Tiler mode, driven headless.

#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/cpt.h"
#include "gamedata/image_writer.h"
#include "mission/map_tiles.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/info_panels.h"
#include "shell/mouse_tools.h"
#include "shell/page_models.h"
#include "shell/tile_tool.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/model_fixtures.h"
#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::shell {
namespace {

using mission::Item;
using mission::MissionDocument;

// Item positions count 1/65536 of a metre, as the "X: 5 m + 3/65536" line shows.
constexpr std::int32_t kMetre = 65536;
// The paint checks below show 8 used as the indent of detail lines and 16 as the step from one
// line to the next.
constexpr LayoutUnit kUnit{8, 16};

// Each '\n' becomes "\r\n", so "a\nb" turns into "a\r\nb". Existing '\r' characters are not
// inspected, so "\r\n" would become "\r\r\n".
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A catalog of a person with sounds and a model, one without either, and a
// vehicle.
constexpr std::string_view kItems =
    "begin Rifleman\n id 100010\n type person\n graphic rifle\n soundloop\n"
    " soundloop_1 birds.wav\n dawnshot rooster.wav\n nightshot owl.wav\nend\n"
    "begin Medic\n id 100011\n type person\n graphic medic\nend\n"
    "begin Truck\n id 100020\n type vehicle\n graphic truck\nend\n";

class InfoPanels : public ::testing::Test {
 protected:
  // Every data file is written before startup: the text table, the catalog, the terrain, its
  // heights, its tile strip and a model. After startup, page 1 is given the hills terrain and
  // loaded.
  void SetUp() override {
    box.enter();
    // The text table source from the source tree is parsed and written as kavtext.bin. A parse
    // failure stops the fixture.
    auto source = text::parseTableSource(
        test::readFile(std::filesystem::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"));
    ASSERT_TRUE(source);
    box.write("kavtext.bin", *text::writeTable(*source));
    box.write("items.def", crlf(kItems));
    box.write("hills.trn", crlf("terrain_name Hills\npolytrn_polydata hills.cpt\n"
                                "polytrn_tilestrip strip\npolytrn_sectorcount 1\n"
                                "polytrn_sectors 1\n"));
    // 30.5 m everywhere (256 height units to the metre).
    std::vector<std::uint16_t> heights(gamedata::kMapCells, 7808);
    // The flat height field is wrapped as the only chunk of the .cpt file that hills.trn names.
    box.write("hills.cpt",
              gamedata::buildCptFile({gamedata::encodeCdepChunk(heights, 1024, 1024)}));
    // The 256 × 128 strip is made of 64 × 64 squares, each with its own low value. The value is
    // the column block (0 to 3) plus 4 times the row block (0 or 1), so pixel 256 × 64 + 130 gets
    // 2 + 4 = 6.
    std::vector<std::uint32_t> px(256 * 128);
    for (std::size_t i = 0; i < px.size(); ++i)
      px[i] = 0xFF000000u | static_cast<std::uint32_t>((i % 256) / 64 + 4 * (i / 256 / 64));
    box.write("strip.tga", *gamedata::encodeTga(px, 256, 128, gamedata::TgaLayout::TrueColour32));
    // The rifle model is a box 2 × 4 × 1.5, which the Dimensions lines of the info test read back.
    box.write("rifle.3di", test::boxModelFile("rifle", 2, 4, 1.5f));
    ASSERT_TRUE(app.startup("", host));
    platform.messages.clear();
    // The terrain can be set only after startup, because the document exists only then, and
    // loadPageTerrain must follow setText to pick it up.
    mission::setText(doc().general.terrain, "hills");
    ASSERT_TRUE(app.loadPageTerrain(0));
  }

  // Both accessors follow the current page, so they see whichever page the app has switched to.
  MissionDocument& doc() { return app.document(); }
  Page& page() { return app.currentPage(); }
  std::vector<std::string> texts(int tab) { return itemPanelTexts(app, tab, kUnit); }

  // Returns the new item's index in the document.
  int person(int type, std::int32_t x, std::int32_t y, std::int32_t z) {
    return doc().addItem(type, x, y, z);
  }
  // The utility item's type is the picture plus 3 and its bheight is the picture. The code goes
  // into extra_val[0], and placeTileForItem then adds the tile to the page's tile set, whose tile
  // index the item keeps in extra_val[1] (the tile-code test reads it there).
  int tile(int picture, int code = 0) {
    const int index = mission::createUtilityItem(doc(), picture + 3, 0, 0, 0, picture);
    doc().items[static_cast<std::size_t>(index)].extra_val[0] = code;
    mission::placeTileForItem(doc(), page().tiles.get(), index);
    return index;
  }
  // Only the low byte of extra_val[0] is compared as the tile's code.
  int codeOf(int index) { return doc().items[static_cast<std::size_t>(index)].extra_val[0] & 0xFF; }

  test::Sandbox box;
  test::FakePlatform platform;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
};

TEST_F(InfoPanels, InfoTabShowsTheFocusItemLineByLine) {
  // 2 m above ground that stands at 30.5 m.
  const int a = person(10, 5 * kMetre + 3, -7 * kMetre, 2 * kMetre);
  Item& item = doc().items[static_cast<std::size_t>(a)];
  item.facing[0] = 90, item.facing[2] = 5, item.facing[3] = -3;
  item.waypoint_id = 2, item.wpnumber = 4, item.group_id = 3, item.layer = 1;
  mission::setText(doc().groups[3].description, "Alpha");
  mission::setText(doc().layers[1].description, "Roads");
  page().selection = {a};
  // Loading page 1's models reads rifle.3di, which is what makes the Dimensions block appear.
  loadPageModels(app, 0);

  // The SSN line shows the item's id, not its index.
  const std::string ssn = "SSN: " + std::to_string(item.id);
  const std::vector<std::string> expected = {
      "Selected: 1", "Item #" + std::to_string(a), "Name: rifle - Rifleman", ssn, "Class: 3",
      "Facing: 90, 5, -3", "Waypoint list 2, number 4", "X: 5 m + 3/65536",
      "Y: -7 m + 0/65536", "Z: 2 m + 0/65536", "Absolute Z: 32 m + 32768/65536",
      "Group: 3 - Alpha", "Layer: 2 - Roads", "S, Dawn: rooster.wav", "L, Dawn: birds.wav",
      "S, Night: owl.wav", "Dimensions", "Length: 2.000 m", "Width: 4.000 m",
      "Height: 1.500 m", "Map", "Ground: 30 m + 32768/65536"};
  // Absolute Z is 2 m plus the 30.5 m ground, so 32 m + 32768/65536. The layer is shown as 2 for
  // layer index 1. The sound lines come from the catalog's dawnshot, soundloop_1 and nightshot
  // keys.
  EXPECT_EQ(texts(kInfoTab), expected);

  // Positions: the indented details, the unindented height, the blocks apart.
  const ItemPanelPaint paint = itemPanelPaint(app, kInfoTab, kUnit);
  ASSERT_EQ(paint.lines.size(), expected.size());
  EXPECT_EQ(paint.lines[0], (PanelLine{0, 0, "Selected: 1"}));
  // The first block holds only the "Selected" line, and the next block starts 24 down.
  EXPECT_EQ(paint.lines[1].y, 24);
  EXPECT_EQ(paint.lines[2].x, 8);
  // Z is eight lines after "Item #" at 16 each: 24 + 128 = 152.
  EXPECT_EQ(paint.lines[9].y, 24 + 8 * 16); // Z
  // Absolute Z takes the next 16 step but is not indented.
  EXPECT_EQ(paint.lines[10], (PanelLine{0, 24 + 9 * 16, "Absolute Z: 32 m + 32768/65536"}));
  // The group block starts a further 24 below Absolute Z.
  EXPECT_EQ(paint.lines[11].y, 24 + 9 * 16 + 24);
  // Group, layer and three sound lines span 4 steps of 16; the gap of 24 then puts Dimensions at
  // 280.
  EXPECT_EQ(paint.lines[16], (PanelLine{0, 24 + 9 * 16 + 24 + 4 * 16 + 24, "Dimensions"}));
  EXPECT_EQ(paint.lines[17].x, 8);
  EXPECT_EQ(paint.lines[20].x, 0);     // Map
  EXPECT_EQ(paint.lines[21].x, 8);     // Ground
  // The Ground line sits one 16 step under its "Map" heading.
  EXPECT_EQ(paint.lines[21].y, paint.lines[20].y + 16);

  // Show-sounds off: no sound lines, whatever the catalog holds.
  app.setShowSounds(false);
  // The catalog still holds sounds, but the setting alone hides every Dawn line.
  for (const std::string& line : texts(kInfoTab)) EXPECT_EQ(line.find("Dawn"), std::string::npos);
}

TEST_F(InfoPanels, TheFocusFollowsTheSelectionAndOnlyLiveEntriesCount) {
  const int rifleman = person(10, 0, 0, 0);
  const int medic = person(11, 3 * kMetre, 0, 0);
  page().selection = {rifleman};
  EXPECT_EQ(texts(kInfoTab)[2], "Name: rifle - Rifleman");
  // With two items selected, the focus is the last entry, medic, while the count shows both.
  page().selection = {rifleman, medic};
  std::vector<std::string> lines = texts(kInfoTab);
  EXPECT_EQ(lines[0], "Selected: 2");
  EXPECT_EQ(lines[1], "Item #" + std::to_string(medic));
  EXPECT_EQ(lines[2], "Name: medic - Medic");
  // Without a loaded model: no dimensions, but the ground block still.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Dimensions"), lines.end());
  // The Map heading is second to last, because the Ground line always closes the list.
  EXPECT_EQ(lines[lines.size() - 2], "Map");
  page().selection = {rifleman};
  EXPECT_EQ(texts(kInfoTab)[1], "Item #" + std::to_string(rifleman));

  // Entries beyond the live items are never read.
  page().selection = {rifleman, 5000, -1};
  lines = texts(kInfoTab);
  EXPECT_EQ(lines[0], "Selected: 1");
  EXPECT_EQ(lines[1], "Item #" + std::to_string(rifleman));
  // Neither index holds a live item, so both tabs fall back to the single "No items selected"
  // line.
  page().selection = {7, 49151};
  EXPECT_EQ(texts(kInfoTab), std::vector<std::string>{"No items selected"});
  EXPECT_EQ(texts(kThumbnailTab), std::vector<std::string>{"No items selected"});
}

TEST_F(InfoPanels, RulersAndTilesShowTheirOwnLines) {
  struct Case {
    int type;
    std::int32_t bheight;
    std::vector<std::string> details;
  };
  // Rulers of type 0 and 1 show their bheight as a length: 10 m, or 1 m plus 0x4000 (16384/65536).
  // The tile item with bheight 5 shows index 6.
  const Case cases[] = {
      {1, 10 * kMetre, {"Name: Ruler", "Length: 10 m + 0/65536"}},
      {0, kMetre + 0x4000, {"Name: Ruler", "Length: 1 m + 16384/65536"}},
      {3 + 5, 5, {"Name: Terrain Tile", "Index: 6"}},
  };
  for (const Case& c : cases) {
    const int index = mission::createUtilityItem(doc(), c.type, 0, 0, 0, c.bheight);
    page().selection = {index};
    std::vector<std::string> expected = {"Selected: 1", "Item #" + std::to_string(index)};
    expected.insert(expected.end(), c.details.begin(), c.details.end());
    EXPECT_EQ(texts(kInfoTab), expected) << c.type;
  }
}

TEST_F(InfoPanels, BlockTabListsTheSelectionOrCountsTheTiles) {
  const int rifleman = person(10, 0, 0, 0);
  const int ruler = mission::createUtilityItem(doc(), 1, 0, 0, 0, 10 * kMetre);
  const int t = tile(2);
  // A page without tiles lists each selected item.
  auto tiles = std::move(page().tiles);
  page().selection = {rifleman, ruler, t};
  EXPECT_EQ(texts(kTileTab), (std::vector<std::string>{"Rifleman", "Ruler", "Tile"}));
  page().selection.clear();
  EXPECT_TRUE(texts(kTileTab).empty());
  // With tiles: the count, or "NO_TILES".
  page().tiles = std::move(tiles);
  EXPECT_EQ(texts(kTileTab), std::vector<std::string>{"No tiles selected"});
  page().selection = {t};
  EXPECT_EQ(texts(kTileTab), std::vector<std::string>{"Selected: 1"});
}

TEST_F(InfoPanels, ThumbnailIsTheCatalogPictureTwoHundredWideOrTheTilePicture) {
  // A 40 × 30 PCX: 200 × 150 on the panel, left half red, right half blue.
  std::vector<std::uint32_t> px(40 * 30);
  // The left 20 columns are red and the right 20 blue, so the 5× scaled picture splits between
  // columns 99 and 100.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) px[static_cast<std::size_t>(y * 40 + x)] = x < 20 ? 0xFF0000 : 0xFF;
  // The picture is looked up by the catalog's graphic name, so rifle.pcx serves Rifleman. Medic
  // has no medic.pcx in the sandbox.
  box.write("rifle.pcx", gamedata::encodePcx24(px, 40, 30));
  const int rifleman = person(10, 0, 0, 0);
  const int medic = person(11, 0, 0, 0);
  const int t = tile(5);

  page().selection = {rifleman};
  ItemPanelPaint paint = itemPanelPaint(app, kThumbnailTab, kUnit);
  ASSERT_EQ(paint.picture.width, 200);
  // Scaling to a width of 200 keeps the aspect ratio: 30 × 200 / 40 = 150.
  ASSERT_EQ(paint.picture.height, 150);
  EXPECT_EQ(paint.pictureX, 1);
  EXPECT_EQ(paint.picture.at(99, 75) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(paint.picture.at(100, 75) & 0xFFFFFF, 0xFFu);
  EXPECT_TRUE(paint.lines.empty());

  // A missing picture draws nothing.
  page().selection = {medic};
  EXPECT_TRUE(itemPanelPaint(app, kThumbnailTab, kUnit).picture.empty());

  // A map tile shows its own picture, 64 × 64.
  page().selection = {t};
  paint = itemPanelPaint(app, kThumbnailTab, kUnit);
  ASSERT_EQ(paint.picture.width, 64);
  // The first pixel matches the first pixel of the tile set's picture 5, the picture the tile was
  // made with.
  EXPECT_EQ(paint.picture.at(0, 0), page().tiles->picture(5)[0]);
}

TEST_F(InfoPanels, CentreLineAndPanelClicks) {
  // The camera counts 256 units to the metre, so 25728 is 100.50 m and -768 is -3.00 m.
  app.view().cameraX = 256 * 100 + 128;
  app.view().cameraY = -256 * 3;
  EXPECT_EQ(centerInfoText(app), "Center: 100.50 m, -3.00 m");

  host.postedCommands.clear();
  EXPECT_TRUE(centerPanelPressed(app));
  EXPECT_TRUE(itemPanelPressed(app));
  // Clicks post commands to the host rather than running them, and the order of the posts is kept.
  EXPECT_EQ(host.postedCommands, (std::vector<int>{cmd::GetCenter, cmd::EditItemAttributes}));

  // While a tool works, or on the Tile Tool's tab, the item panel ignores clicks.
  host.postedCommands.clear();
  person(10, 0, 0, 0);
  page().selection = {0};
  // An active move counts as a working tool until cancel ends it.
  app.mouseTools().startMove(false);
  EXPECT_FALSE(itemPanelPressed(app));
  app.mouseTools().cancel();
  // The tool is cancelled first, so only the tab choice causes the second click to be ignored.
  host.currentTabIndex = kTileTab;
  EXPECT_FALSE(itemPanelPressed(app));
  EXPECT_TRUE(host.postedCommands.empty());
}

TEST_F(InfoPanels, TabChangeBringsTheSelectionIntoLineWithTilerMode) {
  const int rifleman = person(10, 0, 0, 0);
  const int t = tile(1);
  page().selection = {rifleman, t};
  host.currentTabIndex = kTileTab;
  // On the tile tab, only tiles stay selected and the Tile Tool is shown, both in the app and on
  // the host.
  tabChanged(app);
  EXPECT_EQ(page().selection, std::vector<int>{t});
  EXPECT_TRUE(tileToolShown(app));
  EXPECT_TRUE(host.tileToolShown);

  page().selection = {rifleman, t};
  host.currentTabIndex = kInfoTab;
  // On the info tab, the tiles are dropped from the selection and the Tile Tool is hidden.
  tabChanged(app);
  EXPECT_EQ(page().selection, std::vector<int>{rifleman});
  EXPECT_FALSE(host.tileToolShown);

  // Without tiles the tab is "BLOCK" and the selection stays.
  page().tiles.reset();
  page().selection = {rifleman, t};
  host.currentTabIndex = kTileTab;
  tabChanged(app);
  EXPECT_EQ(page().selection, (std::vector<int>{rifleman, t}));
  EXPECT_EQ(host.tabCaptions[kTileTab], "Tiles");
  EXPECT_FALSE(host.tileToolShown);
}

TEST_F(InfoPanels, TileCodeCommandsTurnOnlySelectedTilesAndKeepThePageUnmodified) {
  const int a = tile(0, 0), b = tile(1, 3), c = tile(2, 5);
  const int rifleman = person(10, 0, 0, 0);
  // The selection holds two tiles, a non-tile item and an index with no item. Only a and b may
  // change, and c, left out of the selection, must keep its 5.
  page().selection = {a, b, rifleman, 9999};
  page().modified = false;
  struct Step {
    int command;
    int a, b;
  };
  // CCW from 0 runs 7, 3, 4, 0; CW once gives 4; FH twice and CW four times
  // come back; RST is 0.
  const Step steps[] = {
      {cmd::TileCodeFirst, 7, 4},     {cmd::TileCodeFirst, 3, 0},     {cmd::TileCodeFirst, 4, 7},
      {cmd::TileCodeFirst, 0, 3},     {cmd::TileCodeFirst + 1, 4, 7}, {cmd::TileCodeFirst + 1, 3, 0},
      {cmd::TileCodeFirst + 1, 7, 4}, {cmd::TileCodeFirst + 1, 0, 3}, {cmd::TileCodeFirst + 2, 1, 2},
      {cmd::TileCodeFirst + 2, 0, 3}, {cmd::TileCodeFirst + 3, 2, 1}, {cmd::TileCodeLast, 0, 0},
  };
  // Each step checks the item's code and also the tile record that extra_val[1] points to, so the
  // two must stay in step. From a = 0 and b = 3, command offset 3 gives 2 and 1.
  for (const Step& s : steps) {
    ASSERT_TRUE(dispatcher.dispatch(s.command));
    EXPECT_EQ(codeOf(a), s.a) << s.command;
    EXPECT_EQ(codeOf(b), s.b) << s.command;
    EXPECT_EQ(page().tiles->tile(doc().items[static_cast<std::size_t>(b)].extra_val[1])->code, s.b);
  }
  EXPECT_EQ(codeOf(c), 5);
  // Turning tiles does not mark the page as modified.
  EXPECT_FALSE(page().modified);
}

TEST_F(InfoPanels, PaletteTogglesAndTileListsPick) {
  // Both commands flip the same palette state and the same menu check, so each command is
  // dispatched twice to show it and then hide it.
  for (int command : {cmd::TileTool, cmd::TileToolToggle}) {
    ASSERT_TRUE(dispatcher.dispatch(command));
    EXPECT_TRUE(host.paletteShown);
    EXPECT_TRUE(host.menuChecks[cmd::TileTool]);
    ASSERT_TRUE(dispatcher.dispatch(command));
    EXPECT_FALSE(host.paletteShown);
    EXPECT_FALSE(host.menuChecks[cmd::TileTool]);
  }
  // Palette clicks: 33-pixel pitch from one pixel in.
  EXPECT_EQ(palettePicture(0, 1), 0);
  EXPECT_EQ(palettePicture(0, 33), 0);
  EXPECT_EQ(palettePicture(0, 34), 1);
  EXPECT_EQ(palettePicture(2, 1 + 7 * 33), 23);
  // Pixel 0, a ninth slot in a row, and a first argument of 8 all fall outside and give -1.
  EXPECT_EQ(palettePicture(0, 0), -1);
  EXPECT_EQ(palettePicture(0, 1 + 8 * 33), -1);
  EXPECT_EQ(palettePicture(8, 5), -1);

  // A pick from page 1's list fills the template and starts placement; the
  // page's items stay; the other page's list does nothing.
  person(10, 0, 0, 0);
  // Page 1 is current, so the pick from list 2 does not start placement.
  host.tileListChoices[1] = 3;
  ASSERT_TRUE(dispatcher.dispatch(cmd::TileListPick2));
  EXPECT_NE(app.mouseTools().tool(), MouseTool::TemplatePlacement);
  host.tileListChoices[0] = 3;
  ASSERT_TRUE(dispatcher.dispatch(cmd::TileListPick1));
  // A pick from list 1 consumes the choice, which is reset to -1.
  EXPECT_EQ(host.tileListChoices[0], -1);
  EXPECT_EQ(app.mouseTools().tool(), MouseTool::TemplatePlacement);
  // The document and its tile set are untouched; only the placement template gets the one item,
  // with type picture 3 plus 3.
  EXPECT_EQ(doc().itemCount(), 1);
  EXPECT_EQ(page().tiles->tileCount(), 0);
  ASSERT_EQ(app.placementTemplate().itemCount(), 1);
  EXPECT_EQ(app.placementTemplate().items[0].type_id, 3 + 3);
}

TEST_F(InfoPanels, ClearingTilesLeavesNoSelectionOfGoneItems) {
  const int rifleman = person(10, 0, 0, 0);
  const int a = tile(0), b = tile(1);
  (void)rifleman;
  page().selection = {a, b};
  // The command asks before clearing, and Yes lets it go ahead.
  platform.queueAnswer(platform::Answer::Yes);
  ASSERT_TRUE(dispatcher.dispatch(cmd::TileToolFileLast));
  EXPECT_EQ(doc().itemCount(), 1);
  EXPECT_EQ(page().tiles->tileCount(), 0);
  // The removed tiles were the whole selection, so the selection ends empty and points at no
  // removed item.
  EXPECT_TRUE(page().selection.empty());
}

} // namespace
} // namespace kav::shell
