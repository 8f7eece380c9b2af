#pragma once
// Writers of the game's file forms, for the sample game and the tools: PFF
// archives, scrambled definition files and BFC1 blocks (see bfc1.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kav::gamedata {

// One file to pack.
struct PffInput {
  std::string name;                // entry name: at most 19 characters, no directory
  std::vector<std::uint8_t> bytes; // the file as loading it should give it
  bool scramble = false;           // store it scrambled (flag bit 0)
};

// The bytes of an archive holding `inputs`: header, the entries' data in input
// order, then the entry table in input order. Nothing, with the reason in
// `error`, when a name is empty, too long, has a directory part or occurs
// twice (without regard to case), or when the archive would exceed 4 GiB.
std::optional<std::vector<std::uint8_t>> buildPff(std::span<const PffInput> inputs,
                                                  std::string* error = nullptr);

// buildPff written to `path` (through a temporary file).
bool writePff(const std::string& path, std::span<const PffInput> inputs,
              std::string* error = nullptr);

} // namespace kav::gamedata
