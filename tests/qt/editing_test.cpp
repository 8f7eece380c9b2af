// Editing on the map through the real widgets: a click in insert mode opens
// the Insert Item dialog and inserts the chosen item where the map was
// clicked; key M and a click drag it; Ctrl+Z undoes the drag.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "qt/dialog_driver.h"
#include "qt/dialog_widgets.h"
#include "qt/main_window.h"
#include "qt/qt_platform.h"
#include "shell/application.h"
#include "shell/editing.h"
#include "support/sandbox.h"

namespace kav::qt {
namespace {

constexpr std::int32_t kMetre = 65536;

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

void click(QWidget* w, QPoint at) {
  mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, k, mods);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, k, mods);
  QApplication::sendEvent(w, &release);
}

TEST(EditingOnTheMap, InsertFromTheDialogDragAndUndo) {
  const std::filesystem::path game = test::sampleGameDir();
  if (game.empty()) GTEST_SKIP() << "no sample game";
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(game);
  QtPlatform platform;
  registerDialogWidgets(platform);
  platform::ScopedPlatform installed(platform);
  {
    shell::Application app;
    MainWindow window(app);
    platform.setOwner(&window);
    ASSERT_TRUE(app.startup("", window));
    window.resize(1400, 900);
    QApplication::processEvents();
    QWidget* map = window.findChild<QWidget*>(QStringLiteral("PageWindow"));
    ASSERT_NE(map, nullptr);
    // One pixel a metre, the camera over the origin.
    app.view().scale = 1.0f / 256.0f;
    app.view().insertMode = 1;
    app.redraw();
    const int cx = app.mapBuffer().width / 2, cy = app.mapBuffer().height / 2;

    // The dialog: the "People" filter, the first entry, OK.
    QString chosen;
    test::whileDialogRuns([&] { click(map, {cx + 10, cy - 5}); }, [&](QDialog* dialog) {
      auto* types = dialog->findChild<QListWidget*>(QStringLiteral("typeFilter"));
      auto* items = dialog->findChild<QTreeWidget*>(QStringLiteral("itemList"));
      ASSERT_TRUE(types && items);
      types->setCurrentRow(3);
      ASSERT_GT(items->topLevelItemCount(), 0);
      items->setCurrentItem(items->topLevelItem(0));
      chosen = items->topLevelItem(0)->text(1);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(app.document().itemCount(), 1);
    const mission::Item& item = app.document().items[0];
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_EQ(item.item_class, 3);
    EXPECT_EQ(item.position[0], 10 * kMetre);
    EXPECT_EQ(item.position[1], 5 * kMetre);

    // Select it, drag it with M and a click, undo the drag.
    app.view().insertMode = 0;
    click(map, {cx + 11, cy - 5});
    ASSERT_EQ(app.currentPage().selection, std::vector<int>{0});
    key(&window, Qt::Key_M);
    mouse(map, QEvent::MouseMove, {cx + 60, cy + 20}, Qt::NoButton);
    ASSERT_TRUE(app.dragPreview());
    click(map, {cx + 60, cy + 20});
    EXPECT_EQ(item.position[0], 60 * kMetre);
    EXPECT_EQ(item.position[1], -20 * kMetre);
    EXPECT_FALSE(app.dragPreview());
    key(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(item.position[0], 10 * kMetre);
    EXPECT_EQ(item.position[1], 5 * kMetre);
    EXPECT_TRUE(window.findAction(40015)->isEnabled()); // redo
    app.shutdown();
  }
  std::filesystem::current_path(previous);
}

} // namespace
} // namespace kav::qt
