// The MIS reader: the line reader, the key reader's state machine and the steps
// after reading. Lines are tokenized like the game's definition files (blanks,
// tabs and commas separate; double quotes group; ";" ends the line's meaning;
// a first token starting with "/" is a comment), but into views of a per-line
// scratch buffer, so that reading allocates nothing per line.
//
// Input beyond the document's limits never reaches past a field or a slot:
// texts are cut to their field, rows beyond 20 are skipped, and a numbered
// section outside its record's range is read into a scratch record and dropped.
// Only an item number outside 0..49,151 is an error.

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gamedata/def_reader.h"
#include "gamedata/maptile.h"
#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

// Characters of a line that are read; the rest of a longer line is dropped.
constexpr std::size_t kMaxLine = 699;
constexpr int kMaxTokens = gamedata::kMaxLineTokens;

// --- tokens ---

struct Tokens {
  int count = 0;
  std::array<std::string_view, kMaxTokens> token;
  char scratch[kMaxLine + 1];
  std::string_view operator[](int i) const {
    return i >= 0 && i < count ? token[static_cast<std::size_t>(i)] : std::string_view();
  }
};

// Character classes of the tokenizer; a line is a C string to the reader, so a
// NUL ends it like ";" does.
enum : std::uint8_t { kPlain, kSeparator, kQuote, kStop };

constexpr std::array<std::uint8_t, 256> makeClasses() {
  std::array<std::uint8_t, 256> c{};
  c[static_cast<unsigned char>(' ')] = c[static_cast<unsigned char>('\t')] =
      c[static_cast<unsigned char>(',')] = kSeparator;
  c[static_cast<unsigned char>('"')] = kQuote;
  c[static_cast<unsigned char>(';')] = c[0] = kStop;
  return c;
}
constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

// ASCII letters to lower case, every other byte as it is: one lookup per
// character of every key read.
constexpr std::array<std::uint8_t, 256> makeLowerAscii() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] =
        static_cast<std::uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return t;
}
constexpr std::array<std::uint8_t, 256> kLowerAscii = makeLowerAscii();

std::uint8_t classOf(char c) {
  return kClasses[static_cast<unsigned char>(c)];
}

// The definition-file tokenizer's rules over a line of at most kMaxLine
// characters: leading blanks and tabs skipped, cut at ";" (quotes or not),
// blanks, tabs and commas separate outside quotes, quotes are dropped, empty
// tokens do not count, at most 30 tokens. Tokens without quotes are views of
// the line itself; the rest of a line from the first token with a quote on is
// copied into the scratch buffer without its quotes.
void tokenize(std::string_view line, Tokens& out) {
  out.count = 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  for (;;) {
    while (p < end && classOf(*p) == kSeparator) ++p;
    if (p == end || classOf(*p) == kStop) return;
    const char* start = p;
    while (p < end && classOf(*p) == kPlain) ++p;
    if (p < end && classOf(*p) == kQuote) {
      p = start;
      break;
    }
    out.token[static_cast<std::size_t>(out.count++)] =
        std::string_view(start, static_cast<std::size_t>(p - start));
    if (out.count == kMaxTokens) return;
  }

  char* w = out.scratch;
  char* tokenStart = nullptr;
  bool quoted = false;
  auto finish = [&] {
    if (tokenStart && w > tokenStart)
      out.token[static_cast<std::size_t>(out.count++)] =
          std::string_view(tokenStart, static_cast<std::size_t>(w - tokenStart));
    tokenStart = nullptr;
  };
  for (; p < end; ++p) {
    const char c = *p;
    const std::uint8_t k = classOf(c);
    if (k == kStop) break;
    if (k == kQuote) {
      quoted = !quoted;
      continue;
    }
    if (!quoted && k == kSeparator) {
      finish();
      if (out.count == kMaxTokens) return;
      continue;
    }
    if (!tokenStart) tokenStart = w;
    *w++ = c;
  }
  finish();
}

// --- numbers ---

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C library's atoi: leading white space, an optional sign, the digits that
// follow; anything else ends the number, no digits give 0. Values beyond 32 bits
// wrap as the 32-bit fields they go into would.
std::int32_t toInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::uint32_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = v * 10u + static_cast<std::uint32_t>(s[i] - '0');
  return static_cast<std::int32_t>(negative ? 0u - v : v);
}

// The C library's atof in the C locale, whatever locale the process runs in.
float toFloat(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  if (i < s.size() && s[i] == '+' && (i + 1 >= s.size() || s[i + 1] != '-')) ++i;
  float v = 0.0f;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond float: the C library answers a huge or a tiny value of that sign.
    double d = 0.0;
    std::from_chars(s.data() + i, s.data() + s.size(), d);
    return static_cast<float>(d);
  }
  return r.ec == std::errc{} ? v : 0.0f;
}

// --- keys and section words ---

