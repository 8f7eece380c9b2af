/*
 * Tests the crash rescue in two layers: the message and report-name builders are checked directly,
 * then death tests run a child that installs the rescue over a set of fake pages, installs real
 * fault handlers and injects a fault. The parent checks the child's exit code and its stderr text
 * against a regex. It then searches the sandbox for the one report file, each page's crash copy
 * and any stray files. The fixture's crash() keeps a fixed order: rescue first, then handlers,
 * then the fault.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "gamedata/maptile.h"
#include "mission/mis_format.h"
#include "platform/fault.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "support/test_pages.h"
#include "tools/crash_rescue.h"

namespace kav::tools {
namespace {

namespace fs = std::filesystem;

// All a parent sees of an exit code here is its low byte.
constexpr int kSeenExitCode = kCrashExitCode & 0xFF;

// Renders composeCrashMessage into a 4096-byte stack buffer through FixedText and returns a copy.
// An empty dump path stands for "no crash file", and the result picks the tail of the message.
std::string compose(const char* dump, int result, const char* first) {
  char buffer[4096];
  platform::FixedText out(buffer, sizeof buffer);
  composeCrashMessage(out, dump, result, first);
  return out.c_str();
}

TEST(CrashMessage, TellsWhereEverythingWent) {
  // Each line ends in CRLF, and the heading is followed by a blank line.
  const std::string head = "Kav has crashed - sorry.\r\n\r\n";
  const std::string withDump =
      head + "Crash file (please send it to the ZEL team):\r\n/opt/kav/Kav_crash_x.dmp";
  const std::string noDump = head + "No crash file could be written.";
  struct Case {
    const char* dump;
    int result;
    std::string expected;
  };
  // From these cases: results 2 and 1 both say where the first map was saved, -1 reports a failed
  // emergency save, and 0 means the map was empty. An empty dump path swaps the crash-file line
  // for "No crash file could be written."
  const Case cases[] = {
      {"/opt/kav/Kav_crash_x.dmp", 2,
       withDump + "\r\n\r\nYour map was saved to:\r\n/maps/hill_crash.mis\r\n\r\nIt may be "
                  "incomplete. Your autosaves are next to it as _autosave1/2/3.mis (1 = newest)."},
      {"", 1,
       noDump + "\r\n\r\nYour map was saved to:\r\n/maps/hill_crash.mis\r\n\r\nIt may be "
                "incomplete. Your autosaves are next to it as _autosave1/2/3.mis (1 = newest)."},
      {"/opt/kav/Kav_crash_x.dmp", -1,
       withDump + "\r\n\r\nThe emergency save failed. Use the _autosave1/2/3.mis copies next to "
                  "your map (1 = newest)."},
      {"", 0, noDump + "\r\n\r\nThere was nothing to save (empty map)."},
  };
  // The result is streamed with each failure so the failing case can be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(compose(c.dump, c.result, "/maps/hill_crash.mis"), c.expected) << c.result;
}

TEST(CrashMessage, ReportNamesAndTheCrashClock) {
  char buffer[256];
  platform::FixedText name(buffer, sizeof buffer);
  // The folder is prefixed verbatim, and each date and time field is zero-padded to two digits:
  // month 3 becomes "03" and hour 7 becomes "07".
  composeReportName(name, "/opt/kav/", {2024, 3, 5, 7, 8, 9});
  EXPECT_STREQ(name.c_str(), "/opt/kav/Kav_crash_2024-03-05_07-08-09.dmp");

  // The clock a crash reads agrees with the system's local time.
  platform::refreshLocalTimeOffset();
  const platform::LocalTime t = platform::localTimeNow();
  // tm_year counts from 1900 and tm_mon from 0, and tm_isdst -1 lets mktime decide on daylight
  // saving. The round trip therefore yields epoch seconds that can be compared with time(nullptr).
  std::tm fields{};
  fields.tm_year = t.year - 1900;
  fields.tm_mon = t.month - 1;
  fields.tm_mday = t.day;
  fields.tm_hour = t.hour;
  fields.tm_min = t.minute;
  fields.tm_sec = t.second;
  fields.tm_isdst = -1;
  // The 2-second slack covers the clock ticking over between the two reads.
  EXPECT_LE(std::abs(std::difftime(std::mktime(&fields), std::time(nullptr))), 2.0);

  // Fixed buffers cut rather than overrun.
  char small[8];
  // Trace: the 8-byte buffer holds 7 characters plus the terminator. "ab" and "-42" take 5, so of
  // the four hex digits only "be" fit. cut() then reports that text was dropped.
  platform::FixedText text(small, sizeof small);
  text.add("ab").addDecimal(-42).addHex(0xBEEF, 4);
  EXPECT_STREQ(text.c_str(), "ab-42be");
  EXPECT_TRUE(text.cut());
  // None of the formatting calls above moves the rescue out of Idle.
  EXPECT_EQ(rescueState(), RescueState::Idle);
}

// Builds on test::PagesTest, whose pages, fake, sandbox, mapPath and injectFault members are used
// by every test below.
class CrashRescueTest : public test::PagesTest {
 protected:
  // The death test's child: the rescue over the pages, real fault handlers,
  // then the fault.
  void crash(const char* mode) {
    // These asserts run in the death-test child: if either install fails, crash() returns before
    // the fault and the child does not exit with the expected code.
    ASSERT_TRUE(installCrashRescue(pages));
    ASSERT_TRUE(platform::installFaultHandlers(fake.faultHandler));
    injectFault(mode);
  }
  // The crash reports in `folder`, named as they must be.
  std::vector<fs::path> reports(const fs::path& folder) const {
    // The pattern is static so it is compiled once, and it demands the full zero-padded timestamp
    // that composeReportName writes.
    static const std::regex kName(R"(Kav_crash_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.dmp)");
    std::vector<fs::path> found;
    // The search is recursive, so a report written into either prog or maps is found.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      // Any file with the prefix is collected, even a misnamed one, so the callers' count checks
      // also catch stray reports.
      if (name.find("Kav_crash_") == 0) {
        EXPECT_TRUE(std::regex_match(name, kName)) << name;
        found.push_back(e.path());
      }
    }
    return found;
  }
};

TEST_F(CrashRescueTest, EmptyPagesLeaveOnlyTheReport) {
  // Dots and parentheses are escaped for the regex, and .* spans the sandbox path that precedes
  // prog.
  EXPECT_EXIT(crash("segv"), ::testing::ExitedWithCode(kSeenExitCode),
              "Kavpro has crashed: Kav has crashed - sorry\\.\r\n\r\nCrash file \\(please send "
              "it to the ZEL team\\):\r\n/.*/prog/Kav_crash_.*\\.dmp\r\n\r\nThere was nothing to "
              "save \\(empty map\\)\\.");
  // With no pages to save, the report lands in the pages' own prog folder.
  const auto found = reports(sandbox.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].parent_path(), sandbox / "prog");
  const std::string report = test::readFile(found[0]);
  // The report must hold its heading, the signal line, registers, a call stack, a stack dump and a
  // memory map that lists the [stack] region.
  for (const char* part :
       {"Kav crash report\n", "Signal 11 (SIGSEGV), code 1, address 0x0000000000000000",
        "Registers\n", " rip ", "Call stack\n  #00 0x", "Stack at 0x", "Memory map\n", "[stack]"})
    EXPECT_NE(report.find(part), std::string::npos) << part;
  // Others must not be able to read the report.
  EXPECT_EQ(fs::status(found[0]).permissions() & fs::perms::others_read, fs::perms::none);
  // An empty page gets no crash copy.
  EXPECT_FALSE(fs::exists(sandbox / "prog" / "Kav_untitled_page1_crash.mis"));
}

