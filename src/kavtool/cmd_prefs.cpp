#include <nlohmann/json.hpp>
#include <ostream>

#include "kavtool/commands.h"
#include "shell/preferences.h"

namespace kav::tool {

// The editor's preferences file as the editor reads it: every setting by
// index and name, the recent missions, the show-sounds switch.
int cmdPrefs(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool json = args.flag("--json");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() > 1) return fail(ctx, "usage: kavtool prefs [FILE] [--json]");
  const std::string name = pos.empty() ? shell::kPreferencesFile : pos[0];

  // A setting the file does not hold keeps its start value, as in the editor.
  shell::Preferences prefs = shell::startPreferences();
  int showSounds = 1;
  if (!shell::readPreferences(prefs, name, showSounds))
    return fail(ctx, "no preferences file " + name);

  if (json) {
    nlohmann::ordered_json j;
    nlohmann::ordered_json settings;
    for (int i = 0; i < shell::kPreferenceSettings; ++i)
      settings[shell::settingPlace(i).name] = prefs.settings[static_cast<std::size_t>(i)];
    j["settings"] = settings;
    j["recent"] = prefs.recent;
    j["show_sounds"] = showSounds;
    ctx.out << j.dump(2) << '\n';
    return 0;
  }
  for (int i = 0; i < shell::kPreferenceSettings; ++i)
    ctx.out << 's' << i << '\t' << shell::settingPlace(i).name << '\t'
            << prefs.settings[static_cast<std::size_t>(i)] << '\n';
  for (int j = 0; j < shell::kRecentMissions; ++j)
    if (!prefs.recent[static_cast<std::size_t>(j)].empty())
      ctx.out << 'r' << j << '\t' << prefs.recent[static_cast<std::size_t>(j)] << '\n';
  ctx.out << "show_sounds\t" << showSounds << '\n';
  return 0;
}

} // namespace kav::tool