enum class K : std::uint8_t {
  Unknown,
  // structure
  Begin,
  End,
  EndBriefing,
  Triggers,
  Actions,
  // section words
  GeneralInformation,
  WeaponAvailability,
  Briefing,
  Item,
  Waypoint,
  Group,
  TeleportTarget,
  WavList,
  Layer,
  AreaTrig,
  Event,
  Wind,
  // general information
  FileVersion,
  Name,
  Designer,
  Terrain,
  CnvFile,
  TtFile,
  TerrainColor,
  Attrib,
  VisibleIf,
  NotVisibleIf,
  Arty,
  WaterLevel,
  WaterColor,
  Murk,
  FogLevel,
  FogColor,
  WeatherType,
  LowestElev,
  NumItems,
  NumEvents,
  Sunset,
  StartTime,
  MinutesPerDay,
  ViewX,
  ViewY,
  ViewZ,
  ViewZoom,
  GenDefVal1,
  GenDefVal2,
  GenDefVal3,
  GenDefVal4,
  HardWin,
  HardLose,
  SubgoalsWin,
  SubgoalsLose,
  WinScores,
  LoseScores,
  TerrainTileTga,
  WpNamesBlue,
  WpNamesRed,
  PlayerType,
  MaxSaves,
  MapZoom,
  BonusExpiration,
  DefaultPrimary,
  DefaultSecondary,
  DefaultAccessory,
  Loadoutfile,
  TankLoadout,
  TimeLimit,
  // items
  TypeId,
  IaiName,
  AiName,
  AiTextfile,
  Id,
  Position,
  Facing,
  Team,
  MapSymbol,
  NameIndex,
  TeamBudget,
  BmsiAttributes,
  NoLessThan,
  NoMoreThan,
  WeaponType,
  SweaponType,
  Grenades,
  GroupId,
  GroupRel,
  WaypointId,
  WpNumber,
  WpDistance,
  WpAdvTrigger,
  WpGoal0,
  WpGoal1,
  WpGoal2,
  WpGoal3,
  TtoolIndex,
  Attributes,
  AlertState,
  Obliqueness,
  Waccuracy1,
  Waccuracy2,
  Perception2,
  Perfectionist2,
  MoveTimer,
  CrouchTimer,
  ShootTimer,
  Attention,
  AdvanceTimer,
  MaxAttackDistance,
  Edistances,
  BlinkGroupA,
  BlinkGroupB,
  BlinkParentA,
  BlinkParentB,
  ExtraMlink,
  ExtraVal1,
  ExtraVal2,
  ExtraVal3,
  ExtraVal4,
  ExtraVal5,
  ExtraValmode,
  ExtraBheight,
  GenString,
  NextSsn,
  LfpGroup,
  MissionCritical,
  HeightLock,
  ColorOverride,
  Fov,
  Value,
  Bumper,
  NameOverride,
  CamoType,
  Speed,
  Ai,
  Advance,
  Formation,
  IconValue,
  Ammo50Cal,
  AmmoTow,
  AmmoStinger,
  AmmoGrenade,
  Delay,
  SmokeTime,
  // lists, events, wind zones
  Description,
  Color,
  NoLoop,
  Commander,
  FileName,
  ResetValue,
  DelayValue,
  Start,
  Stop,
  Heading,
};

struct KeyName {
  std::string_view name;
  K key;
};

// Aliases name the key they stand for.
constexpr KeyName kKeyNames[] = {
    {"begin", K::Begin},
    {"end", K::End},
    {"endbriefing", K::EndBriefing},
    {"triggers", K::Triggers},
    {"actions", K::Actions},
    {"general_information", K::GeneralInformation},
    {"weapon_availability", K::WeaponAvailability},
    {"briefing", K::Briefing},
    {"item", K::Item},
    {"waypoint", K::Waypoint},
    {"group", K::Group},
    {"teleport_target", K::TeleportTarget},
    {"wav_list", K::WavList},
    {"layer", K::Layer},
    {"areatrig", K::AreaTrig},
    {"event", K::Event},
    {"wind", K::Wind},
    {"file_version", K::FileVersion},
    {"name", K::Name},
    {"designer", K::Designer},
    {"terrain", K::Terrain},
    {"cnv_file", K::CnvFile},
    {"tt_file", K::TtFile},
    {"terrain_color", K::TerrainColor},
    {"attrib", K::Attrib},
    {"visible_if", K::VisibleIf},
    {"notvisible_if", K::NotVisibleIf},
    {"arty", K::Arty},
    {"water_level", K::WaterLevel},
    {"water_color", K::WaterColor},
    {"murk", K::Murk},
    {"fog_level", K::FogLevel},
    {"fog_color", K::FogColor},
    {"weather_type", K::WeatherType},
    {"lowest_elev", K::LowestElev},
    {"num_items", K::NumItems},
    {"num_events", K::NumEvents},
    {"sunset", K::Sunset},
    {"start_time", K::StartTime},
    {"minutes_per_day", K::MinutesPerDay},
    {"viewx", K::ViewX},
    {"viewy", K::ViewY},
    {"viewz", K::ViewZ},
    {"viewzoom", K::ViewZoom},
    {"gen_def_val1", K::GenDefVal1},
    {"gen_def_val2", K::GenDefVal2},
    {"gen_def_val3", K::GenDefVal3},
    {"gen_def_val4", K::GenDefVal4},
    {"hardwin", K::HardWin},
    {"hardlose", K::HardLose},
    {"subgoals_win", K::SubgoalsWin},
    {"subgoals_lose", K::SubgoalsLose},
    {"win_scores", K::WinScores},
    {"lose_scores", K::LoseScores},
    {"terrain_tile_tga", K::TerrainTileTga},
    {"wp_names_blue", K::WpNamesBlue},
    {"wp_names_red", K::WpNamesRed},
    {"player_type", K::PlayerType},
    {"max_saves", K::MaxSaves},
    {"map_zoom", K::MapZoom},
    {"bonus_expiration", K::BonusExpiration},
    {"default_primary", K::DefaultPrimary},
    {"default_secondary", K::DefaultSecondary},
    {"default_accessory", K::DefaultAccessory},
    {"loadoutfile", K::Loadoutfile},
    {"tank_loadout", K::TankLoadout},
    {"time_limit", K::TimeLimit},
    {"type_id", K::TypeId},
    {"iai_name", K::IaiName},
    {"ai_name", K::AiName},
    {"ai_textfile", K::AiTextfile},
    {"id", K::Id},
    {"position", K::Position},
    {"facing", K::Facing},
    {"team", K::Team},
    {"alignment", K::Team},
    {"map_symbol", K::MapSymbol},
    {"name_index", K::NameIndex},
    {"team_budget", K::TeamBudget},
    {"bmsi_attributes", K::BmsiAttributes},
    {"nolessthan", K::NoLessThan},
    {"nomorethan", K::NoMoreThan},
    {"weapon_type", K::WeaponType},
    {"sweapon_type", K::SweaponType},
    {"grenades", K::Grenades},
    {"group_id", K::GroupId},
    {"group_rel", K::GroupRel},
    {"waypoint_id", K::WaypointId},
    {"wpnumber", K::WpNumber},
    {"wpdistance", K::WpDistance},
    {"wp_adv_trigger", K::WpAdvTrigger},
    {"wpgoal0", K::WpGoal0},
    {"wpgoal1", K::WpGoal1},
    {"wpgoal2", K::WpGoal2},
    {"wpgoal3", K::WpGoal3},
    {"ttoolindex", K::TtoolIndex},
    {"attributes", K::Attributes},
    {"alert_state", K::AlertState},
    {"obliqueness", K::Obliqueness},
    {"waccuracy1", K::Waccuracy1},
    {"waccuracy2", K::Waccuracy2},
    {"perception2", K::Perception2},
    {"perception", K::Perception2},
    {"perfectionist2", K::Perfectionist2},
    {"perfectionist", K::Perfectionist2},
    {"movetimer", K::MoveTimer},
    {"crouchtimer", K::CrouchTimer},
    {"shoottimer", K::ShootTimer},
    {"attention", K::Attention},
    {"advancetimer", K::AdvanceTimer},
    {"max_attack_distance", K::MaxAttackDistance},
    {"edistances", K::Edistances},
    {"blink_group_a", K::BlinkGroupA},
    {"blink_group", K::BlinkGroupA},
    {"blink_group_b", K::BlinkGroupB},
    {"blink_parent_a", K::BlinkParentA},
    {"blink_parent", K::BlinkParentA},
    {"blink_parent_b", K::BlinkParentB},
    {"extra_mlink", K::ExtraMlink},
    {"extra_val1", K::ExtraVal1},
    {"extra_val2", K::ExtraVal2},
    {"extra_val3", K::ExtraVal3},
    {"extra_val4", K::ExtraVal4},
    {"extra_val5", K::ExtraVal5},
    {"extra_valmode", K::ExtraValmode},
    {"extra_bheight", K::ExtraBheight},
    {"gen_string", K::GenString},
    {"next_ssn", K::NextSsn},
    {"lfp_group", K::LfpGroup},
    {"mission_critical", K::MissionCritical},
    {"height_lock", K::HeightLock},
    {"color_override", K::ColorOverride},
    {"fov", K::Fov},
    {"value", K::Value},
    {"bumper", K::Bumper},
    {"name_override", K::NameOverride},
    {"camo_type", K::CamoType},
    {"speed", K::Speed},
    {"ai", K::Ai},
    {"advance", K::Advance},
    {"formation", K::Formation},
    {"icon_value", K::IconValue},
    {"ammo_50_cal", K::Ammo50Cal},
    {"ammo_tow", K::AmmoTow},
    {"ammo_stinger", K::AmmoStinger},
    {"ammo_grenade", K::AmmoGrenade},
    {"delay", K::Delay},
    {"smoke_time", K::SmokeTime},
    {"description", K::Description},
    {"color", K::Color},
    {"noloop", K::NoLoop},
    {"commander", K::Commander},
    {"file_name", K::FileName},
    {"reset_value", K::ResetValue},
    {"delay_value", K::DelayValue},
    {"start", K::Start},
    {"stop", K::Stop},
    {"heading", K::Heading},
};

