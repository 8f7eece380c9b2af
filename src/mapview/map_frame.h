#pragma once
// The frame values of one redraw and the transforms between the world and the
// screen. Map units are 1/256 metre (an item position shifted right by 8);
// map geometry is held in 32-bit floats.

#include <cstdint>

#include "mapview/render_target.h"
#include "mapview/view_state.h"

namespace kav::mapview {

// A point in map units.
struct MapPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// An item position (16.16 world units) in map units.
inline MapPoint mapPointOf(const std::int32_t (&position)[3]) {
  return {static_cast<float>(position[0] >> 8), static_cast<float>(position[1] >> 8)};
}

struct WorldPosition {
  std::int32_t x = 0, y = 0, z = 0; // 16.16 world units
  friend bool operator==(const WorldPosition&, const WorldPosition&) = default;
};

// A product s × (x − cx) truncated toward zero. Screen coordinates far beyond
// any buffer are held at ±10^15 (still exact in the clipper's arithmetic); a
// non-number lands there too.
inline std::int64_t screenOffset(float product) {
  constexpr float kFarAway = 1e15f;
  if (!(product > -kFarAway)) return -static_cast<std::int64_t>(kFarAway);
  if (!(product < kFarAway)) return static_cast<std::int64_t>(kFarAway);
  return static_cast<std::int64_t>(product);
}

// Taken from the view state at the start of every redraw.
struct MapFrame {
  float cx = 0.0f, cy = 0.0f, cz = 0.0f; // camera, map units
  float scale = 0.001f;                  // pixels per map unit
  int width = 0, height = 0;             // the buffer
  int halfWidth = 0, halfHeight = 0;     // W/2, H/2 (integer division)
  int mapMode = 0;

  static MapFrame of(const ViewState& view, int width, int height);

  // px = W/2 + trunc(s × (x − cx)), py = H/2 − trunc(s × (y − cy)); each product
  // truncated toward zero before the addition.
  ScreenPoint toScreen(MapPoint p) const {
    return {halfWidth + screenOffset(scale * (p.x - cx)), halfHeight - screenOffset(scale * (p.y - cy))};
  }
  // The same without truncation (the item cull).
  void toScreenExact(MapPoint p, double& px, double& py) const;
  // The item position under pixel (px, py), in 16.16 world units:
  // x = trunc((cx + trunc(px − W/2) / s) × 256), y = trunc((trunc(H/2 − py) / s + cy) × 256),
  // z = trunc(cz).
  WorldPosition toWorld(int px, int py) const;
};

} // namespace kav::mapview
