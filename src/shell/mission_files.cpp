#include "shell/mission_files.h"

namespace kav::shell {

// The MIS reader and writer plug in here; until then no mission can be read or
// written, and callers take their failure paths.
bool readMissionFile(Application&, int, const std::string&) {
  return false;
}
bool writeMissionFile(Application&, int, const std::string&) {
  return false;
}

} // namespace kav::shell