// Keys are matched without regard to case through a small open-addressing
// table of the lower-case names, built once.
class KeyTable {
 public:
  static constexpr std::size_t kMaxKey = 24;

  KeyTable() {
    for (const KeyName& k : kKeyNames) {
      std::size_t slot = hash(k.name) & kMask;
      while (m_slots[slot].key != K::Unknown) slot = (slot + 1) & kMask;
      Slot& s = m_slots[slot];
      std::memcpy(s.name, k.name.data(), k.name.size());
      s.key = k.key;
    }
  }

  K find(std::string_view word) const {
    const std::size_t n = word.size();
    if (n == 0 || n > kMaxKey) return K::Unknown;
    // Names are compared as whole zero-padded fields: a few word compares.
    char lower[kMaxKey] = {};
    std::uint32_t h = kHashStart;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = word[i];
      lower[i] = static_cast<char>(kLowerAscii[static_cast<unsigned char>(c)]);
      h = step(h, lower[i]);
    }
    for (std::size_t slot = finish(h) & kMask;; slot = (slot + 1) & kMask) {
      const Slot& k = m_slots[slot];
      if (k.key == K::Unknown) return K::Unknown;
      if (std::memcmp(k.name, lower, kMaxKey) == 0) return k.key;
    }
  }

 private:
  struct Slot {
    char name[kMaxKey] = {};
    K key = K::Unknown;
  };
  static constexpr std::size_t kSize = 1024;
  static constexpr std::size_t kMask = kSize - 1;
  static constexpr std::uint32_t kHashStart = 2166136261u;
  static std::uint32_t step(std::uint32_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  static std::size_t finish(std::uint32_t h) { return h ^ (h >> 15); }
  static std::size_t hash(std::string_view s) {
    std::uint32_t h = kHashStart;
    for (char c : s) h = step(h, c);
    return finish(h);
  }
  std::array<Slot, kSize> m_slots{};
};

const KeyTable& keys() {
  static const KeyTable table;
  return table;
}

// --- the key reader ---

enum class Section {
  Top,
  General,
  Weapons,
  Briefing,
  Item,
  Waypoint,
  Group,
  TeleportTarget,
  WavList,
  Layer,
  AreaTrig,
  Event,
  Triggers,
  Actions,
  Wind,
};

