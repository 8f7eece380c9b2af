// Archive mounting, lookup and loading on arbitrary archive bytes: whatever
// the header and table say, nothing may be read outside the archive.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/bfc1.h"
#include "gamedata/pff.h"

using namespace kav::gamedata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  auto archive = PffArchive::mountBytes(std::move(bytes), "fuzz.pff");
  if (!archive) return 0;
  // Every entry: look it up by its own name and in other spellings, load it,
  // stream it, and unwrap it when it claims to be a BFC1 block.
  for (const PffEntry& entry : archive->entries()) {
    std::string name(entry.nameView());
    const PffEntry* found = archive->lookup(name);
    // Every listed name is found, unless trailing blanks (which lookups drop)
    // hide it.
    if (!found && (name.empty() || name.back() != ' ')) __builtin_trap();
    if (!found) continue;
    std::string lower = name;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    archive->lookup(lower + "   ");
    archive->lookup(name + std::string(40, 'x'));

    auto loaded = archive->load(*found);
    if (!loaded || loaded->size() != found->size) __builtin_trap();
    std::uint8_t buffer[64];
    for (std::uint64_t pos = 0; pos < found->size && pos < 4096; pos += sizeof buffer)
      if (archive->readStored(*found, pos, buffer, sizeof buffer) < 0) __builtin_trap();
    if (isBfc1(*loaded)) unwrapBfc1(std::move(*loaded));
  }
  archive->lookup("");
  archive->lookup("NO SUCH NAME");
  return 0;
}
