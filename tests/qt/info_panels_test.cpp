// The information panels and the Tile Tool in the real main window on the
// sample mission: the INFO lines of a selected person, the BLOCK tab's
// buttons and tile list, picking and placing a tile, turning it with F5 and
// saving the tiles as the export writes them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <filesystem>

#include "mission/records.h"
#include "qt/main_window.h"
#include "qt/qt_platform.h"
#include "shell/application.h"
#include "shell/info_panels.h"
#include "shell/mission_files.h"
#include "shell/mouse_tools.h"
#include "shell/tile_tool.h"
#include "support/sandbox.h"

namespace kav::qt {
namespace {

void click(QWidget* w, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
}

void key(QWidget* w, int k) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST(InfoPanelsWindow, InfoLinesThenPickTurnAndSaveATile) {
  const std::filesystem::path game = test::sampleGameDir();
  if (game.empty()) GTEST_SKIP() << "no sample game";
  test::Sandbox box;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(game);
  QtPlatform platform;
  platform::ScopedPlatform installed(platform);
  {
    shell::Application app;
    MainWindow window(app);
    platform.setOwner(&window);
    ASSERT_TRUE(app.startup("/mission missions/sample_small", window));
    window.resize(1400, 900);
    QApplication::processEvents();
    shell::Page& page = app.currentPage();
    ASSERT_TRUE(page.tiles);

    // INFO: the person's details.
    auto* tabs = window.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->currentIndex(), shell::kInfoTab);
    int person = -1;
    for (int i = 0; i < app.document().itemCount() && person < 0; ++i)
      if (app.document().items[static_cast<std::size_t>(i)].item_class == mission::kClassPerson)
        person = i;
    ASSERT_GE(person, 0);
    page.selection = {person};
    window.repaintPanels();
    const std::vector<std::string> info = shell::itemPanelTexts(app, shell::kInfoTab);
    ASSERT_GE(info.size(), 12u);
    EXPECT_EQ(info[0], "Selected: 1");
    EXPECT_EQ(info[1], "Item #" + std::to_string(person));
    EXPECT_EQ(info[2].rfind("Name: ", 0), 0u);
    EXPECT_EQ(info[3], "SSN: " + std::to_string(app.document().items[std::size_t(person)].id));
    EXPECT_EQ(info[4], "Class: 3");
    QWidget* panel = window.findChild<QWidget*>(QStringLiteral("ItemInfoWindow"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->grab().isNull());
    // A panel too short for every line offers the rest with its scroll bar.
    auto* scroll = panel->findChild<QScrollBar*>(QStringLiteral("itemInfoScroll"));
    ASSERT_NE(scroll, nullptr);
    const QSize size = panel->size();
    panel->resize(size.width(), panel->fontMetrics().height() * 4);
    (void)panel->grab();
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_GT(scroll->maximum(), 0);
    panel->resize(size.width(), panel->fontMetrics().height() * 60);
    (void)panel->grab();
    EXPECT_FALSE(scroll->isVisible());
    panel->resize(size);

    // BLOCK: the person leaves the selection; the buttons and the list show.
    auto* cw = window.findChild<QAbstractButton*>(QStringLiteral("TileTool32769"));
    auto* list = window.findChild<QListWidget*>(QStringLiteral("TileList1"));
    ASSERT_TRUE(cw && list);
    EXPECT_FALSE(cw->isVisible());
    tabs->setCurrentIndex(shell::kTileTab);
    QApplication::processEvents();
    EXPECT_TRUE(page.selection.empty());
    EXPECT_TRUE(cw->isVisible());
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), page.tiles->pictureCount());
    EXPECT_EQ(tabs->tabText(shell::kTileTab), QStringLiteral("Tiler"));

    // Pick the third picture, place it with a click on the map.
    const int items = app.document().itemCount();
    const int tilesBefore = page.tiles->tileCount();
    click(list->viewport(), list->visualItemRect(list->item(2)).center());
    QApplication::processEvents(); // nothing posted is left waiting
    ASSERT_EQ(app.mouseTools().tool(), shell::MouseTool::TemplatePlacement);
    EXPECT_EQ(app.document().itemCount(), items);
    QWidget* map = window.findChild<QWidget*>(QStringLiteral("PageWindow"));
    ASSERT_NE(map, nullptr);
    click(map, QPoint(map->width() / 2, map->height() / 2));
    ASSERT_EQ(app.document().itemCount(), items + 1);
    ASSERT_EQ(page.tiles->tileCount(), tilesBefore + 1);
    const int placed = items;
    const mission::Item& tile = app.document().items[static_cast<std::size_t>(placed)];
    EXPECT_EQ(tile.type_id, 2 + 3);
    app.mouseTools().cancel();

    // F5 turns it counter-clockwise: code 0 becomes 7.
    page.selection = {placed};
    key(&window, Qt::Key_F5);
    EXPECT_EQ(tile.extra_val[0] & 0xFF, 7);
    EXPECT_EQ(page.tiles->tile(tile.extra_val[1])->code, 7);

    // Saved tiles are what the export writes for them.
    page.tileFileName = (box / "saved.til").string();
    ASSERT_TRUE(shell::saveTiles(app, 0));
    page.tileFileName = (box / "exported.til").string();
    ASSERT_TRUE(shell::exportMissionBinary(app, 0, (box / "exported.bms").string(), false));
    const std::vector<std::uint8_t> saved = test::readBytes(box / "saved.til");
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved, test::readBytes(box / "exported.til"));
    page.modified = false;
    EXPECT_EQ(app.shutdown(), 0);
  }
  std::filesystem::current_path(previous);
}

} // namespace
} // namespace kav::qt
