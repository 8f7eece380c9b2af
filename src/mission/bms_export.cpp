// The binary mission export. The document is prepared in place (compound
// items, absolute heights, sorted items), the file is built in memory section
// by section, the document is put back, and only then is the file written
// through a temporary file that replaces the target.

#include "mission/bms_export.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "gamedata/def_reader.h"
#include "gamedata/def_values.h"
#include "gamedata/export_log.h"
#include "gamedata/file_manager.h"
#include "gamedata/maptile.h"
#include "gamedata/model_stats.h"
#include "gamedata/scramble.h"
#include "mission/bms_format.h"
#include "mission/catalogs.h"
#include "mission/listings.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

using gamedata::LogLevel;

// The loadout entries every mission hands out after its default weapons.
constexpr std::string_view kFixedLoadout[] = {"WPN_GRENADEFB", "WPN_GRENADEHE", "WPN_GRENADESM",
                                              "WPN_KNIFE"};

// Area effect bits of an area trigger's first point, in the order the records
// are made, with their kinds.
constexpr std::int32_t kEffectMoveBit = 0x02;   // kind 1, extra_val1
constexpr std::int32_t kEffectValue2Bit = 0x04; // kind 2, extra_val2
constexpr std::int32_t kEffectValue3Bit = 0x20; // kind 5, extra_val3 (0..255)
constexpr std::int32_t kEffectValue4Bit = 0x10; // kind 4, extra_val4 (0..255)
constexpr std::int32_t kEffectLinkBit = 0x08;   // kind 3, extra_mlink bytes
constexpr std::int32_t kEffectValue5Bit = 0x40; // kind 6, extra_val5 (0..255)

std::size_t bytes(int count, std::size_t recordSize) {
  return static_cast<std::size_t>(std::max(count, 0)) * recordSize;
}

std::int32_t byteRange(std::int32_t v) {
  return std::clamp(v, 0, 255);
}

std::string_view cut(std::string_view s, std::size_t n) {
  return s.substr(0, std::min(s.size(), n));
}

// The file being built: appends return a pointer to zeroed room. Sized once
// for the whole file (large blocks on huge pages), so it is never copied.
class Buffer {
 public:
  std::vector<std::uint8_t> bytes;
  bool reserve(std::size_t n) { return platform::sizeForLoad(bytes, n); }
  std::uint8_t* grow(std::size_t n) {
    if (m_used + n > bytes.size()) bytes.resize(m_used + n);
    std::uint8_t* p = bytes.data() + m_used;
    m_used += n;
    return p;
  }
  std::size_t size() const { return m_used; }
  std::uint8_t* at(std::size_t offset) { return bytes.data() + offset; }
  std::span<const std::uint8_t> view() const { return {bytes.data(), m_used}; }
  void release() {
    std::vector<std::uint8_t>().swap(bytes);
    m_used = 0;
  }

 private:
  std::size_t m_used = 0;
};

// The bounds of a list in a u16 field: the catalog bounds keep the lists far
// below it (128 weapons of at most 63 characters), but a field never wraps.
std::uint16_t lengthField(std::size_t n) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF));
}

class Exporter {
 public:
  Exporter(MissionDocument& document, const BmsExportOptions& options, gamedata::ExportLog& log,
           BmsExportResult& result)
      : m_doc(document), m_options(options), m_log(log), m_result(result) {}

  bool run(const std::string& path);

 private:
  // Steps before the file.
  void addCompoundItems();
  const std::vector<int>& compoundChildren(int typeId);
  void sortItems();
  // The file.
  std::size_t plannedSize() const;
  void chooseItems();
  void warnAboutVehicles();
  void writeHeader();
  void writeLists();
  void writeItemSections();
  void writeWaypointLists(int first, int last);
  void writeGroupsAndSounds();
  void writeAreaTriggers();
  void writeEvents();
  void buildAreaEffects();
  void writeAreaEffects();
  void writeExtraWaypointLists();
  void appendEmbeddedMission();
  // After the file.
  void putDocumentBack(bool listAssets);
  void fail(const std::string& path, const std::string& why);
  void writeSummary();

  MissionDocument& m_doc;
  const BmsExportOptions& m_options;
  gamedata::ExportLog& m_log;
  BmsExportResult& m_result;
  Buffer m_out; // everything up to the embedded mission block
  // The embedded mission block: its header and the two compressed files.
  std::uint8_t m_embeddedHeader[bms::kEmbeddedHeaderSize] = {};
  std::vector<std::uint8_t> m_packedText, m_packedTiles;
  // The asset listing, made while the compound items were in the document and
  // written only once the binary mission is on disk.
  std::optional<std::string> m_assetListing;
  std::unordered_map<int, std::vector<int>> m_compounds; // type id -> child type ids
  std::vector<std::uint8_t> m_selected;                  // per item, for selection-only
  std::vector<int> m_sections[bms::kItemSections];       // item indexes per section
  std::vector<std::int32_t> m_markerPosition;            // per item: section-3 items before it
  int m_vehicles = 0;
  int m_critical = 0;
};

// --- step 2: compound items ---

const std::vector<int>& Exporter::compoundChildren(int typeId) {
  auto [it, fresh] = m_compounds.try_emplace(typeId);
  if (!fresh) return it->second;
  // The file is looked for once per type: every item of the type adds the same.
  const std::string name =
      std::to_string(static_cast<std::int64_t>(typeId) + kItemsDefIdOffset) + ".stx";
  if (!gamedata::fileExists(name)) return it->second;
  std::vector<int>& children = it->second;
  gamedata::readDefinitionFile(
      name,
      [&](const gamedata::LineTokens& tokens, int) {
        if (tokens.empty()) return 0;
        const std::int64_t id = gamedata::definitionInt(tokens[0]);
        const std::int64_t type = id - kItemsDefIdOffset;
        if (type < INT32_MIN || type > INT32_MAX) return 0;
        // Index 0 is the catalog's first record and its "not found".
        if (catalog().indexOfId(static_cast<int>(type)) != 0)
          children.push_back(static_cast<int>(type));
        return 0;
      },
      gamedata::kGameDefinitionKey);
  return children;
}

