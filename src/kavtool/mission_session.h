#pragma once
// What a kavtool command that reads a mission needs of the game directory, as
// the editor has it: messages on stderr, the archives, the editor's and the
// game's texts, the item and weapon catalogs, the terrain, and the services
// the mission reader calls. One session per command.

#include <cstdint>
#include <memory>

#include "gamedata/terrain.h"
#include "kavtool/tool.h"
#include "mission/catalogs.h"
#include "mission/document.h"
#include "mission/terrain_service.h"
#include "platform/console_platform.h"
#include "text/textbin.h"

namespace kav::tool {

// kavtool has no pages: a mission's terrain is loaded for its ground heights,
// its tiles are only counted (so that a mission keeps its map tiles through a
// resave), everything else does nothing.
class ToolPageHooks : public mission::PageHooks {
 public:
  explicit ToolPageHooks(gamedata::Terrain& terrain) : m_terrain(terrain) {}
  void loadMissionTerrain(mission::MissionDocument& document) override;
  int placeTile(int, std::int32_t, std::int32_t, int, int) override;

 private:
  gamedata::Terrain& m_terrain;
  int m_placed = 0;
};

class MissionSession {
 public:
  explicit MissionSession(Context& ctx);
  ~MissionSession();
  MissionSession(const MissionSession&) = delete;
  MissionSession& operator=(const MissionSession&) = delete;

  std::unique_ptr<mission::MissionDocument> document;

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
};

} // namespace kav::tool
