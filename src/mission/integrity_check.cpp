/*
 * Checks a mission document before a binary export and collects errors and warnings into an
 * IntegrityReport. Checker::run goes through its passes in a fixed order. countLists first records
 * in ListUse which waypoint lists, groups, teleport targets and area-trigger points the live items
 * use. The later passes read that tally to judge items, waypoint lists, event variables and the
 * vehicle and area-effect limits. Findings are appended in pass order. checkMission builds a fresh
 * Checker for each call.
 */
#include "mission/integrity_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "mission/bms_export.h"
#include "mission/bms_format.h"
#include "mission/event_vocabulary.h"
#include "mission/fixed_text.h"

namespace kav::mission {
namespace {

// Waypoint lists 123..127 are the game's own "go to" lists: items follow them
// without any marker of the mission's.
constexpr int kFirstGotoList = 123;
// The range includes both ends: lists 123 to 127.
constexpr int kLastGotoList = 127;

std::string itemName(const Item& item) {
  return "item SSN " + std::to_string(item.id);
}

// Effects the binary export makes of an area trigger's first point, one per
// effect bit (the link effect only with a link text).
int areaEffectsOf(const Item& point) {
  // The generated-item mark is masked off so that it counts as no effect; a mode left at 0 makes
  // no effects.
  const std::uint32_t mode = static_cast<std::uint32_t>(point.extra_valmode) & ~kGeneratedItemMark;
  if (mode == 0) return 0;
  int n = 0;
  // Each of these five bits adds one effect, so a mode with two of them set gives 2.
  for (std::uint32_t bit : {0x02u, 0x04u, 0x20u, 0x10u, 0x40u})
    if (mode & bit) ++n;
  // The link bit counts only when the point has a non-empty link text.
  if ((mode & 0x08u) && !textEmpty(point.extra_mlink)) ++n;
  return n;
}

// What the checks need of the numbered lists, counted on the side.
struct ListUse {
  // Waypoint lists keep a count of their waypoints because one and too many are both reported; the
  // other lists only need presence.
  std::array<int, kWaypointListSlots> waypointMarkers{};
  std::array<bool, kGroupSlots> groupMembers{};
  std::array<bool, kTeleportTargetSlots> teleportMarkers{};
  std::array<int, kAreaTriggerSlots> firstPoint{}; // item index + 1, 0 = no point
};

class Checker {
 public:
  Checker(const MissionDocument& doc, const ItemCatalog& catalog) : m_doc(doc), m_catalog(catalog) {}

  // countLists must run before the checks that read m_use; the report is moved out, so run serves
  // a single call.
  IntegrityReport run() {
    countLists();
    checkItems();
    checkWaypointLists();
    checkEvents();
    checkLimits();
    return std::move(m_report);
  }

 private:
  void add(FindingKind kind, std::string_view code, std::string message, int ssn = 0) {
    m_report.findings.push_back({kind, std::string(code), std::move(message), ssn});
  }
  void error(std::string_view code, std::string message, int ssn = 0) {
    add(FindingKind::Error, code, std::move(message), ssn);
  }
  void warning(std::string_view code, std::string message, int ssn = 0) {
    add(FindingKind::Warning, code, std::move(message), ssn);
  }

  void countLists() {
    const auto items = m_doc.liveItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      // Group 0 and out-of-range groups are not tallied; checkItems reports the out-of-range ones.
      if (item.group_id > 0 && item.group_id < kGroupSlots)
        m_use.groupMembers[static_cast<std::size_t>(item.group_id)] = true;
      const int n = item.wpnumber;
      switch (item.type_id) {
      case kTypeWaypoint:
        if (item.waypoint_id > 0 && item.waypoint_id < kWaypointListSlots)
          ++m_use.waypointMarkers[static_cast<std::size_t>(item.waypoint_id)];
        break;
      case kTypeTeleportTarget:
        if (n > 0 && n < kTeleportTargetSlots) m_use.teleportMarkers[static_cast<std::size_t>(n)] = true;
        break;
      case kTypeAreaTrigger:
        if (n > 0 && n < kAreaTriggerSlots) {
          // The point with the smallest x carries the trigger's effects; the
          // first of equal ones wins, as in the recount.
          int& first = m_use.firstPoint[static_cast<std::size_t>(n)];
          // The strict "<" keeps the earliest of equal x: points at index 3 (x 10), 7 (x 4) and 9
          // (x 4) leave firstPoint at 8, that is index 7.
          if (first == 0 || item.position[0] < items[static_cast<std::size_t>(first - 1)].position[0])
            first = static_cast<int>(i) + 1;
        }
        break;
      default: break;
      }
    }
  }