void Exporter::addCompoundItems() {
  bool reportedFull = false;
  for (int i = m_doc.itemCount() - 1; i >= 0; --i) {
    const Item& parent = m_doc.items[static_cast<std::size_t>(i)];
    if (parent.isUtility() || !catalog().itemDefaults(parent.type_id)) continue;
    const std::vector<int>& children = compoundChildren(parent.type_id);
    if (children.empty()) continue;
    const std::int32_t x = parent.position[0], y = parent.position[1], z = parent.position[2];
    const int parentId = parent.id;
    for (int type : children) {
      const int index = m_doc.addItem(type, x, y, z);
      if (index < 0) {
        if (!reportedFull)
          m_log.write("Compound items of item " + std::to_string(parentId) +
                          " and earlier ones left out: the item table is full",
                      LogLevel::Warning);
        reportedFull = true;
        break;
      }
      m_doc.items[static_cast<std::size_t>(index)].extra_valmode =
          static_cast<std::int32_t>(kGeneratedItemMark);
      ++m_result.generatedItems;
    }
  }
}

// --- step 4: sorting ---

void Exporter::sortItems() {
  const auto live = m_doc.liveItems();
  const std::size_t n = live.size();
  std::vector<std::int64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = bmsSortKey(live[i]);
  const std::vector<int> order = exchangeSortOrder(keys);

  // Position p takes the item that was at order[p], one cycle at a time.
  std::vector<std::uint8_t> placed(n, 0);
  for (std::size_t p = 0; p < n; ++p) {
    if (placed[p] || static_cast<std::size_t>(order[p]) == p) continue;
    const Item held = live[p];
    std::size_t q = p;
    for (;;) {
      placed[q] = 1;
      const std::size_t from = static_cast<std::size_t>(order[q]);
      if (from == p) {
        live[q] = held;
        break;
      }
      live[q] = live[from];
      q = from;
    }
  }

  if (std::vector<int>* selection = m_options.selection) {
    std::vector<int> newIndex(n);
    for (std::size_t p = 0; p < n; ++p)
      newIndex[static_cast<std::size_t>(order[p])] = static_cast<int>(p);
    for (int& index : *selection)
      if (index >= 0 && static_cast<std::size_t>(index) < n)
        index = newIndex[static_cast<std::size_t>(index)];
  }
}

// --- the file ---

// An upper bound of everything before the embedded block (the two weapon
// lists at their field's limit).
std::size_t Exporter::plannedSize() const {
  using namespace bms;
  std::size_t rows = 0;
  for (const Event& e : m_doc.liveEvents())
    rows += static_cast<std::size_t>(std::clamp(e.trigger_count, 0, kEventRows) +
                                     std::clamp(e.action_count, 0, kEventRows));
  return kHeaderSize + 2 * 0xFFFF + static_cast<std::size_t>(m_doc.itemCount()) * kItemRecordSize +
         kBaseWaypointLists * kWaypointRecordSize + kGroupRecords * kGroupRecordSize +
         kSoundRecords * kSoundRecordSize + kAreaTriggerSlots * kAreaTriggerRecordSize +
         kEventCountsSize + static_cast<std::size_t>(m_doc.eventCount()) * kEventRecordSize +
         rows * kRowSize + 4 + kMaxAreaEffects * kAreaEffectRecordSize + kExtraListsBlockSize;
}

void Exporter::chooseItems() {
  const auto live = m_doc.liveItems();
  const std::size_t n = live.size();
  if (m_options.selectionOnly) {
    m_selected.assign(n, 0);
    if (m_options.selection)
      for (int index : *m_options.selection)
        if (index >= 0 && static_cast<std::size_t>(index) < n)
          m_selected[static_cast<std::size_t>(index)] = 1;
  }
  m_markerPosition.assign(n, 0);
  std::int32_t markers = 0;
  for (std::size_t i = 0; i < n; ++i) {
    m_markerPosition[i] = markers;
    const Item& item = live[i];
    if (m_options.selectionOnly && !m_selected[i]) continue;
    if (item.item_class == kClassVehicle) ++m_vehicles;
    if (item.mission_critical == 1) ++m_critical;
    const int section = bmsItemSection(item);
    if (section == 0) continue;
    m_sections[section - 1].push_back(static_cast<int>(i));
    if (section == 3) ++markers;
  }
  for (int s = 0; s < bms::kItemSections; ++s)
    m_result.sectionCounts[s] = static_cast<int>(m_sections[s].size());
}

void Exporter::warnAboutVehicles() {
  const auto attrib = static_cast<std::uint32_t>(m_doc.general.attrib);
  if ((attrib & kManyVehiclesAttribMask) != 0 || m_vehicles + 1 <= kMaxVehicles) return;
  platform::showMessage(
      text::displayFormat("Dialog Message", "TOO_MANY_MITEMS", {m_vehicles + 1, kMaxVehicles}),
      "WARNING");
}

