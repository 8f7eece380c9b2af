#pragma once
// The 3D view's window ("view3D"): shows the core's frame buffer, writes the
// view's status line over it, passes the mouse to the view and keeps the
// buffer the size of the window (which follows the main window's size).

#include <QWidget>
#include <optional>

namespace kav::view3d {
class View3D;
}

namespace kav::qt {

class View3DWidget : public QWidget {
  Q_OBJECT
 public:
  View3DWidget(view3d::View3D& view, QWidget* parent);
  // Gives the view the window's size (resize events of a hidden window may
  // wait until it shows).
  void syncSize();
  // Keeps the window at the distances from the client area's right and
  // bottom edges that `right` and `bottom` (inclusive) have in a client area
  // of `client`: the window is created hidden, before the main window has
  // its final size, so its own resize events cannot tell these distances.
  void anchor(int right, int bottom, QSize client);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  view3d::View3D& m_view;
  std::optional<QSize> m_margins;
  int m_wheel = 0; // wheel distance not yet turned into steps
};

} // namespace kav::qt
