// The preferences reader on arbitrary file bytes (plain and scrambled): it must
// stay within the bytes, keep every recent path within the list's limit, and
// what it read must come back unchanged once written and read again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/preferences.h"

using namespace kav::shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Preferences prefs;
  int showSounds = 1;
  std::vector<std::uint8_t> bytes(data, data + size);
  readPreferencesBytes(prefs, bytes, showSounds);
  for (const auto& path : prefs.recent)
    if (path.size() > kMaxRecentPath) __builtin_trap();

  const std::string text = formatPreferences(prefs, showSounds);
  std::vector<std::uint8_t> written(text.begin(), text.end());
  Preferences again;
  int showAgain = 1;
  readPreferencesBytes(again, written, showAgain);
  if (again.settings != prefs.settings || again.recent != prefs.recent || showAgain != showSounds)
    __builtin_trap();
  return 0;
}
