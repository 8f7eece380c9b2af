#pragma once
// The file manager over loose files and the mounted game archives.
// (Start-up's part of it; the archive reader fills in the rest.)

#include <string_view>

namespace kav::gamedata {

// Resets the file manager and mounts the start-up archives (the expansion
// archive given by its path, when not empty). False when no archive was found.
bool mountStartupArchives(std::string_view expansionArchivePath);

// Unmounts and clears every archive slot.
void unmountAll();

} // namespace kav::gamedata
