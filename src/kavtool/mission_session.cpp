/*
 * Holds what one mission-reading command needs for its lifetime. The constructor loads the editor
 * and game text tables and the item and weapon catalogs, then sets the editor table and catalogs
 * as process-wide settings; the destructor clears them again. ToolPageHooks passes the mission
 * reader's page calls on to its tile manager, its map colour table and the shared terrain. After a
 * mission is read into document, loadTilePictures and loadModels fetch its tile strip and its item
 * models.
 */
#include "kavtool/mission_session.h"

#include "gamedata/file_manager.h"
#include "mission/document_models.h"
#include "shell/tile_tool.h"

namespace kav::tool {

void ToolPageHooks::loadMissionTerrain(mission::MissionDocument& document) {
  // Reloads the terrain that MissionSession::terrain returns, by the name in the mission's general
  // section.
  gamedata::loadTerrain(m_terrain, mission::textOf(document.general.terrain));
}

int ToolPageHooks::placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) {
  return tiles.addTile(picture, x, y, code, layer);
}

bool ToolPageHooks::removePlacedTile(mission::MissionDocument&, int record) {
  return tiles.deleteTile(record);
}

void ToolPageHooks::releaseMapColours(const mission::MissionDocument& document) {
  mapColours.release(document);
}

bool ToolPageHooks::readMapColourKey(mission::MissionDocument& document, std::string_view key,
                                     std::string_view value) {
  return mapColours.readKey(document, key, value);
}

void ToolPageHooks::writeMapColourKeys(const mission::MissionDocument& document,
                                       std::string& out) {
  mapColours.writeKeys(document, out);
}

void ToolPageHooks::fillMapColourExtension(const mission::MissionDocument& document,
                                           std::span<std::uint8_t, 28> extension) {
  mapColours.fillExtension(document, extension);
}

MissionSession::Mount::Mount() {
  // Called with an empty path; unmountAll in the destructor undoes it when the session ends.
  gamedata::mountStartupArchives("");
}
MissionSession::Mount::~Mount() {
  gamedata::unmountAll();
}

// Members are built in declaration order. m_terrainService and m_hooks keep references to
// m_terrain, and m_services keeps pointers to members declared before it, so each already exists
// when it is referenced.
MissionSession::MissionSession(Context& ctx)
    : m_platform(ctx.err), m_scope(m_platform), m_texts(text::loadTable("kavtext.bin")),
      m_gameTexts(text::loadTable("gametext.bin")), m_terrainService(m_terrain), m_hooks(m_terrain),
      m_services(&m_catalogs.items, &m_terrainService, &m_hooks) {
  text::setEditorTable(m_texts.get());
  // A game directory without catalogs still reads missions; the items then
  // have no class and are written with the names the file gave them.
  m_catalogs.items.load();
  // The weapons are read with the game texts, so m_gameTexts must be loaded first.
  m_catalogs.weapons.load(m_gameTexts.get());
  mission::setGameCatalogs(&m_catalogs);
  document = std::make_unique<mission::MissionDocument>();
}

bool MissionSession::loadTilePictures() {
  const std::string strip = shell::tileStripFileOf(document->general);
  // An empty strip name fails without touching the tiles; otherwise the result is whatever
  // reloading the manager's pictures returns.
  return !strip.empty() && m_hooks.tiles.reload(strip);
}

const mapview::MapModelSource& MissionSession::loadModels() {
  // Fills m_models, which m_mapModels wraps, so the returned view answers for this document's
  // items.
  mission::loadDocumentModels(*document, m_catalogs.items, m_models);
  return m_mapModels;
}

MissionSession::~MissionSession() {
  // Cleared so that no global still points at this session's catalogs or text table after it is
  // gone.
  mission::setGameCatalogs(nullptr);
  text::setEditorTable(nullptr);
}

} // namespace kav::tool