void Exporter::writeHeader() {
  namespace h = bms::header;
  using namespace bms;
  const GeneralInformation& g = m_doc.general;
  std::uint8_t* p = m_out.grow(kHeaderSize);
  std::memcpy(p + h::kMagic, kMagic, sizeof kMagic);
  putText(p + h::kName, 32, textOf(g.name));
  putText(p + h::kDesigner, 32, textOf(g.designer));
  putText(p + h::kTerrain, 16, textOf(g.terrain));
  putText(p + h::kCnvFile, 16, textOf(g.cnv_file));
  putText(p + h::kTtFile, 16, textOf(g.tt_file));
  putText(p + h::kLoadoutFile, 16, textOf(g.loadoutfile));
  putI32(p + h::kTerrainColor, g.terrain_color);
  putI32(p + h::kAttrib, g.attrib);
  putI32(p + h::kVisibleIf, g.visible_if);
  putI32(p + h::kNotVisibleIf, g.notvisible_if);
  putI32(p + h::kArty, g.arty);
  putI32(p + h::kWaterLevel, g.water_level);
  putI32(p + h::kFogLevel, g.fog_level);
  putI32(p + h::kFogColor, g.fog_color);
  for (int s = 0; s < kItemSections; ++s)
    putI32(p + h::kSectionCounts + 4 * static_cast<std::size_t>(s), m_result.sectionCounts[s]);
  putI32(p + h::kEventCount, m_doc.eventCount());
  putI32(p + h::kWeatherType, g.weather_type);
  for (std::size_t k = 0; k < 8; ++k) {
    putU8(p + h::kSubgoalsWin + k, static_cast<std::uint8_t>(g.subgoals_win[k]));
    putU8(p + h::kSubgoalsLose + k, static_cast<std::uint8_t>(g.subgoals_lose[k]));
    putU8(p + h::kWinScores + k, static_cast<std::uint8_t>(g.win_scores[k] / 100));
    putU8(p + h::kLoseScores + k, static_cast<std::uint8_t>(g.lose_scores[k] / 100));
  }
  putText(p + h::kSunset, 32, textOf(g.sunset));
  const auto water = static_cast<std::uint32_t>(g.water_color);
  putU8(p + h::kWaterRed, water >> 16);
  putU8(p + h::kWaterGreen, water >> 8);
  putU8(p + h::kWaterBlue, water);
  putU8(p + h::kMurk, static_cast<std::uint32_t>(g.murk));
  putI32(p + h::kWindSpeed, g.wind[0]);
  putI32(p + h::kWindDirection, g.wind[1]);
  putU8(p + h::kHardWin, static_cast<std::uint8_t>(g.hardwin));
  putU8(p + h::kHardLose, static_cast<std::uint8_t>(g.hardlose));
  for (std::size_t k = 0; k < 4; ++k) putI32(p + h::kGenDefVal + 4 * k, g.gen_def_val[k]);
  putText(p + h::kTerrainTileTga, 16, textOf(g.terrain_tile_tga));
  putText(p + h::kBriefing, 256, textOf(g.briefing));
  putU8(p + h::kCriticalCount, static_cast<std::uint32_t>(m_critical));
  putU8(p + h::kPlayerType, static_cast<std::uint8_t>(g.player_type));
  putU8(p + h::kMaxSaves, static_cast<std::uint32_t>(g.max_saves));
  putF32(p + h::kMapZoom, g.map_zoom);
  putU16(p + h::kAreaTriggerCount, static_cast<std::uint32_t>(m_result.areaTriggers));
  putU16(p + h::kBonusExpiration, static_cast<std::uint32_t>(g.bonus_expiration));
  putU16(p + h::kStartTime, bmsStartTime(g.start_time));
  putU16(p + h::kMinutesPerDay, static_cast<std::uint32_t>(g.minutes_per_day));
  pageHooks().fillMapColourExtension(
      m_doc, std::span<std::uint8_t, h::kMapColourExtensionSize>(p + h::kMapColourExtension,
                                                                 h::kMapColourExtensionSize));
}

void Exporter::writeLists() {
  namespace h = bms::header;
  const GeneralInformation& g = m_doc.general;
  const WeaponCatalog& weapons = weaponCatalog();

  // Default loadout: each default weapon the catalog knows with its subclasses,
  // then the fixed names; every entry is followed by three "-1".
  std::vector<std::uint8_t> loadout;
  auto entry = [&](std::string_view name) {
    loadout.insert(loadout.end(), name.begin(), name.end());
    static constexpr std::uint8_t kTail[] = {0, '-', '1', 0, '-', '1', 0, '-', '1', 0};
    loadout.insert(loadout.end(), std::begin(kTail), std::end(kTail));
  };
  for (std::string_view name :
       {textOf(g.default_primary), textOf(g.default_secondary), textOf(g.default_accessory)}) {
    const int slot = weapons.indexOfName(name);
    if (slot < 0) continue;
    const int subclasses = weapons.subclassCount(slot);
    for (int k = 0; k <= subclasses; ++k)
      if (const WeaponRecord* w = weapons.record(slot + k)) entry(w->nameView());
  }
  for (std::string_view name : kFixedLoadout) entry(name);
  loadout.push_back(0);

  // Availability of the selectable weapons; left out when all are always on.
  std::vector<std::uint8_t> availability;
  bool allOn = true;
  for (int slot = 0; slot < weapons.count() && slot < kWeaponSlots; ++slot) {
    const WeaponRecord* w = weapons.record(slot);
    if (!w || w->loadout_selectable == 0) continue;
    const std::string_view name = w->nameView();
    const std::int32_t value = g.weapon_availability[slot];
    availability.insert(availability.end(), name.begin(), name.end());
    availability.push_back(0);
    availability.push_back(static_cast<std::uint8_t>(value));
    if (value != kWeaponAlwaysOn) allOn = false;
  }
  if (allOn)
    availability.clear();
  else
    availability.push_back(0);

  bms::putU16(m_out.at(h::kLoadoutLength), lengthField(loadout.size()));
  bms::putU16(m_out.at(h::kAvailabilityLength), lengthField(availability.size()));
  std::memcpy(m_out.grow(loadout.size()), loadout.data(), loadout.size());
  if (!availability.empty())
    std::memcpy(m_out.grow(availability.size()), availability.data(), availability.size());
}

