/*
 * Resolves game file names to either a readable loose file or an entry in one of sixteen archive
 * slots. On that result it serves whole-file loads, size queries, listings and one current open
 * file. find is the single lookup behind these. With disk-first on, it tries the search
 * directories and the bare name on disk, then the slots in index order; otherwise archives come
 * first, and disk is used only when no slot is filled. The open-file state is a descriptor, or a
 * slot with a copied entry and a position. It must be cleared before the archive in its slot
 * changes, which setSlot does through close.
 */
#include "gamedata/file_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <new>
#include <unordered_set>

#include "gamedata/bfc1.h"
#include "gamedata/edirlist.h"
#include "gamedata/wildcard.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kav::gamedata {

// Where a name was found: a disk path, or an entry of a mounted archive.
struct FileManager::Found {
  std::string diskPath;
  // For a disk hit slot is -1 and entry is null; for an archive hit diskPath is empty.
  int slot = -1;
  // entry points into the archive held in m_slots[slot], so a Found is usable only until that slot
  // is replaced.
  const PffEntry* entry = nullptr;
};

namespace {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The drive prefix of the game's assets: the first two characters of
// "assets.cd", or empty when that file is missing.
std::string assetRootPrefix() {
  auto path = platform::findFile("assets.cd");
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  char prefix[2] = {};
  in.read(prefix, 2);
  // gcount keeps a file shorter than two bytes from giving stray zero bytes: a one-byte file gives
  // a one-character prefix.
  return std::string(prefix, static_cast<std::size_t>(in.gcount()));
}

// The directory part of a game path, without its last separator.
std::string_view directoryPart(std::string_view path) {
  auto slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

} // namespace

FileManager::FileManager() = default;

FileManager::~FileManager() {
  close();
}

void FileManager::addSearchDirectory(std::string_view path) {
  if (path.empty() || m_searchDirs.size() >= kMaxSearchDirectories) return;
  m_searchDirs.emplace_back(path);
}

void FileManager::clearSearchDirectories() {
  m_searchDirs.clear();
}

std::unique_ptr<PffArchive> FileManager::mount(std::string_view path, std::string* error) {
  auto resolved = platform::findFile(path);
  if (!resolved) {
    if (error) *error = "cannot find '" + std::string(path) + "'";
    return nullptr;
  }
  return PffArchive::mount(*resolved, error);
}

void FileManager::setSlot(int index, std::unique_ptr<PffArchive> archive) {
  if (index < 0 || index >= kMountSlots) return;
  auto& slot = m_slots[static_cast<std::size_t>(index)];
  // The open entry belongs to this slot's archive, so it is closed before that archive is
  // released.
  if (m_openSlot == index) close();
  if (slot) --m_filled;
  slot = std::move(archive);
  // Adjusting m_filled on both sides of the move keeps it equal to the number of non-null slots.
  if (slot) ++m_filled;
}

PffArchive* FileManager::slot(int index) const {
  if (index < 0 || index >= kMountSlots) return nullptr;
  return m_slots[static_cast<std::size_t>(index)].get();
}

void FileManager::unmountAll() {
  if (m_openSlot >= 0) close();
  for (auto& s : m_slots) s.reset();
  m_filled = 0;
}

bool FileManager::mountStartupArchives(std::string_view expansionArchivePath) {
  unmountAll();
  clearSearchDirectories();
  m_diskFirst = true;

  std::array<std::string, 5> names;
  if (!expansionArchivePath.empty()) {
    names[0] = std::string(expansionArchivePath);
    // The search list was just cleared, so the expansion archive's directory becomes the only
    // search directory.
    addSearchDirectory(directoryPart(expansionArchivePath));
  }
  // names[i] goes to slot i, so the startup archives always take slots 1 to 4 and slot 0 stays
  // empty without an expansion path.
  for (std::size_t i = 0; i < kStartupArchives.size(); ++i) names[i + 1] = kStartupArchives[i];

  // "assets.cd" names the drive that holds the game's assets. Without it there
  // is no second place to look: a bare "\NAME" would mean the root of this
  // machine's file system, never the game's.
  const std::string prefix = assetRootPrefix();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    auto archive = mount(names[i]);
    // Example: with prefix P, a kav.pff not found as named is retried as "P\kav.pff".
    if (!archive && !prefix.empty()) archive = mount(prefix + "\\" + names[i]);
    if (archive) setSlot(static_cast<int>(i), std::move(archive));
  }
  return m_filled > 0;
}

