// libFuzzer target for the LZ77+Huffman decoder: the first two bytes give the
// expected size (in units of 4 bytes), the rest is the stream. Every input is
// also compressed and must come back unchanged.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/compression.h"

using kav::platform::CompressionFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t expected = (static_cast<std::size_t>(data[0]) | (data[1] << 8)) * 4u;
  const std::span<const std::uint8_t> stream(data + 2, size - 2);
  std::vector<std::uint8_t> out(expected);
  kav::platform::decompressInto(CompressionFormat::XpressHuffman, stream, out);
  // Exact sizes near the true one are the interesting ones for a valid stream.
  for (std::size_t n : {expected + 1, expected + 3}) {
    std::vector<std::uint8_t> near(n);
    kav::platform::decompressInto(CompressionFormat::XpressHuffman, stream, near);
  }

  const std::span<const std::uint8_t> whole(data, size);
  auto packed = kav::platform::compress(CompressionFormat::XpressHuffman, whole);
  if (!packed) std::abort();
  auto back = kav::platform::decompress(CompressionFormat::XpressHuffman, *packed, size);
  if (!back || back->size() != size || std::memcmp(back->data(), data, size) != 0) std::abort();
  return 0;
}
