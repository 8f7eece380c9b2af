// kavtool edit-event: delete, move and copy whole events of a mission written
// by our own writer, the references following their events in the saved file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "mission/document.h"
#include "mission/fixed_text.h"
#include "mission/mis_format.h"
#include "run_tool.h"
#include "support/editor_texts.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::tool {
namespace {

// Fixture for the edit-event tests: each test gets a fresh sandbox holding the compiled editor
// texts, one item definition and in.mis, so every run of the tool starts from the same three
// events.
class EditEventCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.enter();
    auto parsed = text::parseTableSource(
        test::readFile(std::filesystem::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"));
    ASSERT_TRUE(parsed);
    game.write("kavtext.bin", *text::writeTable(*parsed));
    // The only item definition is the waypoint marker; summary finds the placed marker by type_id
    // 6005.
    game.write("items.def", "begin Waypoint\r\nid 106005\r\ntype marker\r\ngraphic wp\r\nend\r\n");

    // Kept alive until SetUp returns, so it covers the reset and the save that follow.
    test::ScopedEditorTexts texts;
    auto doc = std::make_unique<mission::MissionDocument>();
    doc->reset(mission::PageRole::Other);
    // A (0) -> C, B (1) -> A and itself, C (2) -> B; the marker advances on C.
    const int refs[3][2] = {{2, 2}, {0, 1}, {1, 1}};
    // Builds events A, B and C at indices 0 to 2: field 3 of the trigger row gets refs[i][0] and
    // field 3 of the action row gets refs[i][1], which are the fields summary reads back. For
    // example, i = 1 gives B a trigger on event 0 (A) and an action resetting event 1 (B itself).
    for (int i = 0; i < 3; ++i) {
      mission::Event e{};
      mission::setText(e.name, std::string(1, static_cast<char>('A' + i)));
      e.trigger_count = 1;
      e.triggers[0] = {0, mission::kTriggerEvent, 0, refs[i][0], 0, 0, 0, 0};
      e.action_count = 1;
      e.actions[0] = {0, mission::kActionResetEvent, 0, refs[i][1], 0, 0, 0, 0};
      doc->appendEvent(e);
    }
    // The index returned by addItem selects the new item in doc->items, and the reference is used
    // before anything else is added.
    mission::Item& marker = doc->items[static_cast<std::size_t>(doc->addItem(6005, 0, 0, 0))];
    marker.waypoint_id = 3;
    marker.wpnumber = 1;
    // This ties the marker to event 2 (C), so the baseline summary ends in wp:C and deleting event
    // 2 has to clear it.
    marker.wp_adv_trigger = 2;
    ASSERT_TRUE(mission::saveMission(*doc, "in.mis", mission::MisView{}));
  }

  // The saved events as "name>trigger target/action target" (a missing row is
  // "-"), then the marker's event.
  std::string summary(const std::string& path) {
    auto doc = std::make_unique<mission::MissionDocument>();
    // EXPECT rather than ASSERT: a parse failure is recorded, and the summary is still built from
    // whatever was read.
    EXPECT_TRUE(mission::parseMission(*doc, test::readFile(game / path), mission::PageRole::Other, nullptr));
    std::string out;
    // Resolves an event index to its name through the raw event array, giving "?" for negative or
    // out-of-range indices. A dangling reference therefore shows up as "?" rather than as a wrong
    // name.
    auto name = [&](int event) {
      return event >= 0 && event < doc->eventCount()
                 ? std::string(mission::textOf(doc->events[static_cast<std::size_t>(event)].name))
                 : "?";
    };
    for (const mission::Event& e : doc->liveEvents()) {
      out += std::string(mission::textOf(e.name)) + ">";
      // An event with no trigger rows prints "-". This is how the rows that pointed at a deleted
      // event show after a delete.
      out += e.trigger_count ? name(e.triggers[0][3]) : "-";
      out += "/";
      out += e.action_count ? name(e.actions[0][3]) : "-";
      out += " ";
    }
    for (const mission::Item& item : doc->liveItems())
      if (item.type_id == 6005) out += "wp:" + (item.wp_adv_trigger < 0 ? "-" : name(item.wp_adv_trigger));
    return out;
  }

  test::Sandbox game;
  test::FakePlatform platform; // for the fixture's own save
};

TEST_F(EditEventCommandTest, EveryReferenceStaysOnItsEvent) {
  // Baseline as written by SetUp: A>C/C means A's trigger and action both point at C.
  ASSERT_EQ(summary("in.mis"), "A>C/C B>A/B C>B/B wp:C");
  struct Case {
    std::vector<std::string> op;
    std::string after;
  } cases[] = {
      {{"up", "2"}, "A>C/C C>B/B B>A/B wp:C"},
      {{"down", "0"}, "B>A/B A>C/C C>B/B wp:C"},
      {{"delete", "1"}, "A>C/C C>-/- wp:C"},
      {{"delete", "2"}, "A>-/- B>A/B wp:-"},
      {{"copy", "1", "0"}, "B>A/B A>C/C B>A/B C>B/B wp:C"},
  };
  // Each case reads the untouched in.mis and overwrites out.mis, so the cases do not depend on
  // each other. For example, "up 2" gives the order A C B while A still points at C; "delete 1"
  // drops C's rows that named B, giving C>-/-; "copy 1 0" puts a copy of B first, and the
  // originals each move up one index but keep their targets.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op[0]);
    std::vector<std::string> args = {"edit-event", "in.mis", "out.mis"};
    args.insert(args.end(), c.op.begin(), c.op.end());
    const Result r = runTool(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(summary("out.mis"), c.after);
  }
  // The marker that advanced on a deleted event is reported.
  const Result r = runTool({"edit-event", "in.mis", "out.mis", "delete", "2"});
  EXPECT_NE(r.err.find("advanced on the deleted event"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "2 events\n");
}

// Each refused operation must exit 1 with its message and must not create out.mis.
TEST_F(EditEventCommandTest, RefusesWhatTheEditorCannotDo) {
  struct Bad {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"edit-event", "in.mis", "out.mis", "up", "0"}, "event 0 cannot move up"},
      {{"edit-event", "in.mis", "out.mis", "down", "2"}, "the last event cannot move down"},
      {{"edit-event", "in.mis", "out.mis", "delete", "3"}, "no event 3"},
      {{"edit-event", "in.mis", "out.mis", "delete", "x"}, "not an event number"},
      {{"edit-event", "in.mis", "out.mis", "copy", "1"}, "usage: kavtool edit-event"},
      {{"edit-event", "in.mis", "out.mis", "swap", "1"}, "usage: kavtool edit-event"},
  };
  // With three events, valid numbers are 0 to 2. "copy" needs both a source and a place, so "copy
  // 1" alone falls to the usage text, as the unknown "swap" does.
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.message);
    const Result r = runTool(b.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    // Nothing in this test writes out.mis successfully, because the fixture is rebuilt per test,
    // so its absence after each case shows that the failed run wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(game / "out.mis"));
  }
}

} // namespace
} // namespace kav::tool
