#pragma once
// What the map needs of an item's 3D model to draw its wireframe: the radius,
// the levels of detail with their vertex positions and triangle groups, and the
// collision model. The model loader's registry answers through MapModelSource;
// the map never reads model files itself.

#include <array>
#include <cstdint>
#include <vector>

namespace kav::mission {
struct CatalogRecord;
}

namespace kav::mapview {

// A vertex position in metres in the item's own frame: x right, y forward,
// z up.
struct ModelPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// One primitive group of a level: a triangle list (each consecutive three
// indices one triangle) or a triangle strip (each window of three one
// triangle). Indices address the level's vertices.
struct WireGroup {
  bool strip = false;
  std::vector<std::uint32_t> indices;
  std::size_t triangleCount() const {
    if (strip) return indices.size() >= 3 ? indices.size() - 2 : 0;
    return indices.size() / 3;
  }
};

struct WireLevel {
  std::vector<ModelPoint> vertices;
  std::vector<WireGroup> groups; // in drawing order; groups[0] is the first part
  bool firstPartHasTriangles() const {
    return !groups.empty() && groups.front().triangleCount() > 0;
  }
};

// The collision model: vertices as stored (a, b, c: the point (-b/256, a/256,
// c/256) metres), faces of three vertex indices, and the CXLT points (16.16).
struct WireCollision {
  std::vector<std::array<std::int16_t, 3>> vertices;
  std::vector<std::array<std::uint16_t, 3>> faces;
  std::vector<std::array<std::int32_t, 3>> cxlt;
};

struct WireModel {
  std::int32_t radius = 0;      // 16.16 metres
  std::vector<WireLevel> levels; // level 0 the finest; at most four
  bool hasCollision = false;
  WireCollision collision;
};

// Model cache 0 is the record's graphic, 1 its destroyed model.
inline constexpr int kModelCacheGraphic = 0;
inline constexpr int kModelCacheHusk = 1;

class MapModelSource {
 public:
  virtual ~MapModelSource() = default;
  // The model in cache `cache` of a catalog record, or nullptr when it has
  // none (or it could not be loaded). The model stays valid until the source
  // changes.
  virtual const WireModel* model(const mission::CatalogRecord& record, int cache) const = 0;
};

} // namespace kav::mapview
