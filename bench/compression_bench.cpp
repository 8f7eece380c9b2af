// The two compression formats on mission text: our LZ77+Huffman compressor side
// by side with wimlib's XPRESS compressor (default level) on the same 64 KiB
// blocks, and both of our decompressors in MB/s.
//
// The text is generated: item sections of a mission with 49,152 items, the keys
// the MIS writer emits and numbers that vary from item to item.

#include <benchmark/benchmark.h>
#include <wimlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/compression.h"
#include "platform/xca_codec.h"

namespace {

using kav::platform::CompressionFormat;
using Bytes = std::vector<std::uint8_t>;

constexpr int kItems = 49152;
constexpr std::size_t kBlock = 65536;

struct Rng {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 16);
  }
  int range(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<unsigned>(hi - lo + 1));
  }
};

const Bytes& missionText() {
  static const Bytes text = [] {
    struct Kind {
      int typeId;
      const char* name;
      const char* iai;
    };
    static const Kind kinds[] = {
        {1001, "Rifleman", "rifle"}, {1002, "Grenadier", "gren"},   {1010, "Sniper", "sniper"},
        {2003, "Jeep", "jeep"},      {2010, "Patrol Boat", "boat"}, {3001, "Bunker", ""},
        {3020, "Hut", ""},           {4002, "Palm Tree", ""},       {4010, "Rock", ""},
        {6005, "Waypoint", ""},      {6013, "Area Trigger", ""},    {5001, "Ammo Crate", ""}};
    Rng rng;
    std::string s = "// mission metafile, saved on 3/14/2024, 10: 5\r\n\r\n\r\n";
    char line[160];
    for (int i = 0; i < kItems; ++i) {
      const Kind& k = kinds[rng.next() % (sizeof kinds / sizeof kinds[0])];
      std::snprintf(line, sizeof line, "begin item %d\r\n  type_id %d\r\n  name \"%s\"\r\n", i,
                    k.typeId, k.name);
      s += line;
      std::snprintf(line, sizeof line, "  iai_name \"%s\"\r\n  ai_textfile \"\"\r\n  id %d\r\n",
                    k.iai, i + 1);
      s += line;
      std::snprintf(line, sizeof line, "  position %d %d %d\r\n", rng.range(-8000000, 8000000),
                    rng.range(-8000000, 8000000), rng.range(0, 2) * 65536);
      s += line;
      if (rng.next() % 3 != 0) {
        std::snprintf(line, sizeof line, "  facing %d 0 0\r\n", rng.range(0, 359));
        s += line;
      }
      if (k.typeId < 3000) {
        std::snprintf(line, sizeof line,
                      "  team %d\r\n  weapon_type %d\r\n  group_id %d\r\n  waypoint_id %d\r\n",
                      1 + i % 2, rng.range(1, 40), rng.range(1, 63), rng.range(1, 255));
        s += line;
        std::snprintf(
            line, sizeof line,
            "  wpdistance 10\r\n  waccuracy1 %d\r\n  waccuracy2 %d\r\n  perception2 100\r\n",
            rng.range(40, 100), 100);
        s += line;
        s += "  perfectionist2 100\r\n  crouchtimer 3\r\n  shoottimer 5\r\n  attention 30\r\n";
        s += "  advancetimer 10\r\n  max_attack_distance 16\r\n  edistances 16 320\r\n";
      } else if (k.typeId == 6005 || k.typeId == 6013) {
        std::snprintf(line, sizeof line, "  wpnumber %d\r\n  wpdistance %d\r\n", rng.range(1, 255),
                      rng.range(1, 30));
        s += line;
      }
      if (rng.next() % 4 == 0) {
        std::snprintf(line, sizeof line, "  layer %d\r\n", rng.range(1, 31));
        s += line;
      }
      std::snprintf(line, sizeof line,
                    "  extra_mlink \"\"\r\n  extra_val1 %d\r\n  extra_val2 0\r\n  extra_val3 0\r\n",
                    rng.next() % 8 == 0 ? rng.range(1, 500) : 0);
      s += line;
      s += "  extra_val4 0\r\n  extra_val5 0\r\n  extra_valmode 0\r\n  extra_bheight 0\r\n";
      s += "  gen_string \"\"\r\nend item\r\n\r\n";
    }
    return Bytes(s.begin(), s.end());
  }();
  return text;
}

