#include "mapview/map_frame.h"

#include <cmath>
#include <limits>

namespace kav::mapview {
namespace {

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

void MapFrame::toScreenExact(MapPoint p, double& px, double& py) const {
  px = halfWidth + static_cast<double>(scale) * (static_cast<double>(p.x) - cx);
  py = halfHeight - static_cast<double>(scale) * (static_cast<double>(p.y) - cy);
}

WorldPosition MapFrame::toWorld(int px, int py) const {
  // The differences in 64 bits: a pixel far outside must not wrap round.
  const float fx = cx + static_cast<float>(std::int64_t{px} - halfWidth) / scale;
  const float fy = static_cast<float>(std::int64_t{halfHeight} - py) / scale + cy;
  return {saturate32(static_cast<double>(fx) * 256.0), saturate32(static_cast<double>(fy) * 256.0),
          saturate32(cz)};
}

} // namespace kav::mapview
