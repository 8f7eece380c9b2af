/*
 * Copies the mission's general information record into editable fields when the dialog is built,
 * and writes them back in ok(). On the way in, bit flags become booleans, 16.16 values become
 * whole metres, stored names become list positions and packed colours become three channels. On
 * the way out, each value is clamped into its stored width. Zoom and fog level remember what was
 * shown, so an untouched control keeps the stored precision. A changed terrain, environment or
 * tile picture name triggers the matching reload service, and the terrain reload sits between
 * converting item heights to absolute and back to relative.
 */
#include "dialogs/general_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dialogs/editor_page.h"
#include "dialogs/map_colours_dialog.h"
#include "dialogs/status_window.h"
#include "mission/fixed_text.h"
#include "text/text_util.h"
#include "text/textbin.h"

namespace kav::dialogs {
namespace {

constexpr const char* kMsg = "Dialog Message";
// Length passed to cutText for both the mission name and the designer in ok().
constexpr std::size_t kNameLimit = 77;
// Bits 16, 17 and 23..31: the game types.
constexpr std::uint32_t kGameTypeMask = 0xFF830000u;
// The order in which set bits decide the shown game type.
constexpr int kGameTypeLookup[] = {24, 25, 29, 26, 30, 28, 23, 31, 27, 16, 17};

// Shifts the word as unsigned, so testing bit 31 of a negative word gives 1 without sign
// extension.
bool bit(std::int32_t word, int n) { return ((static_cast<std::uint32_t>(word) >> n) & 1u) != 0; }
// Works in unsigned so that setting or clearing bit 31 never overflows a signed value; n must be
// 0..31 for the shift to be defined.
void setBit(std::int32_t& word, int n, bool on) {
  const std::uint32_t mask = 1u << n;
  const auto w = static_cast<std::uint32_t>(word);
  word = static_cast<std::int32_t>(on ? (w | mask) : (w & ~mask));
}
// Saturates to 0..4294967295 and keeps the bits in an int32: -5 stores 0, 4294967295 stores as -1,
// and 5000000000 also stores as -1.
std::int32_t unsigned32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFFll)));
}
// Saturates to the int32 range, so a typed 3000000000 stores 2147483647.
std::int32_t signed32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// An unsigned score kept in the 16 bits of its field.
std::int16_t score16(std::int64_t v) {
  // For example, 70000 clamps to 65535, which the int16 field holds as -1, and -3 stores 0.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 0xFFFF)));
}
// Reverses unsigned32 for display: a stored -1 shows as 4294967295.
std::int64_t shownUnsigned(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The entry of the stored name: the same name, else (the search gives names
// in lower case) the name in other letters, so that a stored "Desert" shows.
int indexOfName(const std::vector<std::string>& names, std::string_view name) {
  // The exact pass runs first, so an exact match wins over an earlier entry that differs only in
  // case; -1 means the control shows nothing chosen.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (text::equalsIgnoringCase(names[i], name)) return static_cast<int>(i);
  return -1;
}

// Each shift is masked to 8 bits, so a set sign bit cannot leak in; 0x00336699 gives {51, 102,
// 153}.
std::array<std::int64_t, 3> channelsOf(std::int32_t colour) {
  return {colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF};
}

// The name behind list entry `index`, or nothing when none is chosen.
const std::string* entryAt(const std::vector<std::string>& names, int index) {
  // A negative index or one past the end means nothing is chosen, and the callers then leave the
  // stored value alone.
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return nullptr;
  return &names[static_cast<std::size_t>(index)];
}

// Looks up each key in the same text section, keeping the order of the keys as the order of the
// list.
std::vector<std::string> texts(const char* section, std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  for (const char* k : keys) out.emplace_back(text::displayText(section, k));
  return out;
}

} // namespace

// A typed 150 stores 99 and a negative value stores 0.
std::int32_t limitMurk(std::int64_t typed) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(typed, 0, 99)); }

// Whole metres are shifted into 16.16 form: 150 becomes 9830400. The upper bound, 2000 << 16 =
// 131072000, still fits in int32.
std::int32_t limitFogLevel(std::int64_t typed) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(typed, 0, 2000) << 16);
}

// Zero is passed through unchanged; any other value is clamped, so 30 gives 60, -5 gives 60 and
// 10000 gives 7200.
std::int32_t limitMinutesPerDay(std::int64_t typed) {
  if (typed == 0) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(typed, 60, 7200));
}

