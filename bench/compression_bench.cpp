// The two compression formats on the real mission text of the large sample
// mission (49,152 items, 512 events; build/<preset>/sample-game): our
// LZ77+Huffman compressor side by side with wimlib's XPRESS compressor
// (default level) on the same 64 KiB blocks, the whole text as the export
// compresses it, and both of our decompressors in MB/s.

#include <benchmark/benchmark.h>
#include <wimlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/compression.h"
#include "platform/files.h"
#include "platform/xca_codec.h"
#include "tools/sample_game.h"

namespace {

using kav::platform::CompressionFormat;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBlock = 65536;

// The sample mission's file; empty when the sample game was not built.
const Bytes& missionText() {
  static const Bytes text = [] {
    const auto path =
        std::filesystem::path(KAV_BINARY_DIR) / "sample-game" / kav::tools::kLargeSampleMission;
    return kav::platform::readWholeFile(path.string()).value_or(Bytes{});
  }();
  return text;
}

// Every benchmark needs the text; without it they say so instead of measuring.
bool haveText(benchmark::State& state) {
  if (!missionText().empty()) return true;
  state.SkipWithError("build the sample game first (sample-game/missions/sample_large.mis)");
  return false;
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
  if (!haveText(state)) return;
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
  if (!haveText(state)) return;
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
  if (!haveText(state)) return;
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
  if (!haveText(state)) return;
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
  if (!haveText(state)) return;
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
