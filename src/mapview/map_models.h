#pragma once
// What the map needs of an item's 3D model to draw its wireframe: the radius,
// the levels of detail with their vertex positions and triangle groups, and the
// collision model. The model loader's registry answers through MapModelSource;
// the map never reads model files itself.

#include <algorithm>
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

// One line of a level's wireframe between two of its distinct points, left
// out when `skipPoint` holds and both ends fall on one map point.
struct WireEdge {
  std::uint32_t a = 0, b = 0;
  bool skipPoint = false;
};

struct WireLevel {
  std::vector<ModelPoint> vertices;
  std::vector<WireGroup> groups; // in drawing order, the first part's groups first
  std::size_t firstPartGroups = 1; // how many of `groups` belong to the first part
  // A level whose first part draws nothing is not worth choosing: the painter
  // then falls back to level 0. Strip windows with two equal indices are no
  // triangles.
  bool firstPartHasTriangles() const {
    const std::size_t n = std::min(firstPartGroups, groups.size());
    for (std::size_t g = 0; g < n; ++g) {
      const WireGroup& group = groups[g];
      if (!group.strip) {
        if (group.indices.size() >= 3) return true;
        continue;
      }
      for (std::size_t k = 2; k < group.indices.size(); ++k) {
        const std::uint32_t a = group.indices[k - 2], b = group.indices[k - 1],
                            c = group.indices[k];
        if (a != b && b != c && a != c) return true;
      }
    }
    return false;
  }

  // What the map draws of the level, worked out once per model: its distinct
  // vertex positions (a mesh repeats a corner for every face that has its own
  // normal or texture) and each distinct line between them. Drawing these
  // gives the same pixels as walking the groups, in a fraction of the time.
  // Levels built by hand are drawn from their groups until this is called.
  void prepare();
  bool prepared = false;
  std::vector<ModelPoint> points;
  std::vector<WireEdge> edges;
  // Some edge draws even when both its ends fall on one map point.
  bool alwaysDraws = false;
  // Every coordinate a finite number; then `low` and `high` bound the points
  // and the painter may bound a whole model on the screen before it turns
  // each point.
  bool finite = false;
  ModelPoint low, high;
  // The same in the map's plane, for items standing upright (no pitch, no
  // roll): a height then never moves a point on the map, so points that
  // differ in height only are one (z is 0) and the lines between them go. Only
  // made when every height is finite (an infinite one would throw its point
  // far away).
  bool flatUsable = false;
  bool flatAlwaysDraws = false;
  std::vector<ModelPoint> flatPoints;
  std::vector<WireEdge> flatEdges;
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
