/*
 * Mounts a PFF archive from a file descriptor or a memory buffer behind the PffSource interface.
 * It checks the 20-byte header and 36-byte entry records and keeps a copy of the entry table
 * sorted by name. A lookup upper-cases and zero-pads the name into a 20-byte block,
 * binary-searches the table and records the last hit or failure. A load reads an entry's bytes
 * through the source and descrambles entries flagged as scrambled.
 */
#include "gamedata/pff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "gamedata/byte_io.h"
#include "gamedata/scramble.h"
#include "platform/files.h"

namespace kav::gamedata {

// Where the archive's bytes come from: the open archive file, or memory.
class PffSource {
 public:
  virtual ~PffSource() = default;
  virtual std::uint64_t size() const = 0;
  // Reads exactly `count` bytes at `offset`; false when they are not all there.
  virtual bool readAt(std::uint64_t offset, void* buffer, std::size_t count) const = 0;
};

namespace {

class FileSource final : public PffSource {
 public:
  FileSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
  ~FileSource() override { ::close(m_fd); }
  std::uint64_t size() const override { return m_size; }
  // pread can return fewer bytes than asked, so the loop advances until all have arrived. EINTR
  // retries, while end of file (0) or any other error fails the whole read.
  bool readAt(std::uint64_t offset, void* buffer, std::size_t count) const override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
      ssize_t n = ::pread(m_fd, out, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      out += n;
      offset += static_cast<std::uint64_t>(n);
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int m_fd;
  std::uint64_t m_size;
};

class MemorySource final : public PffSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  std::uint64_t size() const override { return m_bytes.size(); }
  bool readAt(std::uint64_t offset, void* buffer, std::size_t count) const override {
    // The check is written so that offset + count cannot overflow. Offset 10 with count 5 on 12
    // bytes fails, because 5 > 12 - 10.
    if (offset > m_bytes.size() || count > m_bytes.size() - offset) return false;
    if (count > 0) std::memcpy(buffer, m_bytes.data() + offset, count);
    return true;
  }

 private:
  std::vector<std::uint8_t> m_bytes;
};

char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The lookup key in a caller's buffer, without allocating: lookups are the
// hottest path of the file manager.
std::string_view makeKey(std::string_view name, char (&key)[kPffLookupLength]) {
  std::size_t n = 0;
  // Copies at most kPffLookupLength characters, upper-casing ASCII letters and stopping at an
  // embedded NUL.
  while (n < name.size() && n < kPffLookupLength && name[n] != '\0') {
    key[n] = upperAscii(name[n]);
    ++n;
  }
  while (n > 0 && key[n - 1] == ' ') --n;
  return {key, n};
}

bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

} // namespace

std::string_view PffEntry::nameView() const {
  // A name that fills all 20 bytes has no NUL and spans the whole field.
  const void* nul = std::memchr(name, '\0', kPffNameBytes);
  return {name,
          nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - name) : kPffNameBytes};
}

std::string pffLookupKey(std::string_view name) {
  char key[kPffLookupLength];
  return std::string(makeKey(name, key));
}

PffArchive::~PffArchive() = default;

std::uint64_t PffArchive::fileSize() const {
  return m_source->size();
}

std::unique_ptr<PffArchive> PffArchive::mount(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail(error, "cannot open '" + path + "': " + std::strerror(errno));
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(error, "'" + path + "' is not a file");
    return nullptr;
  }
  auto source = std::make_unique<FileSource>(fd, static_cast<std::uint64_t>(st.st_size));
  return mountFrom(std::move(source), path, error);
}

std::unique_ptr<PffArchive> PffArchive::mountBytes(std::vector<std::uint8_t> bytes,
                                                   std::string path, std::string* error) {
  return mountFrom(std::make_unique<MemorySource>(std::move(bytes)), std::move(path), error);
}

