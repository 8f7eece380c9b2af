#pragma once
// The file manager over loose files and the mounted game archives: the façade
// every reader uses to find game files. Names are game names (backslashes and
// any case work); loose files on disk are searched before the archives.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kav::gamedata {

// Resets the file manager and mounts the start-up archives (the expansion
// archive given by its path, when not empty). False when no archive was found.
bool mountStartupArchives(std::string_view expansionArchivePath);

// Unmounts and clears every archive slot.
void unmountAll();

// True when the file exists on disk or in a mounted archive.
bool fileExists(std::string_view name);

// The whole file (descrambled and unwrapped as the archive stores it), or
// nothing when it is not found.
std::optional<std::vector<std::uint8_t>> loadFile(std::string_view name);

} // namespace kav::gamedata
