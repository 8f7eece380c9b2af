#pragma once
// What a kavtool command that reads a mission needs of the game directory, as
// the editor has it: messages on stderr, the archives, the editor's and the
// game's texts, the item and weapon catalogs, the terrain, and the services
// the mission reader calls. One session per command.

#include <cstdint>
#include <memory>

#include "gamedata/maptile.h"
#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"
#include "gamedata/terrain.h"
#include "kavtool/tool.h"
#include "mapview/registry_models.h"
#include "mission/catalogs.h"
#include "mission/document.h"
#include "mission/terrain_service.h"
#include "platform/console_platform.h"
#include "text/textbin.h"
#include "tools/map_colours.h"

namespace kav::tool {

// kavtool has no pages: a mission's terrain is loaded for its ground heights,
// its tiles are kept as placed-tile records and its map colours in a table of
// their own (so that a mission keeps both through a resave, and an export
// writes them), everything else does nothing.
class ToolPageHooks : public mission::PageHooks {
 public:
  explicit ToolPageHooks(gamedata::Terrain& terrain) : m_terrain(terrain) {}
  void loadMissionTerrain(mission::MissionDocument& document) override;
  // As the editor's tile manager: a picture a record cannot name is refused,
  // and so is a tile beyond the table's capacity.
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override;
  bool removePlacedTile(mission::MissionDocument&, int record) override;
  // The map colours are kept as the editor keeps them, so that a resave and an
  // export carry them.
  void releaseMapColours(const mission::MissionDocument& document) override;
  bool readMapColourKey(mission::MissionDocument& document, std::string_view key,
                        std::string_view value) override;
  void writeMapColourKeys(const mission::MissionDocument& document, std::string& out) override;
  void fillMapColourExtension(const mission::MissionDocument& document,
                              std::span<std::uint8_t, 28> extension) override;

  gamedata::TileManager tiles; // the mission's placed tiles, without pictures
  tools::MapColourTable mapColours;

 private:
  gamedata::Terrain& m_terrain;
};

class MissionSession {
 public:
  explicit MissionSession(Context& ctx);
  ~MissionSession();
  MissionSession(const MissionSession&) = delete;
  MissionSession& operator=(const MissionSession&) = delete;

  std::unique_ptr<mission::MissionDocument> document;
  // The placed tiles of the mission read into `document`.
  gamedata::TileManager& tiles() { return m_hooks.tiles; }
  // The catalogs and terrain of the game directory (the terrain is the one the
  // mission last read names).
  const mission::GameCatalogs& catalogs() const { return m_catalogs; }
  const gamedata::Terrain& terrain() const { return m_terrain; }
  // Loads the pictures of the tile strip of the mission read into `document`,
  // as the editor does when it opens a mission; false when the strip cannot be
  // read (the tiles then stay without pictures).
  bool loadTilePictures();
  // Loads the models the items of `document` need, as the editor does after
  // opening a mission (logged to the game directory's 3di_log.txt), and gives
  // the map's view of them. Models that cannot be loaded are drawn as the
  // editor draws them (a cross).
  const mapview::MapModelSource& loadModels();
  // The session's models (the game directory's, logged to its 3di_log.txt).
  gamedata::ModelRegistry& models() { return m_models; }

 private:
  platform::ConsolePlatform m_platform;
  platform::ScopedPlatform m_scope;
  // The archives of the working directory, for the session's lifetime.
  struct Mount {
    Mount();
    ~Mount();
  } m_mount;
  text::TextTablePtr m_texts;
  text::TextTablePtr m_gameTexts;
  mission::GameCatalogs m_catalogs;
  gamedata::Terrain m_terrain;
  mission::TerrainService m_terrainService;
  ToolPageHooks m_hooks;
  mission::ScopedServices m_services;
  gamedata::ModelLog m_modelLog;
  gamedata::ModelRegistry m_models{&m_modelLog};
  mapview::RegistryMapModels m_mapModels{m_models};
};

} // namespace kav::tool