void writeItemRecord(std::uint8_t* r, const Item& it) {
  namespace f = bms::item;
  using namespace bms;
  putI32(r + f::kTypeId, it.type_id);
  putI32(r + f::kNameIndex, it.name_index);
  putI32(r + f::kId, it.id);
  putI32(r + f::kBmsiAttributes, it.bmsi_attributes);
  for (std::size_t k = 0; k < 3; ++k) putI32(r + f::kPosition + 4 * k, it.position[k]);
  putI32(r + f::kWpDistance, it.wpdistance);
  putI32(r + f::kPerception2, it.perception2);
  putI32(r + f::kPerfectionist2, it.perfectionist2);
  putI32(r + f::kEdistances, it.edistances[0]);
  putI32(r + f::kEdistances + 4, it.edistances[1]);
  putI32(r + f::kWpNumber, it.wpnumber);
  putU16(r + f::kWaccuracy2, static_cast<std::uint32_t>(it.waccuracy2));
  putU16(r + f::kWaccuracy1, static_cast<std::uint32_t>(it.waccuracy1));
  putU16(r + f::kHeading, static_cast<std::uint32_t>(it.facing[0] % 360));
  putU16(r + f::kPitch, static_cast<std::uint32_t>(it.facing[2] % 360));
  putU16(r + f::kRoll, static_cast<std::uint32_t>(it.facing[3] % 360));
  putU16(r + f::kMoveTimer, static_cast<std::uint32_t>(it.movetimer));
  putU16(r + f::kCrouchTimer, static_cast<std::uint32_t>(it.crouchtimer));
  putU16(r + f::kShootTimer, static_cast<std::uint32_t>(it.shoottimer));
  putU16(r + f::kWpAdvTrigger, static_cast<std::uint32_t>(it.wp_adv_trigger));
  putU16(r + f::kAttention, static_cast<std::uint32_t>(it.attention));
  putU8(r + f::kAlertState, static_cast<std::uint32_t>(it.alert_state));
  putU8(r + f::kTeam, static_cast<std::uint32_t>(it.team));
  putU8(r + f::kNoMoreThan, static_cast<std::uint32_t>(it.nomorethan));
  putU8(r + f::kNoLessThan, static_cast<std::uint32_t>(it.nolessthan));
  putU8(r + f::kWeaponType, static_cast<std::uint32_t>(it.weapon_type));
  putU8(r + f::kSweaponType, static_cast<std::uint32_t>(it.sweapon_type));
  putU8(r + f::kGroupId, static_cast<std::uint32_t>(it.group_id));
  putU8(r + f::kWaypointId, static_cast<std::uint32_t>(it.waypoint_id));
  putU8(r + f::kObliqueness, static_cast<std::uint32_t>(it.obliqueness));
  putU8(r + f::kMapSymbol, static_cast<std::uint32_t>(it.map_symbol));
  putU8(r + f::kBlinkParentA, static_cast<std::uint8_t>(it.blink_parent_a));
  putU8(r + f::kBlinkParentB, static_cast<std::uint8_t>(it.blink_parent_b));
  putU8(r + f::kBlinkGroupB, static_cast<std::uint8_t>(it.blink_group_b));
  putU8(r + f::kBlinkGroupA, static_cast<std::uint8_t>(it.blink_group_a));
  putI32(r + f::kGroupRel, it.group_rel);
  putI32(r + f::kAdvanceTimer, it.advancetimer);
  putI32(r + f::kTtoolIndex, it.ttoolindex);
  for (std::size_t k = 0; k < 4; ++k)
    putU8(r + f::kWpGoal + k, static_cast<std::uint8_t>(it.wpgoal[k]));
  std::string_view iai;
  if (auto names = catalog().namesOfId(it.type_id)) iai = names->iaiName;
  putText(r + f::kIaiName, 8, iai);
  putText(r + f::kAiTextfile, 8, textOf(it.ai_textfile));
  putText(r + f::kGenString, 32, cut(textOf(it.gen_string), 31));
  putU8(r + f::kGrenades, static_cast<std::uint8_t>(it.grenades));
  putU8(r + f::kMissionCritical, static_cast<std::uint32_t>(it.mission_critical));
  putU8(r + f::kLfpGroup, static_cast<std::uint32_t>(it.lfp_group));
  putI32(r + f::kMaxAttackDistance, it.max_attack_distance);
  putI32(r + f::kNextSsn, it.next_ssn);
  putU8(r + f::kColorOverride, static_cast<std::uint32_t>(it.color_override));
  putU8(r + f::kTeamBudget, static_cast<std::uint8_t>(it.team_budget));
}

void Exporter::writeItemSections() {
  std::size_t total = 0;
  for (const auto& section : m_sections) total += section.size();
  std::uint8_t* r = m_out.grow(total * bms::kItemRecordSize);
  for (const auto& section : m_sections)
    for (int index : section) {
      Item& item = m_doc.items[static_cast<std::size_t>(index)];
      // The document keeps the clamp too, as a save does.
      if (item.waccuracy1 > item.waccuracy2) item.waccuracy1 = item.waccuracy2;
      writeItemRecord(r, item);
      r += bms::kItemRecordSize;
    }
}

