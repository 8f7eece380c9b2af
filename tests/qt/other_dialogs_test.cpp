// The widgets of the smaller dialogs over their models, driven as a designer
// would: the loadout table's scroll bar and set-all buttons, the rotate step
// buttons, the typed deltas, the tile and layer lists.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialogs/other_dialogs.h"
#include "gamedata/image.h"
#include "gamedata/maptile.h"
#include "mapview/view_state.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "qt/dialog_driver.h"
#include "qt/dialog_widgets.h"
#include "qt/qt_platform.h"
#include "support/editor_texts.h"
#include "support/mission_fakes.h"

namespace kav::qt {
namespace {

using test::activeDialog;


// EXPECT rather than ASSERT, since gtest's ASSERT needs a void function; a missing child is
// reported and null comes back, so the caller rejects the dialog instead of using it.
template <typename T> T* child(QWidget* parent, const char* name) {
  T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Accepting through the Ok button takes the same path as a user's click.
void pressOk(QDialog* dialog) {
  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// Registers the Qt widget builders for the dialog models. Member order matters: the texts, catalog
// and hooks exist before the services that point at them, and the platform before the scope that
// installs it, which is undone first on destruction.
class OtherDialogsQtTest : public ::testing::Test {
 protected:
  OtherDialogsQtTest() { registerDialogWidgets(qtPlatform); }

  // While runDialog shows the modal dialog, whileDialogRuns hands it to drive; the dialog's result
  // code is returned.
  int run(platform::DialogModel& model, std::function<void(QDialog*)> drive) {
    int code = 0;
    test::whileDialogRuns([&] { code = qtPlatform.runDialog(model); }, drive);
    return code;
  }
  // The page refers to the fixture's selection, so a test sets the selection before building a
  // model.
  dialogs::EditorPage page() {
    return dialogs::EditorPage{*doc, nullptr, nullptr, &selection, {}, {}};
  }

  test::ScopedEditorTexts texts;
  test::FakeCatalog catalog;
  test::FakePageHooks hooks;
  mission::ScopedServices services{&catalog, nullptr, &hooks};
  QtPlatform qtPlatform;
  platform::ScopedPlatform scope{qtPlatform};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::vector<int> selection;
};

TEST_F(OtherDialogsQtTest, WeaponLoadoutsScrollsItsNineRowsAndSetsAll) {
  test::FakeWeapons weapons;
  for (int i = 0; i < 12; ++i) weapons.add("WPN_W" + std::to_string(i));
  dialogs::WeaponLoadoutsDialog model(*doc, weapons.catalog());
  // Twelve weapons in nine rows give a scroll maximum of 12 - 9 = 3; at 3 the first row shows
  // weapon 3.
  const int code = run(model, [&](QDialog* dialog) {
    auto* scroll = child<QScrollBar>(dialog, "scroll");
    auto* first = child<QLineEdit>(dialog, "weapon0");
    auto* status = child<QComboBox>(dialog, "status0");
    if (!scroll || !first || !status) return dialog->reject();
    EXPECT_EQ(scroll->maximum(), 3);
    EXPECT_EQ(first->text(), QStringLiteral("W0"));
    scroll->setValue(3);
    EXPECT_EQ(first->text(), QStringLiteral("W3"));
    child<QPushButton>(dialog, "WEAPONS_ARMORY")->click();
    EXPECT_EQ(status->currentIndex(), 2);
    // One row set back to always on: weapon 3 as the table is scrolled.
    status->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // test emits it to reach the model.
    emit status->activated(1);
    pressOk(dialog);
  });
  EXPECT_EQ(code, platform::kDialogOk);
  EXPECT_EQ(model.working(3), 1);
  EXPECT_EQ(model.working(0), 2);
  EXPECT_EQ(model.working(11), 2);
}

TEST_F(OtherDialogsQtTest, GroupRotateShowsItsStepsAndPreviews) {
  // The two items lie 10 units east and west of the origin in 16.16 fixed point.
  const int index = doc->addItem(1000, 0, 10 << 16, 0);
  doc->addItem(1000, 0, -(10 << 16), 0);
  selection = {index, 1};
  dialogs::GroupRotateDialog model(page(), nullptr, {});
  const int code = run(model, [&](QDialog* dialog) {
    auto* amount = child<QLineEdit>(dialog, "amount");
    if (!amount) return dialog->reject();
    child<QPushButton>(dialog, "<")->click();
    EXPECT_EQ(amount->text(), QStringLiteral("-1"));
    amount->setText(QStringLiteral("90"));
    child<QPushButton>(dialog, "apply")->click();
    EXPECT_EQ(amount->text(), QStringLiteral("90"));
    EXPECT_GT(doc->items[0].position[0], 0); // previewed east of the centre
    // Rejecting returns Cancel, yet the model still reports the typed amount of 90.
    dialog->reject();
  });
  EXPECT_EQ(code, platform::kDialogCancel);
  EXPECT_EQ(model.amount(), 90);
}

TEST_F(OtherDialogsQtTest, NumericMoveAndCentreTakeTheTypedFields) {
  dialogs::NumericMoveMemory memory;
  // In 16.16 fixed point, -32768 is -1 × 65536 + 32768, shown as metres -1 and fraction 32768.
  memory.deltas = {-32768, 0, 0};
  dialogs::NumericMoveCopyDialog numeric(memory);
  run(numeric, [&](QDialog* dialog) {
    auto* metres = child<QLineEdit>(dialog, "metres0");
    auto* fraction = child<QLineEdit>(dialog, "fraction0");
    auto* move = child<QRadioButton>(dialog, "move");
    if (!metres || !fraction || !move) return dialog->reject();
    EXPECT_EQ(metres->text(), QStringLiteral("-1"));
    EXPECT_EQ(fraction->text(), QStringLiteral("32768"));
    EXPECT_FALSE(move->isChecked());
    child<QLineEdit>(dialog, "metres2")->setText(QStringLiteral("4"));
    move->setChecked(true);
    pressOk(dialog);
  });
  EXPECT_EQ(numeric.metres[2], "4");
  EXPECT_TRUE(numeric.move);

  mapview::ViewState view;
  // 256 × 12 is shown as 12, so the field counts 256 camera units as one; results come back as the
  // typed strings.
  view.cameraX = 256 * 12;
  dialogs::CentreDialog centre(view);
  run(centre, [&](QDialog* dialog) {
    auto* x = child<QLineEdit>(dialog, "x");
    if (!x) return dialog->reject();
    EXPECT_EQ(x->text(), QStringLiteral("12"));
    x->setText(QStringLiteral("100"));
    pressOk(dialog);
  });
  EXPECT_EQ(centre.x, "100");
}

TEST_F(OtherDialogsQtTest, BriefingStopsAtItsLimit) {
  dialogs::BriefingDialog model(*doc);
  run(model, [&](QDialog* dialog) {
    auto* text = child<QPlainTextEdit>(dialog, "briefing");
    if (!text) return dialog->reject();
    // The box takes 255 of the 300 characters; a shorter text keeps its line break.
    text->setPlainText(QString(300, QLatin1Char('b')));
    EXPECT_EQ(text->toPlainText().size(), 255);
    text->setPlainText(QStringLiteral("One\nTwo"));
    pressOk(dialog);
  });
  EXPECT_EQ(model.text, "One\nTwo");
}

TEST_F(OtherDialogsQtTest, TileSelectListsTilesAndLayers) {
  gamedata::TileManager tiles;
  gamedata::Image strip;
  // A 768 × 64 strip splits into twelve 64-pixel pictures, so the list has 12 rows and opens on
  // row 9 for this item.
  strip.width = 64 * 12;
  strip.height = 64;
  strip.pixelCount = strip.width * strip.height;
  strip.pixels.assign(strip.pixelCount, 0xFF228844u);
  tiles.setPictures(strip, "strip");
  const int index = doc->addItem(9 + 3, 0, 0, 0);
  mission::Item& tile = doc->items[static_cast<std::size_t>(index)];
  tile.item_class = mission::kClassUtility;
  tile.extra_bheight = 9;
  tile.layer = 31;
  selection = {index};
  dialogs::TileSelectDialog model(page(), &tiles);
  run(model, [&](QDialog* dialog) {
    auto* list = child<QListWidget>(dialog, "tiles");
    auto* layers = child<QListWidget>(dialog, "layers");
    if (!list || !layers) return dialog->reject();
    EXPECT_EQ(list->count(), 12);
    EXPECT_EQ(list->currentRow(), 9);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Terrain Tile (03) "));
    EXPECT_EQ(layers->count(), 31);
    EXPECT_TRUE(layers->selectedItems().isEmpty());
    layers->setCurrentRow(4);
    list->setCurrentRow(2);
    pressOk(dialog);
  });
  // The chosen rows come back as tile 2 and layer 4.
  EXPECT_EQ(model.chosenTile(), 2);
  EXPECT_EQ(model.chosenLayer(), 4);
}

} // namespace
} // namespace kav::qt
