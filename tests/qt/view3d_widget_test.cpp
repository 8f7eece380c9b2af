// The 3D view's window on screen: key D shows it in place of the map window,
// it shows the view's buffer with the status line over it, follows the main
// window's size, turns with a Ctrl+right drag, and the "Solid 3D" button and
// the keyboard keep solid mode and the button in step.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <filesystem>

#include "qt/main_window.h"
#include "shell/application.h"
#include "shell/view3d_shell.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::qt {
namespace {

void keyClick(QWidget* window, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &release);
}

void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
           Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::ControlModifier);
  QApplication::sendEvent(widget, &event);
}

TEST(View3DWidget, ShowsTheViewInPlaceOfTheMap) {
  // The sample game's texts size the controls, and with them the layout unit
  // the view's place is measured in.
  const std::filesystem::path game = test::sampleGameDir();
  if (game.empty()) GTEST_SKIP() << "no sample game";
  test::Sandbox sandbox;
  sandbox.enter();
  std::filesystem::current_path(game);
  test::FakePlatform fake;
  shell::Application app;
  MainWindow window(app);
  ASSERT_TRUE(app.startup("", window));
  window.resize(1400, 900);
  window.show();
  QApplication::processEvents();
  QWidget* map = window.findChild<QWidget*>(QStringLiteral("PageWindow"));
  QWidget* view3d = window.findChild<QWidget*>(QStringLiteral("view3D"));
  ASSERT_NE(map, nullptr);
  ASSERT_NE(view3d, nullptr);
  EXPECT_FALSE(view3d->isVisible());

  keyClick(&window, Qt::Key_D);
  QApplication::processEvents();
  view3d::View3D& view = app.view3D()->view();
  ASSERT_TRUE(view.isOpen());
  EXPECT_TRUE(view3d->isVisible());
  EXPECT_FALSE(map->isVisible());
  EXPECT_EQ(view.width(), view3d->width());
  EXPECT_EQ(view.height(), view3d->height());

  // The picture is the buffer, with the status line at the top left.
  const QImage shown = view3d->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 40; y < shown.height(); y += 9)
    for (int x = 0; x < shown.width(); x += 7)
      ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, view.pixels()[y * view.width() + x] & 0xFFFFFFu)
          << x << "," << y;
  // Antialiased text has few pure white pixels: count the light ones that the
  // buffer does not have.
  const auto light = [](unsigned rgb) {
    return qRed(rgb) >= 0xC0 && qGreen(rgb) >= 0xC0 && qBlue(rgb) >= 0xC0;
  };
  int written = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 150; ++x)
      written += light(shown.pixel(x, y)) && !light(view.pixels()[y * view.width() + x]);
  EXPECT_GT(written, 30) << view.statusText();

  // A larger main window: the view grows with it.
  const QSize before = view3d->size();
  window.resize(window.width() + 100, window.height() + 50);
  QApplication::processEvents();
  EXPECT_EQ(view3d->width(), before.width() + 100);
  EXPECT_EQ(view.height(), before.height() + 50);

  // Ctrl + right drag turns the view.
  const int heading = view.settings().camera.heading;
  mouse(view3d, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
  mouse(view3d, QEvent::MouseMove, {140, 100}, Qt::NoButton, Qt::RightButton);
  mouse(view3d, QEvent::MouseButtonRelease, {140, 100}, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view.settings().camera.heading, (heading + 10) % 360);

  // V switches solid mode; the button follows. The button switches it back.
  auto* solid = window.findChild<QAbstractButton*>(QString::number(shell::kSolid3DControl));
  ASSERT_NE(solid, nullptr);
  keyClick(&window, Qt::Key_V);
  EXPECT_TRUE(view.settings().solid.on);
  EXPECT_TRUE(solid->isChecked());
  solid->click();
  EXPECT_FALSE(view.settings().solid.on);
  EXPECT_FALSE(solid->isChecked());

  // Escape closes the view and the map comes back.
  keyClick(&window, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(view.isOpen());
  EXPECT_FALSE(view3d->isVisible());
  EXPECT_TRUE(map->isVisible());
  app.shutdown();
}

} // namespace
} // namespace kav::qt
