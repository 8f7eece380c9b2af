#pragma once
// The main window ("ZezuZe"): menu bar, main controls, panels and the map window.
// Every menu item and control sends its command number to the dispatcher.

#include <QMainWindow>
#include <map>

#include "shell/dispatcher.h"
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
  void setTabCaption(int tab, std::string_view text) override;
  void presentMap() override;
  void repaintPanels() override;
  void destroyWindow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QAction* makeAction(QMenu* menu, int command, std::string_view text);
  void buildMainMenu();
  void buildControls(shell::LayoutUnit unit);

  shell::Application& m_app;
  shell::Dispatcher m_dispatcher;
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
  bool m_destroying = false;
};

// The layout unit of the system's fixed-pitch font.
shell::LayoutUnit measureLayoutUnit();

} // namespace kav::qt
