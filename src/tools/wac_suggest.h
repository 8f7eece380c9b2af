#pragma once
// The closest known name to an unknown word, for the " Did you mean %s?" tail:
// the Ratcliff/Obershelp measure against the command names, the keywords and
// "never" once more (suggestionNames()).

#include <cstddef>
#include <string_view>

namespace kav::tools::wac {

// Matched characters M of the two texts: the longest common block (the first
// found, scanning `b` from its start), then the same on the parts left and
// right of it. Both texts must be at most kMaxSuggestWord bytes long.
int ratcliffObershelpMatches(std::string_view a, std::string_view b);

inline constexpr std::size_t kMaxSuggestWord = 72;

// The index into suggestionNames() of the winner, or -1 when no name reaches a
// similarity of 0.75 (8 M >= 3 T). The word is lowered and cut to its first 72
// characters first.
int closestName(std::string_view word);

} // namespace kav::tools::wac
