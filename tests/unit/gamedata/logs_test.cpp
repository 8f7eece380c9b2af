/*
 * Checks ExportLog, ModelLog and writeModelMemoryStatistics by writing into a sandboxed folder and
 * reading the files back. ExportLog tests open a log, write lines at various levels, close it and
 * compare the readBack text split at CR LF. The show call is driven by FakePlatform: the callback
 * queued with queueDialog receives the ExportLogDialog model, and its return value becomes show's
 * result. ModelLog takes an injected clock so that its banner is predictable, and the statistics
 * test supplies a FakeModels source that records every name it is asked for.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "gamedata/export_log.h"
#include "gamedata/model_log.h"
#include "gamedata/model_stats.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// Splits text at each CR LF and flags a trailing line that lacks one, so every caller also checks
// the line endings. A final CR LF yields no empty last line; for example, "a\r\n" gives just
// {"a"}.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "line without CR LF";
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

class ExportLogTest : public ::testing::Test {
 protected:
  void SetUp() override { box.enter(); }
  test::Sandbox box;
  test::FakePlatform fake;
  ExportLog log;
};

// The counts keep all 150 warnings and 3 errors, but the file holds only the first 100 warnings
// and one notice line; the error lines follow untouched by the warning cap.
TEST_F(ExportLogTest, WarningsAndErrorsStopAfterAHundredLinesEach) {
  ASSERT_EQ(log.open("m01.txt"), 0);
  log.write("Exporting m01");
  for (int i = 0; i < 150; ++i) log.write("w" + std::to_string(i), LogLevel::Warning);
  for (int i = 0; i < 3; ++i) log.write("e" + std::to_string(i), LogLevel::Error);
  log.close();
  EXPECT_EQ(log.warningCount(), 150);
  EXPECT_EQ(log.errorCount(), 3);

  auto text = log.readBack();
  ASSERT_TRUE(text);
  auto lines = linesOf(*text);
  ASSERT_EQ(lines.size(), 1u + 100u + 1u + 3u);
  EXPECT_EQ(lines[0], "Exporting m01");
  EXPECT_EQ(lines[1], "Warning: w0");
  EXPECT_EQ(lines[100], "Warning: w99");
  EXPECT_EQ(lines[101], "TOO MANY WARNINGS!!  Warning logging discontinued!");
  EXPECT_EQ(lines[102], "Error: e0");
  EXPECT_EQ(lines[104], "Error: e2");

  // The dialog shows the text and ends with 0 because errors were logged.
  fake.queueDialog([&](platform::DialogModel& model) {
    // A std::bad_cast from the reference cast would mean show passed some other model type.
    auto& dialog = dynamic_cast<ExportLogDialog&>(model);
    EXPECT_EQ(dialog.text(), *text);
    return dialog.ok();
  });
  EXPECT_EQ(log.show(), 0);
  EXPECT_EQ(fake.dialogs, std::vector<std::string>{"Export Log"});
}

// 103 errors leave 100 error lines and the notice; the warning written afterwards is still logged,
// because each level has its own cap.
TEST_F(ExportLogTest, ErrorsAreLimitedOnTheirOwnCount) {
  ASSERT_EQ(log.open("errors.txt"), 0);
  for (int i = 0; i < 103; ++i) log.write("e", LogLevel::Error);
  log.write("still a warning", LogLevel::Warning);
  log.close();
  auto lines = linesOf(log.readBack().value_or(""));
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines[100], "TOO MANY ERRORS!!  Error logging discontinued!");
  EXPECT_EQ(lines[101], "Warning: still a warning");
}

TEST_F(ExportLogTest, CleanLogEndsTheDialogWithOk) {
  ASSERT_EQ(log.open("clean.txt"), 0);
  log.write("two\nlines"); // a lone LF gets its CR
  log.write("a warning", LogLevel::Warning);
  log.close();
  // readBack returns the whole file: the lone LF became CR LF, and each write ended with CR LF.
  EXPECT_EQ(log.readBack(), "two\r\nlines\r\nWarning: a warning\r\n");
  fake.queueDialog(
      [](platform::DialogModel& model) { return dynamic_cast<ExportLogDialog&>(model).ok(); });
  EXPECT_EQ(log.show(), platform::kDialogOk);
}

TEST_F(ExportLogTest, OutOfMemoryClosesTheLogAndLaterWritesAreDropped) {
  ASSERT_EQ(log.open("oom.txt"), 0);
  log.write("before");
  // OutOfMemory writes its line and then closes the log, so later writes neither reach the file
  // nor raise any count.
  log.write("model table", LogLevel::OutOfMemory);
  EXPECT_FALSE(log.isOpen());
  log.write("after");
  log.write("after", LogLevel::Error);
  EXPECT_EQ(log.errorCount(), 0);
  EXPECT_EQ(log.readBack(), "before\r\nOUT OF MEMORY: model table\r\n");

  // A second export starts a separate log with fresh counts.
  ASSERT_EQ(log.open("second.txt"), 0);
  log.write("fresh");
  log.close();
  EXPECT_EQ(log.readBack(), "fresh\r\n");
  // Opening the second log left the first file as it was.
  EXPECT_EQ(test::readFile(box / "oom.txt"), "before\r\nOUT OF MEMORY: model table\r\n");
}

TEST_F(ExportLogTest, LogThatCannotBeCreatedIgnoresWritesAndShowsAnEmptyBox) {
  // open returns -1 and path stays empty; writes are then dropped, and show still opens the dialog
  // with empty text and no message box.
  EXPECT_EQ(log.open("no/such/folder/log.txt"), -1);
  EXPECT_EQ(log.path(), "");
  log.write("lost", LogLevel::Error);
  EXPECT_EQ(log.errorCount(), 0);
  EXPECT_FALSE(log.readBack());
  fake.queueDialog([](platform::DialogModel& model) {
    EXPECT_EQ(dynamic_cast<ExportLogDialog&>(model).text(), "");
    return platform::kDialogOk;
  });
  EXPECT_EQ(log.show(), platform::kDialogOk);
  EXPECT_TRUE(fake.messages.empty());
}

TEST(ModelLog, StartsWithABannerOncePerRunAndThenAppends) {
  test::Sandbox box;
  box.write("3di_log.txt", "last run's log\r\n");
  const std::string path = (box / "3di_log.txt").string();
  {
    // The injected clock fixes the time printed in the banner, so the expected text can be spelled
    // out exactly.
    ModelLog log(path, [] {
      std::tm t{};
      t.tm_year = 2026 - 1900, t.tm_mon = 2, t.tm_mday = 4, t.tm_hour = 9, t.tm_min = 5,
      t.tm_sec = 7, t.tm_isdst = -1;
      return std::mktime(&t);
    });
    // The expected text has one banner (a rule, the name and time, then a rule) before the first
    // message. Neither <TIME> line adds its own text, <BREAK> becomes one rule, and LF or CR LF
    // endings both come out as a single CR LF.
    log.log("<TIME> start");
    log.log("Loading soldier.3di\n");
    log.log("<BREAK>");
    log.log("<TIME>");
    log.log("done\r\n");
  }
  const std::string rule(64, '-');
  EXPECT_EQ(test::readFile(path), rule + "\r\n3di_log.txt - LOG FILE - 3/4/2026, 9:05:07\r\n" +
                                      rule + "\r\nLoading soldier.3di\r\n" + rule + "\r\ndone\r\n");

  // The next run (a new log object) starts the file anew.
  ModelLog next(path);
  next.log("again\n");
  const std::string text = test::readFile(path);
  EXPECT_TRUE(std::regex_search(
      text, std::regex("^-{64}\r\n3di_log.txt - LOG FILE - \\d+/\\d+/\\d{4}, \\d+:\\d\\d:\\d\\d\r\n"
                       "-{64}\r\nagain\r\n$")))
      << text;
}

// Answers vertexData from the map and records every name asked, misses included, so the test can
// check which lookups happened and in what order.
class FakeModels : public ModelVertexSource {
 public:
  std::map<std::string, ModelVertexData> models;
  std::vector<std::string> asked;
  std::optional<ModelVertexData> vertexData(std::string_view name) override {
    asked.emplace_back(name);
    auto it = models.find(std::string(name));
    if (it == models.end()) return std::nullopt;
    return it->second;
  }
};

// Expected figures: soldier 56K plus rifle 20K gives 76K, truck gives 80K with the missing wheel
// adding nothing, and the officer alone gives 56K; the header total is 76 + 80 + 56 = 212K.
// Duplicate records appear once, and records that share a main model list the other sharers
// beneath them.
TEST(ModelMemoryStatistics, ListsEachRecordOnceWithItsSharers) {
  test::Sandbox box;
  test::FakePlatform fake;
  ExportLog log;
  ASSERT_EQ(log.open((box / "stats.txt").string()), 0);
  FakeModels models;
  models.models["soldier.3di"] = {1024, true}; // 56 KiB
  models.models["rifle.3di"] = {512, false};   // 20 KiB
  models.models["truck.3di"] = {2048, false};  // 80 KiB
  const StatsRecord soldier{1, "soldier.3di", "Rifleman", "rifle.3di", ""};
  const StatsRecord officer{2, "soldier.3di", "Officer", "", ""};
  const StatsRecord truck{3, "truck.3di", "Truck", "", "wheel.3di"}; // wheel cannot be had
  const std::vector<StatsRecord> items = {soldier, truck, soldier, officer, truck};
  writeModelMemoryStatistics(log, items, models);
  log.close();

  const std::string rule = "--------------------------------------";
  EXPECT_EQ(linesOf(log.readBack().value_or("")),
            (std::vector<std::string>{rule, "", "212K - Approximate Vertex Data", "",
                                      "3DI Memory Usage Statistics", "--------",
                                      "   76K\tsoldier.3di - Rifleman", "\t\tsoldier.3di - Officer",
                                      "   80K\ttruck.3di - Truck", "   56K\tsoldier.3di - Officer",
                                      "\t\tsoldier.3di - Rifleman", rule}));
  // Each record's models were counted once, in the order of first use.
  EXPECT_EQ(models.asked, (std::vector<std::string>{"soldier.3di", "rifle.3di", "truck.3di",
                                                    "wheel.3di", "soldier.3di"}));
}

} // namespace
} // namespace kav::gamedata
