#pragma once
// The integrity check of a mission: the items whose type the catalog does not
// know (what the Integrity Check dialog lists), and the wider check a designer
// runs before exporting (kavtool check): SSNs used twice, waypoint lists of one
// marker, event rows that name an event, item, group, teleport target or area
// trigger that does not exist, numbers outside their table, and more of a kind
// than the binary export takes.
//
// The check reads the document and never changes it: the derived counts it
// needs are worked out on the side, not recounted into the document.

#include <string>
#include <string_view>
#include <vector>

#include "mission/document.h"
#include "mission/item_catalog.h"

namespace kav::mission {

// Live items whose type_id has no catalog record, as item indexes in index
// order. Asked by record rather than by index, because index 0 is both the
// first definition and "not found". The editor's own rulers and map tiles
// never have a record and are not listed.
std::vector<int> unknownItems(const MissionDocument& document, const ItemCatalog& catalog);

enum class FindingKind { Error, Warning };
std::string_view findingKindName(FindingKind kind); // "error" | "warning"

struct Finding {
  FindingKind kind = FindingKind::Error;
  std::string code;    // stable word for scripts, e.g. "duplicate-ssn"
  std::string message; // one line for people
  int ssn = 0;         // the item it names; 0 when it names a list or an event
  bool namesItem() const { return ssn != 0; }
};

struct IntegrityReport {
  std::vector<Finding> findings; // in check order: items, lists, events, limits
  int errors() const;
  int warnings() const;
};

// The finding codes.
inline constexpr std::string_view kUnknownType = "unknown-type";
inline constexpr std::string_view kDuplicateSsn = "duplicate-ssn";
inline constexpr std::string_view kBadSsn = "bad-ssn";
inline constexpr std::string_view kSingleWaypoint = "waypoint-list-one-member";
inline constexpr std::string_view kWaypointListTooLong = "waypoint-list-too-long";
inline constexpr std::string_view kWaypointListUndefined = "waypoint-list-undefined";
inline constexpr std::string_view kMissingEvent = "missing-event";
inline constexpr std::string_view kMissingItem = "missing-item";
inline constexpr std::string_view kGroupUndefined = "group-undefined";
inline constexpr std::string_view kTeleportUndefined = "teleport-target-undefined";
inline constexpr std::string_view kAreaTriggerUndefined = "area-trigger-undefined";
inline constexpr std::string_view kTooManyVehicles = "too-many-vehicles";
inline constexpr std::string_view kTooManyAreaEffects = "too-many-area-effects";

IntegrityReport checkMission(const MissionDocument& document, const ItemCatalog& catalog);

} // namespace kav::mission