std::optional<std::string> FileManager::findOnDisk(std::string_view name) const {
  // The first file that can be opened wins.
  auto readable = [](std::optional<std::string> path) -> std::optional<std::string> {
    // A file that is found but fails access(R_OK) falls through to the next candidate.
    if (path && ::access(path->c_str(), R_OK) == 0) return path;
    return std::nullopt;
  };
  for (const std::string& dir : m_searchDirs) {
    std::string joined = dir + "\\" + std::string(name);
    if (auto path = readable(platform::findFile(joined))) return path;
  }
  return readable(platform::findFile(name));
}

std::optional<FileManager::Found> FileManager::find(std::string_view name) {
  if (name.empty()) return std::nullopt;
  auto searchArchives = [&]() -> std::optional<Found> {
    // Archive entries have no directory part.
    const std::string_view bare = platform::fileNamePart(name);
    for (int i = 0; i < kMountSlots; ++i) {
      PffArchive* archive = m_slots[static_cast<std::size_t>(i)].get();
      if (!archive) continue;
      // The first slot in index order that holds the name wins, so the expansion archive in slot 0
      // hides equal names in slots 1 to 4.
      if (const PffEntry* entry = archive->lookup(bare)) return Found{{}, i, entry};
    }
    return std::nullopt;
  };
  auto searchDisk = [&]() -> std::optional<Found> {
    if (auto path = findOnDisk(name)) return Found{std::move(*path), -1, nullptr};
    return std::nullopt;
  };
  if (m_diskFirst) {
    if (auto f = searchDisk()) return f;
    return searchArchives();
  }
  if (auto f = searchArchives()) return f;
  // In archives-first mode loose files are a fallback only when nothing is mounted; with any slot
  // filled, a name missing from the archives is not found even if it is on disk.
  if (m_filled == 0) return searchDisk();
  return std::nullopt;
}

bool FileManager::exists(std::string_view name) {
  return find(name).has_value();
}

