#include "kavtool/mission_session.h"

#include "gamedata/file_manager.h"

namespace kav::tool {

// The tile manager's capacity: a mission never holds more placed tiles.
constexpr int kMaxPlacedTiles = 32000;

void ToolPageHooks::loadMissionTerrain(mission::MissionDocument& document) {
  gamedata::loadTerrain(m_terrain, mission::textOf(document.general.terrain));
}

int ToolPageHooks::placeTile(int, std::int32_t, std::int32_t, int, int) {
  return m_placed < kMaxPlacedTiles ? m_placed++ : -1;
}

MissionSession::Mount::Mount() {
  gamedata::mountStartupArchives("");
}
MissionSession::Mount::~Mount() {
  gamedata::unmountAll();
}

MissionSession::MissionSession(Context& ctx)
    : m_platform(ctx.err), m_scope(m_platform), m_texts(text::loadTable("kavtext.bin")),
      m_gameTexts(text::loadTable("gametext.bin")), m_terrainService(m_terrain), m_hooks(m_terrain),
      m_services(&m_catalogs.items, &m_terrainService, &m_hooks) {
  text::setEditorTable(m_texts.get());
  // A game directory without catalogs still reads missions; the items then
  // have no class and are written with the names the file gave them.
  m_catalogs.items.load();
  m_catalogs.weapons.load(m_gameTexts.get());
  mission::setGameCatalogs(&m_catalogs);
  document = std::make_unique<mission::MissionDocument>();
}

MissionSession::~MissionSession() {
  mission::setGameCatalogs(nullptr);
  text::setEditorTable(nullptr);
}

} // namespace kav::tool
