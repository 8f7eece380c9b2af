#pragma once
// A small map scene for the renderer's tests: a test catalog (items.def text
// read by the real catalog), a terrain filled by the test, the page's tiles,
// fake models, and a buffer to draw into.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/maptile.h"
#include "gamedata/terrain.h"
#include "mapview/map_models.h"
#include "mapview/map_renderer.h"
#include "mission/document.h"
#include "mission/item_catalog.h"
#include "support/golden_image.h"

namespace kav::test {

// Mission type ids of the test catalog.
namespace maptype {
inline constexpr int kTank = 1001;     // vehicle with a model (and a collision model)
inline constexpr int kJeep = 1002;     // vehicle without a model
inline constexpr int kTruck = 1003;    // vehicle with a model but no collision model
inline constexpr int kCrate = 2001;    // decoration without a model
inline constexpr int kRifleman = 3001; // person
inline constexpr int kHouse = 5001;    // building, three levels of detail
inline constexpr int kLfpPole = 6100;  // object with the LFP subtype
inline constexpr int kPalm = 9001;     // foliage
inline constexpr int kMedkit = 10001;  // powerup (class 10)
inline constexpr int kStart = 6001;    // marker "start_player"
inline constexpr int kWaypoint = 6005;
inline constexpr int kRange = 6006;
inline constexpr int kAreaTrigger = 6013;
inline constexpr int kLinkBlue = 6030; // next-SSN link, dark blue
inline constexpr int kLinkRed = 6031;  // next-SSN link, red
inline constexpr int kBirds = 6050;    // "snd_birds", an ambient sound
inline constexpr int kNull = 6060;     // "null_target"
inline constexpr int kBase = 6070;     // "bluebase"
inline constexpr int kFlag = 6080;     // "Flag": any other marker
} // namespace maptype

// The test catalog's items.def text.
extern const char* const kMapTestItemsDef;

// Models by graphic name (cache 0 the record's graphic, cache 1 its husk).
class FakeModels : public mapview::MapModelSource {
 public:
  std::map<std::string, mapview::WireModel> byName;
  const mapview::WireModel* model(const mission::CatalogRecord& record, int cache) const override;
};

// A box of half-size (hx, hy, hz) metres as one triangle list (12 triangles).
mapview::WireLevel boxLevel(float hx, float hy, float hz);
// The models of the test catalog: "tank" (a hull with a gun barrel pointing
// forward, three levels, a collision box), "tank_h" (its husk, radius 6 m),
// "truck" (two levels, no collision model), "house" (three levels; level 1 a
// strip, level 2 a flat quad).
void addTestModels(FakeModels& models);

class MapFixture {
 public:
  explicit MapFixture(int width = 256, int height = 192);
  ~MapFixture();

  // Adds an item of `typeId` at (x, y) metres with a heading; its index.
  int add(int typeId, double xMetres, double yMetres, int heading = 0);
  mission::Item& item(int index) { return doc->items[static_cast<std::size_t>(index)]; }
  // A map tile item showing `picture` with `code` on `layer`, placed on the page.
  int addTile(int picture, int xMetres, int yMetres, int code = 0, int layer = 0);

  // Centres the view on (x, y) metres at `scale` pixels per map unit.
  void look(double xMetres, double yMetres, float scale);

  mapview::MapScene scene();
  // Draws the whole frame into the buffer and returns it.
  Picture render();
  const Picture& picture() const { return m_picture; }
  // The screen pixel of a world point in metres.
  mapview::ScreenPoint screenOf(double xMetres, double yMetres) const;

  // Fills the terrain: every sector shows quarter 1, the colour map holds
  // `colour(row, column)`, the heights `height(row, column)`.
  template <class C, class H> void fillTerrain(C colour, H height) {
    if (!terrain) terrain = std::make_unique<gamedata::Terrain>();
    for (int r = 0; r < gamedata::kMapSize; ++r)
      for (int c = 0; c < gamedata::kMapSize; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * gamedata::kMapSize + c;
        terrain->colorMap[i] = colour(r, c);
        terrain->heights[i] = height(r, c);
      }
    gamedata::computeFirstOrder(terrain->heights, terrain->firstOrder);
    for (auto& row : terrain->layout.sectors) row.fill(1);
  }

  mapview::ViewState view;
  mission::ItemCatalog catalog;
  std::unique_ptr<mission::MissionDocument> doc;
  std::unique_ptr<gamedata::Terrain> terrain; // made by fillTerrain; none: a black background
  gamedata::TileManager tiles;
  FakeModels models;
  const mapview::MapModelSource* modelSource = nullptr; // drawn instead of `models` when set
  std::vector<int> selection;
  std::optional<mapview::DragPreview> preview;
  bool showSounds = true;
  bool showCollision = false;
  bool withModels = true;
  bool withTiles = true;

  std::vector<std::uint32_t> pixels;
  mapview::RenderTarget target;

 private:
  class Pages;
  std::unique_ptr<Pages> m_pages;
  std::unique_ptr<mission::ScopedServices> m_services;
  Picture m_picture;
};

} // namespace kav::test
