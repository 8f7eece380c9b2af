/*
 * Stands in for the shell's main window in headless tests. Each MainWindowHost call is written
 * into public fields that a test inspects afterwards. The calls that answer something return
 * fields the test sets beforehand: metrics, mapSize, currentTabIndex, paletteShown and
 * tileListChoices. Nothing is drawn, and calls with nothing worth keeping, such as
 * loadContextMenus and repaintPanels, do nothing. The maps keep only the last value for each
 * command, control or tab, while the vectors keep every call in order.
 */
#pragma once
// A recording main window for headless tests of the shell.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/main_window_host.h"

namespace kav::test {

class FakeHost : public shell::MainWindowHost {
 public:
  // What createMainWindow hands back; set it before the shell creates its window to try other
  // sizes.
  shell::WindowMetrics metrics{{8, 16}, 1279, 959};
  // What mapClientSize answers.
  shell::Size mapSize{800, 600};

  bool created = false;
  bool destroyed = false;
  int presentCount = 0;
  std::string title;
  std::vector<std::string> titles; // every title set, in order
  shell::PanelLayout panels{};
  shell::Rect view3d{};
  std::map<int, bool> menuChecks;
  std::map<int, bool> menuEnabled;
  std::map<int, bool> controlChecks;
  std::map<int, std::string> controlTexts;
  std::vector<int> addedCommands;
  struct MenuInsert {
    std::string popup;
    int position = 0;
    int command = 0;
    std::string text;
  };
  std::vector<MenuInsert> insertedCommands; // insertMenuCommand, in order
  std::vector<std::string> recentMissions; // the last recent list shown
  std::map<int, std::string> tabCaptions;
  int currentTabIndex = 0;
  std::vector<int> shownTileLists; // pages whose tile list was shown, in order

  shell::WindowMetrics createMainWindow() override {
    created = true;
    return metrics;
  }
  void createPanels(const shell::PanelLayout& layout) override { panels = layout; }
  // Only the command is kept; both strings are dropped.
  void addMenuCommand(std::string_view, int command, std::string_view) override {
    addedCommands.push_back(command);
  }
  void insertMenuCommand(std::string_view popup, int position, int command,
                         std::string_view text) override {
    // Also listed in addedCommands, so a test that counts added commands sees inserted ones too.
    addedCommands.push_back(command);
    insertedCommands.push_back({std::string(popup), position, command, std::string(text)});
  }
  void loadContextMenus() override {}
  void create3DView(const shell::Rect& area) override { view3d = area; }
  shell::Size mapClientSize() const override { return mapSize; }
  void setTitle(std::string_view t) override {
    title = std::string(t);
    titles.push_back(title);
  }
  void setMenuChecked(int command, bool checked) override { menuChecks[command] = checked; }
  void setMenuEnabled(int command, bool enabled) override { menuEnabled[command] = enabled; }
  void setControlChecked(int control, bool checked) override { controlChecks[control] = checked; }
  void setControlText(int control, std::string_view text) override {
    controlTexts[control] = std::string(text);
  }
  void setRecentMissions(std::span<const std::string> paths) override {
    recentMissions.assign(paths.begin(), paths.end());
  }
  void setTabCaption(int tab, std::string_view text) override {
    tabCaptions[tab] = std::string(text);
  }
  // The test sets currentTabIndex to choose which tab the shell finds current.
  int currentTab() const override { return currentTabIndex; }
  void showPageTileList(int index) override { shownTileLists.push_back(index); }
  std::vector<int> postedCommands; // postCommand, in order (the test runs them)
  // Nothing runs here; the test replays postedCommands itself when it wants their effect.
  void postCommand(int command) override { postedCommands.push_back(command); }
  struct ContextMenu {
    bool itemMenu = false;
    int x = 0, y = 0;
  };
  std::vector<ContextMenu> contextMenus; // openContextMenu, in order
  void openContextMenu(bool itemMenu, int px, int py) override {
    contextMenus.push_back({itemMenu, px, py});
  }
  // The Tile Tool: its controls, the palette, the pages' tile-list choices.
  bool tileToolShown = false;
  bool paletteShown = false;
  std::map<int, int> tileListChoices;
  void showTileTool(bool shown) override { tileToolShown = shown; }
  void showTilePalette(bool shown) override { paletteShown = shown; }
  bool tilePaletteShown() const override { return paletteShown; }
  // Gives a choice the test put in tileListChoices once, then leaves -1 in its place, so a second
  // call for the same page answers -1, as does a page with no entry. Example: with choices {3: 7},
  // the first takeTileListChoice(3) gives 7 and the next gives -1.
  int takeTileListChoice(int index) override {
    auto it = tileListChoices.find(index);
    if (it == tileListChoices.end()) return -1;
    return std::exchange(it->second, -1);
  }
  void presentMap() override { ++presentCount; }
  void repaintPanels() override {}
  void destroyWindow() override { destroyed = true; }
};

} // namespace kav::test
