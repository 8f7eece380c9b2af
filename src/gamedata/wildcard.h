#pragma once
// Name patterns. The game's rules: "*" any run of characters (also none), "+"
// a run of at least one, "?" any one character, "#" one decimal digit, "@" one
// letter A-Z or a-z; anything else matches itself without regard to case. The
// pattern must match the whole name.

#include <string_view>

namespace kav::gamedata {

bool wildcardMatch(std::string_view pattern, std::string_view name);

// The directory listing's rules: only "*" and "?" are special, case does not
// matter, and "*.*" matches every name (with or without a dot).
bool directoryPatternMatch(std::string_view pattern, std::string_view name);

} // namespace kav::gamedata
