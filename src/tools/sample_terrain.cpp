#include "tools/sample_game.h"

namespace kav::tools {

// The sample terrains, their maps, the tile strip and the environments join here.
bool addSampleTerrain(SampleGame&, std::string*) {
  return true;
}

} // namespace kav::tools
