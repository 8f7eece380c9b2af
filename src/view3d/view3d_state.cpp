/*
 * Derives display values from the view's settings: the ground-grid step and detail level from the
 * zoom, and the status line from solid mode.
 */
#include "view3d/view3d_state.h"

#include <cmath>

namespace kav::view3d {

int zoomGridStep(int zoom) {
  // -5 up to 16, then one more for every doubling: 17..32 is -4, 513..1024 +1.
  int step = -5;
  // For example, zoom 1024 passes limits 16 through 512 (six doublings) and gets +1. The step
  // stops at 7, and the limit is 64-bit so doubling it cannot overflow.
  for (long long limit = 16; zoom > limit && step < 7; limit *= 2) ++step;
  return step;
}

int levelForZoom(int zoom) {
  if (zoom <= 63) return 3;
  if (zoom <= 255) return 2;
  if (zoom <= 1023) return 1;
  return 0;
}

std::string statusText(const SolidMode& solid) {
  if (!solid.on) return "V = Solid 3D view";
  std::string text = "SOLID   V = wireframe   H = cut-away ";
  if (!solid.cutAway) return text + "(off)";
  // Tenths rounded half away from zero.
  const double tenths = std::floor(std::abs(static_cast<double>(solid.cutOffset)) * 10.0 + 0.5);
  const long long t = static_cast<long long>(tenths);
  // A negative offset that rounds to zero shows as +0.0 m. For example, -1.25 gives 13 tenths and
  // shows as -1.3 m.
  text += solid.cutOffset < 0 && t != 0 ? '-' : '+';
  text += std::to_string(t / 10) + "." + std::to_string(t % 10) + " m";
  return text + " above the selection   PgUp / PgDn = move (Shift = 2 m)";
}

} // namespace kav::view3d
