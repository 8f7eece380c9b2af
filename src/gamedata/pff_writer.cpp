/*
 * Packs files into a PFF archive held in memory and can write it to disk. buildPff makes two
 * passes over the inputs. The first checks every name and adds up the sizes, so the archive is
 * allocated once. The second copies each entry's bytes after the header, scrambles them when
 * asked, and fills the entry's 36-byte record in the table that follows all the data. writePff
 * only hands the finished bytes to the atomic file writer.
 */
#include "gamedata/pff_writer.h"

#include <cstring>
#include <new>
#include <unordered_set>

#include "gamedata/byte_io.h"
#include "gamedata/pff.h"
#include "gamedata/scramble.h"
#include "platform/files.h"

namespace kav::gamedata {
namespace {

// The tag is not examined by any reader; it tells a person what the file is.
constexpr std::uint8_t kTag[4] = {'P', 'F', 'F', '3'};

// Stores the message only when the caller passed somewhere to put it, then returns nullopt, so
// each failure in buildPff is a single return.
std::nullopt_t refuse(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> buildPff(std::span<const PffInput> inputs,
                                                  std::string* error) {
  std::unordered_set<std::string> names;
  std::uint64_t total = kPffHeaderSize;
  for (const PffInput& in : inputs) {
    if (in.name.empty()) return refuse(error, "an entry has no name");
    if (in.name.find_first_of("\\/") != std::string::npos)
      return refuse(error, "entry name '" + in.name + "' has a directory part");
    if (in.name.size() >= kPffNameBytes || in.name.find('\0') != std::string::npos)
      return refuse(error, "entry name '" + in.name + "' is longer than 19 characters");
    if (in.name.back() == ' ')
      return refuse(error, "entry name '" + in.name + "' ends with a blank (lookups drop it)");
    // Duplicates are detected by lookup key, so 'abc' and 'ABC' collide, just as a lookup in the
    // mounted archive could not tell them apart.
    if (!names.insert(pffLookupKey(in.name)).second)
      return refuse(error, "entry name '" + in.name + "' occurs twice");
    total += in.bytes.size();
  }
  // Data starts right after the 20-byte header, and the table follows the last entry's data.
  // Example: inputs of 100 and 50 bytes give tableOffset 170 and a total of 170 + 2 × 36 = 242.
  const std::uint64_t tableOffset = total;
  total += std::uint64_t{kPffEntrySize} * inputs.size();
  // Every offset and size is stored as a u32, so the whole archive, table included, must stay
  // within that range.
  if (total > 0xFFFFFFFFull) return refuse(error, "the archive would exceed 4 GiB");

  std::vector<std::uint8_t> out;
  try {
    // resize zero-fills, so the unused field and the padding after each name are already NUL
    // without further writes.
    out.resize(static_cast<std::size_t>(total));
  } catch (const std::bad_alloc&) {
    return refuse(error, "out of memory");
  }
  writeU32(out.data(), kPffHeaderSize);
  std::memcpy(out.data() + 4, kTag, 4);
  writeU32(out.data() + 8, static_cast<std::uint32_t>(inputs.size()));
  writeU32(out.data() + 12, kPffEntrySize);
  writeU32(out.data() + 16, static_cast<std::uint32_t>(tableOffset));

  std::uint64_t offset = kPffHeaderSize;
  std::uint8_t* record = out.data() + tableOffset;
  for (const PffInput& in : inputs) {
    std::uint8_t* data = out.data() + offset;
    if (!in.bytes.empty()) std::memcpy(data, in.bytes.data(), in.bytes.size());
    // Scrambled with start 0, because data[0] is the entry's first byte.
    if (in.scramble) scrambleEntry(std::span(data, in.bytes.size()));
    writeU32(record, in.scramble ? kPffScrambled : 0);
    // With the example above, the entries' data lands at offsets 20 and 120.
    writeU32(record + 4, static_cast<std::uint32_t>(offset));
    writeU32(record + 8, static_cast<std::uint32_t>(in.bytes.size()));
    writeU32(record + 12, 0);
    std::memcpy(record + 16, in.name.data(), in.name.size()); // the rest stays NUL
    offset += in.bytes.size();
    record += kPffEntrySize;
  }
  return out;
}

bool writePff(const std::string& path, std::span<const PffInput> inputs, std::string* error) {
  auto bytes = buildPff(inputs, error);
  if (!bytes) return false;
  return platform::writeFileAtomic(path, *bytes, error);
}

} // namespace kav::gamedata
