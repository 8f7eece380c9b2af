#include "gamedata/file_manager.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kav::gamedata {

// Until the archive reader lands, only loose files on disk are found.

bool mountStartupArchives(std::string_view) {
  for (const char* name : {"language.pff", "localres.pff", "resource.pff", "kav.pff"})
    if (std::filesystem::exists(name)) return true;
  return false;
}

void unmountAll() {}

bool fileExists(std::string_view name) { return std::filesystem::exists(std::string(name)); }

std::optional<std::vector<std::uint8_t>> loadFile(std::string_view name) {
  std::ifstream in(std::string(name), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace kav::gamedata
