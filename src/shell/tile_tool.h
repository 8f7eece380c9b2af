#pragma once
// The pages' side of the map tiles: loading a page's tile strip into its tile
// manager, the tile entries of its insert list, picking a tile for placement,
// and the Tile Tool's file commands (save tiles as, open tiles, clear tiles).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gamedata/maptile.h"

namespace kav::mission {
struct GeneralInformation;
}

namespace kav::shell {

class Application;
struct Page;

// The third tab of the left tab panel, captioned "Tiler" while its page has
// tiles.
inline constexpr int kTileTab = 2;
// The insert list's ruler entries; the tile pictures follow them.
inline constexpr std::size_t kRulerEntries = 3;

// Loads page `index`'s tile strip: the mission's own strip (general
// information terrain_tile_tga, extension "tga") when it names one, else the
// terrain definition's "polytrn_tilestrip"; `picked` loads that strip instead
// (the general information dialog). A strip already loaded under the same
// name is not read again. An existing manager is reloaded (its placed tiles
// stay), else one is created. A strip that cannot be imported is reported
// ("CANTFINDFILE" under the strip's name) and the page keeps what it had. A
// page with pictures gets the "Tiler" tab caption and its insert list rebuilt;
// an empty tile file name becomes the mission's path.
void loadTileStrip(Application& app, int index, std::optional<std::string> picked = std::nullopt);

// The tile strip a mission's tiles come from: its own strip (general
// information terrain_tile_tga) with the extension "tga" when it names one,
// else its terrain definition's "polytrn_tilestrip" with "tga"; "" when
// neither names one.
std::string tileStripFileOf(const mission::GeneralInformation& general);

// Insert-list name of tile picture i: "%.2d :Char Tile (type %.2d)" with i + 4
// and i + 1.
std::string tileInsertEntryName(int picture);
// The page tile list's text of entry i: the text "CHAR_TILE" and " (%.2d) "
// with i + 1.
std::string tileListEntryText(int entry);
// The insert list: the three rulers, then one entry per picture.
void rebuildTileInsertList(Page& page);

// Releases the page's tile manager, clears its tile names, cuts its insert
// list back to the rulers and captions the tile tab "BLOCK" (a reset of the
// current page).
void releaseTiles(Application& app, Page& page);

// Picks tile picture `picture` on the current page for placement: the
// placement template holds one map tile of it and template placement starts.
// The page's items stay as they were. False when the page has no tile manager,
// the tile table is full or the document is.
bool pickTile(Application& app, int picture);

// A code operation on every selected map tile of the current page; redraws.
void applyTileCode(Application& app, std::span<const int> selection, gamedata::TileCodeOp op);

// Writes page `index`'s tiles to its tile file name (the mission export).
// False when they could not be written (the warning is shown).
bool saveTiles(Application& app, int index);
// Save tiles as (32775): asks for a name and writes the current page's tiles.
bool saveTilesAs(Application& app);
// Open tiles (32776): replaces the current page's tiles by a `.til` file.
bool openTiles(Application& app);
// Clear tiles (32777): removes every tile of the current page after asking.
void clearTiles(Application& app);

// Installs the Tile Tool's commands: the palette (242 and the "Floater"
// button 32773), the tile codes of the selected map tiles (32768-32772, keys
// F5-F9) and the picks from the pages' tile lists (32780, 32781).
void installTileToolCommands(Application& app);

// The palette's pick: picture 8·row + (x − 1) / 33 for a click x pixels
// right of the list's left edge; -1 left of the first picture.
int palettePicture(int row, int x);
// The palette's layout: 8 rows of 8 pictures of 32 × 32 at a 33-pixel pitch.
inline constexpr int kPaletteColumns = 8;
inline constexpr int kPaletteRows = 8;
inline constexpr int kPalettePitch = 33;
inline constexpr int kPalettePicture = 32;

} // namespace kav::shell
