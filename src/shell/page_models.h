#pragma once
// The 3D models of a page's items: released before another mission replaces
// the page's, loaded after a mission is read (Open, a recent mission, the
// command line) with the status window showing each model's name. The editor
// installs the model registry as the ModelSource at start-up; tests may put a
// source of their own first. Without a source nothing is loaded.

#include <string>
#include <vector>

#include "mission/document.h"
#include "mission/item_catalog.h"

namespace kav::gamedata {
class ModelRegistry;
}

namespace kav::shell {

class Application;

class ModelSource {
 public:
  virtual ~ModelSource() = default;
  // The model files the items of `document` need, each once (without regard
  // to case), in item order.
  virtual std::vector<std::string> modelsOf(const mission::MissionDocument& document) = 0;
  // True when the model is in the registry already.
  virtual bool isLoaded(const std::string& name) = 0;
  // Loads one model into the registry; false when it could not be loaded
  // (the model log says why; nothing is shown).
  virtual bool load(const std::string& name) = 0;
  // Removes one model from the registry and frees it.
  virtual void release(const std::string& name) = 0;
  // After a pass of loads or releases (the catalog's model caches follow).
  virtual void passDone() {}
};

// The game's model registry as the source: an item needs the models its
// catalog record names (graphic, husk, huskfinal).
class RegistryModels final : public ModelSource {
 public:
  RegistryModels(mission::ItemCatalog& catalog, gamedata::ModelRegistry& registry)
      : m_catalog(catalog), m_registry(registry) {}
  std::vector<std::string> modelsOf(const mission::MissionDocument& document) override;
  bool isLoaded(const std::string& name) override;
  bool load(const std::string& name) override;
  void release(const std::string& name) override;
  void passDone() override;

 private:
  mission::ItemCatalog& m_catalog;
  gamedata::ModelRegistry& m_registry;
};

// The installed source, or null.
ModelSource* modelSource();
void setModelSource(ModelSource* source);

// Releases the models of page `index`'s items that the other page's items do
// not use too (the registry holds one copy per name for both pages).
void releasePageModels(Application& app, int index);

// Loads the models page `index`'s items need and the registry does not hold,
// showing the status window ("LOADINGMODELS", then "LOADING..." with each
// name) while it works; no window when there is nothing to load. Returns how
// many were loaded. The window's progress figure counts the models.
int loadPageModels(Application& app, int index);

// Reloads the terrain page `index`'s document names (and the page's tile
// strip) with the status window showing "LOADING..." with the terrain's name
// and how many of the load's steps are done: the terrain reload of a changed
// general information. False when the terrain could not be loaded.
bool reloadPageTerrain(Application& app, int index);

} // namespace kav::shell
