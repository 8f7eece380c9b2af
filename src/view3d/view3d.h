#pragma once
// The 3D view at work: opening and closing over the current page (the item set
// and its focus item), the frame buffer of the view's window, and the view's
// keys and mouse. Edits go through ViewEdits, the same recorded operations the
// map uses; the window and the page come through View3DHost.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "view3d/renderer3d.h"
#include "view3d/view3d_state.h"

namespace kav::view3d {

// What the view needs of the editor: the current page and the window.
class View3DHost {
 public:
  virtual ~View3DHost() = default;
  virtual mission::MissionDocument* document() = 0;
  // The current page's selection (item indexes, focus item last).
  virtual std::vector<int>* selection() = 0;
  virtual const gamedata::Terrain* terrain() = 0;
  virtual const mission::ItemCatalog* catalog() = 0;
  // The models; asked again at every opening (the pages may have loaded some).
  virtual const ModelSource3D* models(bool opening) = 0;
  virtual bool collisionModelsShown() = 0; // the map's "COLLISION_MODELS" display
  virtual bool mapWaterShown() = 0;        // the map's water view flag
  // Shows the view's window over the map (hiding the map window), or hides
  // it again; false when the window could not be made.
  virtual bool showWindow(bool shown) = 0;
  // The view's picture (pixels()) changed: show it.
  virtual void present() = 0;
  // Solid mode was switched (the "Solid 3D" button follows it).
  virtual void solidModeChanged(bool on) = 0;
};

// The main window's commands the view's keys send.
enum class ViewCommand { Attributes, Undo, Redo, SnapToTerrain, SnapToWater };

// The edits the view's keys make, as recorded operations of the page's
// history (moves, turns, pitches and rolls of the page's selection), and the
// main window's commands it sends (attributes, undo, redo, snapping).
class ViewEdits {
 public:
  virtual ~ViewEdits() = default;
  // dx, dy, dz in 16.16 metres; a keyboard move of the selection.
  virtual void move(std::int32_t dx, std::int32_t dy, std::int32_t dz) = 0;
  virtual void turn(int degrees) = 0;  // heading
  virtual void pitch(int degrees) = 0;
  virtual void roll(int degrees) = 0;
  virtual void command(ViewCommand which) = 0;
  virtual void launchGame() = 0;
};

enum class MouseButton { None, Left, Right };

class View3D {
 public:
  View3D(View3DHost& host, ViewEdits& edits) : m_host(host), m_edits(edits) {}

  bool isOpen() const { return m_open; }
  // Opens the view over the current page: the selection without its rulers
  // and map tiles becomes the item set, its last item the focus and the only
  // selected item. False (with a message) when the window could not be made.
  bool open();
  // Closes the view: with group mode off the item set becomes the selection
  // again (the focus item last).
  void close();
  // Command 32778: open when closed, else close.
  void toggle() { m_open ? close() : (void)open(); }
  // The "Solid 3D" button: switches solid mode to `on`; checking it while the
  // view is closed opens the view.
  void setSolid(bool on);

  // The window's client size; the buffer follows it (height at least 1).
  void resize(int width, int height);
  // Draws a frame into the buffer and presents it (nothing while closed).
  void redraw();

  // A key message while the view shows; false while it is closed (the main
  // window's key table handles the key then).
  bool key(int vk, bool down, bool ctrl, bool shift);
  // Mouse messages in window pixels; dx and dy are measured from the previous
  // message. Outside the window they are ignored.
  void mousePress(MouseButton button, int x, int y, bool ctrl, bool shift);
  void mouseRelease(MouseButton button, int x, int y, bool ctrl, bool shift);
  void mouseMove(int x, int y, bool ctrl, bool shift);
  void mouseWheel(int steps);

  const ViewSettings3D& settings() const { return m_settings; }
  ViewSettings3D& settings() { return m_settings; }
  const std::vector<int>& itemSet() const { return m_itemSet; }
  int focus() const { return m_focus; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::uint32_t* pixels() const { return m_pixels.data(); }
  std::string statusText() const { return view3d::statusText(m_settings.solid); }
  const FrameStats& lastFrame() const { return m_stats; }
  // The picture as the view would draw it now (also while closed: tests).
  Scene3D scene();

 private:
  bool handleKey(int vk, bool ctrl, bool shift);
  bool solidKey(int vk, bool shift);
  bool arrowKey(int vk, bool ctrl, bool shift);
  void moveSelection(std::int32_t dx, std::int32_t dy, std::int32_t dz);
  void setFocus(int position);
  void stepFocus(int direction);
  void reduceSelection();
  void zoomBy(float factor);
  std::int64_t focusHeight();
  void setSolidMode(bool on);
  void recentre(int x, int y);
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

  View3DHost& m_host;
  ViewEdits& m_edits;
  ViewSettings3D m_settings;
  bool m_open = false;
  std::vector<int> m_itemSet;
  int m_focus = -1; // item index, -1 none
  std::array<bool, 256> m_held{};
  int m_width = 1, m_height = 1;
  std::vector<std::uint32_t> m_pixels = std::vector<std::uint32_t>(1);
  Frame3D m_frame;
  FrameStats m_stats;
  // The mouse: the buttons held, the last position, where the left press was.
  bool m_left = false, m_right = false;
  int m_lastX = 0, m_lastY = 0, m_pressX = 0, m_pressY = 0;
  bool m_leftMoved = false;
  bool m_inKey = false, m_redrawPending = false;
};

} // namespace kav::view3d
