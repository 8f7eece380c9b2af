#pragma once
// The main window ("ZezuZe"): menu bar, main controls, panels and the map window.
// Every menu item and control sends its command number to the dispatcher.

#include <QMainWindow>
#include <map>

#include "shell/dispatcher.h"
#include "shell/keys.h"
#include "shell/main_window_host.h"

class QAction;
class QAbstractButton;
class QLabel;
class QMenu;
class QTabWidget;

namespace kav::shell {
class Application;
}

namespace kav::qt {

class MapWidget;
class PictureButton;
class TileListWidget;
class TilePalette;

class MainWindow : public QMainWindow, public shell::MainWindowHost {
  Q_OBJECT
 public:
  explicit MainWindow(shell::Application& app);
  ~MainWindow() override;

  // Sends a command number to the dispatcher, as a menu item or control does.
  void sendCommand(int command);
  // The menu action of a command (main menu first), or null.
  QAction* findAction(int command) const;
  QMenu* mapContextMenuWidget() const { return m_mapContext; }
  QMenu* itemContextMenuWidget() const { return m_itemContext; }

  // The session manager's query before log-off or shut-down: the close
  // sequence, as the close box runs it. `mayAsk` tells whether the user may be
  // asked now; when not, a modified page refuses. False when the session must
  // not end (the close was refused).
  bool sessionEnding(bool mayAsk);

  // --- shell::MainWindowHost ---
  shell::WindowMetrics createMainWindow() override;
  void createPanels(const shell::PanelLayout& layout) override;
  void addMenuCommand(std::string_view popupTitle, int command, std::string_view text) override;
  void insertMenuCommand(std::string_view popupTitle, int position, int command,
                         std::string_view text) override;
  void loadContextMenus() override;
  void create3DView(const shell::Rect& area) override;
  shell::Size mapClientSize() const override;
  void setTitle(std::string_view title) override;
  void setMenuChecked(int command, bool checked) override;
  void setMenuEnabled(int command, bool enabled) override;
  void setControlChecked(int control, bool checked) override;
  void setControlText(int control, std::string_view text) override;
  void setRecentMissions(std::span<const std::string> paths) override;
  void postCommand(int command) override;
  void setTabCaption(int tab, std::string_view text) override;
  int currentTab() const override;
  void openContextMenu(bool itemMenu, int px, int py) override;
  void presentMap() override;
  void repaintPanels() override;
  void destroyWindow() override;
  bool show3DView(bool shown) override;
  void present3DView() override;
  void showPageTileList(int index) override;
  void showTileTool(bool shown) override;
  void showTilePalette(bool shown) override;
  bool tilePaletteShown() const override;
  int takeTileListChoice(int index) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QAction* makeAction(QMenu* menu, int command, std::string_view text);
  void buildMainMenu();
  // The main controls, in the groups their rectangles put them in; the
  // controls inside a group box are laid out by a grid layout in the order
  // of their rectangles, so that a group's title never covers its first row.
  void buildControls();
  // The layout unit grown, where the fixed-pitch font's is too small, until
  // every control's text fits its rectangle and the top row clears the map.
  shell::LayoutUnit fitLayoutUnit(shell::LayoutUnit unit) const;
  void placeControls(shell::LayoutUnit unit);
  // The Tile Tool's buttons, the pages' tile lists and the palette (hidden
  // until the "BLOCK" tab of a page with tiles shows).
  void createTileTool(const shell::PanelLayout& layout);

  shell::Application& m_app;
  shell::Dispatcher m_dispatcher;
  shell::KeyHandler m_keys;
  QWidget* m_client = nullptr;
  MapWidget* m_map = nullptr;
  QWidget* m_centerInfo = nullptr;
  QTabWidget* m_tabs = nullptr;
  QWidget* m_itemInfo = nullptr;
  QWidget* m_view3d = nullptr;
  QMenu* m_mapContext = nullptr;
  QMenu* m_itemContext = nullptr;
  std::multimap<int, QAction*> m_actions; // command -> actions in every menu
  std::map<int, QWidget*> m_controls;     // control id -> widget
  std::map<int, int> m_groupOf;           // control id -> id of its group box
  bool m_destroying = false;
  // The Tile Tool.
  std::vector<QWidget*> m_tileButtons;
  PictureButton* m_floater = nullptr;
  TileListWidget* m_tileLists[2] = {};
  int m_tileChoice[2] = {-1, -1};
  TilePalette* m_palette = nullptr;
  bool m_tileToolShown = false;
  bool m_palettePlaced = false;
};

// The layout unit of the system's fixed-pitch font.
shell::LayoutUnit measureLayoutUnit();
// The smallest size at which a control shows its whole text.
QSize controlTextSize(const QWidget* control);

} // namespace kav::qt
