/*
 * Keeps one loaded Model per normalized name, owned through unique_ptrs in a map keyed by the
 * lower-cased registry name. A second map goes from a handle that grows with each load to the same
 * raw pointer. get() normalizes the name and returns a hit, or loads through loadModelFile and
 * registers the model in both maps. release() and clear() drop both entries, so a kept handle then
 * resolves to nullptr. Loads and errors go to the injected log, or to the program's log when none
 * was given.
 */
#include "gamedata/model_registry.h"

#include <algorithm>

#include "gamedata/file_manager.h"
#include "gamedata/memory_pool.h"
#include "gamedata/model_log.h"

namespace kav::gamedata {
namespace {

std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

} // namespace

std::string modelRegistryName(std::string_view name) {
  // Only the first dot counts: "a.b.c" keeps "a". A name without a dot is kept whole, because
  // substr(0, npos) gives the full name.
  const std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty()) return {};
  return std::string(base) + ".3DI";
}

ModelError loadModelFile(std::string_view registryName, Model& model, ModelLog& log) {
  log.log("Loading '" + std::string(registryName) + "'\n");
  ModelError error = ModelError::None;
  // A name that is too long or that the file manager does not find reports FileDoesNotExist. A
  // file that exists but cannot be loaded reports FileNotFound.
  if (registryName.empty() || registryName.size() > kMaxModelNameLength ||
      !fileExists(registryName)) {
    error = ModelError::FileDoesNotExist;
  } else if (auto bytes = loadFile(registryName); !bytes) {
    error = ModelError::FileNotFound;
  } else {
    model.name = std::string(registryName);
    error = readModel(*bytes, model);
  }
  if (error != ModelError::None) log.log(modelErrorLogLine(error));
  return error;
}

ModelRegistry::ModelRegistry(ModelLog* log) : m_log(log) {
  // The pool the models' arrays come from must outlive the registry's models.
  memoryPool();
}

ModelRegistry::~ModelRegistry() = default;

ModelLog& ModelRegistry::log() const {
  return m_log ? *m_log : modelLog();
}

Model* ModelRegistry::get(std::string_view name, bool* loadedNow, ModelError* error) {
  if (loadedNow) *loadedNow = false;
  if (error) *error = ModelError::None;
  const std::string registryName = modelRegistryName(name);
  const std::string key = lowerCase(registryName);
  // On a hit the stored model is returned and loadedNow stays false, so callers can tell a cached
  // model from a fresh load.
  if (auto it = m_byName.find(key); it != m_byName.end()) return it->second.model.get();

  auto model = std::make_unique<Model>();
  const ModelError e = loadModelFile(registryName, *model, log());
  if (error) *error = e;
  // On failure the unique_ptr frees the partly read model, and no handle is used up.
  if (e != ModelError::None) return nullptr;
  Model* loaded = model.get();
  const std::int32_t handle = m_nextHandle++;
  m_byName.emplace(key, Entry{handle, std::move(model)});
  m_byHandle.emplace(handle, loaded);
  if (loadedNow) *loadedNow = true;
  return loaded;
}

Model* ModelRegistry::find(std::string_view name) const {
  auto it = m_byName.find(lowerCase(modelRegistryName(name)));
  return it == m_byName.end() ? nullptr : it->second.model.get();
}

std::int32_t ModelRegistry::handleOf(std::string_view name) const {
  auto it = m_byName.find(lowerCase(modelRegistryName(name)));
  return it == m_byName.end() ? 0 : it->second.handle;
}

Model* ModelRegistry::model(std::int32_t handle) const {
  auto it = m_byHandle.find(handle);
  return it == m_byHandle.end() ? nullptr : it->second;
}

bool ModelRegistry::release(std::string_view name) {
  auto it = m_byName.find(lowerCase(modelRegistryName(name)));
  if (it == m_byName.end()) return false;
  // The handle mapping is dropped first, because erasing the name entry destroys the Model that
  // the handle pointed to.
  m_byHandle.erase(it->second.handle);
  m_byName.erase(it);
  return true;
}

void ModelRegistry::clear() {
  m_byHandle.clear();
  m_byName.clear();
}

std::vector<std::string> ModelRegistry::names() const {
  std::vector<std::pair<std::int32_t, const std::string*>> order;
  for (const auto& [key, entry] : m_byName) order.emplace_back(entry.handle, &entry.model->name);
  // Handles grow with every load, so descending handle order lists the newest first.
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> out;
  out.reserve(order.size());
  for (const auto& [handle, name] : order) out.push_back(*name);
  return out;
}

ModelRegistry& modelRegistry() {
  static ModelRegistry registry;
  return registry;
}

} // namespace kav::gamedata
