/*
 * Sets up small scenes for the map renderer tests. A MapFixture holds a mission document, a
 * catalog loaded from the built-in item definitions, fake wire models, tiles and a pixel buffer
 * the renderer draws into. A test adds items or tiles in metre units, moves the camera with look
 * and calls render, which builds a MapScene from the fixture's public switches and copies the
 * result into a Picture. While the fixture lives, its catalog and tile hooks are installed as the
 * mission services. Documents come from a small shared pool and are reset when taken.
 */
#include "support/map_fixture.h"

#include <cmath>
#include <span>

#include "mission/fixed_text.h"

namespace kav::test {

// Item definitions for the fixture's catalog. Only Tank, Truck and House name a graphic, and only
// those names and Tank's husk have models in addTestModels.
const char* const kMapTestItemsDef = R"(begin Tank
  id 101001
  type vehicle
  attrib: good
  graphic tank
  husk tank_h
end
begin Jeep
  id 101002
  type vehicle
  attrib: good
end
begin Truck
  id 101003
  type vehicle
  attrib: evil
  graphic truck
  scale 1.5
end
begin Crate
  id 102001
  type decoration
end
begin Rifleman
  id 103001
  type person
  attrib: good
end
begin House
  id 105001
  type building
  graphic house
end
begin LFP_Pole
  id 106100
  type object
  attrib: LFP
end
begin Palm
  id 109001
  type foliage
end
begin Medkit
  id 110001
  type powerup
end
begin start_player
  id 106001
  type marker
end
begin Waypoint
  id 106005
  type marker
end
begin RangeMarker
  id 106006
  type marker
end
begin AreaTrigger
  id 106013
  type marker
end
begin Link_Alpha
  id 106030
  type marker
end
begin Link_Bravo
  id 106031
  type marker
end
begin snd_birds
  id 106050
  type marker
  soundloop_1 birds.wav
end
begin null_target
  id 106060
  type marker
end
begin bluebase
  id 106070
  type marker
end
begin Flag
  id 106080
  type marker
end
)";

// The husk cache looks up the record's husk name, and every other cache looks up its graphic name;
// a name with no entry in byName gives null.
const mapview::WireModel* FakeModels::model(const mission::CatalogRecord& record, int cache) const {
  const std::string_view name = cache == mapview::kModelCacheHusk ? mission::textOf(record.husk)
                                                                   : mission::textOf(record.graphic);
  auto it = byName.find(std::string(name));
  return it == byName.end() ? nullptr : &it->second;
}

// Vertex i takes bit 0 for the sign of x, bit 1 for the sign of y and bit 2 for top (hz) or bottom
// (0), so i = 5 is (hx, -hy, hz). The box stands on the ground instead of being centred on it. The
// indices form two triangles for each of the six faces.
mapview::WireLevel boxLevel(float hx, float hy, float hz) {
  mapview::WireLevel level;
  for (int i = 0; i < 8; ++i)
    level.vertices.push_back({i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : 0.0f});
  mapview::WireGroup g;
  g.indices = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
               2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
  level.groups.push_back(std::move(g));
  return level;
}

