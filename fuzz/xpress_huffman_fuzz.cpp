// libFuzzer target for the LZ77+Huffman decoder: the first two bytes give the
// expected size (in units of 4 bytes), the rest is the stream. Every input is
// also compressed and must come back unchanged.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/compression.h"
#include "platform/xca_codec.h"

using kav::platform::CompressionFormat;
namespace xca = kav::platform::xca;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t expected = (static_cast<std::size_t>(data[0]) | (data[1] << 8)) * 4u;
  const std::span<const std::uint8_t> stream(data + 2, size - 2);
  // Exactly sized and not cleared: the decoder only writes its output (and
  // reads back what it wrote), and clearing up to 256 KB three times per input
  // would cost more than the decoding.
  auto decodeInto = [&](std::size_t n) {
    const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(n);
    return xca::xpressHuffmanDecompress(stream, std::span<std::uint8_t>(out.get(), n));
  };
  // Exact sizes near the true one are the interesting ones for a valid stream.
  // A damaged stream reads the same with more room (the room is only asked
  // about where it ends the data or refuses a match), so those only once.
  if (decodeInto(expected).status != xca::DecodeStatus::Damaged) {
    decodeInto(expected + 1);
    decodeInto(expected + 3);
  }

  const std::span<const std::uint8_t> whole(data, size);
  auto packed = kav::platform::compress(CompressionFormat::XpressHuffman, whole);
  if (!packed) std::abort();
  auto back = kav::platform::decompress(CompressionFormat::XpressHuffman, *packed, size);
  if (!back || back->size() != size || std::memcmp(back->data(), data, size) != 0) std::abort();
  return 0;
}
