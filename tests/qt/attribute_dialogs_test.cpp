// The Item Attributes, General Information and Map Colours widgets over the
// sample mission, worked as a designer would: one field changed, OK, and the
// document checked.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "mission/fixed_text.h"
#include "qt/dialog_driver.h"
#include "qt/dialog_widgets.h"
#include "qt/qt_platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/mission_files.h"
#include "support/fake_host.h"
#include "support/sandbox.h"
#include "tools/map_colours.h"

namespace kav::qt {
namespace {

using test::activeDialog;

namespace fs = std::filesystem;
namespace cmd = shell::cmd;


// Returns the named descendant, or null for a null parent; a missing widget adds a non-fatal
// failure carrying its name, and callers that must have the widget assert on the result.
template <typename T> T* child(QWidget* parent, const char* name) {
  T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Clicks OK in the dialog's first button box; without a box, ASSERT_NE fails the test and returns
// from this helper only, so the caller goes on.
void pressOk(QDialog* dialog) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  buttons->button(QDialogButtonBox::Ok)->click();
}

class AttributeDialogsQtTest : public ::testing::Test {
 protected:
  // The dialog widgets must be registered before any command opens a dialog. The .pff archives are
  // linked, not copied, and the mission is copied, so that edits never reach the sample game.
  void SetUp() override {
    registerDialogWidgets(qtPlatform);
    sandbox.enter();
    const fs::path game = test::sampleGameDir();
    ASSERT_TRUE(fs::exists(game / "missions")) << "build the sample game first";
    for (const auto& entry : fs::directory_iterator(game))
      if (entry.path().extension() == ".pff")
        fs::create_symlink(entry.path(), sandbox.path() / entry.path().filename());
    fs::create_directories(sandbox / "missions");
    fs::copy_file(game / "missions" / "sample_small.mis", sandbox / "missions" / "sample_small.mis");
    ASSERT_TRUE(app.startup("", host));
    ASSERT_TRUE(shell::readMissionFile(app, 0, (sandbox / "missions" / "sample_small.mis").string()));
  }
  // Runs `command` while `drive` works the dialog that opens; a dialog left
  // open is closed by a guard so that a fault fails, not hangs.
  void run(int command, std::function<void(QDialog*)> drive) {
    test::whileDialogRuns([&] { EXPECT_TRUE(dispatcher.dispatch(command)); }, drive);
  }
  // Scans the first item_count items in order and gives the index of the first of the class, or -1
  // when there is none.
  int firstOfClass(int itemClass) {
    for (int i = 0; i < app.document().general.item_count; ++i)
      if (app.document().items[static_cast<std::size_t>(i)].item_class == itemClass) return i;
    return -1;
  }

  test::Sandbox sandbox;
  QtPlatform qtPlatform;
  // Members are built in declaration order, so the platform exists before it is installed and is
  // installed until after host, app and dispatcher are destroyed.
  platform::ScopedPlatform scope{qtPlatform};
  test::FakeHost host;
  shell::Application app;
  shell::Dispatcher dispatcher{app};
};

TEST_F(AttributeDialogsQtTest, ItemAttributesChangesTheTeamOfAPerson) {
  const int person = firstOfClass(mission::kClassPerson);
  ASSERT_GE(person, 0);
  mission::Item& it = app.document().items[static_cast<std::size_t>(person)];
  const mission::Item before = it;
  // Always differs from the current team: 2 gives 1, and any other team gives 2.
  const int team = before.team == 2 ? 1 : 2;
  app.currentPage().selection = {person};
  run(cmd::EditItemAttributes, [&](QDialog* dialog) {
    auto* teams = child<QComboBox>(dialog, "team");
    ASSERT_NE(teams, nullptr);
    EXPECT_TRUE(teams->isEnabled());
    // Off for persons.
    EXPECT_FALSE(child<QComboBox>(dialog, "aiTextFile")->isEnabled());
    teams->setCurrentIndex(team);
    pressOk(dialog);
  });
  mission::Item expected = before;
  expected.team = team;
  // The whole item is compared, so any field other than team that changed fails the test.
  EXPECT_EQ(it, expected);
  EXPECT_TRUE(app.currentPage().modified);
}

TEST_F(AttributeDialogsQtTest, GeneralInformationAndMapColours) {
  run(cmd::GeneralInformation, [&](QDialog* dialog) {
    auto* name = child<QLineEdit>(dialog, "missionName");
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Night Raid"));
    child<QSpinBox>(dialog, "fogLevel")->setValue(2500);
    // Map Colours: tick the fog with a colour, which the horizon follows.
    QTimer::singleShot(0, [] {
      QDialog* colours = activeDialog();
      ASSERT_NE(colours, nullptr);
      EXPECT_EQ(colours->objectName(), QStringLiteral("MAPCOLOURS"));
      child<QCheckBox>(colours, "tick5")->setChecked(true);
      child<QSpinBox>(colours, "row5_0")->setValue(200);
      // Ticking fog makes the horizon row copy the fog value and lock.
      EXPECT_EQ(child<QSpinBox>(colours, "row3_0")->value(), 200);
      EXPECT_FALSE(child<QSpinBox>(colours, "row3_0")->isEnabled());
      pressOk(colours);
    });
    child<QPushButton>(dialog, "mapColours")->click();
    // These are read after the nested dialog has returned, from the values Map Colours sent back
    // into General Information.
    EXPECT_TRUE(child<QCheckBox>(dialog, "fogColourOn")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "fog0")->value(), 100);
    pressOk(dialog);
  });
  const mission::GeneralInformation& g = app.document().general;
  EXPECT_EQ(mission::textOf(g.name), "Night Raid");
  // The 2500 typed is not what is stored: the document holds 2000 shifted left by 16 bits.
  EXPECT_EQ(g.fog_level, 2000 << 16);
  // Bits 16 to 23 of fog_color hold 100.
  EXPECT_EQ(g.fog_color >> 16 & 0xFF, 100);
  EXPECT_NE(g.attrib & 4, 0);
  const tools::MapColourRecord* record = app.mapColours().find(app.document());
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->horizonSameAsFog);
  // The horizon-colour bit is the only flag set.
  EXPECT_EQ(record->flags, 1 << tools::kHorizonColour);
}

} // namespace
} // namespace kav::qt
