// The map renderer on arbitrary scenes: any view (camera, zoom including zero,
// negative, infinite and not-a-number, flags, modes, grid size), any sector
// table, any items (positions, headings, distances, classes, teams, layers,
// links), any placed tiles, selection and drag preview, and models with any
// indices. Nothing may be written outside the picture: the buffer sits inside
// guard pixels that must stay untouched.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/maptile.h"
#include "gamedata/terrain.h"
#include "mapview/map_models.h"
#include "mapview/map_renderer.h"
#include "mapview/mode_texts.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "mission/item_catalog.h"

using namespace kav;

namespace {

// Value that fills the whole frame. Any frame pixel that no longer holds it was written outside
// the picture.
constexpr std::uint32_t kGuard = 0xDEADBEEFu;
// Guard pixels on each side of the picture.
constexpr int kPad = 8;

// Catalog text loaded once. It includes records with graphic, husk, scale, attribute and
// sound-loop fields, so each of those paths is taken by some item.
const char* const kItemsDef =
    "begin Tank\r\n id 101001\r\n type vehicle\r\n graphic tank\r\n husk husk\r\nend\r\n"
    "begin Rifleman\r\n id 103001\r\n type person\r\nend\r\n"
    "begin House\r\n id 105001\r\n type building\r\n graphic house\r\n scale 2.5\r\nend\r\n"
    "begin Pole\r\n id 106100\r\n type object\r\n attrib: LFP\r\nend\r\n"
    "begin start_a\r\n id 106001\r\n type marker\r\nend\r\n"
    "begin Waypoint\r\n id 106005\r\n type marker\r\nend\r\n"
    "begin Range\r\n id 106006\r\n type marker\r\nend\r\n"
    "begin AreaTrigger\r\n id 106013\r\n type marker\r\nend\r\n"
    "begin snd_x\r\n id 106050\r\n type marker\r\n soundloop_2 a.wav\r\nend\r\n"
    "begin null_x\r\n id 106060\r\n type marker\r\nend\r\n"
    "begin xbase\r\n id 106070\r\n type marker\r\nend\r\n"
    "begin Link\r\n id 106030\r\n type marker\r\nend\r\n"
    "begin Medkit\r\n id 110001\r\n type powerup\r\nend\r\n";
// Item types drawn for each added item. Entries 0 through 4 are made utility items when added.
constexpr int kTypes[] = {1001, 3001, 5001, 6100, 6001, 6005, 6006, 6013, 6050,
                          6060, 6070, 6030, 6031, 10001, 0,    1,    2,    3, 4, 9999};

// Returns one of three fuzzed models by the record's graphic name, or by its husk name when cache
// is 1. Any other name gives null, so the renderer also meets items without a model.
class Models : public mapview::MapModelSource {
 public:
  std::array<mapview::WireModel, 3> models;
  const mapview::WireModel* model(const mission::CatalogRecord& record, int cache) const override {
    const std::string_view name = cache == 1 ? mission::textOf(record.husk) : mission::textOf(record.graphic);
    if (name == "tank") return &models[0];
    if (name == "house") return &models[1];
    if (name == "husk") return &models[2];
    return nullptr;
  }
};

// Catalog, terrain and tiles built once and shared by every input. Only the document contents,
// layout and tiles are changed per run.
struct World {
  mission::ItemCatalog catalog;
  gamedata::Terrain terrain;
  gamedata::TileManager tiles;
  std::unique_ptr<mission::ScopedServices> services;
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  World() {
    const std::string text = kItemsDef;
    catalog.loadBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // Services are installed after the catalog has loaded, with no terrain or page hooks.
    services = std::make_unique<mission::ScopedServices>(&catalog, nullptr, nullptr);
    for (std::size_t i = 0; i < gamedata::kMapCells; ++i) {
      // Multiplying by the index gives varied colors and heights. The mask keeps each height
      // within 0..65535.
      terrain.colorMap[i] = static_cast<std::uint32_t>(i * 2654435761u);
      terrain.heights[i] = static_cast<std::int32_t>((i * 40503u) & 0xFFFF);
    }
    // First-order data is derived only after every height is set.
    gamedata::computeFirstOrder(terrain.heights, terrain.firstOrder);
    // A 128 × 64 picture whose pixel count matches its size, given to the tile manager as its tile
    // pictures.
    gamedata::Image strip;
    strip.width = 128;
    strip.height = 64;
    strip.pixelCount = 128 * 64;
    strip.pixels.resize(strip.pixelCount);
    for (std::size_t i = 0; i < strip.pixels.size(); ++i)
      strip.pixels[i] = static_cast<std::uint32_t>(i * 0x9E3779B9u);
    tiles.setPictures(strip, "strip.tga");
  }
};

World& world() {
  // Built on the first call and kept for the run.
  static World w;
  return w;
}

// Builds a model from the input: any floats (including infinite and not-a-number) for points, any
// radius, and indices that may name vertices a level or collision mesh does not have.
mapview::WireModel fuzzedModel(FuzzedDataProvider& in) {
  mapview::WireModel m;
  m.radius = in.ConsumeIntegral<std::int32_t>();
  const int levels = in.ConsumeIntegralInRange(0, 4);
  for (int l = 0; l < levels; ++l) {
    mapview::WireLevel level;
    const int vertices = in.ConsumeIntegralInRange(0, 12);
    for (int v = 0; v < vertices; ++v)
      level.vertices.push_back({in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>(),
                                in.ConsumeFloatingPoint<float>()});
    const int groups = in.ConsumeIntegralInRange(0, 3);
    for (int g = 0; g < groups; ++g) {
      mapview::WireGroup group;
      group.strip = in.ConsumeBool();
      const int indices = in.ConsumeIntegralInRange(0, 14);
      // Indices go up to 16, while a level holds at most 12 vertices.
      for (int k = 0; k < indices; ++k) group.indices.push_back(in.ConsumeIntegralInRange<std::uint32_t>(0, 16));
      level.groups.push_back(std::move(group));
    }
    // Prepared as the editor's models are (distinct points and lines, bounds,
    // the flat outline), or drawn from the groups as they stand.
    if (in.ConsumeBool()) level.prepare();
    m.levels.push_back(std::move(level));
  }
  m.hasCollision = in.ConsumeBool();
  const int vertices = in.ConsumeIntegralInRange(0, 8);
  for (int v = 0; v < vertices; ++v)
    m.collision.vertices.push_back({in.ConsumeIntegral<std::int16_t>(), in.ConsumeIntegral<std::int16_t>(),
                                    in.ConsumeIntegral<std::int16_t>()});
  const int faces = in.ConsumeIntegralInRange(0, 6);
  // Face indices go up to 10, while the collision mesh holds at most 8 vertices.
  for (int f = 0; f < faces; ++f)
    m.collision.faces.push_back({in.ConsumeIntegralInRange<std::uint16_t>(0, 10),
                                 in.ConsumeIntegralInRange<std::uint16_t>(0, 10),
                                 in.ConsumeIntegralInRange<std::uint16_t>(0, 10)});
  return m;
}

// Half the time any float; otherwise one of fixed scales that include zero, a negative, a tiny and
// a huge value.
float fuzzedScale(FuzzedDataProvider& in) {
  static constexpr float kScales[] = {0.0001f, 0.001f, 0.02f, 1.0f, 1000.0f, 1e-30f, 1e30f,
                                      0.0f,    -1.0f,  3.9e-3f};
  if (in.ConsumeBool()) return in.ConsumeFloatingPoint<float>();
  return kScales[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kScales) - 1)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  World& w = world();
  mission::MissionDocument& doc = *w.doc;
  // Only what the scene reads is set below: a whole reset clears 23 MB per run.
  doc.general.item_count = 0;

