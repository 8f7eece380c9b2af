/*
 * Checks the dialog that picks an item to insert and the click and drag that then place the pick
 * on the map. Each test builds the editor with a catalog written in SetUp, queues a scripted
 * answer for the next dialog with choose, and presses the mouse through the map tools. The outcome
 * is read from the current document's items and, for tiles, from the page's tile manager.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mission/item_catalog.h"
#include "shell/application.h"
#include "shell/editing.h"
#include "shell/insert_item.h"
#include "shell/mouse_tools.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

// Positions are fixed point with 65536 units per metre; the tests divide by this value to compare
// in metres.
constexpr std::int32_t kMetre = 65536;

// The editor with a small catalog written here: two markers (one hidden from
// the tools, one an ambient sound), two vehicles with subtypes, a person with
// four numbered variants. One pixel is one metre.
class InsertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
    // Each record runs from begin to end, and the records are joined with CRLF before loading.
    const std::vector<std::string> lines = {
        "begin Flag",   "id 100500", "type marker",  "graphic flag", "end",
        "begin Beacon", "id 100501", "type marker",  "attrib: NoTool", "end",
        "begin Cricket", "id 100502", "type marker", "soundloop_2 cricket", "end",
        "begin Tank",   "id 101001", "type vehicle", "graphic tank", "subtype Tracked Armed", "end",
        "begin Jeep",   "id 101002", "type vehicle", "graphic jeep", "subtype Armed", "end",
        "begin Man_01", "id 103001", "type person",  "graphic man", "random_size 4", "end",
        "begin Man_02", "id 103002", "type person",  "graphic man", "end",
        "begin Man_03", "id 103003", "type person",  "graphic man", "end",
        "begin Man_04", "id 103004", "type person",  "graphic man", "end",
        "begin Rock",   "id 100900", "end", // no class: never offered
    };
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    ASSERT_TRUE(app.catalogs().items.loadBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    app.view().scale = 1.0f / 256.0f;
    // Start-up messages are dropped so that each test sees only its own.
    fake.messages.clear();
  }
  // Entry text may hold a tab; only the part after the first tab is kept, or the whole text when
  // there is no tab.
  std::vector<std::string> names(const InsertItemModel& model) {
    std::vector<std::string> out;
    for (const InsertListEntry& e : model.entries()) {
      const std::size_t tab = e.text.find('\t');
      out.push_back(tab == std::string::npos ? e.text : e.text.substr(tab + 1));
    }
    return out;
  }
  int bit(std::string_view name) { return app.itemCatalog().subtypes().find(name); }
  // The next dialog picks the entry named `name` with the given settings.
  void choose(std::string name, int filter, unsigned drop = 0, bool oval = false) {
    // The callback runs when the next dialog opens. The filter is set before the cursor because
    // the cursor index refers to the list the filter leaves. If the name is missing, the cursor is
    // not moved; if it occurs twice, the last match wins.
    fake.queueDialog([=, this](platform::DialogModel& m) {
      auto& model = static_cast<InsertItemModel&>(m);
      model.setTypeFilter(filter);
      const std::vector<std::string> offered = names(model);
      for (std::size_t i = 0; i < offered.size(); ++i)
        if (offered[i] == name) model.setCursor(static_cast<int>(i));
      model.setDropCount(drop);
      model.setOval(oval);
      model.setRandomFacing(false);
      return model.accept() ? platform::kDialogOk : platform::kDialogCancel;
    });
  }
  // The map centre is metre 0. Screen y grows downward, so a positive metre y gives a smaller
  // pixel row.
  int px(int xm) { return app.mapBuffer().width / 2 + xm; }
  int py(int ym) { return app.mapBuffer().height / 2 - ym; }
  mission::Item& item(int i) { return app.document().items[static_cast<std::size_t>(i)]; }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  InsertSettings settings;
};

TEST_F(InsertTest, TheFiltersOfferTheMatchingRecordsInTextOrder) {
  struct Case {
    int filter;
    std::vector<std::string> subtypes;
    bool exclude, showSounds;
    std::vector<std::string> expected;
  };
  // Beacon carries NoTool and is never listed. Cricket is listed only while sounds are shown. Rock
  // has no type and appears under no filter. With exclude set, both vehicles drop out because each
  // has a selected subtype, and the four Man records stay.
  const std::vector<Case> cases = {
      {4, {}, false, false, {"Flag"}},
      {4, {}, false, true, {"Cricket", "Flag"}}, // no graphic: the name alone sorts first
      {1, {"Tracked", "Armed"}, false, true, {"Tank"}},
      {1, {"Armed"}, false, true, {"Jeep", "Tank"}},
      {0, {"Tracked", "Armed"}, true, true,
       {"Cricket", "Flag", "Jeep", "Man_01", "Man_02", "Man_03", "Man_04"}},
  };
  for (const Case& c : cases) {
    app.setShowSounds(c.showSounds);
    InsertItemModel model(app, settings);
    model.clearSubtypes();
    for (const std::string& s : c.subtypes) model.setSubtypeSelected(bit(s), true);
    model.setExcludeSubtypes(c.exclude);
    model.setTypeFilter(c.filter);
    EXPECT_EQ(names(model), c.expected) << c.filter;
  }
}

TEST_F(InsertTest, ReopeningShowsThePreviousChoices) {
  {
    InsertItemModel model(app, settings);
    model.setTypeFilter(1);
    model.setSubtypeSelected(bit("Armed"), true);
    model.setCursor(1); // Tank
    ASSERT_TRUE(model.accept());
  }
  EXPECT_EQ(settings.chosenName, "Tank");
  InsertItemModel again(app, settings);
  EXPECT_EQ(again.typeFilter(), 1);
  EXPECT_TRUE(again.subtypeSelected(bit("Armed")));
  ASSERT_GE(again.cursor(), 0);
  EXPECT_EQ(names(again)[static_cast<std::size_t>(again.cursor())], "Tank");
  // An empty list ends as Cancel.
  again.setTypeFilter(5);
  EXPECT_FALSE(again.accept());
  EXPECT_TRUE(settings.cancelled);
}

TEST_F(InsertTest, AClickInsertsTheChosenItemAtTheSnappedPoint) {
  app.view().insertMode = 1;
  app.view().snapToGrid = 1;
  app.view().gridSize = 512;
  choose("Flag", 4);
  app.mouseTools().leftPress(px(7), py(-3), false, false);
  ASSERT_EQ(app.document().itemCount(), 1);
  // Throughout this file the expected type_id is the catalog id less 100000: 100500 gives 500, and
  // 103001 gives 3001.
  EXPECT_EQ(item(0).type_id, 500);
  // The click at (7, -3) metres is expected to land on the grid point (8, -4).
  EXPECT_EQ(item(0).position[0], 8 * kMetre);
  EXPECT_EQ(item(0).position[1], -4 * kMetre);
  EXPECT_TRUE(app.currentPage().modified);
  // Cancelled: nothing.
  fake.queueDialog([](platform::DialogModel& m) {
    static_cast<InsertItemModel&>(m).cancel();
    return platform::kDialogCancel;
  });
  app.mouseTools().leftPress(px(20), py(0), false, false);
  EXPECT_EQ(app.document().itemCount(), 1);
}

TEST_F(InsertTest, UtilitiesInsertRulersAndTilesFromTheInsertList) {
  Page& page = app.currentPage();
  page.tiles = std::make_unique<gamedata::TileManager>();
  for (int picture = 0; picture < 3; ++picture) {
    InsertEntry e;
    std::snprintf(e.name, sizeof e.name, "%02d tile", picture + 4);
    e.value = picture;
    page.insertList.push_back(e);
  }
  app.view().insertMode = 1;
  // This picks "05 tile", the second insert-list entry. The next pick is "06 tile", whose value is
  // picture 2.
  choose(page.insertList[1].name, 101);
  app.mouseTools().leftPress(px(3), py(3), false, false);
  choose("06 tile", 101);
  app.mouseTools().leftPress(px(3), py(3) + 0, false, false);
  ASSERT_EQ(app.document().itemCount(), 2);
  EXPECT_EQ(item(0).type_id, 1);
  EXPECT_EQ(item(0).item_class, mission::kClassUtility);
  EXPECT_EQ(item(1).type_id, 5);
  EXPECT_EQ(item(1).extra_bheight, 2);
  // Only one of the two presses makes a tile: picture 2, at the same x as the second item. That x
  // has zero low 16 bits, which is a whole metre.
  ASSERT_EQ(page.tiles->tileCount(), 1);
  EXPECT_EQ(page.tiles->tile(0)->picture, 2);
  EXPECT_EQ(item(1).position[0] & 0xFFFF, 0);
  EXPECT_EQ(page.tiles->tile(0)->x, item(1).position[0]);
}

TEST_F(InsertTest, AreaDropsLandInsideTheDraggedArea) {
  struct Case {
    unsigned count;
    bool oval;
  };
  // The cases check a count of 0, which inserts nothing, a rectangle, and an oval.
  for (const Case& c : {Case{0, false}, Case{5, false}, Case{40, true}}) {
    app.resetPage(app.currentPageIndex());
    app.view().insertMode = 1;
    choose("Jeep", 1, c.count, c.oval);
    // The true argument starts a drag from (-10, 20) to (30, -20) metres instead of a single
    // click.
    app.mouseTools().leftPress(px(-10), py(20), true, false);
    app.mouseTools().mouseMove(px(30), py(-20));
    app.mouseTools().leftRelease(px(30), py(-20));
    ASSERT_EQ(app.document().itemCount(), static_cast<int>(c.count));
    for (int i = 0; i < app.document().itemCount(); ++i) {
      const double x = item(i).position[0] / double(kMetre), y = item(i).position[1] / double(kMetre);
      EXPECT_GE(x, -10);
      EXPECT_LE(x, 30);
      EXPECT_GE(y, -20);
      EXPECT_LE(y, 20);
      if (c.oval) {
        // The oval fills the dragged box, with its centre at (10, 0) and both radii 20 metres. A
        // point inside satisfies (x-10)²/400 + y²/400 ≤ 1, and the small tolerance allows for
        // rounding.
        EXPECT_LE((x - 10) * (x - 10) / 400 + y * y / 400, 1.0001) << x << "," << y;
      }
    }
  }
}

TEST_F(InsertTest, ARecordWithVariantsInsertsOneOfThem) {
  app.view().insertMode = 1;
  std::set<int> types;
  // Man_01 declares random_size 4. Twenty-four inserts are expected to reach all four numbered
  // variants.
  for (int n = 0; n < 24; ++n) {
    choose("Man_01", 3);
    app.mouseTools().leftPress(px(n), py(0), false, false);
  }
  for (int i = 0; i < app.document().itemCount(); ++i) types.insert(item(i).type_id);
  EXPECT_EQ(app.document().itemCount(), 24);
  EXPECT_EQ(types, (std::set<int>{3001, 3002, 3003, 3004}));
}

} // namespace
} // namespace kav::shell
