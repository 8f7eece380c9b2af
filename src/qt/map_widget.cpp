/*
 * The map window paints the application's map buffer, writes the tool-mode texts over it and hands
 * every mouse event to the mouse tools. Its size follows the parent: resizeEvent records the gaps
 * to the parent's right and bottom edges and resizes the core buffer, then the event filter on the
 * parent reapplies those gaps whenever the parent resizes. No gaps are known until the widget's
 * own first resize event, so until then a parent resize leaves the map alone. Repaints are asked
 * for after each mouse press, release, double click and wheel turn, and after moves only in
 * depth-pixel mode.
 */
#include "qt/map_widget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include "mapview/mode_texts.h"
#include "shell/application.h"
#include "shell/mouse_tools.h"

namespace kav::qt {

// Mouse tracking makes moves arrive with no button held, so m_pointer and the mouse tools follow a
// hovering pointer; the filter on the parent is what lets the map follow the client area's size.
MapWidget::MapWidget(shell::Application& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("PageWindow"));
  setMouseTracking(true);
  if (parent) parent->installEventFilter(this);
}

void MapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const shell::MapBuffer& buffer = m_app.mapBuffer();
  // No buffer yet (the core has not made one): the window is just black.
  if (!buffer.pixels) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // 0x00RRGGBB words are exactly Qt's RGB32; the image only points at them.
  const QImage image(reinterpret_cast<const uchar*>(buffer.pixels.get()), buffer.width,
                     buffer.height, buffer.pitch(), QImage::Format_RGB32);
  painter.drawImage(0, 0, image);
  // A buffer shorter than the window leaves the strip below it black rather than stale.
  if (buffer.height < height())
    painter.fillRect(0, buffer.height, width(), height() - buffer.height, Qt::black);

  // The tool modes, right-aligned, black on white as the window system writes
  // text by default.
  std::optional<mapview::GridCell> cell;
  // The height-grid cell is looked up only while the pointer is over the map; after leaveEvent the
  // mode texts get no cell.
  if (m_pointer) {
    const auto frame = mapview::MapFrame::of(m_app.view(), buffer.width, buffer.height);
    const mapview::WorldPosition at = frame.toWorld(m_pointer->x(), m_pointer->y());
    cell = mapview::heightGridCell(m_app.terrain(), at.x, at.y);
  }
  const QFontMetrics metrics(font());
  for (const mapview::ModeText& t : mapview::modeTexts(m_app.view(), cell)) {
    const QString text = QString::fromStdString(t.text);
    const int w = metrics.horizontalAdvance(text);
    // t.right is the gap to the window's right edge, so the box ends there and grows leftward with
    // the text's width.
    const QRect box(width() - t.right - w, t.top, w, metrics.height());
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text);
  }
}

void MapWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The buffer is only resized once it exists, so resize events before the core creates it do not
  // make one.
  if (m_app.mapBuffer().pixels) m_app.resizeMapBuffer({width(), height()});
  // geometry().right() is x + width - 1, so a 700-wide map at x 10 in an 800-wide parent stores a
  // right gap of 91.
  if (parentWidget())
    m_margins = QSize(parentWidget()->width() - geometry().right(),
                      parentWidget()->height() - geometry().bottom());
}

bool MapWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && m_margins) {
    // The map window keeps its distance to the client area's right and bottom
    // edges, so the map grows and shrinks with the main window.
    const QSize parent = parentWidget()->size();
    // The inverse of the gaps stored in resizeEvent: with gap 91, x 10 and the parent grown to
    // 900, the width becomes 900 - 91 - 10 + 1 = 800; never less than 1.
    const int w = std::max(1, parent.width() - m_margins->width() - x() + 1);
    const int h = std::max(1, parent.height() - m_margins->height() - y() + 1);
    // The resize can deliver this widget's own resize event, which recomputes m_margins, so the
    // stored gaps are saved and put back to keep them fixed.
    const QSize margins = *m_margins;
    resize(w, h);
    m_margins = margins;
  }
  return QWidget::eventFilter(watched, event);
}

void MapWidget::mouseMoveEvent(QMouseEvent* event) {
  m_pointer = event->position().toPoint();
  // Every move reaches the mouse tools in widget coordinates, whether or not a button is held.
  m_app.mouseTools().mouseMove(m_pointer->x(), m_pointer->y());
  // The depth-pixel read-out follows the pointer.
  if (m_app.view().depthPixelMode) update();
  QWidget::mouseMoveEvent(event);
}

void MapWidget::leaveEvent(QEvent* event) {
  // Without a pointer no cell is looked up; the window is not repainted here.
  m_pointer.reset();
  QWidget::leaveEvent(event);
}

} // namespace kav::qt

namespace kav::qt {

void MapWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  shell::MouseTools& tools = m_app.mouseTools();
  switch (event->button()) {
  case Qt::LeftButton: tools.leftPress(p.x(), p.y(), ctrl, shift); break;
  case Qt::RightButton: tools.rightPress(p.x(), p.y(), ctrl, shift); break;
  // The middle button gets no position, only the modifiers.
  case Qt::MiddleButton: tools.middlePress(ctrl, shift); break;
  default: break;
  }
  // Repaints even for buttons the switch ignores.
  update();
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  shell::MouseTools& tools = m_app.mouseTools();
  if (event->button() == Qt::LeftButton) tools.leftRelease(p.x(), p.y());
  if (event->button() == Qt::RightButton) tools.rightRelease(p.x(), p.y());
  update();
}

void MapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only the left button has a double-click action; any other button's second click counts as one
  // more press.
  if (event->button() != Qt::LeftButton) return mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  m_app.mouseTools().leftDoubleClick(p.x(), p.y(), event->modifiers() & Qt::ControlModifier,
                                     event->modifiers() & Qt::ShiftModifier);
  update();
}

void MapWidget::wheelEvent(QWheelEvent* event) {
  // The raw vertical angle delta is passed on, not a notch count.
  m_app.mouseTools().wheel(event->angleDelta().y());
  update();
}

} // namespace kav::qt