  // The picture is 1..160 by 1..120 pixels, never empty.
  const int width = in.ConsumeIntegralInRange(1, 160), height = in.ConsumeIntegralInRange(1, 120);
  mapview::ViewState view;
  view.cameraX = in.ConsumeIntegral<int>();
  view.cameraY = in.ConsumeIntegral<int>();
  view.cameraZ = in.ConsumeIntegral<int>();
  view.scale = fuzzedScale(in);
  view.viewFlags = in.ConsumeIntegral<std::uint32_t>();
  // Modes include -1, one below the lowest normal value.
  view.mapMode = in.ConsumeIntegralInRange(-1, 3);
  view.viewBy = in.ConsumeIntegralInRange(-1, 3);
  view.gridVisible = in.ConsumeBool();
  view.gridSize = in.ConsumeIntegral<int>();
  view.insertMode = in.ConsumeBool();
  view.depthPixelMode = in.ConsumeBool();

  gamedata::SectorLayout& layout = w.terrain.layout;
  for (auto& row : layout.sectors)
    for (auto& v : row) v = in.ConsumeIntegralInRange(-2, 6);
  layout.originX = in.ConsumeIntegral<std::int32_t>();
  layout.originY = in.ConsumeIntegral<std::int32_t>();
  layout.maskX = in.ConsumeBool() ? 0 : -16;
  layout.maskY = in.ConsumeBool() ? 0 : -16;
  w.terrain.waterLevel = in.ConsumeIntegral<std::int32_t>();

  doc.general.hidden_layers = in.ConsumeIntegral<std::int32_t>();
  doc.general.current_layer = in.ConsumeIntegral<std::int32_t>();
  doc.general.attrib = in.ConsumeIntegral<std::int32_t>();
  doc.general.water_level = in.ConsumeIntegral<std::int32_t>();
  // Colors run -1..24, one below zero.
  for (auto& list : doc.waypoints) list.color = in.ConsumeIntegralInRange(-1, 24), list.attrib = in.ConsumeIntegral<std::int32_t>();
  for (auto& t : doc.area_triggers) t.color = in.ConsumeIntegralInRange(-1, 24);
  for (auto& l : doc.layers) l.color = in.ConsumeIntegral<std::int32_t>();

