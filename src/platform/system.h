#pragma once
// Operating-system services shared by every Platform implementation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kav::platform {

std::uint64_t monotonicMs();

// Starts a program with posix_spawnp (no shell is involved, so arguments are
// never interpreted). When waiting, true only for a normal exit.
bool spawnProgram(const ProgramRequest& request);

// The executable a program name stands for: a name holding a "/" is taken as it
// stands; any other is looked for in the directories of $PATH, in order (empty
// entries, which would mean the working directory, are skipped). Nothing when
// no executable regular file is found.
std::optional<std::string> findInPath(std::string_view name);

// The per-user settings store: one "key=value" line per setting in
// $XDG_CONFIG_HOME/kav/settings.conf (or ~/.config/kav/settings.conf), written
// through a temporary file so that a crash never leaves it half written.
class SettingsFile {
 public:
  explicit SettingsFile(std::string path);
  static std::string defaultPath();

  std::optional<std::string> read(std::string_view key) const;
  bool write(std::string_view key, std::string_view value);
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

} // namespace kav::platform
