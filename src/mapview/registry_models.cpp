/*
 * Builds wireframes from registry models and caches them per handle for the map. model() turns a
 * catalog record's cache slot into a registry handle and reuses the cached wireframe while the
 * registry still returns the same model pointer for that handle. Otherwise it builds a new one
 * with wireModelOf, pruning stale entries first once the cache has grown.
 */
#include "mapview/registry_models.h"

#include <algorithm>

#include "gamedata/model.h"
#include "gamedata/model_registry.h"
#include "mission/item_catalog.h"

namespace kav::mapview {

namespace {

WireLevel wireLevelOf(const gamedata::Model& model, const gamedata::Level& level) {
  WireLevel out;
  out.firstPartGroups = 0;
  // An absent or empty level yields no vertices and no groups.
  if (!level.present || level.empty()) return out;
  out.vertices.resize(level.vertexCount);
  for (std::uint32_t v = 0; v < level.vertexCount; ++v) {
    // Stored right, up, forward; the map's frame is right, forward, up.
    const gamedata::Vec3 p = level.position(v);
    out.vertices[v] = ModelPoint{p.x, p.z, p.y};
  }
  bool firstPart = true;
  const std::size_t parts = model.skinned() ? std::min<std::size_t>(1, level.subObjects.size())
                                            : level.subObjects.size();
  for (std::size_t p = 0; p < parts; ++p) {
    const gamedata::SubObject& part = level.subObjects[p];
    for (std::uint32_t g = 0; g < part.groupCount(); ++g) {
      const gamedata::PrimitiveGroup& group = level.groups[part.firstGroup + g];
      WireGroup wire;
      wire.strip = group.type == gamedata::PrimitiveType::TriangleStrip;
      wire.indices.reserve(group.indexCount);
      // The loader checked every group against the index and vertex arrays.
      const std::uint16_t* idx = level.indices.data() + group.firstIndex();
      for (std::uint32_t k = 0; k < group.indexCount; ++k)
        wire.indices.push_back(group.baseVertex() + idx[k]);
      out.groups.push_back(std::move(wire));
    }
    // firstPartGroups counts the groups of part 0 only; it stays 0 when the level has no parts.
    if (firstPart) out.firstPartGroups = out.groups.size();
    firstPart = false;
  }
  out.prepare();
  return out;
}

} // namespace

WireModel wireModelOf(const gamedata::Model& model) {
  WireModel out;
  out.radius = model.radius;
  // Clamped so a negative or oversized level count in the header never reads beyond the levels
  // array.
  const int levels = std::clamp(model.levelCount, 0, gamedata::kMaxModelLevels);
  out.levels.reserve(static_cast<std::size_t>(levels));
  for (int i = 0; i < levels; ++i)
    out.levels.push_back(wireLevelOf(model, model.levels[static_cast<std::size_t>(i)]));
  if (model.collision) {
    out.hasCollision = true;
    const gamedata::CollisionModel& c = *model.collision;
    out.collision.vertices.reserve(c.vertices.size());
    for (const gamedata::CollisionVertex& v : c.vertices)
      out.collision.vertices.push_back({v.a, v.b, v.c});
    out.collision.faces.reserve(c.faces.size());
    for (const gamedata::CollisionFace& f : c.faces)
      out.collision.faces.push_back({f.vertex(0), f.vertex(1), f.vertex(2)});
    for (const gamedata::FixedPoint3& p : c.cxlt) out.collision.cxlt.push_back({p.x, p.y, p.z});
  }
  return out;
}

RegistryMapModels::RegistryMapModels(const gamedata::ModelRegistry& registry)
    : m_registry(registry) {}

RegistryMapModels::~RegistryMapModels() = default;

const WireModel* RegistryMapModels::model(const mission::CatalogRecord& record, int cache) const {
  if (cache < 0 || cache > 2) return nullptr;
  const std::int32_t handle = record.model_cache[cache];
  if (handle <= 0) return nullptr;
  const gamedata::Model* source = m_registry.model(handle);
  if (!source) return nullptr;
  auto it = m_wires.find(handle);
  // The pointer check catches a handle whose model was replaced; such an entry is rebuilt and
  // overwritten below.
  if (it != m_wires.end() && it->second->source == source) return &it->second->wire;
  // A new model: wireframes of released ones go first, so the cache never
  // holds much more than the registry.
  if (m_wires.size() >= 2 * static_cast<std::size_t>(m_registry.count()) + 16) prune();
  // Entries live behind unique_ptr so the returned pointer survives rehashing of the map; it stays
  // valid until the entry is pruned, overwritten or cleared.
  auto entry = std::make_unique<Entry>();
  entry->source = source;
  entry->wire = wireModelOf(*source);
  const WireModel* wire = &entry->wire;
  m_wires[handle] = std::move(entry);
  return wire;
}

void RegistryMapModels::prune() const {
  std::erase_if(m_wires, [this](const auto& kv) {
    // Keeps only entries whose handle still resolves to the same model object.
    return m_registry.model(kv.first) != kv.second->source;
  });
}

} // namespace kav::mapview
