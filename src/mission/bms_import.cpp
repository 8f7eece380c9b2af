// The binary mission import: validation, the embedded mission, and the field
// by field conversion into mission text.

#include "mission/bms_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>

#include "mission/bms_format.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

using namespace bms;

// Limits of the validation: far above any mission, low enough that no count
// can make an offset overflow.
constexpr std::uint32_t kMaxSectionItems = 200000;
// With these bounds the largest totals stay small: four sections of 200000 records at 172 bytes
// are 137,600,000 bytes, and two row tables of 1,000,000 rows at 32 bytes are 64,000,000 bytes, so
// the 64-bit offsets summed in validateBinaryMission cannot wrap.
constexpr std::uint32_t kMaxRows = 1000000;
constexpr std::uint32_t kMaxEventRecords = 100000;
constexpr std::uint32_t kMaxEffectRecords = 100000;
// Only the first area effects are converted.
constexpr std::size_t kConvertedEffects = 256;
// The lists the validation expects after the item records.
constexpr std::size_t kListBlocks = kBaseWaypointLists * kWaypointRecordSize +
                                    kGroupRecords * kGroupRecordSize +
                                    kSoundRecords * kSoundRecordSize;
// Neither embedded format turns a byte of its stream into more than a few
// thousand bytes; a stated size beyond this is not worth allocating for.
constexpr std::uint64_t kMaxExpansion = 8192;
// A stated uncompressed size above this is refused outright, before the expansion test against the
// packed size.
constexpr std::uint32_t kMaxEmbeddedSize = 0x0FFFFFFF;

// The marker record of an area-trigger corner, in the file's item form.
constexpr std::int32_t kMarkerWpDistance = 10;
// The fixed values markerRecord writes into a corner record; perception2, perfectionist2 and both
// waccuracy fields share this one, and every field not set stays zero.
constexpr std::int32_t kMarkerHundred = 100;
constexpr std::int32_t kMarkerEdistances[2] = {16, 320};
constexpr std::int32_t kMarkerCrouchTimer = 3;
constexpr std::int32_t kMarkerShootTimer = 5;
constexpr std::int32_t kMarkerAttention = 30;
constexpr std::int32_t kMarkerObliqueness = 15;
constexpr std::int32_t kMarkerMapSymbol = 0xFF;
constexpr std::int32_t kMarkerAdvanceTimer = 10;
constexpr std::int32_t kMarkerMaxAttack = 16;

// Default weapons recovered from the loadout list, by the group they belong to.
constexpr std::string_view kSecondaryWeapons[] = {"WPN_GLOCK17",   "WPN_colt45", "WPN_M9Beretta",
                                                  "WPN_MK23",      "WPN_RemmingtonSG", "WPN_357"};
// writeGeneral takes the first loadout name found in this list as default_accessory, and the first
// found in kSecondaryWeapons as default_secondary.
constexpr std::string_view kAccessoryWeapons[] = {
    "WPN_ANTITANK", "WPN_AT4",     "WPN_BODYARMOR", "WPN_CLAYMORE",       "WPN_STINGER",
    "WPN_JAVELIN",  "WPN_MORTAR",  "WPN_PARACHUTE", "WPN_RPG",            "WPN_SATCHEL_CHARGE",
    "WPN_DESIGNATOR"};
// Names in this list are skipped; any other "WPN_" name not in the two lists above can become
// default_primary, the first one found winning.
constexpr std::string_view kFixedLoadoutWeapons[] = {"WPN_GRENADEFB", "WPN_GRENADEHE",
                                                     "WPN_GRENADESM", "WPN_KNIFE",
                                                     "WPN_SATCHEL_DETONATOR"};

// Every value of the conversion is cut to its field's text: plain values to
// 16 characters, the longer texts as each key says.
constexpr std::size_t kPlainLimit = 16;
// Weapon names of the availability list (a catalog name is far shorter).
constexpr std::size_t kWeaponNameLimit = 63;
// The briefing is split into brief lines of this many characters: a 255-character briefing gives
// lines of 100, 100 and 55.
constexpr std::size_t kBriefChunk = 100;
// Only 255 of the 256 header bytes are read, so a briefing has at most 255 characters even when
// the field has no NUL.
constexpr std::size_t kBriefingLimit = 255;

// Both callers test the block's size with holds() first, so `at` is never past the end and the
// subtraction does not wrap.
bool startsWith(std::span<const std::uint8_t> file, std::size_t at, const std::uint8_t (&magic)[4]) {
  return file.size() - at >= 4 && std::memcmp(file.data() + at, magic, 4) == 0;
}

// Case-insensitive, so "wpn_glock17" matches "WPN_GLOCK17".
bool inList(std::string_view name, std::span<const std::string_view> list) {
  for (std::string_view n : list)
    if (platform::equalsNoCase(n, name)) return true;
  return false;
}

// --- reading the item form ---

struct Record {
  // Points at the start of a record (or the header at offset 0); the caller must see that every
  // offset read lies inside the file, which validateBinaryMission establishes for each section it
  // returns.
  const std::uint8_t* p;
  std::int32_t i32(std::size_t at) const { return getI32(p + at); }
  std::uint32_t u32(std::size_t at) const { return getU32(p + at); }
  std::uint16_t u16(std::size_t at) const { return getU16(p + at); }
  // Reinterprets the two bytes as signed, so a stored 0xFFFF reads as -1 (as wp_adv_trigger does
  // in writeItem).
  std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(getU16(p + at)); }
  std::uint8_t u8(std::size_t at) const { return p[at]; }
  std::int8_t i8(std::size_t at) const { return static_cast<std::int8_t>(p[at]); }
  std::string_view text(std::size_t at, std::size_t width) const { return getText(p + at, width); }
};

using MarkerRecord = std::array<std::uint8_t, kItemRecordSize>;

// Builds an item record of the file's form for one corner of an area trigger or area effect, so
// writeItem can write corners and file items the same way.
MarkerRecord markerRecord(std::int64_t ssn, std::int32_t x, std::int32_t y, std::int32_t z,
                          std::int32_t number) {
  namespace f = item;
  // Zero-initialized: every field not set below is 0.
  MarkerRecord m{};
  std::uint8_t* r = m.data();
  putI32(r + f::kTypeId, kTypeAreaTrigger);
  // Only the low 32 bits of the SSN are kept, as the id field is 32 bits wide.
  putI32(r + f::kId, static_cast<std::int32_t>(static_cast<std::uint32_t>(ssn)));
  putI32(r + f::kPosition, x);
  putI32(r + f::kPosition + 4, y);
  putI32(r + f::kPosition + 8, z);
  putI32(r + f::kWpNumber, number);
  putI32(r + f::kWpDistance, kMarkerWpDistance);
  putI32(r + f::kPerception2, kMarkerHundred);
  putI32(r + f::kPerfectionist2, kMarkerHundred);
  putI32(r + f::kEdistances, kMarkerEdistances[0]);
  putI32(r + f::kEdistances + 4, kMarkerEdistances[1]);
  putU16(r + f::kWaccuracy1, kMarkerHundred);
  putU16(r + f::kWaccuracy2, kMarkerHundred);
  putU16(r + f::kCrouchTimer, kMarkerCrouchTimer);
  putU16(r + f::kShootTimer, kMarkerShootTimer);
  putU16(r + f::kAttention, kMarkerAttention);
  putU8(r + f::kObliqueness, kMarkerObliqueness);
  putU8(r + f::kMapSymbol, kMarkerMapSymbol);
  putI32(r + f::kAdvanceTimer, kMarkerAdvanceTimer);
  putI32(r + f::kMaxAttackDistance, kMarkerMaxAttack);
  return m;
}

