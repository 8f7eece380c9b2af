/*
 * Adapts the loaded gamedata terrain and the file manager to the document's terrain interface.
 * Heights come from the one shared terrain whatever the document, and the environment display name
 * is read from the file that the document's sunset names.
 */
#include "mission/terrain_service.h"

#include "gamedata/environment.h"
#include "gamedata/file_manager.h"
#include "mission/document.h"

namespace kav::mission {

std::int32_t TerrainService::groundHeight(const MissionDocument&, std::int32_t x,
                                          std::int32_t y) const {
  return m_terrain.groundHeight(x, y);
}

std::string TerrainService::firstEnvironmentFile() {
  auto names = gamedata::fileManager().list("*.env");
  if (!names || names->empty()) return {};
  return names->front();
}

void TerrainService::loadEnvironment(MissionDocument& document) {
  auto name = gamedata::readEnvironmentName(textOf(document.general.sunset));
  setText(document.general.environment_name, name.value_or(std::string()));
}

} // namespace kav::mission
