#include "mission/services.h"

namespace kav::mission {
namespace {

class EmptyCatalog : public ItemCatalogSource {
 public:
  // Answers 0, the catalog's not-found index, for every type.
  int indexOfId(int) const override { return 0; }
  std::optional<CatalogItemDefaults> itemDefaults(int) const override { return std::nullopt; }
};

class FlatTerrain : public TerrainSource {
 public:
  std::int32_t groundHeight(const MissionDocument&, std::int32_t, std::int32_t) const override {
    return 0;
  }
  std::string firstEnvironmentFile() override { return {}; }
  void loadEnvironment(MissionDocument&) override {}
};

const ItemCatalogSource* g_catalog = nullptr;
TerrainSource* g_terrain = nullptr;
PageHooks* g_hooks = nullptr;

} // namespace

const ItemCatalogSource& catalog() {
  static const EmptyCatalog empty;
  return g_catalog ? *g_catalog : empty;
}

TerrainSource& terrain() {
  static FlatTerrain flat;
  return g_terrain ? *g_terrain : flat;
}

PageHooks& pageHooks() {
  static PageHooks none;
  return g_hooks ? *g_hooks : none;
}

void setCatalog(const ItemCatalogSource* source) {
  g_catalog = source;
}
void setTerrain(TerrainSource* source) {
  g_terrain = source;
}
void setPageHooks(PageHooks* hooks) {
  g_hooks = hooks;
}

ScopedServices::ScopedServices(const ItemCatalogSource* catalog, TerrainSource* terrain,
                               PageHooks* hooks)
    : m_catalog(g_catalog), m_terrain(g_terrain), m_hooks(g_hooks) {
  if (catalog) g_catalog = catalog;
  if (terrain) g_terrain = terrain;
  if (hooks) g_hooks = hooks;
}

ScopedServices::~ScopedServices() {
  g_catalog = m_catalog;
  g_terrain = m_terrain;
  g_hooks = m_hooks;
}

} // namespace kav::mission
