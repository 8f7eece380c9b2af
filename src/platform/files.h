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
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for `path`; false with `error` filled when it
  // cannot be created (the folder is missing or may not be written).
  bool open(const std::string& path, std::string* error = nullptr);
  // Appends bytes; false once any write has failed (commit then fails too).
  bool write(std::span<const std::uint8_t> bytes);
  // Flushes every byte to disk, closes and renames over the target. False with
  // `error` filled when anything failed; the target is then untouched.
  bool commit(std::string* error = nullptr);
  // Gives up: closes and removes the temporary file.
  void discard();
  bool isOpen() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
  int m_errno = 0;
  bool m_failed = false;
  std::string m_path;
  std::string m_temp;
};

// Writes a file through a temporary file beside it that is renamed over the
// target, so that a failed write never leaves a half-written file behind: the
// temporary file gets a name no other file has, every write, the flush to disk
// and the close are checked, and only then does it replace the target (which
// keeps its permissions). On failure the target is untouched and the temporary
// file removed. False with `error` filled when it fails.
bool writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);

// True when `path` is an existing file that may not be written: its write
// permission bits are all clear (the file was marked read-only), or this
// process may not write it.
bool isReadOnlyFile(const std::string& path);

} // namespace kav::platform
