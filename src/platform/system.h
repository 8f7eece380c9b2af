#pragma once
// Operating-system services shared by every Platform implementation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The text of an INI file as the settings store keeps it: "[section]" lines,
// "name=value" lines below them, and every other line (comments, blank lines,
// anything not understood) kept as it stands. Sections and names are compared
// without regard to ASCII case, like the registry's keys and values.
class IniText {
 public:
  explicit IniText(std::string_view text = {});

  // The value of `name` in `section` (blanks and CRs around it removed); the first one
  // when the file holds it twice.
  std::optional<std::string> get(std::string_view section, std::string_view name) const;
  // Sets the value, in place when the name is there, else at the end of the
  // section, else in a new section at the end. False (nothing changed) when a
  // part cannot be stored on one line: a line break or NUL anywhere, a "]" in
  // the section, a "=" in the name, or an empty section or name.
  bool set(std::string_view section, std::string_view name, std::string_view value);
  // The whole file, one "\n" after every line.
  std::string text() const;

 private:
  std::vector<std::string> m_lines;
};

// The per-user settings store: an INI file, $XDG_CONFIG_HOME/kav/settings.ini
// (or ~/.config/kav/settings.ini). A key "Software/ZEL/Kavpro/Autosave" is the
// value "Autosave" of the section "[Software/ZEL/Kavpro]". Writes go through a
// temporary file that replaces the old one only when complete, and keep every
// other line of the file; a file that exists but cannot be read is never
// written over (its other settings would be lost).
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
