/*
 * Opens a 3D view of the selection's non-utility items, keeps one focus item among them, and turns
 * keys and mouse input into camera moves, display switches and edits passed to m_edits. Each
 * redraw builds a Scene3D from the host's document, terrain, catalog, models and selection,
 * renders it into the view's own pixel buffer with renderFrame3D and asks the host to present it.
 * The item set, the focus and the host's selection are shared state: open fills the first two, and
 * the key, focus and close paths rewrite the selection from them. Input does nothing until open
 * succeeds. While a key is being handled, redraws are held back and done once at the end.
 */
#include "view3d/view3d.h"

#include <algorithm>
#include <cmath>

#include "gamedata/terrain.h"
#include "mission/document.h"
#include "platform/platform.h"

namespace kav::view3d {
namespace {

// Virtual-key numbers (as the main window's key table numbers them).
namespace key {
constexpr int Return = 0x0D, Escape = 0x1B, Prior = 0x21, Next = 0x22, Left = 0x25, Up = 0x26,
              Right = 0x27, Down = 0x28;
constexpr int Numpad0 = 0x60, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, F1 = 0x70;
constexpr int OemPlus = 0xBB, OemMinus = 0xBD, OemOpen = 0xDB, OemClose = 0xDD;
// Maps a digit to its numpad key code, e.g. numpad(2) = 0x60 + 2 = 0x62.
constexpr int numpad(int d) {
  return Numpad0 + d;
}
// Maps a function-key number to its code, e.g. f(1) = 0x70 and f(11) = 0x7A.
constexpr int f(int n) {
  return F1 + n - 1;
}
} // namespace key

// Positions and eye offsets are 16.16 fixed point, so kMetre is one metre and kNudge is 256/65536
// = 1/256 metre.
constexpr std::int32_t kNudge = 256;    // 1/256 metre
constexpr std::int32_t kMetre = 65536;

// Adds in unsigned 32-bit arithmetic so overflow wraps modulo 2^32 rather than being undefined; b
// is cut to its low 32 bits. For example, 0x7FFFFFFF + 1 gives -2147483648.
std::int32_t wrapAdd(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

// Gathers the frame's inputs from the host on every redraw. The selection span views the host's
// vector storage rather than copying it, and it stays empty when the host has no selection.
Scene3D View3D::scene() {
  Scene3D s;
  s.document = m_host.document();
  s.terrain = m_host.terrain();
  s.catalog = m_host.catalog();
  s.models = m_host.models(false);
  s.itemSet = m_itemSet;
  s.focus = m_focus;
  if (std::vector<int>* sel = m_host.selection()) s.selection = *sel;
  s.showCollision = m_host.collisionModelsShown();
  s.mapWater = m_host.mapWaterShown();
  return s;
}

// Builds the item set from the selection in selection order, dropping out-of-range and utility
// indices. If the window cannot be shown, the set is cleared, the view stays closed and false is
// returned.
bool View3D::open() {
  if (m_open) return true;
  mission::MissionDocument* doc = m_host.document();
  std::vector<int>* selection = m_host.selection();
  m_itemSet.clear();
  if (doc && selection)
    for (int index : *selection)
      if (index >= 0 && index < doc->itemCount() &&
          !doc->items[static_cast<std::size_t>(index)].isUtility())
        m_itemSet.push_back(index);
  m_host.models(true);
  if (!m_host.showWindow(true)) {
    platform::host().messageBox(
        {"Window Creation Error.", "ERROR", platform::Buttons::Ok, platform::Icon::Warning});
    m_itemSet.clear();
    return false;
  }
  // The last set item becomes the focus, or -1 when no item qualified.
  m_focus = m_itemSet.empty() ? -1 : m_itemSet.back();
  m_open = true;
  // Held keys and mouse buttons are cleared so that state from a previous opening does not carry
  // over.
  m_held = {};
  m_left = m_right = false;
  reduceSelection();
  redraw();
  return true;
}

// Outside group mode, the item set goes back to the map as the selection with the focus last.
// Indices at or beyond the document's current item count are dropped.
void View3D::close() {
  if (!m_open) return;
  m_open = false;
  if (!m_settings.switches.groupMode) {
    if (std::vector<int>* selection = m_host.selection()) {
      // The focus item stays the focus item on the map.
      const mission::MissionDocument* doc = m_host.document();
      const int count = doc ? doc->itemCount() : 0;
      selection->clear();
      for (int index : m_itemSet)
        if (index != m_focus && index < count) selection->push_back(index);
      if (m_focus >= 0 && m_focus < count) selection->push_back(m_focus);
    }
  }
  m_host.showWindow(false);
}

// Turning solid mode on while the view is closed opens it instead, and open draws the frame
// itself.
void View3D::setSolid(bool on) {
  setSolidMode(on);
  if (on && !m_open) {
    open();
    return;
  }
  redraw();
}

void View3D::setSolidMode(bool on) {
  // The host is only told about an actual change of mode.
  if (m_settings.solid.on == on) return;
  m_settings.solid.on = on;
  m_host.solidModeChanged(on);
}

void View3D::resize(int width, int height) {
  // The size is at least 1x1. The buffer is reallocated and zeroed only when the size changes, but
  // every call redraws.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width != m_width || height != m_height) {
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  }
  redraw();
}

void View3D::redraw() {
  if (!m_open) return;
  // During key handling the request is only recorded, and key() draws once afterwards.
  if (m_inKey) {
    m_redrawPending = true;
    return;
  }
  // The frame is re-attached on every redraw because resize may have reallocated m_pixels. The
  // pitch equals the width.
  m_frame.attach(m_pixels.data(), m_width, m_height, m_width);
  const Scene3D s = scene();
  m_stats = renderFrame3D(m_frame, s, m_settings);
  m_host.present();
}

// --- selection and focus ----------------------------------------------------------

void View3D::reduceSelection() {
  // Leaves the selection holding only the focus item, or empty when there is no focus.
  std::vector<int>* selection = m_host.selection();
  if (!selection) return;
  selection->clear();
  if (m_focus >= 0) selection->push_back(m_focus);
}

// position indexes the item set, not the document, and must lie in 0..size-1. Changing the focus
// also resets the camera's eye offset.
void View3D::setFocus(int position) {
  if (m_itemSet.empty()) return;
  m_focus = m_itemSet[static_cast<std::size_t>(position)];
  m_settings.camera.resetOffset();
  reduceSelection();
}

// Steps through the set with wrap-around. With 3 items and the focus at position 2, +1 gives
// (2+1+3)%3 = 0; at position 0, -1 gives (0-1+3)%3 = 2. A focus outside the set, e.g. after U,
// starts at the first item going forward or the last going back.
void View3D::stepFocus(int direction) {
  if (m_itemSet.empty()) return;
  const int n = static_cast<int>(m_itemSet.size());
  auto at = std::find(m_itemSet.begin(), m_itemSet.end(), m_focus);
  int position;
  if (at == m_itemSet.end())
    position = direction > 0 ? 0 : n - 1;
  else
    position = (static_cast<int>(at - m_itemSet.begin()) + direction + n) % n;
  setFocus(position);
}

// Absolute 16.16 height of the focus item: the ground height under it plus its own z. It is 0 when
// there is no valid focus or document.
std::int64_t View3D::focusHeight() {
  const mission::MissionDocument* doc = m_host.document();
  if (!doc || m_focus < 0 || m_focus >= doc->itemCount()) return 0;
  const mission::Item& item = doc->items[static_cast<std::size_t>(m_focus)];
  const gamedata::Terrain* terrain = m_host.terrain();
  const std::int64_t ground = terrain ? terrain->groundHeight(item.position[0], item.position[1]) : 0;
  return ground + item.position[2];
}

// --- keys ----------------------------------------------------------------------

bool View3D::key(int vk, bool down, bool ctrl, bool shift) {
  // Any key is reported as consumed while the view is open. A key release only clears its held
  // flag, indexed by the low byte of the key code.
  if (!m_open) return false;
  const auto slot = static_cast<std::size_t>(vk & 0xFF);
  if (!down) {
    m_held[slot] = false;
    return true;
  }
  m_held[slot] = true;
  const bool group = m_settings.switches.groupMode;
  std::vector<int>* selection = m_host.selection();
  // In group mode every key works on the whole item set.
  if (group && selection) *selection = m_itemSet;
  // Edits redraw the editor's views; the view's own frame waits for the end.
  m_inKey = true;
  // In group mode the selection is the whole item set during the key. It is reduced back to the
  // focus afterwards, also when the key switched group mode on or off.
  m_redrawPending = false;
  const bool redrawNeeded = handleKey(vk, ctrl, shift);
  m_inKey = false;
  if (!m_open) return true; // the key closed the view
  if (m_settings.switches.groupMode || group) reduceSelection();
  if (redrawNeeded || m_redrawPending) redraw();
  return true;
}

// V toggles solid mode. H toggles cut-away and turns solid on when enabling it. PageUp/PageDown
// move the cut height by 0.5 m, or 2 m with Shift, and force both on. The result only reports
// whether a redraw is needed; handleKey goes on to process the same key.
bool View3D::solidKey(int vk, bool shift) {
  SolidMode& solid = m_settings.solid;
  switch (vk) {
  case 'V': setSolidMode(!solid.on); return true;
  case 'H':
    solid.cutAway = !solid.cutAway;
    if (solid.cutAway) setSolidMode(true);
    return true;
  case key::Prior:
  case key::Next:
    solid.cutOffset += (vk == key::Prior ? 1.0f : -1.0f) * (shift ? 2.0f : 0.5f);
    solid.cutAway = true;
    setSolidMode(true);
    return true;
  default: return false;
  }
}

// Does nothing without a selection. At heading 0 (sin 0, cos 1) the eye offset changes by t -= dy
// and u -= dx. The height offset takes the change in the focus's absolute height, so ground
// changes under a horizontal move are included.
void View3D::moveSelection(std::int32_t dx, std::int32_t dy, std::int32_t dz) {
  std::vector<int>* selection = m_host.selection();
  if (!selection || selection->empty()) return;
  const std::int64_t before = focusHeight();
  m_edits.move(dx, dy, dz);
  // The eye offset follows the move, so that the rest of the scene stays put
  // on the screen while the selection moves.
  Camera3D& cam = m_settings.camera;
  const double h = cam.heading * static_cast<double>(kViewRadiansPerDegree);
  const double sh = std::sin(h), ch = std::cos(h);
  cam.t = wrapAdd(cam.t, std::llround(-dy * ch - dx * sh));
  cam.u = wrapAdd(cam.u, std::llround(dy * sh - dx * ch));
  cam.w = wrapAdd(cam.w, focusHeight() - before);
}

bool View3D::arrowKey(int vk, bool ctrl, bool shift) {
  // With Ctrl a step is one metre or 30 degrees; without, 1/256 metre or 1 degree. Shift turns
  // Up/Down into height moves and Left/Right into turns.
  const std::int32_t step = ctrl ? kMetre : kNudge;
  const int degrees = ctrl ? 30 : 1;
  switch (vk) {
  case key::Up:
    if (shift)
      moveSelection(0, 0, step);
    else
      moveSelection(0, step, 0);
    return true;
  case key::Down:
    if (shift)
      moveSelection(0, 0, -step);
    else
      moveSelection(0, -step, 0);
    return true;
  case key::Left:
    if (shift)
      m_edits.turn(-degrees);
    else
      moveSelection(-step, 0, 0);
    return true;
  case key::Right:
    if (shift)
      m_edits.turn(degrees);
    else
      moveSelection(step, 0, 0);
    return true;
  default: return false;
  }
}

void View3D::zoomBy(float factor) {
  Camera3D& cam = m_settings.camera;
  // The product is truncated to an int and clamped, so at small zooms a 1.1 factor can leave the
  // value unchanged, e.g. 9 * 1.1 = 9.9 becomes 9.
  const float z = static_cast<float>(cam.zoom) * factor;
  cam.zoom = static_cast<int>(std::clamp(z, static_cast<float>(kMinZoom3D),
                                         static_cast<float>(kMaxZoom3D)));
}

bool View3D::handleKey(int vk, bool ctrl, bool shift) {
  // Returns whether a redraw is needed. While any arrow is held, that arrow's action replaces
  // whatever key arrived, so other keys repeat the move.
  bool changed = solidKey(vk, shift);

  // While an arrow key is held, the first held one is all that is handled.
  for (int arrow : {key::Up, key::Down, key::Left, key::Right})
    if (m_held[static_cast<std::size_t>(arrow)]) return arrowKey(arrow, ctrl, shift) || changed;

  Camera3D& cam = m_settings.camera;
  Switches3D& sw = m_settings.switches;
  const bool both = ctrl && shift;
  switch (vk) {
  case key::Escape:
  // Returns false because the view is closed and must not redraw.
  case 'D': close(); return false;
  case key::Return:
    if (!ctrl) m_edits.command(ViewCommand::Attributes);
    return true;
  case key::OemPlus:
  case key::OemMinus: {
    const int sign = vk == key::OemPlus ? 1 : -1;
    if (shift)
      m_edits.roll(sign * (ctrl ? 30 : 1));
    else
      m_edits.pitch(sign * (ctrl ? 30 : 1));
    return true;
  }
  case key::Add: zoomBy(1.1f); return true;
  case key::Subtract: zoomBy(0.9f); return true;
  // Pitch stays within -90..90 here. Adding 355 turns the heading back 5 degrees without going
  // negative, e.g. 0 becomes 355.
  case key::numpad(2): cam.pitch = std::max(cam.pitch - 5, -90); return true;
  case key::numpad(8): cam.pitch = std::min(cam.pitch + 5, 90); return true;
  case key::numpad(4): cam.heading = (cam.heading + 355) % 360; return true;
  case key::numpad(6): cam.heading = (cam.heading + 5) % 360; return true;
  case key::numpad(5): cam.resetOffset(); return true;
  case key::OemOpen: stepFocus(-1); return true;
  case key::OemClose: stepFocus(1); return true;
  case 'A':
  case key::numpad(1): sw.groupMode = !sw.groupMode; return true;
  case 'B':
    cam.heading = 180;
    cam.resetOffset();
    if (!ctrl) cam.pitch = 0;
    return true;
  case 'C':
  case key::numpad(3): sw.belowGround = !sw.belowGround; return true;
  case 'E': sw.areaTriggers = !sw.areaTriggers; return true;
  case 'F':
    cam.heading = 0;
    cam.resetOffset();
    if (!ctrl) cam.pitch = 0;
    return true;
  case 'G':
  case key::numpad(7): sw.ground = !sw.ground; return true;
  case 'N':
  case key::Decimal:
    // Without Ctrl the key only counts if solidKey used it.
    if (!ctrl) return changed;
    stepFocus(1);
    return true;
  case 'P':
  case key::f(1):
    if (ctrl)
      stepFocus(-1);
    else
      sw.depthScaling = !sw.depthScaling;
    return true;
  case 'Q':
  case key::f(2):
    // Needs both Ctrl and Shift. The view is closed before the game is launched.
    if (!both) return changed;
    close();
    m_edits.launchGame();
    return false;
  case 'R':
  case key::f(3):
    cam.heading = 270;
    cam.pitch = 0;
    cam.resetOffset();
    if (!ctrl) cam.zoom = kDefaultZoom3D;
    return true;
  case 'S':
  case key::f(4):
    cam.pitch = 0;
    cam.resetOffset();
    if (!ctrl) cam.heading = 270;
    return true;
  case 'T':
  case key::f(5):
    // Ctrl+Shift snaps to the terrain; otherwise the camera looks straight down.
    if (both) {
      m_edits.command(ViewCommand::SnapToTerrain);
      return true;
    }
    cam.pitch = 90;
    cam.resetOffset();
    if (!ctrl) cam.heading = 180;
    return true;
  case 'U':
  case key::f(6):
    // With no focus, the next focus step starts from an end of the set.
    m_focus = -1;
    if (std::vector<int>* selection = m_host.selection()) selection->clear();
    return true;
  case 'W':
  case key::f(8):
    if (both)
      m_edits.command(ViewCommand::SnapToWater);
    else
      sw.water = !sw.water;
    return true;
  case 'X':
  case key::f(9): sw.axes = !sw.axes; return true;
  case 'Y':
  case key::f(10):
    if (!ctrl) return changed;
    m_edits.command(ViewCommand::Redo);
    return true;
  case 'Z':
  case key::f(11):
    if (ctrl)
      m_edits.command(ViewCommand::Undo);
    else
      cam.zoom = kDefaultZoom3D;
    return true;
  default: return changed;
  }
}

// --- mouse -----------------------------------------------------------------------

void View3D::mousePress(MouseButton button, int x, int y, bool, bool) {
  // Presses outside the window are ignored. A left press records its point, so release can tell a
  // click from a drag, and both buttons seed the movement deltas.
  if (!m_open || !inside(x, y)) return;
  if (button == MouseButton::Left) {
    m_left = true;
    m_pressX = x;
    m_pressY = y;
    m_leftMoved = false;
  } else if (button == MouseButton::Right) {
    m_right = true;
  }
  m_lastX = x;
  m_lastY = y;
}

void View3D::mouseMove(int x, int y, bool ctrl, bool shift) {
  if (!m_open || !inside(x, y)) return;
  const int dx = x - m_lastX, dy = y - m_lastY;
  m_lastX = x;
  m_lastY = y;
  // A move more than 2 px from the last left press in either axis marks a drag. Only a new left
  // press clears the flag.
  if (std::abs(x - m_pressX) > 2 || std::abs(y - m_pressY) > 2) m_leftMoved = true;
  Camera3D& cam = m_settings.camera;
  bool changed = false;
  // Zooms one step per move event, by the sign of dx only.
  if (m_right && shift && !ctrl) {
    if (dx < 0) zoomBy(0.9f);
    if (dx > 0) zoomBy(1.1f);
    changed = true;
  } else if (m_right && ctrl && !shift) {
    // Heading changes by dx/4, with the shift rounding towards minus infinity, and is wrapped into
    // 0..359. Pitch is kept to 0..89 here, unlike the numpad's -90..90.
    cam.heading = (((cam.heading + (dx >> 2)) % 360) + 360) % 360;
    cam.pitch -= dy >> 2;
    if (cam.pitch < 0) cam.pitch = 0;
    if (cam.pitch >= 90) cam.pitch = 89;
    changed = true;
  } else if (m_left && ctrl && !shift) {
    // The scene follows the mouse in the view's plane: dx along the screen's
    // right, dy along its up direction (at pitch 0 straight up).
    const double s = cam.zoom / 256.0;
    // s is pixels per metre, so dx/s is the drag length in metres. ex, ey and ez are that drag in
    // world axes, turned into eye-offset components as moveSelection does.
    const double h = cam.heading * static_cast<double>(kViewRadiansPerDegree);
    const double p = cam.pitch * static_cast<double>(kViewRadiansPerDegree);
    const double sh = std::sin(h), ch = std::cos(h), sp = std::sin(p), cp = std::cos(p);
    const double a = dx / s, b = -dy / s; // metres along right and up
    const double ex = -ch * a + sp * sh * b, ey = -sh * a - sp * ch * b, ez = cp * b;
    cam.t = wrapAdd(cam.t, std::llround((-sh * ex - ch * ey) * 65536.0));
    cam.u = wrapAdd(cam.u, std::llround((-ch * ex + sh * ey) * 65536.0));
    cam.w = wrapAdd(cam.w, std::llround(ez * 65536.0));
    changed = true;
  }
  if (changed) redraw();
}

void View3D::mouseRelease(MouseButton button, int x, int y, bool ctrl, bool shift) {
  if (!m_open) return;
  // Read before the button flag is cleared. A release outside the window still clears the buttons
  // but neither recentres nor redraws.
  const bool wasLeft = button == MouseButton::Left && m_left;
  if (button == MouseButton::Left) m_left = false;
  if (button == MouseButton::Right) m_right = false;
  if (!inside(x, y)) return;
  // A Ctrl click (not the end of a drag) centres the view on the ground
  // under the pointer.
  if (wasLeft && ctrl && !shift && !m_leftMoved) recentre(x, y);
  redraw();
}

void View3D::mouseWheel(int steps) {
  // One zoom step per event, whatever the step count.
  if (!m_open || steps == 0) return;
  zoomBy(steps > 0 ? 1.1f : 0.9f);
  redraw();
}

void View3D::recentre(int x, int y) {
  Camera3D& cam = m_settings.camera;
  const Scene3D s = scene();
  // The point of interest is the focus item at its absolute height, or the origin when there is no
  // focus.
  std::int64_t poiX = 0, poiY = 0, poiZ = 0;
  if (s.document && !m_itemSet.empty() && m_focus >= 0 && m_focus < s.document->itemCount()) {
    const mission::Item& f = s.document->items[static_cast<std::size_t>(m_focus)];
    poiX = f.position[0];
    poiY = f.position[1];
    poiZ = focusHeight();
  }
  const double sc = cam.zoom / 256.0;
  const double h = cam.heading * static_cast<double>(kViewRadiansPerDegree);
  const double p = cam.pitch * static_cast<double>(kViewRadiansPerDegree);
  const double sh = std::sin(h), ch = std::cos(h), sp = std::sin(p), cp = std::cos(p);
  const double tm = cam.t / 65536.0, um = cam.u / 65536.0;
  // The eye offset in world metres, the inverse of the heading rotation that produces t and u.
  const double e[3] = {-sh * tm - ch * um, sh * um - ch * tm, cam.w / 65536.0};
  // The view-relative point under the pointer at depth 0, and the view direction.
  const double a = (x - m_width / 2) / sc, b = -(y - m_height / 2) / sc;
  // r, up and fw are the screen's right, up and forward directions in world axes.
  const double r[3] = {-ch, -sh, 0}, up[3] = {sp * sh, -sp * ch, cp}, fw[3] = {cp * sh, -cp * ch, -sp};
  const auto world = [&](double lambda, int axis) {
    const double v = r[axis] * a + up[axis] * b + fw[axis] * lambda;
    const std::int64_t poi = axis == 0 ? poiX : axis == 1 ? poiY : poiZ;
    return static_cast<double>(poi) / 65536.0 + v - e[axis];
  };
  // Height of the ray point above the ground. World metres are clamped to ±2e9 in 16.16 so that
  // they fit the terrain's int32 arguments.
  const auto above = [&](double lambda) {
    const double wx = world(lambda, 0), wy = world(lambda, 1);
    const double ground =
        s.terrain ? s.terrain->groundHeight(static_cast<std::int32_t>(std::clamp(wx * 65536.0, -2e9, 2e9)),
                                            static_cast<std::int32_t>(std::clamp(wy * 65536.0, -2e9, 2e9))) /
                        65536.0
                  : 0.0;
    return world(lambda, 2) - ground;
  };
  // Walk the pointer's ray from the eye side until it meets the ground; a ray
  // that never does (looking level over low ground) takes the ground below
  // the point at depth 0.
  double hit = 0;
  // Searches from -4096 m to 4096 m in 1 m steps, but only if the ray starts above ground. The
  // first step at or below ground is bisected 30 times, narrowing the 1 m interval to about 1e-9
  // m.
  const double reach = 4096, step = 1;
  double prev = -reach;
  bool found = false;
  if (above(prev) > 0) {
    for (double l = -reach + step; l <= reach; l += step) {
      if (above(l) <= 0) {
        double lo = prev, hi = l;
        for (int k = 0; k < 30; ++k) {
          const double mid = (lo + hi) / 2;
          (above(mid) > 0 ? lo : hi) = mid;
        }
        hit = hi;
        found = true;
        break;
      }
      prev = l;
    }
  }
  const double gx = world(hit, 0), gy = world(hit, 1);
  // Without a hit, the point at depth 0 is dropped onto the ground below it.
  const double gz = found ? world(hit, 2) : world(0, 2) - above(0);
  // The eye offset that puts that point at the window's centre.
  const double ex = static_cast<double>(poiX) / 65536.0 - gx;
  const double ey = static_cast<double>(poiY) / 65536.0 - gy;
  const double ez = static_cast<double>(poiZ) / 65536.0 - gz;
  const auto fixed = [](double m) {
    return static_cast<std::int32_t>(std::clamp(m * 65536.0, -2147483648.0, 2147483647.0));
  };
  cam.t = fixed(-sh * ex - ch * ey);
  cam.u = fixed(-ch * ex + sh * ey);
  cam.w = fixed(ez);
}

} // namespace kav::view3d
