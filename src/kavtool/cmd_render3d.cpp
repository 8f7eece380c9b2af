// kavtool render3d: the 3D view's renderer over a mission read as the editor
// reads it, written as PNG. Without --select the view shows what it shows when
// it opens with nothing selected: every item around the world origin.

#include <algorithm>
#include <cmath>
#include <vector>

#include "gamedata/model_registry.h"
#include "kavtool/commands.h"
#include "kavtool/mission_session.h"
#include "kavtool/parse.h"
#include "kavtool/picture_output.h"
#include "mapview/view_flags.h"
#include "mission/mis_format.h"
#include "view3d/renderer3d.h"
#include "view3d/view3d_models.h"

namespace kav::tool {
// Parses the camera, zoom and solid options into ViewSettings3D, loads the mission, builds the
// item set and focus from --select and --focus, then renders one frame with models taken from the
// model registry and writes it through writePicture.
int cmdRender3D(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const auto outPath = args.option("-o");
  const auto size = args.option("--size");
  const auto heading = args.option("--heading");
  const auto pitch = args.option("--pitch");
  const auto zoom = args.option("--zoom");
  const auto focus = args.option("--focus");
  const auto select = args.option("--select");
  const auto cut = args.option("--cut");
  const bool solid = args.flag("--solid");
  const bool collision = args.flag("--collision");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() != 1 || !outPath)
    return fail(ctx, "usage: kavtool render3d MISSION.mis -o OUT.png [--size WxH] [--heading H] "
                     "[--pitch P] [--zoom Z] [--solid] [--cut METRES] [--focus SSN] "
                     "[--select SSN,...] [--collision]");

  PictureSize picture;
  if (auto bad = readPictureSize(size, picture)) return fail(ctx, *bad);
  const int width = picture.width, height = picture.height;
  view3d::ViewSettings3D settings;
  if (heading) {
    auto h = parseNumber<int>(*heading);
    if (!h) return fail(ctx, "--heading must be a whole number of degrees");
    // The heading is brought into 0 to 359 for any input: -90 gives (-90 + 360) % 360 = 270, and
    // 725 gives (5 + 360) % 360 = 5.
    settings.camera.heading = ((*h % 360) + 360) % 360;
  }
  if (pitch) {
    auto p = parseNumber<int>(*pitch);
    // Pitch is range-checked rather than wrapped; -90 and 90 themselves are accepted.
    if (!p || *p < -90 || *p > 90) return fail(ctx, "--pitch must be whole degrees from -90 to 90");
    settings.camera.pitch = *p;
  }
  if (zoom) {
    auto z = parseNumber<int>(*zoom);
    // The accepted range is view3d's kMinZoom3D to kMaxZoom3D, inclusive.
    if (!z || *z < view3d::kMinZoom3D || *z > view3d::kMaxZoom3D)
      return fail(ctx, "--zoom must be a whole number from 16 to 65536 (1024: 4 pixels a metre)");
    settings.camera.zoom = *z;
  }
  settings.solid.on = solid;
  // --cut turns solid drawing on whether or not --solid was given, and also switches on the
  // cut-away at the given offset; NaN, infinities and magnitudes above 100000 are rejected.
  if (cut) {
    auto c = parseNumber<float>(*cut);
    if (!c || !std::isfinite(*c) || std::abs(*c) > 100000.0f)
      return fail(ctx, "--cut must be a height in metres above the focus item");
    settings.solid.on = true;
    settings.solid.cutAway = true;
    settings.solid.cutOffset = *c;
  }
  std::vector<std::int32_t> ssns;
  if (select) {
    auto list = parseList(*select);
    if (!list) return fail(ctx, "--select must be a comma-separated list of SSNs");
    ssns = std::move(*list);
  }
  std::optional<std::int32_t> focusSsn;
  // The focus SSN is only parsed here; it is looked up after the mission is loaded.
  if (focus && !(focusSsn = parseNumber<std::int32_t>(*focus)))
    return fail(ctx, "--focus must be an SSN");

  MissionSession session(ctx);
  mission::MissionDocument& doc = *session.document;
  mission::MisView misView;
  std::string error;
  if (!mission::loadMission(doc, pos[0], mission::PageRole::Current, &misView, &error))
    return fail(ctx, error);

  // The item set and its focus, as the view takes them from a selection.
  std::vector<int> itemSet;
  // An unknown SSN fails the command, a utility item is skipped without error, and an index
  // already in the set is not added again.
  for (std::int32_t ssn : ssns) {
    const int index = doc.findItemById(ssn);
    if (index < 0) return fail(ctx, "no item has the SSN " + std::to_string(ssn));
    if (doc.items[static_cast<std::size_t>(index)].isUtility()) continue;
    if (std::find(itemSet.begin(), itemSet.end(), index) == itemSet.end()) itemSet.push_back(index);
  }
  // Without --focus the focus is the last item added: "--select 4,9" focuses the item of SSN 9
  // when it is not a utility item. An empty set gives -1, which leaves the selection below empty.
  int focusIndex = itemSet.empty() ? -1 : itemSet.back();
  if (focusSsn) {
    focusIndex = doc.findItemById(*focusSsn);
    if (focusIndex < 0) return fail(ctx, "no item has the SSN " + std::to_string(*focusSsn));
    // The focus item joins the set when absent; the utility check of the loop above is not applied
    // to it.
    if (std::find(itemSet.begin(), itemSet.end(), focusIndex) == itemSet.end())
      itemSet.push_back(focusIndex);
  }
  std::vector<int> selection;
  // The selection holds at most one index, the focus.
  if (focusIndex >= 0) selection.push_back(focusIndex);

  view3d::RegistryModels3D models(gamedata::modelRegistry(), true);
  // refresh is called before the models are handed to the scene and used for drawing.
  models.refresh();
  view3d::Scene3D scene;
  scene.document = &doc;
  scene.terrain = &session.terrain();
  scene.catalog = &session.catalogs().items;
  scene.models = &models;
  scene.itemSet = itemSet;
  scene.focus = focusIndex;
  scene.selection = selection;
  scene.showCollision = collision;
  // Water is always drawn on the map in this command.
  scene.mapWater = true;

  // The buffer is sized in size_t and attached with a stride equal to the width, as for the map
  // render.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  view3d::Frame3D frame;
  frame.attach(pixels.data(), width, height, width);
  view3d::renderFrame3D(frame, scene, settings);

  return writePicture(ctx, pixels, picture, *outPath);
}

} // namespace kav::tool
