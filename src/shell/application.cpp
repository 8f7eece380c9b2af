#include "shell/application.h"

#include <cstring>
#include <new>

#include "gamedata/file_manager.h"
#include "gamedata/memory_pool.h"
#include "gamedata/model_registry.h"
#include "gamedata/particle_effects.h"
#include "mission/terrain_service.h"
#include "platform/fixed_math.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "shell/attribute_dialogs.h"
#include "shell/command_ids.h"
#include "shell/editing.h"
#include "shell/editor_dialogs.h"
#include "shell/other_dialogs.h"
#include "shell/search_dialogs.h"
#include "shell/insert_item.h"
#include "shell/mouse_tools.h"
#include "shell/menus.h"
#include "shell/mission_files.h"
#include "shell/page_models.h"
#include "shell/tile_tool.h"
#include "shell/view3d_shell.h"
#include "tools/crash_rescue.h"

namespace kav::shell {
namespace {

constexpr const char* kVersionText = "2.60";
constexpr int kPage1Button = 1034;
constexpr int kPage2Button = 1035;
constexpr int kGridSizeLabel = 1012;

void copyName(char (&field)[32], std::string_view text) {
  std::size_t n = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

InsertEntry ruler(std::string_view key, std::int32_t value) {
  InsertEntry e;
  copyName(e.name, text::displayText("Kav Selection", key));
  e.value = value;
  return e;
}

// The pages' side of the document operations: every change marks the current
// page, whichever document it was made in.
class PageServices : public mission::PageHooks {
 public:
  explicit PageServices(Application& app) : m_app(app) {}

  void markCurrentPageModified() override { m_app.currentPage().modified = true; }
  void clearCurrentPageHistory() override {
    m_app.currentPage().history.clear();
    refreshUndoMenu(m_app);
  }
  const mission::MissionDocument* currentPageDocument() const override { return &m_app.document(); }
  void resetPageTiles(mission::MissionDocument& document) override {
    if (Page* p = pageOf(document)) releaseTiles(m_app, *p);
  }
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override {
    Page& p = m_app.currentPage();
    return p.tiles ? p.tiles->addTile(picture, x, y, code, layer) : -1;
  }
  bool removePlacedTile(mission::MissionDocument& document, int record) override {
    Page* p = pageOf(document);
    return p && p->tiles && p->tiles->deleteTile(record);
  }
  void loadDefaultMissionText(mission::MissionDocument& document) override {
    for (int i = 0; i < 2; ++i)
      if (m_app.page(i).document.get() == &document) m_app.ensureMissionTable(i);
  }
  // A mission was read into a page: its terrain, and with it the page's tile set.
  void loadMissionTerrain(mission::MissionDocument& document) override {
    for (int i = 0; i < 2; ++i)
      if (m_app.page(i).document.get() == &document) m_app.loadPageTerrain(i);
  }

  // --- map colours: the editor's one table, records tied to documents ---
  void releaseMapColours(const mission::MissionDocument& document) override {
    m_app.mapColours().release(document);
  }
  bool readMapColourKey(mission::MissionDocument& document, std::string_view key,
                        std::string_view value) override {
    return m_app.mapColours().readKey(document, key, value);
  }
  void writeMapColourKeys(const mission::MissionDocument& document, std::string& out) override {
    m_app.mapColours().writeKeys(document, out);
  }
  void fillMapColourExtension(const mission::MissionDocument& document,
                              std::span<std::uint8_t, 28> extension) override {
    m_app.mapColours().fillExtension(document, extension);
  }

 private:
  // The page that owns `document`; nullptr for the spare documents.
  Page* pageOf(const mission::MissionDocument& document) {
    for (int i = 0; i < 2; ++i)
      if (m_app.page(i).document.get() == &document) return &m_app.page(i);
    return nullptr;
  }

  Application& m_app;
};

} // namespace

bool saveNameFits(const std::string& path) {
  std::string_view name = platform::fileNamePart(path);
  std::size_t length = name.size() + (name.find('.') == std::string_view::npos ? 4 : 0);
  return length < 32;
}

Application::Application() {
  for (Page& p : m_pages) p.document = std::make_unique<mission::MissionDocument>();
  m_clipboard = std::make_unique<mission::MissionDocument>();
  m_scratch = std::make_unique<mission::MissionDocument>();
  m_template = std::make_unique<mission::MissionDocument>();
  m_pageHooks = std::make_unique<PageServices>(*this);
  mission::setPageHooks(m_pageHooks.get());
  m_catalogs = std::make_unique<mission::GameCatalogs>();
  mission::setGameCatalogs(m_catalogs.get());
  m_terrain = std::make_unique<gamedata::Terrain>();
  m_terrainService = std::make_unique<mission::TerrainService>(*m_terrain);
  mission::setTerrain(m_terrainService.get());
  m_wacChecker = std::make_unique<tools::wac::Checker>(
      [this]() -> const mission::MissionDocument* { return &document(); });
  m_editing = std::make_unique<EditingState>();
  m_editing->tools = std::make_unique<MouseTools>(*this);
  installEditingCommands(*this);
  installInsertion(*this);
  // The events editor and the list editors.
  installEditorDialogs(*this);
  // Item Attributes and General Information.
  installAttributeDialogs(*this);
  // Weapon Loadouts, Briefing, Group Rotate, Numeric Move/Copy and Centre.
  installOtherDialogs(*this);
  // Search Items, Integrity Check, About and Global Replace.
  installSearchDialogs(*this);
  // The Tile Tool's panel, palette and tile codes.
  installTileToolCommands(*this);
}

MouseTools& Application::mouseTools() {
  return *m_editing->tools;
}

Application::~Application() {
  // The crash rescue must not reach pages that are gone.
  if (m_pageCopies) tools::removeCrashRescue(*m_pageCopies);
  // Nor may the next start-up in this process find this one's model source.
  if (m_registryModels && modelSource() == m_registryModels.get()) setModelSource(nullptr);
  if (&mission::pageHooks() == m_pageHooks.get()) mission::setPageHooks(nullptr);
  if (&mission::catalog() == &m_catalogs->items) mission::setCatalog(nullptr);
  if (&mission::gameCatalogs() == m_catalogs.get()) mission::setGameCatalogs(nullptr);
  if (&mission::terrain() == m_terrainService.get()) mission::setTerrain(nullptr);
  text::setEditorTable(nullptr);
}

bool Application::startup(std::string_view commandLine, MainWindowHost& host) {
  m_host = &host;
  // 1. Graphics library.
  m_graphics.initialise();
  // 2. Start values.
  for (Page& p : m_pages) {
    p.modified = false;
    p.insertList.clear();
  }
  // 3. Command line, first pass.
  m_commandLine = std::string(commandLine);
  m_options = parseStartupOptions(commandLine);
  // 4. Memory pool, sine table, file manager and the game archives.
  gamedata::setupMemoryPools(kMemoryPoolBytes);
  platform::sineTable();
  if (!gamedata::mountStartupArchives(m_options.expansionArchivePath))
    platform::showMessage("Warning: Unable to find any PFF files");
  // The models of the pages' items come from the game's model registry unless
  // a source was installed before (tests put their own).
  if (!modelSource()) {
    m_registryModels =
        std::make_unique<RegistryModels>(m_catalogs->items, gamedata::modelRegistry());
    setModelSource(m_registryModels.get());
  }
  // The map draws the registry's models (the catalog's model caches name them).
  if (!m_mapModels) {
    m_registryMapModels = std::make_unique<mapview::RegistryMapModels>(gamedata::modelRegistry());
    m_mapModels = m_registryMapModels.get();
  }
  // 5. The editor's text table.
  m_editorTable = text::loadTable("kavtext.bin");
  if (!m_editorTable) platform::showMessage("Warning: Unable to load file kav bin file");
  text::setEditorTable(m_editorTable.get());
  // 6. The game's text table.
  m_gameTable = text::loadTable("gametext.bin");
  if (!m_gameTable) platform::showMessage("Warning: Unable to load file game bin file");
  // 7. The rulers of both insert lists.
  for (Page& p : m_pages) {
    p.insertList.push_back(ruler("1RULER", 65536));
    p.insertList.push_back(ruler("2RULER", 655360));
    p.insertList.push_back(ruler("3RULER", 6553600));
  }
  // 8. The main window.
  createMainWindow();
  if (m_exitCode != 0) return false;
  // 9. Command line, second pass: the mission to open.
  if (auto mission = missionFromCommandLine(m_commandLine)) {
    const bool read = readMissionFile(*this, 0, *mission);
    // Its models too, so that it looks as it would after Open.
    missionReplaced(0, read);
    if (read) updateTitle();
  }
  // 10. The preferences. The record starts from the view as it stands, so a
  // setting the file does not hold keeps its start value rather than turning
  // into 0 (every filter off).
  m_prefs = Preferences{};
  capturePreferences(*this, m_prefs);
  int showSounds = m_showSounds ? 1 : 0;
  if (readPreferences(m_prefs, kPreferencesFile, showSounds)) {
    m_showSounds = showSounds != 0;
    applyPreferences(*this, m_prefs);
  }
  // 11. The sound-name tables. A mission opened from the command line already
  // has its sound bank, so its page is filled from it rather than left empty.
  for (int index = 0; index < 2; ++index) rebuildSoundNames(index);
  // 12. The particle-effect names of every *.ptl file.
  gamedata::loadParticleEffects(gamedata::particleEffects());
  // 13. Show everything.
  redraw();
  m_host->repaintPanels();
  m_started = true;
  return true;
}

void Application::createMainWindow() {
  // 1. Both pages empty; page 2 is current while it is reset.
  resetPage(0);
  m_view.currentPage = 1;
  resetPage(1);
  m_view.currentPage = 0;
  // 2. View state (and the Insert Item dialog's remembered choices).
  m_view = mapview::ViewState{};
  m_editing->insertSettings = InsertSettings{};
  m_editing->numericMove = dialogs::NumericMoveMemory{};
  // 3-6. Window, menu and main controls; the title without a file name.
  WindowMetrics metrics = m_host->createMainWindow();
  m_unit = metrics.unit;
  m_active = true;
  m_host->setControlText(kGridSizeLabel, gridSizeLabel());
  updateTitle();
  // 7. Panels.
  PanelLayout layout = computePanelLayout(metrics.clientRight, metrics.clientBottom, m_unit);
  m_host->createPanels(layout);
  // 8. The importers' File menu entries (the binary-mission import at
  // position 2), then the autosave timer, its entry at position 3 and the
  // crash rescue; the auxiliary tools attach after them.
  addImportMenuCommands();
  attachAutosave();
  attachAiLink();
  // 9-10. Context menus and check marks.
  m_host->loadContextMenus();
  refreshMenuChecks();
  // 11. The 3D view over the map area.
  m_view3D = attach3DView(*this);
  m_host->create3DView(layout.view3d);
  // 12. The map bitmap.
  createMapBitmap(m_host->mapClientSize());
  // 13. The item catalog; without it the editor goes on with an empty one.
  if (!m_catalogs->items.load())
    platform::showMessage(text::displayText("Dialog Message", "CANT_LOAD_ITEMS_DEF"));
  mission::setCatalog(&m_catalogs->items);
  // 14. The z-buffer; without it the editor cannot run.
  if (!allocateZBuffer()) {
    platform::showMessage("Error: Unable to allocate memory for the z-buffer!");
    m_exitCode = 1;
    return;
  }
  // 15. The map renderer's target.
  attachMapTarget();
  // 16. The weapon catalog (a missing weapon.def leaves only "None").
  m_catalogs->weapons.load(m_gameTable.get());
}

void Application::createMapBitmap(Size window) {
  m_map.width = mapBufferWidth(std::max(window.width, 0));
  m_map.height = std::max(window.height, 0);
  const std::uint64_t pixels = static_cast<std::uint64_t>(m_map.width) * m_map.height;
  if (pixels <= kMaxMapPixels) m_map.pixels.reset(new (std::nothrow) std::uint32_t[pixels]());
  if (!m_map.pixels) platform::showMessage(text::displayText("Dialog Message", "CANT_CREATE_DIB"));
}

bool Application::allocateZBuffer() {
  const std::uint64_t pixels = static_cast<std::uint64_t>(m_map.width) * m_map.height;
  if (pixels <= kMaxMapPixels) m_map.zbuffer.reset(new (std::nothrow) std::uint32_t[pixels]());
  return m_map.zbuffer != nullptr;
}

void Application::resetPage(int index) {
  page(index).selection.clear();
  // The records name items of the mission that goes.
  page(index).history.clear();
  // The current page's reset loads its default mission table through the hooks.
  page(index).document->reset(index == m_view.currentPage ? mission::PageRole::Current
                                                          : mission::PageRole::Other);
  page(index).selection.clear();
}

bool Application::loadPageTerrain(int index, const gamedata::TerrainProgressFn& progress) {
  const bool loaded = gamedata::loadTerrain(
      *m_terrain, mission::textOf(page(index).document->general.terrain), progress);
  loadTileStrip(*this, index);
  return loaded;
}

void Application::ensureMissionTable(int index) {
  Page& p = page(index);
  if (p.missionTable) return;
  p.missionTable = text::loadDefaultMissionTable();
  if (!p.missionTable && !m_missionTableWarned) {
    m_missionTableWarned = true;
    platform::showMessage("Warning: Unable to load default waypoint bin file");
  }
}

void Application::reloadMissionTable(int index) {
  Page& p = page(index);
  p.missionTable.reset();
  p.missionTable = text::loadMissionTable(p.document->general.path);
}

void Application::rebuildSoundNames(int index) {
  Page& p = page(index);
  p.soundNames.reset();
  p.soundNames = text::loadSoundNames(p.document->general.path);
}

bool Application::requestClose() {
  if (!savePrompt()) return false;
  platform::host().stopTimer(kAutosaveTimerId);
  if (m_host) m_host->destroyWindow();
  return true;
}

int Application::shutdown() {
  // 1. The map bitmap and the z-buffer.
  m_mapTarget.detach();
  m_map.pixels.reset();
  m_map.zbuffer.reset();
  // 2. Command histories join here. 3. The tile managers.
  for (Page& p : m_pages) p.tiles.reset();
  // 4. The view settings into the preferences, written; a file that cannot be
  // written is not reported.
  capturePreferences(*this, m_prefs);
  writePreferences(m_prefs, kPreferencesFile, m_showSounds ? 1 : 0);
  // 5. The sound-name tables (and the mission tables with them).
  for (Page& p : m_pages) {
    p.soundNames.reset();
    p.missionTable.reset();
  }
  // 6. The archives, and the catalogs and models read from them.
  if (m_registryModels && modelSource() == m_registryModels.get()) setModelSource(nullptr);
  m_registryModels.reset();
  if (m_registryMapModels && m_mapModels == m_registryMapModels.get()) m_mapModels = nullptr;
  m_registryMapModels.reset();
  gamedata::modelRegistry().clear();
  gamedata::unmountAll();
  m_catalogs->items.clear();
  m_catalogs->weapons.clear();
  text::setEditorTable(nullptr);
  m_editorTable.reset();
  m_gameTable.reset();
  m_graphics.release();
  return 0;
}

std::string Application::title() const {
  std::string product = text::displayText("Dialog Message", "MISSION_DESIGN");
  const char* path = m_pages[static_cast<std::size_t>(m_view.currentPage)].document->general.path;
  if (path[0] == '\0')
    return text::displayFormat("Dialog Message", "KAV_TITLE", {product, kVersionText});
  return text::displayFormat("Dialog Message", "KAV_TITLE_PLUS_FNAME",
                             {product, kVersionText, path});
}

void Application::updateTitle() {
  if (m_host) m_host->setTitle(title());
}

bool Application::savePrompt() {
  Page& p = currentPage();
  if (!p.modified) return true;
  std::string question =
      text::displayFormat("Dialog Message", "LIKETOSAVE-S", {p.document->general.path});
  std::string caption = text::displayText("Dialog Message", "NOTICE");
  switch (platform::ask(question, caption, platform::Buttons::YesNoCancel)) {
  case platform::Answer::Yes:
    if (!saveAs()) return false;
    p.modified = false;
    return true;
  case platform::Answer::No: return true;
  default: return false;
  }
}

bool Application::saveAs() {
  Page& p = currentPage();
  platform::FilePromptRequest request;
  request.save = true;
  request.startName = p.document->general.path;
  request.filterDescription = text::displayText("File I/O", "TQ_IN_FILTER_DES");
  request.filterPattern = text::displayText("File I/O", "TQ_IN_FILTER_EXT");
  request.defaultExtension = text::displayText("File I/O", "DEF_EXT");
  for (;;) {
    auto chosen = platform::host().filePrompt(request);
    if (!chosen) return false;
    if (!saveNameFits(*chosen)) {
      std::string message = text::displayText("Dialog Message", "ERROR_NAMETOOLONG");
      std::string caption = text::displayText("Dialog Message", "ERROR");
      platform::showMessage(message, caption);
      continue;
    }
    // The page stays modified unless the mission really was written.
    if (!writeMissionFile(*this, m_view.currentPage, *chosen)) return false;
    p.modified = false;
    mission::storeMissionPath(*p.document, *chosen);
    putRecent(*chosen);
    updateTitle();
    return true;
  }
}

void Application::switchPage(int index) {
  if (index == m_view.currentPage || index < 0 || index > 1) return;
  m_view.currentPage = index;
  if (m_host) {
    m_host->setControlChecked(kPage1Button, index == 0);
    m_host->setControlChecked(kPage2Button, index == 1);
  }
  refreshMenuChecks();
  updateTitle();
  if (m_host) m_host->showPageTileList(index);
  alignWithTilerMode();
  redraw();
  if (m_host) m_host->repaintPanels();
}

bool Application::tilerMode() const {
  const Page& p = m_pages[static_cast<std::size_t>(m_view.currentPage)];
  return p.tiles && m_host && m_host->currentTab() == kTileTab;
}

void Application::alignWithTilerMode() {
  Page& p = currentPage();
  if (m_host)
    m_host->setTabCaption(kTileTab, p.tiles ? std::string("Tiler")
                                            : text::displayText("Kav Selection", "BLOCK"));
  const bool tiler = tilerMode();
  if (m_host) m_host->showTileTool(tiler);
  // A page without tiles has no Tiler mode to follow: its selection stays.
  if (!p.tiles) return;
  const auto items = p.document->liveItems();
  std::erase_if(p.selection, [&](int index) {
    return index < 0 || static_cast<std::size_t>(index) >= items.size() ||
           items[static_cast<std::size_t>(index)].isMapTile() != tiler;
  });
}

void Application::deselectMapTiles() {
  Page& p = currentPage();
  const auto items = p.document->liveItems();
  std::erase_if(p.selection, [&](int index) {
    return index < 0 || static_cast<std::size_t>(index) >= items.size() ||
           items[static_cast<std::size_t>(index)].isMapTile();
  });
}

void Application::missionReplaced(int index, bool loadModels) {
  page(index).selection.clear();
  // The records name items of the mission that went.
  page(index).history.clear();
  if (index == m_view.currentPage) refreshUndoMenu(*this);
  if (loadModels) loadPageModels(*this, index);
}

void Application::refreshMenuChecks() {
  if (!m_host) return;
  m_host->setMenuChecked(cmd::InsertMode, m_view.insertMode != 0);
  m_host->setMenuChecked(cmd::DepthPixelMode, m_view.depthPixelMode != 0);
  m_host->setMenuChecked(cmd::TileTool, m_host->tilePaletteShown());
  m_host->setMenuChecked(cmd::ToggleGridVisible, m_view.gridVisible != 0);
  m_host->setMenuChecked(cmd::MapMode0, m_view.mapMode == 0);
  m_host->setMenuChecked(cmd::MapMode1, m_view.mapMode == 1);
  m_host->setMenuChecked(cmd::MapMode2, m_view.mapMode == 2);
  m_host->setMenuChecked(cmd::MapMode3, m_view.mapMode == 3);
  m_host->setMenuChecked(cmd::ViewByType, m_view.viewBy == 0);
  m_host->setMenuChecked(cmd::ViewBySide, m_view.viewBy == 1);
  m_host->setMenuChecked(cmd::ViewByLayer, m_view.viewBy == 2);
  m_host->setMenuChecked(cmd::ShowSounds, m_showSounds);
  refreshUndoMenu(*this);
}

void Application::redraw() {
  mapview::renderMap(m_mapTarget, mapScene());
  if (m_host) m_host->presentMap();
  // The 3D view shows the same items.
  if (m_view3D) m_view3D->view().redraw();
}

mapview::MapScene Application::mapScene() {
  Page& p = currentPage();
  mapview::MapScene scene;
  scene.view = &m_view;
  scene.document = p.document.get();
  scene.terrain = m_terrain.get();
  scene.tiles = p.tiles.get();
  scene.catalog = &m_catalogs->items;
  scene.models = m_mapModels;
  scene.selection = p.selection;
  scene.preview = m_dragPreview ? &*m_dragPreview : nullptr;
  scene.showSounds = m_showSounds;
  scene.showCollision = m_showCollision;
  return scene;
}

void Application::attachMapTarget() {
  m_mapTarget.attach(m_map.pixels.get(), m_map.width, m_map.height, m_map.width,
                     m_map.zbuffer.get());
}

bool Application::resizeMapBuffer(Size window) {
  const int width = mapBufferWidth(std::max(window.width, 0));
  const int height = std::max(window.height, 0);
  if (m_map.pixels && width == m_map.width && height == m_map.height) return true;
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  if (pixels == 0 || pixels > kMaxMapPixels) return false;
  std::unique_ptr<std::uint32_t[]> buffer(new (std::nothrow) std::uint32_t[pixels]());
  std::unique_ptr<std::uint32_t[]> depth(new (std::nothrow) std::uint32_t[pixels]());
  if (!buffer || !depth) return false;
  m_map.width = width;
  m_map.height = height;
  m_map.pixels = std::move(buffer);
  m_map.zbuffer = std::move(depth);
  attachMapTarget();
  redraw();
  return true;
}

std::string Application::gridSizeLabel() const {
  const int g = m_view.gridSize;
  if (g < 256) return text::displayFormat("Kav Window Text", "TQ_GRID_SIZE_CM", {g * 0.390625});
  return text::displayFormat("Kav Window Text", "TQ_GRID_SIZE_M", {g / 256});
}

} // namespace kav::shell