TEST_F(CrashRescueTest, BothPagesAreSavedAsCrashCopies) {
  // A titled page's copy sits beside its map with _crash before the extension. The untitled second
  // page goes to prog as Kav_untitled_page2_crash.mis, so index 1 is named page2.
  pages.fill(0, 2, "Zero", mapPath("hill.mis"));
  // The one tile on page 0 makes the rescue also write hill_crash.til. Page 1 has no tiles, so it
  // gets no .til.
  pages.tileManager(0).addTile(9, 0x10000, 0x10000, 2, 0);
  pages.fill(1, 1, "Two");
  const std::string first = mapPath("hill_crash.mis");
  EXPECT_EXIT(crash("segv"), ::testing::ExitedWithCode(kSeenExitCode),
              "Your map was saved to:\r\n" + first +
                  "\r\n\r\nIt may be incomplete\\. Your autosaves are next to it as "
                  "_autosave1/2/3\\.mis \\(1 = newest\\)\\.");
  EXPECT_EQ(test::missionNameIn(first), "Zero");
  EXPECT_EQ(test::missionNameIn(sandbox / "prog" / "Kav_untitled_page2_crash.mis"), "Two");
  const auto tiles = gamedata::decodeTil(test::readBytes(sandbox / "maps" / "hill_crash.til"));
  ASSERT_TRUE(tiles);
  ASSERT_EQ(tiles->size(), 1u);
  EXPECT_EQ((*tiles)[0].picture, 9);
  EXPECT_FALSE(fs::exists(sandbox / "prog" / "Kav_untitled_page2_crash.til"));
  EXPECT_EQ(reports(sandbox / "prog").size(), 1u);
}

