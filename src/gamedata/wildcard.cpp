/*
 * Matches names against patterns by first turning the pattern into a list of tokens, then walking
 * the name and the tokens together while remembering the last star, so that a mismatch retries
 * with that star taking one more character. Both public entry points share this matcher.
 * wildcardMatch turns on the game's extra symbols "+", "#" and "@". directoryPatternMatch treats
 * those symbols as literals and accepts "*.*" for every name. Case is ignored by lower-casing
 * ASCII letters on both the pattern and the name side.
 */
#include "gamedata/wildcard.h"

#include <vector>

namespace kav::gamedata {
namespace {

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The special tokens are negative, so they never collide with literal tokens, which are byte
// values 0 to 255 from the unsigned char cast.
enum Token : int { kStar = -1, kAny = -2, kDigit = -3, kLetter = -4 };

// The pattern as tokens: literals lower-cased, "+" written as "?" then "*".
std::vector<int> tokenize(std::string_view pattern, bool gameRules) {
  std::vector<int> tokens;
  tokens.reserve(pattern.size() + 4);
  for (char c : pattern) {
    if (c == '*')
      tokens.push_back(kStar);
    else if (c == '?')
      tokens.push_back(kAny);
    else if (gameRules && c == '+') {
      // One mandatory character followed by a star: "a+" rejects "a" but matches "ab".
      tokens.push_back(kAny);
      tokens.push_back(kStar);
    } else if (gameRules && c == '#')
      tokens.push_back(kDigit);
    else if (gameRules && c == '@')
      tokens.push_back(kLetter);
    else
      tokens.push_back(static_cast<unsigned char>(lowerAscii(c)));
  }
  return tokens;
}

bool matchesOne(int token, char c) {
  switch (token) {
  case kAny: return true;
  case kDigit: return isDigit(c);
  case kLetter: return isLetter(c);
  // The name character is lowered and cast the same way the pattern literals were, so a pattern
  // "A" matches a name "a".
  default: return token == static_cast<unsigned char>(lowerAscii(c));
  }
}

// Greedy matching with a return to the last star: every token but the star
// takes exactly one character, so this is never exponential.
bool match(std::string_view pattern, std::string_view name, bool gameRules) {
  const std::vector<int> tokens = tokenize(pattern, gameRules);
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < tokens.size() && tokens[p] == kStar) {
      // The star first matches nothing; starP and starN record where to resume if a later token
      // fails.
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < tokens.size() && matchesOne(tokens[p], name[n])) {
      ++p;
      ++n;
      continue;
    }
    // With no star seen, a mismatch is final. Otherwise the last star takes one more character:
    // "*b" against "ab" fails at 'a', resumes with n = 1, then matches 'b'.
    if (starP == std::string_view::npos) return false;
    p = starP;
    n = ++starN;
  }
  while (p < tokens.size() && tokens[p] == kStar) ++p;
  return p == tokens.size();
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  return match(pattern, name, true);
}

bool directoryPatternMatch(std::string_view pattern, std::string_view name) {
  // Short-circuited because the matcher itself would demand a literal dot.
  if (pattern == "*.*") return true;
  return match(pattern, name, false);
}

} // namespace kav::gamedata