// One item section of the mission text, the unit of sorting and writing.
struct Entry {
  // Points either into the file or into Converter::m_markers; both must stay where they are while
  // the entries are used.
  const std::uint8_t* record = nullptr; // the item form; null for a map tile
  // Points into the tile span given to the Converter, which must outlive it.
  const StoredTile* tile = nullptr;
  std::int64_t sortType = 0;
  std::int64_t sortKey = 0;
  // 0 for every entry that is not an area effect's corner, and then writeItem writes all five
  // extra values as 0.
  int extraSlot = 0; // 1..5: the extra value that holds the effect's value
  std::int32_t extraValue = 0;
  std::int32_t extraMode = 0;
  // Set for an effect that spans from 0 to kFullHeightTop; it is passed on in each corner's height
  // fixup.
  bool level = false;
};

// The extra slot and mode of an area effect's kind.
void effectSlot(std::int32_t kind, Entry& e) {
  // Each known kind picks one of extra_val1..5 and its valmode bit, e.g. kind 4 puts the effect's
  // value in extra_val4 with extra_valmode 16; kind 3 and every unknown kind share slot 1 with
  // mode 2.
  switch (kind) {
  case 2: e.extraSlot = 2, e.extraMode = 4; break;
  case 3: e.extraSlot = 1, e.extraMode = 2; break;
  case 4: e.extraSlot = 4, e.extraMode = 16; break;
  case 5: e.extraSlot = 3, e.extraMode = 32; break;
  case 6: e.extraSlot = 5, e.extraMode = 64; break;
  default: e.extraSlot = 1, e.extraMode = 2; break;
  }
}

// --- the conversion ---

class Converter {
 public:
  // Keeps references only: the file, its sections and the tiles must outlive the Converter.
  Converter(std::span<const std::uint8_t> file, const BmsSections& s,
            std::span<const StoredTile> tiles)
      : m_file(file), m_s(s), m_tiles(tiles) {}

  // Call once: it moves the text and the result out, leaving the Converter empty.
  BmsConversion run();

 private:
  Record header() const { return {m_file.data()}; }
  void buildEntries();
  void writeGeneral();
  void writeWeapons();
  void writeBriefing();
  void writeAreaTriggers();
  void writeWaypointLists();
  void writeGroupsAndSounds();
  void writeEvents();
  void writeItem(const Entry& e, int number);
  void writeTile(const Entry& e, int number, int tilesBefore);

  std::span<const std::uint8_t> m_file;
  const BmsSections& m_s;
  std::span<const StoredTile> m_tiles;
  // The mission text built up block by block by the write methods.
  ImportText m_out;
  std::vector<MarkerRecord> m_markers;
  std::vector<Entry> m_entries;
  // The area-trigger numbers buildEntries gives the effects, in effect order; writeAreaTriggers
  // writes a block for each.
  std::vector<std::int64_t> m_effectNumbers;
  // Set by buildEntries to the SSN after the last corner; writeTile takes one SSN each from here,
  // so tiles follow every marker.
  std::int64_t m_nextSsnAfterMarkers = 1; // the map tiles' SSNs
  // run sets items before writeGeneral reads them; writeItem adds one height fixup per item it
  // writes.
  BmsConversion m_result;
};

// Gathers every item section to write (file items, area-trigger and area-effect corners, map
// tiles) and sorts them; m_markers must be filled here and not grown afterwards.
void Converter::buildEntries() {
  // 1. The item records, sections 1 to 4 in file order.
  std::int64_t largestId = 0;
  // Without this flag the first id would be compared with 0: ids -5 and -3 give largestId -3, and
  // nextSsn becomes max(-2, 1) = 1.
  bool anyItem = false;
  // Room for every item, two corners per trigger and per converted effect, and each tile.
  m_entries.reserve(m_s.itemCount + 2 * (m_s.areaTriggerCount + kConvertedEffects) +
                    m_tiles.size());
  for (std::size_t i = 0; i < m_s.itemCount; ++i) {
    // Sections follow each other without gaps, so item i of all four lies at items + i * 172.
    const Record r{m_file.data() + m_s.items + i * kItemRecordSize};
    Entry e;
    e.record = r.p;
    e.sortType = r.i32(item::kTypeId);
    e.sortKey = r.i32(item::kWpNumber);
    m_entries.push_back(e);
    const std::int32_t id = r.i32(item::kId);
    // E.g. ids 7, 12, 9 leave largestId 12 and the first corner gets SSN 13.
    if (!anyItem || id > largestId) largestId = id;
    anyItem = true;
  }
  // The corners get fresh SSNs after the largest one; an SSN is never below 1.
  std::int64_t nextSsn = std::max<std::int64_t>(anyItem ? largestId + 1 : 1, 1);

  // Effects past the first kConvertedEffects are not converted at all.
  const std::size_t effects = std::min(m_s.areaEffectCount, kConvertedEffects);
  // Reserved in full before the first push_back, so the vector never reallocates and the record
  // pointers already stored in m_entries stay valid.
  m_markers.reserve(2 * (m_s.areaTriggerCount + effects));
  auto addCorners = [&](std::int32_t x0, std::int32_t y0, std::int32_t z0, std::int32_t x1,
                        std::int32_t y1, std::int32_t z1, std::int64_t number, Entry base) {
    // The number is stored as the 32-bit wpnumber of both corners, which is how the two corners of
    // one trigger are tied together.
    const auto wp = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    for (int corner = 0; corner < 2; ++corner) {
      m_markers.push_back(corner == 0 ? markerRecord(nextSsn, x0, y0, z0, wp)
                                      : markerRecord(nextSsn, x1, y1, z1, wp));
      ++nextSsn;
      // Each corner copies the base, so an effect's slot, value and level go with both of its
      // corners.
      Entry e = base;
      e.record = m_markers.back().data();
      e.sortType = kTypeAreaTrigger;
      e.sortKey = wp;
      m_entries.push_back(e);
    }
  };

  // 2. Two corners per area trigger: (min x, max y, min z), (max x, min y, max z).
  std::set<std::int32_t> usedNumbers;
  // Record fields: number, min x, max x, min y, max y, min z, max z, attrib, each i32 at four-byte
  // steps.
  for (std::size_t t = 0; t < m_s.areaTriggerCount; ++t) {
    const Record r{m_file.data() + m_s.areaTriggers + t * kAreaTriggerRecordSize};
    // Kept so that step 3 never gives an effect a number a file trigger already has.
    usedNumbers.insert(r.i32(0));
    addCorners(r.i32(4), r.i32(16), r.i32(20), r.i32(8), r.i32(12), r.i32(24), r.i32(0), Entry{});
  }

  // 3. The area effects, each under the smallest number no area trigger uses.
  std::int64_t candidate = 1;
  // Effect record: min x, min y, min z, max x, max y, max z, kind, value; the corners are built in
  // the same (min x, max y, min z), (max x, min y, max z) order as for triggers.
  for (std::size_t k = 0; k < effects; ++k) {
    const Record r{m_file.data() + m_s.areaEffects + k * kAreaEffectRecordSize};
    while (usedNumbers.count(static_cast<std::int32_t>(candidate))) ++candidate;
    const std::int64_t number = candidate++;
    m_effectNumbers.push_back(number);
    Entry base;
    effectSlot(r.i32(24), base);
    base.extraValue = r.i32(28);
    // Matches an effect stored from 0 up to kFullHeightTop, the form of one that covers every
    // height.
    base.level = r.i32(8) == 0 && r.i32(20) == kFullHeightTop;
    addCorners(r.i32(0), r.i32(16), r.i32(8), r.i32(12), r.i32(4), r.i32(20), number, base);
  }

  // 4. The map tiles.
  for (const StoredTile& t : m_tiles) {
    Entry e;
    e.tile = &t;
    // Tiles keep sortKey 0, so tiles of one picture stay in tile-file order after the stable sort.
    e.sortType = static_cast<std::int64_t>(t.picture) + kFirstMapTileType;
    m_entries.push_back(e);
  }

  // 5. By type, then key; equal entries keep the order they were built in.
  std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    return a.sortType != b.sortType ? a.sortType < b.sortType : a.sortKey < b.sortKey;
  });
  // Saved for writeTile, which numbers the tiles after every corner.
  m_nextSsnAfterMarkers = nextSsn;
}

