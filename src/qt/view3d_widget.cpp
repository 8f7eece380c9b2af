/*
 * Shows a View3D in a Qt widget: it paints the view's pixel buffer with its status line, forwards
 * mouse and wheel input to the view, and keeps the view's size equal to its own. It filters its
 * parent's events so that, once margins are known, a resize of the parent resizes the widget to
 * keep fixed distances to the parent's right and bottom edges. The margins come from anchor or,
 * failing that, from the first resize inside a parent.
 */
#include "qt/view3d_widget.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include "view3d/view3d.h"

namespace kav::qt {
namespace {

// Middle and other buttons map to None.
view3d::MouseButton buttonOf(Qt::MouseButton b) {
  if (b == Qt::LeftButton) return view3d::MouseButton::Left;
  if (b == Qt::RightButton) return view3d::MouseButton::Right;
  return view3d::MouseButton::None;
}

} // namespace

View3DWidget::View3DWidget(view3d::View3D& view, QWidget* parent) : QWidget(parent), m_view(view) {
  setObjectName(QStringLiteral("view3D"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  // The main window keeps the keyboard: its key handler routes keys here.
  setFocusPolicy(Qt::NoFocus);
  // The filter on the parent lets eventFilter follow the parent's resizes.
  if (parent) parent->installEventFilter(this);
}

void View3DWidget::syncSize() {
  m_view.resize(width(), height());
}

void View3DWidget::anchor(int right, int bottom, QSize client) {
  // For example a client of 800x600 with right 789 and bottom 579 gives margins of 11x21.
  m_margins = QSize(client.width() - right, client.height() - bottom);
}

void View3DWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Filled black first because the widget is opaque and the view's image may be smaller than it.
  painter.fillRect(rect(), Qt::black);
  const int w = m_view.width(), h = m_view.height();
  // 0x00RRGGBB words are exactly Qt's RGB32.
  const QImage image(reinterpret_cast<const uchar*>(m_view.pixels()), w, h, w * 4,
                     QImage::Format_RGB32);
  painter.drawImage(0, 0, image);
  // The status line: black one pixel down and right, then white.
  const QString text = QString::fromStdString(m_view.statusText());
  const int ascent = painter.fontMetrics().ascent();
  painter.setPen(Qt::black);
  painter.drawText(7, 5 + ascent, text);
  painter.setPen(Qt::white);
  painter.drawText(6, 4 + ascent, text);
}

void View3DWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_view.resize(width(), height());
  // Records margins from the current geometry only if none were set, so later resizes keep the
  // first ones; geometry().right() is x plus width minus one.
  if (parentWidget() && !m_margins)
    m_margins = QSize(parentWidget()->width() - geometry().right(),
                      parentWidget()->height() - geometry().bottom());
}

void View3DWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_view.resize(width(), height());
}

bool View3DWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && m_margins) {
    // The view keeps its distance to the client area's right and bottom edges.
    const QSize parent = parentWidget()->size();
    // For example a parent 800 wide, a margin width of 11 and x 10 give w = 800 - 11 - 10 + 1 =
    // 780, so the right edge sits at 789, 11 from the parent's width. The size never drops below
    // 1.
    const int w = std::max(1, parent.width() - m_margins->width() - x() + 1);
    const int h = std::max(1, parent.height() - m_margins->height() - y() + 1);
    const QSize margins = *m_margins;
    resize(w, h);
    // Restores the margins read before the resize.
    m_margins = margins;
  }
  return QWidget::eventFilter(watched, event);
}

void View3DWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const auto mods = event->modifiers();
  m_view.mousePress(buttonOf(event->button()), p.x(), p.y(), mods.testFlag(Qt::ControlModifier),
                    mods.testFlag(Qt::ShiftModifier));
}

void View3DWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const auto mods = event->modifiers();
  m_view.mouseRelease(buttonOf(event->button()), p.x(), p.y(), mods.testFlag(Qt::ControlModifier),
                      mods.testFlag(Qt::ShiftModifier));
}

void View3DWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const auto mods = event->modifiers();
  m_view.mouseMove(p.x(), p.y(), mods.testFlag(Qt::ControlModifier),
                   mods.testFlag(Qt::ShiftModifier));
}

void View3DWidget::wheelEvent(QWheelEvent* event) {
  // Adds up the angle delta so a wheel sending less than 120 per event still yields whole steps:
  // three events of 40 give one step. The remainder carries over; -130 gives -1 step and keeps
  // -10.
  m_wheel += event->angleDelta().y();
  const int steps = m_wheel / 120;
  m_wheel -= steps * 120;
  if (steps != 0) m_view.mouseWheel(steps);
}

} // namespace kav::qt
