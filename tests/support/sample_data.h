#pragma once
// Deterministic byte patterns for codec tests: the kinds of data that stress a
// compressor differently.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kav::test {

enum class DataKind {
  Zeros,   // one long run
  Random,  // incompressible
  Text,    // mission-like text lines with varying numbers
  Skewed,  // byte values with geometric frequencies (long and short codes)
  Repeats, // a block repeated with rare changes (long, far matches)
};

std::string_view dataKindName(DataKind kind);

// `size` bytes of the given kind; the same seed gives the same bytes.
std::vector<std::uint8_t> sampleData(DataKind kind, std::size_t size, std::uint32_t seed = 1);

} // namespace kav::test