// 45 and above store 45; negative values go through unsigned32 and store 0.
std::int32_t limitWindSpeed(std::int64_t typed) {
  if (typed > 44) return 45;
  return unsigned32(typed);
}

// Builds 0xRRGGBB with each channel taken modulo 256: 256 gives 0, 300 gives 44 and -1 gives 255.
std::int32_t packColour(const std::array<std::int64_t, 3>& rgb) {
  return static_cast<std::int32_t>((rgb[0] & 0xFF) << 16 | (rgb[1] & 0xFF) << 8 | (rgb[2] & 0xFF));
}

// Walks the lookup order and lets the first set bit decide, then maps that bit to its position in
// kGameTypes. With bits 25 and 29 both set, 25 is met first, giving position 2.
int gameTypeOf(std::int32_t attrib) {
  for (int b : kGameTypeLookup)
    if (bit(attrib, b))
      for (std::size_t p = 0; p < kGameTypes.size(); ++p)
        if (kGameTypes[p].bit == b) return static_cast<int>(p);
  // No game-type bit set gives position 0, the entry whose bit is -1.
  return 0;
}

GeneralInfoDialog::GeneralInfoDialog(mission::MissionDocument& document, GeneralServices services)
    : m_document(document), m_services(std::move(services)) {
  const mission::GeneralInformation& g = document.general;
  GeneralFields& f = m_fields;
  // The win and lose condition texts come from the game table; the fields below hold the stored
  // condition values as they are.
  m_winTexts = text::numberedTexts(m_services.gameTable, text::kWinConditions);
  m_loseTexts = text::numberedTexts(m_services.gameTable, text::kLoseConditions);
  f.name = g.name;
  f.designer = g.designer;
  f.terrain = indexOfName(m_services.terrains, g.terrain);
  f.tilePicture = indexOfName(m_services.tilePictures, g.terrain_tile_tga);
  f.environment = indexOfName(m_services.environments, g.sunset);
  // A stored 0 counts as 1, and the result is clamped to 1..3 and made 0-based: 0 gives 0, 3 gives
  // 2 and 7 gives 2.
  f.playerClass = std::clamp(g.player_type == 0 ? 1 : static_cast<int>(g.player_type), 1, 3) - 1;
  f.gameType = gameTypeOf(g.attrib);
  f.singlePlayerRespawn = bit(g.attrib, kAttribRespawn);
  // The stored zoom is a float fraction. NaN and infinity show 0; 0.456 shows 45 because the cast
  // truncates.
  f.zoom = std::isfinite(g.map_zoom) ? static_cast<int>(std::clamp(g.map_zoom * 100.0, 0.0, 100.0)) : 0;
  // ok() compares against this value so that an unmoved slider does not overwrite the untruncated
  // float.
  m_shownZoom = f.zoom;
  for (int r = 0; r < kConditionRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    // Row r is bit r of the 8-bit hardwin and hardlose masks.
    f.winCritical[i] = bit(g.hardwin, r);
    f.loseCritical[i] = bit(g.hardlose, r);
    f.winCondition[i] = g.subgoals_win[i];
    f.loseCondition[i] = g.subgoals_lose[i];
    // The int16 scores are shown as unsigned, so a stored -1 shows 65535.
    f.winScore[i] = static_cast<std::uint16_t>(g.win_scores[i]);
    f.loseScore[i] = static_cast<std::uint16_t>(g.lose_scores[i]);
  }
  // The first two values are signed and the last two unsigned; ok() writes them back through
  // signed32 and unsigned32 to match.
  for (std::size_t i = 0; i < 4; ++i) f.globalEffects[i] = i < 2 ? g.gen_def_val[i] : shownUnsigned(g.gen_def_val[i]);
  // A stored value outside 0..9 shows as -1, and ok() then leaves max_saves untouched.
  f.maxSaves = g.max_saves >= 0 && g.max_saves < kMaxSavesEntries ? g.max_saves : -1;
  f.bonusExpiration = shownUnsigned(g.bonus_expiration);
  f.waterOn = bit(g.attrib, kAttribWater);
  f.waterLevel = g.water_level;
  f.waterColour = channelsOf(g.water_color);
  f.murk = shownUnsigned(g.murk);
  f.fogLevelOn = bit(g.attrib, kAttribFogLevel);
  // Drops the 16 fraction bits, so 12.5 m (0x000C8000) shows 12; the arithmetic shift keeps
  // negative values negative.
  f.fogLevel = g.fog_level >> 16;
  m_shownFogLevel = f.fogLevel;
  f.fogColourOn = bit(g.attrib, kAttribFogColour);
  f.fogColour = channelsOf(g.fog_color);
  // Stays -1 unless the stored value is exactly a quarter-hour value: 1430 matches entry 58, while
  // 1437 matches none.
  f.startTime = -1;
  for (int e = 0; e < kStartTimes; ++e)
    if (startTimeValue(e) == g.start_time) f.startTime = e;
  f.minutesPerDay = shownUnsigned(g.minutes_per_day);
  f.night = bit(g.attrib, kAttribNight);
  f.nightVision = bit(g.attrib, kAttribNightVision);
  // Values outside 0..2 show as nothing chosen, and ok() keeps the stored climate.
  f.climate = g.terrain_color >= 0 && g.terrain_color <= 2 ? g.terrain_color : -1;
  f.windSpeed = shownUnsigned(g.wind[0]);
  f.windDirection = shownUnsigned(g.wind[1]);
  f.weatherOn = bit(g.attrib, kAttribWeather);
  f.weather = g.weather_type >= 0 && g.weather_type <= 2 ? g.weather_type : -1;
  f.rotate = bit(g.attrib, kAttribRotate);
}