void addTestModels(FakeModels& models) {
  // The tank: a hull 7 m long with a barrel 4 m ahead of it.
  mapview::WireModel tank;
  // Radii are 16.16 fixed point like item positions, so 5 * 65536 is 5 m.
  tank.radius = 5 * 65536;
  mapview::WireLevel fine = boxLevel(1.75f, 3.5f, 1.2f);
  // The barrel vertices follow the eight box corners, so base is 8.
  const std::uint32_t base = static_cast<std::uint32_t>(fine.vertices.size());
  fine.vertices.push_back({-0.2f, 1.0f, 1.5f});
  fine.vertices.push_back({0.2f, 1.0f, 1.5f});
  fine.vertices.push_back({0.0f, 7.5f, 1.5f});
  mapview::WireGroup barrel;
  barrel.indices = {base, base + 1, base + 2};
  fine.groups.push_back(barrel);
  tank.levels.push_back(fine);
  tank.levels.push_back(boxLevel(1.75f, 3.5f, 1.2f));
  tank.levels.push_back(boxLevel(1.5f, 3.0f, 1.0f));
  tank.hasCollision = true;
  for (int i = 0; i < 8; ++i) {
    // (a, b, c) gives the point (-b/256, a/256, c/256): a forward, b to the left.
    const std::int16_t a = i & 1 ? 1024 : -1024, b = i & 2 ? 512 : -512, c = i & 4 ? 256 : 0;
    tank.collision.vertices.push_back({a, b, c});
  }
  tank.collision.faces = {{0, 1, 3}, {0, 3, 2}, {4, 5, 7}, {4, 7, 6}, {0, 0, 1}};
  tank.collision.cxlt = {{0, 0, 0}};
  models.byName["tank"] = tank;

  mapview::WireModel husk;
  husk.radius = 6 * 65536;
  husk.levels.push_back(boxLevel(1.0f, 1.0f, 1.0f));
  models.byName["tank_h"] = husk;

  mapview::WireModel truck;
  truck.radius = 4 * 65536;
  truck.levels.push_back(boxLevel(1.2f, 3.0f, 2.0f));
  truck.levels.push_back(boxLevel(1.2f, 3.0f, 2.0f));
  models.byName["truck"] = truck;

  // The house: level 0 a box with a ridge, level 1 a strip around the walls,
  // level 2 one flat quad.
  mapview::WireModel house;
  house.radius = 8 * 65536;
  mapview::WireLevel h0 = boxLevel(5.0f, 4.0f, 3.0f);
  // The ridge vertices go after the eight corners, at indices 8 and 9, 2 m above the box top.
  const std::uint32_t ridge = static_cast<std::uint32_t>(h0.vertices.size());
  h0.vertices.push_back({-5.0f, 0.0f, 5.0f});
  h0.vertices.push_back({5.0f, 0.0f, 5.0f});
  mapview::WireGroup roof;
  // Corners 4 and 5 form the top edge at y = -4, and corners 6 and 7 the top edge at y = 4, so
  // each pair of triangles joins one top edge to the ridge.
  roof.indices = {4, 5, ridge + 1, 4, ridge + 1, ridge, 6, 7, ridge + 1, 6, ridge + 1, ridge};
  h0.groups.push_back(roof);
  house.levels.push_back(h0);
  mapview::WireLevel h1;
  h1.vertices = {{-5, -4, 0}, {5, -4, 0}, {-5, 4, 0}, {5, 4, 0}, {-5, 4, 3}};
  mapview::WireGroup strip;
  strip.strip = true;
  strip.indices = {0, 1, 2, 2, 3, 4}; // one window with two equal indices
  h1.groups.push_back(strip);
  house.levels.push_back(h1);
  mapview::WireLevel h2;
  h2.vertices = {{-5, -4, 0}, {5, -4, 0}, {5, 4, 0}, {-5, 4, 0}};
  mapview::WireGroup quad;
  quad.indices = {0, 1, 2, 0, 2, 3};
  h2.groups.push_back(quad);
  house.levels.push_back(h2);
  models.byName["house"] = house;
}

// Places the tiles of map-tile items on the fixture's page.
class MapFixture::Pages : public mission::PageHooks {
 public:
  // Forwards the document's tile placements to the fixture's TileManager, so the tiles it places
  // are in what the scene draws when withTiles is set.
  explicit Pages(gamedata::TileManager& tiles) : m_tiles(tiles) {}
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override {
    return m_tiles.addTile(picture, x, y, code, layer);
  }
  bool removePlacedTile(mission::MissionDocument&, int record) override {
    return m_tiles.deleteTile(record);
  }

 private:
  gamedata::TileManager& m_tiles;
};

namespace {

// Documents are big (about 23 MB): the fixtures of one test run share a few,
// reset between uses, rather than mapping fresh memory for every scene.
std::vector<std::unique_ptr<mission::MissionDocument>>& spareDocuments() {
  static std::vector<std::unique_ptr<mission::MissionDocument>> spare;
  return spare;
}

// Reuses the document returned most recently and resets it to PageRole::Other; with the pool
// empty, a fresh one is made.
std::unique_ptr<mission::MissionDocument> takeDocument() {
  auto& spare = spareDocuments();
  if (spare.empty()) return std::make_unique<mission::MissionDocument>();
  auto doc = std::move(spare.back());
  spare.pop_back();
  doc->reset(mission::PageRole::Other);
  return doc;
}

} // namespace