// Writes the general_information block from the header, the item and event counts, and the default
// weapons found in the loadout list.
void Converter::writeGeneral() {
  namespace h = header;
  const Record r = header();
  ImportText& o = m_out;
  o.line("begin general_information");
  o.key("file_version", 2);
  o.quoted("name", r.text(h::kName, 32), 32);
  o.quoted("designer", r.text(h::kDesigner, 32), 32);
  o.plain("terrain", r.text(h::kTerrain, 16), kPlainLimit);
  o.plain("cnv_file", r.text(h::kCnvFile, 16), kPlainLimit);
  o.plain("tt_file", r.text(h::kTtFile, 16), kPlainLimit);
  o.key("terrain_color", r.u32(h::kTerrainColor));
  o.key("attrib", r.i32(h::kAttrib));
  o.key("visible_if", r.u32(h::kVisibleIf));
  o.key("notvisible_if", r.u32(h::kNotVisibleIf));
  o.key("arty", r.u32(h::kArty));
  o.key("water_level", r.u32(h::kWaterLevel));
  // Reassembles the three colour bytes: red 0x12, green 0x34, blue 0x56 give 0x123456, written as
  // 1193046.
  o.key("water_color", static_cast<std::int64_t>(r.u8(h::kWaterRed)) * 65536 +
                           r.u8(h::kWaterGreen) * 256 + r.u8(h::kWaterBlue));
  o.key("murk", r.u16(h::kMurk));
  o.key("fog_level", r.u32(h::kFogLevel));
  o.key("fog_color", r.u32(h::kFogColor));
  o.key("weather_type", r.u32(h::kWeatherType));
  o.key("lowest_elev", 0);
  // The number of entries run decided to write, corners and tiles included, not the file's item
  // count.
  o.key("num_items", m_result.items);
  o.key("num_events", static_cast<std::int64_t>(m_s.eventCount));
  o.plain("sunset", r.text(h::kSunset, 32), kPlainLimit);
  // 8.8 fixed-point hours; the minutes rounded to the nearest.
  const std::uint16_t start = r.u16(h::kStartTime);
  // E.g. 0x0D80 is 13 hours and 128/256 of an hour: (128 * 60 + 128) / 256 = 30, so start_time is
  // 1330.
  const int hours = start >> 8;
  const int minutes = ((start & 0xFF) * 60 + 128) / 256;
  o.raw("  start_time ");
  o.padded(hours * 100 + minutes, 4);
  o.eol();
  o.raw("  minutes_per_day ");
  o.padded(r.u16(h::kMinutesPerDay), 4);
  o.eol();
  o.line("  viewx 0");
  o.line("  viewy 0");
  o.line("  viewz 0");
  o.line("  viewzoom 0.010000");
  for (std::size_t k = 0; k < 4; ++k)
    o.key("gen_def_val" + std::to_string(k + 1), r.u32(h::kGenDefVal + 4 * k));
  o.key("hardwin", r.u8(h::kHardWin));
  o.key("hardlose", r.u8(h::kHardLose));
  // Writes eight signed bytes under one key, each times `scale`: a stored win score of -3 becomes
  // -300.
  auto eight = [&](std::string_view key, std::size_t at, std::int64_t scale) {
    o.raw("  ");
    o.raw(key);
    for (std::size_t k = 0; k < 8; ++k) {
      o.raw(" ");
      o.num(r.i8(at + k) * scale);
    }
    o.eol();
  };
  eight("subgoals_win", h::kSubgoalsWin, 1);
  eight("subgoals_lose", h::kSubgoalsLose, 1);
  eight("win_scores", h::kWinScores, 100);
  eight("lose_scores", h::kLoseScores, 100);
  o.plain("terrain_tile_tga", r.text(h::kTerrainTileTga, 16), kPlainLimit);
  o.raw("  wind ");
  o.num(r.u32(h::kWindSpeed));
  o.raw(" ");
  o.num(r.u32(h::kWindDirection));
  o.eol();
  o.line("  wp_names_blue 0 0 0 0 0 0 0 0");
  o.line("  wp_names_red 0 0 0 0 0 0 0 0");
  o.key("player_type", r.u8(h::kPlayerType));
  o.key("max_saves", r.u8(h::kMaxSaves));
  // Two decimals, halves away from zero. A value no mission can hold (not a
  // number, or beyond any zoom) reads as 0.
  double zoom = static_cast<double>(getF32(r.p + h::kMapZoom)) * 100.0;
  // Also keeps the cast to a 64-bit integer below within range.
  if (!std::isfinite(zoom) || std::fabs(zoom) > 1e15) zoom = 0;
  const auto hundredths = static_cast<std::int64_t>(zoom + (zoom < 0 ? -0.5 : 0.5));
  const std::int64_t whole = hundredths < 0 ? -hundredths : hundredths;
  o.raw("  map_zoom ");
  if (hundredths < 0) o.raw("-");
  o.num(whole / 100);
  o.raw(".");
  o.padded(whole % 100, 2);
  o.eol();
  o.key("bonus_expiration", r.u16(h::kBonusExpiration));

  // The three default weapons, recovered from the loadout list.
  std::string_view primary, secondary, accessory;
  // The loadout list: names separated by NUL bytes, the last one possibly without a NUL.
  const std::string_view loadout(reinterpret_cast<const char*>(m_file.data()) + m_s.loadout,
                                 m_s.loadoutLength);
  for (std::size_t at = 0; at < loadout.size();) {
    std::size_t end = loadout.find('\0', at);
    if (end == std::string_view::npos) end = loadout.size();
    const std::string_view name = loadout.substr(at, end - at);
    // Skips the NUL; after the last name `at` passes the end and the loop stops.
    at = end + 1;
    // Names of four characters or fewer, or without a "WPN_" prefix in any case, are ignored.
    if (name.size() <= 4 || !platform::equalsNoCase(name.substr(0, 4), "WPN_")) continue;
    // E.g. "WPN_M16", "WPN_GLOCK17", "WPN_KNIFE", "WPN_AT4" give primary WPN_M16, secondary
    // WPN_GLOCK17 and accessory WPN_AT4, and the knife is skipped.
    if (inList(name, kSecondaryWeapons)) {
      if (secondary.empty()) secondary = name;
    } else if (inList(name, kAccessoryWeapons)) {
      if (accessory.empty()) accessory = name;
    } else if (!inList(name, kFixedLoadoutWeapons) && primary.empty()) {
      primary = name;
    }
  }
  // A default with no name found is written as null.
  auto weapon = [&](std::string_view key, std::string_view name) {
    o.raw(key);
    if (name.empty())
      o.raw("null");
    else
      o.cleaned(name, kWeaponNameLimit);
    o.eol();
  };
  weapon("  default_primary   ", primary);
  weapon("  default_secondary ", secondary);
  weapon("  default_accessory ", accessory);
  o.line("end general_information");
  o.eol();
}

