/*
 * Tests of the AI link, mostly by calling handleRequest directly with a FakeEditor that records
 * each select, move, turn, add, redraw and post instead of acting, then comparing the reply text
 * and those records. Every request except a bare ping starts with an "@<ms> " stamp that must be
 * no more than 3000 ms before the caller's now, with the 32-bit millisecond counter allowed to
 * wrap; otherwise the reply is "err stale". Commands that change the document are only named in
 * the returned Outcome, never posted while handling. The AiLinkSwitch fixture points the link at a
 * fresh temporary folder through KAV_AILINK_PATH and runs a real client against the link's timer
 * tick.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "mission/document.h"
#include "support/fake_platform.h"
#include "tools/ai_link.h"

namespace kav::tools::ailink {
namespace {

using namespace std::string_literals;

// Far enough from zero that every stamp in these tests, down to kNow - 5000, stays clear of the
// 32-bit wrap.
constexpr std::uint32_t kNow = 1'000'000;

// The editor as a request sees it: a document of a few items and a record of
// every edit and post.
class FakeEditor final : public LinkHost {
 public:
  // Each FakeEditor owns its own empty document, so cases never share items.
  FakeEditor() : doc(std::make_unique<mission::MissionDocument>()) {}

  // Appends an item with SSN `ssn` at (x, y, z) with heading `heading`.
  int item(int ssn, std::int32_t x = 0, std::int32_t y = 0, std::int32_t z = 0,
           std::int32_t heading = 0) {
    // Every item gets type 1001; the SSN is then written into id and the heading into facing[0],
    // which is where select and turn read them.
    const int index = doc->addItem(1001, x, y, z);
    doc->items[static_cast<std::size_t>(index)].id = ssn;
    doc->items[static_cast<std::size_t>(index)].facing[0] = heading;
    return index;
  }

  // These fixed values are what the ping replies below report, as in "ok 4242 1 1 0".
  int processId() override { return 4242; }
  int currentPage() override { return 1; }
  mission::MissionDocument& document() override { return *doc; }
  bool modified() override { return isModified; }
  bool busy() override { return isBusy; }
  // Reports false when no log box is open, which the busy test turns into "err no log box".
  bool closeExportLog() override {
    if (!logOpen) return false;
    logOpen = false;
    return true;
  }
  void selectAlone(int index) override { selected.push_back(index); }
  void moveSelection(std::int32_t dx, std::int32_t dy, std::int32_t dz) override {
    moves.push_back({dx, dy, dz});
  }
  void turnSelection(int degrees) override { turns.push_back(degrees); }
  // Records the request and hands back addResult as the new SSN; resetting addResult makes the add
  // fail.
  std::optional<int> addItem(std::int32_t typeId, std::int32_t x, std::int32_t y, std::int32_t z,
                             std::int32_t heading) override {
    adds.push_back({typeId, x, y, z, heading});
    return addResult;
  }
  void redraw() override { ++redraws; }
  void post(Posted command) override { posts.push_back(command); }

  std::unique_ptr<mission::MissionDocument> doc;
  bool isModified = false;
  bool isBusy = false;
  bool logOpen = false;
  std::optional<int> addResult = 77;
  std::vector<int> selected;
  std::vector<std::array<std::int32_t, 3>> moves;
  std::vector<int> turns;
  std::vector<std::array<std::int32_t, 5>> adds;
  std::vector<Posted> posts;
  int redraws = 0;
};

// Builds the "@<ms> " prefix, trailing blank included, that a request must start with.
std::string stamp(std::uint32_t ms) {
  return "@" + std::to_string(ms) + " ";
}

// Keeps only the reply text and drops the posted command from the Outcome.
std::string reply(FakeEditor& editor, std::string_view request, std::uint32_t now = kNow) {
  return handleRequest(request, now, editor).reply;
}

TEST(AiLinkRequests, TheStampRule) {
  struct Case {
    std::string request;
    std::uint32_t now;
    std::string reply;
  };
  // 2999 ms old, just inside the 3000 ms limit that the next cases probe from both sides.
  const std::string fresh = stamp(kNow - 2999);
  const Case cases[] = {
      // ping needs no stamp; everything else does.
      {"ping", kNow, "ok 4242 1 1 0"},
      {"select 12", kNow, "err stale"},
      {fresh + "select 12", kNow, "ok"},
      {stamp(kNow - 3000) + "select 12", kNow, "ok"},
      {stamp(kNow - 3001) + "select 12", kNow, "err stale"},
      {stamp(kNow + 1) + "select 12", kNow, "err stale"},
      // The counters wrap at 32 bits: 1,000 ms before 200 is a large number.
      {stamp(4294967295u - 799) + "select 12", 200, "ok"},
      // A stamped ping is held to its stamp like any other request.
      {stamp(kNow - 5000) + "ping", kNow, "err stale"},
      {stamp(kNow) + "ping", kNow, "ok 4242 1 1 0"},
      // Not a stamp.
      {"@ select 12", kNow, "err stale"},
      {"@12x select 12", kNow, "err stale"},
      {"@-5 select 12", kNow, "err stale"},
      {"", kNow, "err stale"},
      // A stamp and no command.
      {stamp(kNow), kNow, "err unknown command"},
      {stamp(kNow) + "Select 12", kNow, "err unknown command"},
      {stamp(kNow) + "selectselectselect 12", kNow, "err unknown command"},
  };
  // Each case gets a fresh editor holding SSN 12, so a stamp that passes makes "select 12" answer
  // "ok".
  for (const Case& c : cases) {
    FakeEditor editor;
    editor.item(12);
    EXPECT_EQ(reply(editor, c.request, c.now), c.reply) << c.request;
  }
}

TEST(AiLinkRequests, LineEndsBlanksAndTokenLengths) {
  FakeEditor editor;
  editor.item(12, 100, 200, 300);
  const std::string s = stamp(kNow);
  // Trailing CR and LF go; runs of blanks separate like one.
  EXPECT_EQ(reply(editor, s + "move 12 1 2 3\r\n"), "ok");
  EXPECT_EQ(reply(editor, s + "move 12 1 2 3"), "ok");
  EXPECT_EQ(reply(editor, "  " + s + "  move   12 1 2 3 \n\r\n"), "ok");
  ASSERT_EQ(editor.moves.size(), 3u);
  // The fake never applies a move, so all three requests measure from (100, 200, 300) to (1, 2, 3)
  // and record the same (-99, -198, -297).
  for (const auto& move : editor.moves) EXPECT_EQ(move, (std::array<std::int32_t, 3>{-99, -198, -297}));
  // Only the first 15 characters of a token count.
  EXPECT_EQ(reply(editor, s + "select 000000000000000012"), "err no such id");
  EXPECT_EQ(reply(editor, s + "select 000000000000012"), "ok");
}

TEST(AiLinkRequests, NumbersAndArguments) {
  struct Case {
    std::string request;
    std::string reply;
  };
  const std::string s = stamp(kNow);
  const Case cases[] = {
      {"move 12 1 2", "err bad args"},
      {"move 12 1 2 x", "err bad args"},
      {"select", "err bad args"},
      {"select 12x", "err bad args"},
      {"select -", "err bad args"},
      {"select +12", "err bad args"},
      {"select 2147483648", "err bad args"}, // beyond 32 bits
      {"select -2147483649", "err bad args"},
      {"turn 12", "err bad args"},
      {"add 1001 0 0 0", "err bad args"},
      {"delete", "err bad args"},
      {"select 12 13", "ok"}, // more than the command takes is ignored
      {"turn 12 -2147483648", "ok"},
  };
  for (const Case& c : cases) {
    FakeEditor editor;
    editor.item(12);
    EXPECT_EQ(reply(editor, s + c.request), c.reply) << c.request;
    // Any refused request must leave every record empty, so arguments are checked before the
    // editor is touched.
    if (c.reply != "ok") {
      EXPECT_TRUE(editor.selected.empty() && editor.moves.empty() && editor.turns.empty() &&
                  editor.adds.empty() && editor.posts.empty())
          << c.request;
    }
  }
}

TEST(AiLinkRequests, ControlBytesNeverMakeAValidRequest) {
  struct Case {
    std::string request;
    std::string reply;
  };
  const std::string s = stamp(kNow);
  const Case cases[] = {
      {"ping\0"s, "err stale"},
      {"pi\0ng"s, "err stale"},
      {s + "sel\0ect 12"s, "err unknown command"},
      {s + "select\t12"s, "err unknown command"},
      {s + "select 1\x01"s "2", "err bad args"},
      {s + "select 12\0"s, "err bad args"},
      {s + "select 12 \x7f"s, "err bad args"},
      {s + "select 12 1 2 3 4 5 6 7 \x1b"s, "err bad args"},
      {s + "undo \0"s, "err bad args"},
      {"@1000000\0 select 12"s, "err stale"},
      // A CR inside the request is a control byte, not a line end.
      {s + "select 12\r 13"s, "err bad args"},
  };
  // Each control byte is refused before anything is selected or posted, whether it sits in the
  // stamp, the command or an argument.
  for (const Case& c : cases) {
    FakeEditor editor;
    editor.item(12);
    EXPECT_EQ(reply(editor, c.request), c.reply);
    EXPECT_TRUE(editor.selected.empty() && editor.posts.empty());
  }
}

TEST(AiLinkRequests, SelectFindsTheFirstItemOfThatSsnAndRefusesPseudoItems) {
  FakeEditor editor;
  editor.item(5);
  const int first = editor.item(12);
  editor.item(12);
  const int ruler = editor.item(30);
  // Utility-class items with type 1 or type 7 are the pseudo items that every item command below
  // refuses.
  editor.doc->items[static_cast<std::size_t>(ruler)].item_class = mission::kClassUtility;
  editor.doc->items[static_cast<std::size_t>(ruler)].type_id = 1;
  const int tile = editor.item(31);
  editor.doc->items[static_cast<std::size_t>(tile)].item_class = mission::kClassUtility;
  editor.doc->items[static_cast<std::size_t>(tile)].type_id = 7;
  const std::string s = stamp(kNow);

  EXPECT_EQ(reply(editor, s + "select 12"), "ok");
  EXPECT_EQ(editor.selected, std::vector<int>{first});
  // A successful select redraws once.
  EXPECT_EQ(editor.redraws, 1);
  for (const char* request : {"select 30", "select 31", "move 31 0 0 0", "turn 30 5", "delete 31"})
    EXPECT_EQ(reply(editor, s + request), "err pseudo item") << request;
  for (const char* request : {"select 99", "move 99 0 0 0", "turn 99 5", "delete 99"})
    EXPECT_EQ(reply(editor, s + request), "err no such id") << request;
  // None of the refused requests added a selection beyond the first.
  EXPECT_EQ(editor.selected.size(), 1u);
  EXPECT_TRUE(editor.posts.empty());
}

TEST(AiLinkRequests, MoveGoesByTheDistanceToTheTarget) {
  FakeEditor editor;
  const int index = editor.item(12, 655360, -65536, 1000);
  const int far = editor.item(13, 2147483000, 0, 0);
  const std::string s = stamp(kNow);
  EXPECT_EQ(reply(editor, s + "move 12 720896 65536 0"), "ok");
  // Across the whole 32-bit range the item still lands on the target.
  EXPECT_EQ(reply(editor, s + "move 13 -2147483000 0 0"), "ok");
  EXPECT_EQ(editor.selected, (std::vector<int>{index, far}));
  ASSERT_EQ(editor.moves.size(), 2u);
  // The move is the target minus the current position: 720896 - 655360 = 65536, 65536 - (-65536) =
  // 131072, 0 - 1000 = -1000.
  EXPECT_EQ(editor.moves[0], (std::array<std::int32_t, 3>{65536, 131072, -1000}));
  // The true distance, -4294966000, does not fit in 32 bits, so the check adds the recorded move
  // to the start position modulo 2^32 and expects the target.
  EXPECT_EQ(static_cast<std::int32_t>(2147483000u + static_cast<std::uint32_t>(editor.moves[1][0])),
            -2147483000);
}

TEST(AiLinkRequests, TurnGoesTheWholeDegreesToTheHeading) {
  struct Case {
    std::int32_t heading;
    std::string target;
    std::optional<int> turn; // nothing: no turn at all
  };
  const Case cases[] = {
      {10, "-90", 260}, {10, "10", std::nullopt}, {10, "370", std::nullopt}, {350, "10", 20},
      {-30, "30", 60},  {0, "-1", 359},          {200, "-160", std::nullopt},
  };
  for (const Case& c : cases) {
    FakeEditor editor;
    const int index = editor.item(12, 0, 0, 0, c.heading);
    EXPECT_EQ(reply(editor, stamp(kNow) + "turn 12 " + c.target), "ok");
    EXPECT_EQ(editor.selected, std::vector<int>{index});
    EXPECT_EQ(editor.turns, c.turn ? std::vector<int>{*c.turn} : std::vector<int>{})
        << c.heading << " to " << c.target;
  }
}

TEST(AiLinkRequests, AddRepliesTheNewSsn) {
  FakeEditor editor;
  // All five numbers reach addItem unchanged, and the reply carries the SSN that addItem returned,
  // 77 by default.
  EXPECT_EQ(reply(editor, stamp(kNow) + "add 1001 65536 -131072 5 -45"), "ok 77");
  ASSERT_EQ(editor.adds.size(), 1u);
  EXPECT_EQ(editor.adds[0], (std::array<std::int32_t, 5>{1001, 65536, -131072, 5, -45}));
  EXPECT_EQ(editor.redraws, 1);
  editor.addResult.reset();
  EXPECT_EQ(reply(editor, stamp(kNow) + "add 9 0 0 0 0"), "err add failed");
}

TEST(AiLinkRequests, PostedCommandsAreQueuedNotRun) {
  struct Case {
    std::string request;
    Posted posted;
  };
  const Case cases[] = {{"delete 12", Posted::Delete},  {"undo", Posted::Undo},
                        {"redo", Posted::Redo},        {"save", Posted::Save},
                        {"saveexport", Posted::SaveAndExport}};
  for (const Case& c : cases) {
    FakeEditor editor;
    const int index = editor.item(12);
    // handleRequest is called directly here to see the Outcome's posted field, which the reply
    // helper drops.
    const Outcome outcome = handleRequest(stamp(kNow) + c.request, kNow, editor);
    EXPECT_EQ(outcome.reply, "ok posted");
    EXPECT_EQ(outcome.posted, c.posted);
    // The link posts once the reply is out, not while handling.
    EXPECT_TRUE(editor.posts.empty());
    if (c.posted == Posted::Delete) {
      // Delete selects its item while handling; only the delete itself waits to be posted.
      EXPECT_EQ(editor.selected, std::vector<int>{index});
    }
  }
}

TEST(AiLinkRequests, BusyRefusesAllButPingAndCloselog) {
  FakeEditor editor;
  editor.item(12);
  editor.isBusy = true;
  editor.isModified = true;
  const std::string s = stamp(kNow);
  for (const char* request : {"undo", "select 12", "move 12 1 2 3", "add 1001 0 0 0 0", "save",
                              "frobnicate", "move 12"})
    EXPECT_EQ(reply(editor, s + request), "err busy") << request;
  // The ping reply still answers while busy, and its numbers now show this editor's busy and
  // modified flags set.
  EXPECT_EQ(reply(editor, "ping"), "ok 4242 1 1 1");
  EXPECT_EQ(reply(editor, s + "closelog"), "err no log box");
  editor.logOpen = true;
  EXPECT_EQ(reply(editor, s + "closelog"), "ok");
  EXPECT_FALSE(editor.logOpen);
  EXPECT_TRUE(editor.selected.empty() && editor.moves.empty() && editor.adds.empty());
}

// The link's switch and its tick over a real socket with a scripted editor.
class AiLinkSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KAV_AILINK_PATH", (dir / "link").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("KAV_AILINK_PATH"); }

  struct Dir {
    Dir() {
      char name[] = "/tmp/kav-link-XXXXXX";
      // mkdtemp fills in the XXXXXX in the buffer; path copies the result before the buffer goes
      // out of scope.
      path = ::mkdtemp(name);
    }
    ~Dir() { std::filesystem::remove_all(path); }
    std::filesystem::path operator/(const char* name) const { return path / name; }
    std::filesystem::path path;
  } dir;
  test::FakePlatform fake;
};

TEST_F(AiLinkSwitch, ASecondLinkIsToldAndTheFirstKeepsServing) {
  FakeEditor first, second;
  AiLink one(first), two(second);
  ASSERT_TRUE(one.switchOn());
  // Switching on starts the link's timer at its period on the fake platform, with no message
  // shown.
  EXPECT_EQ(fake.timers.at(kTimerId), kPeriodMs);
  EXPECT_TRUE(fake.messages.empty());

  // The second link fails to switch on while the first holds the path, and the user is told with
  // one warning box.
  EXPECT_FALSE(two.switchOn());
  EXPECT_FALSE(two.on());
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "AI Link is already on in another copy of Kav.");
  EXPECT_EQ(fake.messages[0].caption, "Kavpro");
  EXPECT_EQ(fake.messages[0].icon, platform::Icon::Warning);
  EXPECT_TRUE(one.on());

  // Off stops the timer and frees the link for the other.
  one.switchOff();
  EXPECT_EQ(fake.timers.count(kTimerId), 0u);
  // Switching off removes the link's file at the path, which is what lets the second copy take
  // over.
  EXPECT_FALSE(std::filesystem::exists(dir / "link"));
  EXPECT_TRUE(two.toggle());
}

TEST_F(AiLinkSwitch, ATickAnswersARequestAndQueuesItsCommand) {
  FakeEditor editor;
  editor.item(12);
  AiLink link(editor);
  ASSERT_TRUE(link.switchOn());
  // Sets the fake clock to kNow, so the client's stamp, 10 ms older, is fresh when the tick
  // handles it.
  fake.setTick(kNow);
  // The client waits for its reply while the editor's timer ticks.
  platform::LinkRequestResult answer;
  std::atomic<bool> done{false};
  std::thread client([&] {
    answer = platform::linkRequest((dir / "link").string(), stamp(kNow - 10) + "undo", 20000);
    done = true;
  });
  // Fires the timer up to 4000 times at 5 ms apart, stopping as soon as the client has its reply.
  for (int i = 0; i < 4000 && !done; ++i) {
    fake.fireTimer(kTimerId);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  client.join();
  EXPECT_EQ(answer.reply, "ok posted") << answer.detail;
  // Unlike the direct handleRequest test, the tick posts the undo once the reply has gone out.
  EXPECT_EQ(editor.posts, std::vector<Posted>{Posted::Undo});
}

} // namespace
} // namespace kav::tools::ailink