void reportSize(benchmark::State& state, std::size_t in, std::size_t out) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(in));
  state.counters["input_MB"] = static_cast<double>(in) / 1e6;
  state.counters["output_bytes"] = static_cast<double>(out);
  state.counters["ratio_%"] = 100.0 * static_cast<double>(out) / static_cast<double>(in);
}

// Ours, each 64 KiB block compressed on its own (what wimlib does below).
void BM_HuffmanCompressBlocks_Ours(benchmark::State& state) {
  const Bytes& text = missionText();
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (std::size_t at = 0; at < text.size(); at += kBlock) {
      const std::size_t n = std::min(kBlock, text.size() - at);
      Bytes out;
      kav::platform::xca::xpressHuffmanCompress(std::span(text.data() + at, n), out);
      total += out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  reportSize(state, text.size(), total);
}
BENCHMARK(BM_HuffmanCompressBlocks_Ours)->Unit(benchmark::kMillisecond);

// wimlib's XPRESS compressor at its default level on the same blocks.
void BM_HuffmanCompressBlocks_Wimlib(benchmark::State& state) {
  const Bytes& text = missionText();
  wimlib_compressor* c = nullptr;
  if (wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_XPRESS, kBlock, 0, &c) != 0) {
    state.SkipWithError("wimlib compressor unavailable");
    return;
  }
  Bytes out(kBlock + 4096);
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (std::size_t at = 0; at < text.size(); at += kBlock) {
      const std::size_t n = std::min(kBlock, text.size() - at);
      const std::size_t got = wimlib_compress(text.data() + at, n, out.data(), out.size(), c);
      total += got != 0 ? got : n;
      benchmark::DoNotOptimize(out.data());
    }
  }
  wimlib_free_compressor(c);
  reportSize(state, text.size(), total);
}
BENCHMARK(BM_HuffmanCompressBlocks_Wimlib)->Unit(benchmark::kMillisecond);

// The whole text as one stream, as the export compresses it.
void BM_Compress(benchmark::State& state, CompressionFormat format) {
  const Bytes& text = missionText();
  std::size_t size = 0;
  for (auto _ : state) {
    auto out = kav::platform::compress(format, text);
    size = out ? out->size() : 0;
    benchmark::DoNotOptimize(size);
  }
  reportSize(state, text.size(), size);
}
BENCHMARK_CAPTURE(BM_Compress, huffman, CompressionFormat::XpressHuffman)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compress, lznt1, CompressionFormat::Lznt1)->Unit(benchmark::kMillisecond);

// Decompression speed in MB/s of output.
void BM_Decompress(benchmark::State& state, CompressionFormat format) {
  const Bytes& text = missionText();
  const Bytes packed = *kav::platform::compress(format, text);
  Bytes out(text.size());
  for (auto _ : state) {
    if (!kav::platform::decompressInto(format, packed, out)) {
      state.SkipWithError("decompression failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  reportSize(state, text.size(), packed.size());
}
BENCHMARK_CAPTURE(BM_Decompress, huffman, CompressionFormat::XpressHuffman)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, lznt1, CompressionFormat::Lznt1)->Unit(benchmark::kMillisecond);

// wimlib's decompressor on our blocks, for reference.
void BM_HuffmanDecompressBlocks_Wimlib(benchmark::State& state) {
  const Bytes& text = missionText();
  std::vector<Bytes> blocks;
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    Bytes out;
    kav::platform::xca::xpressHuffmanCompress(
        std::span(text.data() + at, std::min(kBlock, text.size() - at)), out);
    blocks.push_back(std::move(out));
  }
  wimlib_decompressor* d = nullptr;
  if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_XPRESS, kBlock, &d) != 0) {
    state.SkipWithError("wimlib decompressor unavailable");
    return;
  }
  Bytes out(kBlock);
  for (auto _ : state) {
    std::size_t at = 0;
    for (const Bytes& b : blocks) {
      const std::size_t n = std::min(kBlock, text.size() - at);
      if (wimlib_decompress(b.data(), b.size(), out.data(), n, d) != 0) {
        state.SkipWithError("wimlib could not decompress");
        break;
      }
      at += n;
    }
    benchmark::DoNotOptimize(out.data());
  }
  wimlib_free_decompressor(d);
  reportSize(state, text.size(), 0);
}
BENCHMARK(BM_HuffmanDecompressBlocks_Wimlib)->Unit(benchmark::kMillisecond);

} // namespace