// A text value with its extension removed: given the extension `ext`, then cut
// by four characters, so that any extension, or none, ends up removed.
std::string withoutExtension(std::string_view value, std::string_view ext) {
  std::string s = platform::setExtension(value, ext);
  s.resize(s.size() >= 4 ? s.size() - 4 : 0);
  return s;
}

template <typename T> void storeInts(T* fields, int n, const Tokens& t, bool onlyPresent) {
  for (int i = 0; i < n; ++i) {
    if (onlyPresent && i + 1 >= t.count) return;
    fields[i] = static_cast<T>(toInt(t[i + 1]));
  }
}

class KeyReader {
 public:
  KeyReader(MissionDocument& document, MisView& view) : m_doc(document), m_view(view) {}

  // One tokenized line; false (with the reason) on a syntax error.
  bool line(const Tokens& t);
  // The end of the file.
  bool finish();
  const std::string& reason() const { return m_reason; }
  int highestItem() const { return m_highestItem; }
  int highestEvent() const { return m_highestEvent; }

 private:
  bool error(std::string reason) {
    m_reason = std::move(reason);
    return false;
  }
  bool unknownKey(std::string_view key, std::string_view section) {
    return error("unknown key '" + std::string(key) + "' in " + std::string(section) + " section");
  }
  bool begin(const Tokens& t);
  bool general(K key, const Tokens& t);
  bool item(K key, const Tokens& t);
  bool event(K key, const Tokens& t);
  void row(const Tokens& t, bool action);
  void briefingLine(const Tokens& t);
  void endBriefing();
  void weaponLine(const Tokens& t);
  void windKey(K key, const Tokens& t);

  MissionDocument& m_doc;
  MisView& m_view;
  const KeyTable& m_keys = keys();
  Section m_section = Section::Top;
  int m_fileVersion = 0;
  int m_rowCounter = 0;
  int m_highestItem = -1;
  int m_highestEvent = -1;
  std::string m_reason;

  // The record the current section writes into; out-of-range sections write
  // into the scratch records and are dropped.
  Item* m_item = nullptr;
  Event* m_event = nullptr;
  WaypointList* m_waypoint = nullptr;
  Group* m_group = nullptr;
  TeleportTarget* m_teleport = nullptr;
  WavList* m_wav = nullptr;
  Layer* m_layer = nullptr;
  AreaTrigger* m_area = nullptr;
  WindZone* m_wind = nullptr;
  Event m_scratchEvent{};
  WaypointList m_scratchWaypoint{};
  Group m_scratchGroup{};
  TeleportTarget m_scratchTeleport{};
  WavList m_scratchWav{};
  Layer m_scratchLayer{};
  AreaTrigger m_scratchArea{};

  // The item defaults of a fresh slot, worked out once: every slot starts
  // zeroed after the reset, so each gets the same defaults.
  std::optional<Item> m_freshItem;
  std::vector<std::uint8_t> m_itemStarted;
};

// The slot `n` of a numbered table when `first <= n < table size`, else the
// scratch record (cleared).
template <typename T, std::size_t N>
T* slotOrScratch(std::array<T, N>& table, int n, int first, T& scratch) {
  if (n >= first && n < static_cast<int>(N)) return &table[static_cast<std::size_t>(n)];
  scratch = T{};
  return &scratch;
}

bool KeyReader::begin(const Tokens& t) {
  const K word = m_keys.find(t[1]);
  const int n = toInt(t[2]);
  switch (word) {
  case K::GeneralInformation: m_section = Section::General; return true;
  case K::WeaponAvailability: m_section = Section::Weapons; return true;
  case K::Briefing: m_section = Section::Briefing; return true;
  case K::Item: {
    if (n < 0 || n >= kMaxItems)
      return error("item section " + std::to_string(n) + " is outside 0.." +
                   std::to_string(kMaxItems - 1));
    Item& slot = m_doc.items[static_cast<std::size_t>(n)];
    // Grown to the highest item read, not the capacity: most files are small.
    if (static_cast<std::size_t>(n) >= m_itemStarted.size())
      m_itemStarted.resize(std::max<std::size_t>(static_cast<std::size_t>(n) + 1,
                                                 2 * m_itemStarted.size()),
                           0);
    if (!m_itemStarted[static_cast<std::size_t>(n)]) {
      // A slot not read before is still zero from the reset.
      if (!m_freshItem) {
        m_freshItem.emplace();
        applyItemDefaults(*m_freshItem);
      }
      slot = *m_freshItem;
      m_itemStarted[static_cast<std::size_t>(n)] = 1;
    } else {
      applyItemDefaults(slot);
    }
    m_item = &slot;
    m_highestItem = std::max(m_highestItem, n);
    m_doc.useItemSlots(n + 1);
    m_section = Section::Item;
    return true;
  }
  case K::Waypoint:
    m_waypoint = slotOrScratch(m_doc.waypoints, n, 1, m_scratchWaypoint);
    m_section = Section::Waypoint;
    return true;
  case K::Group:
    m_group = slotOrScratch(m_doc.groups, n, 1, m_scratchGroup);
    m_section = Section::Group;
    return true;
  case K::TeleportTarget:
    m_teleport = slotOrScratch(m_doc.teleport_targets, n, 1, m_scratchTeleport);
    m_section = Section::TeleportTarget;
    return true;
  case K::WavList:
    m_wav = slotOrScratch(m_doc.wav_lists, n, 0, m_scratchWav);
    m_section = Section::WavList;
    return true;
  case K::Layer:
    m_layer = slotOrScratch(m_doc.layers, n, 0, m_scratchLayer);
    m_section = Section::Layer;
    return true;
  case K::AreaTrig:
    m_area = slotOrScratch(m_doc.area_triggers, n, 1, m_scratchArea);
    m_section = Section::AreaTrig;
    return true;
  case K::Event:
    m_event = slotOrScratch(m_doc.events, n, 0, m_scratchEvent);
    if (m_event != &m_scratchEvent) {
      m_highestEvent = std::max(m_highestEvent, n);
      m_doc.useEventSlots(n + 1);
    }
    m_section = Section::Event;
    return true;
  case K::Wind:
    // Section 1 starts a new list of zones; any other number adds to it (and
    // starts one when there is none yet).
    if (n == 1) m_doc.wind_zones.clear();
    m_wind = &m_doc.wind_zones.emplace_back();
    m_section = Section::Wind;
    return true;
  default: return error("unknown section '" + std::string(t[1]) + "'");
  }
}

