/*
 * Map view commands: each changes the ViewState from app.view() and returns whether the map must
 * be redrawn.
 */
#include "shell/view_commands.h"

#include <cstdint>

#include "shell/application.h"
#include "shell/keys.h"

namespace kav::shell {

bool zoomMap(Application& app, ZoomStep step) {
  float& scale = app.view().scale;
  // Computed in double before clamping: from 0.001, In gives 0.0011; at 1000, In gives 1100, which
  // is set to 1000 and returns false.
  const double next = scale * (step == ZoomStep::In ? 1.1 : 0.9);
  if (next > kMaxZoom) {
    scale = kMaxZoom;
    return false;
  }
  if (next < kMinZoom) {
    scale = kMinZoom;
    return false;
  }
  scale = static_cast<float>(next);
  return true;
}

bool resetZoom(Application& app) {
  app.view().scale = kStartZoom;
  return true;
}

bool cameraToOrigin(Application& app) {
  mapview::ViewState& v = app.view();
  v.cameraX = v.cameraY = v.cameraZ = 0;
  return true;
}

bool stepCamera(Application& app, int direction) {
  mapview::ViewState& v = app.view();
  // Integer division: a grid size of 256 steps by 25, and one below 10 steps by 0 while still
  // returning true.
  const int step = v.gridSize / 10;
  switch (direction) {
  case kStepXMinus: v.cameraX -= step; break;
  case kStepXPlus: v.cameraX += step; break;
  case kStepYMinus: v.cameraY -= step; break;
  case kStepYPlus: v.cameraY += step; break;
  default: return false;
  }
  return true;
}

bool centreOnSelection(Application& app) {
  const Page& page = app.currentPage();
  const auto items = page.document->liveItems();
  std::int64_t sumX = 0, sumY = 0, count = 0;
  for (int index : page.selection) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) continue;
    sumX += items[static_cast<std::size_t>(index)].position[0];
    sumY += items[static_cast<std::size_t>(index)].position[1];
    ++count;
  }
  if (count == 0) return false;
  mapview::ViewState& v = app.view();
  // The summed positions are averaged and divided by 256 for the camera, truncating: positions 512
  // and 1024 average 768, giving 3.
  v.cameraX = static_cast<int>(sumX / count / 256);
  v.cameraY = static_cast<int>(sumY / count / 256);
  return true;
}

} // namespace kav::shell
