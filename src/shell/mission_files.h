#pragma once
// The shell's entry to the mission formats: reading a MIS file into a page and
// writing a page's mission. Both report their own errors to the user.

#include <string>

namespace kav::shell {

class Application;

// Reads the mission at `path` into page `index`; false when it could not be read.
bool readMissionFile(Application& app, int index, const std::string& path);
// Writes page `index`'s mission to `path`; false when nothing was written.
bool writeMissionFile(Application& app, int index, const std::string& path);

} // namespace kav::shell
