// kavtool render: the map view's renderer over a mission read as the editor
// reads it (catalogs, terrain, tiles and models of the game directory), written
// as PNG.

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "kavtool/commands.h"
#include "kavtool/mission_session.h"
#include "kavtool/parse.h"
#include "kavtool/picture_output.h"
#include "mapview/map_renderer.h"
#include "mission/mis_format.h"

namespace kav::tool {
// Runs the whole render: every option is parsed and checked first, then the mission is loaded, a
// view is built from the mission's saved view with the options laid over it, the selection is
// resolved to item indices, and one frame is drawn into a pixel buffer that writePicture saves.
// Any rejected option or unknown SSN returns through fail before any pixel is drawn.
int cmdRender(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const auto outPath = args.option("-o");
  const auto size = args.option("--size");
  const auto center = args.option("--center");
  const auto zoom = args.option("--zoom");
  const auto mode = args.option("--mode");
  const auto flags = args.option("--flags");
  const auto by = args.option("--by");
  const auto select = args.option("--select");
  const bool collision = args.flag("--collision");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  // Exactly one positional, the mission path, and the -o option are required; every other option
  // may be left out.
  if (pos.size() != 1 || !outPath)
    return fail(ctx, "usage: kavtool render MISSION.mis -o OUT.png [--size WxH] [--center X,Y] "
                     "[--zoom S] [--mode color|height|first-order] [--flags HEX] "
                     "[--by type|side|layer] [--select SSN,...] [--collision]");

  // Everything given is checked before the mission is read.
  PictureSize picture;
  // readPictureSize returns a message only when the size is rejected; otherwise picture holds the
  // width and height used for both the pixel buffer and the written file.
  if (auto bad = readPictureSize(size, picture)) return fail(ctx, *bad);
  const int width = picture.width, height = picture.height;
  std::optional<std::pair<std::int32_t, std::int32_t>> camera;
  // The assignment in the condition stores the parsed pair, so "--center 1200,-340" leaves camera
  // as (1200, -340), while a failed parse leaves it empty and fails the command.
  if (center && !(camera = parsePair<std::int32_t>(*center, ',')))
    return fail(ctx, "--center must be X,Y in map units (whole numbers)");
  std::optional<float> scale;
  if (zoom) {
    scale = parseNumber<float>(*zoom);
    // The finite check rejects NaN and infinities; the range tested is mapview's kMinScale to
    // kMaxScale, inclusive at both ends.
    if (!scale || !std::isfinite(*scale) || *scale < mapview::kMinScale ||
        *scale > mapview::kMaxScale)
      return fail(ctx, "--zoom must be a number of pixels per map unit from 0.0001 to 1000");
  }
  std::optional<int> mapMode;
  // The three names map to the numbers 0, 1 and 2 stored in view.mapMode; any other name fails
  // rather than being ignored.
  if (mode) {
    if (*mode == "color")
      mapMode = 0;
    else if (*mode == "height")
      mapMode = 1;
    else if (*mode == "first-order")
      mapMode = 2;
    else
      return fail(ctx, "--mode must be color, height or first-order");
  }
  std::optional<std::uint32_t> viewFlags;
  if (flags) {
    std::string_view hex = *flags;
    // Stripping an optional 0x or 0X prefix makes "0x3F7E7E" and "3F7E7E" parse to the same value
    // in base 16.
    if (hex.starts_with("0x") || hex.starts_with("0X")) hex.remove_prefix(2);
    if (!(viewFlags = parseNumber<std::uint32_t>(hex, 16)))
      return fail(ctx, "--flags must be a hexadecimal number such as 0x3F7E7E");
  }
  std::optional<int> viewBy;
  if (by) {
    if (*by == "type")
      viewBy = 0;
    else if (*by == "side")
      viewBy = 1;
    else if (*by == "layer")
      viewBy = 2;
    else
      return fail(ctx, "--by must be type, side or layer");
  }
  std::vector<std::int32_t> ssns;
  if (select) {
    // The list is only checked for form here; whether each SSN exists is known only after the
    // mission is loaded.
    auto list = parseList(*select);
    if (!list) return fail(ctx, "--select must be a comma-separated list of SSNs");
    ssns = std::move(*list);
  }

  MissionSession session(ctx);
  mission::MissionDocument& doc = *session.document;
  mission::MisView misView;
  std::string error;
  // On success misView holds the view stored in the mission, which seeds the camera and zoom
  // below; on failure error carries the message.
  if (!mission::loadMission(doc, pos[0], mission::PageRole::Current, &misView, &error))
    return fail(ctx, error);
  session.loadTilePictures();
  // models is held by reference and is handed to the scene below, so it must stay alive until
  // renderMap returns.
  const mapview::MapModelSource& models = session.loadModels();

  // The view as the editor takes it from the mission, then what was given.
  mapview::ViewState view;
  view.cameraX = misView.x;
  view.cameraY = misView.y;
  view.cameraZ = misView.z;
  // The saved zoom is used only when finite and above zero, and is clamped into the scale range: a
  // saved zoom above kMaxScale becomes kMaxScale. Otherwise view.scale keeps its default.
  if (std::isfinite(misView.zoom) && misView.zoom > 0.0f)
    view.scale = std::clamp(misView.zoom, mapview::kMinScale, mapview::kMaxScale);
  // Options override the saved values; cameraZ always comes from the mission, since --center gives
  // only X and Y.
  if (camera) {
    view.cameraX = camera->first;
    view.cameraY = camera->second;
  }
  if (scale) view.scale = *scale;
  if (mapMode) view.mapMode = *mapMode;
  if (viewFlags) view.viewFlags = *viewFlags;
  if (viewBy) view.viewBy = *viewBy;

  std::vector<int> selection;
  // Each SSN becomes a document index, and an index already present is skipped, so "--select
  // 7,3,7" selects the items of 7 and 3 once each, in that order.
  for (std::int32_t ssn : ssns) {
    const int index = doc.findItemById(ssn);
    if (index < 0) return fail(ctx, "no item has the SSN " + std::to_string(ssn));
    if (std::find(selection.begin(), selection.end(), index) == selection.end())
      selection.push_back(index);
  }

  // One 32-bit value per pixel; the product is taken in size_t so a large width times height does
  // not overflow int. The row stride passed below equals the width.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  mapview::RenderTarget target;
  target.attach(pixels.data(), width, height, width);
  mapview::MapScene scene;
  // The scene holds only pointers to locals and session data, all of which outlive the renderMap
  // call.
  scene.view = &view;
  scene.document = &doc;
  scene.terrain = &session.terrain();
  scene.tiles = &session.tiles();
  scene.catalog = &session.catalogs().items;
  scene.models = &models;
  scene.selection = selection;
  scene.showCollision = collision;
  mapview::renderMap(target, scene);

  return writePicture(ctx, pixels, picture, *outPath);
}

} // namespace kav::tool