// Writes one line per availability entry: the name cut to kWeaponNameLimit, padded, and the mode
// its value byte selects.
void Converter::writeWeapons() {
  ImportText& o = m_out;
  o.line("begin weapon_availability");
  o.eol();
  // Name, NUL, one value byte; a NUL where a name would start ends the list.
  const std::uint8_t* p = m_file.data() + m_s.availability;
  const std::size_t n = m_s.availabilityLength;
  // Stops at the end of the list, at a NUL where a name would start, at a name without a NUL, or
  // at a NUL with no value byte after it.
  for (std::size_t at = 0; at < n && p[at] != 0;) {
    const void* nul = std::memchr(p + at, 0, n - at);
    if (!nul) break;
    const auto end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p);
    if (end + 1 >= n) break; // no value byte
    const std::string_view name(reinterpret_cast<const char*>(p) + at, end - at);
    const std::uint8_t value = p[end + 1];
    at = end + 2;
    o.raw("  ");
    o.cleaned(name, kWeaponNameLimit);
    // Pads the name to 20 columns: a 5-character name gets 15 spaces, and one of 20 or more gets
    // none.
    for (std::size_t k = std::min(name.size(), kWeaponNameLimit); k < 20; ++k) o.raw(" ");
    // Value 2 is ARMORY_ONLY, 0 ALWAYS_OFF, and every other value ALWAYS_ON.
    o.line(value == 2 ? "ARMORY_ONLY" : value == 0 ? "ALWAYS_OFF" : "ALWAYS_ON");
  }
  o.line("end weapon_availability");
  o.eol();
}

// An empty briefing writes no briefing block at all.
void Converter::writeBriefing() {
  const std::string_view briefing = header().text(header::kBriefing, kBriefingLimit);
  if (briefing.empty()) return;
  ImportText& o = m_out;
  o.line("begin briefing");
  o.eol();
  for (std::size_t at = 0; at < briefing.size(); at += kBriefChunk) {
    o.raw("  brief \"");
    for (char c : briefing.substr(at, kBriefChunk)) {
      // Double quotes become apostrophes and line breaks become '|', so each chunk stays one
      // quoted line.
      const char out = c == '"' ? '\'' : c == '\n' ? '|' : c;
      o.raw(std::string_view(&out, 1));
    }
    o.line("\"");
  }
  o.line("endbriefing");
  o.eol();
}

// Writes a block for each effect under its assigned number (no attrib), then one for each file
// trigger with its stored attrib.
void Converter::writeAreaTriggers() {
  ImportText& o = m_out;
  for (std::int64_t number : m_effectNumbers) {
    o.begin("areatrig", number);
    o.line("  description \"\"");
    o.line("end areatrig");
    o.eol();
  }
  for (std::size_t t = 0; t < m_s.areaTriggerCount; ++t) {
    const Record r{m_file.data() + m_s.areaTriggers + t * kAreaTriggerRecordSize};
    o.begin("areatrig", r.i32(0));
    o.line("  description \"\"");
    o.keyIfSet("attrib", r.u32(28));
    o.line("end areatrig");
    o.eol();
  }
}

// Writes a block for each waypoint list whose attrib is nonzero; lists with attrib 0 are left out.
void Converter::writeWaypointLists() {
  ImportText& o = m_out;
  auto list = [&](const std::uint8_t* records, std::int64_t firstNumber, int from, int to) {
    for (int n = from; n < to; ++n) {
      const std::uint32_t attrib = getU32(records + static_cast<std::size_t>(n) * kWaypointRecordSize);
      if (attrib == 0) continue;
      o.begin("waypoint", firstNumber + n);
      o.line("  description \"\"");
      o.key("attrib", attrib);
      o.line("end waypoint");
      o.eol();
    }
  };
  // Starts at 1, so list 0 is never written.
  list(m_file.data() + m_s.waypoints, 0, 1, kBaseWaypointLists);
  if (m_s.extraLists) {
    const std::uint8_t* block = m_file.data() + *m_s.extraLists;
    // The extra lists are numbered from the block's third u32 (128 in this editor's exports), so
    // block list n becomes waypoint 128 + n; the records start after the 12-byte block header.
    list(block + 12, getU32(block + 8), 0, static_cast<int>(kExtraListsCount));
  }
}