MapFixture::MapFixture(int width, int height)
    : doc(takeDocument()), m_pages(std::make_unique<Pages>(tiles)) {
  // Definition files end their lines with CR LF.
  std::string text;
  // Example: "id 101001\n" becomes "id 101001\r\n".
  for (const char* c = kMapTestItemsDef; *c; ++c) {
    if (*c == '\n') text += '\r';
    text += *c;
  }
  catalog.loadBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  // Installs the catalog and the tile hooks for the fixture's lifetime; the second service is left
  // null.
  m_services = std::make_unique<mission::ScopedServices>(&catalog, nullptr, m_pages.get());
  addTestModels(models);
  // The target draws straight into pixels, with rows width pixels apart, and render reads the same
  // buffer.
  pixels.assign(static_cast<std::size_t>(width) * height, 0u);
  target.attach(pixels.data(), width, height, width);
}

MapFixture::~MapFixture() {
  // Ends the service scope first, then hands the document back to the pool, which keeps at most
  // two; any extra document is freed with the fixture.
  m_services.reset();
  if (doc && spareDocuments().size() < 2) spareDocuments().push_back(std::move(doc));
}

int MapFixture::add(int typeId, double x, double y, int heading) {
  // Metres become 16.16 fixed point, so x = 2.5 gives 163840. A negative index means the document
  // did not add the item; it is passed on without setting the heading.
  const int index = doc->addItem(typeId, static_cast<std::int32_t>(std::lround(x * 65536)),
                                 static_cast<std::int32_t>(std::lround(y * 65536)), 0);
  if (index >= 0) item(index).facing[0] = heading;
  return index;
}

int MapFixture::addTile(int picture, int x, int y, int code, int layer) {
  // Tile coordinates are whole metres, scaled straight to 16.16.
  const int index = doc->addItem(mission::kFirstMapTileType + picture, x * 65536, y * 65536, 0);
  if (index < 0) return index;
  mission::Item& tile = item(index);
  tile.item_class = mission::kClassUtility;
  tile.catalog_index = 0;
  tile.extra_val[0] = code;
  tile.extra_bheight = picture;
  tile.layer = layer;
  // The tile also goes straight into the fixture's TileManager, and the number it returns is kept
  // in extra_val[1].
  tile.extra_val[1] = tiles.addTile(picture, tile.position[0], tile.position[1], code, layer);
  return index;
}

void MapFixture::look(double x, double y, float scale) {
  // The camera uses units of 1/256 metre, so x = 10 gives 2560.
  view.cameraX = static_cast<int>(std::lround(x * 256));
  view.cameraY = static_cast<int>(std::lround(y * 256));
  view.scale = scale;
}

mapview::MapScene MapFixture::scene() {
  mapview::MapScene s;
  s.view = &view;
  s.document = doc.get();
  s.terrain = terrain.get();
  s.tiles = withTiles ? &tiles : nullptr;
  s.catalog = &catalog;
  // With withModels off there are no models at all; otherwise a test's own modelSource takes the
  // place of the built-in models.
  s.models = !withModels ? nullptr : modelSource ? modelSource : &models;
  s.selection = selection;
  s.preview = preview ? &*preview : nullptr;
  s.showSounds = showSounds;
  s.showCollision = showCollision;
  return s;
}

Picture MapFixture::render() {
  mapview::renderMap(target, scene());
  // Kept in m_picture as well as returned.
  m_picture = pictureOf(pixels.data(), target.width(), target.height(), target.width());
  return m_picture;
}

mapview::ScreenPoint MapFixture::screenOf(double x, double y) const {
  const auto frame = mapview::MapFrame::of(view, target.width(), target.height());
  // Rounds to 16.16 first and then shifts to the camera's 1/256 units, so a point maps exactly as
  // add placed it: x = 1.5 gives 98304 and then 384.
  return frame.toScreen({static_cast<float>(std::lround(x * 65536) >> 8),
                         static_cast<float>(std::lround(y * 65536) >> 8)});
}

} // namespace kav::test
