// The editor commands of the events editor and the list editors: each opens
// its dialog over the current page, the marker tables recounted first, the
// event clipboard shared across runs and pages.

#include <gtest/gtest.h>

#include "dialogs/events_editor.h"
#include "dialogs/list_editors.h"
#include "mission/fixed_text.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/menus.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

class EditorDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    fake.messages.clear();
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
};

TEST_F(EditorDialogsTest, EachCommandRunsItsDialogOnTheCurrentPage) {
  const std::pair<int, std::string> commands[] = {
      {cmd::Events, "EDITEVENTS"},        {cmd::Waypoints, "EDITWAYPOINTS"},
      {cmd::AreaTriggers, "EDITAREATRIGGERS"}, {cmd::Groups, "EDITGROUPS"},
      {cmd::TeleportTargets, "EDIT_TELETARGS"}, {cmd::WavLists, "EDITWAVLISTS"},
      {cmd::LayerNames, "LAYERNAMES"},    {cmd::VisibleLayers, "VISIBLELAYERS"},
      {cmd::PlayerWaypointNames, "WAYPOINTNAMES"},
  };
  for (const auto& [command, resource] : commands) {
    SCOPED_TRACE(resource);
    fake.dialogs.clear();
    EXPECT_TRUE(dispatcher.dispatch(command));
    EXPECT_EQ(fake.dialogs, std::vector<std::string>{resource});
  }
  // The wav list editor's entry sits with the other list editors.
  bool found = false;
  for (const MenuPopup& popup : mainMenuOffered())
    for (std::size_t i = 0; i < popup.entries.size(); ++i)
      if (popup.entries[i].command == cmd::WavLists) {
        found = true;
        EXPECT_EQ(popup.title, "&Edit");
        EXPECT_EQ(popup.entries[i - 1].command, cmd::TeleportTargets);
      }
  EXPECT_TRUE(found);
}

// The group editor shows the counts of the moment it opens, and its select
// button adds the members the map shows to the page's selection and redraws.
TEST_F(EditorDialogsTest, TheGroupEditorRecountsAndSelectsOnTheMap) {
  mission::MissionDocument& doc = app.document();
  for (int i = 0; i < 3; ++i) {
    mission::Item& soldier = doc.items[static_cast<std::size_t>(doc.addItem(1000, i << 16, 0, 0))];
    soldier.item_class = mission::kClassPerson;
    soldier.group_id = 4;
  }
  doc.items[2].hidden = 1; // not shown on the map: not selected
  doc.groups[4].member_count = 0; // stale
  app.currentPage().selection = {0};
  const int presents = host.presentCount;
  fake.queueDialog([&](platform::DialogModel& model) {
    auto& editor = static_cast<dialogs::TableEditor&>(model);
    EXPECT_EQ(doc.groups[4].member_count, 3);
    editor.select(3);
    EXPECT_EQ(editor.selectMembers(), 1);
    editor.ok();
    return platform::kDialogOk;
  });
  dispatcher.dispatch(cmd::Groups);
  EXPECT_EQ(app.currentPage().selection, (std::vector<int>{0, 1}));
  EXPECT_GT(host.presentCount, presents);
  EXPECT_TRUE(app.currentPage().modified);
}

// A copied event is still there after the editor closed and the page changed.
TEST_F(EditorDialogsTest, TheEventClipboardOutlivesTheEditorAndThePage) {
  fake.queueDialog([](platform::DialogModel& model) {
    auto& editor = static_cast<dialogs::EventsEditor&>(model);
    editor.setName("Reinforcements");
    editor.copyEvent();
    return platform::kDialogCancel;
  });
  dispatcher.dispatch(cmd::Events);
  dispatcher.dispatch(cmd::Page2);
  fake.queueDialog([](platform::DialogModel& model) {
    auto& editor = static_cast<dialogs::EventsEditor&>(model);
    EXPECT_TRUE(editor.eventClipboardFilled());
    EXPECT_TRUE(editor.pasteEvent());
    editor.ok();
    return platform::kDialogOk;
  });
  dispatcher.dispatch(cmd::Events);
  const mission::MissionDocument& second = app.document();
  ASSERT_EQ(second.eventCount(), 2);
  EXPECT_EQ(mission::textOf(second.events[0].name), "Reinforcements");
  EXPECT_EQ(app.page(0).document->eventCount(), 1);
}

} // namespace
} // namespace kav::shell