  void checkItems() {
    // Items of unknown type come first in the report, each with its index and type.
    for (int index : unknownItems(m_doc, m_catalog)) {
      const Item& item = m_doc.items[static_cast<std::size_t>(index)];
      error(kUnknownType,
            itemName(item) + " (item " + std::to_string(index) + "): type " +
                std::to_string(item.type_id) + " is not in the item catalog",
            item.id);
    }

    // Maps each SSN to the first item that has it: SSN 7 at items 2, 5 and 8 gives two errors,
    // "item 2 and item 5" and "item 2 and item 8".
    std::unordered_map<int, int> firstOfSsn;
    const auto items = m_doc.liveItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      const int index = static_cast<int>(i);
      // An SSN below 1 is reported without an SSN and never enters the map, so it is not reported
      // as a duplicate as well.
      if (item.id < 1) {
        error(kBadSsn, "item " + std::to_string(index) + " has the SSN " + std::to_string(item.id) +
                           "; an SSN is 1 or more");
      } else if (auto [it, added] = firstOfSsn.try_emplace(item.id, index); !added) {
        error(kDuplicateSsn,
              "SSN " + std::to_string(item.id) + " is used by item " + std::to_string(it->second) +
                  " and item " + std::to_string(index),
              item.id);
      }
      // Group 0 passes here.
      if (item.group_id < 0 || item.group_id >= kGroupSlots)
        error(kGroupUndefined,
              itemName(item) + " is in group " + std::to_string(item.group_id) +
                  ", outside the groups 1 to 63",
              item.id);
      const int n = item.wpnumber;
      if (item.type_id == kTypeTeleportTarget && (n < 1 || n >= kTeleportTargetSlots))
        error(kTeleportUndefined,
              itemName(item) + " is a marker of teleport target " + std::to_string(n) +
                  ", outside the targets 1 to 255",
              item.id);
      if (item.type_id == kTypeAreaTrigger && (n < 1 || n >= kAreaTriggerSlots))
        error(kAreaTriggerUndefined,
              itemName(item) + " is a point of area trigger " + std::to_string(n) +
                  ", outside the area triggers 1 to 99",
              item.id);
      checkItemWaypointList(item);
      // -1 means no advance event; any other value must be an index below the event count.
      if (item.wp_adv_trigger != -1 &&
          (item.wp_adv_trigger < 0 || item.wp_adv_trigger >= m_doc.eventCount()))
        error(kMissingEvent,
              itemName(item) + " advances its waypoint on event " +
                  std::to_string(item.wp_adv_trigger) + ", which does not exist",
              item.id);
    }
  }

  void checkItemWaypointList(const Item& item) {
    const int list = item.waypoint_id;
    // List 0 means the item follows no list.
    if (list == 0) return;
    if (list < 0 || list >= kWaypointListSlots) {
      error(kWaypointListUndefined,
            itemName(item) + " names waypoint list " + std::to_string(list) +
                ", outside the lists 1 to 255",
            item.id);
      return;
    }
    // Waypoints make up the lists rather than follow them, and the game's go-to lists need no
    // markers, so neither is checked against the tally.
    if (item.type_id == kTypeWaypoint || (list >= kFirstGotoList && list <= kLastGotoList)) return;
    // Following an empty list is only a warning.
    if (m_use.waypointMarkers[static_cast<std::size_t>(list)] == 0)
      warning(kWaypointListUndefined,
              itemName(item) + " follows waypoint list " + std::to_string(list) +
                  ", which has no waypoints",
              item.id);
  }

  void checkWaypointLists() {
    // List 0 is skipped and a list with no waypoints passes; one waypoint warns, and more than the
    // binary format's positions is an error.
    for (int n = 1; n < kWaypointListSlots; ++n) {
      const int members = m_use.waypointMarkers[static_cast<std::size_t>(n)];
      if (members == 1)
        warning(kSingleWaypoint, "waypoint list " + std::to_string(n) + " has one waypoint");
      else if (members > bms::kWaypointPositions)
        error(kWaypointListTooLong, "waypoint list " + std::to_string(n) + " has " +
                                        std::to_string(members) + " waypoints; a binary mission holds " +
                                        std::to_string(bms::kWaypointPositions));
    }
  }

  // One variable of an event row against the thing its list names.
  void checkReference(ValueList list, std::int32_t value, const std::string& where) {
    // For events 0 is a real index; for the other lists 0 means unset and passes.
    const std::string v = std::to_string(value);
    switch (list) {
    case ValueList::Events:
      if (value < 0 || value >= m_doc.eventCount())
        error(kMissingEvent, where + " names event " + v + ", which does not exist");
      break;
    case ValueList::Items:
    case ValueList::Persons:
    case ValueList::Teammates:
    case ValueList::ItemsAndPlayer:
    case ValueList::ItemsPlayerMarkers: {
      const bool player = list == ValueList::ItemsAndPlayer || list == ValueList::ItemsPlayerMarkers;
      // The player's SSN passes only in the lists that include the player.
      if (value == 0 || (player && value == kPlayerSsn) || m_doc.ssnExists(value)) break;
      error(kMissingItem, where + " names SSN " + v + ", which no item has", value);
      break;
    }
    case ValueList::Groups:
      if (value == 0) break;
      if (value < 0 || value >= kGroupSlots)
        error(kGroupUndefined, where + " names group " + v + ", outside the groups 1 to 63");
      else if (!m_use.groupMembers[static_cast<std::size_t>(value)] &&
               textEmpty(m_doc.groups[static_cast<std::size_t>(value)].description))
        warning(kGroupUndefined, where + " names group " + v + ", which has no items");
      break;
    case ValueList::TeleportTargets:
      if (value == 0) break;
      // A teleport target counts as defined only when a marker item carries its number.
      if (value < 0 || value >= kTeleportTargetSlots ||
          !m_use.teleportMarkers[static_cast<std::size_t>(value)])
        error(kTeleportUndefined, where + " names teleport target " + v + ", which has no marker");
      break;
    case ValueList::AreaTriggers:
      if (value == 0) break;
      if (value < 0 || value >= kAreaTriggerSlots || m_use.firstPoint[static_cast<std::size_t>(value)] == 0)
        error(kAreaTriggerUndefined, where + " names area trigger " + v + ", which has no point");
      break;
    default: break;
    }
  }

