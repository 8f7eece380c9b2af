#include "tools/sample_game.h"

namespace kav::tools {

// The sample items.def and weapon.def join here.
bool addSampleCatalogs(SampleGame&, std::string*) {
  return true;
}

} // namespace kav::tools