std::unique_ptr<PffArchive> PffArchive::mountFrom(std::unique_ptr<PffSource> source,
                                                  std::string path, std::string* error) {
  const std::uint64_t fileSize = source->size();
  std::uint8_t raw[kPffHeaderSize];
  // The size word is checked before the full header is read. A file shorter than 20 bytes whose
  // first word is not 20 therefore reports the header size, not its shortness.
  if (!source->readAt(0, raw, 4)) {
    fail(error, "'" + path + "' is too short for an archive header");
    return nullptr;
  }
  PffHeader header;
  header.headerSize = readU32(raw);
  // Other header and record sizes exist in no archive the game ships; reading
  // them as these would misread every entry.
  if (header.headerSize != kPffHeaderSize) {
    fail(error, "'" + path + "' has a header of " + std::to_string(header.headerSize) +
                    " bytes (only 20 is read)");
    return nullptr;
  }
  if (!source->readAt(0, raw, kPffHeaderSize)) {
    fail(error, "'" + path + "' is too short for an archive header");
    return nullptr;
  }
  std::memcpy(header.tag, raw + 4, 4);
  header.entryCount = readU32(raw + 8);
  header.entrySize = readU32(raw + 12);
  header.tableOffset = readU32(raw + 16);
  if (header.entrySize != kPffEntrySize) {
    fail(error, "'" + path + "' has entry records of " + std::to_string(header.entrySize) +
                    " bytes (only 36 is read)");
    return nullptr;
  }
  // The table size is computed in 64 bits and compared by subtraction, so a huge count or offset
  // cannot wrap. For example, 1,000 entries need 36,000 bytes from tableOffset inside the file.
  const std::uint64_t tableBytes = std::uint64_t{header.entryCount} * kPffEntrySize;
  if (header.tableOffset > fileSize || tableBytes > fileSize - header.tableOffset) {
    fail(error, "'" + path + "' is damaged: its entry table lies outside the file");
    return nullptr;
  }

  std::unique_ptr<PffArchive> archive(new (std::nothrow) PffArchive());
  if (!archive) return nullptr;
  std::vector<std::uint8_t> table;
  // A damaged entryCount can ask for a huge table. The allocation failure is reported as an error
  // instead of escaping as an exception.
  try {
    table.resize(static_cast<std::size_t>(tableBytes));
    archive->m_entries.reserve(header.entryCount);
  } catch (const std::bad_alloc&) {
    fail(error, "out of memory reading the entry table of '" + path + "'");
    return nullptr;
  }
  if (!source->readAt(header.tableOffset, table.data(), table.size())) {
    fail(error, "cannot read the entry table of '" + path + "'");
    return nullptr;
  }
  for (std::uint32_t i = 0; i < header.entryCount; ++i) {
    const std::uint8_t* r = table.data() + std::size_t{i} * kPffEntrySize;
    PffEntry e;
    e.flags = readU32(r);
    e.offset = readU32(r + 4);
    e.size = readU32(r + 8);
    e.unused = readU32(r + 12);
    std::memcpy(e.name, r + 16, kPffNameBytes);
    // An entry whose data are not all in the file cannot be read; leaving it
    // out lets the same name in a later archive or on disk be found instead.
    if (std::uint64_t{e.offset} + e.size > fileSize) {
      ++archive->m_skipped;
      continue;
    }
    // Upper case up to the NUL and zeros after it: the names then compare as
    // fixed 20-byte blocks in the order of the strings they hold.
    const std::size_t length = e.nameView().size();
    for (std::size_t k = 0; k < kPffNameBytes; ++k)
      e.name[k] = k < length ? upperAscii(e.name[k]) : '\0';
    archive->m_entries.push_back(e);
  }
  // stable_sort keeps equal names in table order, so lower_bound in lookup finds the first of
  // them.
  std::stable_sort(archive->m_entries.begin(), archive->m_entries.end(),
                   [](const PffEntry& a, const PffEntry& b) {
                     return std::memcmp(a.name, b.name, kPffNameBytes) < 0;
                   });
  // The source is moved in last. Every early return above destroys it instead, which closes a
  // FileSource's descriptor.
  archive->m_source = std::move(source);
  archive->m_path = std::move(path);
  archive->m_header = header;
  return archive;
}

const PffEntry* PffArchive::lookup(std::string_view name) {
  char buffer[kPffLookupLength];
  const std::string_view key = makeKey(name, buffer);
  // No entry name is longer than its 20-byte field.
  if (key.size() > kPffNameBytes) {
    m_lookupFailed = true;
    return nullptr;
  }
  // Zero-padding to the 20-byte block matches how mountFrom normalized the stored names, so memcmp
  // finds equality only for the same string.
  char padded[kPffNameBytes] = {};
  std::memcpy(padded, key.data(), key.size());
  auto it = std::lower_bound(
      m_entries.begin(), m_entries.end(), padded,
      [](const PffEntry& e, const char* k) { return std::memcmp(e.name, k, kPffNameBytes) < 0; });
  if (it == m_entries.end() || std::memcmp(it->name, padded, kPffNameBytes) != 0) {
    m_lookupFailed = true;
    return nullptr;
  }
  // A failed lookup sets only m_lookupFailed and leaves m_lastFound at the earlier hit.
  m_lastFound = &*it;
  m_lookupFailed = false;
  return m_lastFound;
}

std::int64_t PffArchive::readStored(const PffEntry& entry, std::uint64_t position, void* buffer,
                                    std::size_t count) const {
  // Reads are clamped to the entry: position 90 with count 20 on a 100-byte entry reads 10 bytes.
  // At or past the end the result is 0, and -1 means the source read failed.
  if (position >= entry.size) return 0;
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, entry.size - position));
  if (!m_source->readAt(std::uint64_t{entry.offset} + position, buffer, n)) return -1;
  return static_cast<std::int64_t>(n);
}

std::optional<std::vector<std::uint8_t>> PffArchive::load(const PffEntry& entry) const {
  std::vector<std::uint8_t> bytes;
  // When the vector cannot be sized for the entry, nothing is returned.
  if (!platform::sizeForLoad(bytes, entry.size)) return std::nullopt;
  if (!loadInto(entry, bytes)) return std::nullopt;
  return bytes;
}

bool PffArchive::loadInto(const PffEntry& entry, std::span<std::uint8_t> buffer) const {
  // The buffer may be larger than the entry. Only its first entry.size bytes are filled and
  // descrambled.
  if (buffer.size() < entry.size) return false;
  if (!m_source->readAt(entry.offset, buffer.data(), entry.size)) return false;
  if (entry.scrambled()) scrambleEntry(buffer.first(entry.size));
  return true;
}

} // namespace kav::gamedata
