/*
 * Builds a read-only view of one map page for the checker and answers two lookups against it.
 * takeSnapshot filters the document's live items, lists them grouped by category in the order
 * Other, Building, Marker, Person, and gathers the wpnumber of each teleport-target item. The
 * constructor keeps both lists in the order given for objects() and teleportTargets(). It adds an
 * index of object positions sorted by SSN and a sorted copy of the targets, so find and
 * hasTeleportTarget run as binary searches.
 */
#include "tools/wac_snapshot.h"

#include <algorithm>

#include "mission/document.h"

namespace kav::tools::wac {

MapSnapshot::MapSnapshot(std::vector<SnapshotObject> objects,
                         std::vector<std::int32_t> teleportTargets)
    : m_objects(std::move(objects)), m_targets(std::move(teleportTargets)) {
  // Sorts positions rather than objects, so m_objects keeps its category order. The stable sort
  // keeps objects that share an SSN in listing order, which makes find return the first one
  // listed.
  m_bySsn.resize(m_objects.size());
  for (std::uint32_t i = 0; i < m_bySsn.size(); ++i) m_bySsn[i] = i;
  std::stable_sort(m_bySsn.begin(), m_bySsn.end(), [this](std::uint32_t a, std::uint32_t b) {
    return m_objects[a].ssn < m_objects[b].ssn;
  });
  // A sorted copy is kept because binary_search needs sorted input, while m_targets stays in
  // document order.
  m_sortedTargets = m_targets;
  std::sort(m_sortedTargets.begin(), m_sortedTargets.end());
}

const SnapshotObject* MapSnapshot::find(std::int32_t ssn) const {
  // lower_bound lands on the first position whose object has this SSN or a larger one. The check
  // below turns a larger SSN, or running off the end, into nullptr.
  auto it = std::lower_bound(m_bySsn.begin(), m_bySsn.end(), ssn,
                             [this](std::uint32_t i, std::int32_t s) { return m_objects[i].ssn < s; });
  if (it == m_bySsn.end() || m_objects[*it].ssn != ssn) return nullptr;
  return &m_objects[*it];
}

bool MapSnapshot::hasTeleportTarget(std::int32_t number) const {
  return std::binary_search(m_sortedTargets.begin(), m_sortedTargets.end(), number);
}

namespace {

// Buildings, decorations and foliage share one category. Any class not listed, including vehicles
// and power-ups, falls to Other.
Category categoryOf(const mission::Item& item) {
  switch (item.item_class) {
  case mission::kClassBuilding:
  case mission::kClassDecoration:
  case mission::kClassFoliage: return Category::Building;
  case mission::kClassMarker: return Category::Marker;
  case mission::kClassPerson: return Category::Person;
  default: return Category::Other;
  }
}

} // namespace

std::optional<MapSnapshot> takeSnapshot(const mission::MissionDocument& document) {
  const auto items = document.liveItems();
  // Returns nothing for an empty page, and also when there are more live items than kMaxItems.
  if (items.empty() || items.size() > static_cast<std::size_t>(mission::kMaxItems))
    return std::nullopt;
  std::vector<SnapshotObject> objects;
  std::vector<std::int32_t> targets;
  objects.reserve(items.size());
  // One pass over the items per category yields the grouping in this fixed order, with document
  // order inside each group.
  for (const Category category :
       {Category::Other, Category::Building, Category::Marker, Category::Person}) {
    for (const mission::Item& item : items) {
      // Utility-class items and area-trigger markers never enter the object list. Teleport-target
      // items are still collected by the loop below.
      if (item.item_class == mission::kClassUtility || item.type_id == mission::kTypeAreaTrigger)
        continue;
      if (categoryOf(item) != category) continue;
      objects.push_back({item.id, category, item.group_id, item.type_id});
    }
  }
  for (const mission::Item& item : items)
    if (item.type_id == mission::kTypeTeleportTarget) targets.push_back(item.wpnumber);
  return MapSnapshot(std::move(objects), std::move(targets));
}

} // namespace kav::tools::wac
