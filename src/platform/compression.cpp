/*
 * Maps the two compression formats to their stored codes and kavtool names, and wraps the xca
 * codecs with size limits and error reporting. compress hands the input to the chosen xca
 * compressor. decompress checks the expected size against the LZNT1 bound, allocates the buffer
 * and then calls decompressInto, which decodes into a caller's span and lets finishExact turn the
 * decoder's status into true or a message. decompressLznt1Unsized decodes into a buffer bounded by
 * maxSize and trims it to what was produced. Allocation failure becomes an empty result at each
 * entry point instead of an exception.
 */
#include "platform/compression.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/xca_codec.h"

namespace kav::platform {

// XpressHuffman gives 0x0004 | 0x0100 = 0x0104; any other value of the enum gives LZNT1, 0x0102.
std::uint32_t compressionCode(CompressionFormat format) {
  const std::uint32_t base = format == CompressionFormat::XpressHuffman
                                 ? kCompressionFormatXpressHuffman
                                 : kCompressionFormatLznt1;
  return base | kCompressionEngineMaximum;
}

std::optional<CompressionFormat> compressionFormatFromCode(std::uint32_t code) {
  // Only the low byte is compared, so 0x0102, 0x0002 and 0x0302 all give LZNT1, whatever the
  // engine byte holds.
  switch (code & 0x00FF) {
  case kCompressionFormatXpressHuffman: return CompressionFormat::XpressHuffman;
  case kCompressionFormatLznt1: return CompressionFormat::Lznt1;
  default: return std::nullopt;
  }
}

std::string_view compressionFormatName(CompressionFormat format) {
  return format == CompressionFormat::XpressHuffman ? "huffman" : "lznt1";
}

std::optional<CompressionFormat> compressionFormatFromName(std::string_view name) {
  if (name == "huffman") return CompressionFormat::XpressHuffman;
  if (name == "lznt1") return CompressionFormat::Lznt1;
  return std::nullopt;
}

bool compressionAvailable(CompressionFormat) {
  return true;
}

std::optional<std::vector<std::uint8_t>> compress(CompressionFormat format,
                                                  std::span<const std::uint8_t> input) {
  if (input.size() > kMaxCompressionInput) return std::nullopt;
  try {
    std::vector<std::uint8_t> out;
    if (format == CompressionFormat::XpressHuffman)
      xca::xpressHuffmanCompress(input, out);
    else
      xca::lznt1Compress(input, out);
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

namespace {

void setError(std::string* error, std::string_view text) {
  if (error) *error = text;
}

// Exact decoding: the stream must end exactly when the buffer is full.
bool finishExact(const xca::DecodeResult& r, std::size_t expected, std::string* error) {
  // Done with fewer bytes than the buffer holds means the stream ended early. For example, 100 of
  // 120 gives "the data ends after 100 of 120 bytes".
  switch (r.status) {
  case xca::DecodeStatus::Done:
    if (r.produced == expected) return true;
    setError(error, "the data ends after " + std::to_string(r.produced) + " of " +
                        std::to_string(expected) + " bytes");
    return false;
  // The decoder filled the whole buffer and still had data, which is reported as more than the
  // expected size.
  case xca::DecodeStatus::TooSmall:
    setError(error, "the data holds more than " + std::to_string(expected) + " bytes");
    return false;
  case xca::DecodeStatus::Damaged:
    setError(error, std::string("damaged data: ") + r.message + " (after " +
                        std::to_string(r.produced) + " bytes)");
    return false;
  }
  // Reached only for a status value outside the three listed ones.
  return false;
}

} // namespace

bool decompressInto(CompressionFormat format, std::span<const std::uint8_t> input,
                    std::span<std::uint8_t> output, std::string* error) {
  try {
    // Both decoders get the output span as their only output bound, and its size is the expected
    // size that finishExact checks against.
    const xca::DecodeResult r = format == CompressionFormat::XpressHuffman
                                    ? xca::xpressHuffmanDecompress(input, output)
                                    : xca::lznt1Decompress(input, output);
    return finishExact(r, output.size(), error);
  } catch (const std::bad_alloc&) {
    setError(error, "out of memory");
    return false;
  }
}

std::optional<std::vector<std::uint8_t>> decompress(CompressionFormat format,
                                                    std::span<const std::uint8_t> input,
                                                    std::size_t expectedSize, std::string* error) {
  // An LZNT1 chunk yields at most 4,096 bytes, so a size the chunks cannot reach
  // is refused before the buffer is allocated.
  if (format == CompressionFormat::Lznt1 && expectedSize > xca::lznt1SizeBound(input)) {
    setError(error, "the data cannot hold " + std::to_string(expectedSize) + " bytes");
    return std::nullopt;
  }
  try {
    std::vector<std::uint8_t> out(expectedSize);
    if (!decompressInto(format, input, out, error)) return std::nullopt;
    return out;
  } catch (const std::bad_alloc&) {
    setError(error, "out of memory");
    return std::nullopt;
  } catch (const std::length_error&) {
    setError(error, "out of memory");
    return std::nullopt;
  }
}

std::optional<std::vector<std::uint8_t>> decompressLznt1Unsized(std::span<const std::uint8_t> input,
                                                                std::size_t maxSize,
                                                                std::string* error) {
  try {
    // The buffer never exceeds the LZNT1 bound of the input, so a large maxSize does not allocate
    // more than the chunks can fill.
    std::vector<std::uint8_t> out(std::min(maxSize, xca::lznt1SizeBound(input)));
    const xca::DecodeResult r = xca::lznt1Decompress(input, out);
    if (r.status == xca::DecodeStatus::Done) {
      // Trims the buffer to the bytes actually decoded. Here Done alone is success, with no
      // exact-size check.
      out.resize(r.produced);
      return out;
    }
    if (r.status == xca::DecodeStatus::TooSmall)
      setError(error, "the data holds more than " + std::to_string(maxSize) + " bytes");
    else
      setError(error, std::string("damaged data: ") + r.message + " (after " +
                          std::to_string(r.produced) + " bytes)");
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    setError(error, "out of memory");
    return std::nullopt;
  }
}

} // namespace kav::platform