void Converter::writeGroupsAndSounds() {
  ImportText& o = m_out;
  for (int n = 0; n < kGroupRecords; ++n) {
    const Record r{m_file.data() + m_s.groups + static_cast<std::size_t>(n) * kGroupRecordSize};
    const std::int32_t flags = r.i32(0), commander = r.i32(8);
    // A group with neither flags nor commander is left out.
    if (flags == 0 && commander == 0) continue;
    o.begin("group", n);
    o.line("  description \"\"");
    o.keyIfSet("attrib", flags);
    o.keyIfSet("commander", commander);
    o.line("end group");
    o.eol();
  }
  // The sound lists' file names are part of what the game plays: they come
  // back as they were stored (16 characters at most), without descriptions.
  for (int n = 0; n < kSoundRecords; ++n) {
    const Record r{m_file.data() + m_s.sounds + static_cast<std::size_t>(n) * kSoundRecordSize};
    const std::string_view name = r.text(4, kSoundFileNameSize);
    // A sound list with no file name is left out.
    if (name.empty()) continue;
    o.begin("wav_list", n);
    o.line("  description \"\"");
    o.quoted("file_name", name, kSoundFileNameSize);
    o.line("end wav_list");
    o.eol();
  }
}

// Writes one event block per event record, with its trigger and action rows.
void Converter::writeEvents() {
  ImportText& o = m_out;
  // Action rows are written in this element order, moving stored element 2 to the seventh place;
  // trigger rows are written as stored.
  static constexpr std::size_t kActionOrder[8] = {0, 1, 3, 4, 5, 6, 2, 7};
  auto rows = [&](std::string_view word, std::size_t block, std::size_t total, std::uint32_t first,
                  std::uint8_t count, const std::size_t* order) {
    // A row range past the table is dropped silently: first 10 and count 5 with 12 rows writes no
    // rows block.
    if (count == 0 || static_cast<std::uint64_t>(first) + count > total) return;
    o.raw("  begin ");
    o.raw(word);
    o.raw(" ");
    o.num(count);
    o.eol();
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint8_t* row = m_file.data() + block + (first + k) * kRowSize;
      o.raw("   ");
      for (std::size_t e = 0; e < 8; ++e) {
        o.raw(" ");
        o.num(getI32(row + 4 * (order ? order[e] : e)));
      }
      o.eol();
    }
    o.raw("  end ");
    o.line(word);
  };
  for (std::size_t n = 0; n < m_s.eventCount; ++n) {
    const Record r{m_file.data() + m_s.events + n * kEventRecordSize};
    // Events are numbered and named by their position in the file, from 0.
    o.begin("event", static_cast<std::int64_t>(n));
    o.raw("  name \"Event ");
    o.num(static_cast<std::int64_t>(n));
    o.line("\"");
    o.keyIfSet("attrib", r.u32(event::kAttrib));
    // Reset and delay are stored in 64ths: 640 reads as 10, and 100 as 1, the fraction dropped.
    o.keyIfSet("reset_value", r.u16(event::kResetValue) / kEventTimeScale);
    o.keyIfSet("delay_value", r.u16(event::kDelayValue) / kEventTimeScale);
    rows("triggers", m_s.triggerRows, m_s.triggerCount, r.u32(event::kFirstTrigger),
         r.u8(event::kTriggerCount), nullptr);
    rows("actions", m_s.actionRows, m_s.actionCount, r.u32(event::kFirstAction),
         r.u8(event::kActionCount), kActionOrder);
    o.line("end event");
    o.eol();
  }
}

// Writes one item block from a record in the file's item form (a file item or a corner) and
// records its height fixup.
void Converter::writeItem(const Entry& e, int number) {
  namespace f = item;
  ImportText& o = m_out;
  const Record r{e.record};
  o.begin("item", number);
  o.key("type_id", r.i32(f::kTypeId));
  o.line("  name \"\"");
  o.quoted("iai_name", r.text(f::kIaiName, 8), 8);
  o.quoted("ai_textfile", r.text(f::kAiTextfile, 8), 8);
  o.key("id", r.i32(f::kId));
  o.raw("  position ");
  o.num(r.i32(f::kPosition));
  o.raw(" ");
  o.num(r.i32(f::kPosition + 4));
  // z is written as 0; the record's absolute z goes into the height fixup below.
  o.line(" 0");
  const std::int16_t heading = r.i16(f::kHeading), pitch = r.i16(f::kPitch),
                     roll = r.i16(f::kRoll);
  // facing is written only when one of the three angles is nonzero.
  if (heading != 0 || pitch != 0 || roll != 0) {
    o.raw("  facing ");
    o.num(heading);
    o.raw(" ");
    o.num(pitch);
    o.raw(" ");
    o.num(roll);
    o.eol();
  }
  o.keyIfSet("team", r.u8(f::kTeam));
  o.keyIfSet("map_symbol", r.i8(f::kMapSymbol));
  o.keyIfSet("name_index", r.i32(f::kNameIndex));
  o.keyIfSet("team_budget", r.u8(f::kTeamBudget));
  o.keyIfSet("bmsi_attributes", r.u32(f::kBmsiAttributes));
  o.keyIfSet("nolessthan", r.u8(f::kNoLessThan));
  o.key("nomorethan", r.u8(f::kNoMoreThan));
  o.keyIfSet("weapon_type", r.u8(f::kWeaponType));
  o.keyIfSet("sweapon_type", r.u8(f::kSweaponType));
  o.keyIfSet("group_id", r.u8(f::kGroupId));
  o.keyIfSet("group_rel", r.i32(f::kGroupRel));
  o.keyIfSet("waypoint_id", r.u8(f::kWaypointId));
  o.keyIfSet("wpnumber", r.i32(f::kWpNumber));
  o.key("wpdistance", r.i32(f::kWpDistance));
  // Read as signed, so a stored 0xFFFF is written as -1.
  o.key("wp_adv_trigger", r.i16(f::kWpAdvTrigger));
  for (std::size_t k = 0; k < 4; ++k)
    o.keyIfSet("wpgoal" + std::to_string(k), r.u8(f::kWpGoal + k));
  o.keyIfSet("ttoolindex", r.i32(f::kTtoolIndex));
  o.keyIfSet("alert_state", r.u8(f::kAlertState));
  o.keyIfSet("blink_parent_a", r.u8(f::kBlinkParentA));
  o.keyIfSet("blink_parent_b", r.u8(f::kBlinkParentB));
  o.keyIfSet("blink_group_a", r.u8(f::kBlinkGroupA));
  o.keyIfSet("blink_group_b", r.u8(f::kBlinkGroupB));
  o.key("obliqueness", r.u8(f::kObliqueness));
  o.key("waccuracy1", r.u16(f::kWaccuracy1));
  o.key("waccuracy2", r.u16(f::kWaccuracy2));
  o.key("perception2", r.i32(f::kPerception2));
  o.key("perfectionist2", r.i32(f::kPerfectionist2));
  o.key("movetimer", r.u16(f::kMoveTimer));
  o.key("crouchtimer", r.u16(f::kCrouchTimer));
  o.key("shoottimer", r.u16(f::kShootTimer));
  o.key("attention", r.u16(f::kAttention));
  o.key("advancetimer", r.i32(f::kAdvanceTimer));
  o.key("max_attack_distance", r.i32(f::kMaxAttackDistance));
  o.raw("  edistances ");
  o.num(r.i32(f::kEdistances));
  o.raw(" ");
  o.num(r.i32(f::kEdistances + 4));
  o.eol();
  o.keyIfSet("next_ssn", r.i32(f::kNextSsn));
  o.keyIfSet("color_override", r.u8(f::kColorOverride));
  o.keyIfSet("grenades", r.u8(f::kGrenades));
  o.keyIfSet("mission_critical", r.u8(f::kMissionCritical));
  o.keyIfSet("lfp_group", r.u8(f::kLfpGroup));
  o.line("  extra_mlink \"\"");
  // Only the entry's own slot gets its value: an effect of kind 5 with value 40 writes extra_val3
  // 40 and extra_valmode 32, and every file item writes five zeros.
  for (int slot = 1; slot <= 5; ++slot)
    o.key("extra_val" + std::to_string(slot), slot == e.extraSlot ? e.extraValue : 0);
  o.key("extra_valmode", e.extraMode);
  o.line("  extra_bheight 0");
  // At most 31 of the field's 32 bytes are read; an empty string is written as "null".
  const std::string_view gen = r.text(f::kGenString, 31);
  if (gen.empty())
    o.line("  gen_string \"null\"");
  else
    o.quoted("gen_string", gen, 31);
  o.line("end item");
  o.eol();

  // One fixup per written item, in writing order, with its type, SSN, position and absolute z;
  // tiles get none.
  BmsHeightFixup fix;
  fix.type_id = r.i32(f::kTypeId);
  fix.ssn = r.i32(f::kId);
  fix.x = r.i32(f::kPosition);
  fix.y = r.i32(f::kPosition + 4);
  fix.z = r.i32(f::kPosition + 8);
  fix.level = e.level;
  m_result.fixups.push_back(fix);
}