void Exporter::writeWaypointLists(int first, int last) {
  using namespace bms;
  std::uint8_t* r = m_out.grow(bytes(last - first + 1, kWaypointRecordSize));
  for (int n = first; n <= last; ++n, r += kWaypointRecordSize) {
    const WaypointList& list = m_doc.waypoints[static_cast<std::size_t>(n)];
    putI32(r, list.attrib);
    if (n == 0) continue; // list 0 is "none" and always empty
    putI32(r + 4, list.member_count);
    const int written = std::min({list.member_count, kWaypointPositions, kWaypointMembers});
    for (int k = 0; k < written; ++k) {
      const int item = list.members[k];
      const std::int32_t position =
          item >= 0 && static_cast<std::size_t>(item) < m_markerPosition.size()
              ? m_markerPosition[static_cast<std::size_t>(item)]
              : 0;
      putI32(r + 8 + 4 * static_cast<std::size_t>(k), position);
    }
  }
}

void Exporter::writeGroupsAndSounds() {
  using namespace bms;
  std::uint8_t* r = m_out.grow(bytes(kGroupRecords, kGroupRecordSize));
  for (int n = 0; n < kGroupRecords; ++n, r += kGroupRecordSize) {
    const Group& group = m_doc.groups[static_cast<std::size_t>(n)];
    putU32(r, static_cast<std::uint32_t>(group.attrib) & 0x3u);
    putI32(r + 8, group.commander);
    putI32(r + 12, kGroupFixedValue);
  }
  r = m_out.grow(bytes(kSoundRecords, kSoundRecordSize));
  for (int n = 0; n < kSoundRecords; ++n, r += kSoundRecordSize)
    putText(r + 4, kSoundFileNameSize,
            textOf(m_doc.wav_lists[static_cast<std::size_t>(n)].file_name));
}

// An area trigger in use whose first point is a live item; its first point.
const Item* firstPoint(const MissionDocument& doc, const AreaTrigger& trigger) {
  if (trigger.used == 0 || trigger.first_point < 0 || trigger.first_point >= doc.itemCount())
    return nullptr;
  return &doc.items[static_cast<std::size_t>(trigger.first_point)];
}

void Exporter::writeAreaTriggers() {
  using namespace bms;
  std::uint8_t* r = m_out.grow(bytes(m_result.areaTriggers, kAreaTriggerRecordSize));
  for (int n = 1; n < kAreaTriggerSlots; ++n) {
    const AreaTrigger& t = m_doc.area_triggers[static_cast<std::size_t>(n)];
    const Item* point = firstPoint(m_doc, t);
    if (!point || point->extra_valmode != 0) continue;
    putI32(r, n);
    putI32(r + 4, t.bounds[kMinX]);
    putI32(r + 8, t.bounds[kMaxX]);
    putI32(r + 12, t.bounds[kMinY]);
    putI32(r + 16, t.bounds[kMaxY]);
    putI32(r + 20, t.bounds[kMinZ]);
    putI32(r + 24, t.bounds[kMaxZ]);
    putI32(r + 28, t.attrib);
    r += kAreaTriggerRecordSize;
  }
}

void Exporter::writeEvents() {
  using namespace bms;
  const auto events = m_doc.liveEvents();
  auto rows = [](std::int32_t count) { return std::clamp(count, 0, kEventRows); };
  std::uint32_t triggers = 0, actions = 0;
  for (const Event& e : events) {
    triggers += static_cast<std::uint32_t>(rows(e.trigger_count));
    actions += static_cast<std::uint32_t>(rows(e.action_count));
  }
  std::uint8_t* p = m_out.grow(kEventCountsSize);
  putU32(p, static_cast<std::uint32_t>(events.size()));
  putU32(p + 4, triggers);
  putU32(p + 8, actions);

  // First rows are running sums of the counts before them.
  std::uint32_t firstTrigger = 0, firstAction = 0;
  p = m_out.grow(events.size() * kEventRecordSize);
  for (const Event& e : events) {
    putU32(p + event::kAttrib, static_cast<std::uint32_t>(e.attrib));
    putU32(p + event::kFirstTrigger, firstTrigger);
    putU32(p + event::kFirstAction, firstAction);
    putU16(p + event::kResetValue, static_cast<std::uint32_t>(e.reset_value) * kEventTimeScale);
    putU16(p + event::kDelayValue, static_cast<std::uint32_t>(e.delay_value) * kEventTimeScale);
    putU8(p + event::kTriggerCount, static_cast<std::uint32_t>(rows(e.trigger_count)));
    putU8(p + event::kActionCount, static_cast<std::uint32_t>(rows(e.action_count)));
    firstTrigger += static_cast<std::uint32_t>(rows(e.trigger_count));
    firstAction += static_cast<std::uint32_t>(rows(e.action_count));
    p += kEventRecordSize;
  }

  auto writeRows = [&](auto member, auto count) {
    for (const Event& e : events) {
      const auto& table = e.*member;
      for (int k = 0; k < rows(e.*count); ++k) {
        std::uint8_t* row = m_out.grow(kRowSize);
        const auto& values = table[static_cast<std::size_t>(k)];
        for (std::size_t v = 0; v < static_cast<std::size_t>(kRowLength); ++v) {
          std::uint32_t value = static_cast<std::uint32_t>(values[v]);
          if (v == static_cast<std::size_t>(kRowCode)) value &= kRowCodeMask;
          putU32(row + 4 * v, value);
        }
      }
    }
  };
  writeRows(&Event::triggers, &Event::trigger_count);
  writeRows(&Event::actions, &Event::action_count);
}

