#pragma once
// The model registry: one loaded copy of every model by name, shared by both
// pages, the map view, the 3D view and the placement tools.
//
// Names follow one rule: from the first "." on the name is replaced by ".3DI"
// (or ".3DI" is appended), and names are compared without regard to case, so
// "tank", "TANK.3di" and "tank.dat" are the one entry "tank.3DI". Models are
// found through the file manager (loose files first, then the archives), and
// every load is logged to 3di_log.txt.
//
// Each entry also has a handle, a positive number that is never reused in a
// run: callers that keep a model for later (the catalog records' model caches)
// keep the handle and ask for the model again with model(handle), which gives
// nothing once the model was released.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gamedata/model.h"

namespace kav::gamedata {

class ModelLog;

// The registry name of `name` under the rule above ("" for an empty name).
std::string modelRegistryName(std::string_view name);

// Loads one model the way the registry does, without registering it: the
// "Loading" line and any error line go to `log`. `model.name` is set.
ModelError loadModelFile(std::string_view registryName, Model& model, ModelLog& log);

class ModelRegistry {
 public:
  // Logs to `log` (the program's 3di_log.txt when none is given).
  explicit ModelRegistry(ModelLog* log = nullptr);
  ~ModelRegistry();
  ModelRegistry(const ModelRegistry&) = delete;
  ModelRegistry& operator=(const ModelRegistry&) = delete;

  // The model of this name, loaded now when it is not registered yet;
  // `loadedNow` tells which. Nothing when it cannot be loaded (the entry is
  // removed again, the reason is in the log and in `error`).
  Model* get(std::string_view name, bool* loadedNow = nullptr, ModelError* error = nullptr);
  // The registered model of this name, without loading; nullptr when none.
  Model* find(std::string_view name) const;
  // The handle of a registered model (0 when not registered), and back.
  std::int32_t handleOf(std::string_view name) const;
  Model* model(std::int32_t handle) const;
  // Removes the entry and frees the model; false when it was not registered.
  bool release(std::string_view name);
  void clear();

  int count() const { return static_cast<int>(m_byName.size()); }
  // The registered names, newest first.
  std::vector<std::string> names() const;

 private:
  struct Entry {
    std::int32_t handle; // grows with every load, so newer entries have larger ones
    std::unique_ptr<Model> model;
  };
  ModelLog& log() const;

  ModelLog* m_log;
  std::unordered_map<std::string, Entry> m_byName; // lower-case registry name
  std::unordered_map<std::int32_t, Model*> m_byHandle;
  std::int32_t m_nextHandle = 1;
};

// The program's registry.
ModelRegistry& modelRegistry();

} // namespace kav::gamedata
