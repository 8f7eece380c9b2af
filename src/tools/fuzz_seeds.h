#pragma once
// The seed inputs of the fuzz targets (fuzz/*_fuzz.cpp), made by our own
// writers: small missions, tables, archives, images, tile files, compressed
// streams. A fuzzer that starts from valid files reaches the deep paths of a
// reader at once instead of first guessing its magic numbers. `kavtool
// fuzz-seeds` writes them as fuzz/corpus/<target>/<name>; the committed corpus
// is its output.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kav::tools {

struct FuzzSeed {
  std::string target; // the fuzz target's name without "_fuzz" (e.g. "mis_reader")
  std::string name;   // the file name within the target's folder
  std::vector<std::uint8_t> bytes;
};

// Every seed, target by target.
std::vector<FuzzSeed> fuzzSeeds();

// Writes the seeds into `outDir`/<target>/<name>; false with the reason in
// `error` when a file cannot be written.
bool writeFuzzSeeds(const std::filesystem::path& outDir, std::string* error);

} // namespace kav::tools
