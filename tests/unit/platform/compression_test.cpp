#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/compression.h"
#include "platform/xca_codec.h"
#include "support/sample_data.h"

namespace kav::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::DataKind;

Bytes hex(std::string_view text) {
  Bytes out;
  unsigned value = 0;
  int digits = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) continue;
    value = value * 16 + static_cast<unsigned>(d);
    if (++digits == 2) {
      out.push_back(static_cast<std::uint8_t>(value));
      value = 0;
      digits = 0;
    }
  }
  return out;
}

Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// A 256-byte code-length table, all zero but the given bytes, then the bit stream.
Bytes huffmanStream(std::initializer_list<std::pair<int, std::uint8_t>> table,
                    std::string_view streamHex) {
  Bytes out(256, 0);
  for (auto [index, value] : table) out[static_cast<std::size_t>(index)] = value;
  Bytes tail = hex(streamHex);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

const char kLznt1Text[] =
    "F# F# G A A G F# E D D E F# F# E E F# F# G A A G F# E D D E F# E D D E E F# D E F# G F# D E "
    "F# G F# E D E A F# F# G A A G F# E D D E F# E D D";

Bytes lznt1VectorInput() {
  Bytes in = bytesOf(kLznt1Text);
  in.push_back(0); // the text is stored with its terminating NUL
  return in;
}

const Bytes kLznt1Vector =
    hex("38 b0 88 46 23 20 00 20 47 20 41 00 10 a2 47 01 a0 45 20 44 00 08 45 01 50 79 00 c0 45 "
        "20 05 24 13 88 05 b4 02 4a 44 ef 03 58 02 8c 09 16 01 48 45 00 be 00 9e 00 04 01 18 90 "
        "00");

Bytes huffmanExample1() {
  std::initializer_list<std::pair<int, std::uint8_t>> table = {
      {48, 0x50}, {49, 0x55}, {50, 0x55}, {51, 0x55}, {52, 0x55},
      {53, 0x55}, {54, 0x55}, {55, 0x55}, {56, 0x55}, {57, 0x55},
      {58, 0x55}, {59, 0x45}, {60, 0x44}, {61, 0x04}, {128, 0x04}};
  return huffmanStream(table, "d8 52 3e d7 94 11 5b e9 19 5f f9 d6 7c df 8d 04 00 00 00 00");
}

Bytes huffmanExample2() {
  return huffmanStream({{48, 0x30}, {49, 0x23}, {128, 0x02}, {143, 0x20}}, "a8 dc 00 00 ff 26 01");
}

Bytes huffmanBlockCrossing() {
  return huffmanStream({{0, 0x02}, {128, 0x02}, {135, 0x10}}, "00 98 00 00 ff fd ff");
}

std::string repeat(std::string_view s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

TEST(Compression, PublishedVectorsDecodeByteExact) {
  struct Case {
    const char* name;
    CompressionFormat format;
    Bytes stream;
    Bytes expected;
  } cases[] = {
      {"huffman example 1", CompressionFormat::XpressHuffman, huffmanExample1(),
       bytesOf("abcdefghijklmnopqrstuvwxyz")},
      {"huffman example 2", CompressionFormat::XpressHuffman, huffmanExample2(),
       bytesOf(repeat("abc", 100))},
      {"huffman match across the block end", CompressionFormat::XpressHuffman,
       huffmanBlockCrossing(), Bytes(65537, 0)},
      {"lznt1", CompressionFormat::Lznt1, kLznt1Vector, lznt1VectorInput()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto out = decompress(c.format, c.stream, c.expected.size(), &error);
    ASSERT_TRUE(out.has_value()) << error;
    EXPECT_EQ(*out, c.expected);
  }
}

TEST(Compression, HuffmanDecodesEveryLongLengthForm) {
  // 'a', then a match of offset 1 with the length escape, then the end symbol:
  // codes 'a' = 0, 256 = 10, 271 (no offset bits, length nibble 15) = 11.
  struct Case {
    const char* name;
    const char* escape;
    std::size_t length;
  } cases[] = {
      {"byte", "52", 100},                    // 82 + 18
      {"u16", "ff e5 03", 1000},              // 997 + 3
      {"u32", "ff 00 00 6d 11 01 00", 70000}, // 69,997 + 3, over a block end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = huffmanStream({{48, 0x10}, {128, 0x02}, {135, 0x20}},
                                       std::string("00 70 00 00 ") + c.escape);
    std::string error;
    auto out = decompress(CompressionFormat::XpressHuffman, stream, c.length + 1, &error);
    ASSERT_TRUE(out.has_value()) << error;
    EXPECT_EQ(*out, Bytes(c.length + 1, 'a'));
  }
}

TEST(Compression, HuffmanDecodesCodesOfEveryLength) {
  // 'A'..'O' get codes of 1..15 bits and the end symbol the other 15-bit code,
  // so a stream of all of them reads through the one-step table and every
  // longer length. Canonical codes: length L is L - 1 ones and a zero; the end
  // symbol is fifteen ones.
  Bytes stream(256, 0);
  std::vector<std::pair<std::uint32_t, int>> codes; // (code, bits) in stream order
  for (int i = 0; i < 15; ++i) {
    const int symbol = 'A' + i, length = i + 1;
    stream[static_cast<std::size_t>(symbol / 2)] |=
        static_cast<std::uint8_t>(length << (symbol % 2 ? 4 : 0));
    codes.push_back({(1u << length) - 2, length});
  }
  stream[128] = 0x0F; // symbol 256: 15 bits
  codes.push_back({(1u << 15) - 1, 15});
  // Most significant bit first, in little-endian 16-bit words, two spare words.
  std::vector<bool> bits;
  for (auto [code, n] : codes)
    for (int b = n - 1; b >= 0; --b) bits.push_back((code >> b) & 1u);
  bits.resize((bits.size() + 15) / 16 * 16 + 32, false);
  for (std::size_t w = 0; w < bits.size(); w += 16) {
    std::uint16_t word = 0;
    for (int b = 0; b < 16; ++b) word = static_cast<std::uint16_t>(word << 1 | bits[w + b]);
    stream.push_back(static_cast<std::uint8_t>(word));
    stream.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  std::string error;
  const auto out = decompress(CompressionFormat::XpressHuffman, stream, 15, &error);
  ASSERT_TRUE(out.has_value()) << error;
  EXPECT_EQ(*out, bytesOf("ABCDEFGHIJKLMNO"));
  // One length too many leaves the code incomplete: refused before any decoding.
  stream[128] = 0x0E;
  EXPECT_FALSE(decompress(CompressionFormat::XpressHuffman, stream, 15).has_value());
}

TEST(Compression, HuffmanEncoderReproducesThePublishedExamples) {
  // Equal frequencies tie: the lighter (lower) symbols get the longer codes,
  // which is the canonical choice the examples show.
  EXPECT_EQ(compress(CompressionFormat::XpressHuffman, bytesOf("abcdefghijklmnopqrstuvwxyz")),
            huffmanExample1());
  EXPECT_EQ(compress(CompressionFormat::XpressHuffman, bytesOf(repeat("abc", 100))),
            huffmanExample2());
}

TEST(Compression, HuffmanEncoderKeepsMatchesInsideTheirBlock) {
  // 65,537 zeros: the stream must split at a block start into a first block
  // that yields exactly 65,536 bytes and a last one with the final byte; a match
  // over the block end would make the first part yield more.
  const Bytes data(65537, 0);
  const Bytes packed = *compress(CompressionFormat::XpressHuffman, data);
  bool split = false;
  for (std::size_t k = 260; k + 260 <= packed.size() && !split; ++k) {
    const std::span<const std::uint8_t> head(packed.data(), k),
        tail(packed.data() + k, packed.size() - k);
    split = decompress(CompressionFormat::XpressHuffman, head, 65536) == Bytes(65536, 0) &&
            decompress(CompressionFormat::XpressHuffman, tail, 1) == Bytes(1, 0);
  }
  EXPECT_TRUE(split);
}

struct RoundTripKind {
  DataKind kind;
  double maxRatio; // compressed / original, beside a fixed overhead
};

TEST(Compression, RoundTripsEverySizeAndKind) {
  const std::size_t sizes[] = {1, 24, 25, 4095, 4096, 4097, 65535, 65536, 65537, 140000};
  const RoundTripKind kinds[] = {{DataKind::Zeros, 0.02},
                                 {DataKind::Random, 1.01},
                                 {DataKind::Text, 0.45},
                                 {DataKind::Skewed, 0.50},
                                 {DataKind::Repeats, 0.30}};
  for (CompressionFormat format : {CompressionFormat::XpressHuffman, CompressionFormat::Lznt1}) {
    for (const RoundTripKind& k : kinds) {
      for (std::size_t size : sizes) {
        SCOPED_TRACE(std::string(compressionFormatName(format)) + " " +
                     std::string(test::dataKindName(k.kind)) + " " + std::to_string(size));
        const Bytes data = test::sampleData(k.kind, size);
        auto packed = compress(format, data);
        ASSERT_TRUE(packed.has_value());
        // Huffman tables cost 256 bytes a block; LZNT1 chunk headers 2 bytes.
        const double overhead = 300.0 * static_cast<double>(size / 65536 + 1);
        EXPECT_LE(static_cast<double>(packed->size()),
                  k.maxRatio * static_cast<double>(size) + overhead);
        std::string error;
        auto back = decompress(format, *packed, size, &error);
        ASSERT_TRUE(back.has_value()) << error;
        EXPECT_TRUE(*back == data);
      }
    }
  }
}

TEST(Compression, HuffmanEncoderGivesTheSameBytesWhateverCameBefore) {
  // The match finder's hash heads are kept per thread and cleared after each
  // use: an entry left over from an earlier input would point before the start
  // of a shorter one (the same input twice finds them at once, a read the
  // sanitizer build reports) or change its matches. Each input alone in a fresh
  // thread is the reference; then all of them, large and small, in one thread.
  const Bytes inputs[] = {test::sampleData(DataKind::Text, 140000),
                          test::sampleData(DataKind::Repeats, 300, 2),
                          test::sampleData(DataKind::Text, 9000, 3),
                          test::sampleData(DataKind::Skewed, 70000, 4),
                          test::sampleData(DataKind::Random, 2000, 5),
                          test::sampleData(DataKind::Random, 2000, 5),
                          Bytes(5, 'x'),
                          test::sampleData(DataKind::Repeats, 5000, 6)};
  std::vector<Bytes> alone;
  for (const Bytes& in : inputs) {
    Bytes packed;
    std::thread([&] { packed = *compress(CompressionFormat::XpressHuffman, in); }).join();
    alone.push_back(std::move(packed));
  }
  std::vector<Bytes> inSequence;
  std::thread([&] {
    for (const Bytes& in : inputs) inSequence.push_back(*compress(CompressionFormat::XpressHuffman, in));
  }).join();
  ASSERT_EQ(inSequence.size(), alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(inSequence[i] == alone[i]);
    EXPECT_EQ(decompress(CompressionFormat::XpressHuffman, inSequence[i], inputs[i].size()),
              inputs[i]);
  }
}

TEST(Compression, EmptyInputRoundTrips) {
  for (CompressionFormat format : {CompressionFormat::XpressHuffman, CompressionFormat::Lznt1}) {
    auto packed = compress(format, {});
    ASSERT_TRUE(packed.has_value());
    auto back = decompress(format, *packed, 0);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->empty());
  }
}

TEST(Compression, RefusesDamagedInput) {
  const Bytes text = test::sampleData(DataKind::Text, 9000);
  const Bytes huffman = *compress(CompressionFormat::XpressHuffman, text);
  const Bytes lznt1 = *compress(CompressionFormat::Lznt1, text);
  auto cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + n); };
  auto patched = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t v : bytes) b[at++] = v;
    return b;
  };
  // Oversubscribed: every symbol one bit long.
  Bytes allOnes(256, 0x11);
  allOnes.insert(allOnes.end(), 8, 0);
  // Two one-bit codes: 'a' (0) and the match of offset 1, length 3 (1).
  const Bytes matchFirst = huffmanStream({{48, 0x10}, {128, 0x01}}, "00 80 00 00");
  // 'a' then a match whose length escape holds a u16 below 15.
  const Bytes badLength = huffmanStream({{48, 0x10}, {135, 0x10}}, "00 40 00 00 ff 05 00");

  struct Case {
    const char* name;
    CompressionFormat format;
    Bytes stream;
    std::size_t expectedSize;
    const char* message;
  } cases[] = {
      {"huffman: no table", CompressionFormat::XpressHuffman, cut(huffman, 200), text.size(),
       "truncated"},
      {"huffman: table only", CompressionFormat::XpressHuffman, cut(huffman, 258), text.size(),
       "truncated"},
      {"huffman: last word missing", CompressionFormat::XpressHuffman,
       cut(huffman, huffman.size() - 2), text.size(), "truncated"},
      {"huffman: all-zero table", CompressionFormat::XpressHuffman, Bytes(300, 0), 10,
       "bad code-length table"},
      {"huffman: oversubscribed table", CompressionFormat::XpressHuffman, allOnes, 10,
       "bad code-length table"},
      {"huffman: incomplete table", CompressionFormat::XpressHuffman,
       huffmanStream({{48, 0x10}}, "00 00 00 00"), 3, "bad code-length table"},
      {"huffman: match before the start", CompressionFormat::XpressHuffman, matchFirst, 3,
       "before the start"},
      {"huffman: bad long length", CompressionFormat::XpressHuffman, badLength, 40,
       "bad match length"},
      {"huffman: expected size too small", CompressionFormat::XpressHuffman, huffman,
       text.size() - 1, "holds more than"},
      {"huffman: expected size too large", CompressionFormat::XpressHuffman, huffman,
       text.size() + 1, "ends after"},
      {"lznt1: chunk cut short", CompressionFormat::Lznt1, cut(kLznt1Vector, 40), 142, "truncated"},
      {"lznt1: half a header", CompressionFormat::Lznt1, Bytes{0x38}, 0, "truncated"},
      {"lznt1: bad signature", CompressionFormat::Lznt1, patched(kLznt1Vector, 1, {0xA0}), 142,
       "bad chunk header"},
      {"lznt1: match before the start", CompressionFormat::Lznt1, hex("03 b0 02 61 00 10"), 4,
       "before the start"},
      {"lznt1: match past the chunk end", CompressionFormat::Lznt1, hex("03 b0 02 61 ff 0f"), 4096,
       "more than 4,096"},
      {"lznt1: expected size too small", CompressionFormat::Lznt1, lznt1, text.size() - 1,
       "holds more than"},
      {"lznt1: expected size too large", CompressionFormat::Lznt1, lznt1, text.size() + 1,
       "ends after"},
      {"lznt1: size no chunk can reach", CompressionFormat::Lznt1, lznt1, 1u << 30, "cannot hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto out = decompress(c.format, c.stream, c.expectedSize, &error);
    EXPECT_FALSE(out.has_value());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Compression, EveryTruncationIsRefused) {
  const Bytes data = test::sampleData(DataKind::Text, 5000);
  for (CompressionFormat format : {CompressionFormat::XpressHuffman, CompressionFormat::Lznt1}) {
    SCOPED_TRACE(std::string(compressionFormatName(format)));
    const Bytes packed = *compress(format, data);
    Bytes out(data.size());
    for (std::size_t n = 0; n < packed.size(); ++n) {
      ASSERT_FALSE(decompressInto(format, std::span(packed.data(), n), out)) << n;
    }
  }
}

TEST(Compression, LimitsCodeLengthsToFifteenBits) {
  // Fibonacci frequencies make an unlimited Huffman code about 25 bits deep.
  std::vector<std::uint32_t> freq(xca::kHuffmanSymbols, 0);
  std::uint32_t a = 1, b = 1;
  for (int s = 0; s < 26; ++s) {
    freq[static_cast<std::size_t>(s) * 7] = a;
    std::uint32_t next = a + b;
    a = b;
    b = next;
  }
  std::vector<std::uint8_t> lengths(freq.size());
  xca::limitedCodeLengths(freq, 15, lengths);
  std::uint64_t kraft = 0;
  int maxLength = 0;
  for (std::size_t s = 0; s < freq.size(); ++s) {
    EXPECT_EQ(lengths[s] != 0, freq[s] != 0) << s;
    if (lengths[s] != 0) kraft += std::uint64_t{1} << (15 - lengths[s]);
    maxLength = std::max<int>(maxLength, lengths[s]);
  }
  EXPECT_EQ(maxLength, 15);
  EXPECT_EQ(kraft, 1u << 15); // a complete code
  // A more frequent symbol never gets a longer code.
  for (int s = 1; s < 26; ++s) EXPECT_LE(lengths[s * 7], lengths[(s - 1) * 7]) << s;
}

TEST(Compression, FormatCodesAndNames) {
  EXPECT_EQ(compressionCode(CompressionFormat::XpressHuffman), 0x0104u);
  EXPECT_EQ(compressionCode(CompressionFormat::Lznt1), 0x0102u);
  struct Case {
    std::uint32_t code;
    std::optional<CompressionFormat> format;
  } cases[] = {{0x0104, CompressionFormat::XpressHuffman},
               {0x0004, CompressionFormat::XpressHuffman},
               {0x0102, CompressionFormat::Lznt1},
               {0x0003, std::nullopt},
               {0x0000, std::nullopt},
               {0x0105, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(compressionFormatFromCode(c.code), c.format) << c.code;
  EXPECT_EQ(compressionFormatFromName("huffman"), CompressionFormat::XpressHuffman);
  EXPECT_EQ(compressionFormatFromName("lznt1"), CompressionFormat::Lznt1);
  EXPECT_EQ(compressionFormatFromName("xpress"), std::nullopt);
}

TEST(Compression, Lznt1DecodesWithoutKnowingTheSize) {
  const Bytes data = test::sampleData(DataKind::Text, 10000);
  const Bytes packed = *compress(CompressionFormat::Lznt1, data);
  EXPECT_EQ(decompressLznt1Unsized(packed, 1u << 20), data);
  std::string error;
  EXPECT_FALSE(decompressLznt1Unsized(packed, 9999, &error).has_value());
  EXPECT_NE(error.find("holds more than"), std::string::npos) << error;
}

TEST(Compression, Lznt1ShortChunkBeforeAnotherStandsForAWholeChunk) {
  // A stored one-byte chunk, then a stored one-byte chunk: the first is padded
  // with zeros to 4,096 bytes.
  const Bytes stream = hex("00 30 41 00 30 42");
  Bytes expected(4097, 0);
  expected[0] = 'A';
  expected[4096] = 'B';
  EXPECT_EQ(decompress(CompressionFormat::Lznt1, stream, 4097), expected);
}

} // namespace
} // namespace kav::platform
