/*
 * Checks how the pages' mission documents relate to their modified flags. A change to any
 * document, the clipboard included, marks whichever page is current, whatever document holds the
 * change. Clear resets the current page's document in place. The SSN cleanup and side-flip
 * commands rewrite items but leave the page unmarked.
 */
#include <gtest/gtest.h>

#include "mission/document.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

using mission::MissionDocument;

class PageDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    ASSERT_TRUE(app.startup("", host));
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
};

// Page 0 is current here, so an item added to the clipboard marks page 0 and takes page 0's layer,
// 4.
TEST_F(PageDocumentsTest, ChangesToAnyDocumentMarkTheCurrentPage) {
  app.page(0).document->general.current_layer = 4;
  const int index = app.clipboard().addItem(1000, 0, 0, 0);
  ASSERT_EQ(index, 0);
  EXPECT_TRUE(app.page(0).modified);
  EXPECT_FALSE(app.page(1).modified);
  // New items take the current page's layer, whichever document holds them.
  EXPECT_EQ(app.clipboard().items[0].layer, 4);

  app.page(0).modified = false;
  app.switchPage(1);
  // After the switch, page 1 is current, so this change to page 0's own document marks page 1.
  app.page(0).document->addItem(1000, 0, 0, 0);
  EXPECT_TRUE(app.page(1).modified);
  EXPECT_FALSE(app.page(0).modified);
}

TEST_F(PageDocumentsTest, ClearResetsTheCurrentPageInPlace) {
  // Each page starts with three insert entries, and this push makes four.
  for (int i = 0; i < 2; ++i) app.page(i).insertList.push_back(InsertEntry{"01 road", 0});
  MissionDocument* document = app.page(0).document.get();
  document->addItem(1000, 0, 0, 0);
  mission::setText(document->general.path, "/missions/a.mis");
  app.page(0).modified = false;

  Dispatcher(app).dispatch(cmd::Clear);
  // The same object stays in place, so pointers taken into the document remain valid after Clear.
  EXPECT_EQ(app.page(0).document.get(), document);
  EXPECT_EQ(document->itemCount(), 0);
  EXPECT_EQ(mission::textOf(document->general.path), "");
  EXPECT_EQ(document->general.start_time, 1500);
  // Clear drops only the pushed entry and keeps the three entries the page started with.
  EXPECT_EQ(app.page(0).insertList.size(), 3u); // the rulers stay
  EXPECT_EQ(app.page(1).insertList.size(), 4u);

  // The page that is not current keeps its insert list.
  app.resetPage(1);
  EXPECT_EQ(app.page(1).insertList.size(), 4u);
}

// Ids 5 and 9 are renumbered 1 and 2 in item order with no redraw. The side flip turns team 1 into
// 2 and redraws the view.
TEST_F(PageDocumentsTest, CleanupSsnsAndFlipSidesCommands) {
  MissionDocument& d = app.document();
  for (int ssn : {5, 9}) d.items[static_cast<std::size_t>(d.addItem(1000, 0, 0, 0))].id = ssn;
  d.items[0].team = 1;
  app.page(0).modified = false;
  Dispatcher dispatcher(app);

  const int presents = host.presentCount;
  dispatcher.dispatch(cmd::CleanupSsns);
  EXPECT_EQ(d.items[0].id, 1);
  EXPECT_EQ(d.items[1].id, 2);
  EXPECT_EQ(host.presentCount, presents);

  dispatcher.dispatch(cmd::FlipMpSides);
  EXPECT_EQ(d.items[0].team, 2);
  EXPECT_GT(host.presentCount, presents);
  EXPECT_FALSE(app.page(0).modified);
}

} // namespace
} // namespace kav::shell
