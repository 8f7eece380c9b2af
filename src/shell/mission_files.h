#pragma once
// The shell's entry to the mission formats: reading a MIS file into a page,
// writing a page's mission, and exporting it as a binary mission. Each reports
// its own errors to the user.

#include <string>

#include "mission/mis_format.h"

namespace kav::shell {

class Application;

// Reads the mission at `path` into page `index` (the view keys go to the map
// view, the page's mission text table follows the mission); false when it could
// not be read.
bool readMissionFile(Application& app, int index, const std::string& path);
// Writes page `index`'s mission to `path` with the current map view; false when
// nothing was written (the old file, if any, is untouched).
bool writeMissionFile(Application& app, int index, const std::string& path);
// Exports page `index` as a binary mission to `path`; false when nothing was
// exported.
bool exportMissionBinary(Application& app, int index, const std::string& path, bool withStats);

// The map view as the mission file carries it, and back (a zoom outside what
// the map can show is brought into its range).
mission::MisView misView(const Application& app);
void applyMisView(Application& app, const mission::MisView& view);

} // namespace kav::shell
