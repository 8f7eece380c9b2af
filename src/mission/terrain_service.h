#pragma once
// The document's terrain service over the loaded terrain: the ground height
// that heights-to-absolute/relative, placement and the panels use, and the
// environment of a reset page. Install it with mission::setTerrain (the
// editor's Application does; kavtool and tests install their own).

#include "gamedata/terrain.h"
#include "mission/services.h"

namespace kav::mission {

class TerrainService : public TerrainSource {
 public:
  explicit TerrainService(const gamedata::Terrain& terrain) : m_terrain(terrain) {}

  // Both pages share the one loaded terrain, so the document does not matter.
  std::int32_t groundHeight(const MissionDocument& document, std::int32_t x,
                            std::int32_t y) const override;
  // The first name the file search for "*.env" yields, or "".
  std::string firstEnvironmentFile() override;
  // Reads the environment named by the document's sunset and stores its
  // display name (empty when the file cannot be read).
  void loadEnvironment(MissionDocument& document) override;

 private:
  const gamedata::Terrain& m_terrain;
};

} // namespace kav::mission
