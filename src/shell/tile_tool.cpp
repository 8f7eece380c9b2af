/*
 * Connects a page's map tiles to the shell. loadTileStrip finds the strip file from the mission or
 * its terrain definition and loads it into the page's tile manager, then rebuilds the insert
 * list's picture entries. pickTile adds a tile and its map-tile item, copies the item into the
 * placement template and removes both again, so clicks paste the copy. The .til commands (save as,
 * open, clear) delete map-tile items and clear the page selection before tiles are replaced,
 * keeping items and tile records paired. installTileToolCommands wires the palette, tile-code and
 * tile-list commands to these functions.
 */
#include "shell/tile_tool.h"

#include <cstdio>
#include <cstring>

#include "gamedata/def_reader.h"
#include "gamedata/scramble.h"
#include "mission/map_tiles.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "text/textbin.h"

namespace kav::shell {
namespace {

// Does nothing when there is no main window host.
void setTabCaption(Application& app, std::string_view text) {
  if (MainWindowHost* host = app.host()) host->setTabCaption(kTileTab, text);
}

// The strip names a terrain definition gives the tile loader.
struct StripNames {
  std::string strip;
  std::string info;
};

// An empty terrain name returns two empty names without reading anything. Keys match without
// regard to case, and a repeated key keeps its last value.
StripNames terrainStripNames(std::string_view terrain) {
  StripNames names;
  if (terrain.empty()) return names;
  gamedata::readDefinitionFile(
      platform::setExtension(terrain, "trn"),
      [&](const gamedata::LineTokens& tokens, int) {
        if (tokens.empty()) return 0;
        if (platform::equalsNoCase(tokens[0], "polytrn_tilestrip"))
          names.strip = std::string(tokens[1]);
        else if (platform::equalsNoCase(tokens[0], "polytrn_tilesinfo"))
          names.info = std::string(tokens[1]);
        return 0;
      },
      gamedata::kGameDefinitionKey);
  return names;
}

platform::FilePromptRequest tilePrompt(const Page& page, bool save) {
  platform::FilePromptRequest request;
  request.save = save;
  request.filterDescription = text::displayText("File I/O", "TILER_FILTER_DES");
  request.filterPattern = text::displayText("File I/O", "TILER_FILTER_EXT");
  // Starts from the page's tile file name with its extension set to "til".
  request.startName = platform::setExtension(page.tileFileName, "til");
  request.defaultExtension = "til";
  return request;
}

// Asks for a tile file name until one fits; nothing when cancelled.
std::optional<std::string> askTileFile(const Page& page, bool save) {
  // Prompts again after each name that saveNameFits rejects, until a name fits or the user
  // cancels.
  const platform::FilePromptRequest request = tilePrompt(page, save);
  for (;;) {
    auto chosen = platform::host().filePrompt(request);
    if (!chosen) return std::nullopt;
    if (saveNameFits(*chosen)) return chosen;
    platform::showMessage(text::displayText("Dialog Message", "ERROR_NAMETOOLONG"),
                          text::displayText("Dialog Message", "ERROR"));
  }
}

} // namespace

std::string tileStripFileOf(const mission::GeneralInformation& general) {
  // The mission's own strip comes before the terrain's.
  std::string name = terrainStripNames(mission::textOf(general.terrain)).strip;
  // A mission strip named "desert" yields "desert.tga"; the terrain's name is then discarded.
  if (!mission::textEmpty(general.terrain_tile_tga))
    name = std::string(mission::textOf(general.terrain_tile_tga));
  // An empty name stays empty rather than becoming a bare ".tga".
  return name.empty() ? name : platform::setExtension(name, "tga");
}

std::string tileInsertEntryName(int picture) {
  char name[64];
  // "%.2d" pads to two digits: picture 0 gives "04 :Char Tile (type 01)".
  std::snprintf(name, sizeof name, "%.2d :Char Tile (type %.2d)", picture + 4, picture + 1);
  return name;
}

std::string tileListEntryText(int entry) {
  char number[32];
  // Entry 2 gives " (03) ".
  std::snprintf(number, sizeof number, " (%.2d) ", entry + 1);
  return std::string(text::displayText("Kav Window Text", "CHAR_TILE")) + number;
}

void rebuildTileInsertList(Page& page) {
  // Cutting back to the rulers first keeps repeated rebuilds from adding the pictures twice.
  if (page.insertList.size() > kRulerEntries) page.insertList.resize(kRulerEntries);
  const int pictures = page.tiles ? page.tiles->pictureCount() : 0;
  for (int i = 0; i < pictures; ++i) {
    InsertEntry entry;
    const std::string name = tileInsertEntryName(i);
    // Copies at most sizeof(name) - 1 bytes, so a long name is cut.
    std::memcpy(entry.name, name.data(), std::min(name.size(), sizeof entry.name - 1));
    entry.value = i;
    page.insertList.push_back(entry);
  }
}

void releaseTiles(Application& app, Page& page) {
  page.tiles.reset();
  page.tileStripName.clear();
  page.tileFileName.clear();
  if (page.insertList.size() > kRulerEntries) page.insertList.resize(kRulerEntries);
  setTabCaption(app, text::displayText("Kav Selection", "BLOCK"));
}

// A picked strip keeps the current tab caption; otherwise the caption goes back to "BLOCK" until a
// manager exists.
void loadTileStrip(Application& app, int index, std::optional<std::string> picked) {
  Page& page = app.page(index);
  const mission::GeneralInformation& general = page.document->general;
  std::string name;
  if (picked) {
    name = *picked;
  } else {
    setTabCaption(app, text::displayText("Kav Selection", "BLOCK"));
    name = tileStripFileOf(general);
  }

  // A terrain without a tile strip simply has no tiles.
  const bool sameStrip =
      page.tiles && page.tiles->pictureCount() > 0 &&
      platform::equalsNoCase(platform::setExtension(name, "tga"), page.tiles->stripName());
  if (!name.empty() && !sameStrip) {
    const std::string file = platform::setExtension(name, "tga");
    // Reloading keeps the existing manager, while create returns null on failure. In that case
    // page.tiles stays empty.
    const bool loaded = page.tiles ? page.tiles->reload(file)
                                   : (page.tiles = gamedata::TileManager::create(file)) != nullptr;
    if (loaded)
      page.tileStripName = file;
    else
      platform::showMessage(text::displayText("Dialog Message", "CANTFINDFILE"), name);
  }

  // Runs whenever a manager exists, even if this load failed, so the caption and list reflect the
  // pictures it still has.
  if (page.tiles) {
    setTabCaption(app, "Tiler");
    rebuildTileInsertList(page);
    if (MainWindowHost* host = app.host()) host->repaintPanels();
  }
  if (page.tileFileName.empty()) page.tileFileName = std::string(mission::textOf(general.path));
}

bool pickTile(Application& app, int picture) {
  Page& page = app.currentPage();
  if (!page.tiles) return false;
  mission::MissionDocument& document = *page.document;
  // 1. A placed tile at (0, 0); a full table has been reported.
  const int record = page.tiles->addTile(picture, 0, 0, 0, 0);
  if (record < 0) return false;
  // 2. Its map-tile item.
  const std::size_t entry = static_cast<std::size_t>(picture) + kRulerEntries;
  // Uses the insert-list value of the picture's entry (picture + 3). It falls back to the picture
  // number when the list is shorter.
  const std::int32_t value =
      entry < page.insertList.size() ? page.insertList[entry].value : picture;
  const int item =
      mission::createUtilityItem(document, picture + mission::kFirstMapTileType, 0, 0, 0, value);
  if (item < 0) {
    // A full document: the tile must not stay without its item.
    page.tiles->deleteTile(record);
    return false;
  }
  // Links the item to its tile record.
  document.items[static_cast<std::size_t>(item)].extra_val[1] = record;
  // 3. The placement template holds a copy, without a tile of its own.
  mission::MissionDocument& placement = app.placementTemplate();
  placement.reset(mission::PageRole::Other);
  // The copy is taken before deleteItem below removes the original.
  mission::Item copy = document.items[static_cast<std::size_t>(item)];
  placement.addCopiedItem(copy, false);
  // 4. The item and its tile leave the page again.
  document.deleteItem(item);
  // 5. Each click now pastes the template.
  app.startTemplatePlacement();
  return true;
}

void applyTileCode(Application& app, std::span<const int> selection, gamedata::TileCodeOp op) {
  Page& page = app.currentPage();
  mission::applyTileCodeOp(*page.document, page.tiles.get(), selection, op);
  app.redraw();
}

bool saveTiles(Application& app, int index) {
  Page& page = app.page(index);
  // No manager or no placed tiles means nothing to write, which counts as success.
  if (!page.tiles || page.tiles->tileCount() == 0) return true;
  if (page.tileFileName.empty()) {
    gamedata::showTileSaveWarning(page.tileFileName);
    return false;
  }
  return page.tiles->writeTil(page.tileFileName);
}

bool saveTilesAs(Application& app) {
  Page& page = app.currentPage();
  auto chosen = askTileFile(page, true);
  if (!chosen) return false;
  page.tileFileName = *chosen;
  // The chosen name is stored even without a manager, and the result is then true.
  return !page.tiles || page.tiles->writeTil(*chosen);
}

bool openTiles(Application& app) {
  Page& page = app.currentPage();
  if (!page.tiles) return false;
  // Offers to save the existing tiles under a new name before they are replaced.
  if (page.tiles->tileCount() > 0 &&
      platform::ask(text::displayText("Dialog Message", "SAVE_CHAR_INFO"), "Tiler Warning",
                    platform::Buttons::YesNo) == platform::Answer::Yes)
    saveTilesAs(app);
  auto chosen = askTileFile(page, false);
  if (!chosen) return false;
  mission::MissionDocument& document = *page.document;
  // Every selected map tile goes: the selection would name items that are gone.
  page.selection.clear();
  mission::deleteMapTileItems(document);
  // Cleared before readTil so the file's tiles replace the old ones rather than adding to them.
  page.tiles->clear();
  page.tileFileName = *chosen;
  page.tiles->readTil(*chosen);
  // Each tile read from the file gets its map-tile item again.
  mission::createItemsForPlacedTiles(document, *page.tiles);
  app.redraw();
  return true;
}

void clearTiles(Application& app) {
  Page& page = app.currentPage();
  if (page.tiles && page.tiles->tileCount() > 0) {
    const std::string question =
        text::displayFormat("Dialog Message", "AREYOUSURE-S",
                            {text::displayText("Dialog Message", "CLEAR_THIS_TILESET")});
    // No and Cancel both leave the tiles untouched.
    if (platform::ask(question, text::displayText("Dialog Message", "KAV"),
                      platform::Buttons::YesNoCancel) != platform::Answer::Yes)
      return;
  }
  page.selection.clear();
  mission::deleteMapTileItems(*page.document);
  if (page.tiles) page.tiles->clear();
  app.redraw();
  if (MainWindowHost* host = app.host()) host->repaintPanels();
}

// Row 1 with x = 34 gives column (34 - 1) / 33 = 1, so picture 9. An x of 265 or more gives column
// 8 or beyond, which returns -1.
int palettePicture(int row, int x) {
  if (row < 0 || row >= kPaletteRows || x < 1) return -1;
  const int column = (x - 1) / kPalettePitch;
  if (column >= kPaletteColumns) return -1;
  return kPaletteColumns * row + column;
}

void installTileToolCommands(Application& app) {
  CommandTable& commands = app.commands();
  const auto togglePalette = [&app] {
    MainWindowHost* host = app.host();
    if (!host) return;
    host->showTilePalette(!host->tilePaletteShown());
    // Reads the state back after the toggle, so the menu mark follows what the host actually
    // shows.
    host->setMenuChecked(cmd::TileTool, host->tilePaletteShown());
    host->repaintPanels();
  };
  commands.install(cmd::TileTool, togglePalette);
  commands.install(cmd::TileToolToggle, togglePalette);
  const gamedata::TileCodeOp ops[] = {
      gamedata::TileCodeOp::TurnCounterClockwise, gamedata::TileCodeOp::TurnClockwise,
      gamedata::TileCodeOp::FlipHorizontal, gamedata::TileCodeOp::FlipVertical,
      gamedata::TileCodeOp::Reset};
  // The five operations go to five consecutive command numbers, starting at TileCodeFirst.
  for (int i = 0; i < 5; ++i)
    commands.install(cmd::TileCodeFirst + i, [&app, op = ops[i]] {
      // Only entries that still name live items.
      Page& page = app.currentPage();
      const int count = page.document->itemCount();
      std::vector<int> selection;
      for (int index : page.selection)
        if (index >= 0 && index < count) selection.push_back(index);
      applyTileCode(app, selection, op);
    });
  // The handler's index is the page whose tile list sent the choice.
  for (int index = 0; index < 2; ++index)
    commands.install(cmd::TileListPick1 + index, [&app, index] {
      MainWindowHost* host = app.host();
      if (!host) return;
      const int entry = host->takeTileListChoice(index);
      // Only the current page's list is shown, so only it can pick.
      if (entry >= 0 && index == app.view().currentPage) pickTile(app, entry);
    });
}

} // namespace kav::shell
