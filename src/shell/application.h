#pragma once
// The one Application record and the editor's lifecycle: start-up in its fixed
// order, the close sequence and shutdown. The front end runs the message loop.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/maptile.h"
#include "gamedata/terrain.h"
#include "mapview/map_models.h"
#include "mapview/map_renderer.h"
#include "mapview/registry_models.h"
#include "mapview/view_state.h"
#include "mission/catalogs.h"
#include "mission/document.h"
#include "mission/history.h"
#include "shell/command_line.h"
#include "shell/command_table.h"
#include "shell/keys.h"
#include "shell/layout.h"
#include "shell/main_window_host.h"
#include "shell/preferences.h"
#include "text/sound_names.h"
#include "text/textbin.h"
#include "tools/map_colours.h"
#include "tools/wac_checker.h"
#include "tools/autosave.h"
#include "tools/ai_link.h"
#include "view3d/graphics_device.h"

namespace kav::shell {

class RegistryModels;
class View3DShell;
struct EditingState;
class MouseTools;

inline constexpr int kAutosaveTimerId = 1;
inline constexpr int kAutosavePeriodMs = 300000;
inline constexpr std::uint64_t kMemoryPoolBytes = 83886080; // 80 MiB
// A z-buffer beyond this many pixels is treated as an allocation failure.
inline constexpr std::uint64_t kMaxMapPixels = 64ull * 1024 * 1024;

// One entry of a page's insert list: the rulers, then the tile pictures.
struct InsertEntry {
  char name[32] = {};
  std::int32_t value = 0; // rulers: length in 16.16 fixed point
};

// The map bitmap (32-bit 0x00RRGGBB, top row first) and its z-buffer.
struct MapBuffer {
  int width = 0; // a multiple of 16, a little wider than the window
  int height = 0;
  std::unique_ptr<std::uint32_t[]> pixels;
  std::unique_ptr<std::uint32_t[]> zbuffer;
  int pitch() const { return width * 4; }
};

struct Page {
  std::unique_ptr<mission::MissionDocument> document; // allocated once
  bool modified = false;
  std::vector<InsertEntry> insertList;
  // The mission's own texts (win and lose conditions, waypoint names).
  text::TextTablePtr missionTable;
  // The names of the mission's sound lists, slot i for list i.
  text::SoundNameTablePtr soundNames;
  // The page's tile pictures and placed tiles; created when the page's tile
  // strip is first loaded, freed by a reset of the page.
  std::unique_ptr<gamedata::TileManager> tiles;
  std::string tileStripName; // the strip the pictures came from
  std::string tileFileName;  // where the page's tiles are saved (.til); any length
  std::string exportName;    // where Export Binary Mission last wrote the page
  // The page's selection: item indexes in the order they were selected (the
  // last is the focus item). The map draws it highlighted; entries beyond the
  // live items are ignored. Emptied whenever the page's document is reset or read.
  std::vector<int> selection;
  // The page's command history (mission/history.h): cleared when an item is
  // added and when the page's mission is replaced or reset.
  mission::CommandHistory history;
};

// The file-name rule of the save and open prompts: the name without its folder
// must be shorter than 32 characters, counting 4 more when it has no ".".
bool saveNameFits(const std::string& path);

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Brings the editor up (start-up steps 1-13, main window creation included).
  // Returns true when the message loop should run; false with exitCode() set
  // when start-up ended the process (the z-buffer could not be allocated).
  bool startup(std::string_view commandLine, MainWindowHost& host);
  int exitCode() const { return m_exitCode; }

  // The close sequence (Exit, the close box, the system's query before log-off):
  // asks to save the current page; false when the close is refused.
  bool requestClose();

  // Releases everything in order and returns the process exit code (0).
  int shutdown();

  // --- state ---
  const StartupOptions& options() const { return m_options; }
  const std::string& commandLine() const { return m_commandLine; }
  bool active() const { return m_active; }
  void setActive(bool active) { m_active = active; }
  LayoutUnit layoutUnit() const { return m_unit; }