void Exporter::buildAreaEffects() {
  m_doc.area_effect_count = 0;
  m_doc.recountAreaTriggers();
  int wanted = 0;
  std::string leftOut;
  for (int n = 1; n < kAreaTriggerSlots; ++n) {
    const AreaTrigger& t = m_doc.area_triggers[static_cast<std::size_t>(n)];
    const Item* point = firstPoint(m_doc, t);
    if (!point) continue;
    const std::int32_t mode = point->extra_valmode;
    if ((static_cast<std::uint32_t>(mode) & ~kGeneratedItemMark) == 0) continue;

    AreaEffect bounds{};
    bounds.min[0] = t.bounds[kMinX];
    bounds.min[1] = t.bounds[kMinY];
    bounds.min[2] = t.bounds[kMinZ];
    bounds.max[0] = t.bounds[kMaxX];
    bounds.max[1] = t.bounds[kMaxY];
    bounds.max[2] = t.bounds[kMaxZ];
    if (static_cast<std::int64_t>(bounds.max[2]) - bounds.min[2] < bms::kFlatEffectExtent) {
      bounds.min[2] = 0;
      bounds.max[2] = bms::kFullHeightTop;
    }
    bool triggerLeftOut = false;
    auto add = [&](std::int32_t kind, std::int32_t value, std::int32_t second = 0) {
      ++wanted;
      if (m_doc.area_effect_count >= kMaxAreaEffects) {
        triggerLeftOut = true;
        return;
      }
      AreaEffect& e = m_doc.area_effects[static_cast<std::size_t>(m_doc.area_effect_count++)];
      e = bounds;
      e.kind = kind;
      e.value = value;
      e.second_value = second;
    };
    if (mode & kEffectMoveBit) add(1, point->extra_val[0]);
    if (mode & kEffectValue2Bit) add(2, point->extra_val[1]);
    if (mode & kEffectValue3Bit) add(5, byteRange(point->extra_val[2]));
    if (mode & kEffectValue4Bit) add(4, byteRange(point->extra_val[3]));
    if ((mode & kEffectLinkBit) && !textEmpty(point->extra_mlink)) {
      const auto* link = reinterpret_cast<const std::uint8_t*>(point->extra_mlink);
      add(3, bms::getI32(link), bms::getI32(link + 4));
    }
    if (mode & kEffectValue5Bit) add(6, byteRange(point->extra_val[4]));
    if (triggerLeftOut) leftOut += (leftOut.empty() ? "" : ", ") + std::to_string(n);
  }
  m_result.areaEffects = m_doc.area_effect_count;
  m_result.areaEffectsLeftOut = wanted - m_doc.area_effect_count;
  if (m_result.areaEffectsLeftOut > 0)
    m_log.write("The area triggers need " + std::to_string(wanted) +
                    " area effects, but a mission holds at most " +
                    std::to_string(kMaxAreaEffects) + "; " +
                    std::to_string(m_result.areaEffectsLeftOut) +
                    " were left out (effects of area triggers " + leftOut + ")",
                LogLevel::Error);
}

void Exporter::writeAreaEffects() {
  using namespace bms;
  const int count = m_doc.area_effect_count;
  putU32(m_out.grow(4), static_cast<std::uint32_t>(count));
  std::uint8_t* r = m_out.grow(bytes(count, kAreaEffectRecordSize));
  for (int k = 0; k < count; ++k, r += kAreaEffectRecordSize) {
    const AreaEffect& e = m_doc.area_effects[static_cast<std::size_t>(k)];
    for (std::size_t a = 0; a < 3; ++a) {
      putI32(r + 4 * a, e.min[a]);
      putI32(r + 12 + 4 * a, e.max[a]);
    }
    putI32(r + 24, e.kind);
    putI32(r + 28, e.value);
    putI32(r + 32, e.second_value);
  }
}

void Exporter::writeExtraWaypointLists() {
  using namespace bms;
  std::uint8_t* p = m_out.grow(12);
  std::memcpy(p, kExtraListsMagic, 4);
  putU32(p + 4, kExtraListsVersion);
  putU32(p + 8, kExtraListsCount);
  writeWaypointLists(kBaseWaypointLists, kWaypointListSlots - 1);
}

// The mission as a save would write it now, and the page's tile file, both
// compressed. Built in memory: no file in a shared temporary directory. When
// anything fails the block is left out; the file is complete without it.
void Exporter::appendEmbeddedMission() {
  using platform::CompressionFormat;
  std::optional<CompressionFormat> format;
  if (platform::compressionAvailable(CompressionFormat::XpressHuffman))
    format = CompressionFormat::XpressHuffman;
  else if (platform::compressionAvailable(CompressionFormat::Lznt1))
    format = CompressionFormat::Lznt1;
  if (!format) {
    m_log.write("The mission is not embedded: no compression is available", LogLevel::Warning);
    return;
  }
  std::tm savedAt{};
  if (m_options.savedAt) {
    savedAt = *m_options.savedAt;
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &savedAt);
  }
  const std::string text = formatMission(m_doc, m_options.view, savedAt);
  const std::vector<std::uint8_t> tiles =
      m_options.tiles.empty() ? std::vector<std::uint8_t>() : gamedata::encodeTil(m_options.tiles);
  if (text.size() > platform::kMaxCompressionInput ||
      tiles.size() > platform::kMaxCompressionInput) {
    m_log.write("The mission is not embedded: it is too large", LogLevel::Warning);
    return;
  }
  const auto packedText = platform::compress(
      *format, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  std::optional<std::vector<std::uint8_t>> packedTiles;
  if (!tiles.empty()) packedTiles = platform::compress(*format, tiles);
  if (!packedText || (!tiles.empty() && !packedTiles)) {
    m_log.write("The mission is not embedded: it could not be compressed", LogLevel::Warning);
    return;
  }
  const std::size_t tilesPacked = packedTiles ? packedTiles->size() : 0;

  using namespace bms;
  std::uint8_t* p = m_embeddedHeader;
  std::memcpy(p, kEmbeddedMagic, 4);
  putU32(p + embedded::kVersion, kEmbeddedVersion);
  putU32(p + embedded::kFormat, platform::compressionCode(*format));
  putU32(p + embedded::kMisSize, static_cast<std::uint32_t>(text.size()));
  putU32(p + embedded::kMisPacked, static_cast<std::uint32_t>(packedText->size()));
  putU32(p + embedded::kTilSize, static_cast<std::uint32_t>(tiles.size()));
  putU32(p + embedded::kTilPacked, static_cast<std::uint32_t>(tilesPacked));
  m_packedText = std::move(*packedText);
  if (packedTiles) m_packedTiles = std::move(*packedTiles);

  m_result.embedded = true;
  m_result.compressionCode = platform::compressionCode(*format);
  m_result.misTextSize = text.size();
  m_result.tileFileSize = tiles.size();
}

