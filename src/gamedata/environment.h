#pragma once
// The one key the editor takes from an environment file (`.env`): the display
// name of the environment, the first value of its "enviro_name" line.

#include <optional>
#include <string>
#include <string_view>

namespace kav::gamedata {

// Reads the environment `name` (the extension forced to "env"; scrambled files
// are read with the game's key). The name, "" when the file has no
// "enviro_name" line, nothing when the file cannot be read.
std::optional<std::string> readEnvironmentName(std::string_view name);

} // namespace kav::gamedata