  int currentPageIndex() const { return m_view.currentPage; }
  Page& page(int index) { return m_pages[static_cast<std::size_t>(index)]; }
  Page& currentPage() { return page(m_view.currentPage); }
  mission::MissionDocument& document() { return *currentPage().document; }
  mapview::ViewState& view() { return m_view; }
  const mapview::ViewState& view() const { return m_view; }
  MapBuffer& mapBuffer() { return m_map; }
  bool collisionModelsShown() const { return m_showCollision; }
  void setCollisionModelsShown(bool on) { m_showCollision = on; }
  bool showSounds() const { return m_showSounds; }
  void setShowSounds(bool on) { m_showSounds = on; }
  view3d::GraphicsDevice& graphics() { return m_graphics; }
  // The game's text table (weapon descriptions); null when it did not load.
  const text::TextTable* gameTable() const { return m_gameTable.get(); }
  // The item and weapon catalogs (loaded at main window creation, shared by
  // both pages and installed for the whole core: mission/catalogs.h).
  mission::GameCatalogs& catalogs() { return *m_catalogs; }
  const mission::ItemCatalog& itemCatalog() const { return m_catalogs->items; }
  const mission::WeaponCatalog& weaponCatalog() const { return m_catalogs->weapons; }

  // The terrain of the current mission, shared by both pages.
  gamedata::Terrain& terrain() { return *m_terrain; }
  // Loads the terrain named by page `index`'s document and then the page's
  // tile strip. False when the terrain could not be loaded (a missing height
  // file has been reported to the user).
  bool loadPageTerrain(int index, const gamedata::TerrainProgressFn& progress = {});

  // Template placement: each click pastes the placement template (the mouse
  // tools carry it out).
  void startTemplatePlacement() { m_templatePlacement = true; }
  void stopTemplatePlacement() { m_templatePlacement = false; }
  bool templatePlacement() const { return m_templatePlacement; }

  // Resets page `index`'s document in place (as the current page's when it is
  // current: environment, tiles, insert list, mission text table and path too).
  void resetPage(int index);

  // The spare documents: clipboard, scratch of numeric copy, placement template.
  mission::MissionDocument& clipboard() { return *m_clipboard; }
  mission::MissionDocument& scratch() { return *m_scratch; }
  mission::MissionDocument& placementTemplate() { return *m_template; }

  MainWindowHost* host() { return m_host; }

  // --- shell operations used by the dispatcher ---
  // The window title for the current page.
  std::string title() const;
  void updateTitle();
  // Asks to save the current page when it is modified; false when the caller
  // must stop (cancelled, or saving failed).
  bool savePrompt();
  // The Save As flow; true when saved.
  bool saveAs();
  // Makes page 0 or 1 current (nothing when it already is).
  void switchPage(int index);
  // Brings the menu check marks into line with the state.
  void refreshMenuChecks();
  // Redraws the map into the buffer and presents it.
  void redraw();

  // --- the map view ---
  // The renderer's target over the map buffer (set up at main window creation).
  const mapview::RenderTarget& mapTarget() const { return m_mapTarget; }
  // What a redraw of the current page draws.
  mapview::MapScene mapScene();
  // The map window changed size: the buffer follows it (width = w + 16 cut
  // down to a multiple of 16) and the map is redrawn. False, with the old
  // buffer kept, when the new one cannot be allocated.
  bool resizeMapBuffer(Size windowSize);
  // The models the map draws items with; null draws every item without one.
  void setMapModels(const mapview::MapModelSource* models) { m_mapModels = models; }
  // The drag preview of the active mouse tool (moved selection, paste, template
  // placement); drawn by every redraw until cleared with std::nullopt.
  void setDragPreview(std::optional<mapview::DragPreview> preview) { m_dragPreview = preview; }
  const std::optional<mapview::DragPreview>& dragPreview() const { return m_dragPreview; }
  // The grid-size label for the current grid size.
  std::string gridSizeLabel() const;
  // Rebuilds page `index`'s sound-name table from the sound bank next to its
  // mission (the initial table for a mission never saved or without a bank).
  void rebuildSoundNames(int index);
  // Gives page `index` the default mission table when it has none yet; the
  // first failure after start-up is reported.
  void ensureMissionTable(int index);
  // Replaces page `index`'s mission table after its mission was read: the
  // table named like the mission with the extension BIN, else the default.
  void reloadMissionTable(int index);

