#pragma once
// The information panels beside the map: the centre panel above it and the
// item panel over the left tab panel ("INFO", "THUMBNAIL", "BLOCK"). They keep
// nothing of their own: every paint is worked out here from the current page,
// its selection, the camera and the catalogs, as lines of text and at most one
// picture, which the front end draws. Their clicks post the dialogs' commands.

#include <string>
#include <vector>

#include "gamedata/picture.h"
#include "shell/layout.h"

namespace kav::shell {

class Application;

// The tabs of the left tab panel.
inline constexpr int kInfoTab = 0;
inline constexpr int kThumbnailTab = 1;
// (kTileTab, the third, is in tile_tool.h.)

// Width of the thumbnail picture.
inline constexpr int kThumbnailWidth = 200;

// One line of panel text at (x, y) pixels of the panel's text area, the top
// of the line.
struct PanelLine {
  int x = 0;
  int y = 0;
  std::string text;
  friend bool operator==(const PanelLine&, const PanelLine&) = default;
};

struct ItemPanelPaint {
  std::vector<PanelLine> lines;
  // The thumbnail, drawn at (pictureX, pictureY) of the text area.
  gamedata::PixelBlock picture;
  int pictureX = 0, pictureY = 0;
};

// The centre panel's line: the camera in metres ("TQ_CENTER_POS").
std::string centerInfoText(const Application& app);

// What the item panel shows on tab `tab` for the current page.
ItemPanelPaint itemPanelPaint(Application& app, int tab, LayoutUnit unit);
// Only the texts, in drawing order (tests, accessibility).
std::vector<std::string> itemPanelTexts(Application& app, int tab, LayoutUnit unit = {});

// The current page's selection entries that name live items, in selection
// order (the last is the focus item).
std::vector<int> liveSelection(const Application& app);

// Whether the Tile Tool's buttons and the current page's tile list show: the
// "BLOCK" tab is current and the page has tiles.
bool tileToolShown(const Application& app);

// A left press on the centre panel: posts the centre dialog (115) unless a
// zoom drag is under way. True when posted.
bool centerPanelPressed(Application& app);
// A left press on the item panel: posts the attributes command (170) unless a
// mouse tool or a zoom drag is active; the Tile Tool's tab (tile pick) counts
// as a tool. True when posted.
bool itemPanelPressed(Application& app);

// The left tab panel's current tab changed: Tiler mode follows it, the tile
// tab's caption and the selection come into line, the panels and map repaint.
void tabChanged(Application& app);

} // namespace kav::shell
