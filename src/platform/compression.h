#pragma once
// The system compression interface: our own LZ77+Huffman ("Xpress Huffman") and
// LZNT1 codecs, byte-compatible with the formats that the mission block embedded
// in every exported BMS uses. The export compresses the mission text and the tile
// file with `compress`; the BMS import reads them back with `decompress`, which
// needs the exact size the block records.
//
// Both decompressors treat their input as untrusted: damaged input is refused
// with a message, and they never read or write outside their buffers. Nothing
// here throws; running out of memory is reported as a failure.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::platform {

enum class CompressionFormat {
  XpressHuffman, // LZ77+Huffman: 64 KiB blocks, each with its 256-byte code-length table
  Lznt1,         // 4,096-byte chunks with 2-byte headers
};

// Format and engine codes of the system interface, as the embedded mission
// block stores them (format in the low byte, engine in the next).
inline constexpr std::uint32_t kCompressionFormatLznt1 = 0x0002;
inline constexpr std::uint32_t kCompressionFormatXpressHuffman = 0x0004;
inline constexpr std::uint32_t kCompressionEngineMaximum = 0x0100;

// The stored code of a format with the maximum engine: 0x0104 or 0x0102.
std::uint32_t compressionCode(CompressionFormat format);
// The format of a stored code; the engine byte is ignored. Nothing for an unknown
// format.
std::optional<CompressionFormat> compressionFormatFromCode(std::uint32_t code);

// "huffman" / "lznt1": the names kavtool uses.
std::string_view compressionFormatName(CompressionFormat format);
std::optional<CompressionFormat> compressionFormatFromName(std::string_view name);

// Whether this platform offers the format. Both codecs are built in, so this is
// always true; callers keep the fallback order of the system interface
// (Xpress Huffman first, then LZNT1).
bool compressionAvailable(CompressionFormat format);

// The largest input either compressor takes: sizes travel as u32 in the file.
inline constexpr std::size_t kMaxCompressionInput = 0xFFFFFFFFu;

// Compresses `input`. Nothing when the input is larger than
// kMaxCompressionInput or memory runs out. An empty input gives a valid stream
// that decompresses to 0 bytes.
std::optional<std::vector<std::uint8_t>> compress(CompressionFormat format,
                                                  std::span<const std::uint8_t> input);

// Decompresses `input`, which must yield exactly `expectedSize` bytes. Nothing
// (and `error`, when given, says why) when the input is damaged, ends early,
// holds more than `expectedSize` bytes or memory runs out.
std::optional<std::vector<std::uint8_t>> decompress(CompressionFormat format,
                                                    std::span<const std::uint8_t> input,
                                                    std::size_t expectedSize,
                                                    std::string* error = nullptr);

// The same into a caller's buffer, which must be filled exactly; no allocation
// beyond a small decoding table.
bool decompressInto(CompressionFormat format, std::span<const std::uint8_t> input,
                    std::span<std::uint8_t> output, std::string* error = nullptr);

// LZNT1 streams record their own length (the chunks end with the input), so
// they can be decompressed without knowing the size; `maxSize` bounds the
// output. Xpress Huffman cannot: its end symbol doubles as a short match, so
// only the expected size tells them apart.
std::optional<std::vector<std::uint8_t>> decompressLznt1Unsized(std::span<const std::uint8_t> input,
                                                                std::size_t maxSize,
                                                                std::string* error = nullptr);

} // namespace kav::platform