  // --- file commands (file_commands.cpp) ---
  // Open (135): asks to save, prompts for a mission and reads it into the
  // current page.
  void openMission();
  // Reopens recent mission `entry` (0..9) into the current page.
  void openRecentMission(int entry);
  // Save and Export (40027; 40028 with the export's statistics): writes the
  // mission to its path (Save As for a mission never saved), then exports it
  // beside it. False when the mission was not saved (the page stays modified).
  bool saveAndExport(bool withStats);
  // Export Binary Mission (207): asks for a .bms name (the same name rule as
  // Save As) and exports the current page there; the name becomes the page's
  // export name. False when cancelled or not exported.
  bool exportBinary();
  // Launch the game (Ctrl+Shift+Q): writes the current page as __kav.mis,
  // exports it as __kav.bms with its tiles in __kav.til, and starts the first
  // game program found with "/d /mission __kav.bms". False when nothing was
  // started.
  bool launchGame();
  // The BMS import hands over the mission file it has just written: the next
  // Open takes it once without showing the prompt.
  void offerImportedMission(std::string path) { m_importedMission = std::move(path); }

  // --- import commands (import_commands.cpp) ---
  // Import Binary Mission (40900): asks for a .bms, writes NAME_imported.mis
  // (and .til) beside it, opens it into the current page, gives the converted
  // items their heights on the terrain and reports what came back.
  void importBinaryMission();
  // Import Ostara Project (40902): the same for an .opj or .opz project.
  void importOstaraProject();
  // The importers' entries in the File menu (main window creation).
  void addImportMenuCommands();
  // Withdraws a mission offered to Open that Open did not take.
  void withdrawImportedMission() { m_importedMission.reset(); }
  // The map-colour records of the documents (the Map Colours dialog edits the
  // current page's; reading, saving and exporting reach them through the page
  // hooks).
  tools::MapColourTable& mapColours() { return m_mapColours; }

  // The recent missions, most recent first; "" marks a free entry.
  const std::array<std::string, kRecentMissions>& recentMissions() const { return m_prefs.recent; }
  // Replaces the whole list (the preferences) and rebuilds the File menu.
  void setRecentMissions(const std::array<std::string, kRecentMissions>& paths);
  // Puts `path` first (nothing when the list holds it already, in any letter
  // case) and rebuilds the File menu.
  void putRecent(const std::string& path);

  // --- the keyboard, the preferences and the commands of other parts ---
  // The per-key state table (the tools read it).
  KeyState& keys() { return m_keys; }
  // Handlers of the commands whose operations other parts install.
  CommandTable& commands() { return m_commands; }
  // While the 3D view shows it takes every key press and release: the view
  // installs this route, which returns true while it shows.
  using KeyRoute = std::function<bool(int key, bool down, bool ctrl, bool shift)>;
  void setView3DKeyRoute(KeyRoute route) { m_view3DKeys = std::move(route); }
  bool routeKeyTo3DView(int key, bool down, bool ctrl, bool shift) {
    return m_view3DKeys && m_view3DKeys(key, down, ctrl, shift);
  }
  // The preferences record (the recent missions live in it).
  Preferences& preferences() { return m_prefs; }
  // Tiler mode: the third tab of the left panel is current and the current
  // page has tiles.
  bool tilerMode() const;
  // The third tab's caption and the selection brought into line with Tiler
  // mode (map tiles only while it is on, never while it is off).
  void alignWithTilerMode();
  // Drops the map tiles from the current page's selection.
  void deselectMapTiles();
  // Page `index`'s document was reset or replaced: its selection goes, and the
  // models of its items come (Open, a recent mission, the command line).
  void missionReplaced(int index, bool loadModels);

