// The closest-name suggestion: the Ratcliff/Obershelp match count, the 0.75
// threshold, the winner among several and the table spelling it is shown in.

#include <gtest/gtest.h>

#include <string>

#include "tools/wac_suggest.h"
#include "tools/wac_tables.h"

namespace kav::tools::wac {
namespace {

TEST(WacSuggest, MatchedCharacters) {
  struct Case {
    const char* a;
    const char* b;
    int m;
  } cases[] = {
      {"", "", 0},
      {"abc", "abc", 3},
      {"abc", "xyz", 0},
      {"ssnded", "ssndead", 6},      // "ssnde" then "d"
      {"wikimedia", "wikimania", 7}, // "wikim", then "i" and "a" either side
      {"abcd", "dcba", 1},           // the first longest block only; nothing beside it
      {"gotow", "gtowp", 4},         // "tow" then "g"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(ratcliffObershelpMatches(c.a, c.b), c.m);
  }
}

TEST(WacSuggest, ClosestKnownName) {
  auto suggest = [](std::string_view word) -> std::string {
    const int i = closestName(word);
    return i < 0 ? "-" : std::string(suggestionNames()[static_cast<std::size_t>(i)]);
  };
  struct Case {
    const char* word;
    const char* expected; // "-" for none
  } cases[] = {
      {"SSNded", "SSNdead"},   // shown as the table spells it
      {"ssndead2", "SSNdead"},
      {"NEXTT", "NEXT"},       // keywords are suggested too
      {"endiff", "ENDIF"},
      {"elapsed", "elapse"},
      {"telessn", "teleSSN"},  // case is ignored in the comparison
      {"xyzzy", "-"},
      {"", "-"},
      {"an", "AND"},           // 2 of 5: 8 x 2 = 16 >= 15
      {"a", "-"},              // 1 of 4 against "and": 8 < 12
      {"musik", "music"},
      // "lt" and "le" both match 2 of 5; "lt" is later in byte order, though
      // earlier in the table.
      {"lte", "lt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(suggest(c.word), c.expected);
  }
  // Only the first 72 characters count: a long word matches nothing.
  EXPECT_EQ(suggest(std::string(72, 'x') + "elapse"), "-");
}

TEST(WacSuggest, TheNamesCompared) {
  const auto names = suggestionNames();
  ASSERT_EQ(names.size(), 185u);
  EXPECT_EQ(names.front(), "elapse");
  EXPECT_EQ(names[kCommandCount - 1], "pisteam");
  EXPECT_EQ(names[kCommandCount], "IF");
  EXPECT_EQ(names[kCommandCount + kKeywordCount - 1], "OR");
  EXPECT_EQ(names.back(), "never");
  for (std::string_view n : names) EXPECT_LE(n.size(), 15u) << n;
}

} // namespace
} // namespace kav::tools::wac
