/*
 * Keeps the editor's display preferences and recent missions in a text file between runs.
 * formatPreferences turns a Preferences record into lines, and writePreferences writes that text
 * in one step. readPreferences and readPreferencesBytes hand each tokenized line to the handler
 * from preferenceLines, which fills the record and the show-sounds value. capturePreferences and
 * applyPreferences move the settings between the record and the view state. Both walk kPlaces, so
 * setting i always means the same thing in the file, in the view flags and in the check boxes.
 */
#include "shell/preferences.h"

#include <charconv>
#include <optional>

#include "gamedata/def_reader.h"
#include "gamedata/def_values.h"
#include "gamedata/scramble.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shell/application.h"
#include "shell/command_ids.h"

namespace kav::shell {
namespace {

// Control whose text applyPreferences sets after a grid-size change, because the grid-size row of
// kPlaces has no check box (control 0).
constexpr int kGridSizeLabel = 1012;

// Indexed by setting number, so the order is the file's s<i> numbering. The four rows with bit -1
// (0, 1, 4 and 19) must stay at the kSetting constants' indexes, and reordering rows changes what
// existing files mean.
constexpr SettingPlace kPlaces[kPreferenceSettings] = {
    {-1, 1040, "grid_visible"},  {-1, 1015, "snap_to_grid"},
    {13, 1050, "wp_distances"},  {23, 1028, "absolute_heights"},
    {-1, 0, "grid_size"},        {12, 1049, "map_tiles"},
    {9, 1048, "foliage"},        {1, 1017, "vehicles"},
    {3, 1018, "people"},         {5, 1019, "buildings"},
    {6, 1020, "objects"},        {2, 1021, "decorations"},
    {4, 1022, "markers"},        {11, 1041, "view_cones"},
    {21, 1042, "area_triggers"}, {10, 1044, "water"},
    {17, 1023, "blue_team"},     {18, 1024, "red_team"},
    {16, 1025, "green_team"},    {-1, 1026, "collision_models"},
    {14, 1051, "spawn_circles"},
};

// The number after a key's first letter; nothing unless the rest of the key
// is a decimal number (any other key is unknown and ignored).
std::optional<int> keyIndex(std::string_view key) {
  // Callers pass a non-empty key; they have already read its first letter.
  std::string_view digits = key.substr(1);
  int value = 0;
  // Examples: "s12" gives 12; "s1x" stops early, so end is short and the key is rejected; "s-1"
  // parses as -1 and is left for the callers' range checks.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

// Every line gets CR LF, the blank separator line included.
void appendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

} // namespace

// No bounds check: index must be in 0..kPreferenceSettings-1.
const SettingPlace& settingPlace(int index) {
  return kPlaces[static_cast<std::size_t>(index)];
}

// Writes the settings in index order, then a blank line, the recent list and show_sounds last. For
// example, setting 4 holding 8 becomes the line "s4\t8".
std::string formatPreferences(const Preferences& prefs, int showSounds) {
  std::string out;
  for (int i = 0; i < kPreferenceSettings; ++i)
    appendLine(out, "s" + std::to_string(i) + "\t" +
                        std::to_string(prefs.settings[static_cast<std::size_t>(i)]));
  appendLine(out, "");
  for (int j = 0; j < kRecentMissions; ++j)
    appendLine(out,
               "r" + std::to_string(j) + "\t\"" + prefs.recent[static_cast<std::size_t>(j)] + "\"");
  appendLine(out, "show_sounds " + std::to_string(showSounds));
  return out;
}

namespace {

// The handler holds prefs and showSounds by reference, so both must outlive the read that calls
// it. It returns 0 for every line.
gamedata::DefinitionLineHandler preferenceLines(Preferences& prefs, int& showSounds) {
  return [&prefs, &showSounds](const gamedata::LineTokens& tokens, int) {
    if (tokens.empty()) return 0;
    const std::string_view key = tokens[0];
    // "show_sounds" also starts with 's', so it is matched first; keyIndex would reject it anyway.
    if (key.front() == 's') {
      if (platform::equalsNoCase(key, "show_sounds")) {
        showSounds = gamedata::definitionInt(tokens[1]);
      } else if (auto i = keyIndex(key); i && *i >= 0 && *i < kPreferenceSettings) {
        prefs.settings[static_cast<std::size_t>(*i)] = gamedata::definitionInt(tokens[1]);
      }
    } else if (key.front() == 'r') {
      // A path the list cannot hold as it is is not restored at all.
      if (auto j = keyIndex(key);
          j && *j >= 0 && *j < kRecentMissions && (tokens[1].empty() || recentPathFits(tokens[1])))
        prefs.recent[static_cast<std::size_t>(*j)] = std::string(tokens[1]);
    }
    return 0;
  };
}

} // namespace

int readPreferences(Preferences& prefs, std::string_view name, int& showSounds) {
  if (name.empty()) return 0;
  const int rc = gamedata::readDefinitionFile(platform::setExtension(name, "kav"),
                                              preferenceLines(prefs, showSounds),
                                              gamedata::kGameDefinitionKey);
  // Maps a zero result from the reader to 1 and any other result to 0.
  return rc == 0 ? 1 : 0;
}

void readPreferencesBytes(Preferences& prefs, std::vector<std::uint8_t>& bytes, int& showSounds) {
  gamedata::readDefinitionBytes(bytes, preferenceLines(prefs, showSounds),
                                gamedata::kGameDefinitionKey);
}

int writePreferences(const Preferences& prefs, std::string_view name, int showSounds) {
  if (name.empty()) return 0;
  const std::string text = formatPreferences(prefs, showSounds);
  // Views the string's characters as bytes for the file writer; text must stay alive during the
  // call.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return platform::writeFileAtomic(platform::setExtension(name, "kav"), {bytes, text.size()}) ? 1
                                                                                              : 0;
}

bool recentPathFits(std::string_view path) {
  // Quotes and line breaks are excluded because they would end the quoted field or the line in the
  // file.
  return !path.empty() && path.size() <= kMaxRecentPath &&
         path.find_first_of("\r\n\"") == std::string_view::npos;
}

bool putRecentPath(Preferences& prefs, std::string_view path) {
  if (!recentPathFits(path)) return false;
  // A free entry "" can never equal a path here, because an empty path was already rejected above.
  for (const std::string& entry : prefs.recent)
    if (platform::equalsNoCase(entry, path)) return false; // it keeps its place
  // Shifts every entry down one place, dropping the last. With all 10 full, entry 9 is lost. The
  // index is unsigned and stops at 1, so it never wraps.
  for (std::size_t i = kRecentMissions - 1; i > 0; --i)
    prefs.recent[i] = std::move(prefs.recent[i - 1]);
  prefs.recent[0] = std::string(path);
  return true;
}

Preferences startPreferences() {
  Preferences prefs;
  // A default-built view and collision models off give every setting a defined start value; the
  // recent list stays all free.
  capturePreferences(mapview::ViewState{}, false, prefs);
  return prefs;
}

void capturePreferences(const Application& app, Preferences& prefs) {
  capturePreferences(app.view(), app.collisionModelsShown(), prefs);
}

// A flag setting becomes 0 or 1: for bit 13, (viewFlags >> 13) & 1. The other four are copied as
// they are.
void capturePreferences(const mapview::ViewState& v, bool collisionModels, Preferences& prefs) {
  for (int i = 0; i < kPreferenceSettings; ++i) {
    int& value = prefs.settings[static_cast<std::size_t>(i)];
    const SettingPlace& place = kPlaces[i];
    if (place.bit >= 0)
      value = static_cast<int>((v.viewFlags >> place.bit) & 1u);
    else if (i == kSettingGridVisible)
      value = v.gridVisible;
    else if (i == kSettingSnapToGrid)
      value = v.snapToGrid;
    else if (i == kSettingGridSize)
      value = v.gridSize;
    else if (i == kSettingCollisionModels)
      value = collisionModels ? 1 : 0;
  }
}

void applyPreferences(Application& app, const Preferences& prefs) {
  mapview::ViewState& v = app.view();
  MainWindowHost* host = app.host();
  for (int i = 0; i < kPreferenceSettings; ++i) {
    const int value = prefs.settings[static_cast<std::size_t>(i)];
    const SettingPlace& place = kPlaces[i];
    // Any non-zero value sets the bit; zero clears it.
    if (place.bit >= 0) {
      if (value != 0)
        v.viewFlags |= 1u << place.bit;
      else
        v.viewFlags &= ~(1u << place.bit);
    } else if (i == kSettingGridVisible) {
      v.gridVisible = value;
    } else if (i == kSettingSnapToGrid) {
      v.snapToGrid = value;
    } else if (i == kSettingCollisionModels) {
      app.setCollisionModelsShown(value != 0);
    } else if (i == kSettingGridSize) {
      // A grid size of zero or less from the file keeps the current size and label.
      if (value > 0) {
        v.gridSize = value;
        if (host) host->setControlText(kGridSizeLabel, app.gridSizeLabel());
      }
      // Skips the check-box step, because the grid size has control 0 and is shown only by its
      // label.
      continue;
    }
    // Without a host window, only the view state and the application change.
    if (host) host->setControlChecked(place.control, value != 0);
  }
  app.setRecentMissions(prefs.recent);
  // Runs last, so the menu marks reflect the flags set above.
  app.refreshMenuChecks();
}

} // namespace kav::shell