TEST_F(CrashRescueTest, AnAbortIsRescuedLikeAFault) {
  // A SIGABRT takes the same path as a SIGSEGV: same exit code, same report, same crash copy.
  pages.fill(0, 1, "Aborted", mapPath("hill.mis"));
  EXPECT_EXIT(crash("abort"), ::testing::ExitedWithCode(kSeenExitCode),
              "Your map was saved to:\r\n" + mapPath("hill_crash.mis"));
  const auto found = reports(sandbox.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(test::readFile(found[0]).find("Signal 6 (SIGABRT)"), std::string::npos);
  EXPECT_EQ(test::missionNameIn(sandbox / "maps" / "hill_crash.mis"), "Aborted");
}

TEST_F(CrashRescueTest, AFaultInTheEmergencySaveWritesNothingMore) {
  pages.fill(0, 1, "Zero", mapPath("hill.mis"));
  // The injected fault strikes while the pages are being saved. hill_crash.mis exists and
  // dale_crash.mis does not, and the message reports a failed save.
  pages.fill(1, 1, "One", mapPath("dale.mis"));
  EXPECT_EXIT(
      crash("fault-in-save"), ::testing::ExitedWithCode(kSeenExitCode),
      "Crash file \\(please send it to the ZEL team\\):\r\n/.*\\.dmp\r\n\r\nThe emergency "
      "save failed\\. Use the _autosave1/2/3\\.mis copies next to your map \\(1 = newest\\)\\.");
  EXPECT_EQ(test::missionNameIn(sandbox / "maps" / "hill_crash.mis"), "Zero");
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "dale_crash.mis"));
  EXPECT_EQ(reports(sandbox.path()).size(), 1u);
}

TEST_F(CrashRescueTest, ACrashDuringAnAutosaveLeavesThePreviousCopies) {
  pages.fill(0, 1, "Now", mapPath("hill.mis"));
  // Stands in for the autosave copy that existed before this tick.
  sandbox.write("maps/hill_autosave1.mis", "previous");
  // The fault comes after the copies were rotated, as the new copy is written.
  pages.onView = [this] {
    // The hook clears itself before faulting, so a later view of the page, such as the rescue's
    // own save, does not fault again.
    pages.onView = nullptr;
    injectFault("segv");
  };
  EXPECT_EXIT(
      {
        ASSERT_TRUE(installCrashRescue(pages));
        ASSERT_TRUE(platform::installFaultHandlers(fake.faultHandler));
        Autosave autosave(pages);
        autosave.tick();
      },
      ::testing::ExitedWithCode(kSeenExitCode),
      "Your map was saved to:\r\n" + mapPath("hill_crash.mis"));
  // Rotation had already moved the old first copy to slot 2 when the fault struck. The new first
  // copy was never finished, and none is left behind.
  EXPECT_EQ(test::readFile(sandbox / "maps" / "hill_autosave2.mis"), "previous");
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "hill_autosave1.mis"));
  EXPECT_EQ(test::missionNameIn(sandbox / "maps" / "hill_crash.mis"), "Now");
  // Nothing half-written lies beside the mission.
  int files = 0;
  // Only hill_autosave2.mis and hill_crash.mis may remain: no partial or temporary file.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(sandbox / "maps")) ++files;
  EXPECT_EQ(files, 2);
}

TEST_F(CrashRescueTest, AFaultWhileTheReportIsWrittenStillSavesTheMissions) {
  pages.fill(0, 1, "Zero", mapPath("hill.mis"));
  EXPECT_EXIT(crash("fault-in-report"), ::testing::ExitedWithCode(kSeenExitCode),
              "No crash file could be written\\.\r\n\r\nYour map was saved to:\r\n" +
                  mapPath("hill_crash.mis"));
  // With the report failed, the message says so and the mission is still rescued.
  EXPECT_TRUE(reports(sandbox.path()).empty()); // the unfinished report is deleted
  EXPECT_EQ(test::missionNameIn(sandbox / "maps" / "hill_crash.mis"), "Zero");
}

TEST_F(CrashRescueTest, AHangingSaveIsEndedByTheWatchdog) {
  pages.fill(0, 1, "Zero", mapPath("hill.mis"));
  pages.fill(1, 1, "One", mapPath("dale.mis"));
  const auto start = std::chrono::steady_clock::now();
  // hang-in-save stalls the save: the child must still exit with the crash code, through the
  // watchdog, well inside 30 seconds.
  EXPECT_EXIT(crash("hang-in-save"), ::testing::ExitedWithCode(kSeenExitCode),
              "The emergency save failed\\.");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  // The stall happened while the page before dale was being saved, so dale gets no copy.
  EXPECT_FALSE(fs::exists(sandbox / "maps" / "dale_crash.mis"));
}

TEST_F(CrashRescueTest, TheReportFallsBackToTheFirstPagesFolder) {
  // The pages' folder does not exist, so the report moves to the folder of the first titled page's
  // map: sandbox/maps.
  pages.folder = (sandbox / "missing").string() + "/"; // cannot be written
  pages.fill(0, 1, "Zero", mapPath("hill.mis"));
  pages.fill(1, 1, "One"); // its untitled copy cannot be written either
  // The regex's .* runs from the report name, across the line breaks, to the saved-map line.
  EXPECT_EXIT(crash("segv"), ::testing::ExitedWithCode(kSeenExitCode),
              "Crash file \\(please send it to the ZEL team\\):\r\n/.*/maps/Kav_crash_.*Your map "
              "was saved to:\r\n" +
                  mapPath("hill_crash.mis"));
  const auto found = reports(sandbox.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].parent_path(), sandbox / "maps");
}

} // namespace
} // namespace kav::tools
