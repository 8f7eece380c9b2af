// The closest-name suggestion: the Ratcliff/Obershelp match count, the 0.75
// threshold, the winner among several and the table spelling it is shown in.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

namespace kav::tools::wac {
namespace {

TEST(WacTables, WhatTheCheckerKnows) {
  EXPECT_EQ(commands().size(), 165u);
  EXPECT_EQ(namedValues().size(), 24u);
  EXPECT_EQ(builtinGroups().size(), 7u);
  EXPECT_EQ(faceNames().size(), 9u);
  const auto anims = animationNames();
  ASSERT_EQ(anims.size(), 252u);
  std::vector<std::string_view> sorted(anims.begin(), anims.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()); // no name twice
  EXPECT_EQ(anims.back(), "WPN_SCOPEDOWN");
  EXPECT_TRUE(isAnimation("death_bullet_leftfoot_left"));
  EXPECT_TRUE(isAnimation("SIT_30"));
  EXPECT_FALSE(isAnimation("SIT_31"));

  // Words match without regard to case, and keep their table spelling.
  const WordInfo ssn = lookupWord("ssnLEADssn2ssn");
  ASSERT_EQ(ssn.kind, WordInfo::Kind::Command);
  EXPECT_EQ(commands()[static_cast<std::size_t>(ssn.index)].name, "SSNLeadSSN2SSN");
  EXPECT_EQ(commands()[static_cast<std::size_t>(ssn.index)].count, 4);
  EXPECT_EQ(lookupWord("elseif").kind, WordInfo::Kind::Keyword);
  EXPECT_EQ(lookupWord("CURTOD").kind, WordInfo::Kind::NamedValue);
  EXPECT_EQ(lookupWord("g_RedAI").kind, WordInfo::Kind::Group);
  EXPECT_EQ(lookupWord("text#").kind, WordInfo::Kind::Command);
  EXPECT_EQ(lookupWord("nothing").kind, WordInfo::Kind::None);

  struct Var {
    const char* word;
    std::optional<long long> number; // nothing: not a numbered variable
  } vars[] = {{"V0", 0}, {"g255", 255}, {"V256", 256}, {"V", {}}, {"V1a", {}}, {"X1", {}}};
  for (const Var& v : vars) {
    const auto n = numberedVariable(v.word);
    EXPECT_EQ(n ? std::optional<long long>(n->number) : std::nullopt, v.number) << v.word;
  }
}

} // namespace
} // namespace kav::tools::wac
