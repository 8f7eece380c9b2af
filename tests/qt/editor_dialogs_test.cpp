// The widgets of the events editor and the list editors over their models,
// driven as a designer would: lists, typed fields, nested sub-dialogs, Escape.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialogs/events_editor.h"
#include "dialogs/list_editors.h"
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


// Returns the named descendant, or null for a null parent; a missing widget adds a non-fatal
// failure carrying its name, so callers check before use.
template <typename T> T* child(QWidget* parent, const char* name) {
  T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Types into a line edit as the user does (textEdited follows).
void type(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->textEdited(text);
}

class EditorDialogsQtTest : public ::testing::Test {
 protected:
  // Registered in the constructor, before any test body runs a dialog.
  EditorDialogsQtTest() { registerDialogWidgets(qtPlatform); }

  // Runs `model` through the platform while `drive` works the dialog; a
  // dialog left open is closed by a guard so that a fault fails, not hangs.
  int run(platform::DialogModel& model, std::function<void(QDialog*)> drive) {
    int code = 0;
    test::whileDialogRuns([&] { code = qtPlatform.runDialog(model); }, drive);
    return code;
  }
  dialogs::EditorPage page() {
    // The redraw hook only counts calls, so a test can check how many redraws an edit caused.
    return dialogs::EditorPage{*doc, nullptr, nullptr, &selection, {}, [this] { ++redraws; }};
  }

  test::ScopedEditorTexts texts;
  test::FakeCatalog catalog;
  test::FakePageHooks hooks;
  // Built after catalog and hooks, which it points to, and destroyed before them.
  mission::ScopedServices services{&catalog, nullptr, &hooks};
  QtPlatform qtPlatform;
  platform::ScopedPlatform scope{qtPlatform};
  std::unique_ptr<mission::MissionDocument> doc = std::make_unique<mission::MissionDocument>();
  std::vector<int> selection;
  int redraws = 0;
};

// A new event gets a name and an EVENT trigger chosen in the nested trigger
// dialog; its list entries follow each step.
TEST_F(EditorDialogsQtTest, EventsEditorAddsAnEventWithATrigger) {
  // One event named "Start", so the list shows it and the "<new event>" placeholder.
  mission::Event start{};
  mission::setText(start.name, "Start");
  doc->appendEvent(start);
  dialogs::EventClipboards clipboards;
  dialogs::EventsEditor model(page(), clipboards);
  const int code = run(model, [&](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Events"));
    auto* events = child<QListWidget>(dialog, "events");
    auto* name = child<QLineEdit>(dialog, "name");
    auto* triggers = child<QListWidget>(dialog, "triggers");
    // A missing widget rejects the dialog, so the run ends instead of using a null pointer.
    if (!events || !name || !triggers) return dialog->reject();
    ASSERT_EQ(events->count(), 2);
    EXPECT_EQ(events->item(1)->text(), QStringLiteral("<new event>"));
    // Choosing the placeholder appends a new event, so the list grows from 2 to 3 and the
    // placeholder moves down.
    events->setCurrentRow(1); // appends "Event 1" and shows it
    EXPECT_EQ(events->count(), 3);
    EXPECT_EQ(name->text(), QStringLiteral("Event 1"));
    type(name, QStringLiteral("Ambush"));
    // The list entry follows each edit, with the event's index in parentheses.
    EXPECT_EQ(events->item(1)->text(), QStringLiteral("(1) Ambush"));
    child<QCheckBox>(dialog, "preMission")->setChecked(true);

    ASSERT_EQ(triggers->count(), 1);
    // Queued before itemActivated opens the nested trigger dialog modally, so it runs inside that
    // dialog's loop.
    QTimer::singleShot(0, [&] {
      QDialog* sub = activeDialog();
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(sub->objectName(), QStringLiteral("EVENT_TRIGGER"));
      auto* kind = child<QComboBox>(sub, "type");
      auto* first = child<QComboBox>(sub, "variable1");
      if (!kind || !first) return sub->reject();
      const int event = kind->findText(
          QString::fromStdString(mission::categoryName(mission::kTriggerEvent)));
      ASSERT_GE(event, 0);
      kind->setCurrentIndex(event);
      EXPECT_TRUE(first->isEnabled());
      EXPECT_FALSE(child<QComboBox>(sub, "variable4")->isEnabled());
      // Index 0 of the first variable is event 0, "Start".
      first->setCurrentIndex(0); // "(0) Start"
      sub->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // Emitted as a double-click on the "<new trigger>" entry would emit it.
    emit triggers->itemActivated(triggers->item(0));
    ASSERT_EQ(triggers->count(), 2);
    EXPECT_EQ(triggers->item(0)->text().left(4), QStringLiteral("(0) "));
    EXPECT_EQ(triggers->item(1)->text(), QStringLiteral("<new trigger>"));
    // Paste stays off until Copy has filled the trigger clipboard.
    EXPECT_FALSE(child<QPushButton>(dialog, "triggerPaste")->isEnabled());
    child<QPushButton>(dialog, "triggerCopy")->click();
    EXPECT_TRUE(child<QPushButton>(dialog, "triggerPaste")->isEnabled());
    child<QPushButton>(dialog, "ok")->click();
  });
  EXPECT_EQ(code, platform::kDialogOk);
  ASSERT_EQ(doc->eventCount(), 2);
  const mission::Event& added = doc->events[1];
  EXPECT_EQ(mission::textOf(added.name), "Ambush");
  // With preMission ticked, the event's attrib is 2.
  EXPECT_EQ(added.attrib, 2);
  ASSERT_EQ(added.trigger_count, 1);
  // Slot 1 of the trigger holds its type, and slot 3 holds the first variable, here event 0.
  EXPECT_EQ(added.triggers[0][1], mission::kTriggerEvent);
  EXPECT_EQ(added.triggers[0][3], 0);
  EXPECT_TRUE(clipboards.trigger.has_value());
}

// The table editor: the fixed lists are read-only, typing renames the list
// entry, a colour redraws at once, Escape stores; the layer name editor stays
// open on Escape.
TEST_F(EditorDialogsQtTest, TableEditorsEditTheShownEntry) {
  dialogs::TableEditor waypoints(dialogs::TableKind::Waypoints, page());
  int code = run(waypoints, [&](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Waypoints"));
    auto* list = child<QListWidget>(dialog, "entries");
    auto* description = child<QLineEdit>(dialog, "description");
    auto* colour = child<QComboBox>(dialog, "colour");
    if (!list || !description || !colour) return dialog->reject();
    // There are 255 entries, and those from row 124 on lock both fields.
    EXPECT_EQ(list->count(), 255);
    list->setCurrentRow(124);
    EXPECT_FALSE(description->isEnabled());
    EXPECT_FALSE(colour->isEnabled());
    list->setCurrentRow(6);
    EXPECT_TRUE(description->isEnabled());
    type(description, QStringLiteral("Patrol"));
    // Row 6 shows number 7 and is stored in waypoints[7].
    EXPECT_EQ(list->item(6)->text(), QStringLiteral(" 7 - Patrol"));
    EXPECT_EQ(colour->count(), 23);
    colour->setCurrentIndex(3);
    // A colour change redraws at once, exactly once.
    EXPECT_EQ(redraws, 1);
    dialog->reject(); // Escape
  });
  // Escape gives kDialogCancel, yet the edits made are kept.
  EXPECT_EQ(code, platform::kDialogCancel);
  EXPECT_EQ(mission::textOf(doc->waypoints[7].description), "Patrol");
  EXPECT_EQ(doc->waypoints[7].color, 3);

  dialogs::TableEditor layers(dialogs::TableKind::LayerNames, page());
  code = run(layers, [&](QDialog* dialog) {
    type(child<QLineEdit>(dialog, "description"), QStringLiteral("Roofs"));
    dialog->reject();
    // For the layer name editor, reject leaves the dialog open.
    EXPECT_TRUE(dialog->isVisible()); // only OK closes it
    child<QPushButton>(dialog, "ok")->click();
  });
  EXPECT_EQ(code, platform::kDialogOk);
  // The first layer is the entry shown when the editor opens.
  EXPECT_EQ(mission::textOf(doc->layers[0].description), "Roofs");
}

TEST_F(EditorDialogsQtTest, LayerVisibilityAndWaypointNames) {
  doc->general.current_layer = 0;
  dialogs::LayerVisibilityEditor visibility(page());
  run(visibility, [&](QDialog* dialog) {
    // Hide All leaves the default layer, layer1 (index 0), ticked.
    child<QPushButton>(dialog, "hideAll")->click();
    EXPECT_TRUE(child<QCheckBox>(dialog, "layer1")->isChecked()); // the default layer
    EXPECT_FALSE(child<QCheckBox>(dialog, "layer4")->isChecked());
    child<QCheckBox>(dialog, "layer4")->click();
    // Index 5 makes layer6 the default, which ticks it.
    child<QComboBox>(dialog, "defaultLayer")->setCurrentIndex(5);
    EXPECT_TRUE(child<QCheckBox>(dialog, "layer6")->isChecked());
    child<QPushButton>(dialog, "ok")->click();
  });
  const auto hidden = static_cast<std::uint32_t>(doc->general.hidden_layers);
  // Layers 0, 3 and 5 are shown, and every other bit is set: ~0x29 = 0xFFFFFFD6.
  EXPECT_EQ(hidden, ~((1u << 0) | (1u << 3) | (1u << 5)));
  EXPECT_EQ(doc->general.current_layer, 5);

  dialogs::PlayerWaypointNamesEditor names(page());
  run(names, [&](QDialog* dialog) {
    // blue1 is stored at index 0, and red8 at index 7, where the non-number "x" becomes 0.
    child<QLineEdit>(dialog, "blue1")->setText(QStringLiteral("14"));
    child<QLineEdit>(dialog, "red8")->setText(QStringLiteral("x"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(doc->general.wp_names_blue[0], 14);
  EXPECT_EQ(doc->general.wp_names_red[7], 0);
}

} // namespace
} // namespace kav::qt
