// Game files: archive lookups and whole-entry loads.
//
//   PffLookup/10000          names looked up in a 10,000-entry archive (goal: >= 5 M/s)
//   FileManagerLoad64MiB/*   load of a 64 MiB entry through the file manager
//   Cat64MiB                 the same archive file read by `cat` into /dev/null

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gamedata/file_manager.h"
#include "gamedata/pff.h"
#include "gamedata/pff_writer.h"

extern char** environ;

namespace {

using namespace kav::gamedata;
namespace fs = std::filesystem;

constexpr std::size_t kBigEntry = 64u << 20;

std::string entryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "model_%05d.3di", i);
  return name;
}

void BM_PffLookup(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<PffInput> inputs;
  for (int i = 0; i < count; ++i) inputs.push_back({entryName(i), {1, 2, 3}});
  auto archive = PffArchive::mountBytes(*buildPff(inputs), "bench.pff");
  // Names as callers write them: lower case, some with a trailing blank, and
  // one in eight not in the archive at all.
  std::mt19937 random(42);
  std::vector<std::string> names;
  for (int i = 0; i < 4096; ++i) {
    std::string n = entryName(static_cast<int>(random() % static_cast<unsigned>(count)));
    if (i % 8 == 7) n[0] = 'x';
    if (i % 3 == 0) n += ' ';
    names.push_back(std::move(n));
  }
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    hits += archive->lookup(names[i++ & 4095]) != nullptr;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PffLookup)->Arg(10000);

// Archives on disk holding one 64 MiB entry each, stored plain or scrambled.
struct BigArchive {
  fs::path path;
  BigArchive(bool scrambled) {
    path = fs::temp_directory_path() /
           ("kav-bench-" + std::to_string(::getpid()) + (scrambled ? "-s.pff" : "-p.pff"));
    std::vector<std::uint8_t> data(kBigEntry);
    std::mt19937 random(7);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    std::vector<PffInput> inputs = {{"big.bin", std::move(data), scrambled}};
    writePff(path.string(), inputs);
  }
  ~BigArchive() { fs::remove(path); }
};

const BigArchive& bigArchive(bool scrambled) {
  static const BigArchive plain(false), withScrambling(true);
  return scrambled ? withScrambling : plain;
}

void BM_FileManagerLoad64MiB(benchmark::State& state, bool scrambled) {
  FileManager files;
  files.setSlot(0, FileManager::mount(bigArchive(scrambled).path.string()));
  for (auto _ : state) {
    auto bytes = files.load("BIG.BIN");
    if (!bytes || bytes->size() != kBigEntry) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntry));
}
BENCHMARK_CAPTURE(BM_FileManagerLoad64MiB, plain, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FileManagerLoad64MiB, scrambled, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardstick: cat reads the plain archive (the 64 MiB entry and 56 bytes
// of header and table) into /dev/null, process start included.
void BM_Cat64MiB(benchmark::State& state) {
  const std::string path = bigArchive(false).path.string();
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      state.SkipWithError("cannot start cat");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntry));
}
BENCHMARK(BM_Cat64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