// Writes one map tile as an item block; most fields are fixed, the position, codes and picture
// coming from the tile file.
void Converter::writeTile(const Entry& e, int number, int tilesBefore) {
  ImportText& o = m_out;
  const StoredTile& t = *e.tile;
  o.begin("item", number);
  o.key("type_id", static_cast<std::int64_t>(t.picture) + kFirstMapTileType);
  o.line("  name \"MapTile\"");
  o.line("  iai_name \"\"");
  o.line("  ai_textfile \"\"");
  // Each tile takes the next SSN after the corners' SSNs.
  o.key("id", m_nextSsnAfterMarkers++);
  o.raw("  position ");
  // x is shifted up and y down by 0x80000, with unsigned arithmetic so a wrap past the 32-bit
  // range stays defined: x 0 gives 524288.
  o.num(static_cast<std::int32_t>(static_cast<std::uint32_t>(t.x) + 0x80000u));
  o.raw(" ");
  o.num(static_cast<std::int32_t>(static_cast<std::uint32_t>(t.y) - 0x80000u));
  o.line(" 0");
  o.line("  team 1");
  o.line("  wpdistance 4");
  o.line("  wp_adv_trigger 0");
  o.keyIfSet("layer", t.layer);
  o.line("  obliqueness 15");
  o.line("  waccuracy1 100");
  o.line("  waccuracy2 100");
  o.line("  perception2 100");
  o.line("  perfectionist2 100");
  o.line("  crouchtimer 3");
  o.line("  shoottimer 5");
  o.line("  attention 30");
  o.line("  advancetimer 10");
  o.line("  max_attack_distance 100");
  o.line("  edistances 10 100");
  o.line("  extra_mlink \"\"");
  // The file stores codes 4 and 7 exchanged.
  o.key("extra_val1", t.code == 4 ? 7 : t.code == 7 ? 4 : t.code);
  // The number of tiles written before this one: the first tile gets 0, the next 1.
  o.key("extra_val2", tilesBefore);
  o.line("  extra_val3 0");
  o.line("  extra_val4 0");
  o.line("  extra_val5 0");
  o.line("  extra_valmode 0");
  // The tile's picture again, as its type_id does.
  o.key("extra_bheight", t.picture);
  o.line("  gen_string \"\"");
  o.line("end item");
  o.eol();
}

// Builds and sorts the entries, then writes the text blocks in their fixed order and the items
// last.
BmsConversion Converter::run() {
  buildEntries();
  // Entries past kMaxItems in sorted order are dropped and only counted.
  const std::size_t written = std::min<std::size_t>(m_entries.size(), kMaxItems);
  m_result.items = static_cast<int>(written);
  m_result.itemsLeftOut = static_cast<int>(m_entries.size() - written);

  // The text grows as it goes; this is about what it needs.
  std::size_t rows = m_s.triggerCount + m_s.actionCount;
  // The estimate is capped at 256 MiB, so a file of large counts reserves no more than that up
  // front.
  m_out.reserve(std::min<std::size_t>(65536 + 160 * m_s.eventCount + 120 * rows + 1400 * written,
                                      std::size_t{1} << 28));
  m_out.line("// mission metafile, imported from a .bms by Kavpro");
  m_out.eol();
  m_out.eol();
  // m_result.items is set above, before writeGeneral writes num_items.
  writeGeneral();
  writeWeapons();
  writeBriefing();
  writeAreaTriggers();
  writeWaypointLists();
  writeGroupsAndSounds();
  writeEvents();
  // Counts tiles written so far, for each tile's extra_val2.
  int tiles = 0;
  m_result.fixups.reserve(written);
  for (std::size_t n = 0; n < written; ++n) {
    const Entry& e = m_entries[n];
    // Items are numbered by their position among the written entries, tiles included.
    if (e.tile)
      writeTile(e, static_cast<int>(n), tiles++);
    else
      writeItem(e, static_cast<int>(n));
  }
  m_result.text = std::move(m_out.text());
  return std::move(m_result);
}

std::string readableSize(std::uint64_t n) {
  return std::to_string(n) + " bytes";
}

} // namespace

