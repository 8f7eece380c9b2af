/*
 * Generates reproducible byte streams of five kinds from one seeded generator. Each kind appends
 * until it reaches at least `size` bytes, and the result is then cut to exactly `size`.
 */
#include "support/sample_data.h"

#include <bit>
#include <string>

namespace kav::test {

namespace {

struct Rng {
  std::uint64_t state;
  // Xorshift step on 64-bit state; the result is bits 16..47 of the new state.
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 16);
  }
};

} // namespace

std::string_view dataKindName(DataKind kind) {
  switch (kind) {
  case DataKind::Zeros: return "zeros";
  case DataKind::Random: return "random";
  case DataKind::Text: return "text";
  case DataKind::Skewed: return "skewed";
  case DataKind::Repeats: return "repeats";
  }
  return "?";
}

std::vector<std::uint8_t> sampleData(DataKind kind, std::size_t size, std::uint32_t seed) {
  // The seed is XORed into a fixed constant, so equal seeds give equal output.
  Rng rng{0x9E3779B97F4A7C15ull ^ seed};
  std::vector<std::uint8_t> out;
  out.reserve(size + 128);
  switch (kind) {
  case DataKind::Zeros: out.assign(size, 0); break;
  case DataKind::Random:
    while (out.size() < size) out.push_back(static_cast<std::uint8_t>(rng.next()));
    break;
  case DataKind::Text: {
    static const char* const keys[] = {"type_id", "id",     "position", "facing",    "wpnumber",
                                       "layer",   "attrib", "name",     "extra_val1"};
    // `item` walks the nine keys in turn; key 0 opens a "begin item" block and key 8 closes it
    // with "end item" and a blank line.
    std::size_t item = 0;
    while (out.size() < size) {
      std::string line;
      if (item % 9 == 0) line = "begin item\r\n";
      line += "  ";
      line += keys[item % 9];
      line += ' ';
      // Every third key gets a number below 100000, the rest below 400; "position" (key 2) gets a
      // second number below 65536, e.g. "  position 317 40211".
      line += std::to_string(rng.next() % (item % 3 == 0 ? 100000 : 400));
      if (item % 9 == 2) line += ' ' + std::to_string(rng.next() % 65536);
      line += "\r\n";
      if (item % 9 == 8) line += "end item\r\n\r\n";
      out.insert(out.end(), line.begin(), line.end());
      ++item;
    }
    break;
  }
  case DataKind::Skewed:
    while (out.size() < size)
      out.push_back(static_cast<std::uint8_t>('a' + std::countr_zero(rng.next() | (1u << 24))));
    break;
  case DataKind::Repeats: {
    // Short motifs inside a long period: near and far (15-bit) offsets.
    std::uint8_t motif[61];
    for (auto& b : motif) b = static_cast<std::uint8_t>(rng.next());
    // About one byte in 50 is random; the rest repeat the 61-byte motif.
    std::vector<std::uint8_t> pattern(21001);
    for (std::size_t i = 0; i < pattern.size(); ++i)
      pattern[i] = rng.next() % 50 == 0 ? static_cast<std::uint8_t>(rng.next()) : motif[i % 61];
    while (out.size() < size) {
      out.insert(out.end(), pattern.begin(), pattern.end());
      // One byte flips after each copy, so later copies differ slightly from earlier ones.
      pattern[rng.next() % pattern.size()] ^= 0x5A;
    }
    break;
  }
  }
  // Trims the overshoot of the last line or pattern copy.
  out.resize(size);
  return out;
}

} // namespace kav::test
