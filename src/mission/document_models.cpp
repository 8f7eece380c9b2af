/*
 * Finds the models that a mission document's live, non-utility items need, then loads, releases or
 * looks them up through a gamedata::ModelRegistry. forEachNeededModel does the shared walk: it
 * visits each catalog record once, and a name reaches the callback only the first time its
 * lower-cased registry name is met in the caller's seen set, so seeding that set first keeps names
 * out. Loading and releasing both end with refreshModelCaches, which rewrites every record's three
 * handles, so cachedModel reads handles that match the registry.
 */
#include "mission/document_models.h"

#include <unordered_set>

#include "gamedata/model_registry.h"
#include "mission/fixed_text.h"

namespace kav::mission {
namespace {

// Only ASCII A to Z are folded; every other byte passes unchanged.
std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The three model names of a record, in cache order ("" where none).
std::array<std::string_view, 3> recordModelNames(const CatalogRecord& r) {
  return {textOf(r.graphic), textOf(r.husk), textOf(r.huskfinal)};
}

// Calls fn(name) for every model name the document's items need, each once.
template <class Fn>
void forEachNeededModel(const MissionDocument& document, const ItemCatalog& catalog,
                        std::unordered_set<std::string>& seen, Fn&& fn) {
  // Records already walked are skipped, so many items of one type cost a single pass over its
  // names.
  std::unordered_set<const CatalogRecord*> records;
  for (const Item& item : document.liveItems()) {
    if (item.isUtility()) continue;
    const CatalogRecord* r = catalog.recordOfId(item.type_id);
    if (!r || !records.insert(r).second) continue;
    for (std::string_view name : recordModelNames(*r)) {
      // The key is the registry's form of the name, lower-cased; an empty key is skipped. The
      // callback still gets the name as the record holds it.
      const std::string key = lowerCase(gamedata::modelRegistryName(name));
      if (key.empty() || !seen.insert(key).second) continue;
      fn(name);
    }
  }
}

} // namespace

std::vector<std::string> documentModelNames(const MissionDocument& document,
                                            const ItemCatalog& catalog) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  forEachNeededModel(document, catalog, seen,
                     [&](std::string_view name) { names.emplace_back(name); });
  return names;
}

ModelLoadResult loadDocumentModels(const MissionDocument& document, ItemCatalog& catalog,
                                   gamedata::ModelRegistry& registry,
                                   const ModelProgressFn& progress) {
  ModelLoadResult result;
  const std::vector<std::string> names = documentModelNames(document, catalog);
  // needed counts every distinct name, including those already registered; loaded and failed
  // concern only the missing ones.
  result.needed = static_cast<int>(names.size());
  // These pointers point into names, which is not changed again, so they stay valid through the
  // loop.
  std::vector<const std::string*> missing;
  for (const std::string& name : names)
    if (!registry.find(name)) missing.push_back(&name);
  const int total = static_cast<int>(missing.size());
  for (int i = 0; i < total; ++i) {
    const std::string& name = *missing[static_cast<std::size_t>(i)];
    // Progress is told before each load, so with 3 missing names the reports carry index 0, 1 and
    // 2, each of total 3.
    if (progress) progress({name, i, total});
    bool loadedNow = false;
    // A success whose loadedNow stays false adds to neither counter, so loaded plus failed can be
    // less than total.
    if (registry.get(name, &loadedNow))
      result.loaded += loadedNow ? 1 : 0;
    else
      ++result.failed;
  }
  // The caches are refreshed even when some loads failed.
  refreshModelCaches(catalog, registry);
  return result;
}

int releaseDocumentModels(const MissionDocument& document, ItemCatalog& catalog,
                          gamedata::ModelRegistry& registry,
                          std::span<const MissionDocument* const> keep) {
  // What the other documents need is marked as seen first, so it is never
  // offered for release.
  std::unordered_set<std::string> seen;
  // Null entries and the document itself are skipped; marking the document's own names as seen
  // would leave nothing to release.
  for (const MissionDocument* other : keep)
    if (other && other != &document)
      forEachNeededModel(*other, catalog, seen, [](std::string_view) {});
  int released = 0;
  forEachNeededModel(document, catalog, seen, [&](std::string_view name) {
    // Only names that release reports as released are counted.
    if (registry.release(name)) ++released;
  });
  refreshModelCaches(catalog, registry);
  return released;
}

void refreshModelCaches(ItemCatalog& catalog, const gamedata::ModelRegistry& registry) {
  // Every record is rewritten, not only those of this document, and an empty name stores 0.
  const auto records = catalog.records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto names = recordModelNames(records[i]);
    for (int which = 0; which < 3; ++which) {
      const std::string_view name = names[static_cast<std::size_t>(which)];
      catalog.setModelCache(static_cast<int>(i), which, name.empty() ? 0 : registry.handleOf(name));
    }
  }
}

gamedata::Model* cachedModel(const CatalogRecord& record, int which,
                             const gamedata::ModelRegistry& registry) {
  // A slot outside 0 to 2, or a handle of 0 or below, gives nullptr.
  if (which < 0 || which > 2) return nullptr;
  const std::int32_t handle = record.model_cache[which];
  return handle > 0 ? registry.model(handle) : nullptr;
}

std::optional<gamedata::ModelVertexData>
RegistryModelSource::vertexData(std::string_view modelName) {
  bool loadedNow = false;
  gamedata::Model* model = m_registry.get(modelName, &loadedNow);
  if (!model) return std::nullopt;
  const gamedata::ModelVertexData data{model->vertexTotal, model->skinned()};
  // A model loaded only for this query is released once its counts are copied; a model that was
  // already registered stays loaded.
  if (loadedNow) m_registry.release(modelName);
  return data;
}

} // namespace kav::mission