std::string GeneralInfoDialog::title() const { return text::displayText(kMsg, "GENERAL_INFORMATION"); }

std::vector<std::string> GeneralInfoDialog::playerClassEntries() const {
  return texts("Characters", {"GRAYWOLVES", "RANGER", "TENTHMTN"});
}
std::vector<std::string> GeneralInfoDialog::gameTypeEntries() const {
  std::vector<std::string> out;
  for (const GameType& t : kGameTypes) out.emplace_back(text::displayText(kMsg, t.key));
  return out;
}
std::vector<std::string> GeneralInfoDialog::climateEntries() const {
  return texts("Camo Types", {"CAMO_DESERT", "CAMO_JUNGLE", "CAMO_SNOW"});
}
std::vector<std::string> GeneralInfoDialog::weatherEntries() const {
  return texts("Weather", {"NICE_DAY", "RAIN", "SNOW"});
}

// Entry / 4 is the hour and entry % 4 the quarter: entry 58 gives 14*100 + 2*15 = 1430, and entry
// 95 gives 2345.
std::int32_t GeneralInfoDialog::startTimeValue(int entry) { return (entry / 4) * 100 + (entry % 4) * 15; }

std::string GeneralInfoDialog::startTimeText(int entry) {
  char out[16];
  // Pads to four digits, so entry 2 (value 30) shows "0030".
  std::snprintf(out, sizeof out, "%04i", static_cast<int>(startTimeValue(entry)));
  return out;
}

int GeneralInfoDialog::openMapColours() {
  // Without map-colour records the nested dialog is never built, and the call reports Cancel.
  if (!m_services.mapColours) return platform::kDialogCancel;
  MapColoursDialog colours(*m_services.mapColours, m_document, {m_fields.fogColourOn, m_fields.fogColour},
                           m_services.markModified);
  return platform::host().runDialog(colours);
}

