#pragma once
// PFF archives, the game's packed-file format (all integers little-endian u32):
//
//   header (20 bytes): header size (20), tag (4 bytes, not examined), entry
//                      count, entry record size (36), entry table offset
//   entry (36 bytes):  flags (bit 0: scrambled), data offset, size, unused,
//                      name (20 bytes, NUL-terminated, no directory part)
//
// A mounted archive keeps its file open and its entry table in memory with the
// names upper-cased and sorted, so a lookup is a bisection.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::gamedata {

inline constexpr std::uint32_t kPffHeaderSize = 20;
inline constexpr std::uint32_t kPffEntrySize = 36;
inline constexpr std::size_t kPffNameBytes = 20;
inline constexpr std::uint32_t kPffScrambled = 0x1; // entry flag bit 0
// Lookups use at most this many characters of a name.
inline constexpr std::size_t kPffLookupLength = 32;

struct PffHeader {
  std::uint32_t headerSize = 0;
  std::uint8_t tag[4] = {};
  std::uint32_t entryCount = 0;
  std::uint32_t entrySize = 0;
  std::uint32_t tableOffset = 0;
};

struct PffEntry {
  std::uint32_t flags = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t unused = 0;
  char name[kPffNameBytes] = {};

  // The name up to its NUL (all 20 bytes when a damaged record has none).
  std::string_view nameView() const;
  bool scrambled() const { return (flags & kPffScrambled) != 0; }
};

// The key a name is looked up by: at most 32 characters, upper-cased, with
// trailing blanks dropped (and cut at a NUL, as the game's names are).
std::string pffLookupKey(std::string_view name);

class PffSource;

// One mounted archive.
class PffArchive {
 public:
  // Mounts the archive file at `path` (a path on this machine). Nothing when it
  // cannot be opened or is not an archive this editor reads: a header or table
  // outside the file, a header size other than 20 or a record size other than
  // 36. Entries whose data run past the end of the file are left out (counted
  // in skippedEntries()). `error` receives the reason.
  static std::unique_ptr<PffArchive> mount(const std::string& path, std::string* error = nullptr);
  // The same over archive bytes in memory; `path` only names it.
  static std::unique_ptr<PffArchive> mountBytes(std::vector<std::uint8_t> bytes, std::string path,
                                                std::string* error = nullptr);

  ~PffArchive();
  PffArchive(const PffArchive&) = delete;
  PffArchive& operator=(const PffArchive&) = delete;

  const std::string& path() const { return m_path; }
  const PffHeader& header() const { return m_header; }
  // The entry table, names upper-cased, sorted by name (unsigned bytes).
  std::span<const PffEntry> entries() const { return m_entries; }
  std::size_t skippedEntries() const { return m_skipped; }
  std::uint64_t fileSize() const;

  // Looks a name up (see pffLookupKey). A hit becomes the last-found entry; a
  // miss sets the failed-lookup flag. Nothing on a miss.
  const PffEntry* lookup(std::string_view name);
  const PffEntry* lastFound() const { return m_lastFound; }
  bool lastLookupFailed() const { return m_lookupFailed; }

  // Reads stored bytes of an entry: `count` bytes from `position` within it,
  // cut at the entry's end. The number of bytes read, or -1 on a read error.
  std::int64_t readStored(const PffEntry& entry, std::uint64_t position, void* buffer,
                          std::size_t count) const;

  // The whole entry, descrambled when its flag bit 0 is set; nothing when it
  // cannot be read or memory for it cannot be had.
  std::optional<std::vector<std::uint8_t>> load(const PffEntry& entry) const;
  // The same into the caller's buffer, which must hold entry.size bytes.
  bool loadInto(const PffEntry& entry, std::span<std::uint8_t> buffer) const;

 private:
  PffArchive() = default;
  static std::unique_ptr<PffArchive> mountFrom(std::unique_ptr<PffSource> source, std::string path,
                                               std::string* error);

  std::unique_ptr<PffSource> m_source;
  std::string m_path;
  PffHeader m_header;
  std::vector<PffEntry> m_entries;
  std::size_t m_skipped = 0;
  const PffEntry* m_lastFound = nullptr;
  bool m_lookupFailed = false;
};

} // namespace kav::gamedata
