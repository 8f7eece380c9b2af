// Interoperability with independent implementations of the two formats, which
// are test-only peers: libfwnt (both decoders) and wimlib (one-block XPRESS
// compressor and decompressor).

#include <gtest/gtest.h>
#include <libfwnt.h>
#include <wimlib.h>

#include <memory>
#include <string>

#include "platform/compression.h"
#include "support/sample_data.h"

namespace kav::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::DataKind;

// The sizes sit on either side of the limits below: 24 and 25 around wimlib's small-input skip,
// 4095 to 4097 around a 4,096-byte LZNT1 chunk, 65535 to 65537 around one 65,536-byte block, and
// 140000 runs over three blocks.
const std::size_t kSizes[] = {1, 24, 25, 4095, 4096, 4097, 65535, 65536, 65537, 140000};
const DataKind kKinds[] = {DataKind::Zeros, DataKind::Random, DataKind::Text, DataKind::Skewed,
                           DataKind::Repeats};

// Builds the SCOPED_TRACE tag, such as the kind's name followed by " 4096", so a failure names the
// input that caused it.
std::string label(DataKind kind, std::size_t size) {
  return std::string(test::dataKindName(kind)) + " " + std::to_string(size);
}

// Decodes with libfwnt; nothing when it reports an error or another size.
std::optional<Bytes> fwntDecode(CompressionFormat format, const Bytes& packed, std::size_t size) {
  // The buffer's length is passed in as the capacity, and libfwnt writes back through outSize the
  // number of bytes it produced.
  Bytes out(size); // libfwnt stops by the output size, not by the end symbol
  std::size_t outSize = out.size();
  libfwnt_error_t* error = nullptr;
  const int rc =
      format == CompressionFormat::XpressHuffman
          ? libfwnt_lzxpress_huffman_decompress(packed.data(), packed.size(), out.data(), &outSize,
                                                &error)
          : libfwnt_lznt1_decompress(packed.data(), packed.size(), out.data(), &outSize, &error);
  // The error object is freed whatever rc is, so failing cases leave nothing allocated.
  if (error) libfwnt_error_free(&error);
  // rc 1 means success; a stream that ends early gives a smaller outSize and counts as a failure
  // too.
  if (rc != 1 || outSize != size) return std::nullopt;
  return out;
}

// These deleters let unique_ptr free the wimlib objects when a failed ASSERT returns from the test
// early.
struct WimCompressorDeleter {
  void operator()(wimlib_compressor* c) const { wimlib_free_compressor(c); }
};
struct WimDecompressorDeleter {
  void operator()(wimlib_decompressor* d) const { wimlib_free_decompressor(d); }
};

TEST(CompressionInterop, LibfwntDecodesOurHuffmanAtEverySize) {
  for (DataKind kind : kKinds) {
    for (std::size_t size : kSizes) {
      SCOPED_TRACE(label(kind, size));
      const Bytes data = test::sampleData(kind, size);
      const Bytes packed = *compress(CompressionFormat::XpressHuffman, data);
      auto back = fwntDecode(CompressionFormat::XpressHuffman, packed, size);
      ASSERT_TRUE(back.has_value());
      EXPECT_TRUE(*back == data);
    }
  }
}

TEST(CompressionInterop, LibfwntDecodesOurLznt1AtEverySize) {
  for (DataKind kind : kKinds) {
    for (std::size_t size : kSizes) {
      SCOPED_TRACE(label(kind, size));
      const Bytes data = test::sampleData(kind, size);
      const Bytes packed = *compress(CompressionFormat::Lznt1, data);
      auto back = fwntDecode(CompressionFormat::Lznt1, packed, size);
      ASSERT_TRUE(back.has_value());
      EXPECT_TRUE(*back == data);
    }
  }
}

TEST(CompressionInterop, WimlibAndOurHuffmanReadEachOtherInOneBlock) {
  wimlib_compressor* c = nullptr;
  wimlib_decompressor* d = nullptr;
  // 65536 is the largest block either wimlib object accepts, which is why sizes above it are
  // skipped below.
  ASSERT_EQ(wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_XPRESS, 65536, 0, &c), 0);
  ASSERT_EQ(wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_XPRESS, 65536, &d), 0);
  std::unique_ptr<wimlib_compressor, WimCompressorDeleter> compressor(c);
  std::unique_ptr<wimlib_decompressor, WimDecompressorDeleter> decompressor(d);

  // Counts the wimlib streams our decoder read, so the test cannot pass by skipping every input.
  int readTheirs = 0;
  for (DataKind kind : kKinds) {
    for (std::size_t size : kSizes) {
      if (size > 65536) continue; // a wimlib block is one stream only up to 64 KiB
      SCOPED_TRACE(label(kind, size));
      const Bytes data = test::sampleData(kind, size);

      const Bytes ours = *compress(CompressionFormat::XpressHuffman, data);
      Bytes back(size);
      // Our stream goes to wimlib with the exact output size; wimlib returns 0 on success.
      EXPECT_EQ(wimlib_decompress(ours.data(), ours.size(), back.data(), size, d), 0);
      EXPECT_TRUE(back == data);

      if (size <= 24) continue; // wimlib does not compress inputs this small
      // The extra 1,024 bytes give wimlib room even when its output is larger than the input.
      Bytes theirs(size + 1024);
      const std::size_t n = wimlib_compress(data.data(), size, theirs.data(), theirs.size(), c);
      if (n == 0) continue; // wimlib stores incompressible data instead
      theirs.resize(n);
      std::string error;
      auto decoded = decompress(CompressionFormat::XpressHuffman, theirs, size, &error);
      ASSERT_TRUE(decoded.has_value()) << error;
      EXPECT_TRUE(*decoded == data);
      ++readTheirs;
    }
  }
  // Five sizes per kind pass both skips, 25 attempts in all; 16 allows for the inputs wimlib
  // stores uncompressed.
  EXPECT_GE(readTheirs, 16); // all but the incompressible inputs
}

} // namespace
} // namespace kav::platform
