#pragma once
// The map's models from the game's model registry: a catalog record's model
// cache holds a registry handle (mission/document_models.h), and the map asks
// for the wireframe of the model behind it.
//
// The wireframe of a model is worked out once, the first time the map draws
// it, and kept by handle. Handles are never reused in a run, so a released
// model (or one loaded again under a new handle) can never be drawn from a
// stale wireframe; wireframes of released models are dropped as the registry
// shrinks.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "mapview/map_models.h"

namespace kav::gamedata {
struct Model;
class ModelRegistry;
} // namespace kav::gamedata

namespace kav::mapview {

// What the map draws of a model: for each of its levels (the header's count,
// at most four) the vertex positions turned into the map's frame and the
// groups the level draws (each part's two ranges; of a skinned model only the
// first part), with the level's vertex numbers (base vertex added); levels
// the file does not hold stay empty. The collision model as stored.
WireModel wireModelOf(const gamedata::Model& model);

class RegistryMapModels final : public MapModelSource {
 public:
  explicit RegistryMapModels(const gamedata::ModelRegistry& registry);
  ~RegistryMapModels() override;

  const WireModel* model(const mission::CatalogRecord& record, int cache) const override;
  // Drops every wireframe (they are worked out again when drawn).
  void clear() const { m_wires.clear(); }
  std::size_t cachedCount() const { return m_wires.size(); }

 private:
  struct Entry {
    const gamedata::Model* source = nullptr;
    WireModel wire;
  };
  void prune() const;

  const gamedata::ModelRegistry& m_registry;
  mutable std::unordered_map<std::int32_t, std::unique_ptr<Entry>> m_wires;
};

} // namespace kav::mapview
