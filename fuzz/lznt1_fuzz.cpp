// libFuzzer target for the LZNT1 decoder: the first two bytes give the expected
// size, the rest is the stream, decoded with that size and without one. Every
// input is also compressed and must come back unchanged.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/compression.h"

using kav::platform::CompressionFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t expected = static_cast<std::size_t>(data[0]) | (data[1] << 8);
  const std::span<const std::uint8_t> stream(data + 2, size - 2);
  kav::platform::decompress(CompressionFormat::Lznt1, stream, expected);
  auto unsized = kav::platform::decompressLznt1Unsized(stream, 1u << 20);
  if (unsized) {
    // What decodes without a size decodes the same with its size.
    auto sized = kav::platform::decompress(CompressionFormat::Lznt1, stream, unsized->size());
    if (!sized || *sized != *unsized) std::abort();
  }

  const std::span<const std::uint8_t> whole(data, size);
  auto packed = kav::platform::compress(CompressionFormat::Lznt1, whole);
  if (!packed) std::abort();
  auto back = kav::platform::decompress(CompressionFormat::Lznt1, *packed, size);
  if (!back || back->size() != size || std::memcmp(back->data(), data, size) != 0) std::abort();
  return 0;
}
