#include "qt/map_widget.h"

#include <QImage>
#include <QPainter>

#include "shell/application.h"

namespace kav::qt {

MapWidget::MapWidget(const shell::MapBuffer& buffer, QWidget* parent)
    : QWidget(parent), m_buffer(buffer) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("PageWindow"));
}

void MapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_buffer.pixels) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // 0x00RRGGBB words are exactly Qt's RGB32; no copy is made.
  QImage image(reinterpret_cast<const uchar*>(m_buffer.pixels.get()), m_buffer.width,
               m_buffer.height, m_buffer.pitch(), QImage::Format_RGB32);
  painter.drawImage(0, 0, image);
}

} // namespace kav::qt
