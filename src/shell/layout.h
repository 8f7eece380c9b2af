#pragma once
// Window geometry of the shell: everything is a multiple of the layout unit, the
// character width and line height of the system's fixed-pitch font.

namespace kav::shell {

struct LayoutUnit {
  int charWidth = 8;   // W
  int lineHeight = 16; // H: font height plus external leading
};

// Inclusive corners, in main-window client coordinates.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0, height = 0;
};

struct PanelLayout {
  Rect map;            // map window ("PageWindow")
  Rect centerInfo;     // centre information panel
  Rect leftTabs;       // the left tab panel
  int tileListStretch; // the per-page map-tile lists grow upwards by this much
  Rect itemInfo;       // item information panel
  Rect view3d;         // the 3D view, over the map area
};

// The panel rectangles for a client area of right R and bottom B.
PanelLayout computePanelLayout(int clientRight, int clientBottom, LayoutUnit unit);

// The map bitmap's width for a map window w pixels wide: w + 16 cut down to a
// multiple of 16 (always wider than the window).
inline int mapBufferWidth(int windowWidth) {
  return (windowWidth + 16) / 16 * 16;
}

} // namespace kav::shell
