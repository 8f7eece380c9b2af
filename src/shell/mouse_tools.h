#pragma once
// The map window's mouse tools as a state machine without any toolkit: the
// front end feeds presses, releases, moves, double clicks and the wheel with
// window-pixel positions and the modifiers held; the tools change the
// selection, record edits, paste, insert, zoom and centre, and draw their
// outlines and previews into the map buffer.
//
// One tool is active at a time (idle, band select, band deselect, area
// insert, move, paste, paste with random facing, template placement); the
// zoom drag is kept beside it and starts only while it is idle.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "mapview/map_frame.h"
#include "mapview/map_scene.h"

namespace kav::shell {

class Application;

enum class MouseTool { Idle, BandSelect, BandDeselect, AreaInsert, Move, Paste, PasteRandomFacing, TemplatePlacement };

// Where the insert mode sends a click (area false) or a Ctrl-drag (area
// true, from the press point to the release point), in window pixels.
using InsertHandler = std::function<void(int px, int py, bool area, int rx, int ry)>;

class MouseTools {
 public:
  explicit MouseTools(Application& app);

  // --- what the map window feeds ---
  void leftPress(int px, int py, bool ctrl, bool shift);
  // A double click is a second press at the same point; when it lands on an
  // item with no tool, modifier or insert mode in play, that item ends up
  // selected as the focus (the two presses would have toggled it off again)
  // and its attributes open (command 170, posted).
  void leftDoubleClick(int px, int py, bool ctrl, bool shift);
  void leftRelease(int px, int py);
  void rightPress(int px, int py, bool ctrl, bool shift);
  void rightRelease(int px, int py);
  void middlePress(bool ctrl, bool shift);
  // `moreQueued`: further moves are waiting, so the preview and zoom redraws
  // wait for the last of them.
  void mouseMove(int px, int py, bool moreQueued = false);
  void wheel(int delta);

  // --- tool starts (the commands 184, 161, 120; the Tile Tool's pick) ---
  // Move (184); `atFocus` (key M) anchors the move exactly at the focus item.
  void startMove(bool atFocus);
  // Paste (161) or paste with random facing (120).
  void startPaste(bool randomFacing);
  // Ends any tool and the zoom drag and redraws.
  void cancel();

  // --- state ---
  // The active tool (template placement while the Tile Tool's pick holds).
  MouseTool tool() const;
  bool zoomDragging() const { return m_zoomDrag; }
  // True from the press to the release of a band, area insert or zoom drag.
  bool mouseCaptured() const { return m_captured; }
  // The band or area outline on screen: press point and current point.
  std::optional<std::pair<mapview::ScreenPoint, mapview::ScreenPoint>> outline() const;
  // The grab offset recorded when the item context menu opened.
  std::pair<int, int> grabOffset() const { return {m_grabX, m_grabY}; }

  // --- the operations behind them ---
  // Pointer to world: the screen-to-world transform, snapped to the grid when
  // snapping is on (x and y only).
  mapview::WorldPosition pointerToWorld(int px, int py, bool snap = true) const;
  // The nearest item the pointer hits (visible; map tiles only in Tiler mode,
  // never otherwise), or -1.
  int hitTest(int px, int py) const;
  // Adds (or removes) every visible item whose screen point lies in the
  // rectangle, edges included, in item order.
  void bandSelect(int x1, int y1, int x2, int y2, bool add);

  void setInsertHandler(InsertHandler handler) { m_insert = std::move(handler); }

 private:
  mapview::MapFrame frame() const;
  void xorOutline(); // draws (or erases) the outline last drawn
  void updatePreview(int px, int py, bool present);
  void clearPreview();
  void endTool();

  Application& m_app;
  MouseTool m_tool = MouseTool::Idle;
  bool m_zoomDrag = false;
  bool m_captured = false;
  mapview::ScreenPoint m_press{}, m_current{};
  bool m_outlineShown = false;
  std::int32_t m_anchor[3] = {};
  std::int32_t m_offset[3] = {};
  int m_grabX = 0, m_grabY = 0;
  float m_zoomStartScale = 0.0f;
  int m_zoomStartX = 1;
  std::vector<int> m_previewItems;
  InsertHandler m_insert;
};

// Snaps a world coordinate to the grid (`grid` in map units): the nearest
// multiple, halves away from zero.
std::int32_t snapToGridValue(std::int32_t v, int grid);

} // namespace kav::shell
