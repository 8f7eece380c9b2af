#pragma once
// What the core asks of the main window. The Qt front end implements it; the
// tests use a recording fake. Everything here is presentation: the state lives in
// the Application.

#include <span>
#include <string>
#include <string_view>

#include "shell/layout.h"

namespace kav::shell {

struct WindowMetrics {
  LayoutUnit unit;
  int clientRight = 0;  // R
  int clientBottom = 0; // B
};

class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;

  // Creates the main window with the offered main menu and the main controls
  // (mainControls), shows it maximised and measures the layout unit.
  virtual WindowMetrics createMainWindow() = 0;
  // The map window, the two information panels and the left tab panel.
  virtual void createPanels(const PanelLayout& layout) = 0;
  // An auxiliary tool's own menu command, inserted into a popup of the main menu.
  virtual void addMenuCommand(std::string_view popupTitle, int command, std::string_view text) = 0;
  // The same at `position` of the popup (from 0, separators counted); at the
  // end when the popup holds fewer entries.
  virtual void insertMenuCommand(std::string_view popupTitle, int position, int command,
                                 std::string_view text) {
    (void)position;
    addMenuCommand(popupTitle, command, text);
  }
  virtual void loadContextMenus() = 0;
  virtual void create3DView(const Rect& area) = 0;
  // Client size of the map window, for the map bitmap.
  virtual Size mapClientSize() const = 0;

  virtual void setTitle(std::string_view title) = 0;
  // Check marks of the main menu and, for the commands they share, the map
  // context menu.
  virtual void setMenuChecked(int command, bool checked) = 0;
  virtual void setMenuEnabled(int command, bool enabled) = 0;
  virtual void setControlChecked(int control, bool checked) = 0;
  virtual void setControlText(int control, std::string_view text) = 0;
  // The caption of tab `tab` (from 0) of the left tab panel.
  virtual void setTabCaption(int tab, std::string_view text) { (void)tab, (void)text; }

  // The current tab (from 0) of the left tab panel.
  virtual int currentTab() const { return 0; }
  // Shows and enables page `index`'s map-tile list and hides and disables the
  // other page's (a page switch).
  virtual void showPageTileList(int index) { (void)index; }

  // --- the Tile Tool ---
  // Shows or hides the Tile Tool's buttons and the current page's tile list
  // (they show only while Tiler mode is on).
  virtual void showTileTool(bool shown) { (void)shown; }
  // Shows or hides the floating tile palette ("Toolbar").
  virtual void showTilePalette(bool shown) { (void)shown; }
  virtual bool tilePaletteShown() const { return false; }
  // The entry last chosen in page `index`'s tile list, taken: the list's
  // selection is cleared. -1 when none.
  virtual int takeTileListChoice(int index) {
    (void)index;
    return -1;
  }

  // Rebuilds the recent missions of the File menu: for each non-empty entry j
  // (most recent first) an item with the path as its text and command
  // cmd::RecentFirst + j, between the File menu's two separators.
  virtual void setRecentMissions(std::span<const std::string> paths) { (void)paths; }

  // Queues command `command` for the dispatcher: it runs once the current
  // message has been handled (an outside request is answered first). A host
  // without a message queue drops it.
  virtual void postCommand(int command) { (void)command; }

  // Opens the item context menu ("MouseMenuItem", `itemMenu`) or the map
  // context menu ("MouseMenu") at window pixel (px, py) of the map window; the
  // chosen entry reaches the dispatcher as its command.
  virtual void openContextMenu(bool itemMenu, int px, int py) { (void)itemMenu, (void)px, (void)py; }

  // The map pixel buffer changed: show it.
  virtual void presentMap() = 0;
  virtual void repaintPanels() = 0;

  // --- the 3D view ---
  // Shows the 3D view's window over the map window (which is hidden), or
  // hides it, shows the map again and gives the main window the focus. False
  // when the window could not be shown.
  virtual bool show3DView(bool shown) {
    (void)shown;
    return true;
  }
  // The 3D view's picture changed: show it.
  virtual void present3DView() {}

  // Destroys the main window; the message loop ends with exit code 0.
  virtual void destroyWindow() = 0;
};

} // namespace kav::shell
