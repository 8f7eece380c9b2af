// The checker as the editor runs it: the map snapshot of a page, the window's
// model (summary lines, details, source box, check again, the memory retries)
// and the menu command's flow, through the scripted platform.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mission/document.h"
#include "mission/fixed_text.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/menus.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "tools/wac_checker.h"
#include "unit/tools/wac_test_util.h"

namespace kav::tools::wac {
namespace {

using mission::Item;
using mission::MissionDocument;

// Puts an item of `type` and `itemClass` with this SSN at the end of the document.
Item& place(MissionDocument& doc, int ssn, int type, int itemClass, int wpnumber = 0) {
  // Takes the slot at item_count and then counts it, so items stay in placement order. The slot is
  // reset to a default Item first, so nothing from an earlier use remains. group_id is ssn % 4:
  // SSN 3 gets group 3, SSN 12 group 0.
  Item& it = doc.items[static_cast<std::size_t>(doc.general.item_count++)];
  it = Item{};
  it.id = ssn;
  it.type_id = type;
  it.item_class = itemClass;
  it.wpnumber = wpnumber;
  it.group_id = ssn % 4;
  return it;
}

// A snapshot lists objects grouped by category in the order Other, Building, Marker, Person,
// keeping placement order inside each group. Vehicles and powerups count as Other; buildings,
// foliage and decorations count as Building. The type-6013 marker, the ruler and the map tile get
// no entry, so find gives null for SSNs 5 and 8. The wpnumber of each type-6088 marker is its
// teleport target number.
TEST(WacSnapshot, ObjectsOfAPageByCategory) {
  auto doc = std::make_unique<MissionDocument>();
  EXPECT_FALSE(takeSnapshot(*doc)); // no items: nothing to check against

  place(*doc, 1, 3001, mission::kClassPerson);
  place(*doc, 2, 1001, mission::kClassVehicle);
  place(*doc, 3, 5001, mission::kClassBuilding);
  place(*doc, 4, 9001, mission::kClassFoliage);
  place(*doc, 5, 6013, mission::kClassMarker, 1); // area trigger: left out
  place(*doc, 6, 6088, mission::kClassMarker, 7); // teleport target 7
  place(*doc, 7, 6088, mission::kClassMarker, 9);
  place(*doc, 8, 1, mission::kClassUtility);     // ruler: left out
  place(*doc, 9, 4, mission::kClassUtility);     // map tile: left out
  place(*doc, 10, 7001, mission::kClassPowerup);
  place(*doc, 11, 2001, mission::kClassDecoration);

  const auto snap = takeSnapshot(*doc);
  ASSERT_TRUE(snap);
  std::vector<std::pair<int, Category>> listed;
  for (const SnapshotObject& o : snap->objects()) listed.push_back({o.ssn, o.category});
  EXPECT_EQ(listed, (std::vector<std::pair<int, Category>>{{2, Category::Other},
                                                           {10, Category::Other},
                                                           {3, Category::Building},
                                                           {4, Category::Building},
                                                           {11, Category::Building},
                                                           {6, Category::Marker},
                                                           {7, Category::Marker},
                                                           {1, Category::Person}}));
  EXPECT_EQ(snap->teleportTargets(), (std::vector<std::int32_t>{7, 9}));
  EXPECT_TRUE(snap->hasTeleportTarget(9));
  // SSN 5 has wpnumber 1 but is the type-6013 marker, so 1 is not a teleport target.
  EXPECT_FALSE(snap->hasTeleportTarget(1));
  ASSERT_NE(snap->find(6), nullptr);
  EXPECT_EQ(snap->find(6)->type, 6088);
  EXPECT_EQ(snap->find(3)->group, 3);
  EXPECT_EQ(snap->find(5), nullptr);
  EXPECT_EQ(snap->find(8), nullptr);
}

// The window reads the document through a callback, so items placed after construction are seen by
// the next check or checkAgain; the sandbox is entered in SetUp for the files the tests write.
class WacWindowTest : public ::testing::Test {
 protected:
  WacWindowTest() : doc(std::make_unique<MissionDocument>()) {}
  void SetUp() override { sandbox.enter(); }

  // Counts checkFinished calls, to show that the window reports each finished check once.
  struct Recorder : CheckerWindow::Listener {
    int calls = 0;
    void checkFinished() override { ++calls; }
  };