// Walks the sections in file order, checks each fits in the file, and returns their offsets and
// counts; anything that does not fit returns nothing.
std::optional<BmsSections> validateBinaryMission(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  // 1. The header and the magic (its version byte is not checked).
  if (size < kHeaderSize || std::memcmp(file.data(), kMagic, 3) != 0) return std::nullopt;
  const std::uint8_t* h = file.data();
  BmsSections s;
  // Every offset below stays far inside 64 bits: the counts are bounded first.
  auto holds = [&](std::uint64_t at, std::uint64_t n) { return at <= size && n <= size - at; };

  // 2. The two weapon lists.
  s.loadout = kHeaderSize;
  s.loadoutLength = getU16(h + header::kLoadoutLength);
  // The availability list follows the loadout list; both lengths are u16, so `at` is at most 616 +
  // 2 * 65535 here.
  s.availability = s.loadout + s.loadoutLength;
  s.availabilityLength = getU16(h + header::kAvailabilityLength);
  std::uint64_t at = s.availability + s.availabilityLength;
  if (!holds(0, at)) return std::nullopt;

  // 3. The item records of the four sections.
  std::uint64_t items = 0;
  for (std::size_t k = 0; k < kItemSections; ++k) {
    const std::uint32_t count = getU32(h + header::kSectionCounts + 4 * k);
    // A section above the bound refuses the file, keeping items * 172 small.
    if (count > kMaxSectionItems) return std::nullopt;
    items += count;
  }
  s.items = static_cast<std::size_t>(at);
  s.itemCount = static_cast<std::size_t>(items);
  if (!holds(at, items * kItemRecordSize)) return std::nullopt;
  at += items * kItemRecordSize;

  // 4. Waypoint lists, groups and sound lists.
  if (!holds(at, kListBlocks)) return std::nullopt;
  s.waypoints = static_cast<std::size_t>(at);
  s.groups = s.waypoints + kBaseWaypointLists * kWaypointRecordSize;
  s.sounds = s.groups + kGroupRecords * kGroupRecordSize;
  at += kListBlocks;

  // 5. The area triggers (a negative count as a signed 16-bit number is refused).
  const auto triggers = static_cast<std::int16_t>(getU16(h + header::kAreaTriggerCount));
  // A stored count of 0x8000 or more reads as negative and is refused, so at most 32767 triggers
  // are read.
  if (triggers < 0) return std::nullopt;
  s.areaTriggers = static_cast<std::size_t>(at);
  s.areaTriggerCount = static_cast<std::size_t>(triggers);
  if (!holds(at, s.areaTriggerCount * kAreaTriggerRecordSize)) return std::nullopt;
  at += s.areaTriggerCount * kAreaTriggerRecordSize;

  // 6. The events and their rows.
  if (!holds(at, kEventCountsSize)) return std::nullopt;
  const std::uint32_t events = getU32(file.data() + at);
  const std::uint32_t triggerRows = getU32(file.data() + at + 4);
  const std::uint32_t actionRows = getU32(file.data() + at + 8);
  // Each count is bounded before any product is formed.
  if (triggerRows > kMaxRows || actionRows > kMaxRows || events > kMaxEventRecords)
    return std::nullopt;
  at += kEventCountsSize;
  s.eventCount = events;
  s.triggerCount = triggerRows;
  s.actionCount = actionRows;
  s.events = static_cast<std::size_t>(at);
  // E.g. 2 events, 3 trigger rows and 1 action row take 48 bytes of events, then 96 bytes of
  // trigger rows, then 32 of action rows.
  const std::uint64_t eventBytes = std::uint64_t{events} * kEventRecordSize;
  const std::uint64_t rowBytes = (std::uint64_t{triggerRows} + actionRows) * kRowSize;
  if (!holds(at, eventBytes + rowBytes)) return std::nullopt;
  s.triggerRows = static_cast<std::size_t>(at + eventBytes);
  s.actionRows = s.triggerRows + triggerRows * kRowSize;
  at += eventBytes + rowBytes;

  // 7. The area effects.
  if (!holds(at, 4)) return std::nullopt;
  const std::uint32_t effects = getU32(file.data() + at);
  if (effects > kMaxEffectRecords) return std::nullopt;
  at += 4;
  s.areaEffects = static_cast<std::size_t>(at);
  s.areaEffectCount = effects;
  if (!holds(at, std::uint64_t{effects} * kAreaEffectRecordSize)) return std::nullopt;
  at += std::uint64_t{effects} * kAreaEffectRecordSize;

  // 8. The optional blocks of this editor's exports.
  if (holds(at, kExtraListsBlockSize) && startsWith(file, at, kExtraListsMagic)) {
    s.extraLists = static_cast<std::size_t>(at);
    at += kExtraListsBlockSize;
  }
  if (holds(at, kEmbeddedHeaderSize) && startsWith(file, at, kEmbeddedMagic))
    s.embedded = static_cast<std::size_t>(at);
  // Any other bytes after the area effects are ignored.
  return s;
}

// Returns the embedded MIS text and tile file, or nothing when the block is absent, of another
// version, of an unusable format or fails to unpack.
std::optional<EmbeddedMission> unpackEmbeddedMission(std::span<const std::uint8_t> file,
                                                     const BmsSections& sections) {
  if (!sections.embedded) return std::nullopt;
  const std::span<const std::uint8_t> block = file.subspan(*sections.embedded);
  const std::uint8_t* h = block.data();
  if (getU32(h + embedded::kVersion) != kEmbeddedVersion) return std::nullopt;
  const auto format = platform::compressionFormatFromCode(getU32(h + embedded::kFormat));
  // The stored code must name a format the platform can decompress.
  if (!format || !platform::compressionAvailable(*format)) return std::nullopt;
  const std::uint32_t misSize = getU32(h + embedded::kMisSize);
  const std::uint32_t misPacked = getU32(h + embedded::kMisPacked);
  const std::uint32_t tilSize = getU32(h + embedded::kTilSize);
  const std::uint32_t tilPacked = getU32(h + embedded::kTilPacked);
  // Summed in 64 bits, so two large packed sizes cannot wrap past the test.
  if (std::uint64_t{kEmbeddedHeaderSize} + misPacked + tilPacked > block.size()) return std::nullopt;
  if (misSize > kMaxEmbeddedSize || tilSize > kMaxEmbeddedSize) return std::nullopt;
  // E.g. 100 packed bytes allow at most 100 * 8192 + 65536 = 884,736 unpacked bytes.
  if (misSize > std::uint64_t{misPacked} * kMaxExpansion + 65536 ||
      tilSize > std::uint64_t{tilPacked} * kMaxExpansion + 65536)
    return std::nullopt;

  const auto packedText = block.subspan(kEmbeddedHeaderSize, misPacked);
  auto text = platform::decompress(*format, packedText, misSize);
  if (!text) return std::nullopt;
  EmbeddedMission result;
  result.text.assign(reinterpret_cast<const char*>(text->data()), text->size());
  // A tile size of 0 means the export embedded no tile file.
  if (tilSize != 0) {
    const auto packedTiles = block.subspan(kEmbeddedHeaderSize + misPacked, tilPacked);
    auto tiles = platform::decompress(*format, packedTiles, tilSize);
    // A tile file that fails to unpack fails the whole block, text included.
    if (!tiles) return std::nullopt;
    result.tiles = std::move(*tiles);
  }
  return result;
}

