#pragma once
// The two scramblers of the game files, with every constant they use. The
// archive packer, the definition-file writer and the readers all take their
// constants from here, so that what one writes the other reads.
//
// Entry scrambler (archive entries with flag bit 0): a 32-bit state starts at
// kEntrySeed; before each byte it is rotated left by kEntryRotation bits and the
// byte is XORed with its low 8 bits. Applying it twice gives the input back.
//
// Definition scrambler ("SCR" + 1 files): the reader reverses the body and then
// XORs each byte with the low 8 bits of a state that starts at the key and is
// advanced before each byte by definitionStep(). The writer does the opposite:
// XOR first, then reverse.
//
// These are data obfuscation of game files, not secrets.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kav::gamedata {

inline constexpr std::uint32_t kEntrySeed = 0x6A09E667u;
inline constexpr unsigned kEntryRotation = 5;

inline constexpr std::uint32_t kDefinitionMultiplier = 0x2C9277B5u;
inline constexpr unsigned kDefinitionShift = 15;
inline constexpr unsigned kDefinitionRotation = 11;
inline constexpr std::uint32_t kDefinitionXor = 0x9E3779B9u;

// The key every scrambled game definition file (items.def, weapon.def, the
// environment and tile-strip files) is read with.
inline constexpr std::uint32_t kGameDefinitionKey = 0x4B415654u;

// The tag of a scrambled definition file: "SCR" and the byte 1.
inline constexpr std::uint8_t kScrambledDefinitionTag[4] = {'S', 'C', 'R', 1};

constexpr std::uint32_t rotateLeft(std::uint32_t v, unsigned bits) {
  bits &= 31u;
  return bits == 0 ? v : (v << bits) | (v >> (32u - bits));
}

// One step of the definition scrambler's state: multiply, shift and add,
// rotate, XOR.
constexpr std::uint32_t definitionStep(std::uint32_t state) {
  state *= kDefinitionMultiplier;
  state += state >> kDefinitionShift;
  state = rotateLeft(state, kDefinitionRotation);
  return state ^ kDefinitionXor;
}

// Scrambles or descrambles archive entry bytes in place (the operation is its
// own inverse). `start` is the offset of bytes[0] within the entry.
void scrambleEntry(std::span<std::uint8_t> bytes, std::size_t start = 0);

// True when the file starts with the scrambled-definition tag.
bool hasScrambledDefinitionTag(std::span<const std::uint8_t> file);

// Descrambles the body of a scrambled definition file in place (the bytes after
// the 4-byte tag): reverse, then XOR with the keyed state.
void descrambleDefinitionBody(std::span<std::uint8_t> body, std::uint32_t key);
// The inverse: XOR with the keyed state, then reverse.
void scrambleDefinitionBody(std::span<std::uint8_t> body, std::uint32_t key);

} // namespace kav::gamedata
