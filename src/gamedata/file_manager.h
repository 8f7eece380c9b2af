#pragma once
// The file manager over loose files and the mounted game archives: every game
// file is asked for by name and found here. Names are game names (backslashes
// and any case work); a name may carry a relative directory, which only matters
// on disk (archive entries have none). With disk-first on, as always in the
// editor, loose files are searched before the archives:
//   1. each search directory in order ("DIR\NAME"), then the name as given;
//   2. the filled mount slots 0 to 15: the expansion archive (slot 0) before
//      language.pff, localres.pff, resource.pff and kav.pff.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/pff.h"

namespace kav::gamedata {

inline constexpr int kMountSlots = 16;
inline constexpr std::size_t kMaxSearchDirectories = 16;

// Seek origins of FileManager::seek.
inline constexpr int kSeekSet = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

// The archive names of start-up mounting, slots 1 to 4 (slot 0 holds the
// expansion archive when one is named).
inline constexpr std::array<const char*, 4> kStartupArchives = {"language.pff", "localres.pff",
                                                                "resource.pff", "kav.pff"};

class FileManager {
 public:
  FileManager();
  ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // --- search directories (game paths, in the order added) ---
  // Ignored when the path is empty or 16 are set already.
  void addSearchDirectory(std::string_view path);
  void clearSearchDirectories();
  const std::vector<std::string>& searchDirectories() const { return m_searchDirs; }

  // --- mount table ---
  // Mounts an archive (a game path, found without regard to case); nothing
  // when it cannot be mounted, with the reason in `error`.
  static std::unique_ptr<PffArchive> mount(std::string_view path, std::string* error = nullptr);
  // Puts an archive into a slot (0..15), replacing (and unmounting) what was
  // there; out-of-range indexes are ignored (and the archive unmounted).
  void setSlot(int index, std::unique_ptr<PffArchive> archive);
  PffArchive* slot(int index) const;
  int filledSlots() const { return m_filled; }
  // Unmounts every slot and clears the table.
  void unmountAll();

  // Loose files first (on from start-up), or archives first.
  void setDiskFirst(bool on) { m_diskFirst = on; }
  bool diskFirst() const { return m_diskFirst; }

  // Start-up mounting: clears the table and the search directories, switches
  // disk-first on, mounts the expansion archive (when a path is given; its
  // directory becomes the only search directory) into slot 0 and the four game
  // archives into slots 1-4, each as named or else under the drive prefix of
  // "assets.cd". False when no archive at all was mounted.
  bool mountStartupArchives(std::string_view expansionArchivePath);

  // --- lookups (do not disturb the current open file) ---
  bool exists(std::string_view name);
  // The path on this machine of the loose file the search finds for `name`
  // (search directories first, then the name as given); nothing when it is
  // only in an archive or nowhere. For files that must be used where they lie,
  // such as programs to start.
  std::optional<std::string> diskPath(std::string_view name) const { return findOnDisk(name); }
  // Size in bytes, or -1 when not found.
  std::int64_t size(std::string_view name);
  // The whole file, descrambled when it is a scrambled archive entry (BFC1
  // blocks are left as they are: see unwrapBfc1). Nothing when not found or
  // not readable.
  std::optional<std::vector<std::uint8_t>> load(std::string_view name);
  // The size of the last successful load.
  std::uint64_t lastLoadSize() const { return m_lastLoadSize; }
  // Reads the whole file into `buffer` and returns its size. With an empty
  // buffer only the size is returned. -1 when not found, not readable, or when
  // the buffer is too small for the file (nothing is written then).
  std::int64_t loadInto(std::string_view name, std::span<std::uint8_t> buffer);
  // The unique lower-case names matching a wildcard pattern, from disk (in
  // case-insensitive order) and then from every archive (in table order);
  // nothing when no name matches.
  std::optional<std::vector<std::string>> list(std::string_view pattern);

  // --- the one current open file ---
  // Opens a file as the current open file (closing the previous one); a
  // non-negative handle, or -1 when it is found nowhere. An archived entry is
  // positioned at its first byte.
  int open(std::string_view name);
  // Reads from the current open file; the bytes read (stored bytes: archive
  // entries are not descrambled, and reads stop at the entry's end), 0 at the
  // end, -1 when no file is open or the read fails.
  std::int64_t read(void* buffer, std::size_t bytes);
  // Moves the position (origin kSeekSet, kSeekCurrent or kSeekEnd). 0, or -1
  // when no file is open, the origin is unknown or the position would fall
  // before the start (or, in an archived entry, past its end).
  int seek(std::int64_t offset, int origin);
  // The current position, or -1 when no file is open.
  std::int64_t tell() const;
  // Closes the current open file (an archive stays open).
  void close();
  bool isOpen() const;

 private:
  struct Found;
  std::optional<Found> find(std::string_view name);
  std::optional<std::string> findOnDisk(std::string_view name) const;

  std::vector<std::string> m_searchDirs;
  std::array<std::unique_ptr<PffArchive>, kMountSlots> m_slots;
  int m_filled = 0;
  bool m_diskFirst = true;
  std::uint64_t m_lastLoadSize = 0;

  // The current open file: a disk descriptor, or an archive slot with the
  // entry that was opened (kept apart from the archive's last-found entry,
  // which other lookups replace).
  int m_openFd = -1;
  int m_openSlot = -1;
  PffEntry m_openEntry;
  std::uint64_t m_openPosition = 0;
};

// The program's one file manager.
FileManager& fileManager();

// --- the façade every reader uses, over fileManager() ---

// Resets the file manager and mounts the start-up archives (the expansion
// archive given by its path, when not empty). False when no archive was found.
bool mountStartupArchives(std::string_view expansionArchivePath);

// Unmounts and clears every archive slot.
void unmountAll();

// True when the file exists on disk or in a mounted archive.
bool fileExists(std::string_view name);

// The whole file as `load` gives it: descrambled, BFC1 blocks left as stored.
// Nothing when it is not found.
std::optional<std::vector<std::uint8_t>> loadFile(std::string_view name);

// loadFile, then a BFC1 block unwrapped (other files come back unchanged).
// Nothing when not found or when the block is damaged.
std::optional<std::vector<std::uint8_t>> loadFileUnwrapped(std::string_view name);

} // namespace kav::gamedata
