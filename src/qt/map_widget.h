#pragma once
// The map window ("PageWindow"): shows the core's 32-bit map buffer as it is
// (a QImage over the core's pixels, no copy per frame), writes the tool-mode
// texts over it, and keeps the buffer the size of the window.

#include <QPoint>
#include <QWidget>
#include <optional>

namespace kav::shell {
class Application;
}

namespace kav::qt {

class MapWidget : public QWidget {
  Q_OBJECT
 public:
  MapWidget(shell::Application& app, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // The mouse tools (shell/mouse_tools.h) get every press, release, double
  // click and wheel turn with the modifiers held.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  shell::Application& m_app;
  std::optional<QPoint> m_pointer; // the mouse pointer over the map
  // The distances of the right and bottom edges to the parent's, kept when the
  // parent (the main window's client area) changes size.
  std::optional<QSize> m_margins;
};

} // namespace kav::qt