bool KeyReader::line(const Tokens& t) {
  const K first = m_keys.find(t[0]);
  switch (m_section) {
  case Section::Top:
    if (first != K::Begin)
      return error("expected a 'begin' line, found '" + std::string(t[0]) + "'");
    return begin(t);
  case Section::Triggers:
  case Section::Actions:
    if (first == K::End) {
      m_section = Section::Event;
      return true;
    }
    row(t, m_section == Section::Actions);
    return true;
  case Section::Briefing:
    if (first == K::EndBriefing || first == K::End) {
      endBriefing();
      m_section = Section::Top;
      return true;
    }
    briefingLine(t);
    return true;
  default: break;
  }

  if (first == K::End) {
    if (m_section == Section::Item && m_item->type_id > 100000) {
      // An unknown type named by a later catalog: find it by its name.
      if (const int id = catalog().idOfName(textOf(m_item->name)); id != 0) m_item->type_id = id;
    }
    m_section = Section::Top;
    return true;
  }

  switch (m_section) {
  case Section::General: return general(first, t);
  case Section::Item: return item(first, t);
  case Section::Event: return event(first, t);
  case Section::Weapons: weaponLine(t); return true;
  case Section::Wind: windKey(first, t); return true;
  case Section::Waypoint:
    switch (first) {
    case K::Description: setText(m_waypoint->description, t[1]); return true;
    case K::Color: m_waypoint->color = toInt(t[1]); return true;
    case K::Attrib:
    case K::NoLoop: m_waypoint->attrib = toInt(t[1]); return true;
    case K::Speed: return true;
    default: return unknownKey(t[0], "waypoint");
    }
  case Section::Group:
    switch (first) {
    case K::Description: setText(m_group->description, t[1]); return true;
    case K::Attrib: m_group->attrib = toInt(t[1]); return true;
    case K::Color: m_group->color = toInt(t[1]); return true;
    case K::Commander: m_group->commander = toInt(t[1]); return true;
    default: return unknownKey(t[0], "group");
    }
  case Section::TeleportTarget:
    if (first == K::Description) {
      setText(m_teleport->description, t[1]);
      return true;
    }
    return unknownKey(t[0], "teleport_target");
  case Section::WavList:
    switch (first) {
    case K::Description: setText(m_wav->description, t[1]); return true;
    case K::FileName: setText(m_wav->file_name, t[1]); return true;
    default: return unknownKey(t[0], "wav_list");
    }
  case Section::Layer:
    switch (first) {
    case K::Description: setText(m_layer->description, t[1]); return true;
    case K::Color: m_layer->color = toInt(t[1]); return true;
    default: return unknownKey(t[0], "layer");
    }
  case Section::AreaTrig:
    switch (first) {
    case K::Description: setText(m_area->description, t[1]); return true;
    case K::Color: m_area->color = toInt(t[1]); return true;
    case K::Attrib: m_area->attrib = toInt(t[1]); return true;
    default: return unknownKey(t[0], "areatrig");
    }
  default: return error("unexpected line");
  }
}

bool KeyReader::general(K key, const Tokens& t) {
  GeneralInformation& g = m_doc.general;
  if (t.count >= 2 && pageHooks().readMapColourKey(m_doc, t[0], t[1])) return true;
  const std::string_view v = t[1];
  switch (key) {
  case K::FileVersion: m_fileVersion = toInt(v); break;
  case K::Name: setText(g.name, v); break;
  case K::Designer: setText(g.designer, v); break;
  case K::Terrain: setText(g.terrain, withoutExtension(v, "trn")); break;
  case K::CnvFile: setText(g.cnv_file, v); break;
  case K::TtFile: setText(g.tt_file, v); break;
  case K::TerrainColor: g.terrain_color = toInt(v); break;
  case K::Attrib: g.attrib = toInt(v); break;
  case K::VisibleIf: g.visible_if = toInt(v); break;
  case K::NotVisibleIf: g.notvisible_if = toInt(v); break;
  case K::Arty: g.arty = toInt(v); break;
  case K::WaterLevel: g.water_level = toInt(v); break;
  case K::WaterColor: g.water_color = toInt(v); break;
  case K::Murk: g.murk = toInt(v); break;
  case K::FogLevel: g.fog_level = toInt(v); break;
  case K::FogColor: g.fog_color = toInt(v); break;
  case K::WeatherType: g.weather_type = toInt(v); break;
  case K::LowestElev: g.lowest_elev = toInt(v); break;
  case K::NumItems: g.item_count = std::clamp(toInt(v), 0, kMaxItems); break;
  case K::NumEvents: g.event_count = std::clamp(toInt(v), 0, kMaxEvents); break;
  case K::Sunset: setText(g.sunset, withoutExtension(v, "env")); break;
  case K::StartTime: g.start_time = toInt(v); break;
  case K::MinutesPerDay: g.minutes_per_day = toInt(v); break;
  case K::ViewX: m_view.x = toInt(v); break;
  case K::ViewY: m_view.y = toInt(v); break;
  case K::ViewZ: m_view.z = toInt(v); break;
  case K::ViewZoom: m_view.zoom = toFloat(v); break;
  case K::GenDefVal1: g.gen_def_val[0] = toInt(v); break;
  case K::GenDefVal2: g.gen_def_val[1] = toInt(v); break;
  case K::GenDefVal3: g.gen_def_val[2] = toInt(v); break;
  case K::GenDefVal4: g.gen_def_val[3] = toInt(v); break;
  case K::HardWin: g.hardwin = static_cast<std::int8_t>(toInt(v)); break;
  case K::HardLose: g.hardlose = static_cast<std::int8_t>(toInt(v)); break;
  case K::SubgoalsWin: storeInts(g.subgoals_win, 8, t, false); break;
  case K::SubgoalsLose: storeInts(g.subgoals_lose, 8, t, false); break;
  case K::WinScores: storeInts(g.win_scores, 8, t, false); break;
  case K::LoseScores: storeInts(g.lose_scores, 8, t, false); break;
  case K::TerrainTileTga: setText(g.terrain_tile_tga, withoutExtension(v, "tga")); break;
  case K::Wind: storeInts(g.wind, 2, t, false); break;
  case K::WpNamesBlue: storeInts(g.wp_names_blue, 8, t, true); break;
  case K::WpNamesRed: storeInts(g.wp_names_red, 8, t, true); break;
  case K::PlayerType: g.player_type = static_cast<std::int8_t>(toInt(v)); break;
  case K::MaxSaves: g.max_saves = toInt(v); break;
  case K::MapZoom: g.map_zoom = toFloat(v); break;
  case K::BonusExpiration: g.bonus_expiration = toInt(v); break;
  case K::DefaultPrimary: setText(g.default_primary, v); break;
  case K::DefaultSecondary: setText(g.default_secondary, v); break;
  case K::DefaultAccessory: setText(g.default_accessory, v); break;
  case K::Loadoutfile:
    setText(g.loadoutfile, withoutExtension(v.empty() ? std::string_view("default") : v, "ldo"));
    break;
  case K::TankLoadout: g.tank_loadout = toInt(v); break;
  case K::TimeLimit: g.time_limit = toInt(v); break;
  default: break; // older and unknown keys of the general information are ignored
  }
  return true;
}

