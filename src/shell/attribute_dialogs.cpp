/*
 * Builds the callbacks and lists that the Item Attributes and General Information dialogs use to
 * reach the editor, and the two commands that run those dialogs on the current page.
 * attributeServices and generalServices each capture the document or page index that is current
 * when they are called, so a bundle is meant for one dialog run. editItemAttributes sends a
 * selection holding a map tile to Tile Select while tiles are shown. After the dialog it always
 * recounts waypoint lists, reloads the page's models and refreshes the views, whatever the dialog
 * returned.
 */
#include "shell/attribute_dialogs.h"

#include <cmath>

#include "gamedata/file_manager.h"
#include "gamedata/model_registry.h"
#include "gamedata/particle_effects.h"
#include "mapview/view_flags.h"
#include "mission/document_models.h"
#include "mission/catalogs.h"
#include "mission/item_catalog.h"
#include "mission/services.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/editing.h"
#include "shell/insert_item.h"
#include "shell/main_window_host.h"
#include "shell/other_dialogs.h"
#include "shell/page_models.h"
#include "shell/tile_tool.h"
#include "text/textbin.h"

namespace kav::shell {
namespace {

// Bit of the view flags that holds absolute height mode; setAbsoluteMode below sets or clears 1 <<
// 23.
constexpr int kAbsoluteModeBit = 23;
// Radians per degree, used to turn the item's pitch into radians.
constexpr double kDegree = 0.01745328;

// The names (without extension, as the search gives them) of the data files
// matching `pattern`.
std::vector<std::string> dataFiles(std::string_view pattern) {
  std::vector<std::string> out;
  // A failed search gives an empty list, as does a pattern with no matches.
  if (auto names = gamedata::fileManager().list(pattern))
    for (const std::string& name : *names) {
      // Only the last dot is cut, so "a.b.trn" gives "a.b"; a name without a dot is kept whole.
      const std::size_t dot = name.rfind('.');
      out.push_back(dot == std::string::npos ? name : name.substr(0, dot));
    }
  return out;
}

void markModified(Application& app) {
  app.currentPage().modified = true;
  app.updateTitle();
}

// Whether the item's model reaches below height 0: its two extreme points
// along the heading, tilted by the pitch, over the absolute base height.
bool modelBelowZero(const mission::MissionDocument& document, const mission::Item& item) {
  const mission::CatalogRecord* record = mission::itemCatalog().recordOfId(item.type_id);
  if (!record) return false;
  const gamedata::Model* model = mission::cachedModel(*record, mission::kGraphicModel, gamedata::modelRegistry());
  if (!model || !model->bounds.valid) return false;
  const std::int64_t ground = mission::terrain().groundHeight(document, item.position[0], item.position[1]);
  // Positions are 16.16 fixed point, and item height is taken over the ground, so z 0x10000 on
  // ground 0x20000 gives base 3.0.
  const double base = static_cast<double>(item.position[2] + ground) / 65536.0;
  const double pitch = item.facing[2] * kDegree;
  const double s = std::sin(pitch), c = std::cos(pitch);
  const gamedata::Bounds& b = model->bounds;
  // The model's front and back ends (min.y, max.y) are checked at the bottom of its bounds; with
  // pitch 0 (s = 0, c = 1) this is simply base + min.z < 0.
  for (const double forward : {static_cast<double>(b.min.y), static_cast<double>(b.max.y)})
    if (base + forward * s + b.min.z * c < 0) return true;
  return false;
}

} // namespace

dialogs::AttributeServices attributeServices(Application& app) {
  dialogs::AttributeServices s;
  s.catalog = &app.itemCatalog();
  mission::MissionDocument* document = &app.document();
  // The document pointer is fixed here, so heights keep coming from this page's document even if
  // the current page changes later.
  s.groundHeight = [document](std::int32_t x, std::int32_t y) { return mission::terrain().groundHeight(*document, x, y); };
  s.absoluteMode = absoluteMode(app);
  s.setAbsoluteMode = [&app](bool on) {
    const std::uint32_t bit = 1u << kAbsoluteModeBit;
    app.view().viewFlags = on ? (app.view().viewFlags | bit) : (app.view().viewFlags & ~bit);
    app.redraw();
  };
  s.chooseType = [&app](int typeClass, int catalogIndex) -> std::optional<int> {
    // The editor's own items are not catalog entries.
    if (typeClass == mission::kClassUtility) return std::nullopt;
    // A copy, so the filter and area settings forced below do not change the Insert command's
    // stored settings.
    InsertSettings settings = app.editing().insertSettings;
    settings.typeFilter = typeClass;
    settings.chosenIndex = catalogIndex;
    settings.areaMode = false;
    settings.cancelled = false;
    InsertItemModel model(app, settings);
    // Any result other than OK, or a cancel flagged by the model, gives no type.
    if (platform::host().runDialog(model) != platform::kDialogOk || settings.cancelled) return std::nullopt;
    return settings.chosenIndex;
  };
  s.place = [&app](const mission::Placement& placement, int mask, bool absolute) {
    recordPlacement(app, placement, mask, absolute);
  };
  s.aiTextFiles = dataFiles("*.aip");
  const gamedata::ParticleEffectTable& effects = gamedata::particleEffects();
  // Entry 0 is skipped, and so are unnamed effects, so a position in effectNames need not equal
  // the effect number.
  for (int i = 1; i < effects.count(); ++i)
    if (!effects.name(i).empty()) s.effectNames.emplace_back(effects.name(i));
  s.waypointNames = text::numberedTexts(app.currentPage().missionTable.get(), text::kWaypointNames);
  s.belowZero = [document](const mission::Item& item) { return modelBelowZero(*document, item); };
  return s;
}

dialogs::GeneralServices generalServices(Application& app) {
  dialogs::GeneralServices s;
  s.terrains = dataFiles("*.trn");
  s.tilePictures = dataFiles("trntile*.tga");
  s.environments = dataFiles("*.env");
  const text::TextTable* missionTable = app.currentPage().missionTable.get();
  // Falls back to the game table when the page has no mission table; both may be null.
  s.gameTable = missionTable ? missionTable : app.gameTable();
  const int page = app.currentPageIndex();
  // The page index is captured so the reload reaches the page that was current when the services
  // were built.
  s.reloadTerrain = [&app, page] { app.loadPageTerrain(page); };
  s.reloadEnvironment = [&app] { mission::terrain().loadEnvironment(app.document()); };
  s.reloadTilePicture = [&app, page](const std::string& picture) { loadTileStrip(app, page, picture + ".tga"); };
  s.markModified = [&app] { markModified(app); };
  s.mapColours = &app.mapColours();
  return s;
}

void editItemAttributes(Application& app) {
  Page& page = app.currentPage();
  if (page.selection.empty()) return;
  const mission::MissionDocument& document = app.document();
  // Out-of-range indexes are ignored, and the first map tile found sends the whole selection to
  // Tile Select.
  if ((app.view().viewFlags & mapview::kFlagTileShow) != 0)
    for (int index : page.selection)
      if (index >= 0 && index < document.general.item_count &&
          document.items[static_cast<std::size_t>(index)].isMapTile()) {
        openTileSelect(app, page);
        return;
      }
  dialogs::ItemAttributesDialog dialog(app.document(), page.selection, attributeServices(app));
  const int code = platform::host().runDialog(dialog);
  // Only OK marks the page modified; the recount, model load and refresh below run for every
  // result.
  if (code == platform::kDialogOk) markModified(app);
  app.document().recountWaypointLists();
  loadPageModels(app, app.currentPageIndex());
  itemsChanged(app);
}

void editGeneralInformation(Application& app) {
  dialogs::GeneralInfoDialog dialog(app.document(), generalServices(app));
  platform::host().runDialog(dialog);
  // The map and panels are redrawn after every close, since the dialog may have changed the
  // terrain, environment or colours.
  app.redraw();
  if (MainWindowHost* host = app.host()) host->repaintPanels();
}

void installAttributeDialogs(Application& app) {
  app.commands().install(cmd::EditItemAttributes, [&app] { editItemAttributes(app); });
  app.commands().install(cmd::GeneralInformation, [&app] { editGeneralInformation(app); });
}

} // namespace kav::shell