// Reads the tile records of a tile file; anything not starting with the expected header gives no
// tiles.
std::vector<StoredTile> readImportTiles(std::span<const std::uint8_t> file) {
  std::vector<StoredTile> tiles;
  constexpr std::size_t kHeader = 16, kRecord = 12;
  // Bytes 1 to 3 must read "lit"; byte 0 is not checked.
  if (file.size() < kHeader || std::memcmp(file.data() + 1, "lit", 3) != 0) return tiles;
  // The count is the smaller of the stated one and what the file holds: 100 stated with 120 record
  // bytes gives 10.
  const std::size_t n = std::min<std::size_t>(getU32(file.data() + 4),
                                              (file.size() - kHeader) / kRecord);
  tiles.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = file.data() + kHeader + i * kRecord;
    StoredTile t;
    t.x = getI32(p);
    t.y = getI32(p + 4);
    // Record: i32 x, i32 y, u8 picture, u8 code, u16 layer.
    t.picture = p[8];
    t.code = p[9];
    t.layer = getU16(p + 10);
    tiles.push_back(t);
  }
  return tiles;
}

std::optional<BmsConversion> convertBinaryMission(std::span<const std::uint8_t> file,
                                                  const BmsSections& sections,
                                                  std::span<const StoredTile> tiles) {
  // Allocation failures of a large file become nothing; any other exception passes to the caller.
  try {
    return Converter(file, sections, tiles).run();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

namespace {

// A view over the string's bytes, valid only while the string lives unchanged.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The whole file when it can be read and is below the size limit.
std::optional<std::vector<std::uint8_t>> readLimited(const std::string& path, std::string* why) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    *why = "cannot read '" + path + "': " + ec.message();
    return std::nullopt;
  }
  // The size is tested before any byte is read, so an oversized file is never loaded.
  if (size >= kMaxBmsImportSize) {
    *why = "'" + path + "' is " + readableSize(size) + " long, too large for a binary mission";
    return std::nullopt;
  }
  auto bytes = platform::readWholeFile(path);
  if (!bytes) *why = "cannot read '" + path + "'";
  return bytes;
}

} // namespace

// Reads and validates the file, prefers the embedded mission, and otherwise converts the file into
// mission text; the tile output is written before the mission each time.
BmsImportResult importBinaryMissionFiles(const std::string& bmsPath,
                                         const BmsImportOptions& options) {
  BmsImportResult result;
  const auto file = readLimited(bmsPath, &result.why);
  if (!file) {
    result.status = BmsImportStatus::ReadFailed;
    return result;
  }
  const auto sections = validateBinaryMission(*file);
  if (!sections) {
    result.status = BmsImportStatus::NotBinaryMission;
    result.why = "'" + bmsPath + "' is not a binary mission that can be read";
    return result;
  }
  // Without a given path, the output name is derived from the binary mission's path.
  result.misPath = options.misPath.empty() ? importOutputName(bmsPath, "mis") : options.misPath;
  result.tilPath = platform::setExtension(result.misPath, "til");
  std::error_code ec;
  // An error in the existence test counts as no file, and the import goes on without asking.
  if (options.askBeforeReplacing && std::filesystem::exists(result.misPath, ec) &&
      !confirmReplacingImport(result.misPath, bmsImportCaption())) {
    result.status = BmsImportStatus::Declined;
    result.why = "'" + result.misPath + "' exists and was not replaced";
    return result;
  }

  // The embedded mission, when it can be used; any failure here falls through
  // to the conversion.
  if (auto embedded = unpackEmbeddedMission(*file, *sections)) {
    // Write errors here are dropped: the conversion below is tried instead.
    std::string ignored;
    bool written = true;
    // Tiles first, so a written mission always has its tile file beside it.
    if (!embedded->tiles.empty())
      written = platform::writeFileAtomic(result.tilPath, embedded->tiles, &ignored);
    if (written) written = platform::writeFileAtomic(result.misPath, bytesOf(embedded->text), &ignored);
    if (written) {
      // A tile file left by an earlier import no longer belongs to the mission.
      if (embedded->tiles.empty()) std::filesystem::remove(result.tilPath, ec);
      result.status = BmsImportStatus::Embedded;
      return result;
    }
  }

  // The conversion, with the tiles of the tile file beside the binary mission.
  const std::string ownTiles = platform::setExtension(bmsPath, "til");
  std::optional<std::vector<std::uint8_t>> tileFile;
  // A tile file that cannot be read is treated as none: the conversion gets no tiles.
  if (std::filesystem::is_regular_file(ownTiles, ec)) tileFile = platform::readWholeFile(ownTiles);
  const std::vector<StoredTile> tiles =
      tileFile ? readImportTiles(*tileFile) : std::vector<StoredTile>{};
  auto conversion = convertBinaryMission(*file, *sections, tiles);
  // Set before the checks below, so every early return from here on reports a write failure.
  result.status = BmsImportStatus::WriteFailed;
  if (!conversion) {
    result.why = "not enough memory to convert '" + bmsPath + "'";
    return result;
  }
  // The tile output first: the mission is written only when everything
  // before it has been.
  if (tileFile) {
    // The tile file is copied as read, not rebuilt from the parsed tiles.
    if (!platform::writeFileAtomic(result.tilPath, *tileFile, &result.why)) return result;
  } else {
    // Without a tile file, one left at the output path would no longer belong to the mission.
    std::filesystem::remove(result.tilPath, ec);
  }
  if (!platform::writeFileAtomic(result.misPath, bytesOf(conversion->text), &result.why))
    return result;
  result.status = BmsImportStatus::Converted;
  result.why.clear();
  result.fixups = std::move(conversion->fixups);
  result.items = conversion->items;
  result.itemsLeftOut = conversion->itemsLeftOut;
  return result;
}

std::string bmsImportCaption() {
  return text::displayText("Import", "BMS_IMPORT_CAPTION");
}

// Statuses with no failure text (Declined and the successes) give an empty string.
std::string bmsImportFailureText(BmsImportStatus status) {
  switch (status) {
  case BmsImportStatus::ReadFailed: return text::displayText("Import", "CANT_READ_FILE");
  case BmsImportStatus::NotBinaryMission: return text::displayText("Import", "NOT_A_BMS");
  case BmsImportStatus::WriteFailed: return text::displayText("Import", "BMS_CANT_WRITE");
  default: return {};
  }
}

// The report ends with the mission path after a blank line; the embedded case has one message, the
// converted case two separated by a blank line.
std::string bmsImportReport(bool embedded, const std::string& misPath) {
  constexpr std::string_view kGap = "\r\n\r\n";
  std::string report;
  if (embedded) {
    report.append(text::displayText("Import", "BMS_IMPORTED_WHOLE"));
  } else {
    report.append(text::displayText("Import", "BMS_IMPORTED"))
        .append(kGap)
        .append(text::displayText("Import", "SAVED_AS"));
  }
  return report.append(kGap).append(misPath);
}

// The message and the path are separated by a blank line, as in bmsImportReport.
std::string bmsImportNotOpenedText(const std::string& misPath) {
  return std::string(text::displayText("Import", "BMS_NOT_OPENED")) + "\r\n\r\n" + misPath;
}

} // namespace kav::mission