  // --- outside programs (outside_programs.cpp) ---
  // 40018 / 40020: the mission's script with the extension SCR or WAC in the
  // user's text editor. Nothing while the mission has no path.
  bool editMissionFile(std::string_view extension);
  // 40016: the sound tool on the mission's SCR file, waiting until it ends;
  // then the sound names from the bank it leaves beside the mission.
  bool runSoundTool();
  // 40017: the text tool on the mission's RC file.
  bool runTextTool();
  // --- auxiliary tools ---
  // The WAC checker (Tools, "Check &WAC Script..."); it checks against the
  // current page.
  tools::wac::Checker& wacChecker() { return *m_wacChecker; }
  // --- autosave and crash rescue (autosave_pages.cpp) ---
  // Start-up: reads the autosave switch, adds its File menu entry (checked
  // when on), installs the crash rescue and starts timer 1.
  void attachAutosave();
  // Command 40901: flips the switch, stores it and sets the check mark.
  void toggleAutosave();
  tools::Autosave& autosave() { return *m_autosave; }
  // --- AI Link (ai_link_host.cpp) ---
  // Start-up, after the autosave: installs the link's menu command (its entry
  // is in the menu table) and the plain save that its `save` request posts
  // (command 40003), and switches the link on for /AILINK.
  void attachAiLink();
  // Command 40910: switches the link on or off and sets the check mark.
  void toggleAiLink();
  tools::ailink::AiLink& aiLink() { return *m_aiLink; }
  // Command 40003 as the link uses it: the current page's mission written
  // to its path (Save As for a mission never saved).
  bool saveMissionText();
  // True once start-up has finished (outside requests wait for it).
  bool started() const { return m_started; }
  // --- the 3D view (view3d_shell.h) ---
  // Null until main window creation step 11.
  View3DShell* view3D() { return m_view3D.get(); }

  // --- editing on the map (shell/editing.h, shell/mouse_tools.h) ---
  // The clipboard's flags and selection, the random numbers of the tools.
  EditingState& editing() { return *m_editing; }
  // The map window's mouse tools (the map widget feeds them).
  MouseTools& mouseTools();

 private:
  void createMainWindow();
  void createMapBitmap(Size windowSize);
  void attachMapTarget();
  bool allocateZBuffer();

  StartupOptions m_options;
  std::string m_commandLine;
  bool m_active = false;
  LayoutUnit m_unit;
  MainWindowHost* m_host = nullptr;
  view3d::GraphicsDevice m_graphics;
  MapBuffer m_map;
  mapview::RenderTarget m_mapTarget;
  const mapview::MapModelSource* m_mapModels = nullptr;
  std::optional<mapview::DragPreview> m_dragPreview;
  text::TextTablePtr m_editorTable;
  text::TextTablePtr m_gameTable;
  std::array<Page, 2> m_pages;
  std::unique_ptr<mission::MissionDocument> m_clipboard, m_scratch, m_template;
  std::unique_ptr<mission::PageHooks> m_pageHooks; // what the documents ask of the pages
  std::unique_ptr<mission::GameCatalogs> m_catalogs;
  std::unique_ptr<gamedata::Terrain> m_terrain;
  std::unique_ptr<mission::TerrainSource> m_terrainService; // heights for the documents
  bool m_templatePlacement = false;
  mapview::ViewState m_view;
  bool m_showCollision = false;
  bool m_showSounds = true; // on until the preferences say otherwise
  int m_exitCode = 0;
  bool m_started = false;
  bool m_missionTableWarned = false;
  std::optional<std::string> m_importedMission;
  tools::MapColourTable m_mapColours;
  Preferences m_prefs;
  std::unique_ptr<RegistryModels> m_registryModels;
  // The map's wireframes of the registry's models, unless a test set its own.
  std::unique_ptr<mapview::RegistryMapModels> m_registryMapModels;
  CommandTable m_commands;
  KeyState m_keys;
  KeyRoute m_view3DKeys;
  std::unique_ptr<tools::wac::Checker> m_wacChecker;
  // What the autosave and the crash rescue see of the pages.
  std::unique_ptr<tools::PageSource> m_pageCopies;
  std::unique_ptr<tools::Autosave> m_autosave;
  // The AI Link and what it sees of the editor (the link goes first).
  std::unique_ptr<tools::ailink::LinkHost> m_aiLinkHost;
  std::unique_ptr<tools::ailink::AiLink> m_aiLink;
  std::unique_ptr<View3DShell> m_view3D;
  std::unique_ptr<EditingState> m_editing;
};

} // namespace kav::shell
