/*
 * Tests the binary text table: tables are made from source text through writeTable (tableBytes,
 * table) or with a hand-made directory (rawTable), then read by TextTable::parse and looked up
 * with find or findEntry, or through the editor table that setEditorTable installs for displayText
 * and displayFormat. The EditorTable fixture installs its table in SetUp and clears it in
 * TearDown; tests outside it that install one must clear it themselves. Further tests cover
 * refusing damaged bytes, loading through the file manager inside a sandbox, numbered key lists
 * and the choice between a mission's own table and the default.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/sandbox.h"
#include "text/table_source.h"
#include "text/textbin.h"

namespace kav::text {
namespace {

using test::Sandbox;

// A table file from a source text, through our own writer.
std::vector<std::uint8_t> tableBytes(std::string_view source) {
  // Failures are recorded without stopping; on a failed write an empty vector comes back, which
  // parse then refuses.
  std::string why;
  auto parsed = parseTableSource(source, &why);
  EXPECT_TRUE(parsed) << why;
  auto bytes = writeTable(*parsed, &why);
  EXPECT_TRUE(bytes) << why;
  return bytes.value_or(std::vector<std::uint8_t>{});
}

// May return null; callers that need the table assert on it.
std::unique_ptr<TextTable> table(std::string_view source) {
  std::string why;
  auto t = TextTable::parse(tableBytes(source), &why);
  EXPECT_TRUE(t) << why;
  return t;
}

// A table laid out by hand, so that the entry count and the directory can
// disagree: `texts` become the N entries, `sections` the directory.
struct RawSection {
  std::string name;
  std::vector<std::string> keys;
};
// The writer first lays out the texts as entries of a single section "S" under the same key "K";
// only the directory it writes is then replaced.
std::vector<std::uint8_t> rawTable(const std::vector<std::string>& texts,
                                   const std::vector<RawSection>& sections) {
  TableSource source;
  source.sections.push_back({"S", {}, 0});
  for (const std::string& t : texts) source.sections[0].entries.push_back({"K", t, 0});
  std::vector<std::uint8_t> b = *writeTable(source);
  // Replace the directory (at the end of what the writer made).
  std::uint32_t dir = b[4] | b[5] << 8 | b[6] << 16 | static_cast<std::uint32_t>(b[7]) << 24;
  b.resize(dir);
  auto put = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  std::string names, keys;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  // Names are packed NUL-terminated in order, and each section's pair holds where its key names
  // start in the keys block and how many there are.
  for (const RawSection& s : sections) {
    names += s.name + '\0';
    pairs.emplace_back(static_cast<std::uint32_t>(keys.size()),
                       static_cast<std::uint32_t>(s.keys.size()));
    for (const std::string& k : s.keys) keys += k + '\0';
  }
  // Key-name offsets count from just after the section count: 8 bytes per pair, then the names.
  // For A{K0}, B{K1,K2} that is 16 + 4 = 20, so A's keys start at 20 and B's at 23, after "K0\0".
  const std::uint32_t keysFromCount = static_cast<std::uint32_t>(8 * pairs.size() + names.size());
  put(static_cast<std::uint32_t>(pairs.size()));
  for (auto [offset, count] : pairs) {
    put(keysFromCount + offset);
    put(count);
  }
  b.insert(b.end(), names.begin(), names.end());
  b.insert(b.end(), keys.begin(), keys.end());
  return b;
}

// Little-endian 32-bit write and read at a byte offset, matching the table's layout; the read
// casts the top byte so the shift does not reach the int's sign bit.
void setU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t getU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// SAME is in two sections, ONLY_HERE is only under Kav Window Text, EMPTY has an empty text,
// BAD_SIZE takes a string where callers pass a number, and PERCENT escapes a literal % as %%.
constexpr std::string_view kEditorSource = R"(
[Kav Window Text]
GRID = "Grid"
ONLY_HERE = "Window text"
[Dialog Message]
EXIT = "Exit"
SAME = "Dialog version"
EMPTY = ""
SIZE = "Members: %d"
BAD_SIZE = "Members: %s"
PERCENT = "100%% of %d"
[Kav Selection]
SAME = "Selection version"
)";

class EditorTable : public ::testing::Test {
 protected:
  // Installed before and cleared after each test, so no test leaves its table to the next.
  void SetUp() override { setEditorTable(editor.get()); }
  void TearDown() override { setEditorTable(nullptr); }
  std::unique_ptr<TextTable> editor = table(kEditorSource);
};

TEST_F(EditorTable, LooksUpBySectionAndKeyWithoutRegardToCase) {
  EXPECT_STREQ(displayText("Dialog Message", "EXIT"), "Exit");
  EXPECT_STREQ(displayText("dialog message", "exit"), "Exit");
  EXPECT_STREQ(displayText("KAV WINDOW TEXT", "Grid"), "Grid");
  // The same key in two sections keeps both texts apart.
  EXPECT_STREQ(displayText("Dialog Message", "SAME"), "Dialog version");
  EXPECT_STREQ(displayText("Kav Selection", "SAME"), "Selection version");
}

// Every miss gives "Bad Strforge String (key)", with only the key named: a wrong section, an
// absent key, an empty text and empty names all give the same form, and an empty key gives "()".
TEST_F(EditorTable, MissingTextsGiveTheFailureText) {
  struct Case {
    std::string_view section, key, expected;
  } cases[] = {
      // present in another section only
      {"Dialog Message", "ONLY_HERE", "Bad Strforge String (ONLY_HERE)"},
      {"Dialog Message", "NO_SUCH_KEY", "Bad Strforge String (NO_SUCH_KEY)"},
      {"No Such Section", "EXIT", "Bad Strforge String (EXIT)"},
      {"Dialog Message", "EMPTY", "Bad Strforge String (EMPTY)"},
      {"", "EXIT", "Bad Strforge String (EXIT)"},
      {"Dialog Message", "", "Bad Strforge String ()"},
  };
  for (const Case& c : cases) EXPECT_EQ(displayText(c.section, c.key), c.expected) << c.key;
  // find entry finds nothing for an empty text either.
  EXPECT_EQ(findEntry(editor.get(), "Dialog Message", "EMPTY"), nullptr);
  // findEntry answers a miss, an empty text or a key from another section with nullptr rather than
  // the failure text.
  EXPECT_STREQ(findEntry(editor.get(), "Dialog Message", "EXIT"), "Exit");
  EXPECT_EQ(findEntry(editor.get(), "Dialog Message", "ONLY_HERE"), nullptr);
  // A null table is accepted and finds nothing.
  EXPECT_EQ(findEntry(nullptr, "Dialog Message", "EXIT"), nullptr);
}

TEST_F(EditorTable, FailuresShareOneBuffer) {
  // Both failures point into one buffer, so the first pointer already shows the second text;
  // callers must copy a failure text before the next failing lookup.
  const char* first = displayText("Dialog Message", "FIRST_MISSING");
  const char* second = displayText("Dialog Message", "SECOND_MISSING");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Bad Strforge String (SECOND_MISSING)");
  // A key too long for the 128-byte buffer is cut, and the text stays closed.
  std::string longKey(300, 'K');
  std::string failure = displayText("Dialog Message", longKey);
  EXPECT_LT(failure.size(), 128u);
  EXPECT_EQ(failure.back(), ')');
  EXPECT_EQ(failure.rfind("Bad Strforge String (KKK", 0), 0u);
}

TEST_F(EditorTable, FormatsAreFilledOnlyWhenTheyMatchTheArguments) {
  EXPECT_EQ(displayFormat("Dialog Message", "SIZE", {12}), "Members: 12");
  // The %% in PERCENT comes out as a single %.
  EXPECT_EQ(displayFormat("Dialog Message", "PERCENT", {3}), "100% of 3");
  // A text whose conversions do not fit the arguments is never formatted.
  EXPECT_EQ(displayFormat("Dialog Message", "BAD_SIZE", {12}), "Bad Strforge String (BAD_SIZE)");
  // Formatting needs the text's conversions to match the passed arguments in count and kind: %s
  // against 12, no argument at all, or a string for %d all give the failure text.
  EXPECT_EQ(displayFormat("Dialog Message", "SIZE", {}), "Bad Strforge String (SIZE)");
  EXPECT_EQ(displayFormat("Dialog Message", "SIZE", {"twelve"}), "Bad Strforge String (SIZE)");
  // The failure text of a missing key is not itself used as a format.
  EXPECT_EQ(displayFormat("Dialog Message", "MISSING_%s", {"x"}),
            "Bad Strforge String (MISSING_%s)");
}

TEST(DisplayText, TitleFormatsNeedNoTable) {
  setEditorTable(nullptr);
  // Without any table these title formats still come back.
  EXPECT_STREQ(displayText("Dialog Message", "KAV_TITLE"), "TQKAV %s %s - ZEL edition");
  // The answer shows all three arguments used: the two %s take "Editor" and "2.60", and "m01.mis"
  // follows after " - ".
  EXPECT_EQ(displayFormat("Dialog Message", "KAV_TITLE_PLUS_FNAME", {"Editor", "2.60", "m01.mis"}),
            "TQKAV Editor 2.60 - ZEL edition - m01.mis");
  // The match is exact: another case or section goes to the (missing) table.
  EXPECT_STREQ(displayText("Dialog Message", "kav_title"), "Bad Strforge String (kav_title)");
  // KAV_TITLE under another section is not answered, and with no table installed every other key
  // fails, as EXIT does next.
  EXPECT_STREQ(displayText("Kav Window Text", "KAV_TITLE"), "Bad Strforge String (KAV_TITLE)");
  EXPECT_STREQ(displayText("Dialog Message", "EXIT"), "Bad Strforge String (EXIT)");
}

TEST(TextTable, KeysWhoseEntryIndexReachesTheEntryCountAreNotFound) {
  // Two entries, but the directory names three keys.
  auto t = TextTable::parse(rawTable({"zero", "one"}, {{"A", {"K0"}}, {"B", {"K1", "K2"}}}));
  // Keys take entry indices in directory order across sections: K0 gets 0, K1 gets 1, K2 gets 2.
  // Two entries mean index 2 is out of range, yet the table still loads.
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->find("A", "K0"), "zero");
  EXPECT_STREQ(t->find("B", "K1"), "one");
  EXPECT_EQ(t->find("B", "K2"), nullptr);
  setEditorTable(t.get());
  EXPECT_STREQ(displayText("B", "K2"), "Bad Strforge String (K2)");
  // This test installs the table itself, so it must clear it again.
  setEditorTable(nullptr);
}

TEST(TextTable, OnlyTheFirstSectionOfANameIsSearched) {
  auto t = TextTable::parse(rawTable(
      {"first", "second", "late"}, {{"Dialog Message", {"K"}}, {"DIALOG MESSAGE", {"K", "LATE"}}}));
  ASSERT_TRUE(t);
  // Both section names match without regard to case; only the first is searched, so K gives
  // "first" and LATE in the second section is never reached.
  EXPECT_STREQ(t->find("dialog message", "K"), "first");
  EXPECT_EQ(t->find("Dialog Message", "LATE"), nullptr);
}

TEST(TextTable, DamagedTablesAreRefusedAtLoad) {
  const std::vector<std::uint8_t> good = rawTable({"zero", "one"}, {{"A", {"K0", "K1"}}});
  ASSERT_TRUE(TextTable::parse(good));
  // Offset of the directory, where the section count lies; the first pair follows at dir + 4
  // (key-name offset) and dir + 8 (key count).
  const std::uint32_t dir = getU32(good, 4);

  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  } cases[] = {
      {"shorter than the header", [](auto& b) { b.resize(15); }},
      {"entry count past the end", [](auto& b) { setU32(b, 12, 0x10000000); }},
      {"text offset outside the file", [](auto& b) { setU32(b, 16, 0xFFFFFF00); }},
      {"text without its NUL",
       [](auto& b) {
         // The first entry points at bytes appended after the last NUL.
         const std::uint32_t textBase = 16 + 16 * getU32(b, 12);
         // Entries start at byte 16 and take 16 bytes each, and a text offset counts from
         // textBase; the first text is set to start at the old end, and one 'x' without a NUL
         // follows.
         setU32(b, 16, static_cast<std::uint32_t>(b.size()) - textBase);
         b.push_back('x');
       }},
      {"directory outside the file",
       [](auto& b) { setU32(b, 4, static_cast<std::uint32_t>(b.size())); }},
      {"section count past the end", [dir](auto& b) { setU32(b, dir, 0x01000000); }},
      {"section name without its NUL", [](auto& b) { b.resize(b.size() - 7); }},
      {"key names outside the file", [dir](auto& b) { setU32(b, dir + 4, 0x7FFFFFFF); }},
      {"more keys than the file holds", [dir](auto& b) { setU32(b, dir + 8, 0x7FFFFFFF); }},
      {"keys running off the end", [dir](auto& b) { setU32(b, dir + 8, 3); }},
  };
  // Each case damages its own copy of the good bytes and must be refused with a reason.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    std::string why;
    EXPECT_FALSE(TextTable::parse(bytes, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }

  // Sections that all claim the same long run of key names would make every
  // load walk it again; the overlap is refused.
  std::vector<std::string> manyKeys(200, "KEYNAME");
  // One section with 200 keys and no entries, whose directory is rebuilt below.
  auto shared = rawTable({}, {{"A", manyKeys}});
  const std::uint32_t sharedDir = getU32(shared, 4);
  // Turn the one section into four that share its keys: count 4, same pair.
  std::vector<std::uint8_t> four(shared.begin(), shared.begin() + sharedDir);
  auto put = [&four](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) four.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // The good table ends with "A\0" then "K0\0K1\0"; cutting 7 bytes in the case above removes the
  // key names and A's NUL.
  const std::uint32_t namesSize = 4 * 2; // "A\0" four times
  put(4);
  for (int s = 0; s < 4; ++s) {
    // 32 bytes of pairs plus 8 of names: every section's key-name offset points at the same start
    // of the 200-key run.
    put(8 * 4 + namesSize);
    put(200);
  }
  for (int s = 0; s < 4; ++s) four.insert(four.end(), {'A', 0});
  for (int k = 0; k < 200; ++k) four.insert(four.end(), {'K', 'E', 'Y', 'N', 'A', 'M', 'E', 0});
  std::string why;
  // The refusal gives this exact reason.
  EXPECT_FALSE(TextTable::parse(four, &why));
  EXPECT_EQ(why, "the sections' key names overlap");
}

TEST(TextTable, LoadsThroughTheFileManager) {
  Sandbox sandbox;
  sandbox.enter();
  sandbox.write("good.bin", tableBytes("[S]\nK = \"text\"\n"));
  std::vector<std::uint8_t> damaged = tableBytes("[S]\nK = \"text\"\n");
  // The entry count becomes 1000 for a table that holds one entry.
  setU32(damaged, 12, 1000);
  sandbox.write("damaged.bin", damaged);

  auto good = loadTable("good.bin");
  ASSERT_TRUE(good);
  EXPECT_STREQ(findEntry(good.get(), "S", "K"), "text");
  // A damaged file and a file that does not exist both give no table.
  EXPECT_FALSE(loadTable("damaged.bin"));
  EXPECT_FALSE(loadTable("missing.bin"));
}

TEST(NumberedKeys, ListsStopAtTheFirstGap) {
  auto t = table(R"(
[WinConditions]
STRWINCOND000 = "zero"
STRWINCOND001 = "one"
STRWINCOND002 = ""
STRWINCOND003 = "three"
STRWINCOND004 = "four"
STRWINCOND006 = "six, after the gap"
[WPNames]
STRWPNAME000 = "Alpha"
)");
  // These lookups use find entry directly, so an empty text ends the list
  // like a missing key.
  EXPECT_EQ(numberedTexts(t.get(), kWinConditions), (std::vector<std::string>{"zero", "one"}));
  // STRWINCOND002 is empty, so the WinConditions list ends after two; STRWINCOND006 lies beyond a
  // gap as well.
  EXPECT_EQ(numberedTexts(t.get(), kWaypointNames), std::vector<std::string>{"Alpha"});
  // A section that is absent, and a null table below, both give an empty list.
  EXPECT_TRUE(numberedTexts(t.get(), kLoseConditions).empty());
  EXPECT_TRUE(numberedTexts(nullptr, kWinConditions).empty());
  // Numbers are padded to three digits: 4 becomes 004 and 12 becomes 012.
  EXPECT_EQ(numberedKey(kWinConditions, 4), "STRWINCOND004");
  EXPECT_EQ(numberedKey(kLoseConditions, 12), "STRLOSECOND012");
  EXPECT_EQ(numberedKey(kWaypointNames, 7), "STRWPNAME007");
}

TEST(MissionTable, TheMissionsOwnTableElseTheDefault) {
  Sandbox sandbox;
  sandbox.enter();
  sandbox.write("kavmssn.bin", tableBytes("[WPNames]\nSTRWPNAME000 = \"default\"\n"));
  // A mission's own table sits beside it under the same base name with the .BIN extension.
  sandbox.write("m01.BIN", tableBytes("[WPNames]\nSTRWPNAME000 = \"own\"\n"));

  // For m01.mis the file m01.BIN is loaded.
  auto own = loadMissionTable("m01.mis");
  ASSERT_TRUE(own);
  EXPECT_STREQ(own->find("WPNames", "STRWPNAME000"), "own");
  // Without a table of its own (or never saved) a mission gets the default.
  for (std::string_view path : {"m02.mis", ""}) {
    // m02.mis has no .BIN of its own, and an empty path names no mission; both fall back to
    // kavmssn.bin.
    auto fallback = loadMissionTable(path);
    ASSERT_TRUE(fallback) << path;
    EXPECT_STREQ(fallback->find("WPNames", "STRWPNAME000"), "default");
  }
  std::filesystem::remove(sandbox / "kavmssn.bin");
  // Without kavmssn.bin a mission lacking its own table gets nothing, and so does the default
  // loader.
  EXPECT_FALSE(loadMissionTable("m02.mis"));
  EXPECT_FALSE(loadDefaultMissionTable());
}

} // namespace
} // namespace kav::text
