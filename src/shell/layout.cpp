/*
 * Places each panel as an inclusive rectangle built from multiples of the layout unit and anchored
 * to client right R and bottom B; e.g. W=8, H=16, R=1023 gives view3d columns 212 through 1011.
 */
#include "shell/layout.h"

namespace kav::shell {

PanelLayout computePanelLayout(int R, int B, LayoutUnit u) {
  const int W = u.charWidth, H = u.lineHeight;
  PanelLayout p{};
  p.map = {27 * W, 3 * H - 15, R - W, B - H / 2 - 15};
  p.centerInfo = {27 * W, H / 2, 60 * W, 2 * H + H / 8};
  p.leftTabs = {W, 25 * H, 26 * W - 6, B - H / 2 - 1};
  p.tileListStretch = 5 * H / 2;
  p.itemInfo = {W + 2, 25 * H + 25, 26 * W - 1, B - H / 2 + 3};
  const int width3d = R - 28 * W + 1, height3d = B - 3 * H - H / 2;
  p.view3d = {27 * W - 4, 3 * H, 27 * W - 4 + width3d - 1, 3 * H + height3d - 1};
  return p;
}

} // namespace kav::shell