// --- after the file ---

void Exporter::putDocumentBack(bool listAssets) {
  m_doc.allHeightsToRelative();
  m_doc.recountAreaTriggers();
  if (listAssets) {
    // Made while the generated compound items are still in the document, so
    // that their assets are listed too. A never-saved mission has none.
    m_assetListing = assetListingText(m_doc, textOf(m_doc.general.path));
  }
  if (m_options.selection) m_options.selection->clear();
  std::vector<int> generated;
  const auto live = m_doc.liveItems();
  for (std::size_t i = 0; i < live.size(); ++i)
    if (static_cast<std::uint32_t>(live[i].extra_valmode) & kGeneratedItemMark)
      generated.push_back(static_cast<int>(i));
  m_doc.deleteItems(generated);
}

void Exporter::fail(const std::string& path, const std::string& why) {
  m_result.error = why;
  m_log.write("The binary mission was not written: " + why, LogLevel::Error);
  m_log.close();
  platform::showMessage(text::displayFormat("Dialog Message", "CANT_EXPORT_MISSION", {path, why}),
                        text::displayText("Dialog Message", "ERROR"));
}

void Exporter::writeSummary() {
  const int* c = m_result.sectionCounts;
  m_log.write(std::to_string(c[3]) + " People");
  m_log.write(std::to_string(c[0]) + " Vehicles/Objects");
  m_log.write(std::to_string(c[1]) + " Buildings/Decorations");
  m_log.write(std::to_string(c[2]) + " Markers");
  m_log.write(std::to_string(m_result.areaTriggers) + " Area Triggers");
  if (!m_options.withStats) return;

  // Every distinct catalog record of the items, in the order of first use.
  const ItemCatalog& items = itemCatalog();
  std::vector<gamedata::StatsRecord> records;
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(std::max(items.count(), 0)), 0);
  for (const Item& item : m_doc.liveItems()) {
    if (records.size() >= gamedata::kMaxStatsRecords) break;
    if (item.isUtility()) continue;
    const CatalogRecord* r = items.recordOfId(item.type_id);
    if (!r) continue;
    const auto index = static_cast<std::size_t>(r - items.records().data());
    if (index >= seen.size() || seen[index]) continue;
    seen[index] = 1;
    records.push_back({static_cast<int>(index), std::string(textOf(r->graphic)),
                       std::string(textOf(r->name)), std::string(textOf(r->husk)),
                       std::string(textOf(r->huskfinal))});
  }
  struct NoModels final : gamedata::ModelVertexSource {
    std::optional<gamedata::ModelVertexData> vertexData(std::string_view) override {
      return std::nullopt;
    }
  } noModels;
  gamedata::writeModelMemoryStatistics(m_log, records,
                                       m_options.models ? *m_options.models : noModels);
}

bool Exporter::run(const std::string& path) {
  const std::string target = platform::toNativeSeparators(path);
  addCompoundItems();           // 2
  m_doc.allHeightsToAbsolute(); // 3
  sortItems();                  // 4
  m_doc.recountAreaTriggers();  // 5

  platform::AtomicFile file; // 6
  std::string why;
  if (!file.open(target, &why)) {
    putDocumentBack(false);
    fail(path, why);
    return false;
  }
  auto outOfMemory = [&] {
    m_out.release();
    putDocumentBack(false);
    m_log.write("building the binary mission", LogLevel::OutOfMemory);
    fail(path, "not enough memory to build the file");
    return false;
  };
  if (!m_out.reserve(plannedSize())) return outOfMemory();
  try {
    chooseItems(); // 7
    warnAboutVehicles();
    for (int n = 1; n < kAreaTriggerSlots; ++n) {
      const Item* point = firstPoint(m_doc, m_doc.area_triggers[static_cast<std::size_t>(n)]);
      if (point && point->extra_valmode == 0) ++m_result.areaTriggers;
    }
    writeHeader(); // 8
    writeLists();
    writeItemSections();          // 9
    m_doc.recountWaypointLists(); // 10
    writeWaypointLists(0, bms::kBaseWaypointLists - 1);
    m_doc.recountGroups();
    writeGroupsAndSounds();
    writeAreaTriggers();
    writeEvents();      // 11
    buildAreaEffects(); // 12
    writeAreaEffects();
    writeExtraWaypointLists(); // 13
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }

  // 15 and 16 before 14: the embedded mission is the document as the user
  // keeps it (heights relative, no generated compound items), so importing it
  // gives back exactly what a save writes, and a re-export does not find the
  // compound items twice.
  putDocumentBack(true);
  try {
    appendEmbeddedMission(); // 14
  } catch (const std::bad_alloc&) {
    m_log.write("The mission is not embedded: not enough memory", LogLevel::Warning);
  }

  file.write(m_out.view()); // a failed write makes the commit fail and say why
  m_result.fileSize = m_out.size();
  if (m_result.embedded) {
    file.write(m_embeddedHeader);
    file.write(m_packedText);
    file.write(m_packedTiles);
    m_result.fileSize += sizeof m_embeddedHeader + m_packedText.size() + m_packedTiles.size();
  }
  if (!file.commit(&why)) {
    fail(path, why);
    return false;
  }
  if (m_options.saveTileSet) m_options.saveTileSet();
  if (m_assetListing) {
    // Nothing is shown when the listing cannot be written; the log says so.
    const std::string listing = assetListingPath(textOf(m_doc.general.path));
    if (!writeTextFile(listing, *m_assetListing, &why))
      m_log.write("The asset listing was not written: " + why, LogLevel::Warning);
  }

  writeSummary(); // 17
  m_log.close();
  if (m_options.showLog) m_log.show();
  return true;
}

} // namespace

