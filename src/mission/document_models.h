#pragma once
// The 3D models a mission's items need: loading them into the model registry
// after a mission is opened (with progress for the status window), releasing
// them before another mission replaces it, the catalog records' model caches
// that the map view reads, and the model source of the export's statistics.
//
// An item needs the models its catalog record names: its graphic (cache 0),
// its husk (cache 1) and its husk final (cache 2). A cache holds the model's
// registry handle (gamedata/model_registry.h), 0 when that model is not loaded.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/model_stats.h"
#include "mission/document.h"
#include "mission/item_catalog.h"

namespace kav::gamedata {
struct Model;
class ModelRegistry;
} // namespace kav::gamedata

namespace kav::mission {

// The cache slots of a catalog record.
inline constexpr int kGraphicModel = 0;
inline constexpr int kHuskModel = 1;
inline constexpr int kHuskFinalModel = 2;

// The model names the document's items need, each once (without regard to
// case), in the order of first use.
std::vector<std::string> documentModelNames(const MissionDocument& document,
                                            const ItemCatalog& catalog);

struct ModelLoadProgress {
  std::string_view name; // the model being loaded
  int index = 0;         // its position among the models to load (0-based)
  int total = 0;         // models to load (those not registered yet)
};
using ModelProgressFn = std::function<void(const ModelLoadProgress&)>;

struct ModelLoadResult {
  int needed = 0; // distinct model names the items name
  int loaded = 0; // loaded now
  int failed = 0; // could not be loaded (see 3di_log.txt)
};

// Loads every model the document's items need that is not registered yet
// (progress is told before each one), then brings the catalog's model caches
// into line with the registry.
ModelLoadResult loadDocumentModels(const MissionDocument& document, ItemCatalog& catalog,
                                   gamedata::ModelRegistry& registry,
                                   const ModelProgressFn& progress = {});

// Releases the models the document's items use, except those an item of a
// document in `keep` (the other page) still needs, and updates the caches.
// The number released.
int releaseDocumentModels(const MissionDocument& document, ItemCatalog& catalog,
                          gamedata::ModelRegistry& registry,
                          std::span<const MissionDocument* const> keep = {});

// Sets every record's three caches to the registry handles of its models.
void refreshModelCaches(ItemCatalog& catalog, const gamedata::ModelRegistry& registry);

// The model in cache slot `which` of a record, or nullptr.
gamedata::Model* cachedModel(const CatalogRecord& record, int which,
                             const gamedata::ModelRegistry& registry);

// The statistics' model source over a registry: a model that is not
// registered is loaded for the count and released again.
class RegistryModelSource final : public gamedata::ModelVertexSource {
 public:
  explicit RegistryModelSource(gamedata::ModelRegistry& registry) : m_registry(registry) {}
  std::optional<gamedata::ModelVertexData> vertexData(std::string_view modelName) override;

 private:
  gamedata::ModelRegistry& m_registry;
};

} // namespace kav::mission
