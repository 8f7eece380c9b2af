/*
 * Draws the mission's items in software into a Frame3D's render target as seen from a Camera3D.
 * renderFrame3D builds a Renderer for one frame; its constructor takes the point of interest from
 * the focus item and builds the Projection3D. run clears the picture, optionally gets a depth
 * buffer, then draws the ground grid, water, axes and area-trigger boxes as lines, then the items,
 * then darkens depth edges. World positions are 16.16 fixed point; Projection3D turns them,
 * relative to the point of interest, into screen pixels and a depth. With a depth buffer triangles
 * are filled and lit, otherwise models are drawn as wireframes.
 */
#include "view3d/renderer3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "gamedata/model.h"
#include "gamedata/terrain.h"
#include "mapview/map_scene.h"
#include "mission/document.h"
#include "mission/item_catalog.h"
#include "view3d/view3d_models.h"

namespace kav::view3d {
namespace {

// 16.16 fixed point: 65536 units make one metre.
constexpr double kUnit = 65536.0;
// Screen coordinates beyond this are cut before the line clipper sees them.
constexpr float kFarPixels = 1.0e15f;
// Triangles reaching beyond this many pixels are not filled.
constexpr float kFillLimit = 100000.0f;
// Fills skip triangles whose doubled screen area is below this, which also keeps the edge
// functions from dividing by almost zero.
constexpr float kMinArea = 1.0e-6f;
// The ground grid and water surface around an item reach at most this many
// metres, whatever a model's radius says.
constexpr int kMaxGridReach = 256;
// Light direction in view space (right, up, forward). Its length is about 0.98, so a face's
// brightness tops out just under 1.
const float kLight[3] = {0.55f, 0.75f, 0.30f};

// Rounds half up, so 2.5 gives 3 and -2.5 gives -2. NaN fails the first test and becomes
// -kFarPixels.
std::int64_t toPixel(float v) {
  if (!(v > -kFarPixels)) return static_cast<std::int64_t>(-kFarPixels);
  if (!(v < kFarPixels)) return static_cast<std::int64_t>(kFarPixels);
  return static_cast<std::int64_t>(std::floor(v + 0.5f));
}

mapview::ScreenPoint screenOf(const Projected& p) {
  return {toPixel(p.x), toPixel(p.y)};
}

// No terrain means flat ground at 0. Coordinates are clamped into 32 bits because the terrain
// takes 32-bit positions.
std::int32_t groundAt(const gamedata::Terrain* terrain, std::int64_t x, std::int64_t y) {
  if (!terrain) return 0;
  const auto clamp32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return terrain->groundHeight(clamp32(x), clamp32(y));
}

// Scales each 8-bit channel of 0xRRGGBB by b; 0x808080 at 0.5 gives 0x404040. The top byte of the
// result is always 0.
std::uint32_t scaled(std::uint32_t colour, float b) {
  const auto ch = [&](int shift) {
    return static_cast<std::uint32_t>(static_cast<float>((colour >> shift) & 0xFF) * b) & 0xFF;
  };
  return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// An item's orientation: model (right, up, forward) to world (x, y, z).
struct Pose {
  // Column c holds the world direction of model axis c, in the order right, up, forward.
  double m[3][3]; // world axis × model axis
  std::int64_t x, y, z; // the item's position, 16.16, z absolute

  // Maps an offset along the model's right, up and forward axes to a world offset in the same
  // unit.
  std::array<double, 3> apply(double r, double u, double f) const {
    return {m[0][0] * r + m[0][1] * u + m[0][2] * f, m[1][0] * r + m[1][1] * u + m[1][2] * f,
            m[2][0] * r + m[2][1] * u + m[2][2] * f};
  }
};

// facing[0] is heading, facing[2] pitch and facing[3] roll, in degrees; facing[1] is not read. The
// item's z is an offset above the ground at its x, y.
Pose poseOf(const mission::Item& item, const gamedata::Terrain* terrain) {
  const double h = item.facing[0] * static_cast<double>(kViewRadiansPerDegree);
  const double p = item.facing[2] * static_cast<double>(kViewRadiansPerDegree);
  const double r = item.facing[3] * static_cast<double>(kViewRadiansPerDegree);
  Pose pose{};
  // Roll about forward (a positive roll lowers the right side), then pitch
  // about right (raises the forward end), then heading about up (clockwise
  // seen from above), applied to each basis vector of the model.
  const auto turn = [&](double vr, double vu, double vf) {
    double r1 = vr * std::cos(r) + vu * std::sin(r);
    double u1 = -vr * std::sin(r) + vu * std::cos(r);
    double f1 = vf;
    double u2 = u1 * std::cos(p) + f1 * std::sin(p);
    double f2 = -u1 * std::sin(p) + f1 * std::cos(p);
    double r3 = r1 * std::cos(h) + f2 * std::sin(h);
    double f3 = -r1 * std::sin(h) + f2 * std::cos(h);
    return std::array<double, 3>{r3, f3, u2}; // world x = right, y = forward, z = up
  };
  // The three columns are where the model's unit right, up and forward vectors end up; the loop
  // below transposes them into m.
  const std::array<double, 3> cols[3] = {turn(1, 0, 0), turn(0, 1, 0), turn(0, 0, 1)};
  for (int w = 0; w < 3; ++w)
    for (int c = 0; c < 3; ++c) pose.m[w][c] = cols[c][static_cast<std::size_t>(w)];
  pose.x = item.position[0];
  pose.y = item.position[1];
  pose.z = std::int64_t{groundAt(terrain, item.position[0], item.position[1])} + item.position[2];
  return pose;
}

// Division truncates toward zero, so -1.5 m (-98304) gives -1.
int wholeMetres(std::int32_t fixed) {
  return fixed / 65536;
}

// The level drawn at a zoom: a missing level falls back to the next finer one,
// and finally to the first.
const gamedata::Level* levelToDraw(const gamedata::Model& model, int zoom) {
  // Level 0 is returned even when it is empty, so callers must still check for an empty level.
  for (int l = levelForZoom(zoom); l >= 0; --l) {
    const gamedata::Level& level = model.levels[static_cast<std::size_t>(l)];
    if (l < model.levelCount && level.present && !level.empty()) return &level;
  }
  return &model.levels[0];
}

// Built anew for each frame. It keeps references to the frame, scene and settings, which must
// outlive it.
class Renderer {
 public:
  // m_poiX, m_poiY and m_poiZ are declared before m_proj, so their zero initialisers run before
  // makeProjection overwrites them. Moving them after m_proj would reset the point of interest
  // once the projection was built.
  Renderer(Frame3D& frame, const Scene3D& scene, const ViewSettings3D& settings)
      : m_frame(frame), m_target(frame.target()), m_scene(scene), m_settings(settings),
        m_cam(settings.camera), m_proj(makeProjection()) {}

  FrameStats run();

 private:
  Projection3D makeProjection();
  std::int32_t ground(std::int64_t x, std::int64_t y) const {
    return groundAt(m_scene.terrain, x, y);
  }
  void line(const Projected& a, const Projected& b, std::uint32_t colour) {
    mapview::drawLine(m_target, screenOf(a), screenOf(b), colour);
  }
  void worldLine(std::int64_t x0, std::int64_t y0, std::int64_t z0, std::int64_t x1,
                 std::int64_t y1, std::int64_t z1, std::uint32_t colour) {
    line(m_proj.project(x0, y0, z0), m_proj.project(x1, y1, z1), colour);
  }

  const mission::Item* focusItem() const;
  const gamedata::Model* catalogModel(const mission::Item& item) const;
  bool isSelected(int index) const;

  void groundWireframe(std::int64_t cx, std::int64_t cy, int d, GroundGrid grid);
  void groundWireframes();
  void waterSurface();
  void axes();
  void areaTriggerBoxes();
  void drawItems();
  void drawItem(int index);
  void drawModel(const mission::Item& item, const gamedata::Model& model, const Pose& pose,
                 bool selected, std::uint32_t colour);
  void drawCollision(const gamedata::Model& model, const Pose& pose, std::uint32_t colour);
  void fillTriangle(const Projected& a, const Projected& b, const Projected& c, float za,
                    float zb, float zc, std::uint32_t colour);
  void cxltBoxes(const gamedata::Model& model, const Pose& pose, bool selected);
  void waypointCircles(const mission::Item& item, bool selected);
  void darkenEdges();

  Frame3D& m_frame;
  mapview::RenderTarget& m_target;
  const Scene3D& m_scene;
  const ViewSettings3D& m_settings;
  const Camera3D& m_cam;
  // The point of interest in 16.16; it stays at the world origin when there is no focus item.
  std::int64_t m_poiX = 0, m_poiY = 0, m_poiZ = 0;
  Projection3D m_proj;
  // Null means wireframe drawing. Otherwise it points into the frame's buffer of width × height
  // floats, with rows width floats apart.
  float* m_depth = nullptr;
  float m_cutLevel = 0; // metres relative to the point of interest
  FrameStats m_stats;
  // These three vectors are reused from model to model; m_below is filled only for highlighted
  // wireframes.
  std::vector<Projected> m_points; // the current level's vertices on screen
  std::vector<float> m_heights;    // their heights relative to the point of interest
  std::vector<std::uint8_t> m_below; // their below-ground marks
};

// Returns null when there is no document, the item set is empty, or focus lies outside the item
// list, even if the focus index itself is valid.
const mission::Item* Renderer::focusItem() const {
  const mission::MissionDocument* doc = m_scene.document;
  if (!doc || m_scene.itemSet.empty() || m_scene.focus < 0 || m_scene.focus >= doc->itemCount())
    return nullptr;
  return &doc->items[static_cast<std::size_t>(m_scene.focus)];
}

// The point of interest's height is the ground under the focus item plus the item's height offset,
// matching poseOf. Its x and y are narrowed to 32 bits for the projection.
Projection3D Renderer::makeProjection() {
  if (const mission::Item* f = focusItem()) {
    m_poiX = f->position[0];
    m_poiY = f->position[1];
    m_poiZ = std::int64_t{ground(f->position[0], f->position[1])} + f->position[2];
  }
  return Projection3D(m_cam, m_target.width(), m_target.height(), static_cast<std::int32_t>(m_poiX),
                      static_cast<std::int32_t>(m_poiY), m_poiZ, m_settings.switches.depthScaling);
}

// Utility items never get a catalog model; the result is also null without models, without a
// catalog, or when the item has no record.
const gamedata::Model* Renderer::catalogModel(const mission::Item& item) const {
  if (!m_scene.models || !m_scene.catalog || item.isUtility()) return nullptr;
  const mission::CatalogRecord* record = mapview::recordOf(m_scene.catalog, item);
  return record ? m_scene.models->itemModel(*record) : nullptr;
}

// In group mode every item counts as selected; otherwise this searches the selection list.
bool Renderer::isSelected(int index) const {
  if (m_settings.switches.groupMode) return true;
  return std::find(m_scene.selection.begin(), m_scene.selection.end(), index) !=
         m_scene.selection.end();
}

// An unattached target yields zeroed stats and no drawing. Lines never write depth, so overlays
// drawn first lie under filled triangles. darkenEdges must come last because it reads the finished
// depth buffer. stats.solid is false when solid drawing is on but prepareDepth gives no buffer,
// and the frame then falls back to wireframe.
FrameStats Renderer::run() {
  if (!m_target.attached()) return m_stats;
  m_target.fill(0);
  if (m_settings.solid.on) m_depth = m_frame.prepareDepth();
  m_stats.solid = m_depth != nullptr;
  m_cutLevel = m_settings.solid.cutOffset;

  const Switches3D& sw = m_settings.switches;
  if (sw.ground) groundWireframes();
  if (sw.water && m_scene.mapWater) waterSurface();
  if (sw.axes) axes();
  if (sw.areaTriggers) areaTriggerBoxes();
  drawItems();
  if (m_depth) darkenEdges();
  return m_stats;
}

// --- overlays -----------------------------------------------------------------

void Renderer::groundWireframe(std::int64_t cx, std::int64_t cy, int d, GroundGrid grid) {
  // Lines every `spacing` metres, each cut into segments of `step` 16.16 units.
  const int spacing = grid.lineSpacing;
  // With lineSpacing 1 and segmentsPerMetre 4 the step is 16384, a quarter metre; with {3, 1}
  // lines are 3 m apart and each segment is 3 m.
  const std::int64_t step = std::int64_t{spacing} * 65536 / grid.segmentsPerMetre;
  // The grid covers the square from -d to +d metres around (cx, cy).
  const std::int64_t lo = -std::int64_t{d} * 65536, hi = std::int64_t{d} * 65536;
  // Only with positive pitch are flat segments given the level colour.
  const bool pitched = m_cam.pitch > 0;
  // Pass 0 draws lines of constant x running along y; pass 1 swaps the roles.
  for (int pass = 0; pass < 2; ++pass) {
    // Lines start at lo and repeat every spacing metres; hi is reached only when 2d is a multiple
    // of the spacing.
    for (std::int64_t a = lo; a <= hi; a += std::int64_t{spacing} * 65536) {
      const auto at = [&](std::int64_t b, std::int64_t& x, std::int64_t& y) {
        x = cx + (pass == 0 ? a : b);
        y = cy + (pass == 0 ? b : a);
      };
      std::int64_t x0, y0;
      at(lo, x0, y0);
      std::int32_t h0 = ground(x0, y0);
      Projected p0 = m_proj.project(x0, y0, h0);
      // Each segment ends at the ground height sampled at its end, so the line follows the
      // terrain. next is capped at hi, so the last segment stops there exactly.
      for (std::int64_t b = lo; b < hi;) {
        const std::int64_t next = std::min(b + step, hi);
        std::int64_t x1, y1;
        at(next, x1, y1);
        const std::int32_t h1 = ground(x1, y1);
        const Projected p1 = m_proj.project(x1, y1, h1);
        // A segment gets the level colour only when both ends have the same height and the camera
        // is pitched.
        line(p0, p1, h0 != h1 || !pitched ? kGroundSlopeColour : kGroundLevelColour);
        p0 = p1;
        h0 = h1;
        b = next;
      }
    }
  }
}

// Draws one grid per valid index in the item set. Waypoint markers (marker class, type 6006)
// without a catalog model get none. The reach is the model radius in whole metres plus one,
// clamped to 1..256; a 5.7 m radius gives 6. With no valid item, one 1024 m grid is drawn around
// the origin with the origin grid's spacing.
void Renderer::groundWireframes() {
  const mission::MissionDocument* doc = m_scene.document;
  bool any = false;
  if (doc) {
    for (int index : m_scene.itemSet) {
      if (index < 0 || index >= doc->itemCount()) continue;
      any = true;
      const mission::Item& item = doc->items[static_cast<std::size_t>(index)];
      const gamedata::Model* model = catalogModel(item);
      if (!model && item.item_class == mission::kClassMarker && item.type_id == 6006) continue;
      // A damaged model's radius must not make the grid endless.
      const int d = std::clamp((model ? wholeMetres(model->radius) : 0) + 1, 1, kMaxGridReach);
      // Around the item's position cut to whole metres.
      const std::int64_t cx = std::int64_t{item.position[0] / 65536} * 65536;
      // Integer division truncates toward zero, so -1.5 m becomes -1 m.
      const std::int64_t cy = std::int64_t{item.position[1] / 65536} * 65536;
      groundWireframe(cx, cy, d, groundGrid(m_cam.zoom, false));
    }
  }
  if (!any) groundWireframe(0, 0, 1024, groundGrid(m_cam.zoom, true));
}

// The water level comes from the document when bit 0 of general.attrib is set, else from the
// terrain, else 0.
void Renderer::waterSurface() {
  std::int64_t level = 0;
  if (m_scene.document && (m_scene.document->general.attrib & 1))
    level = m_scene.document->general.water_level;
  else if (m_scene.terrain)
    level = m_scene.terrain->waterLevel;
  // The level counts half metres: 10 gives 5 m, or 327680.
  const std::int64_t surface = level * 32768;

  std::int64_t x0, y0, spacing;
  int count;
  // Around the focus, a 2v × 2v lattice of dots 1 m apart starts v + 0.5 m before the item on each
  // axis. A 3 m radius gives v = 5: ten dots on each axis, from -5.5 m to +3.5 m.
  if (const mission::Item* f = focusItem()) {
    const gamedata::Model* model = catalogModel(*f);
    const int v = std::clamp((model ? wholeMetres(model->radius) : 0) + 2, 2, kMaxGridReach);
    count = 2 * v;
    spacing = 65536;
    x0 = f->position[0] - (std::int64_t{v} * 65536 + 32768);
    y0 = f->position[1] - (std::int64_t{v} * 65536 + 32768);
  } else {
    // Without focus, 64 × 64 dots 33 m apart run from -1055.5 m to +1023.5 m.
    count = 64;
    spacing = 33 * 65536;
    x0 = y0 = -(1055 * 65536 + 32768);
  }
  for (int j = 0; j < count; ++j)
    for (int i = 0; i < count; ++i) {
      const std::int64_t x = x0 + i * spacing, y = y0 + j * spacing;
      // A dot is drawn only where the ground is at or below the water surface; each dot is a
      // five-pixel plus.
      if (ground(x, y) > surface) continue;
      const mapview::ScreenPoint s = screenOf(m_proj.project(x, y, surface));
      m_target.setPixel(s.x, s.y, kWaterColour);
      m_target.setPixel(s.x - 1, s.y, kWaterEdgeColour);
      m_target.setPixel(s.x + 1, s.y, kWaterEdgeColour);
      m_target.setPixel(s.x, s.y - 1, kWaterEdgeColour);
      m_target.setPixel(s.x, s.y + 1, kWaterEdgeColour);
    }
}

// The axes are the model radius plus 3 m long around the focus item, else 1056 m. Both start at
// the point of interest and lie at its height.
void Renderer::axes() {
  int a = 1056;
  if (const mission::Item* f = focusItem()) {
    const gamedata::Model* model = catalogModel(*f);
    a = (model ? wholeMetres(model->radius) : 0) + 3;
  }
  const std::int64_t len = std::int64_t{a} * 65536, one = 65536;
  const std::int64_t x = m_poiX, y = m_poiY, z = m_poiZ;
  worldLine(x, y, z, x + len, y, z, kAxisXColour);
  worldLine(x, y, z, x, y + len, z, kAxisYColour);
  // A level camera gets no arrowheads. Otherwise each tip gets two 1 m strokes, angled back toward
  // the axis.
  if (m_cam.pitch == 0) return;
  for (int side : {-1, 1}) {
    worldLine(x + len, y, z, x + len - one, y + side * one, z, kAxisXColour);
    worldLine(x, y + len, z, x + side * one, y + len - one, z, kAxisYColour);
  }
}

// A slot is drawn only when its used mark equals its own number and an item in the item set has
// that number as its wpnumber. Slot 0 is never drawn. Box x and y are absolute; z is relative to
// the ground under the focus item, or to 0 without one.
void Renderer::areaTriggerBoxes() {
  mission::MissionDocument* doc = m_scene.document;
  if (!doc || m_scene.itemSet.empty()) return;
  // The table is recounted before its used marks are read; this is why the document pointer is not
  // const.
  doc->recountAreaTriggers();
  const mission::Item* f = focusItem();
  const std::int64_t base = f ? ground(f->position[0], f->position[1]) : 0;
  for (int n = 1; n < mission::kAreaTriggerSlots; ++n) {
    const mission::AreaTrigger& t = doc->area_triggers[static_cast<std::size_t>(n)];
    if (t.used != n) continue;
    const bool named = std::any_of(m_scene.itemSet.begin(), m_scene.itemSet.end(), [&](int i) {
      return i >= 0 && i < doc->itemCount() && doc->items[static_cast<std::size_t>(i)].wpnumber == n;
    });
    if (!named) continue;
    const std::int64_t xs[2] = {t.bounds[mission::kMinX], t.bounds[mission::kMaxX]};
    const std::int64_t ys[2] = {t.bounds[mission::kMinY], t.bounds[mission::kMaxY]};
    const std::int64_t zs[2] = {base + t.bounds[mission::kMinZ], base + t.bounds[mission::kMaxZ]};
    for (int k = 0; k < 2; ++k) {
      // The bottom and top rectangles, then the four uprights.
      worldLine(xs[0], ys[0], zs[k], xs[1], ys[0], zs[k], kAreaTriggerColour);
      worldLine(xs[1], ys[0], zs[k], xs[1], ys[1], zs[k], kAreaTriggerColour);
      worldLine(xs[1], ys[1], zs[k], xs[0], ys[1], zs[k], kAreaTriggerColour);
      worldLine(xs[0], ys[1], zs[k], xs[0], ys[0], zs[k], kAreaTriggerColour);
    }
    for (std::int64_t x : xs)
      for (std::int64_t y : ys) worldLine(x, y, zs[0], x, y, zs[1], kAreaTriggerColour);
  }
}

// --- items --------------------------------------------------------------------

void Renderer::drawItems() {
  // With an item set, only its valid indices are drawn, utilities included; otherwise every
  // non-utility item is drawn.
  const mission::MissionDocument* doc = m_scene.document;
  if (!doc) return;
  if (!m_scene.itemSet.empty()) {
    for (int index : m_scene.itemSet)
      if (index >= 0 && index < doc->itemCount()) drawItem(index);
    return;
  }
  // Every item; the editor's rulers and map tiles have no place in 3D.
  for (int i = 0; i < doc->itemCount(); ++i)
    if (!doc->items[static_cast<std::size_t>(i)].isUtility()) drawItem(i);
}

// The model is the catalog model, or else the scene's marker model for the item. Waypoint circles
// are drawn even when no model is found.
void Renderer::drawItem(int index) {
  const mission::Item& item = m_scene.document->items[static_cast<std::size_t>(index)];
  const bool selected = isSelected(index);
  const std::uint32_t colour = selected ? kSelectedColour : kItemColour;
  const gamedata::Model* model = catalogModel(item);
  if (!model && m_scene.models) model = m_scene.models->marker(markerFor(item));
  if (item.item_class == mission::kClassMarker && item.type_id == 6006)
    waypointCircles(item, selected);
  if (!model) return;

  const Pose pose = poseOf(item, m_scene.terrain);
  // The off-picture test and the one-pixel shortcut apply only when depth scaling is off; with it
  // on, every item with a model is drawn in full.
  if (!m_settings.switches.depthScaling) {
    // Items whose whole model lies off the picture are skipped.
    float reach = static_cast<float>(std::max(model->radius, 0)) / 65536.0f;
    if (model->bounds.valid)
      for (const gamedata::Vec3& c : {model->bounds.min, model->bounds.max})
        reach = std::max(reach, std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z));
    // The margin is reach plus 2 m, in pixels at zoom/256 pixels per metre: zoom 256 and a 10 m
    // reach give 12 px.
    const float px = (reach + 2.0f) * static_cast<float>(m_cam.zoom) / 256.0f;
    const Projected o = m_proj.project(pose.x, pose.y, pose.z);
    if (!(o.x + px >= 0 && o.y + px >= 0 && o.x - px < static_cast<float>(m_target.width()) &&
          o.y - px < static_cast<float>(m_target.height())))
      return;
    // A wireframe smaller than a pixel is that pixel: zoomed far out the
    // whole map's items stay cheap.
    if (!m_depth && reach * static_cast<float>(m_cam.zoom) / 256.0f < 0.5f) {
      ++m_stats.itemsDrawn;
      const mapview::ScreenPoint s = screenOf(o);
      m_target.setPixel(s.x, s.y, colour);
      return;
    }
  }
  ++m_stats.itemsDrawn;
  // The collision mesh replaces the visual model only when showCollision is set and the model has
  // one. CXLT boxes are drawn whenever a collision model exists.
  if (m_scene.showCollision && model->collision)
    drawCollision(*model, pose, colour);
  else
    drawModel(item, *model, pose, selected, colour);
  if (model->collision) cxltBoxes(*model, pose, selected);
}

// Each vertex of the chosen level is projected once into m_points. Each triangle of the drawn
// groups is then either three edges or a lit fill. Vertex offsets are built in double metres
// relative to the point of interest before projectRelative.
void Renderer::drawModel(const mission::Item&, const gamedata::Model& model, const Pose& pose,
                         bool selected, std::uint32_t colour) {
  const gamedata::Level& level = *levelToDraw(model, m_cam.zoom);
  if (level.empty()) return;
  const std::uint32_t n = level.vertexCount;
  const bool solid = m_depth != nullptr;
  // Below-ground colours apply only to wireframes of selected items with the belowGround switch
  // on.
  const bool highlight = !solid && selected && m_settings.switches.belowGround;
  m_points.resize(n);
  if (solid) m_heights.resize(n);
  if (highlight) m_below.assign(n, 0);
  const double ox = (static_cast<double>(pose.x - m_poiX)) / kUnit;
  const double oy = (static_cast<double>(pose.y - m_poiY)) / kUnit;
  const double oz = (static_cast<double>(pose.z - m_poiZ)) / kUnit;
  for (std::uint32_t v = 0; v < n; ++v) {
    const gamedata::Vec3 p = level.position(v);
    const auto w = pose.apply(p.x, p.y, p.z);
    m_points[v] = m_proj.projectRelative(ox + w[0], oy + w[1], oz + w[2]);
    // Heights relative to the point of interest, interpolated in fillTriangle for the cut-away
    // test against m_cutLevel.
    if (solid) m_heights[v] = static_cast<float>(oz + w[2]);
    if (highlight) {
      const std::int64_t wx = pose.x + static_cast<std::int64_t>(w[0] * kUnit);
      const std::int64_t wy = pose.y + static_cast<std::int64_t>(w[1] * kUnit);
      const std::int64_t wz = pose.z + static_cast<std::int64_t>(w[2] * kUnit);
      // A vertex is below ground when the ground at its x, y is higher than its z.
      m_below[v] = ground(wx, wy) > wz ? 1 : 0;
    }
  }
  // An edge with both ends below always takes kBelowBothColour; one end below counts only above
  // zoom 64.
  const bool oneEnd = m_cam.zoom > 64;
  const auto edge = [&](std::uint32_t a, std::uint32_t b) {
    std::uint32_t c = colour;
    if (highlight) {
      const int below = m_below[a] + m_below[b];
      if (below == 2)
        c = kBelowBothColour;
      else if (below == 1 && oneEnd)
        c = kBelowOneColour;
    }
    line(m_points[a], m_points[b], c);
  };
  const auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // A triangle with an index beyond the level's vertices is skipped and not counted.
    if (a >= n || b >= n || c >= n) return;
    ++m_stats.trianglesDrawn;
    if (!solid) {
      edge(a, b);
      edge(b, c);
      edge(c, a);
      return;
    }
    // Lit by the face normal in view space; both faces alike.
    const gamedata::Vec3 pa = level.position(a), pb = level.position(b), pc = level.position(c);
    const auto wa = pose.apply(pa.x, pa.y, pa.z), wb = pose.apply(pb.x, pb.y, pb.z),
               wc = pose.apply(pc.x, pc.y, pc.z);
    const double e1[3] = {wb[0] - wa[0], wb[1] - wa[1], wb[2] - wa[2]};
    const double e2[3] = {wc[0] - wa[0], wc[1] - wa[1], wc[2] - wa[2]};
    const double nw[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                          e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(nw[0] * nw[0] + nw[1] * nw[1] + nw[2] * nw[2]);
    // A normal too short to divide by leaves the ambient 0.22. Otherwise brightness is 0.22 + 0.78
    // × |cos|, and the absolute value lights both faces alike.
    float b2 = 0.22f;
    if (len > 1e-12) {
      const double sh = m_proj.sinH(), ch = m_proj.cosH();
      const double sp = std::sin(m_cam.pitch * static_cast<double>(kViewRadiansPerDegree));
      const double cp = std::cos(m_cam.pitch * static_cast<double>(kViewRadiansPerDegree));
      // vr, vu and vf express the world normal along the camera's right, up and forward axes;
      // dividing the dot product by len normalises it.
      const double vr = -ch * nw[0] - sh * nw[1];
      const double vu = sp * sh * nw[0] - sp * ch * nw[1] + cp * nw[2];
      const double vf = cp * sh * nw[0] - cp * ch * nw[1] - sp * nw[2];
      const double dot = (vr * kLight[0] + vu * kLight[1] + vf * kLight[2]) / len;
      b2 = static_cast<float>(0.22 + 0.78 * std::abs(dot));
    }
    fillTriangle(m_points[a], m_points[b], m_points[c], m_heights[a], m_heights[b], m_heights[c],
                 scaled(colour, b2));
  };
  gamedata::forEachDrawnGroup(model, level, [&](const gamedata::PrimitiveGroup& g) {
    gamedata::forEachTriangle(level, g, triangle);
  });
}

// Always a wireframe, even with a depth buffer, so these lines are not depth-tested.
void Renderer::drawCollision(const gamedata::Model& model, const Pose& pose,
                             std::uint32_t colour) {
  const gamedata::CollisionModel& cm = *model.collision;
  const std::size_t n = cm.vertices.size();
  m_points.resize(n);
  const double ox = (static_cast<double>(pose.x - m_poiX)) / kUnit;
  const double oy = (static_cast<double>(pose.y - m_poiY)) / kUnit;
  const double oz = (static_cast<double>(pose.z - m_poiZ)) / kUnit;
  for (std::size_t v = 0; v < n; ++v) {
    const gamedata::CollisionVertex& cv = cm.vertices[v];
    // (a, b, c) is (-b, c, a) / 256 in the model's (right, up, forward).
    const auto w = pose.apply(-cv.b / 256.0, cv.c / 256.0, cv.a / 256.0);
    m_points[v] = m_proj.projectRelative(ox + w[0], oy + w[1], oz + w[2]);
  }
  gamedata::forEachCollisionTriangle(cm, [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    // A triangle naming a vertex beyond the list is skipped.
    if (a >= n || b >= n || c >= n) return;
    line(m_points[a], m_points[b], colour);
    line(m_points[b], m_points[c], colour);
    line(m_points[c], m_points[a], colour);
  });
}

// area is twice the signed screen area. The negated test also rejects NaN. Triangles whose
// bounding box leaves ±kFillLimit are skipped whole.
void Renderer::fillTriangle(const Projected& a, const Projected& b, const Projected& c, float za,
                            float zb, float zc, std::uint32_t colour) {
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (!(std::abs(area) >= kMinArea)) return;
  const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
  const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
  if (!(minX >= -kFillLimit && maxX <= kFillLimit && minY >= -kFillLimit && maxY <= kFillLimit))
    return;
  const int w = m_target.width(), h = m_target.height();
  // Pixel centres sit at integer coordinates, so the box runs from ceil(min) to floor(max),
  // clipped to the picture.
  const int x0 = std::max(0, static_cast<int>(std::ceil(minX)));
  const int x1 = std::min(w - 1, static_cast<int>(std::floor(maxX)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(minY)));
  const int y1 = std::min(h - 1, static_cast<int>(std::floor(maxY)));
  if (x0 > x1 || y0 > y1) return;
  // Counted only when the clipped box holds at least one pixel, even if no pixel passes the tests
  // below.
  ++m_stats.trianglesFilled;

  // Edge functions, normalised so that inside is >= 0 on all three.
  const float inv = 1.0f / area;
  struct Edge {
    float a, b, c; // value at (x, y) = a x + b y + c, weight of the opposite corner
  };
  const auto makeEdge = [&](const Projected& p, const Projected& q) {
    return Edge{(p.y - q.y) * inv, (q.x - p.x) * inv, (p.x * q.y - p.y * q.x) * inv};
  };
  const Edge e0 = makeEdge(b, c), e1 = makeEdge(c, a), e2 = makeEdge(a, b);
  const bool cut = m_settings.solid.cutAway;
  const float cutLevel = m_cutLevel;
  const int pitch = w;
  // The weights at x0 are computed per row; each step right adds the edge's a coefficient.
  for (int y = y0; y <= y1; ++y) {
    const float fy = static_cast<float>(y);
    float w0 = e0.a * static_cast<float>(x0) + e0.b * fy + e0.c;
    float w1 = e1.a * static_cast<float>(x0) + e1.b * fy + e1.c;
    float w2 = e2.a * static_cast<float>(x0) + e2.b * fy + e2.c;
    std::uint32_t* row = m_target.row(y);
    // The depth row uses the picture width, matching prepareDepth's size, while the colour row
    // comes from the target.
    float* drow = m_depth + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    for (int x = x0; x <= x1; ++x, w0 += e0.a, w1 += e1.a, w2 += e2.a) {
      // Pixels exactly on an edge have weight 0 and are drawn. On a shared edge the strict depth
      // test keeps the first triangle's pixel when depths tie.
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      // Depth is interpolated linearly in screen space; a smaller value is nearer.
      const float d = w0 * a.depth + w1 * b.depth + w2 * c.depth;
      if (!(d < drow[x])) continue;
      // With cut-away on, points higher than the cut level above the point of interest are not
      // drawn.
      if (cut && w0 * za + w1 * zb + w2 * zc > cutLevel) continue;
      drow[x] = d;
      row[x] = colour;
    }
  }
}

// Each CXLT point becomes a cube a quarter metre across, with a half size e of 1/8 m. Corner k
// takes +e on x, y and z for bits 1, 2 and 4. Every edge joins a corner to the one with a single
// bit added; corner 0 joins 1, 2 and 4, giving 12 edges in all.
void Renderer::cxltBoxes(const gamedata::Model& model, const Pose& pose, bool selected) {
  const std::uint32_t colour = selected ? kCxltSelectedColour : kCxltColour;
  const std::int64_t e = 65536 / 8;
  for (const gamedata::FixedPoint3& p : model.collision->cxlt) {
    // CXLT points are in the map's frame of the model: right, forward, up.
    const auto w = pose.apply(p.x / kUnit, p.z / kUnit, p.y / kUnit);
    const std::int64_t cx = pose.x + static_cast<std::int64_t>(w[0] * kUnit);
    const std::int64_t cy = pose.y + static_cast<std::int64_t>(w[1] * kUnit);
    const std::int64_t cz = pose.z + static_cast<std::int64_t>(w[2] * kUnit);
    Projected corner[8];
    for (int k = 0; k < 8; ++k)
      corner[k] = m_proj.project(cx + ((k & 1) ? e : -e), cy + ((k & 2) ? e : -e),
                                 cz + ((k & 4) ? e : -e));
    for (int k = 0; k < 8; ++k)
      for (int bit : {1, 2, 4})
        if (!(k & bit)) line(corner[k], corner[k | bit], colour);
  }
}

// A 64-segment polygon of wpdistance metres radius, drawn at the ground height under the item's
// centre rather than following the terrain. extra_bheight is added in 16.16 for a second, raised
// ring; 0 means no second ring.
void Renderer::waypointCircles(const mission::Item& item, bool selected) {
  const std::uint32_t colour = selected ? kCircleSelectedColour : kCircleColour;
  const std::int64_t r = std::int64_t{item.wpdistance} * 65536;
  const std::int64_t base = ground(item.position[0], item.position[1]);
  const auto circle = [&](std::int64_t z) {
    constexpr double kStep = 2.0 * 3.14159265358979323846 / 64.0;
    Projected prev = m_proj.project(item.position[0] + r, item.position[1], z);
    for (int k = 1; k <= 64; ++k) {
      const double t = k * kStep;
      const Projected p =
          m_proj.project(item.position[0] + static_cast<std::int64_t>(std::cos(t) * r),
                         item.position[1] + static_cast<std::int64_t>(std::sin(t) * r), z);
      line(prev, p, colour);
      prev = p;
    }
  };
  circle(base);
  if (item.extra_bheight != 0) circle(base + item.extra_bheight);
}

// A drawn pixel is darkened when a neighbour above, below, left or right is empty. It is also
// darkened when the depth's second difference across it is at least 1.5 on either axis. A missing
// neighbour at the border takes the pixel's own depth.
void Renderer::darkenEdges() {
  const int w = m_target.width(), h = m_target.height();
  const float* depth = m_depth;
  const auto at = [&](int x, int y) {
    return depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = m_target.row(y);
    for (int x = 0; x < w; ++x) {
      const float d = at(x, y);
      // Pixels never filled keep kEmptyDepth and are skipped.
      if (!(d < kEmptyDepth)) continue;
      bool edge = false;
      const bool hasL = x > 0, hasR = x + 1 < w, hasU = y > 0, hasD = y + 1 < h;
      const float l = hasL ? at(x - 1, y) : d, r = hasR ? at(x + 1, y) : d;
      const float u = hasU ? at(x, y - 1) : d, dn = hasD ? at(x, y + 1) : d;
      if (!(l < kEmptyDepth) || !(r < kEmptyDepth) || !(u < kEmptyDepth) || !(dn < kEmptyDepth))
        edge = true;
      else if ((hasL && hasR && std::abs(l + r - 2 * d) >= 1.5f) ||
               (hasU && hasD && std::abs(u + dn - 2 * d) >= 1.5f))
        edge = true;
      // The mask clears the bit each channel gains from the one above it, halving each channel:
      // 0xFF8040 gives 0x7F4020.
      if (edge) row[x] = (row[x] >> 1) & 0x7F7F7F;
    }
  }
}

} // namespace

// --- projection ---------------------------------------------------------------

Projection3D::Projection3D(const Camera3D& camera, int width, int height, std::int32_t poiX,
                           std::int32_t poiY, std::int64_t poiZ, bool depthScaling)
    : m_px(poiX), m_py(poiY), m_pz(poiZ), m_depthScaling(depthScaling) {
  // The camera's heading and pitch are in degrees; their sines and cosines are kept for every
  // projection.
  const float h = static_cast<float>(camera.heading) * kViewRadiansPerDegree;
  const float p = static_cast<float>(camera.pitch) * kViewRadiansPerDegree;
  m_sh = std::sin(h);
  m_ch = std::cos(h);
  m_sp = std::sin(p);
  m_cp = std::cos(p);
  // m_s is in pixels per metre: zoom 256 gives 1 and zoom 512 gives 2.
  m_s = static_cast<float>(camera.zoom) / 256.0f;
  // The centre is the integer half of the size, so a width of 801 gives 400.
  m_cx = static_cast<float>(width / 2);
  m_cy = static_cast<float>(height / 2);
  // The camera's t and u offsets, in 16.16, are turned by the heading into a world eye offset in
  // metres; w is a vertical offset.
  const double t = camera.t / kUnit, u = camera.u / kUnit;
  m_ex = -m_sh * t - m_ch * u;
  m_ey = m_sh * u - m_ch * t;
  m_ez = camera.w / kUnit;
  // Depth scaling shrinks what lies further away toward the centre, as a
  // gentle perspective over about twice the picture's extent.
  m_depthRange = 2.0f * static_cast<float>(std::max(width, height)) / m_s;
}

// Input is in metres relative to the point of interest. Screen x depends on the heading only;
// screen y and depth also depend on pitch. Screen y grows downward, so higher z moves a point up.
// Positive depth lies away from the viewer.
Projected Projection3D::projectRelative(double vx, double vy, double vz) const {
  vx += m_ex;
  vy += m_ey;
  vz += m_ez;
  const float x = static_cast<float>(vx), y = static_cast<float>(vy), z = static_cast<float>(vz);
  Projected out;
  out.x = m_cx - m_s * (m_sh * y + m_ch * x);
  out.y = m_cy + m_s * (m_sp * (m_ch * y - m_sh * x) - m_cp * z);
  out.depth = m_cp * m_sh * x - m_cp * m_ch * y - m_sp * z;
  if (m_depthScaling) {
    // The divisor is floored at 0.1, so points far in front are enlarged at most tenfold.
    const float k = 1.0f / std::max(0.1f, 1.0f + out.depth / m_depthRange);
    out.x = m_cx + (out.x - m_cx) * k;
    out.y = m_cy + (out.y - m_cy) * k;
  }
  return out;
}

// The point of interest is subtracted in 64-bit integers before the conversion to double, keeping
// precision for large coordinates.
Projected Projection3D::project(std::int64_t x, std::int64_t y, std::int64_t z) const {
  return projectRelative(static_cast<double>(x - m_px) / kUnit,
                         static_cast<double>(y - m_py) / kUnit,
                         static_cast<double>(z - m_pz) / kUnit);
}

// --- frame --------------------------------------------------------------------

void Frame3D::attach(std::uint32_t* pixels, int width, int height, int pitch) {
  m_target.attach(pixels, width, height, pitch);
}

// Returns null for an empty picture, one above m_depthLimit, or a failed allocation. The buffer
// only grows; the old one is freed first, and a failed allocation leaves the size 0, so the next
// call tries again. Every call refills it with kEmptyDepth.
float* Frame3D::prepareDepth() {
  const std::size_t need =
      static_cast<std::size_t>(std::max(0, width())) * static_cast<std::size_t>(std::max(0, height()));
  if (need == 0 || need > m_depthLimit) return nullptr;
  if (need > m_depthSize) {
    m_depth.reset();
    m_depthSize = 0;
    m_depth.reset(new (std::nothrow) float[need]);
    if (!m_depth) return nullptr;
    m_depthSize = need;
  }
  std::fill_n(m_depth.get(), need, kEmptyDepth);
  return m_depth.get();
}

GroundGrid groundGrid(int zoom, bool aroundOrigin) {
  const int g = zoomGridStep(zoom) - (aroundOrigin ? 16 : 0);
  if (g < 1) return {1 - g, 1};
  return {1, g};
}

// The temporary Renderer lives only for this call, so the references it holds stay valid.
FrameStats renderFrame3D(Frame3D& frame, const Scene3D& scene, const ViewSettings3D& settings) {
  return Renderer(frame, scene, settings).run();
}

} // namespace kav::view3d