  test::Sandbox sandbox;
  std::unique_ptr<MissionDocument> doc;
  // Declared after doc; the lambda returns doc.get() at each call rather than a pointer kept at
  // construction.
  CheckerWindow window{[this]() -> const MissionDocument* { return doc.get(); }};
};

// Each case's first line is either the count summary, with singular words for a count of 1, or the
// no-problem text. The colour is 0xC62828 whenever there is an error, another value for warnings
// only, another for notes only and another for none. An empty script still gives one note.
TEST_F(WacWindowTest, SummaryLinesForWhatWasFound) {
  struct Case {
    const char* script;
    const char* first;
    std::uint32_t colour;
  } cases[] = {
      {"win(1)\n", "No problems found", 0x2E7D32},
      {"xyzzy\nmusic(1)\nsquadclear\n", "1 error, 2 warnings, 0 notes", 0xC62828},
      {"music(1)\n", "0 errors, 1 warning, 0 notes", 0xD26A00},
      {"", "0 errors, 0 warnings, 1 note", 0x1565C0},
      {"xyzzy\nplugh\nDORND\nEND\nDORND\nEND\n", "2 errors, 0 warnings, 2 notes", 0xC62828},
  };
  Recorder recorder;
  window.setListener(&recorder);
  EXPECT_EQ(window.title(), "WAC Check");
  int checks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    sandbox.write("harbour.wac", crlf(c.script));
    window.check((sandbox / "harbour.wac").string());
    EXPECT_EQ(recorder.calls, ++checks);
    EXPECT_EQ(window.title(), "WAC Check - harbour.wac");
    EXPECT_EQ(window.firstLine().text, c.first);
    EXPECT_EQ(window.firstLine().colour, c.colour);
    // No page items: nothing to measure SSNs against.
    EXPECT_EQ(window.secondLine(),
              "Game: KEEL.  Map: Kav has no objects open, so SSNs and teleport targets are not "
              "checked.");
  }
}

// SSNs in the script are checked only once the page has items. With the empty page, SSNdead(12)
// gives nothing; after SSNs 11 and 55 are placed, checkAgain reports 12 as unknown; once 12 exists
// too, the script is clean again. The second line counts objects and teleport targets from the
// snapshot taken at that check.
TEST_F(WacWindowTest, SsnsAreCheckedOnlyAgainstAPageWithItems) {
  sandbox.write("harbour.wac", crlf("IF SSNdead(12) THEN\n  win(1)\nENDIF\n"));
  const std::string path = (sandbox / "harbour.wac").string();
  window.check(path);
  EXPECT_TRUE(window.findings().empty());
  EXPECT_EQ(window.details(), "No problems found in harbour.wac.");
  EXPECT_TRUE(window.source().text.empty());

  // The page gets items: "Check again" takes the page as it is now.
  place(*doc, 11, 3001, mission::kClassPerson);
  // A type-6088 marker with wpnumber 1 gives the one teleport target counted in the second line.
  place(*doc, 55, 6088, mission::kClassMarker, 1);
  window.checkAgain();
  EXPECT_EQ(window.secondLine(), "Game: KEEL.  Map: the one open in Kav now, unsaved changes "
                                 "included (2 objects, 1 teleport target).");
  ASSERT_EQ(window.findings().size(), 1u);
  EXPECT_EQ(window.findings()[0].gameMessage, "Unknown SSN");
  EXPECT_EQ(window.selected(), 0);
  EXPECT_EQ(window.details(),
            "Line 1, error:\r\nSSNdead: there's no object 12 on this map (deleted or renumbered "
            "in Kav?). The game finds nothing, so this SSNdead does nothing. Check the number in "
            "Kav.\r\n\r\nThe game's own compiler message: Unknown SSN");

  place(*doc, 12, 3001, mission::kClassPerson);
  window.checkAgain();
  EXPECT_EQ(window.firstLine().text, "No problems found");
  EXPECT_EQ(window.secondLine(), "Game: KEEL.  Map: the one open in Kav now, unsaved changes "
                                 "included (3 objects, 1 teleport target).");
}

// A file that can't be read, whether missing or a folder, clears the earlier findings and sets the
// selection to -1. It shows Can't read with the full path in the error colour, while the title
// still takes the file name alone.
TEST_F(WacWindowTest, UnreadableScriptLeavesTheListEmpty) {
  sandbox.write("harbour.wac", crlf("xyzzy\n"));
  window.check((sandbox / "harbour.wac").string());
  ASSERT_EQ(window.findings().size(), 1u);

  const std::string missing = (sandbox / "gone.wac").string();
  window.check(missing);
  EXPECT_TRUE(window.findings().empty());
  EXPECT_EQ(window.selected(), -1);
  EXPECT_EQ(window.firstLine().text, "Can't read " + missing);
  EXPECT_EQ(window.firstLine().colour, 0xC62828u);
  EXPECT_EQ(window.title(), "WAC Check - gone.wac");
  EXPECT_EQ(window.details(), "");
  EXPECT_TRUE(window.source().text.empty());
  // A folder is not a script either.
  window.check(sandbox.path().string());
  EXPECT_EQ(window.firstLine().text, "Can't read " + sandbox.path().string());
}

TEST_F(WacWindowTest, DetailsAndSourceOfTheSelectedFinding) {
  std::string script;
  for (int n = 1; n <= 30; ++n)
    script += n == 3 ? "xyzzy\n" : n == 20 ? "music(1)\n" : "// line " + std::to_string(n) + "\n";
  // A NUL in the text shows as a space.
  script.replace(script.find("// line 17"), 10, std::string("// li\0e 17", 10));
  sandbox.write("harbour.wac", crlf(script));
  window.check((sandbox / "harbour.wac").string());
  ASSERT_EQ(window.findings().size(), 2u);

  ASSERT_EQ(window.selected(), 0); // the first finding is selected after a check
  EXPECT_EQ(window.details(),
            "Line 3, error:\r\n'xyzzy' is not a command, keyword or variable, so it's "
            "skipped.\r\n\r\nThe game's own compiler message: Unknown 'xyzzy'");
  CheckerWindow::Source s = window.source();
  EXPECT_EQ(s.text, "     1  // line 1\n"
                    "     2  // line 2\n"
                    ">    3  xyzzy\n"
                    "     4  // line 4\n"
                    "     5  // line 5\n"
                    "     6  // line 6\n"
                    "     7  // line 7\n"
                    "     8  // line 8");
  EXPECT_EQ(s.text.substr(s.selectionStart, s.selectionLength), ">    3  xyzzy");

  window.select(1);
  EXPECT_EQ(window.details(), "Line 20, warning:\r\nmusic does nothing in Tideline.\r\n\r\nThe "
                              "game's own compiler message: (none for this finding)");
  s = window.source();
  EXPECT_EQ(s.text, "    15  // line 15\n"
                    "    16  // line 16\n"
                    "    17  // li e 17\n"
                    "    18  // line 18\n"
                    "    19  // line 19\n"
                    ">   20  music(1)\n"
                    "    21  // line 21\n"
                    "    22  // line 22\n"
                    "    23  // line 23\n"
                    "    24  // line 24\n"
                    "    25  // line 25");
  EXPECT_EQ(s.text.substr(s.selectionStart, s.selectionLength), ">   20  music(1)");

  window.select(7); // no such finding: the selection stays
  EXPECT_EQ(window.selected(), 1);
}

// One line of 100006 characters before CR LF. The text is cut to kMaxSourceText, and since the
// marked line fills it, the selection runs from 0 over the whole text.
TEST_F(WacWindowTest, SourceBoxOfAVeryLongLineIsCut) {
  sandbox.write("harbour.wac", "xyzzy " + std::string(100000, 'x') + "\r\n");
  window.check((sandbox / "harbour.wac").string());
  ASSERT_FALSE(window.findings().empty());
  const CheckerWindow::Source s = window.source();
  EXPECT_EQ(s.text.size(), CheckerWindow::kMaxSourceText);
  EXPECT_EQ(s.selectionStart, 0u);
  EXPECT_EQ(s.selectionLength, CheckerWindow::kMaxSourceText);
}

// The window tries the arena sizes in the order given; 2000 unknown words give 2000 errors, which
// fit the 64 MiB arena. When every size is too small, there are no findings, the first line says
// so in the error colour and the details are empty.
TEST_F(WacWindowTest, TooLittleMemoryIsRetriedLargerThenReported) {
  std::string script;
  for (int n = 0; n < 2000; ++n) script += "xyzzy" + std::to_string(n) + "\n";
  sandbox.write("harbour.wac", crlf(script));
  const std::string path = (sandbox / "harbour.wac").string();

  // Too small: the check starts again in the next, larger arena.
  window.setArenaSizes({64 * 1024, 64 * kMiB});
  window.check(path);
  EXPECT_EQ(window.findings().size(), 2000u);
  EXPECT_EQ(window.firstLine().text, "2000 errors, 0 warnings, 0 notes");

  window.setArenaSizes({64 * 1024, 128 * 1024});
  window.check(path);
  EXPECT_TRUE(window.findings().empty());
  EXPECT_EQ(window.firstLine().text, "Not enough memory to check this script.");
  EXPECT_EQ(window.firstLine().colour, 0xC62828u);
  EXPECT_EQ(window.details(), "");
}

// ------------------------------------------------------------------ menu

class WacMenuTest : public ::testing::Test {
 protected:
  // Same document callback as the window fixture. The fake platform answers file prompts with
  // queued paths and keeps the prompts, tool windows and messages for checking.
  WacMenuTest() : doc(std::make_unique<MissionDocument>()) {}
  void SetUp() override { sandbox.enter(); }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  std::unique_ptr<MissionDocument> doc;
  Checker checker{[this]() -> const MissionDocument* { return doc.get(); }};
};

// The mission's path is set so the prompt can offer harbour.wac beside it, while the queued answer
// picks other.wac, whose clean check shows in the window. The second call has nothing queued and
// is handled as a cancel: no new window, no message, same title.
TEST_F(WacMenuTest, PromptsOpensTheWindowAndChecks) {
  sandbox.write("missions/harbour.mis", "");
  sandbox.write("missions/harbour.wac", crlf("xyzzy\n"));
  sandbox.write("missions/other.wac", crlf("win(1)\n"));
  mission::setText(doc->general.path, (sandbox / "missions/harbour.mis").string());

  fake.queueFile((sandbox / "missions/other.wac").string());
  checker.chooseAndCheck();
  ASSERT_EQ(fake.filePrompts.size(), 1u);
  const platform::FilePromptRequest& prompt = fake.filePrompts[0];
  EXPECT_FALSE(prompt.save);
  EXPECT_EQ(prompt.title, "Check WAC Script");
  EXPECT_EQ(prompt.filterDescription, "WAC scripts (*.wac)");
  EXPECT_EQ(prompt.filterPattern, "*.wac");
  ASSERT_EQ(prompt.moreFilters.size(), 1u);
  EXPECT_EQ(prompt.moreFilters[0].description, "All files (*.*)");
  EXPECT_EQ(prompt.moreFilters[0].pattern, "*.*");
  // The mission's own script is proposed when it exists.
  EXPECT_EQ(prompt.startName, (sandbox / "missions/harbour.wac").string());
  EXPECT_EQ(fake.toolWindows, (std::vector<std::string>{"WAC Check"}));
  EXPECT_EQ(checker.window().title(), "WAC Check - other.wac");
  EXPECT_EQ(checker.window().firstLine().text, "No problems found");

  // Cancel: the window keeps what it showed.
  checker.chooseAndCheck();
  EXPECT_EQ(fake.toolWindows.size(), 1u);
  EXPECT_EQ(checker.window().title(), "WAC Check - other.wac");
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(WacMenuTest, ProposedNames) {
  sandbox.write("m/with.mis", "");
  sandbox.write("m/WITH.WAC", "");
  sandbox.write("m/without.mis", "");
  const std::string m = (sandbox / "m").string();
  EXPECT_EQ(Checker::proposedName(m + "/with.mis"), m + "/WITH.WAC"); // any case
  EXPECT_EQ(Checker::proposedName(m + "/without.mis"), m + "/*.wac");
  // An empty mission path proposes *.wac in the current directory, which is the sandbox entered in
  // SetUp.
  EXPECT_EQ(Checker::proposedName(""), (std::filesystem::current_path() / "*.wac").string());
  // A mission named from the working directory is proposed with its whole path.
  EXPECT_EQ(Checker::proposedName("m/with.mis"), m + "/WITH.WAC");
  EXPECT_EQ(Checker::proposedName("m/without.mis"), m + "/*.wac");
}

// With the tool window service unavailable, each call shows the same error box and neither prompts
// nor opens a window. The second call fails too, even though the fake now reports the service as
// available.
TEST_F(WacMenuTest, MissingServicesFailEveryTime) {
  fake.toolWindowsOk = false;
  fake.queueFile((sandbox / "x.wac").string());
  checker.chooseAndCheck();
  fake.toolWindowsOk = true; // known after the first choice
  checker.chooseAndCheck();
  ASSERT_EQ(fake.messages.size(), 2u);
  for (const auto& m : fake.messages) {
    EXPECT_EQ(m.text, "The WAC checker could not start (a Windows DLL is missing).");
    EXPECT_EQ(m.caption, "Check WAC Script");
    EXPECT_EQ(m.icon, platform::Icon::Error);
  }
  EXPECT_TRUE(fake.filePrompts.empty());
  EXPECT_TRUE(fake.toolWindows.empty());
}

// When the window can't be opened, the error box is shown and the check is not run, so checked()
// stays false.
TEST_F(WacMenuTest, WindowThatCannotBeOpened) {
  sandbox.write("x.wac", crlf("xyzzy\n"));
  fake.toolWindowResult = false;
  fake.queueFile((sandbox / "x.wac").string());
  checker.chooseAndCheck();
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "The WAC check window could not be opened.");
  EXPECT_EQ(fake.messages[0].caption, "Check WAC Script");
  EXPECT_EQ(fake.messages[0].icon, platform::Icon::Error);
  EXPECT_FALSE(checker.window().checked());
}

// Two placements are tested. In the offered main menu, the entry sits in Tools right after the
// open-mission-WAC entry. Given a menu without that anchor, insertToolEntry puts it just before
// Exit in the popup that holds Exit and leaves other popups alone.
TEST(WacMenuEntry, InToolsAfterOpenMissionWacOrBeforeExit) {
  using shell::MenuEntry;
  namespace cmd = shell::cmd;
  // In the offered menu: right after "open Mission WAC!".
  bool found = false;
  for (const shell::MenuPopup& p : shell::mainMenuOffered()) {
    for (std::size_t i = 0; i < p.entries.size(); ++i) {
      // Every popup and entry is scanned, so any occurrence of the command, in any popup, must
      // meet the checks.
      if (p.entries[i].command != cmd::CheckWacScript) continue;
      found = true;
      EXPECT_EQ(p.title, "Tools");
      ASSERT_GT(i, 0u);
      EXPECT_EQ(p.entries[i - 1].command, cmd::OpenMissionWac);
      EXPECT_EQ(p.entries[i].text, "Check &WAC Script...");
    }
  }
  EXPECT_TRUE(found);

  // A menu without that entry: just before "E&xit".
  const shell::ToolMenuEntry tool{{cmd::CheckWacScript, "Check &WAC Script..."},
                                  cmd::OpenMissionWac, cmd::Exit};
  std::vector<std::vector<MenuEntry>> popups = {
      {{cmd::Open, "&Open"}, {cmd::Exit, "E&xit"}},
      {{cmd::TileTool, "Tile Tool!"}},
  };
  shell::insertToolEntry(popups, tool);
  // Open, Exit becomes Open, Check WAC Script, Exit.
  ASSERT_EQ(popups[0].size(), 3u);
  EXPECT_EQ(popups[0][1].command, cmd::CheckWacScript);
  EXPECT_EQ(popups[0][2].command, cmd::Exit);
  EXPECT_EQ(popups[1].size(), 1u);
}

// End to end: a started Application and a Dispatcher route the command to the application's own
// checker, which prompts, reads the queued harbour.wac and finds its one error.
TEST(WacMenuEntry, TheCommandReachesTheChecker) {
  test::Sandbox sandbox;
  sandbox.enter();
  test::FakePlatform fake;
  test::FakeHost host;
  shell::Application app;
  ASSERT_TRUE(app.startup("", host));
  sandbox.write("harbour.wac", crlf("xyzzy\n"));
  fake.queueFile((sandbox / "harbour.wac").string());
  shell::Dispatcher dispatcher(app);
  EXPECT_TRUE(dispatcher.dispatch(shell::cmd::CheckWacScript));
  EXPECT_EQ(fake.filePrompts.back().title, "Check WAC Script");
  EXPECT_EQ(app.wacChecker().window().findings().size(), 1u);
}

} // namespace
} // namespace kav::tools::wac
