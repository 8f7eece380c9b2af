#pragma once
// The reader of the game's line-oriented text definition files (items.def,
// weapon.def, terrain and environment files). Lines end with CR LF only; each
// line is cut at its first ";" and split into at most 30 tokens at blanks, tabs
// and commas outside double quotes. Lines without tokens and lines whose first
// token starts with "/" are skipped but still counted.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::gamedata {

inline constexpr int kMaxLineTokens = 30;
// Characters of a line (after its leading blanks) that are tokenized.
inline constexpr std::size_t kMaxLineLength = 1000;

// Return codes of readDefinitionFile (a handler's own non-zero codes pass through).
inline constexpr int kDefinitionNotFound = 1;
inline constexpr int kDefinitionOutOfMemory = 2;

struct LineTokens {
  int count = 0;
  std::array<std::string, kMaxLineTokens> tokens;

  // Token i, or "" past the last one.
  std::string_view operator[](int i) const {
    return i >= 0 && i < count ? std::string_view(tokens[static_cast<std::size_t>(i)])
                               : std::string_view();
  }
  bool empty() const { return count == 0; }
};

// Tokenizes one line (without its CR LF).
void tokenizeLine(std::string_view line, LineTokens& out);
LineTokens tokenizeLine(std::string_view line);

// Called for every meaningful line with its tokens and its number (from 1), and
// once more at the end with no tokens (tokens.empty()) and the next line
// number. A non-zero return stops the reading and is returned.
using DefinitionLineHandler = std::function<int(const LineTokens& tokens, int lineNumber)>;

// Reads a definition file found through the file manager. With a key, a file
// that starts with "SCR" and the byte 1 is descrambled first (any other file is
// read as plain text); without a key the file is always plain text. Returns
// kDefinitionNotFound before any handler call when the file is not found,
// kDefinitionOutOfMemory when it cannot be held in memory, the first non-zero
// handler result, or else the result of the final call.
int readDefinitionFile(std::string_view name, const DefinitionLineHandler& handler,
                       std::optional<std::uint32_t> key);

// The same over file bytes already in memory (descrambled in place).
int readDefinitionBytes(std::vector<std::uint8_t>& bytes, const DefinitionLineHandler& handler,
                        std::optional<std::uint32_t> key);

// A scrambled definition file ("SCR", 1, the scrambled body) holding `text`.
std::vector<std::uint8_t> scrambleDefinitionFile(std::string_view text, std::uint32_t key);

} // namespace kav::gamedata
