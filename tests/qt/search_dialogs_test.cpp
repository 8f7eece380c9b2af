// The Search Items and Integrity Check widgets over their models, driven as a
// designer would: a condition typed and found, results chosen, Select All.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <memory>

#include "dialogs/search_items.h"
#include "dialogs/small_dialogs.h"
#include "mission/document.h"
#include "mission/item_catalog.h"
#include "mission/services.h"
#include "qt/dialog_driver.h"
#include "qt/dialog_widgets.h"
#include "qt/qt_platform.h"
#include "support/editor_texts.h"

namespace kav::qt {
namespace {

// Finds a descendant widget by object name. If it is missing, the test gets a non-fatal failure
// naming the widget and null is returned, so the drive lambdas check for null and reject the
// dialog instead of crashing.
template <typename T> T* child(QWidget* parent, const char* name) {
  T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class SearchDialogsQtTest : public ::testing::Test {
 protected:
  // Registers the Qt dialog widgets and loads a two-entry catalog. Judging by the result texts the
  // test expects, items of type 1001 are listed as Jeep and items of type 3001 as Ranger.
  SearchDialogsQtTest() {
    registerDialogWidgets(qtPlatform);
    const std::string text = "begin Ranger\r\nid 103001\r\ntype person\r\nend\r\n"
                             "begin Jeep\r\nid 101001\r\ntype vehicle\r\nend\r\n";
    catalog.loadBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  // Runs the modal dialog while `drive` acts on it once it is open. The dialog's result code is
  // captured by reference and returned after the dialog ends.
  int run(platform::DialogModel& model, std::function<void(QDialog*)> drive) {
    int code = 0;
    test::whileDialogRuns([&] { code = qtPlatform.runDialog(model); }, drive);
    return code;
  }
  // Adds an item at the origin and sets its id, which the results show as the SSN, and its team.
  // It returns the item's index in doc->items, which is the value that later ends up in
  // `selection`.
  int add(int type, int ssn, int team) {
    const int index = doc->addItem(type, 0, 0, 0);
    doc->items[static_cast<std::size_t>(index)].id = ssn;
    doc->items[static_cast<std::size_t>(index)].team = team;
    return index;
  }
  // The page points at `selection`, so whatever the dialogs choose can be read from the fixture's
  // vector afterwards.
  dialogs::EditorPage page() { return dialogs::EditorPage{*doc, nullptr, nullptr, &selection, {}, {}}; }

  test::ScopedEditorTexts texts;
  mission::ItemCatalog catalog;
  mission::ScopedServices services{&catalog, nullptr, nullptr};
  QtPlatform qtPlatform;
  // This member is declared after qtPlatform, so the platform exists before it is installed and is
  // uninstalled before it is destroyed.
  platform::ScopedPlatform scope{qtPlatform};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::vector<int> selection;
};

TEST_F(SearchDialogsQtTest, SearchFindsByTheTypedConditionAndOkSelectsTheChosenRows) {
  // The items are Jeep (SSN 8, team 2), Ranger (SSN 30, team 1) and Ranger (SSN 12, team 2). The
  // condition Team = 2 leaves SSN 8 and SSN 12, in that order.
  const int jeep = add(1001, 8, 2);
  add(3001, 30, 1);
  add(3001, 12, 2);
  dialogs::SearchSettings settings;
  dialogs::SearchItemsModel model(page(), catalog, settings);
  const int code = run(model, [&](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Search Items"));
    auto* field = child<QComboBox>(dialog, "field1");
    auto* value = child<QLineEdit>(dialog, "value1");
    auto* results = child<QListWidget>(dialog, "results");
    if (!field || !value || !results) return dialog->reject();
    EXPECT_EQ(results->count(), 3);
    field->setCurrentIndex(field->findText(QStringLiteral("Team")));
    value->setText(QStringLiteral("2"));
    EXPECT_EQ(results->count(), 3); // nothing happens before Find
    child<QPushButton>(dialog, "find")->click();
    ASSERT_EQ(results->count(), 2);
    EXPECT_EQ(results->item(0)->text(), QStringLiteral("SSN 0008 - Jeep [no 3DI]"));
    EXPECT_EQ(results->item(1)->text(), QStringLiteral("SSN 0012 - Ranger [no 3DI]"));
    results->item(0)->setSelected(true);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(code, platform::kDialogOk);
  EXPECT_EQ(selection, std::vector<int>{jeep});
  // After OK, the chosen field and the typed value are kept in the first condition of the settings
  // that were passed to the model.
  EXPECT_EQ(settings.conditions[0], (dialogs::SearchCondition{14, 2}));
}

// Type 3001 is in the catalog and type 4242 is not, so only the second item is listed. Select All
// closes the dialog with the model's own kSelectAll code rather than kDialogOk and selects the
// listed items.
TEST_F(SearchDialogsQtTest, IntegrityCheckSelectAllEndsWithItsOwnCode) {
  add(3001, 1, 0);
  const int unknown = add(4242, 2, 0);
  dialogs::IntegrityCheckModel model(page(), catalog);
  const int code = run(model, [&](QDialog* dialog) {
    auto* count = child<QLabel>(dialog, "count");
    auto* items = child<QListWidget>(dialog, "items");
    if (!count || !items) return dialog->reject();
    EXPECT_EQ(count->text(), QStringLiteral("Items of unknown type: 1"));
    ASSERT_EQ(items->count(), 1);
    EXPECT_EQ(items->item(0)->text(), QString::number(unknown));
    child<QPushButton>(dialog, "selectAll")->click();
  });
  EXPECT_EQ(code, dialogs::IntegrityCheckModel::kSelectAll);
  EXPECT_EQ(selection, std::vector<int>{unknown});
}

} // namespace
} // namespace kav::qt
