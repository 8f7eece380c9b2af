#pragma once
// The preferences: the map's display switches, the grid, the collision-model
// display and the recent missions, kept from one run to the next in the text
// file "prefs.kav" in the working directory. Start-up reads and applies it;
// shutdown captures the view into the record and writes it.
//
// File (every line ends with CR LF, which the reader needs):
//   s<i>\t<value>        21 lines, i = 0..20 (the settings below)
//   (an empty line)
//   r<j>\t"<path>"       10 lines, j = 0..9 (a free entry is "")
//   show_sounds <0|1>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav::mapview {
struct ViewState;
}

namespace kav::shell {

class Application;

inline constexpr int kPreferenceSettings = 21;
inline constexpr int kRecentMissions = 10;
inline constexpr std::size_t kMaxRecentPath = 255;
inline constexpr const char* kPreferencesFile = "prefs.kav";

// Indexes of the settings that are not view-flag bits.
inline constexpr int kSettingGridVisible = 0;
inline constexpr int kSettingSnapToGrid = 1;
inline constexpr int kSettingGridSize = 4;
inline constexpr int kSettingCollisionModels = 19;

// Where setting i lives: the view-flag bit (-1 for the four above) and the
// main control that shows it (0 for the grid size, shown by its label).
struct SettingPlace {
  int bit;
  int control;
  const char* name; // for listings: "grid_visible", "vehicles", ...
};
const SettingPlace& settingPlace(int index);

struct Preferences {
  std::array<int, kPreferenceSettings> settings{};
  // Most recent first; "" is a free entry. A path is at most kMaxRecentPath
  // characters.
  std::array<std::string, kRecentMissions> recent;
};

// A record holding the view's start values and no recent mission: what a
// setting the file does not hold stays at.
Preferences startPreferences();

// The file's text.
std::string formatPreferences(const Preferences& prefs, int showSounds);

// Reads the file `name` with its extension set to "kav" (loose or in an
// archive; a scrambled file is read with the game's key). Known keys set their
// field; `showSounds` takes the "show_sounds" value. 1 when the file was read,
// 0 when the name is empty or there is no such file.
int readPreferences(Preferences& prefs, std::string_view name, int& showSounds);
// The same over the file's bytes (descrambled in place).
void readPreferencesBytes(Preferences& prefs, std::vector<std::uint8_t>& bytes, int& showSounds);
// Writes the file (through a temporary file, so a failure never leaves half
// of it): 1 on success, 0 when it could not be written.
int writePreferences(const Preferences& prefs, std::string_view name, int showSounds);

// True when the file can carry `path` as a recent mission and give it back as
// it was: not empty, at most kMaxRecentPath characters, without line breaks or
// double quotes (a ";" is kept, though reading cuts the path there).
bool recentPathFits(std::string_view path);

// Puts `path` at the head of the recent list: nothing when the list holds it
// already (without regard to case) or it does not fit. True when the list
// changed.
bool putRecentPath(Preferences& prefs, std::string_view path);

// The view's settings into the record.
void capturePreferences(const mapview::ViewState& view, bool collisionModels, Preferences& prefs);
void capturePreferences(const Application& app, Preferences& prefs);
// The record's settings onto the view, its check boxes and the grid label;
// then the recent missions into the File menu and the menu check marks.
void applyPreferences(Application& app, const Preferences& prefs);

} // namespace kav::shell
