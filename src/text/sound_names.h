#pragma once
// The mission sound-name table: the names of a mission's sound lists, read from
// the sound bank (.DBF) that the sound tool leaves next to the mission. The
// event editors and descriptions show slot i for sound or dialogue list i.
//
// Sound bank, in the fields read here (u32 little-endian): a 28-byte header with
// count A at offset 12 and count B at offset 20; A records of 32 bytes (at most
// 128 of them are skipped); B sound lists of 52 bytes, the list's name at offset
// 4 (NUL-terminated, at most 23 characters) and a count C at offset 28, each
// followed by C records of 68 bytes.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace kav::text {

struct SoundNameTable {
  static constexpr int kSlots = 128;
  static constexpr int kNameSize = 32;

  std::uint32_t count = 0; // names filled in from the bank
  char names[kSlots][kNameSize] = {};

  // The name of slot `slot`; an empty text for a number outside 0..127, which
  // only damaged event data can hold.
  const char* name(long long slot) const;
};
using SoundNameTablePtr = std::unique_ptr<SoundNameTable>;

// A table in its initial state: slot 0 "null", slots 1 to 127 "[NN undefined]".
SoundNameTablePtr newSoundNameTable();

// The table of the sound bank next to the mission (its path with the extension
// DBF, read from disk); the initial table when there is no bank.
SoundNameTablePtr loadSoundNames(std::string_view missionPath);

// Fills a new table from a sound bank; a bank that ends early keeps what was read.
SoundNameTablePtr readSoundBank(std::istream& bank);

} // namespace kav::text
