/*
 * Turns mouse presses, drags, moves and wheel turns on the map into selection, movement, pasting,
 * template placement, zooming and context menus for the current page. MouseTools keeps one active
 * tool in m_tool, plus a separate zoom-drag flag. A start call or a press sets the tool. mouseMove
 * then updates either an XOR-drawn outline in the map buffer or a drag preview handed to the
 * Application. A later press, release or cancel finishes the tool and clears what it drew. Pointer
 * pixels become world units through a MapFrame built from the current view and the map buffer's
 * size.
 */
#include "shell/mouse_tools.h"

#include <algorithm>

#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/main_window_host.h"

namespace kav::shell {
namespace {

// Keeps the low 32 bits as a two's-complement value, so 2^31 becomes -2^31.
std::int32_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// The outlines are XOR-ed onto the picture so that drawing twice restores it.
constexpr std::uint32_t kBandColour = 0x0000C8;    // red 0, green 0, blue 200
constexpr std::uint32_t kAreaRectColour = 0x800000; // red 128
constexpr std::uint32_t kAreaOvalColour = 0xE00000; // red 224

// Pixels outside the buffer are skipped, so callers may pass unclipped coordinates.
void xorPixel(MapBuffer& buffer, std::int64_t x, std::int64_t y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) return;
  buffer.pixels[static_cast<std::size_t>(y * buffer.width + x)] ^= colour;
}

void xorRect(MapBuffer& buffer, mapview::ScreenPoint a, mapview::ScreenPoint b,
             std::uint32_t colour) {
  const std::int64_t x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const std::int64_t y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  const std::int64_t cx0 = std::max<std::int64_t>(x0, 0), cx1 = std::min<std::int64_t>(x1, buffer.width - 1);
  const std::int64_t cy0 = std::max<std::int64_t>(y0, 0), cy1 = std::min<std::int64_t>(y1, buffer.height - 1);
  // The top and bottom rows span the clipped width; a one-row rectangle is drawn once so that it
  // is not XOR-ed away.
  for (std::int64_t x = cx0; x <= cx1; ++x) {
    xorPixel(buffer, x, y0, colour);
    if (y1 != y0) xorPixel(buffer, x, y1, colour);
  }
  // The side columns skip the top and bottom rows, so no corner pixel is XOR-ed twice.
  for (std::int64_t y = std::max(y0 + 1, cy0); y <= std::min(y1 - 1, cy1); ++y) {
    xorPixel(buffer, x0, y, colour);
    if (x1 != x0) xorPixel(buffer, x1, y, colour);
  }
}

// A line whose pixels are each XOR-ed once (the end point belongs to the next
// segment), so that the closed polygon can be drawn twice to erase it.
void xorLine(MapBuffer& buffer, std::int64_t x0, std::int64_t y0, std::int64_t x1,
             std::int64_t y1, std::uint32_t colour) {
  // Walking (0,0) to (3,1) starts with dx=3, dy=-1, err=2 and XORs (0,0), (1,0), (2,1), stopping
  // at (3,1) without drawing it; a zero-length segment draws nothing.
  const std::int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  std::int64_t err = dx + dy;
  // Segments far outside the buffer are not walked pixel by pixel.
  if (std::max(dx, -dy) > 100000) return;
  while (!(x0 == x1 && y0 == y1)) {
    xorPixel(buffer, x0, y0, colour);
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void xorOval(MapBuffer& buffer, mapview::ScreenPoint a, mapview::ScreenPoint b,
             std::uint32_t colour) {
  const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
  const double rx = std::abs(b.x - a.x) / 2.0, ry = std::abs(b.y - a.y) / 2.0;
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  std::int64_t px = 0, py = 0;
  // Thirty-seven points from 45° to 405° in 10° steps give 36 chords that close the ring at its
  // start; the casts round each point toward zero.
  for (int step = 0; step <= 36; ++step) {
    const double t = (step * 10 + 45) * kDegree;
    const auto x = static_cast<std::int64_t>(mx + rx * std::cos(t));
    const auto y = static_cast<std::int64_t>(my + ry * std::sin(t));
    if (step > 0) xorLine(buffer, px, py, x, y, colour);
    px = x, py = y;
  }
}

} // namespace

// Rounds the whole units above the low 8 bits half away from zero to a multiple of grid: value
// 3840 (15 units) with grid 10 gives 15+5=20, so 5120, and -15 goes to -20. The low 8 bits are
// dropped, and a grid of 0 or below leaves the value as it is.
std::int32_t snapToGridValue(std::int32_t value, int grid) {
  if (grid <= 0) return value;
  std::int64_t v = value >> 8;
  v += v > 0 ? grid / 2 : -(grid / 2);
  v = v / grid * grid;
  return wrap32(v * 256);
}

MouseTools::MouseTools(Application& app) : m_app(app) {}

mapview::MapFrame MouseTools::frame() const {
  const MapBuffer& buffer = m_app.mapBuffer();
  return mapview::MapFrame::of(m_app.view(), buffer.width, buffer.height);
}

// Template placement has no m_tool value of its own: while the Application has a placement pending
// and no other tool runs, the tool reads as TemplatePlacement.
MouseTool MouseTools::tool() const {
  if (m_tool == MouseTool::Idle && m_app.templatePlacement()) return MouseTool::TemplatePlacement;
  return m_tool;
}

std::optional<std::pair<mapview::ScreenPoint, mapview::ScreenPoint>> MouseTools::outline() const {
  if (!m_outlineShown) return std::nullopt;
  return std::pair{m_press, m_current};
}

// Snaps x and y but not z, and only when both snap and the view's snap-to-grid are set.
mapview::WorldPosition MouseTools::pointerToWorld(int px, int py, bool snap) const {
  mapview::WorldPosition w = frame().toWorld(px, py);
  const mapview::ViewState& view = m_app.view();
  if (snap && view.snapToGrid) {
    w.x = snapToGridValue(w.x, view.gridSize);
    w.y = snapToGridValue(w.y, view.gridSize);
  }
  return w;
}

// Returns the index of the visible item nearest the pointer among map tiles in tiler mode, or
// among the other items otherwise. Only squared distances under 131072 count, and the lower index
// wins a tie.
int MouseTools::hitTest(int px, int py) const {
  Application& app = m_app;
  const mapview::MapScene scene = app.mapScene();
  const mission::MissionDocument& doc = app.document();
  const mapview::MapFrame f = frame();
  const bool tiler = app.tilerMode();
  std::int64_t best = 131072;
  int found = -1;
  for (int i = 0; i < doc.itemCount(); ++i) {
    const mission::Item& item = doc.items[static_cast<std::size_t>(i)];
    if (item.isMapTile() != tiler) continue;
    if (!mapview::itemVisible(scene, doc, i)) continue;
    const mapview::ScreenPoint s = f.toScreen(mapview::mapPointOf(item.position));
    const std::int64_t dx = s.x - px, dy = s.y - py;
    // Far-away points are held at ±10^15: their squares would overflow.
    if (dx > 1000000 || dx < -1000000 || dy > 1000000 || dy < -1000000) continue;
    const std::int64_t d = dx * dx + dy * dy;
    if (d < best) best = d, found = i;
  }
  return found;
}

void MouseTools::bandSelect(int x1, int y1, int x2, int y2, bool add) {
  Page& page = m_app.currentPage();
  const mapview::MapScene scene = m_app.mapScene();
  const mission::MissionDocument& doc = *page.document;
  const mapview::MapFrame f = frame();
  const bool tiler = m_app.tilerMode();
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  const int count = doc.itemCount();
  // Membership by table, so that a band over every item stays linear.
  std::vector<bool> selected(static_cast<std::size_t>(count), false);
  // Indices past the document are dropped first so that the table lookups stay in range.
  std::erase_if(page.selection, [count](int i) { return i < 0 || i >= count; });
  for (int i : page.selection) selected[static_cast<std::size_t>(i)] = true;
  bool removed = false;
  for (int i = 0; i < count; ++i) {
    const mission::Item& item = doc.items[static_cast<std::size_t>(i)];
    if (item.isMapTile() != tiler) continue;
    // Items already in the wanted state are skipped before the screen and visibility tests.
    if (selected[static_cast<std::size_t>(i)] == add) continue;
    const mapview::ScreenPoint s = f.toScreen(mapview::mapPointOf(item.position));
    if (s.x < left || s.x > right || s.y < top || s.y > bottom) continue;
    if (!mapview::itemVisible(scene, doc, i)) continue;
    selected[static_cast<std::size_t>(i)] = add;
    // Added items are appended in index order; removals are made in one pass afterwards, keeping
    // the order of what stays.
    if (add)
      page.selection.push_back(i);
    else
      removed = true;
  }
  if (removed)
    std::erase_if(page.selection, [&](int i) { return !selected[static_cast<std::size_t>(i)]; });
  selectionChanged(m_app);
}

// Each call flips the pixels, so a second call with the same corners erases the outline; callers
// erase with the old corners before they change m_current.
void MouseTools::xorOutline() {
  MapBuffer& buffer = m_app.mapBuffer();
  if (!buffer.pixels) return;
  if (m_tool == MouseTool::AreaInsert) {
    xorRect(buffer, m_press, m_current, kAreaRectColour);
    xorOval(buffer, m_press, m_current, kAreaOvalColour);
  } else {
    xorRect(buffer, m_press, m_current, kBandColour);
  }
}

void MouseTools::clearPreview() {
  m_app.setDragPreview(std::nullopt);
  m_previewItems.clear();
}

void MouseTools::endTool() {
  m_tool = MouseTool::Idle;
  clearPreview();
}

// The offset is the pointer's world position minus the anchor, wrapped to 32 bits; Paste uses a
// zero anchor, so its offset is the pointer position itself.
void MouseTools::updatePreview(int px, int py, bool present) {
  const mapview::WorldPosition w = pointerToWorld(px, py);
  m_offset[0] = wrap32(std::int64_t{w.x} - m_anchor[0]);
  m_offset[1] = wrap32(std::int64_t{w.y} - m_anchor[1]);
  m_offset[2] = 0;
  mapview::DragPreview preview;
  switch (tool()) {
  case MouseTool::Move:
    m_previewItems = m_app.currentPage().selection;
    preview.document = m_app.currentPage().document.get();
    break;
  case MouseTool::Paste:
  case MouseTool::PasteRandomFacing:
    m_previewItems = m_app.editing().clipboardSelection;
    preview.document = &m_app.clipboard();
    if (tool() == MouseTool::PasteRandomFacing) preview.mode = mapview::DrawMode::RandomFacing;
    break;
  case MouseTool::TemplatePlacement:
    m_previewItems = spareSelection(m_app, m_app.placementTemplate());
    preview.document = &m_app.placementTemplate();
    break;
  // Idle and the band tools leave the preview untouched.
  default: return;
  }
  preview.items = m_previewItems;
  preview.dx = m_offset[0];
  preview.dy = m_offset[1];
  preview.dz = 0;
  m_app.setDragPreview(preview);
  // leftPress passes present as false, since it needs only the final offset.
  if (present) m_app.redraw();
}

// --- presses and releases ---

void MouseTools::leftDoubleClick(int px, int py, bool ctrl, bool shift) {
  // Decided before leftPress, which may start or finish a tool; only a plain click with no tool,
  // modifiers or insert mode opens the editor.
  const bool plainClick = !m_zoomDrag && tool() == MouseTool::Idle && !ctrl && !shift &&
                          m_app.view().insertMode == 0;
  leftPress(px, py, ctrl, shift);
  if (!plainClick) return;
  const int hit = hitTest(px, py);
  if (hit < 0) return;
  std::vector<int>& selected = m_app.currentPage().selection;
  // The press may have toggled the hit item off; removing it and adding it again leaves it
  // selected and last.
  selected.erase(std::remove(selected.begin(), selected.end(), hit), selected.end());
  selected.push_back(hit);
  selectionChanged(m_app);
  // Posted rather than run, so the editor opens after this mouse message has been handled.
  if (MainWindowHost* host = m_app.host()) host->postCommand(cmd::EditItemAttributes);
}

void MouseTools::leftPress(int px, int py, bool ctrl, bool shift) {
  if (m_zoomDrag) return;
  Application& app = m_app;
  switch (tool()) {
  case MouseTool::Idle: {
    if (ctrl && shift) return;
    const bool insertMode = app.view().insertMode != 0;
    if (ctrl || shift) {
      // Ctrl in insert mode draws an area, Shift a selecting band and Ctrl alone a deselecting
      // band; the outline first appears on the next move.
      m_tool = ctrl && insertMode ? MouseTool::AreaInsert
               : shift            ? MouseTool::BandSelect
                                  : MouseTool::BandDeselect;
      m_press = m_current = {px, py};
      m_captured = true;
      m_outlineShown = false;
      return;
    }
    if (insertMode) {
      // A plain press in insert mode hands its point to m_insert with the flag false; an area
      // release later passes true with the press and release points.
      if (m_insert) m_insert(px, py, false, px, py);
      return;
    }
    const int hit = hitTest(px, py);
    if (hit < 0) return; // a click on empty map keeps the selection
    selection::toggle(app.currentPage().selection, hit);
    selectionChanged(app);
    return;
  }
  case MouseTool::Move: {
    // Takes the final offset from this press and clears the preview before recordMove; the map is
    // redrawn here only when recordMove returns false.
    updatePreview(px, py, false);
    const std::int32_t dx = m_offset[0], dy = m_offset[1];
    endTool();
    if (!recordMove(app, dx, dy, 0, false)) app.redraw();
    return;
  }
  case MouseTool::Paste:
  case MouseTool::PasteRandomFacing: {
    // Read before endTool resets m_tool to Idle.
    const bool random = m_tool == MouseTool::PasteRandomFacing;
    const mapview::WorldPosition w = pointerToWorld(px, py);
    endTool();
    pasteDocument(app, app.clipboard(), app.editing().clipboardSelection, w.x, w.y, w.z, random,
                  app.editing().clipboardAbsolute);
    itemsChanged(app);
    return;
  }
  case MouseTool::TemplatePlacement: {
    const mapview::WorldPosition w = pointerToWorld(px, py);
    mission::MissionDocument& placement = app.placementTemplate();
    pasteDocument(app, placement, spareSelection(app, placement), w.x, w.y, w.z, false, false);
    // Ctrl held keeps placing.
    if (!ctrl) {
      app.stopTemplatePlacement();
      clearPreview();
    }
    itemsChanged(app);
    return;
  }
  case MouseTool::BandSelect:
  case MouseTool::BandDeselect:
  // These tools finish on the release, not on a press.
  case MouseTool::AreaInsert: return;
  }
}

void MouseTools::leftRelease(int px, int py) {
  const MouseTool t = m_tool;
  if (t != MouseTool::BandSelect && t != MouseTool::BandDeselect && t != MouseTool::AreaInsert)
    return;
  // The outline is erased before the selection or insert runs, so it does not stay in the buffer.
  if (m_outlineShown) xorOutline();
  m_outlineShown = false;
  const mapview::ScreenPoint press = m_press;
  m_tool = MouseTool::Idle;
  m_captured = false;
  if (t == MouseTool::AreaInsert) {
    // The buffer without the outline is shown before m_insert runs.
    if (MainWindowHost* host = m_app.host()) host->presentMap();
    if (m_insert)
      m_insert(static_cast<int>(press.x), static_cast<int>(press.y), true, px, py);
    return;
  }
  bandSelect(static_cast<int>(press.x), static_cast<int>(press.y), px, py,
             t == MouseTool::BandSelect);
}

void MouseTools::rightPress(int px, int py, bool ctrl, bool shift) {
  Application& app = m_app;
  mapview::ViewState& view = app.view();
  // Shift starts a zoom drag anchored at this x; px | 1 makes the anchor odd, hence never zero for
  // the division in mouseMove.
  if (shift && !m_zoomDrag) {
    m_zoomDrag = true;
    m_captured = true;
    m_zoomStartScale = view.scale;
    m_zoomStartX = px | 1;
    return;
  }
  if (ctrl && !shift && !m_zoomDrag) {
    const mapview::WorldPosition w = pointerToWorld(px, py);
    // World x and y carry 8 low bits below the camera's units, so only the whole units are kept; z
    // is taken as it is.
    view.cameraX = w.x >> 8;
    view.cameraY = w.y >> 8;
    view.cameraZ = w.z;
    app.redraw();
    if (MainWindowHost* host = app.host()) host->repaintPanels();
    return;
  }
  if (tool() == MouseTool::Idle) {
    Page& page = app.currentPage();
    const int focus = selection::focus(page.selection);
    // The item menu opens only for a focus item inside the document, and the pointer's screen
    // offset from that item is kept for a later startMove, clamped to ±10^6 pixels.
    const bool itemMenu = focus >= 0 && focus < page.document->itemCount();
    if (itemMenu) {
      const mission::Item& item = page.document->items[static_cast<std::size_t>(focus)];
      const mapview::ScreenPoint s = frame().toScreen(mapview::mapPointOf(item.position));
      m_grabX = static_cast<int>(std::clamp<std::int64_t>(s.x - px, -1000000, 1000000));
      m_grabY = static_cast<int>(std::clamp<std::int64_t>(s.y - py, -1000000, 1000000));
    }
    if (MainWindowHost* host = app.host()) host->openContextMenu(itemMenu, px, py);
    return;
  }
  // A right press while a tool runs cancels it.
  cancel();
}

void MouseTools::rightRelease(int, int) {
  if (!m_zoomDrag) return;
  m_zoomDrag = false;
  m_captured = false;
  m_app.redraw();
  if (MainWindowHost* host = m_app.host()) host->repaintPanels();
}

void MouseTools::middlePress(bool ctrl, bool shift) {
  if (m_zoomDrag || ctrl || shift) return;
  // Runs the Insert Mode command at once, as the menu entry would.
  Dispatcher(m_app).dispatch(cmd::InsertMode);
}

void MouseTools::mouseMove(int px, int py, bool moreQueued) {
  Application& app = m_app;
  if (m_zoomDrag) {
    // The scale follows the ratio of x to the start x: start scale 1.0, start x 101 and x 202 give
    // 2.0; an x outside 2..1024 or a scale under kMinScale leaves the scale unchanged.
    if (px >= 2 && px <= 1024) {
      const float scale = m_zoomStartScale * static_cast<float>(px) / static_cast<float>(m_zoomStartX);
      if (scale >= mapview::kMinScale) app.view().scale = scale;
    }
    // The redraw waits while more moves are queued.
    if (!moreQueued) app.redraw();
    return;
  }
  switch (m_tool) {
  case MouseTool::BandSelect:
  case MouseTool::BandDeselect:
  case MouseTool::AreaInsert:
    // Erases the old outline, moves the corner and draws the new one.
    if (m_outlineShown) xorOutline();
    m_current = {px, py};
    xorOutline();
    m_outlineShown = true;
    if (MainWindowHost* host = app.host()) host->presentMap();
    return;
  default: break;
  }
  if (tool() != MouseTool::Idle) updatePreview(px, py, !moreQueued);
}

void MouseTools::wheel(int delta) {
  // Only the sign of the step count matters: a delta of 240 zooms in by 1.1 once, and a delta
  // under 120 in size zooms nothing but still redraws.
  const int steps = delta / 120;
  mapview::ViewState& view = m_app.view();
  if (steps != 0) {
    const float scale = view.scale * (steps > 0 ? 1.1f : 0.9f);
    if (scale >= mapview::kMinScale && scale < mapview::kMaxScale) view.scale = scale;
  }
  m_app.redraw();
  if (MainWindowHost* host = m_app.host()) host->repaintPanels();
}

// --- tool starts ---

void MouseTools::startMove(bool atFocus) {
  Page& page = m_app.currentPage();
  const int focus = selection::focus(page.selection);
  if (focus < 0 || focus >= page.document->itemCount()) return;
  if (tool() != MouseTool::Idle || m_zoomDrag) return;
  // Without a grab offset the anchor is the focus item's own position; otherwise the pixel offset
  // is turned into world units through 256 / scale.
  if (atFocus || m_app.view().snapToGrid) m_grabX = m_grabY = 0;
  const mission::Item& item = page.document->items[static_cast<std::size_t>(focus)];
  const double scale = frame().scale;
  m_anchor[0] = wrap32(std::int64_t{item.position[0]} -
                       static_cast<std::int64_t>(m_grabX * 256.0 / scale));
  m_anchor[1] = wrap32(std::int64_t{item.position[1]} +
                       static_cast<std::int64_t>(m_grabY * 256.0 / scale));
  m_anchor[2] = 0;
  m_offset[0] = m_offset[1] = m_offset[2] = 0;
  m_tool = MouseTool::Move;
  m_previewItems = page.selection;
  mapview::DragPreview preview;
  preview.document = page.document.get();
  preview.items = m_previewItems;
  m_app.setDragPreview(preview);
  m_app.redraw();
}

void MouseTools::startPaste(bool randomFacing) {
  mission::MissionDocument& clip = m_app.clipboard();
  std::vector<int>& items = m_app.editing().clipboardSelection;
  // Clipboard indices past the clipboard document are dropped before the empty check.
  std::erase_if(items, [&](int i) { return i < 0 || i >= clip.itemCount(); });
  if (items.empty()) return;
  if (tool() != MouseTool::Idle || m_zoomDrag) return;
  // The page is marked modified as soon as a paste starts.
  m_app.currentPage().modified = true;
  // A zero anchor makes every later offset the pointer's world position.
  m_anchor[0] = m_anchor[1] = m_anchor[2] = 0;
  m_offset[0] = m_offset[1] = m_offset[2] = 0;
  if (randomFacing)
    for (int i : items)
      clip.items[static_cast<std::size_t>(i)].facing[1] = m_app.editing().rand15() % 360;
  m_tool = randomFacing ? MouseTool::PasteRandomFacing : MouseTool::Paste;
  m_previewItems = items;
  mapview::DragPreview preview;
  preview.document = &clip;
  preview.items = m_previewItems;
  if (randomFacing) preview.mode = mapview::DrawMode::RandomFacing;
  m_app.setDragPreview(preview);
  m_app.redraw();
}

void MouseTools::cancel() {
  // Erases any outline, ends the tool and any zoom drag, stops template placement and clears the
  // preview before redrawing.
  if (m_outlineShown) xorOutline();
  m_outlineShown = false;
  m_tool = MouseTool::Idle;
  m_zoomDrag = false;
  m_captured = false;
  m_app.stopTemplatePlacement();
  clearPreview();
  m_app.redraw();
}

} // namespace kav::shell