std::int64_t FileManager::size(std::string_view name) {
  auto found = find(name);
  if (!found) return -1;
  if (found->entry) return found->entry->size;
  struct stat st {};
  if (::stat(found->diskPath.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::optional<std::vector<std::uint8_t>> FileManager::load(std::string_view name) {
  auto found = find(name);
  if (!found) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes =
      found->entry ? m_slots[static_cast<std::size_t>(found->slot)]->load(*found->entry)
                   : platform::readWholeFile(found->diskPath);
  // m_lastLoadSize changes only on a successful load.
  if (bytes) m_lastLoadSize = bytes->size();
  return bytes;
}

std::int64_t FileManager::loadInto(std::string_view name, std::span<std::uint8_t> buffer) {
  auto found = find(name);
  if (!found) return -1;
  if (found->entry) {
    const PffEntry& entry = *found->entry;
    // An empty buffer is only a size query: nothing is read and m_lastLoadSize is left alone.
    if (buffer.empty()) return entry.size;
    // A buffer smaller than the entry fails before any byte is written.
    if (buffer.size() < entry.size) return -1;
    if (!m_slots[static_cast<std::size_t>(found->slot)]->loadInto(entry, buffer)) return -1;
    m_lastLoadSize = entry.size;
    return entry.size;
  }
  int fd = ::open(found->diskPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  std::int64_t result = -1;
  if (::fstat(fd, &st) == 0) {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (buffer.empty()) {
      result = static_cast<std::int64_t>(size);
    } else if (buffer.size() >= size) {
      std::uint64_t done = 0;
      while (done < size) {
        ssize_t n = ::read(fd, buffer.data() + done, size - done);
        // read may return fewer bytes than asked, so it loops; EINTR retries, while 0 or an error
        // leaves done short and the result stays -1.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::uint64_t>(n);
      }
      if (done == size) {
        result = static_cast<std::int64_t>(size);
        m_lastLoadSize = size;
      }
    }
  }
  ::close(fd);
  return result;
}

std::optional<std::vector<std::string>> FileManager::list(std::string_view pattern) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  try {
    auto add = [&](std::string_view name) {
      // Names are checked for duplicates after lowering, so "Map.TRN" on disk and "map.trn" in an
      // archive appear once, where the first was seen.
      std::string lower = lowerAscii(name);
      if (seen.insert(lower).second) names.push_back(std::move(lower));
    };
    // edirList sorts without regard to case; when it finds nothing the disk part is skipped.
    if (auto disk = edirList(pattern, kEdirSortNoCase))
      for (const EDIRLIST_ENTRY& e : disk->entries) add(e.name);
    // Archive entries have no directory, so only the pattern's name part is matched against them.
    const std::string_view bare = platform::fileNamePart(pattern);
    for (int i = 0; i < kMountSlots; ++i) {
      const PffArchive* archive = m_slots[static_cast<std::size_t>(i)].get();
      if (!archive) continue;
      for (const PffEntry& entry : archive->entries())
        if (wildcardMatch(bare, entry.nameView())) add(entry.nameView());
    }
  } catch (const std::bad_alloc&) {
    // An allocation failure anywhere while collecting names gives nothing, not a partial list.
    return std::nullopt;
  }
  if (names.empty()) return std::nullopt;
  return names;
}

int FileManager::open(std::string_view name) {
  // The previous file is closed even when the new name is not found.
  close();
  auto found = find(name);
  if (!found) return -1;
  if (found->entry) {
    m_openSlot = found->slot;
    m_openEntry = *found->entry;
    m_openPosition = 0;
    // Archive handles are 1 + slot (1 to 16) and disk handles are 0, so the value shows where the
    // file came from.
    return 1 + found->slot;
  }
  m_openFd = ::open(found->diskPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_openFd < 0) return -1;
  return 0;
}

std::int64_t FileManager::read(void* buffer, std::size_t bytes) {
  if (m_openFd >= 0) {
    for (;;) {
      ssize_t n = ::read(m_openFd, buffer, bytes);
      if (n < 0 && errno == EINTR) continue;
      // A disk read passes straight to read and retries only on EINTR; a short count is returned
      // as it is.
      return n;
    }
  }
  if (m_openSlot < 0) return -1;
  std::int64_t n = m_slots[static_cast<std::size_t>(m_openSlot)]->readStored(
      m_openEntry, m_openPosition, buffer, bytes);
  // The position is passed to readStored and advanced here, and only by positive counts.
  if (n > 0) m_openPosition += static_cast<std::uint64_t>(n);
  return n;
}

int FileManager::seek(std::int64_t offset, int origin) {
  if (m_openFd >= 0) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The origin indexes kWhence, so anything outside 0 to 2 is rejected before the lookup.
    if (origin < 0 || origin > 2) return -1;
    return ::lseek(m_openFd, static_cast<off_t>(offset), kWhence[origin]) < 0 ? -1 : 0;
  }
  if (m_openSlot < 0) return -1;
  std::int64_t base = 0;
  switch (origin) {
  case kSeekSet: base = 0; break;
  case kSeekCurrent: base = static_cast<std::int64_t>(m_openPosition); break;
  case kSeekEnd: base = m_openEntry.size; break;
  default: return -1;
  }
  // Both terms are far from the limits of 64 bits: an entry is at most 4 GiB.
  if (offset < -(std::int64_t{1} << 40) || offset > (std::int64_t{1} << 40)) return -1;
  const std::int64_t target = base + offset;
  // Example: in a 100-byte entry at position 40, seek(70, kSeekCurrent) targets 110 and fails,
  // leaving position 40; seek(0, kSeekEnd) moves to 100.
  if (target < 0 || target > static_cast<std::int64_t>(m_openEntry.size)) return -1;
  m_openPosition = static_cast<std::uint64_t>(target);
  return 0;
}

std::int64_t FileManager::tell() const {
  // For a disk file the position comes from lseek, which gives -1 on failure.
  if (m_openFd >= 0) return ::lseek(m_openFd, 0, SEEK_CUR);
  if (m_openSlot >= 0) return static_cast<std::int64_t>(m_openPosition);
  return -1;
}

void FileManager::close() {
  if (m_openFd >= 0) ::close(m_openFd);
  m_openFd = -1;
  // Clearing the slot is all an archived open needs; the archive itself stays mounted.
  m_openSlot = -1;
  m_openPosition = 0;
}

bool FileManager::isOpen() const {
  return m_openFd >= 0 || m_openSlot >= 0;
}

FileManager& fileManager() {
  // The function-local static is built on first use, and its destructor closes any open file at
  // exit.
  static FileManager manager;
  return manager;
}

bool mountStartupArchives(std::string_view expansionArchivePath) {
  return fileManager().mountStartupArchives(expansionArchivePath);
}

void unmountAll() {
  fileManager().unmountAll();
}

bool fileExists(std::string_view name) {
  return fileManager().exists(name);
}

std::optional<std::vector<std::uint8_t>> loadFile(std::string_view name) {
  return fileManager().load(name);
}

std::optional<std::vector<std::uint8_t>> loadFileUnwrapped(std::string_view name) {
  auto bytes = fileManager().load(name);
  if (!bytes) return std::nullopt;
  // The BFC1 block is examined only after load, so a scrambled archive entry is already
  // descrambled by then.
  return unwrapBfc1(std::move(*bytes));
}

} // namespace kav::gamedata
