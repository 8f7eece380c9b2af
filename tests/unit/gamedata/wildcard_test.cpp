/*
 * Checks two file-name matchers against tables of pattern, name and expected result, naming the
 * pattern and name of any failing case. wildcardMatch ignores case, must cover the whole name,
 * treats "*", "+", "?", "#" and "@" as wildcards and matches a dot literally;
 * directoryPatternMatch treats only "*" and "?" as wildcards.
 */
#include <gtest/gtest.h>

#include "gamedata/wildcard.h"

namespace kav::gamedata {
namespace {

TEST(Wildcard, GameRules) {
  // Two hundred letters against a long run of stars ending in "b": the name holds no "b", so every
  // way of splitting it must fail.
  const std::string manyA(200, 'a');
  // Names are stored as raw pointers, so manyA must outlive the table.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.trn", "desert.trn", true},
      {"*.trn", "DESERT.TRN", true},   // any case
      {"*.trn", "desert.trn2", false}, // the whole name
      {"*.trn", ".trn", true},         // "*" matches none
      {"+.trn", ".trn", false},        // "+" needs one
      {"+.trn", "a.trn", true},
      {"m+", "m", false},
      {"m+", "mission", true},
      {"m?1", "m01", true},
      {"m?1", "m1", false},
      {"m##.mis", "m07.mis", true},
      {"m##.mis", "m7x.mis", false},
      {"@@_*", "ab_x", true},
      {"@@_*", "a1_x", false},
      {"@", "Z", true},
      {"*a*b*c", "xxaxxbxxc", true},
      {"*a*b*c", "xxaxxcxxb", false},
      {"a*+", "a", false},
      {"a*+", "ab", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"*?", "", false},
      {"a.b", "A.B", true},
      {"*.*", "noext", false}, // game rules: a literal dot
      {"**********************************b", manyA.c_str(), false},
  };
  // EXPECT_EQ keeps going after a mismatch, so every row is checked.
  for (const Case& c : cases)
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// Here "*.*" matches a name without a dot, and "#" or "+" match only themselves.
TEST(Wildcard, DirectoryRulesKnowOnlyStarAndQuestionMark) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "noext", true},       {"*.TRN", "desert.trn", true}, {"m##.mis", "m07.mis", false},
      {"m##.mis", "m##.mis", true}, {"a+b", "a+b", true},          {"a+b", "axb", false},
      {"?.txt", "a.txt", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(directoryPatternMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

} // namespace
} // namespace kav::gamedata
