// Search Items, Integrity Check, Global Replace and About, run from their
// commands over the current page: what each lists, what OK or its button
// does to the selection and the document, and what Search Items remembers.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/search_items.h"
#include "dialogs/small_dialogs.h"
#include "mission/fixed_text.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/page_models.h"
#include "support/editor_texts.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

constexpr int kRanger = 3001, kMedic = 3002, kJeep = 1001, kTank = 1002, kFlag = 500;

class SearchDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    editorTexts.emplace(); // the editor's texts, over what start-up found here
    const std::string text =
        "begin Ranger\r\nid 103001\r\ntype person\r\ngraphic ranger\r\nsubtype Infantry\r\nend\r\n"
        "begin Medic\r\nid 103002\r\ntype person\r\nend\r\n"
        "begin Jeep\r\nid 101001\r\ntype vehicle\r\ngraphic jeep\r\nend\r\n"
        "begin Tank\r\nid 101002\r\ntype vehicle\r\ngraphic tank\r\nend\r\n"
        "begin Flag\r\nid 100500\r\ntype marker\r\ngraphic flag\r\nend\r\n";
    ASSERT_TRUE(app.catalogs().items.loadBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    fake.messages.clear();
  }

  // An item of `type` at (x, 0) metres with the given SSN and team.
  int add(int type, int ssn, int team = 0, int x = 0) {
    mission::MissionDocument& doc = app.document();
    const int index = doc.addItem(type, x << 16, 0, 0);
    mission::Item& item = doc.items[static_cast<std::size_t>(index)];
    item.id = ssn;
    item.team = team;
    return index;
  }
  // An event whose one trigger (SINGLE, condition 4) names `ssn`.
  void nameInEvent(int ssn) {
    mission::Event e{};
    e.trigger_count = 1;
    e.triggers[0] = {0, mission::kTriggerSingle, 4, ssn, 0, 0, 0, 0};
    app.document().appendEvent(e);
  }
  std::vector<std::string> texts(const dialogs::SearchItemsModel& model) {
    std::vector<std::string> out;
    for (const dialogs::SearchResult& r : model.results()) out.push_back(r.text);
    return out;
  }
  // Runs Search Items; `inside` works the dialog and gives its end code.
  void search(std::function<int(dialogs::SearchItemsModel&)> inside) {
    fake.queueDialog([inside](platform::DialogModel& m) {
      return inside(static_cast<dialogs::SearchItemsModel&>(m));
    });
    ASSERT_TRUE(dispatcher.dispatch(cmd::SearchItems));
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
  std::optional<test::ScopedEditorTexts> editorTexts;
};

TEST_F(SearchDialogsTest, SearchFiltersByClassAndConditionAndMarksWhatEventsName) {
  add(kRanger, 12, 2);
  add(kMedic, 7, 2);
  add(kRanger, 30, 1);
  add(kJeep, 8, 2); // team 2, but not a person
  nameInEvent(12);
  search([&](dialogs::SearchItemsModel& model) {
    EXPECT_EQ(model.title(), "Search Items");
    // Everything at first, by SSN: four digits sort as text.
    EXPECT_EQ(texts(model), (std::vector<std::string>{
                                "SSN 0007 - Medic [no 3DI]", "SSN 0008 - Jeep [jeep]",
                                "SSN 0012 - Ranger* [ranger]", "SSN 0030 - Ranger [ranger]"}));
    model.setTypeFilter(mission::kClassPerson);
    model.setCondition(0, {14, 2}); // TEAM equals 2
    model.find();
    EXPECT_EQ(texts(model), (std::vector<std::string>{"SSN 0007 - Medic [no 3DI]",
                                                      "SSN 0012 - Ranger* [ranger]"}));
    model.setEventsOnly(true);
    model.find();
    EXPECT_EQ(texts(model), std::vector<std::string>{"SSN 0012 - Ranger* [ranger]"});
    model.setEventsOnly(false);
    model.setSortOrder(dialogs::kSortByType);
    EXPECT_EQ(texts(model), (std::vector<std::string>{"Medic [no 3DI] - SSN 007",
                                                      "Ranger* [ranger] - SSN 012"}));
    // The subtype filter keeps the records that have every chosen subtype.
    const int infantry = app.itemCatalog().subtypes().find("Infantry");
    model.setSubtypeSelected(infantry, true);
    EXPECT_EQ(texts(model), std::vector<std::string>{"Ranger* [ranger] - SSN 012"});
    model.clearSubtypes();
    return platform::kDialogCancel;
  });
}

