#include "gamedata/file_manager.h"

#include <filesystem>

namespace kav::gamedata {

bool mountStartupArchives(std::string_view) {
  for (const char* name : {"language.pff", "localres.pff", "resource.pff", "kav.pff"})
    if (std::filesystem::exists(name)) return true;
  return false;
}

void unmountAll() {}

} // namespace kav::gamedata
