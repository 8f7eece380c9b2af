#pragma once
// Internals of the two compression codecs behind platform/compression.h, shared
// with their tests, fuzz targets and benchmarks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kav::platform::xca {

enum class DecodeStatus {
  Done,     // the stream ended after `produced` bytes
  Damaged,  // the input is not a valid stream (message says why)
  TooSmall, // the stream holds more than the output buffer takes
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::Damaged;
  std::size_t produced = 0;
  const char* message = ""; // static text for Damaged and TooSmall
};

// ---- LZ77+Huffman ----------------------------------------------------------

inline constexpr std::size_t kHuffmanBlockSize = 65536;
inline constexpr int kHuffmanSymbols = 512;
inline constexpr int kHuffmanMaxCodeLength = 15;
inline constexpr int kHuffmanEndSymbol = 256;

// Appends the stream for `input` to `out`. Matches never cross a 64 KiB block
// end. Throws nothing but std::bad_alloc (the public wrapper catches it).
void xpressHuffmanCompress(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);

// Decodes into `out`, whose size is the expected size: the end symbol (256)
// counts as the end only once `out` is full, since otherwise it is the match of
// length 3 at offset 1. A match may cross a block end.
DecodeResult xpressHuffmanDecompress(std::span<const std::uint8_t> input,
                                     std::span<std::uint8_t> out);

// Code lengths (0 for unused symbols) of an optimal prefix code limited to
// `maxLength` bits for the given frequencies (package-merge). A single used
// symbol gets length 1.
void limitedCodeLengths(std::span<const std::uint32_t> freq, int maxLength,
                        std::span<std::uint8_t> lengths);

// ---- LZNT1 -----------------------------------------------------------------

inline constexpr std::size_t kLznt1ChunkSize = 4096;

// Appends the stream for `input` to `out` (no terminating zero header).
void lznt1Compress(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);

// Decodes into `out` until the input (or a zero chunk header) ends; `produced`
// may be less than out.size().
DecodeResult lznt1Decompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> out);

// An upper bound of the decompressed size: 4,096 for every chunk header met
// while walking the headers (the walk stops at an end marker or a header that
// points past the input).
std::size_t lznt1SizeBound(std::span<const std::uint8_t> input);

} // namespace kav::platform::xca