bool KeyReader::item(K key, const Tokens& t) {
  Item& it = *m_item;
  const std::string_view v = t[1];
  auto byte = [&] { return static_cast<std::int8_t>(toInt(v)); };
  switch (key) {
  case K::TypeId: it.type_id = toInt(v); break;
  case K::Name:
    setText(it.name, v);
    if (platform::equalsNoCase(v, "Ruler") || platform::equalsNoCase(v, "MapTile"))
      it.item_class = kClassUtility;
    break;
  case K::IaiName:
  case K::AiName:
  case K::Fov:
  case K::Value: break;
  case K::AiTextfile: setText(it.ai_textfile, v); break;
  case K::Id: it.id = toInt(v); break;
  case K::Position: storeInts(it.position, 3, t, false); break;
  case K::Facing:
    if (t.count < 3) break; // a heading alone is not a facing
    it.facing[0] = toInt(t[1]);
    it.facing[2] = toInt(t[2]);
    if (t.count >= 4) it.facing[3] = toInt(t[3]);
    break;
  case K::Team: it.team = toInt(v); break;
  case K::MapSymbol: it.map_symbol = toInt(v); break;
  case K::NameIndex: it.name_index = toInt(v); break;
  case K::TeamBudget: it.team_budget = byte(); break;
  case K::BmsiAttributes: it.bmsi_attributes = toInt(v); break;
  case K::NoLessThan: it.nolessthan = toInt(v); break;
  case K::NoMoreThan: it.nomorethan = toInt(v); break;
  case K::WeaponType: it.weapon_type = toInt(v); break;
  case K::SweaponType: it.sweapon_type = toInt(v); break;
  case K::Grenades: it.grenades = byte(); break;
  case K::GroupId: it.group_id = toInt(v); break;
  case K::GroupRel: it.group_rel = toInt(v); break;
  case K::WaypointId: it.waypoint_id = toInt(v); break;
  case K::WpNumber: it.wpnumber = toInt(v); break;
  case K::WpDistance: it.wpdistance = toInt(v); break;
  case K::WpAdvTrigger: it.wp_adv_trigger = toInt(v); break;
  case K::WpGoal0: it.wpgoal[0] = byte(); break;
  case K::WpGoal1: it.wpgoal[1] = byte(); break;
  case K::WpGoal2: it.wpgoal[2] = byte(); break;
  case K::WpGoal3: it.wpgoal[3] = byte(); break;
  case K::TtoolIndex: it.ttoolindex = toInt(v); break;
  case K::Attributes: it.attributes = toInt(v); break;
  case K::Layer: it.layer = toInt(v); break;
  case K::AlertState: it.alert_state = toInt(v); break;
  case K::Obliqueness: it.obliqueness = toInt(v); break;
  case K::Waccuracy1: it.waccuracy1 = toInt(v); break;
  case K::Waccuracy2: it.waccuracy2 = toInt(v); break;
  case K::Perception2: it.perception2 = toInt(v); break;
  case K::Perfectionist2: it.perfectionist2 = toInt(v); break;
  case K::MoveTimer:
    // Files before version 2 kept something else under this key for waypoints.
    if (it.type_id == kTypeWaypoint && m_fileVersion < 2) break;
    it.movetimer = toInt(v);
    break;
  case K::CrouchTimer: it.crouchtimer = toInt(v); break;
  case K::ShootTimer: it.shoottimer = toInt(v); break;
  case K::Attention: it.attention = toInt(v); break;
  case K::AdvanceTimer: it.advancetimer = toInt(v); break;
  case K::MaxAttackDistance: it.max_attack_distance = toInt(v); break;
  case K::Edistances: storeInts(it.edistances, 2, t, false); break;
  case K::BlinkGroupA: it.blink_group_a = byte(); break;
  case K::BlinkGroupB: it.blink_group_b = byte(); break;
  case K::BlinkParentA: it.blink_parent_a = byte(); break;
  case K::BlinkParentB: it.blink_parent_b = byte(); break;
  case K::ExtraMlink: setText(it.extra_mlink, v); break;
  case K::ExtraVal1: it.extra_val[0] = toInt(v); break;
  case K::ExtraVal2: it.extra_val[1] = toInt(v); break;
  case K::ExtraVal3: it.extra_val[2] = toInt(v); break;
  case K::ExtraVal4: it.extra_val[3] = toInt(v); break;
  case K::ExtraVal5: it.extra_val[4] = toInt(v); break;
  case K::ExtraValmode: it.extra_valmode = toInt(v); break;
  case K::ExtraBheight: it.extra_bheight = toInt(v); break;
  case K::GenString: setText(it.gen_string, v); break;
  case K::NextSsn: it.next_ssn = toInt(v); break;
  case K::LfpGroup: it.lfp_group = toInt(v); break;
  case K::MissionCritical: it.mission_critical = toInt(v); break;
  case K::HeightLock: it.height_lock = toInt(v); break;
  case K::ColorOverride: it.color_override = toInt(v); break;
  case K::Loadoutfile: setText(it.loadoutfile, v); break;
  case K::Bumper: setText(it.bumper, v); break;
  case K::NameOverride: setText(it.name_override, v); break;
  case K::CamoType: it.camo_type = toInt(v); break;
  case K::Speed: it.speed = toInt(v); break;
  case K::Ai: it.ai = toInt(v); break;
  case K::Advance: it.advance = toInt(v); break;
  case K::Formation: it.formation = toInt(v); break;
  case K::IconValue: it.icon_value = toInt(v); break;
  case K::Ammo50Cal: it.ammo_50_cal = toInt(v); break;
  case K::AmmoTow: it.ammo_tow = toInt(v); break;
  case K::AmmoStinger: it.ammo_stinger = toInt(v); break;
  case K::AmmoGrenade: it.ammo_grenade = toInt(v); break;
  case K::Delay: it.delay = toInt(v); break;
  case K::SmokeTime: it.smoke_time = toInt(v); break;
  default: return unknownKey(t[0], "item");
  }
  return true;
}