int GeneralInfoDialog::ok() {
  mission::GeneralInformation& g = m_document.general;
  const GeneralFields& f = m_fields;
  // The page is marked modified whenever this callback is set, even if no field changed.
  if (m_services.markModified) m_services.markModified();

  std::uint32_t hardwin = 0, hardlose = 0;
  for (int r = 0; r < kConditionRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (f.winCritical[i]) hardwin |= 1u << r;
    if (f.loseCritical[i]) hardlose |= 1u << r;
    g.win_scores[i] = score16(f.winScore[i]);
    g.lose_scores[i] = score16(f.loseScore[i]);
  }
  // Only 8 rows exist, so the masks fit; row 7 lands in the sign bit of the int8.
  g.hardwin = static_cast<std::int8_t>(hardwin);
  g.hardlose = static_cast<std::int8_t>(hardlose);

  const std::string* terrain = entryAt(m_services.terrains, f.terrain);
  StatusWindow status;
  // Names the chosen terrain, or the stored one when nothing is chosen; the status window stays up
  // until ok() returns.
  status.setLine(text::displayFormat(kMsg, "LOADING...", {terrain ? terrain->c_str() : g.terrain}));

  mission::setText(g.name, cutText(f.name, kNameLimit));
  mission::setText(g.designer, cutText(f.designer, kNameLimit));
  for (std::size_t i = 0; i < 4; ++i)
    g.gen_def_val[i] = i < 2 ? signed32(f.globalEffects[i]) : unsigned32(f.globalEffects[i]);

  // A new terrain: height-locked items keep their height above sea level.
  if (terrain && !text::equalsIgnoringCase(*terrain, g.terrain)) {
    mission::setText(g.terrain, *terrain);
    // Heights are made absolute while the old terrain is still loaded, then made relative again
    // against the ground of the reloaded terrain.
    m_document.heightsToAbsolute();
    if (m_services.reloadTerrain) m_services.reloadTerrain();
    m_document.heightsToRelative();
  }
  // A name that differs only in case does not count as a change, so no reload happens.
  if (const std::string* env = entryAt(m_services.environments, f.environment);
      env && !text::equalsIgnoringCase(*env, g.sunset)) {
    mission::setText(g.sunset, *env);
    if (m_services.reloadEnvironment) m_services.reloadEnvironment();
  }
  // With nothing chosen (-1), the stored start time stays as it was.
  if (f.startTime >= 0 && f.startTime < kStartTimes) g.start_time = startTimeValue(f.startTime);
  g.minutes_per_day = limitMinutesPerDay(f.minutesPerDay);
  if (const std::string* tile = entryAt(m_services.tilePictures, f.tilePicture);
      tile && !text::equalsIgnoringCase(*tile, g.terrain_tile_tga)) {
    mission::setText(g.terrain_tile_tga, *tile);
    // The new picture name is handed to the reload service.
    if (m_services.reloadTilePicture) m_services.reloadTilePicture(*tile);
  }

  // Turns the 0-based list position back into the stored 1..3.
  g.player_type = static_cast<std::int8_t>(std::clamp(f.playerClass, 0, 2) + 1);
  if (f.climate >= 0 && f.climate <= 2) g.terrain_color = f.climate;
  for (std::size_t i = 0; i < kConditionRows; ++i) {
    // Condition values are saturated into the int8 fields.
    g.subgoals_win[i] = static_cast<std::int8_t>(std::clamp(f.winCondition[i], -128, 127));
    g.subgoals_lose[i] = static_cast<std::int8_t>(std::clamp(f.loseCondition[i], -128, 127));
  }

  // The flags are edited on a copy and stored with one assignment.
  std::int32_t attrib = g.attrib;
  setBit(attrib, kAttribRespawn, f.singlePlayerRespawn);
  // Clears every game-type bit before setting one, so at most one is ever set; position 0 sets
  // none.
  attrib = static_cast<std::int32_t>(static_cast<std::uint32_t>(attrib) & ~kGameTypeMask);
  if (f.gameType > 0 && static_cast<std::size_t>(f.gameType) < kGameTypes.size())
    setBit(attrib, kGameTypes[static_cast<std::size_t>(f.gameType)].bit, true);
  setBit(attrib, kAttribNight, f.night);
  setBit(attrib, kAttribNightVision, f.nightVision);
  setBit(attrib, kAttribWater, f.waterOn);
  setBit(attrib, kAttribFogLevel, f.fogLevelOn);
  setBit(attrib, kAttribFogColour, f.fogColourOn);
  setBit(attrib, kAttribWeather, f.weatherOn);
  setBit(attrib, kAttribRotate, f.rotate);
  g.attrib = attrib;

  g.water_level = signed32(f.waterLevel);
  g.water_color = packColour(f.waterColour);
  // A typed value outside 0..99 is clamped before it is stored.
  g.murk = limitMurk(f.murk);
  // An untouched fog level keeps what the file gave, fraction included.
  if (f.fogLevel != m_shownFogLevel || g.fog_level < 0 || g.fog_level > limitFogLevel(2000))
    g.fog_level = limitFogLevel(f.fogLevel);
  g.fog_color = packColour(f.fogColour);
  if (f.weather >= 0 && f.weather <= 2) g.weather_type = f.weather;
  g.wind[0] = limitWindSpeed(f.windSpeed);
  g.wind[1] = unsigned32(f.windDirection);
  // An out-of-range or unchosen save count leaves the stored one as it was.
  if (f.maxSaves >= 0 && f.maxSaves < kMaxSavesEntries) g.max_saves = f.maxSaves;
  g.bonus_expiration = unsigned32(f.bonusExpiration);
  // An untouched slider keeps the stored zoom: the shown position is truncated.
  if (f.zoom != m_shownZoom) g.map_zoom = static_cast<float>(std::clamp(f.zoom, 0, kZoomSteps) * 0.01);
  return platform::kDialogOk;
}

} // namespace kav::dialogs
