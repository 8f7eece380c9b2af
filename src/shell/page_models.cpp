/*
 * Keeps the model registry in step with both pages' documents through one ModelSource held in a
 * file-level pointer. Releasing drops only the models used by the page at `index` and not by the
 * other page (1 - index), compared without case. Loading asks only for models not yet held and
 * shows a status window while it works. Each pass ends with passDone; for RegistryModels this
 * refreshes the catalog's model caches. With no source installed, both do nothing, while the
 * terrain reload uses the status window without any source.
 */
#include "shell/page_models.h"

#include <algorithm>

#include "dialogs/status_window.h"
#include "gamedata/model_registry.h"
#include "mission/document_models.h"
#include "platform/files.h"
#include "shell/application.h"
#include "text/textbin.h"

namespace kav::shell {
namespace {

// Not owned: whoever installs a source must keep it alive while it is installed.
ModelSource* g_source = nullptr;

bool containsNoCase(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return platform::equalsNoCase(n, name); });
}

} // namespace

std::vector<std::string> RegistryModels::modelsOf(const mission::MissionDocument& document) {
  return mission::documentModelNames(document, m_catalog);
}

bool RegistryModels::isLoaded(const std::string& name) {
  // isLoaded asks the registry with find and load asks with get; a non-null result means success
  // for each.
  return m_registry.find(name) != nullptr;
}

bool RegistryModels::load(const std::string& name) {
  return m_registry.get(name) != nullptr;
}

void RegistryModels::release(const std::string& name) {
  m_registry.release(name);
}

void RegistryModels::passDone() {
  mission::refreshModelCaches(m_catalog, m_registry);
}

ModelSource* modelSource() {
  return g_source;
}

void setModelSource(ModelSource* source) {
  g_source = source;
}

void releasePageModels(Application& app, int index) {
  if (!g_source) return;
  // Example: page 0 uses "A" and "b", and page 1 uses "B". Only "A" is released, because "b"
  // matches "B" without case.
  const std::vector<std::string> other = g_source->modelsOf(*app.page(1 - index).document);
  for (const std::string& name : g_source->modelsOf(*app.page(index).document))
    if (!containsNoCase(other, name)) g_source->release(name);
  g_source->passDone();
}

int loadPageModels(Application& app, int index) {
  if (!g_source) return 0;
  std::vector<std::string> missing;
  // Names are moved out of the temporary list as they are collected.
  for (std::string& name : g_source->modelsOf(*app.page(index).document))
    if (!g_source->isLoaded(name)) missing.push_back(std::move(name));
  if (missing.empty()) {
    // passDone still runs when nothing is missing, but no window appears.
    g_source->passDone();
    return 0;
  }

  dialogs::StatusWindow status;
  status.setLine(text::displayText("Dialog Message", "LOADINGMODELS"));
  int loaded = 0;
  const int total = static_cast<int>(missing.size());
  for (int i = 0; i < total; ++i) {
    const std::string& name = missing[static_cast<std::size_t>(i)];
    status.setLine(text::displayFormat("Dialog Message", "LOADING...", {name}));
    // Progress is set before each load and to total/total at the end. Example: with 3 models it
    // shows 0/3, 1/3, 2/3, then 3/3. A failed load only lowers the returned count.
    status.setProgress(i, total);
    if (g_source->load(name)) ++loaded;
  }
  status.setProgress(total, total);
  g_source->passDone();
  return loaded;
}

bool reloadPageTerrain(Application& app, int index) {
  dialogs::StatusWindow status;
  status.setLine(text::displayFormat(
      "Dialog Message", "LOADING...",
      {std::string(mission::textOf(app.page(index).document->general.terrain))}));
  // The load reports its steps through the callback into this window's progress; the window lives
  // on this stack frame until the load returns.
  return app.loadPageTerrain(index, [&status](int done, int steps) { status.setProgress(done, steps); });
}

} // namespace kav::shell