TEST_F(SearchDialogsTest, OkAddsTheChosenResultsToTheSelection) {
  const int medic = add(kMedic, 7, 2);
  const int ranger = add(kRanger, 12, 2);
  const int jeep = add(kJeep, 8);
  app.currentPage().selection = {jeep};
  search([&](dialogs::SearchItemsModel& model) {
    model.setTypeFilter(mission::kClassPerson);
    const int rows[] = {1, 0, 1}; // Ranger, Medic, Ranger again
    EXPECT_EQ(model.accept(rows), 2);
    return platform::kDialogOk;
  });
  EXPECT_EQ(app.currentPage().selection, (std::vector<int>{jeep, ranger, medic}));

  // No match: OK selects nothing new.
  search([&](dialogs::SearchItemsModel& model) {
    model.setCondition(0, {13, 40}); // GROUP equals 40
    model.find();
    EXPECT_TRUE(model.results().empty());
    EXPECT_EQ(model.accept(std::vector<int>{0}), 0);
    return platform::kDialogOk;
  });
  EXPECT_EQ(app.currentPage().selection.size(), 3u);
}

TEST_F(SearchDialogsTest, SearchRemembersItsChoicesAndTheEventsBoxOnlyThroughOk) {
  add(kRanger, 12, 2);
  add(kJeep, 8);
  nameInEvent(12);
  search([](dialogs::SearchItemsModel& model) {
    model.setTypeFilter(mission::kClassPerson);
    model.setCondition(1, {14, 2});
    model.setSortOrder(dialogs::kSortByType);
    model.setEventsOnly(true); // dropped by Cancel
    return platform::kDialogCancel;
  });
  search([](dialogs::SearchItemsModel& model) {
    EXPECT_EQ(model.typeFilter(), mission::kClassPerson);
    EXPECT_EQ(model.condition(1), (dialogs::SearchCondition{14, 2}));
    EXPECT_EQ(model.sortOrder(), dialogs::kSortByType);
    EXPECT_FALSE(model.eventsOnly());
    model.setEventsOnly(true);
    model.accept({});
    return platform::kDialogOk;
  });
  search([](dialogs::SearchItemsModel& model) {
    EXPECT_TRUE(model.eventsOnly());
    // The search at opening already used the remembered conditions.
    EXPECT_EQ(model.results().size(), 1u);
    return platform::kDialogCancel;
  });
}

TEST_F(SearchDialogsTest, IntegrityCheckListsUnknownItemsAndSelectsThem) {
  using dialogs::IntegrityCheckModel;
  add(kRanger, 1);
  fake.queueDialog([](platform::DialogModel& m) {
    auto& model = static_cast<IntegrityCheckModel&>(m);
    EXPECT_EQ(model.label(), "Items of unknown type: 0");
    EXPECT_TRUE(model.entries().empty());
    return platform::kDialogCancel;
  });
  ASSERT_TRUE(dispatcher.dispatch(cmd::IntegrityCheck));

  const int unknownA = add(4242, 2);
  add(kJeep, 3);
  const int unknownB = add(77, 4);
  app.currentPage().selection = {0};
  fake.queueDialog([&](platform::DialogModel& m) {
    auto& model = static_cast<IntegrityCheckModel&>(m);
    EXPECT_EQ(model.label(), "Items of unknown type: 2");
    EXPECT_EQ(model.entries(),
              (std::vector<std::string>{std::to_string(unknownA), std::to_string(unknownB)}));
    model.selectAll();
    return IntegrityCheckModel::kSelectAll;
  });
  ASSERT_TRUE(dispatcher.dispatch(cmd::IntegrityCheck));
  EXPECT_EQ(fake.dialogs.back(), "INTEGRITYCHECK");
  EXPECT_EQ(app.currentPage().selection, (std::vector<int>{unknownA, unknownB}));
}

