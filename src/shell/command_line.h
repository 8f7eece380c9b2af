#pragma once
// The two passes over the editor's command line.

#include <optional>
#include <string>
#include <string_view>

namespace kav::shell {

// Set once from the command line; read-only afterwards.
struct StartupOptions {
  std::string expansionName;        // empty, or the name given with /MOD or /EXP
  std::string expansionArchivePath; // "expansion\NAME\NAME.pff" when a name was given
  bool showAll = false;             // /SHOWALL: hidden catalog entries are offered too
  bool aiLink = false;              // /AILINK: the AI Link is switched on at start-up
};

// First pass: /SHOWALL, /AILINK and /MOD or /EXP, on an upper-case copy of the line.
StartupOptions parseStartupOptions(std::string_view commandLine);

// Second pass: the mission named by /mission, as "NAME.mis" (lower case), or
// nothing when the line names none.
std::optional<std::string> missionFromCommandLine(std::string_view commandLine);

} // namespace kav::shell
