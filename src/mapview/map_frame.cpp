#include "mapview/map_frame.h"

#include <cmath>
#include <limits>

namespace kav::mapview {
namespace {

// Screen coordinates far beyond any buffer are held at ±10^15 (still exact in
// the clipper's arithmetic); a non-number lands there too.
constexpr float kFarAway = 1e15f;

std::int64_t screenOffset(float product) {
  if (!(product > -kFarAway)) return -static_cast<std::int64_t>(kFarAway);
  if (!(product < kFarAway)) return static_cast<std::int64_t>(kFarAway);
  return static_cast<std::int64_t>(product); // truncates toward zero
}

std::int32_t saturate32(double v) {
  if (!(v > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (!(v < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

} // namespace

MapFrame MapFrame::of(const ViewState& view, int width, int height) {
  MapFrame f;
  f.cx = static_cast<float>(view.cameraX);
  f.cy = static_cast<float>(view.cameraY);
  f.cz = static_cast<float>(view.cameraZ);
  // A scale that is no positive number (a damaged file) draws at the start scale.
  f.scale = std::isfinite(view.scale) && view.scale > 0.0f ? view.scale : 0.001f;
  f.width = width;
  f.height = height;
  f.halfWidth = width / 2;
  f.halfHeight = height / 2;
  f.mapMode = view.mapMode;
  return f;
}

ScreenPoint MapFrame::toScreen(MapPoint p) const {
  const float dx = scale * (p.x - cx);
  const float dy = scale * (p.y - cy);
  return {halfWidth + screenOffset(dx), halfHeight - screenOffset(dy)};
}

void MapFrame::toScreenExact(MapPoint p, double& px, double& py) const {
  px = halfWidth + static_cast<double>(scale) * (static_cast<double>(p.x) - cx);
  py = halfHeight - static_cast<double>(scale) * (static_cast<double>(p.y) - cy);
}

WorldPosition MapFrame::toWorld(int px, int py) const {
  const float fx = cx + static_cast<float>(px - halfWidth) / scale;
  const float fy = static_cast<float>(halfHeight - py) / scale + cy;
  return {saturate32(static_cast<double>(fx) * 256.0), saturate32(static_cast<double>(fy) * 256.0),
          saturate32(cz)};
}

} // namespace kav::mapview