int bmsItemSection(const Item& item) {
  switch (item.item_class) {
  case kClassUtility: return 0;
  case kClassDecoration:
  case kClassFoliage:
  case kClassBuilding: return 2;
  case kClassMarker: return item.type_id == kTypeAreaTrigger ? 0 : 3;
  case kClassPerson: return 4;
  default: return 1;
  }
}

std::uint16_t bmsStartTime(std::int32_t startTime) {
  const std::int64_t t = startTime;
  return static_cast<std::uint16_t>((t / 100) * 256 + (t % 100) * 256 / 60);
}

std::vector<int> exchangeSortOrder(std::span<const std::int64_t> keys) {
  // Pass i of the exchange sort carries a candidate from position i along the
  // suffix and trades it for every strictly smaller key it meets: the records
  // of the suffix (its left-to-right strict minima) each move on to the next
  // record's place, and the last, the smallest, lands at i. Keys come out in
  // order; what needs working out is the order of equal keys.
  //
  // Take one key K and look only at the items with keys <= K: they are carried
  // exactly as the exchange sort carries that subsequence alone (the larger
  // keys before them never trade with them). In it, an item of key K moves
  // only when it is first, and then to the place of the first smaller item,
  // behind the K items in between; and every pass takes out one smaller item.
  // So with K items as 1 and smaller items as 0, each pass drops the first 0,
  // and if the sequence starts with a run of 1s, that run turns by one (its
  // first K item goes to its end). The K items are a queue: each 0 turns the
  // queue gathered so far, each 1 joins it at the back, and the queue's final
  // order is the order in which the K items leave.
  //
  // So per key, the smaller items between consecutive K items are all that is
  // needed: a count of the smaller items before each position (a Fenwick tree
  // filled key by key), and turns taken modulo the queue's length.
  const std::size_t n = keys.size();
  std::vector<int> byKey(n);
  std::iota(byKey.begin(), byKey.end(), 0);
  std::stable_sort(byKey.begin(), byKey.end(), [&](int a, int b) {
    return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
  });

  std::vector<std::uint32_t> tree(n + 1, 0); // counts of smaller keys by position
  auto smallerBefore = [&](std::size_t position) {
    std::size_t count = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1)) count += tree[i];
    return count;
  };
  auto addPosition = [&](std::size_t position) {
    for (std::size_t i = position + 1; i <= n; i += i & (~i + 1)) ++tree[i];
  };

  std::vector<int> order;
  order.reserve(n);
  std::vector<int> queue;
  std::size_t smaller = 0; // items of smaller keys, all placed in the tree
  for (std::size_t first = 0; first < n;) {
    const std::int64_t key = keys[static_cast<std::size_t>(byKey[first])];
    std::size_t last = first;
    while (last < n && keys[static_cast<std::size_t>(byKey[last])] == key) ++last;

    queue.clear();
    std::size_t head = 0;
    auto turn = [&](std::size_t times) {
      const std::size_t length = queue.size() - head;
      if (length == 0) return;
      for (std::size_t t = times % length; t > 0; --t) queue.push_back(queue[head++]);
    };
    std::size_t before = 0; // smaller items before the previous K item
    for (std::size_t k = first; k < last; ++k) {
      const auto position = static_cast<std::size_t>(byKey[k]);
      const std::size_t count = smallerBefore(position);
      if (k > first) turn(count - before);
      queue.push_back(byKey[k]);
      before = count;
    }
    turn(smaller - before);
    order.insert(order.end(), queue.begin() + static_cast<std::ptrdiff_t>(head), queue.end());

    for (std::size_t k = first; k < last; ++k) addPosition(static_cast<std::size_t>(byKey[k]));
    smaller += last - first;
    first = last;
  }
  return order;
}

bool exportBinaryMission(MissionDocument& document, const std::string& path,
                         const BmsExportOptions& options, BmsExportResult* result) {
  BmsExportResult local;
  BmsExportResult& r = result ? *result : local;
  r = BmsExportResult{};
  const std::string target = platform::toNativeSeparators(path);
  gamedata::ExportLog& log = gamedata::exportLog();
  log.open(platform::toNativeSeparators(platform::setExtension(path, "log"))); // 1
  if (platform::isReadOnlyFile(target)) {
    // Reported before anything is done; the log then ends as on any failure,
    // so that it never describes an earlier export.
    platform::showMessage(text::displayFormat("Dialog Message", "OPENNING_READONLY", {path}));
    r.error = "'" + path + "' is read-only";
    log.write("The binary mission was not written: " + r.error, LogLevel::Error);
    log.close();
    return false;
  }
  Exporter exporter(document, options, log, r);
  r.ok = exporter.run(path);
  return r.ok;
}

} // namespace kav::mission