TEST_F(SearchDialogsTest, GlobalReplaceReplacesTheSelectedItemsOfTheChosenType) {
  using dialogs::GlobalReplaceModel;
  mission::MissionDocument& doc = app.document();
  const int jeepA = add(kJeep, 1, 0, 10);
  add(kJeep, 2, 0, 20); // not selected: stays
  const int ranger = add(kRanger, 3, 0, 30);
  const int jeepB = add(kJeep, 4, 0, 40);
  doc.items[static_cast<std::size_t>(jeepB)].facing[0] = 90;
  app.currentPage().selection = {jeepA, ranger, jeepB};

  fake.queueDialog([&](platform::DialogModel& m) {
    auto& model = static_cast<GlobalReplaceModel&>(m);
    // The types of the selected items, and every named record, by name.
    EXPECT_EQ(model.objects(), (std::vector<dialogs::ReplaceEntry>{{"Jeep", kJeep}, {"Ranger", kRanger}}));
    std::vector<std::string> names;
    for (const dialogs::ReplaceEntry& e : model.replacements()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Flag", "Jeep", "Medic", "Ranger", "Tank"}));
    EXPECT_EQ(model.start(0, {}), 0); // no replacement chosen: nothing happens
    EXPECT_EQ(doc.itemCount(), 4);
    const int chosen[] = {4, 0}; // Tank and Flag
    EXPECT_EQ(model.start(0, chosen), 2);
    // Only the ranger's type is left to replace among the selected.
    EXPECT_EQ(model.objects(), (std::vector<dialogs::ReplaceEntry>{{"Flag", kFlag}, {"Ranger", kRanger},
                                                                    {"Tank", kTank}}));
    return platform::kDialogCancel;
  });
  ASSERT_TRUE(dispatcher.dispatch(cmd::GlobalReplace));
  EXPECT_EQ(fake.dialogs.back(), "101");

  // The unselected jeep and the ranger, then a tank and a flag at each
  // replaced jeep's place, heading kept.
  ASSERT_EQ(doc.itemCount(), 6);
  const std::vector<std::pair<int, int>> expected = {{kJeep, 20}, {kRanger, 30}, {kTank, 10},
                                                     {kFlag, 10}, {kTank, 40},   {kFlag, 40}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(doc.items[i].type_id, expected[i].first) << i;
    EXPECT_EQ(doc.items[i].position[0], expected[i].second << 16) << i;
  }
  EXPECT_EQ(doc.items[4].facing[0], 90);
  EXPECT_EQ(app.currentPage().selection, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(app.currentPage().modified);

  // The replaced jeeps come back with one undo.
  ASSERT_TRUE(dispatcher.dispatch(cmd::Undo));
  int jeeps = 0;
  for (const mission::Item& item : doc.liveItems()) jeeps += item.type_id == kJeep;
  EXPECT_EQ(jeeps, 3);
}

TEST_F(SearchDialogsTest, AboutShowsTheVersion) {
  fake.queueDialog([](platform::DialogModel& m) {
    auto& model = static_cast<dialogs::AboutModel&>(m);
    EXPECT_EQ(model.title(), "About Kav");
    EXPECT_EQ(model.versionText(), "Version 2.60");
    return platform::kDialogOk;
  });
  ASSERT_TRUE(dispatcher.dispatch(cmd::About));
  EXPECT_EQ(fake.dialogs, std::vector<std::string>{"6032"});
}

TEST_F(SearchDialogsTest, TerrainReloadShowsItsNameAndProgress) {
  mission::setText(app.document().general.terrain, "nowhere");
  EXPECT_FALSE(reloadPageTerrain(app, app.currentPageIndex()));
  ASSERT_EQ(fake.statusWindows.size(), 1u);
  EXPECT_EQ(fake.statusWindows[0].lines, std::vector<std::string>{"Loading nowhere..."});
  // Refused at its definition: the first step only, never complete.
  EXPECT_EQ(fake.statusWindows[0].progress, (std::vector<std::pair<int, int>>{{0, 5}}));
  EXPECT_FALSE(fake.statusWindows[0].open);
}

} // namespace
} // namespace kav::shell
