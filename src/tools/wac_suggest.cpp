/*
 * Finds the known name most like an unknown word, for a "did you mean" hint. candidates() lowers
 * each name from suggestionNames once and keeps its character counts. closestName lowers the
 * query, screens each candidate with two cheap upper bounds on the match count M, and only then
 * runs the Ratcliff/Obershelp count. A candidate qualifies when 2M/T ≥ 0.75, where T is both
 * lengths added together, kept in integers as 8M ≥ 3T. The winner has the highest M/T.
 */
#include "tools/wac_suggest.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wac_tables.h"

namespace kav::tools::wac {
namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Candidate {
  std::string lowered;
  // Each character of the lowered name once, with how often it occurs.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> counts;
};

const std::vector<Candidate>& candidates() {
  // Built once, on first use. Index n here matches index n in suggestionNames(), which is what
  // closestName returns.
  static const std::vector<Candidate> list = [] {
    std::vector<Candidate> v;
    for (std::string_view name : suggestionNames()) {
      Candidate c;
      for (char ch : name) c.lowered.push_back(lowerAscii(ch));
      for (char ch : c.lowered) {
        const auto u = static_cast<std::uint8_t>(ch);
        auto it = std::find_if(c.counts.begin(), c.counts.end(),
                               [u](const auto& p) { return p.first == u; });
        if (it == c.counts.end())
          c.counts.push_back({u, 1});
        else
          ++it->second;
      }
      v.push_back(std::move(c));
    }
    return v;
  }();
  return list;
}

} // namespace

int ratcliffObershelpMatches(std::string_view a, std::string_view b) {
  struct Part {
    std::size_t a0, a1, b0, b1;
  };
  // Each split leaves two smaller parts; depth is bounded by the shorter text.
  std::array<Part, 2 * kMaxSuggestWord + 2> stack;
  std::size_t top = 0;
  stack[top++] = {0, a.size(), 0, b.size()};
  int matched = 0;
  while (top > 0) {
    const Part p = stack[--top];
    std::size_t best = 0, bestA = 0, bestB = 0;
    // b is the outer loop and only a strictly longer block replaces the best, so among
    // equal-length blocks the first found, scanning b from its start, wins.
    for (std::size_t j = p.b0; j < p.b1; ++j) {
      for (std::size_t i = p.a0; i < p.a1; ++i) {
        std::size_t k = 0;
        while (i + k < p.a1 && j + k < p.b1 && a[i + k] == b[j + k]) ++k;
        if (k > best) {
          best = k;
          bestA = i;
          bestB = j;
        }
      }
    }
    if (best == 0) continue;
    matched += static_cast<int>(best);
    if (top + 2 > stack.size()) continue; // cannot happen for texts within the limit
    // The left and right parts are summed no matter which is popped first, since they never
    // overlap. "txet" against "text" matches "t", then "e", then "t", giving M = 3.
    stack[top++] = {p.a0, bestA, p.b0, bestB};
    stack[top++] = {bestA + best, p.a1, bestB + best, p.b1};
  }
  return matched;
}

int closestName(std::string_view word) {
  char buf[kMaxSuggestWord];
  const std::size_t la = std::min(word.size(), kMaxSuggestWord);
  // Letter counts of the lowered word, at most 72 of any byte, so 16 bits are plenty.
  std::array<std::uint16_t, 256> counts{};
  for (std::size_t i = 0; i < la; ++i) {
    buf[i] = lowerAscii(word[i]);
    ++counts[static_cast<unsigned char>(buf[i])];
  }
  const std::string_view w(buf, la);

  int bestIndex = -1, bestM = 0, bestT = 1;
  const auto& list = candidates();
  for (std::size_t n = 0; n < list.size(); ++n) {
    const Candidate& c = list[n];
    const int lb = static_cast<int>(c.lowered.size());
    const int t = static_cast<int>(la) + lb;
    // M can be no more than the shorter length, nor than the characters both share.
    if (8 * std::min<int>(static_cast<int>(la), lb) < 3 * t) continue;
    int shared = 0; // characters both have: M is no more than this
    // The shared letters, counted with multiplicity, are a second upper bound on M.
    for (const auto& [ch, n] : c.counts) shared += std::min<int>(n, counts[ch]);
    if (8 * shared < 3 * t) continue;
    const int m = ratcliffObershelpMatches(w, c.lowered);
    // For "txet" against "text", T = 8 and M = 3, so 24 ≥ 24 and the name qualifies.
    if (8 * m < 3 * t) continue;
    // Compares m/t with bestM/bestT by cross-multiplying, with no division. On equal ratios the
    // name that sorts later in lowered order wins, and an identical name keeps the earlier index.
    const long long mine = static_cast<long long>(m) * bestT;
    const long long theirs = static_cast<long long>(bestM) * t;
    if (bestIndex < 0 || mine > theirs ||
        (mine == theirs && c.lowered > list[static_cast<std::size_t>(bestIndex)].lowered)) {
      bestIndex = static_cast<int>(n);
      bestM = m;
      bestT = t;
    }
  }
  return bestIndex;
}

} // namespace kav::tools::wac
