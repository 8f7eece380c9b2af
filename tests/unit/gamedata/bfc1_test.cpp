/*
 * Tests the BFC1 block helpers. wrapBfc1 must produce a block that isBfc1 recognises, with the
 * plain length as a 32-bit value at offset 4, and unwrapBfc1 must give back the same bytes.
 * unwrapBfc1 hands back any buffer without the tag unchanged, and returns nothing for a damaged
 * block.
 */
#include <gtest/gtest.h>

#include "gamedata/bfc1.h"
#include "gamedata/byte_io.h"

namespace kav::gamedata {
namespace {

// Deterministic filler whose bytes change with the index, so a lost or moved byte breaks the
// comparison; for example i=33 gives (1023 ^ 1) = 1022, kept as 254.
std::vector<std::uint8_t> sample(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 5));
  return v;
}

TEST(Bfc1, BufferWithoutTheTagPassesThroughUnchanged) {
  // A three-byte prefix and a lowercase spelling followed by header-sized padding both count as
  // untagged, so the tag must match case and all four bytes.
  for (std::vector<std::uint8_t> plain :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'B', 'F', 'C'},
        std::vector<std::uint8_t>{'b', 'f', 'c', '1', 0, 0, 0, 0}, sample(100)}) {
    auto out = unwrapBfc1(plain);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, plain);
  }
}

TEST(Bfc1, WrapsAndUnwrapsToTheSameBytes) {
  for (std::size_t n : {0u, 1u, 1000u, 300000u}) {
    const auto data = sample(n);
    auto block = wrapBfc1(data);
    ASSERT_TRUE(isBfc1(block));
    EXPECT_EQ(readU32(block.data() + 4), n);
    auto out = unwrapBfc1(std::move(block));
    ASSERT_TRUE(out) << n;
    EXPECT_EQ(*out, data);
  }
}

TEST(Bfc1, DamagedBlocksGiveNothing) {
  const auto good = wrapBfc1(sample(5000));
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  } cases[] = {
      {"header only", [](auto& b) { b.resize(6); }},
      {"stream cut short", [](auto& b) { b.resize(b.size() / 2); }},
      {"stream corrupted", [](auto& b) { b[12] ^= 0xFF, b[13] ^= 0x5A; }},
      {"states less than it holds", [](auto& b) { writeU32(b.data() + 4, 4999); }},
      {"states more than it holds", [](auto& b) { writeU32(b.data() + 4, 5001); }},
      // A size the stream could never hold is refused before allocating it.
      {"states 4 GiB", [](auto& b) { writeU32(b.data() + 4, 0xFFFFFFFFu); }},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so every case starts from an intact block.
    auto bytes = good;
    c.damage(bytes);
    EXPECT_FALSE(unwrapBfc1(std::move(bytes))) << c.what;
  }
}

} // namespace
} // namespace kav::gamedata