bool KeyReader::event(K key, const Tokens& t) {
  Event& e = *m_event;
  switch (key) {
  case K::Name: setText(e.name, t[1]); return true;
  case K::Attrib: e.attrib = toInt(t[1]); return true;
  case K::ResetValue: e.reset_value = toInt(t[1]); return true;
  case K::DelayValue: e.delay_value = toInt(t[1]); return true;
  case K::Begin: {
    const K block = m_keys.find(t[1]);
    if (block != K::Triggers && block != K::Actions) break;
    // More rows than an event holds are read and dropped.
    const int count = std::clamp(toInt(t[2]), 0, kEventRows);
    if (block == K::Triggers) {
      e.trigger_count = count;
      m_section = Section::Triggers;
    } else {
      e.action_count = count;
      m_section = Section::Actions;
    }
    m_rowCounter = 0;
    return true;
  }
  default: break;
  }
  return unknownKey(t[0], "event");
}

void KeyReader::row(const Tokens& t, bool action) {
  const int r = m_rowCounter++;
  if (r >= kEventRows) return;
  auto& rowRef = action ? m_event->actions[static_cast<std::size_t>(r)]
                        : m_event->triggers[static_cast<std::size_t>(r)];
  if (!action) {
    for (int i = 0; i < 7; ++i) rowRef[static_cast<std::size_t>(i)] = toInt(t[i]);
    if (t.count >= 8) rowRef[7] = toInt(t[7]);
    return;
  }
  // An action's element 2 (its subtype) stands seventh in the file.
  rowRef[0] = toInt(t[0]);
  rowRef[1] = toInt(t[1]);
  for (int i = 3; i <= 6; ++i) rowRef[static_cast<std::size_t>(i)] = toInt(t[i - 1]);
  if (t.count >= 7) {
    rowRef[2] = toInt(t[6]);
    rowRef[7] = toInt(t[7]);
  }
}

void KeyReader::briefingLine(const Tokens& t) {
  char(&briefing)[sizeof m_doc.general.briefing] = m_doc.general.briefing;
  const std::string_view have = textOf(briefing);
  const std::string_view add = t[1];
  const std::size_t room = sizeof briefing - 1 - have.size();
  const std::size_t n = std::min(add.size(), room);
  if (n == 0) return;
  std::memcpy(briefing + have.size(), add.data(), n);
  briefing[have.size() + n] = '\0';
}

void KeyReader::endBriefing() {
  for (char& c : m_doc.general.briefing)
    if (c == '|') c = '\n';
}

void KeyReader::weaponLine(const Tokens& t) {
  const int index = weaponCatalog().indexOfName(t[0]);
  if (index < 0 || index >= kWeaponSlots) return;
  const std::string_view word = t[1];
  std::int32_t& entry = m_doc.general.weapon_availability[index];
  if (platform::equalsNoCase(word, "ALWAYS_OFF"))
    entry = kWeaponAlwaysOff;
  else if (platform::equalsNoCase(word, "ALWAYS_ON"))
    entry = kWeaponAlwaysOn;
  else if (platform::equalsNoCase(word, "ARMORY_ONLY"))
    entry = kWeaponArmoryOnly;
}

void KeyReader::windKey(K key, const Tokens& t) {
  WindZone& z = *m_wind;
  switch (key) {
  case K::Name: setText(z.name, t[1]); break;
  case K::Start: z.start = toInt(t[1]); break;
  case K::Stop: z.stop = toInt(t[1]); break;
  case K::Heading: z.heading = static_cast<std::int16_t>(toInt(t[1])); break;
  case K::Speed: z.speed = static_cast<std::int16_t>(toInt(t[1])); break;
  default: break; // other keys of a wind zone are ignored
  }
}

