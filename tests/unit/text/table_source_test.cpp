/*
 * Tests the text-table source format and its round trips. parseTableSource reads [Section] headers
 * and KEY = "text" lines into sections of entries, printTableSource writes a source back as text,
 * writeTable compiles a source into bytes that TextTable::parse reads, and tableContents turns a
 * table back into a source. The tests cover escapes, comments, continued texts, sections reopened
 * in another letter case, errors reported with their line, and the writer's refusal of NUL bytes.
 */
#include <gtest/gtest.h>

#include "support/sandbox.h"
#include "text/table_source.h"
#include "text/textbin.h"

namespace kav::text {
namespace {

TEST(TableSource, ReadsSectionsKeysAndEscapes) {
  std::string why;
  // The input opens with a UTF-8 byte order mark and mixes CRLF and LF endings with # and ;
  // comments.
  auto source = parseTableSource("\xEF\xBB\xBF# translators' notes\r\n"
                                 "[Dialog Message]\r\n"
                                 "  EXIT = \"Exit\"   # trailing comment\r\n"
                                 "SINGLE PLAYER = \"Single Player\"\n"
                                 "LOADING... = \"Loading %s...\"\n"
                                 "ESCAPES = \"a\\tb\\n\\\"q\\\" \\\\ \\xE9\"\n"
                                 "LONG = \"first line,\\n\"\n"
                                 "       \"second line\" \" and more\"\n"
                                 "; another comment\n"
                                 "\"ODD = KEY\" = \"quoted key\"\n"
                                 "EMPTY = \"\"\n"
                                 "[ Kav Selection ]\n"
                                 "SSN# = \"SSN: %d\"\n"
                                 "[dialog message]\n"
                                 "LATER = \"continues the first section\"\n",
                                 &why);
  // On failure why holds the message, printed here to explain the failed assertion.
  ASSERT_TRUE(source) << why;
  // Three headers make two sections: "[dialog message]" reopens the first, names match ignoring
  // case, and "[ Kav Selection ]" is trimmed.
  ASSERT_EQ(source->sections.size(), 2u);
  EXPECT_EQ(source->sections[1].name, "Kav Selection");
  struct Case {
    const char *section, *key, *text;
  } cases[] = {
      {"Dialog Message", "EXIT", "Exit"},
      {"Dialog Message", "SINGLE PLAYER", "Single Player"},
      {"Dialog Message", "LOADING...", "Loading %s..."},
      {"Dialog Message", "ESCAPES", "a\tb\n\"q\" \\ \xE9"},
      {"Dialog Message", "LONG", "first line,\nsecond line and more"},
      {"Dialog Message", "ODD = KEY", "quoted key"},
      {"Dialog Message", "EMPTY", ""},
      {"Dialog Message", "LATER", "continues the first section"},
      {"kav selection", "ssn#", "SSN: %d"},
  };
  // find matches section and key ignoring case, as the "kav selection"/"ssn#" case shows; the #
  // inside SSN# is part of the key, not a comment.
  for (const Case& c : cases) {
    const TableSource::Entry* e = source->find(c.section, c.key);
    ASSERT_TRUE(e) << c.key;
    EXPECT_EQ(e->text, c.text) << c.key;
  }
  EXPECT_EQ(source->find("Dialog Message", "EXIT")->line, 3);
}

TEST(TableSource, ReportsMistakesWithTheirLine) {
  using namespace std::string_view_literals;
  // A continuation must follow its text directly, so after a blank line "continues nothing" fails;
  // the sv literal keeps its bytes past the NUL; and [s] reopens [S], so key repeats KEY, reported
  // with the first definition's line.
  struct Case {
    std::string_view text;
    const char* error;
  } cases[] = {
      {"KEY = \"before any section\"\n", "line 1: a key before the first [Section]"},
      {"[S]\nKEY = \"unterminated\n", "line 2: the closing quote is missing"},
      {"[S]\nKEY = unquoted\n", "line 2: the text must stand in double quotes"},
      {"[S]\nKEY \"no equals\"\n", "line 2: expected KEY = \"text\""},
      {"[S]\n= \"no key\"\n", "line 2: a key is missing before the \"=\""},
      {"[S]\nKEY = \"bad \\q escape\"\n", "line 2: unknown escape \\q"},
      {"[S]\nKEY = \"\\x0\"\n", "line 2: \\x needs two hex digits"},
      {"[S]\nKEY = \"\\x00\"\n", "line 2: \\x00 cannot stand in a text"},
      {"[S]\nKEY = \"text\" junk\n", "line 2: unexpected text after the closing quote"},
      {"[S\n", "line 1: the \"]\" of the section name is missing"},
      {"[]\n", "line 1: a section needs a name"},
      {"[S] junk\n", "line 1: unexpected text after the section name"},
      {"[S]\n\"a text without a key\"\n", "line 2: a text without a key (write KEY = \"text\")"},
      {"[S]\nK = \"a\"\n\n\"continues nothing\"\n",
       "line 4: a text without a key (write KEY = \"text\")"},
      {"[S]\nK = \"raw \0 NUL\"\n"sv, "line 2: a NUL byte cannot stand in a text table"},
      {"[S]\nKEY = \"one\"\n[T]\n[s]\nkey = \"two\"\n",
       "line 5: the key key is already defined in [S] on line 2"},
  };
  // Each malformed input must fail, and why must match the message exactly.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parseTableSource(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.error) << c.text;
  }
}

TEST(TableSource, PrintedSourceReadsBackTheSame) {
  TableSource source;
  source.sections.push_back({"Plain", {{"KEY", "text", 0}, {"MULTI", "one\ntwo\n", 0}}, 0});
  // A name with a leading space and "]", a key holding "=" and a trailing space, control bytes,
  // quote, backslash and an empty key and text: the printer has to quote or escape all of them for
  // the parse to give them back.
  source.sections.push_back({" odd]name", {{"=odd key ", "\x01\x7F\"\\\r\t", 0}, {"", "", 0}}, 0});
  std::string printed = printTableSource(source);
  std::string why;
  auto back = parseTableSource(printed, &why);
  ASSERT_TRUE(back) << why << "\n" << printed;
  ASSERT_EQ(back->sections.size(), 2u);
  for (std::size_t s = 0; s < 2; ++s) {
    EXPECT_EQ(back->sections[s].name, source.sections[s].name);
    ASSERT_EQ(back->sections[s].entries.size(), 2u);
    for (std::size_t e = 0; e < 2; ++e) {
      EXPECT_EQ(back->sections[s].entries[e].key, source.sections[s].entries[e].key);
      EXPECT_EQ(back->sections[s].entries[e].text, source.sections[s].entries[e].text);
    }
  }
  // A text of several lines prints one of its lines per source line.
  EXPECT_NE(printed.find("MULTI = \"one\\n\"\n        \"two\\n\"\n"), std::string::npos) << printed;
}

TEST(TableSource, WriterRefusesWhatTheFormatCannotHold) {
  TableSource source;
  source.sections.push_back({"S", {{"KEY", std::string("a\0b", 3), 0}}, 0});
  std::string why;
  // The source can hold a NUL but the compiled table cannot, so writeTable returns nothing and
  // names the section and key.
  EXPECT_FALSE(writeTable(source, &why));
  EXPECT_EQ(why, "the text of S/KEY holds a NUL byte");
}

// Every text of the editor's own table survives compile, load and lookup.
TEST(TableSource, EditorTextsRoundTripThroughTheTableFile) {
  std::string text =
      test::readFile(std::filesystem::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt");
  std::string why;
  auto source = parseTableSource(text, &why);
  ASSERT_TRUE(source) << why;
  auto bytes = writeTable(*source, &why);
  ASSERT_TRUE(bytes) << why;
  auto table = TextTable::parse(*bytes, &why);
  ASSERT_TRUE(table) << why;
  // Equal counts mean compiling neither lost nor merged any entry.
  EXPECT_EQ(table->entryCount(), source->entryCount());
  for (const TableSource::Section& s : source->sections)
    for (const TableSource::Entry& e : s.entries) {
      const char* found = table->find(s.name, e.key);
      ASSERT_TRUE(found) << s.name << "/" << e.key;
      EXPECT_EQ(found, e.text) << s.name << "/" << e.key;
    }
  // And reading the table back gives the source again.
  TableSource back = tableContents(*table);
  // Printed texts are compared, so the check covers what the printer writes rather than every
  // field of the two sources.
  EXPECT_EQ(printTableSource(back), printTableSource(*source));
}

} // namespace
} // namespace kav::text