  const int items = in.ConsumeIntegralInRange(0, 48);
  for (int i = 0; i < items; ++i) {
    const int type = kTypes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTypes) - 1)];
    const int index = doc.addItem(type, in.ConsumeIntegral<std::int32_t>(), in.ConsumeIntegral<std::int32_t>(),
                                  in.ConsumeIntegral<std::int32_t>());
    // A negative index means the item was not added, so no further items are tried.
    if (index < 0) break;
    mission::Item& item = doc.items[static_cast<std::size_t>(index)];
    // Types 0 through 9 become utility items. The next line may still replace the class with any
    // value in -2..120.
    if (type >= 0 && type < 10) item.item_class = mission::kClassUtility;
    if (in.ConsumeBool()) item.item_class = in.ConsumeIntegralInRange(-2, 120);
    item.team = in.ConsumeIntegralInRange(-20, 40);
    item.layer = in.ConsumeIntegralInRange(-2, 40);
    item.hidden = in.ConsumeBool();
    for (auto& f : item.facing) f = in.ConsumeIntegral<std::int32_t>();
    item.wpdistance = in.ConsumeIntegral<std::int32_t>();
    item.waypoint_id = in.ConsumeIntegralInRange(-1, 256);
    item.wpnumber = in.ConsumeIntegralInRange(-1, 101);
    item.next_ssn = in.ConsumeIntegral<std::int32_t>();
    item.extra_bheight = in.ConsumeIntegral<std::int32_t>();
    item.extra_val[0] = in.ConsumeIntegral<std::int32_t>();
    item.extra_val[1] = in.ConsumeIntegralInRange(-2, 20);
    // Small IDs so that several items can share one.
    if (in.ConsumeBool()) item.id = in.ConsumeIntegralInRange(0, 4);
  }
  // Tiles from the last input are dropped first, since the manager lives for the run.
  w.tiles.clear();
  const int tiles = in.ConsumeIntegralInRange(0, 12);
  for (int t = 0; t < tiles; ++t)
    w.tiles.addTile(in.ConsumeIntegralInRange(0, 255), in.ConsumeIntegral<std::int32_t>(),
                    in.ConsumeIntegral<std::int32_t>(), in.ConsumeIntegralInRange(0, 255),
                    in.ConsumeIntegralInRange(0, 40));

  // Fresh models per input. The scene only points at them, so they must outlive renderMap.
  Models models;
  for (auto& m : models.models) m = fuzzedModel(in);

  std::vector<int> selection;
  const int selected = in.ConsumeIntegralInRange(0, 8);
  // Selection indices from -2..60 may be negative, repeated or past the items added.
  for (int k = 0; k < selected; ++k) selection.push_back(in.ConsumeIntegralInRange(-2, 60));
  mapview::DragPreview preview;
  preview.document = &doc;
  preview.items = selection;
  preview.dx = in.ConsumeIntegral<std::int32_t>();
  preview.dy = in.ConsumeIntegral<std::int32_t>();
  preview.mode = in.ConsumeBool() ? mapview::DrawMode::Selected : mapview::DrawMode::RandomFacing;

  mapview::MapScene scene;
  scene.view = &view;
  scene.document = &doc;
  scene.terrain = &w.terrain;
  scene.tiles = &w.tiles;
  scene.catalog = &w.catalog;
  scene.models = &models;
  scene.selection = selection;
  // The drag preview is present in about half the scenes.
  scene.preview = in.ConsumeBool() ? &preview : nullptr;
  scene.showSounds = in.ConsumeBool();
  scene.showCollision = in.ConsumeBool();

  // The picture inside a frame of guard pixels.
  const int pitch = width + 2 * kPad;
  // A frame kPad wide around the picture, all guard values. For example, a 10 × 5 picture has
  // pitch 26 and 26 × 21 = 546 pixels.
  std::vector<std::uint32_t> block(static_cast<std::size_t>(pitch) * (height + 2 * kPad), kGuard);
  mapview::RenderTarget target;
  // The picture starts kPad rows and kPad columns into the block, with a pitch wider than its
  // width. A renderer that ignored the pitch would hit the guards.
  target.attach(block.data() + kPad * pitch + kPad, width, height, pitch);
  mapview::renderMap(target, scene);
  for (int y = 0; y < height + 2 * kPad; ++y)
    for (int x = 0; x < pitch; ++x) {
      // Pixels outside this rectangle belong to the frame.
      const bool inside = x >= kPad && x < kPad + width && y >= kPad && y < kPad + height;
      if (!inside && block[static_cast<std::size_t>(y) * pitch + x] != kGuard) __builtin_trap();
    }

  // The screen-to-world transform and the depth-pixel read-out at any pixel.
  const mapview::MapFrame frame = mapview::MapFrame::of(view, width, height);
  // Any pixel, including ones far outside the picture, under any scale.
  const mapview::WorldPosition at =
      frame.toWorld(in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>());
  const mapview::GridCell cell = mapview::heightGridCell(w.terrain, at.x, at.y);
  // The grid cell must land inside the map whatever world position the transform gave.
  if (cell.column < 0 || cell.column >= gamedata::kMapSize || cell.row < 0 ||
      cell.row >= gamedata::kMapSize)
    __builtin_trap();
  return 0;
}
