/*
 * Connects a page's mission document to the mission file formats and carries the map view's camera
 * position and zoom into and out of them. Reading applies the stored view and reloads the page's
 * mission table only after a successful load. Exporting passes the page's selection, tiles, the
 * current view and a tile-set save callback through BmsExportOptions.
 */
#include "shell/mission_files.h"

#include <algorithm>
#include <cmath>

#include "gamedata/model_registry.h"
#include "mission/bms_export.h"
#include "mission/document_models.h"
#include "shell/application.h"
#include "shell/tile_tool.h"

namespace kav::shell {
namespace {

// The zoom range of the map view's zoom commands.
constexpr float kMinScale = 0.0001f;
constexpr float kMaxScale = 1000.0f;

} // namespace

mission::MisView misView(const Application& app) {
  const mapview::ViewState& v = app.view();
  return {v.cameraX, v.cameraY, v.cameraZ, v.scale};
}

void applyMisView(Application& app, const mission::MisView& view) {
  mapview::ViewState& v = app.view();
  v.cameraX = view.x;
  v.cameraY = view.y;
  v.cameraZ = view.z;
  // A zoom that is infinite, NaN, zero or negative leaves the scale as it was; any other zoom is
  // clamped, e.g. 5000 becomes 1000.
  if (std::isfinite(view.zoom) && view.zoom > 0.0f)
    v.scale = std::clamp(view.zoom, kMinScale, kMaxScale);
}

bool readMissionFile(Application& app, int index, const std::string& path) {
  Page& page = app.page(index);
  // The page is read in the current role only when it is the page being shown.
  const auto role =
      index == app.currentPageIndex() ? mission::PageRole::Current : mission::PageRole::Other;
  mission::MisView view;
  // The callers release the page's models before and load them after.
  const bool read = mission::loadMission(*page.document, path, role, &view);
  if (!read) return false;
  applyMisView(app, view);
  app.reloadMissionTable(index);
  return true;
}

bool writeMissionFile(Application& app, int index, const std::string& path) {
  return mission::saveMission(*app.page(index).document, path, misView(app));
}

bool exportMissionBinary(Application& app, int index, const std::string& path, bool withStats) {
  Page& page = app.page(index);
  mission::BmsExportOptions options;
  options.withStats = withStats;
  options.view = misView(app);
  options.selection = &page.selection; // follows the sort, cleared at the end
  if (page.tiles) options.tiles = page.tiles->tiles();
  // Captures app by reference, so the callback is only good while the export call runs.
  options.saveTileSet = [&app, index] { saveTiles(app, index); };
  mission::RegistryModelSource models(gamedata::modelRegistry());
  options.models = &models;
  return mission::exportBinaryMission(*page.document, path, options);
}

} // namespace kav::shell
