#include "gamedata/scramble.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kav::gamedata {
namespace {

// Rotating a 32-bit state returns it to its start after 32 steps at the most,
// so the entry scrambler's key stream repeats every 32 bytes. The table holds
// that stream twice over so that any 32-byte window of it can be read whole.
constexpr std::size_t kEntryPeriod = 32;

constexpr std::array<std::uint8_t, 2 * kEntryPeriod> makeEntryStream() {
  std::array<std::uint8_t, 2 * kEntryPeriod> stream{};
  std::uint32_t state = kEntrySeed;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    state = rotateLeft(state, kEntryRotation);
    stream[i] = static_cast<std::uint8_t>(state & 0xFFu);
  }
  return stream;
}

constexpr auto kEntryStream = makeEntryStream();
static_assert(kEntryStream[0] == kEntryStream[kEntryPeriod], "entry key stream period");

void xorWithKeyedState(std::span<std::uint8_t> body, std::uint32_t key) {
  std::uint32_t state = key;
  for (std::uint8_t& b : body) {
    state = definitionStep(state);
    b ^= static_cast<std::uint8_t>(state & 0xFFu);
  }
}

} // namespace

void scrambleEntry(std::span<std::uint8_t> bytes, std::size_t start) {
  std::size_t phase = start % kEntryPeriod;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  // Whole 32-byte blocks, eight bytes at a time: large entries load at the
  // speed of memory rather than one byte per step.
  std::uint64_t key[4];
  std::memcpy(key, kEntryStream.data() + phase, sizeof key);
  for (; i + kEntryPeriod <= n; i += kEntryPeriod) {
    std::uint64_t block[4];
    std::memcpy(block, bytes.data() + i, sizeof block);
    for (int k = 0; k < 4; ++k) block[k] ^= key[k];
    std::memcpy(bytes.data() + i, block, sizeof block);
  }
  for (; i < n; ++i) bytes[i] ^= kEntryStream[(phase + i) % kEntryPeriod];
}

bool hasScrambledDefinitionTag(std::span<const std::uint8_t> file) {
  return file.size() >= 4 && std::equal(file.begin(), file.begin() + 4, kScrambledDefinitionTag);
}

void descrambleDefinitionBody(std::span<std::uint8_t> body, std::uint32_t key) {
  std::reverse(body.begin(), body.end());
  xorWithKeyedState(body, key);
}

void scrambleDefinitionBody(std::span<std::uint8_t> body, std::uint32_t key) {
  xorWithKeyedState(body, key);
  std::reverse(body.begin(), body.end());
}

} // namespace kav::gamedata
