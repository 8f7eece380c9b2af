#pragma once
// The 3D models of a page's items: released before another mission replaces
// the page's, loaded after a mission is read (Open, a recent mission, the
// command line) with the status window showing each model's name. The model
// registry fills the ModelSource; until it is installed nothing is loaded.

#include <string>
#include <vector>

#include "mission/document.h"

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
// many were loaded.
int loadPageModels(Application& app, int index);

} // namespace kav::shell
