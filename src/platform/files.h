#pragma once
// Files as the game names them. Game data and command lines write paths with
// backslashes and in any case, and a game directory copied from a
// case-insensitive disk keeps whatever case its files had; these helpers find
// such a path on this machine.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::platform {

// The path on this machine of the existing regular file that `gamePath` names:
// backslashes become slashes, and every component that does not exist as
// written is matched without regard to case. Nothing when there is no such file.
std::optional<std::string> findFile(std::string_view gamePath);

// The same for a directory ("" and "." are the working directory).
std::optional<std::string> findDirectory(std::string_view gamePath);

// True when the two names are equal without regard to ASCII case.
bool equalsNoCase(std::string_view a, std::string_view b);
// Byte order after ASCII lower-casing: <0, 0 or >0.
int compareNoCase(std::string_view a, std::string_view b);

// Sizes `bytes` to `size` bytes for a whole file about to be read into it;
// false when memory for it cannot be had. Large buffers ask the system for huge
// pages first: filling fresh memory a small page at a time costs far more than
// reading the file itself.
bool sizeForLoad(std::vector<std::uint8_t>& bytes, std::size_t size);

// Reads a whole file; nothing when it cannot be opened or read, or when memory
// for it cannot be had.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);

// A file written through a temporary file beside its target that replaces the
// target only on commit: until then (and whenever a write, the flush to disk,
// the close or the rename fails) the target is untouched, and the temporary
// file is removed when the object goes away uncommitted. The temporary file
// gets a name no other file has; the replacement keeps the target's
// permissions.
//
// The target is the file the path names: a symbolic link is followed, and the
// link stays a link. An existing target that may not be written (its write
// bits clear, or this process may not write it) is refused, whatever the folder
// allows. When no file can be made beside the target (a folder the user may not
// write into, or a name too long for the suffix) but the target itself may be
// written, it is written in place on commit (create or truncate, then write):
// nothing changes before the commit, but a failure during it can leave the file
// damaged, as any plain write would.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Prepares the write of `path`; false with `error` filled when the target is
  // read-only or not a file, or when it cannot be written at all.
  bool open(const std::string& path, std::string* error = nullptr);
  // Appends bytes; false once any write has failed (commit then fails too).
  bool write(std::span<const std::uint8_t> bytes);
  // Flushes every byte to disk, closes and renames over the target (or writes
  // it in place). False with `error` filled when anything failed.
  bool commit(std::string* error = nullptr);
  // Gives up: closes and removes the temporary file.
  void discard();
  bool isOpen() const { return m_fd >= 0; }
  // True when the target is written in place (no file could be made beside it).
  bool inPlace() const { return m_inPlace; }

 private:
  int m_fd = -1;
  int m_errno = 0;
  bool m_failed = false;
  bool m_inPlace = false;
  bool m_createdInPlace = false;        // the in-place target did not exist before
  std::string m_path;                   // the file written (a link's target)
  std::string m_temp;                   // the temporary file, when there is one
  std::vector<std::uint8_t> m_pending;  // in place: the bytes, written on commit
};

// Writes a whole file through AtomicFile: a failed write never leaves a
// half-written file behind (except in place, see there), and the target keeps
// its permissions. False with `error` filled when it fails; a read-only target
// is refused.
bool writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);

// True when `path` is an existing file that may not be written: its write
// permission bits are all clear (the file was marked read-only), or this
// process may not write it.
bool isReadOnlyFile(const std::string& path);

} // namespace kav::platform
