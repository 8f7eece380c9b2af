/*
 * Tests the definition reader. tokenizeLine splits one line into at most 30 tokens.
 * readDefinitionBytes splits the bytes at CR LF and calls a handler for lines with tokens that are
 * not comments, then once more with no tokens, and stops at the first non-zero handler result. An
 * optional key unscrambles tagged input first. readDefinitionFile does the same for a name looked
 * up in the mounted archives.
 */
#include <gtest/gtest.h>

#include "gamedata/def_reader.h"
#include "gamedata/file_manager.h"
#include "gamedata/pff_writer.h"
#include "gamedata/scramble.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// Copies only the first count tokens into strings, so a case can be compared whole with ==.
std::vector<std::string> tokensOf(std::string_view line) {
  LineTokens t = tokenizeLine(line);
  std::vector<std::string> out;
  for (int i = 0; i < t.count; ++i) out.emplace_back(t[i]);
  return out;
}

using Tokens = std::vector<std::string>;

TEST(DefinitionTokenizer, SplitsAtBlanksTabsAndCommasOutsideQuotes) {
  std::string thirtyOne;
  Tokens thirty;
  // Builds 31 tokens but expects only t1..t30, since the tokenizer keeps 30 tokens.
  for (int i = 1; i <= 31; ++i) {
    thirtyOne += "t" + std::to_string(i) + " ";
    if (i <= 30) thirty.push_back("t" + std::to_string(i));
  }
  struct Case {
    std::string line;
    Tokens tokens;
  } cases[] = {
      {"WORD \"two words\", 42", {"WORD", "two words", "42"}},
      {"  \tlead\ttabs", {"lead", "tabs"}},
      {"a,b,,c", {"a", "b", "c"}},
      {"name \"x, y\" z", {"name", "x, y", "z"}},
      {"key \"semi;colon\" after", {"key", "semi"}}, // ";" ends the line even in quotes
      {"key ; comment", {"key"}},
      {"; only a comment", {}},
      {"empty \"\" quoted", {"empty", "quoted"}},
      {"glued\"quoted part\"tail", {"gluedquoted parttail"}},
      {"\"unclosed quote, runs on", {"unclosed quote, runs on"}},
      {"", {}},
      {thirtyOne, thirty},                  // the 31st token is dropped
      {std::string(999, ' ') + "x", {"x"}}, // leading blanks are skipped first...
      {"a " + std::string(997, 'b') + " c", {"a", std::string(997, 'b')}}, // ...then 1000 kept
  };
  // Only the first 60 characters go into a failure message, which keeps the 1000-character cases
  // readable.
  for (const Case& c : cases) EXPECT_EQ(tokensOf(c.line), c.tokens) << c.line.substr(0, 60);
  // Tokens past the count read as empty.
  LineTokens t = tokenizeLine("one");
  // Indexing past count gives an empty string rather than failing.
  EXPECT_EQ(t[0], "one");
  EXPECT_EQ(t[1], "");
  EXPECT_EQ(t[2], "");
}

// Records one handler call; the defaulted == lets whole call sequences be compared, line numbers
// included.
struct Call {
  Tokens tokens;
  int line;
  bool operator==(const Call&) const = default;
};

// The handler always returns 0, so reading runs to the end call, and the reader's return code goes
// to result when one is given.
std::vector<Call> readAll(std::string_view text, std::optional<std::uint32_t> key = {},
                          int* result = nullptr) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  std::vector<Call> calls;
  int rc = readDefinitionBytes(
      bytes,
      [&](const LineTokens& t, int line) {
        Tokens tokens;
        for (int i = 0; i < t.count; ++i) tokens.emplace_back(t[i]);
        calls.push_back({tokens, line});
        return 0;
      },
      key);
  if (result) *result = rc;
  return calls;
}

