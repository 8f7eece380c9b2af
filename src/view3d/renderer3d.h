#pragma once
// The 3D view's software renderer: a parallel projection of the item set (or
// every item) with their models, over a wireframe of the ground, with the
// water surface, the axes, area-trigger boxes, waypoint circles, CXLT boxes
// and the below-ground highlight; in solid mode the models are filled through
// a float depth buffer, lit, optionally cut away above a height, and their
// edges darkened. Everything is drawn into a 32-bit buffer (0x00RRGGBB); the
// status text is the front end's to write over it.

#include <cstdint>
#include <memory>
#include <span>

#include "mapview/render_target.h"
#include "view3d/view3d_state.h"

namespace kav::gamedata {
class Terrain;
}
namespace kav::mission {
class MissionDocument;
class ItemCatalog;
} // namespace kav::mission

namespace kav::view3d {

class ModelSource3D;

// Colours of the view.
inline constexpr std::uint32_t kSelectedColour = 0xFFFF00;
inline constexpr std::uint32_t kItemColour = 0xCCCCCC;
inline constexpr std::uint32_t kBelowBothColour = 0x00FFFF;
inline constexpr std::uint32_t kBelowOneColour = 0xFF0000;
inline constexpr std::uint32_t kGroundSlopeColour = 0x888844;
inline constexpr std::uint32_t kGroundLevelColour = 0x11EE11;
inline constexpr std::uint32_t kWaterColour = 0x0000FF;
inline constexpr std::uint32_t kWaterEdgeColour = 0xA0A0FE;
inline constexpr std::uint32_t kAxisXColour = 0xFF0000;
inline constexpr std::uint32_t kAxisYColour = 0x0000FF;
inline constexpr std::uint32_t kAreaTriggerColour = 0xDD77FF;
inline constexpr std::uint32_t kCxltSelectedColour = 0xFF00FF;
inline constexpr std::uint32_t kCxltColour = 0xFF88FF;
inline constexpr std::uint32_t kCircleSelectedColour = 0xFFFF00;
inline constexpr std::uint32_t kCircleColour = 0xFFFF88;
inline constexpr float kEmptyDepth = 3.0e38f;

// Everything one frame reads.
struct Scene3D {
  // The page's document; the frame rebuilds its area-trigger extents.
  mission::MissionDocument* document = nullptr;
  const gamedata::Terrain* terrain = nullptr;    // null: flat ground at 0
  const mission::ItemCatalog* catalog = nullptr; // null: every item uses a marker
  const ModelSource3D* models = nullptr;         // null: nothing has a model
  std::span<const int> itemSet; // the items set aside when the view opened
  int focus = -1;               // item index of the focus item, -1 none
  std::span<const int> selection; // the page's selection (drawn selected)
  bool showCollision = false;   // the map's collision-model display
  bool mapWater = true;         // the map's water view flag
};

// The frame buffer with its depth buffer. The depth buffer grows with the
// picture and is never shrunk; it is kept between frames.
class Frame3D {
 public:
  // Points the frame at a pixel buffer (pitch in pixels), owned by the caller.
  void attach(std::uint32_t* pixels, int width, int height, int pitch);
  mapview::RenderTarget& target() { return m_target; }
  int width() const { return m_target.width(); }
  int height() const { return m_target.height(); }
  // The depth buffer for the current size, filled with kEmptyDepth; null when
  // the memory cannot be had (the frame is then drawn as wireframe).
  float* prepareDepth();
  const float* depth() const { return m_depth.get(); }
  // Refuses depth buffers above this many floats (tests of the fallback).
  void setDepthLimit(std::size_t floats) { m_depthLimit = floats; }

 private:
  mapview::RenderTarget m_target;
  std::unique_ptr<float[]> m_depth;
  std::size_t m_depthSize = 0;
  std::size_t m_depthLimit = static_cast<std::size_t>(1) << 28;
};

// What a frame did (tests and the benchmark).
struct FrameStats {
  bool solid = false;   // drawn in solid mode (false also when the depth buffer failed)
  int itemsDrawn = 0;   // items whose model or marker was drawn
  int trianglesDrawn = 0; // model triangles drawn (as edges or filled)
  int trianglesFilled = 0;
};

// The ground grid around a point: lines every `lineSpacing` metres, each metre
// of a line drawn as `segmentsPerMetre` segments (or one segment per spacing).
struct GroundGrid {
  int lineSpacing = 1;
  int segmentsPerMetre = 1;
};
GroundGrid groundGrid(int zoom, bool aroundOrigin);

// Draws one frame: clear, overlays, items, edge darkening.
FrameStats renderFrame3D(Frame3D& frame, const Scene3D& scene, const ViewSettings3D& settings);

// The projection of a frame: world metres to screen pixels and view depth.
struct Projected {
  float x = 0, y = 0; // screen pixels
  float depth = 0;    // metres along the view direction (larger is further)
};
class Projection3D {
 public:
  // The point of interest in 16.16 metres (x, y, height).
  Projection3D(const Camera3D& camera, int width, int height, std::int32_t poiX, std::int32_t poiY,
               std::int64_t poiZ, bool depthScaling = false);
  // A world point in 16.16 metres.
  Projected project(std::int64_t x, std::int64_t y, std::int64_t z) const;
  // A point given relative to the point of interest, in metres.
  Projected projectRelative(double vx, double vy, double vz) const;
  // The screen offset of one metre along x, y and z (no depth scaling).
  float sinH() const { return m_sh; }
  float cosH() const { return m_ch; }

 private:
  float m_sh, m_ch, m_sp, m_cp, m_s;
  float m_cx, m_cy;
  std::int64_t m_px, m_py, m_pz;
  double m_ex, m_ey, m_ez;
  bool m_depthScaling;
  float m_depthRange;
};

} // namespace kav::view3d
