#pragma once
// The map window ("PageWindow"): shows the core's 32-bit map buffer as it is.

#include <QWidget>

namespace kav::shell {
struct MapBuffer;
}

namespace kav::qt {

class MapWidget : public QWidget {
  Q_OBJECT
 public:
  MapWidget(const shell::MapBuffer& buffer, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const shell::MapBuffer& m_buffer;
};

} // namespace kav::qt
