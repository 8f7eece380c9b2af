// The 3D view's renderer on arbitrary scenes: any camera the view can have
// (and any eye offset), any switches, solid mode with any cut, items with any
// positions, angles, distances and heights, any ground, and a model read from
// the input by the 3DI loader (drawn for the tank and for every marker).
// Nothing may be written outside the picture: the buffer sits inside guard
// pixels that must stay untouched.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gamedata/model.h"
#include "gamedata/terrain.h"
#include "mission/document.h"
#include "mission/item_catalog.h"
#include "view3d/renderer3d.h"
#include "view3d/view3d_models.h"

using namespace kav;

namespace {

// Every pixel of the buffer starts as this value. After rendering, any pixel outside the picture
// that no longer holds it aborts the run.
constexpr std::uint32_t kGuard = 0xDEADBEEFu;
// The guard width in pixels on every side of the picture, used both across and down.
constexpr int kPad = 8;

// Item definitions loaded once into the catalog as CRLF text. Each record has an id and a type,
// and only Tank names a graphic.
const char* const kItemsDef =
    "begin Tank\r\n id 101001\r\n type vehicle\r\n graphic tank\r\nend\r\n"
    "begin Rifleman\r\n id 103001\r\n type person\r\nend\r\n"
    "begin Waypoint\r\n id 106005\r\n type marker\r\nend\r\n"
    "begin Range\r\n id 106006\r\n type marker\r\nend\r\n"
    "begin AreaTrigger\r\n id 106013\r\n type marker\r\nend\r\n"
    "begin Link\r\n id 106030\r\n type marker\r\nend\r\n"
    "begin Flag\r\n id 106080\r\n type marker\r\nend\r\n";
// Each item draws its type code from these ten values.
constexpr int kTypes[] = {1001, 3001, 6005, 6006, 6013, 6030, 6080, 9999, 0, 3};

// Gives the renderer the one model read from the input, for every catalog record and every marker.
// It is null when the loader failed.
class Models : public view3d::ModelSource3D {
 public:
  const gamedata::Model* model = nullptr;
  const gamedata::Model* itemModel(const mission::CatalogRecord&) const override { return model; }
  const gamedata::Model* marker(view3d::Marker) const override { return model; }
};

// Built once and shared by all inputs. The catalog and heights stay fixed, while the sector table,
// water level and document are overwritten on each run.
struct World {
  mission::ItemCatalog catalog;
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  gamedata::Terrain terrain;
  World() {
    catalog.loadBytes(std::span(reinterpret_cast<const std::uint8_t*>(kItemsDef), strlen(kItemsDef)));
    // Fixed heights derived from the index, each in 0..4095.
    for (std::size_t i = 0; i < terrain.heights.size(); ++i)
      terrain.heights[i] = static_cast<std::int32_t>((i * 2654435761u) % 4096);
  }
};

// A function-local static, so the catalog text is parsed only on the first input.
World& world() {
  static World w;
  return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  World& w = world();
  mission::MissionDocument& doc = *w.doc;

  view3d::ViewSettings3D settings;
  settings.camera.heading = in.ConsumeIntegralInRange(0, 359);
  settings.camera.pitch = in.ConsumeIntegralInRange(-90, 90);
  settings.camera.zoom = in.ConsumeIntegralInRange(view3d::kMinZoom3D, view3d::kMaxZoom3D);
  settings.camera.t = in.ConsumeIntegral<std::int32_t>();
  settings.camera.u = in.ConsumeIntegral<std::int32_t>();
  settings.camera.w = in.ConsumeIntegral<std::int32_t>();
  // One byte gives eight switches, bit 0 first. For example, 0x81 turns on ground and solid mode
  // and leaves the rest off.
  const std::uint8_t switches = in.ConsumeIntegral<std::uint8_t>();
  settings.switches.ground = switches & 1;
  settings.switches.belowGround = switches & 2;
  settings.switches.axes = switches & 4;
  settings.switches.areaTriggers = switches & 8;
  settings.switches.water = switches & 16;
  settings.switches.groupMode = switches & 32;
  settings.switches.depthScaling = switches & 64;
  settings.solid.on = switches & 128;
  settings.solid.cutAway = in.ConsumeBool();
  settings.solid.cutOffset = in.ConsumeFloatingPoint<float>();
  const bool collision = in.ConsumeBool();

  // The ground: a sector table, water level and height scale from the input.
  for (auto& row : w.terrain.layout.sectors)
    for (auto& s : row) s = in.ConsumeIntegralInRange(0, 4);
  w.terrain.waterLevel = in.ConsumeIntegral<std::int16_t>();

  // The document is reset before it is filled, so nothing from an earlier input remains in it.
  doc.reset(mission::PageRole::Other);
  doc.general.attrib = in.ConsumeIntegral<std::int32_t>();
  doc.general.water_level = in.ConsumeIntegral<std::int32_t>();
  const int items = in.ConsumeIntegralInRange(0, 8);
  // Up to eight item slots are opened before they are written.
  doc.useItemSlots(items);
  for (int i = 0; i < items; ++i) {
    mission::Item& item = doc.items[static_cast<std::size_t>(i)];
    item.type_id = kTypes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTypes) - 1)];
    item.item_class = in.ConsumeIntegralInRange(0, 101);
    // The range covers values below zero and past the seven definitions, so the renderer also
    // meets indexes that have no record.
    item.catalog_index = in.ConsumeIntegralInRange(-2, 10);
    item.id = i + 1;
    for (auto& p : item.position) p = in.ConsumeIntegral<std::int32_t>();
    for (auto& f : item.facing) f = in.ConsumeIntegral<std::int32_t>();
    item.wpdistance = in.ConsumeIntegral<std::int32_t>();
    item.wpnumber = in.ConsumeIntegralInRange(-1, 100);
    item.extra_bheight = in.ConsumeIntegral<std::int32_t>();
  }
  doc.general.item_count = items;
  std::vector<int> set, selection;
  // Set entries and the focus run from -1 to items + 1, so they can name indexes outside the item
  // table. The selection is either empty or the same list as the set.
  const int setSize = in.ConsumeIntegralInRange(0, items + 1);
  for (int k = 0; k < setSize; ++k) set.push_back(in.ConsumeIntegralInRange(-1, items + 1));
  const int focus = in.ConsumeIntegralInRange(-1, items + 1);
  if (in.ConsumeBool()) selection = set;
  const int width = in.ConsumeIntegralInRange(1, 64), height = in.ConsumeIntegralInRange(1, 48);

  // The rest is a model file.
  const std::vector<std::uint8_t> file = in.ConsumeRemainingBytes<std::uint8_t>();
  gamedata::Model model;
  Models models;
  // The model is handed on only when the loader reports no error. Otherwise both lookups return
  // null.
  if (gamedata::readModel(file, model) == gamedata::ModelError::None) models.model = &model;

  // The pitch counts the guard on both sides. For width 10 and height 5, the buffer is 26 by 21
  // pixels and the origin sits 8 * 26 + 8 = 216 pixels in.
  const int pitch = width + 2 * kPad;
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(pitch) * (height + 2 * kPad), kGuard);
  std::uint32_t* origin = buffer.data() + static_cast<std::size_t>(kPad) * pitch + kPad;
  view3d::Frame3D frame;
  // The frame sees only the width-by-height window and steps pitch pixels per row.
  frame.attach(origin, width, height, pitch);
  view3d::Scene3D scene;
  scene.document = &doc;
  scene.terrain = &w.terrain;
  scene.catalog = &w.catalog;
  scene.models = &models;
  scene.itemSet = set;
  scene.focus = focus;
  scene.selection = selection;
  scene.showCollision = collision;
  scene.mapWater = true;
  view3d::renderFrame3D(frame, scene, settings);

  // Only pixels outside the window are checked; what the renderer draws inside it is not.
  for (int y = 0; y < height + 2 * kPad; ++y)
    for (int x = 0; x < pitch; ++x) {
      const bool inside = y >= kPad && y < kPad + height && x >= kPad && x < kPad + width;
      if (!inside && buffer[static_cast<std::size_t>(y) * pitch + x] != kGuard) std::abort();
    }
  return 0;
}
