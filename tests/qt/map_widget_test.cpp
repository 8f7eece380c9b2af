// The map window on screen: it shows the core's buffer as it is, writes the
// tool-mode texts over it, and grows with the main window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "qt/main_window.h"
#include "shell/application.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::qt {
namespace {

QWidget* mapWindow(MainWindow& window) {
  return window.findChild<QWidget*>(QStringLiteral("PageWindow"));
}

TEST(MapWidget, ShowsTheBufferModeTextsAndFollowsTheWindow) {
  test::Sandbox sandbox;
  sandbox.enter();
  test::FakePlatform fake;
  shell::Application app;
  MainWindow window(app);
  ASSERT_TRUE(app.startup("", window));
  QWidget* map = mapWindow(window);
  ASSERT_NE(map, nullptr);
  // Room for the panels and a map beside them, whatever the test screen is.
  window.resize(1400, 900);
  QApplication::processEvents();
  ASSERT_GT(map->width(), 200);

  // What the widget shows is the buffer, pixel for pixel.
  const QImage shown = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const mapview::RenderTarget& target = app.mapTarget();
  ASSERT_GE(target.width(), shown.width());
  for (int y = 0; y < shown.height(); y += 7)
    for (int x = 0; x < shown.width(); x += 5)
      ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, target.pixel(x, y) & 0xFFFFFFu) << x << "," << y;

  // Insert mode writes its name at the top right, black on white.
  auto textPixels = [&] {
    const QImage image = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int white = 0;
    for (int y = 10; y < 30; ++y)
      for (int x = image.width() - 120; x < image.width() - 10; ++x)
        white += (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    return white;
  };
  EXPECT_EQ(textPixels(), 0);
  app.view().insertMode = 1;
  app.redraw();
  EXPECT_GT(textPixels(), 50);
  app.view().insertMode = 0;

  // A larger main window: the map window keeps its margins and the buffer
  // follows it.
  const QSize before = map->size();
  window.resize(window.width() + 200, window.height() + 100);
  QApplication::processEvents();
  EXPECT_EQ(map->width(), before.width() + 200);
  EXPECT_EQ(map->height(), before.height() + 100);
  EXPECT_EQ(app.mapBuffer().width, (map->width() + 16) / 16 * 16);
  EXPECT_EQ(app.mapBuffer().height, map->height());
  EXPECT_EQ(app.mapTarget().width(), app.mapBuffer().width);
  app.shutdown();
}

} // namespace
} // namespace kav::qt
