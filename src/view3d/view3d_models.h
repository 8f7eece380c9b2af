#pragma once
// The models the 3D view draws: an item's catalog model (its graphic) and the
// view's own marker models for items without one. The game's model registry
// answers in the editor and in kavtool; tests give models of their own.

#include <array>
#include <unordered_map>

namespace kav::gamedata {
struct Model;
class ModelRegistry;
} // namespace kav::gamedata

namespace kav::mission {
struct CatalogRecord;
struct Item;
} // namespace kav::mission

namespace kav::view3d {

enum class Marker { Person, Waypoint, AreaTrigger, Pointer1, Pointer2, Count };
// The model file of each marker ("person.3di", ...).
const char* markerFileName(Marker marker);
// The marker that stands for an item without a catalog model, by its class
// and type.
Marker markerFor(const mission::Item& item);

class ModelSource3D {
 public:
  virtual ~ModelSource3D() = default;
  // The catalog record's graphic, or nullptr when it has none loaded.
  virtual const gamedata::Model* itemModel(const mission::CatalogRecord& record) const = 0;
  // A marker model, or nullptr when it could not be loaded (drawn as nothing).
  virtual const gamedata::Model* marker(Marker which) const = 0;
};

// The model registry as the source. The editor's pages load the items' models
// before the view opens; kavtool lets the source load what it lacks.
class RegistryModels3D final : public ModelSource3D {
 public:
  explicit RegistryModels3D(gamedata::ModelRegistry& registry, bool loadMissing = false)
      : m_registry(registry), m_loadMissing(loadMissing) {}
  // Loads the marker models (when the view opens) and forgets the models
  // found so far (the pages may have loaded or released some).
  void refresh();
  const gamedata::Model* itemModel(const mission::CatalogRecord& record) const override;
  const gamedata::Model* marker(Marker which) const override;

 private:
  gamedata::ModelRegistry& m_registry;
  bool m_loadMissing;
  std::array<const gamedata::Model*, static_cast<int>(Marker::Count)> m_markers{};
  // Found once per record: a frame asks for every item's model.
  mutable std::unordered_map<const mission::CatalogRecord*, const gamedata::Model*> m_found;
};

} // namespace kav::view3d
