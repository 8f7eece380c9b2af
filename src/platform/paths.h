#pragma once
// File-name helpers shared by every derived file name (preferences, script, BMS,
// BIN, tile and thumbnail names).

#include <string>
#include <string_view>

namespace kav::platform {

// Replaces everything after the last "." of the last path component by `ext`, or
// appends "." and `ext` when that component has none. Both "\" and "/" separate
// components, since paths come from game data as well as from this machine.
std::string setExtension(std::string_view path, std::string_view ext);

// The last path component (after the last "\" or "/").
std::string_view fileNamePart(std::string_view path);

// Game data and command lines use backslashes; this machine uses slashes.
std::string toNativeSeparators(std::string_view path);

} // namespace kav::platform