TEST(DefinitionReader, CallsTheHandlerForMeaningfulLinesAndOnceAtTheEnd) {
  const std::vector<Call> expected = {
      {{"ITEM", "1"}, 1},
      {{"NAME", "Rifle man"}, 4}, // the comment line and the empty line still count
      {{"LAST"}, 6},
      {{}, 7},
  };
  EXPECT_EQ(readAll("ITEM 1\r\n// comment\r\n\r\nNAME \"Rifle man\"\r\n  ; nothing\r\nLAST"),
            expected);
  // With a final CR LF the end call has the next number all the same.
  EXPECT_EQ(readAll("A\r\n"), (std::vector<Call>{{{"A"}, 1}, {{}, 2}}));
  EXPECT_EQ(readAll(""), (std::vector<Call>{{{}, 1}}));
  // "/x" as the first token marks a comment; quoted or not.
  EXPECT_EQ(readAll("/x a\r\n\"/y\" b\r\nc /z"), (std::vector<Call>{{{"c", "/z"}, 3}, {{}, 4}}));
}

TEST(DefinitionReader, LfAloneDoesNotEndALine) {
  // A lone LF does not split lines, so it stays inside the tokens "1\nB" and "2\n".
  EXPECT_EQ(readAll("A 1\nB 2\n"), (std::vector<Call>{{{"A", "1\nB", "2\n"}, 1}, {{}, 2}}));
}

TEST(DefinitionReader, HandlerResultsStopOrEndTheReading) {
  std::vector<std::uint8_t> bytes = {'a', '\r', '\n', 'b', '\r', '\n', 'c'};
  int calls = 0;
  EXPECT_EQ(readDefinitionBytes(
                bytes, [&](const LineTokens&, int line) { return ++calls, line == 2 ? 7 : 0; },
                std::nullopt),
            7);
  EXPECT_EQ(calls, 2);
  // A non-zero result from the final empty-token call also becomes the return value.
  EXPECT_EQ(readDefinitionBytes(
                bytes, [](const LineTokens& t, int) { return t.empty() ? 5 : 0; }, std::nullopt),
            5);
}

TEST(DefinitionReader, ScrambledFilesNeedTheKey) {
  const std::string text = "WEAPON \"Long rifle\", 7\r\nAMMO 30\r\n";
  const auto scrambled = scrambleDefinitionFile(text, kGameDefinitionKey);
  ASSERT_TRUE(hasScrambledDefinitionTag(scrambled));
  const std::string scrambledText(scrambled.begin(), scrambled.end());
  EXPECT_EQ(scrambledText.find("WEAPON"), std::string::npos);

  const std::vector<Call> plain = {
      {{"WEAPON", "Long rifle", "7"}, 1}, {{"AMMO", "30"}, 2}, {{}, 3}};
  EXPECT_EQ(readAll(scrambledText, kGameDefinitionKey), plain);
  // A plain file read with the key is plain text.
  EXPECT_EQ(readAll(text, kGameDefinitionKey), plain);
  // Without the key, or with another, the bytes are not the text.
  EXPECT_NE(readAll(scrambledText), plain);
  // A different key yields different bytes, so the scrambling depends on the key value.
  EXPECT_NE(readAll(scrambledText, kGameDefinitionKey + 1), plain);
}

TEST(DefinitionReader, ReadsThroughTheFileManager) {
  test::Sandbox box;
  box.enter();
  std::string error;
  // Packs a scrambled items.def into resource.pff inside the sandbox so mountStartupArchives can
  // mount it. The later lookup as ITEMS.DEF shows that names match regardless of case.
  ASSERT_TRUE(writePff(
      (box / "resource.pff").string(),
      {{{"items.def", scrambleDefinitionFile("ITEM 5\r\n", kGameDefinitionKey), true}}}, &error))
      << error;
  ASSERT_TRUE(mountStartupArchives(""));
  std::vector<int> lines;
  auto handler = [&](const LineTokens& t, int line) {
    if (!t.empty()) lines.push_back(line);
    return 0;
  };
  EXPECT_EQ(readDefinitionFile("ITEMS.DEF", handler, kGameDefinitionKey), 0);
  EXPECT_EQ(lines, std::vector<int>{1});

  int calls = 0;
  // A missing file returns kDefinitionNotFound without calling the handler.
  EXPECT_EQ(readDefinitionFile(
                "missing.def", [&](const LineTokens&, int) { return ++calls; }, kGameDefinitionKey),
            kDefinitionNotFound);
  EXPECT_EQ(calls, 0);
  // Unmounts the archive so it cannot reach later tests.
  unmountAll();
}

} // namespace
} // namespace kav::gamedata
