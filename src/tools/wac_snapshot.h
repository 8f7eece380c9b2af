#pragma once
// The map a WAC script is checked against: the objects of a page (SSN,
// category, group and type) and its teleport target numbers, taken when a
// check starts.

#include <cstdint>
#include <optional>
#include <vector>

namespace kav::mission {
class MissionDocument;
}

namespace kav::tools::wac {

// Categories, in the order the snapshot lists them.
enum class Category : std::uint8_t {
  Other = 1,    // vehicles, objects, power-ups and any other class
  Building = 2, // buildings, decorations and foliage
  Marker = 3,
  Person = 4,
};

struct SnapshotObject {
  std::int32_t ssn = 0;
  Category category = Category::Other;
  std::int32_t group = 0;
  std::int32_t type = 0;
};

class MapSnapshot {
 public:
  MapSnapshot() = default;
  MapSnapshot(std::vector<SnapshotObject> objects, std::vector<std::int32_t> teleportTargets);

  const std::vector<SnapshotObject>& objects() const { return m_objects; }
  const std::vector<std::int32_t>& teleportTargets() const { return m_targets; }

  // The object with this SSN (the first listed when several share it).
  const SnapshotObject* find(std::int32_t ssn) const;
  bool hasTeleportTarget(std::int32_t number) const;

 private:
  std::vector<SnapshotObject> m_objects;
  std::vector<std::int32_t> m_targets;
  std::vector<std::uint32_t> m_bySsn;           // indexes into m_objects, sorted by SSN
  std::vector<std::int32_t> m_sortedTargets;
};

// The snapshot of a page's document: every item except rulers, map tiles and
// area-trigger markers, by category; the wpnumber of every teleport-target
// marker. Nothing when the document holds no items.
std::optional<MapSnapshot> takeSnapshot(const mission::MissionDocument& document);

} // namespace kav::tools::wac