  void checkEvents() {
    const auto events = m_doc.liveEvents();
    for (std::size_t e = 0; e < events.size(); ++e) {
      const Event& event = events[e];
      const std::string name = "event " + std::to_string(e) + " (" + std::string(textOf(event.name)) + ")";
      // The row counts are clamped to [0, kEventRows], so a bad count never reads past the rows.
      const int triggers = std::clamp(event.trigger_count, 0, kEventRows);
      for (int r = 0; r < triggers; ++r) {
        const Trigger& row = event.triggers[static_cast<std::size_t>(r)];
        // The code and subcode decide which of the four variables are used and which list each
        // names; only used ones are checked, read from kRowVar1 onwards.
        const RowVariables vars = triggerVariables(row[kRowCode], row[kRowSubcode]);
        for (int v = 0; v < 4; ++v)
          if (vars.variables[static_cast<std::size_t>(v)].used())
            checkReference(vars.variables[static_cast<std::size_t>(v)].list,
                           row[static_cast<std::size_t>(kRowVar1 + v)],
                           name + ", trigger " + std::to_string(r + 1));
      }
      const int actions = std::clamp(event.action_count, 0, kEventRows);
      for (int r = 0; r < actions; ++r) {
        const Action& row = event.actions[static_cast<std::size_t>(r)];
        // Actions take their variable meanings from the whole row.
        const RowVariables vars = actionVariables(row);
        for (int v = 0; v < 4; ++v)
          if (vars.variables[static_cast<std::size_t>(v)].used())
            checkReference(vars.variables[static_cast<std::size_t>(v)].list,
                           row[static_cast<std::size_t>(kRowVar1 + v)],
                           name + ", action " + std::to_string(r + 1));
      }
    }
  }

  void checkLimits() {
    int vehicles = 0;
    for (const Item& item : m_doc.liveItems())
      if (item.item_class == kClassVehicle) ++vehicles;
    const auto attrib = static_cast<std::uint32_t>(m_doc.general.attrib);
    // One slot is kept beyond the vehicles: with kMaxVehicles at 16, 15 vehicles pass and 16 warn.
    // The message gives kMaxVehicles - 1, and the check is skipped when the attribute bits allow
    // many vehicles.
    if ((attrib & kManyVehiclesAttribMask) == 0 && vehicles + 1 > kMaxVehicles)
      warning(kTooManyVehicles, "the mission has " + std::to_string(vehicles) +
                                    " vehicles; this game type takes at most " +
                                    std::to_string(kMaxVehicles - 1));

    int effects = 0;
    // Effects are summed only over each area trigger's first point, the one countLists chose.
    for (int first : m_use.firstPoint)
      if (first > 0) effects += areaEffectsOf(m_doc.items[static_cast<std::size_t>(first - 1)]);
    if (effects > kMaxAreaEffects)
      error(kTooManyAreaEffects, "the area triggers make " + std::to_string(effects) +
                                     " area effects; a binary mission holds " +
                                     std::to_string(kMaxAreaEffects));
  }

  const MissionDocument& m_doc;
  const ItemCatalog& m_catalog;
  ListUse m_use;
  IntegrityReport m_report;
};

} // namespace

std::vector<int> unknownItems(const MissionDocument& document, const ItemCatalog& catalog) {
  std::vector<int> out;
  const auto items = document.liveItems();
  // Utility items never count as unknown; the results are indices into the live items.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].isUtility() && !catalog.recordOfId(items[i].type_id))
      out.push_back(static_cast<int>(i));
  return out;
}

std::string_view findingKindName(FindingKind kind) {
  // Any kind other than Error is named "warning".
  return kind == FindingKind::Error ? "error" : "warning";
}

int IntegrityReport::errors() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
    return f.kind == FindingKind::Error;
  }));
}

int IntegrityReport::warnings() const {
  // Every finding that is not an error counts as a warning.
  return static_cast<int>(findings.size()) - errors();
}

IntegrityReport checkMission(const MissionDocument& document, const ItemCatalog& catalog) {
  return Checker(document, catalog).run();
}

} // namespace kav::mission