bool KeyReader::finish() {
  if (m_section != Section::Top) return error("the file ends inside a section");
  return true;
}

std::int32_t wholeUnits(std::int32_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) & 0xFFFF0000u);
}

} // namespace

bool parseMission(MissionDocument& document, std::string_view text, PageRole role, MisView* view,
                  MisError* error) {
  document.reset(role);
  MisView readView;
  KeyReader reader(document, readView);
  Tokens tokens;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNumber;
    std::size_t end = text.find('\n', pos);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = next;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLine) line = line.substr(0, kMaxLine);
    tokenize(line, tokens);
    if (tokens.count == 0 || tokens[0].front() == '/') continue;
    if (!reader.line(tokens)) {
      if (error) *error = {lineNumber, reader.reason()};
      return false;
    }
  }
  if (!reader.finish()) {
    if (error) *error = {lineNumber + 1, reader.reason()};
    return false;
  }
  // Slots beyond the counts that the file filled are not part of the mission.
  for (int i = document.itemCount(); i <= reader.highestItem(); ++i)
    document.items[static_cast<std::size_t>(i)] = Item{};
  for (int i = document.eventCount(); i <= reader.highestEvent(); ++i)
    document.events[static_cast<std::size_t>(i)] = Event{};
  if (view) *view = readView;
  return true;
}

void storeMissionPath(MissionDocument& document, std::string_view path) {
  setText(document.general.path, path.size() < sizeof document.general.path ? path : "");
}

void finishLoadedMission(MissionDocument& document, std::string_view path) {
  storeMissionPath(document, path);
  pageHooks().loadMissionTerrain(document);

  // Map tiles go back to the tile manager; every other item takes its catalog
  // index and class from the catalog. Only a full tile table drops a map tile:
  // one the page cannot place (no tile set for the terrain, or a picture no
  // record can name) stays with extra_val2 -1, undrawn, and saves unchanged.
  struct Kind {
    int index;
    int typeClass;
  };
  std::unordered_map<std::int32_t, Kind> kinds;
  const int count = document.itemCount();
  int out = 0;
  for (int i = 0; i < count; ++i) {
    Item& item = document.items[static_cast<std::size_t>(i)];
    if (item.isMapTile()) {
      item.position[0] = wholeUnits(item.position[0]);
      item.position[1] = wholeUnits(item.position[1]);
      const int record =
          pageHooks().placeTile(item.type_id - kFirstMapTileType, item.position[0],
                                item.position[1], item.extra_val[0] & 0xFF, item.layer & 0xFFFF);
      if (record == gamedata::kTileTableFull) continue;
      item.extra_val[1] = std::max(record, -1);
    } else if (item.isUtility()) {
      // A ruler has no catalog record; it stays a ruler.
      item.catalog_index = 0;
    } else {
      auto found = kinds.find(item.type_id);
      if (found == kinds.end()) {
        const auto record = catalog().itemDefaults(item.type_id);
        found = kinds
                    .emplace(item.type_id, Kind{catalog().indexOfId(item.type_id),
                                                record ? record->typeClass : 0})
                    .first;
      }
      item.catalog_index = found->second.index;
      item.item_class = found->second.typeClass;
    }
    if (!item.isMapTile() && item.waccuracy1 > item.waccuracy2) item.waccuracy1 = item.waccuracy2;
    if (out != i) document.items[static_cast<std::size_t>(out)] = item;
    ++out;
  }
  for (int i = out; i < count; ++i) document.items[static_cast<std::size_t>(i)] = Item{};
  document.general.item_count = out;

  // Items without an id get numbers above the largest one; once that reaches
  // the top of the range, the smallest free ones (found in one pass, not per item).
  int largest = 0;
  for (const Item& item : document.liveItems()) largest = std::max(largest, item.id);
  std::vector<bool> taken;
  int smallestFree = 1;
  for (Item& item : document.liveItems()) {
    if (item.id != 0) continue;
    if (largest < INT_MAX) {
      item.id = ++largest;
      continue;
    }
    if (taken.empty()) {
      // Among count + 1 numbers one is always free.
      taken.assign(static_cast<std::size_t>(document.itemCount()) + 2, false);
      for (const Item& other : document.liveItems())
        if (other.id > 0 && other.id < static_cast<int>(taken.size()))
          taken[static_cast<std::size_t>(other.id)] = true;
    }
    while (taken[static_cast<std::size_t>(smallestFree)]) ++smallestFree;
    item.id = smallestFree;
    taken[static_cast<std::size_t>(smallestFree)] = true;
  }

  document.heightsToRelative();
}

bool loadMission(MissionDocument& document, const std::string& path, PageRole role, MisView* view,
                 std::string* error) {
  auto fail = [&](std::string why) {
    platform::showMessage("Error parsing MIS file", "ERROR");
    if (error) *error = std::move(why);
    return false;
  };
  const std::optional<std::string> found = platform::findFile(path);
  if (found && platform::isReadOnlyFile(*found))
    platform::showMessage(text::displayFormat("Dialog Message", "OPENNING_READONLY", {path}));
  std::optional<std::vector<std::uint8_t>> bytes;
  if (found) bytes = platform::readWholeFile(*found);
  if (!bytes) {
    // The document is reset whatever happens to the file: the page's edits were
    // given up before the open, and keeping them under the old name would let
    // the next save write them over that file.
    document.reset(role);
    return fail("cannot read '" + path + "'");
  }

  MisError why;
  MisView readView;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!parseMission(document, text, role, &readView, &why)) {
    // Nothing half-read stays: a partial mission saved over the file would
    // lose the rest of it.
    document.reset(role);
    return fail(path + ":" + std::to_string(why.line) + ": " + why.reason);
  }
  // The page names the file that was read, so that saving replaces that file.
  finishLoadedMission(document, *found);
  if (view) *view = readView;
  return true;
}

} // namespace kav::mission
