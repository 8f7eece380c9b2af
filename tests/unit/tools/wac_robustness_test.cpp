// Scripts come from designers and are often broken: junk, huge files, deep
// nesting and RUN files that run each other all end in findings. RUN files
// are read from disk here, through the reader the editor and kavtool use.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/sample_data.h"
#include "support/sandbox.h"
#include "unit/tools/wac_test_util.h"

namespace kav::tools::wac {
namespace {

// Every finding names a line of the script and says something.
void expectWellFormed(std::string_view script, const FindingList& list) {
  const int lines = static_cast<int>(lineStarts(script).size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto f = list[i];
    ASSERT_GE(f.line, 1);
    ASSERT_LE(f.line, lines);
    ASSERT_FALSE(f.message.empty());
  }
}

TEST(WacRobustness, AnyInputEndsInFindings) {
  // `s` as many times as it takes to fill `bytes`.
  auto fill = [](std::string_view s, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + s.size());
    while (out.size() < bytes) out += s;
    return out;
  };
  auto repeat = [](std::string_view s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
  };
  const auto junk = test::sampleData(test::DataKind::Random, kMiB, 7);
  struct Case {
    const char* name;
    std::string script;
    std::size_t atLeast; // findings
  } cases[] = {
      {"binary junk", std::string(junk.begin(), junk.end()), 1000},
      // The compiled-size limit ends the compile long before the end.
      {"10 MB of script", fill("IF SSNdead(1) THEN\r\n  text(\"x\")\r\nENDIF\r\n", 10 * kMiB), 1},
      // An unknown word on every line: each a finding, all with the same texts.
      {"a finding on every line", fill("x\r\n", 3 * kMiB / 4), 250000},
      {"deep IF nesting", repeat("IF never THEN\r\n", 100000) + repeat("ENDIF\r\n", 100000),
       2 * (100000 - kMaxIfs)},
      {"deep parentheses", "IF " + std::string(100000, '(') + "never THEN\r\n", 1},
      {"deep commands without parentheses", repeat("kill ", 100000) + "1\r\n", 1},
      {"a word of a megabyte", std::string(kMiB, 'q'), 1},
      {"nothing but line ends", fill("\n", kMiB), 1},
      {"a text never closed", "text(\"" + std::string(kMiB, 'a'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FindingList list;
    ASSERT_EQ(checkText(c.script, "junk.wac", nullptr, nullptr, list), CheckStatus::Done);
    EXPECT_GE(list.size(), c.atLeast);
    expectWellFormed(c.script, list);
  }
}

TEST(WacRobustness, RunFilesThatRunEachOther) {
  const RunFiles files = {
      {"a.wac", crlf("RUN b.wac\n")},
      {"b.wac", crlf("RUN a.wac\n")},
      {"self.wac", crlf("RUN self.wac\n")},
  };
  for (const char* script : {"RUN a.wac\n", "RUN self.wac\nRUN self.wac\n"}) {
    SCOPED_TRACE(script);
    const auto found = checkScript(crlf(script), nullptr, files);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].game, "A run file can't run more files");
    EXPECT_EQ(found[0].line, 1);
  }
}

TEST(WacRobustness, RunFilesFromTheScriptsFolder) {
  test::Sandbox sandbox;
  sandbox.write("outside.wac", crlf("xyzzy\n"));
  sandbox.write("maps/Common.WAC", crlf("plugh\n"));
  sandbox.write("maps/sub/part.wac", crlf("frob\n"));
  sandbox.write("maps/folder.wac/keep", "");
  const std::string outside = (sandbox / "outside.wac").string();
  sandbox.write("maps/harbour.wac",
                crlf("RUN common.wac\nRUN \"sub\\part.wac\"\nRUN ../outside.wac\nRUN " + outside +
                     "\nRUN folder.wac\n"));
  const CheckResult r = checkScriptFile((sandbox / "maps/harbour.wac").string(), nullptr);
  ASSERT_EQ(r.status, CheckStatus::Done);
  // Found in any letter case and in a folder below; never outside the folder.
  EXPECT_EQ(toValues(r.findings),
            (std::vector<F>{
                error(1, "common.wac line 1: 'plugh' is not a command, keyword or variable, so "
                         "it's skipped.",
                      "Unknown 'plugh'"),
                error(2, "sub\\part.wac line 1: 'frob' is not a command, keyword or variable, so "
                         "it's skipped.",
                      "Unknown 'frob'"),
                error(3, "RUN: that file can't be found next to the script.", "Unable to run file"),
                error(4, "RUN: that file can't be found next to the script.", "Unable to run file"),
                error(5, "RUN: that file can't be found next to the script.", "Unable to run file"),
            }));
}

} // namespace
} // namespace kav::tools::wac
