#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/paths.h"

namespace kav::platform {
namespace {

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool statPath(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case; the
// smallest in byte order when several do, so that the answer never depends on
// the directory's enumeration order.
std::optional<std::string> matchInDirectory(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (!equalsNoCase(entry, name)) continue;
    if (!best || entry < *best) best = std::string(entry);
  }
  ::closedir(d);
  return best;
}

// Resolves `gamePath` one component at a time; `wantDirectory` selects what
// the last component must be.
std::optional<std::string> resolve(std::string_view gamePath, bool wantDirectory) {
  std::string path = toNativeSeparators(gamePath);
  if (path.empty()) path = ".";
  struct stat st {};
  auto fits = [&](const std::string& p) {
    return statPath(p, st) && (wantDirectory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
  };
  if (fits(path)) return path;

  // Walk the components, keeping those that exist as written.
  std::string done;
  std::size_t pos = 0;
  if (path[0] == '/') {
    done = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string_view part(path.data() + pos, slash - pos);
    const bool last = slash == path.size();
    pos = slash + 1;
    if (part.empty() || part == ".") {
      if (last) break;
      continue;
    }
    std::string candidate = done;
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    candidate += part;
    if (part != ".." && !statPath(candidate, st)) {
      auto match = matchInDirectory(done, part);
      if (!match) return std::nullopt;
      candidate = done;
      if (!candidate.empty() && candidate.back() != '/') candidate += '/';
      candidate += *match;
    }
    done = std::move(candidate);
    if (last) break;
  }
  if (done.empty()) done = ".";
  if (fits(done)) return done;
  return std::nullopt;
}

// The directory part of a path ("." for a bare name).
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

int compareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(lowerAscii(a[i]));
    auto cb = static_cast<unsigned char>(lowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<std::string> findFile(std::string_view gamePath) {
  if (gamePath.empty()) return std::nullopt;
  return resolve(gamePath, false);
}

std::optional<std::string> findDirectory(std::string_view gamePath) {
  return resolve(gamePath, true);
}

bool sizeForLoad(std::vector<std::uint8_t>& bytes, std::size_t size) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  try {
    if (size >= 2 * kHugePage && bytes.capacity() < size) {
      std::vector<std::uint8_t>().swap(bytes);
      bytes.reserve(size);
      // Only the whole huge pages inside the block; the advice is a hint and
      // its failure changes nothing.
      const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
      const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
      const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
      if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> result;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::vector<std::uint8_t> bytes;
    if (!sizeForLoad(bytes, static_cast<std::size_t>(st.st_size))) {
      ::close(fd);
      return std::nullopt;
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0; // the file shrank while being read: keep what is there
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (ok) {
      bytes.resize(done);
      result = std::move(bytes);
    }
  }
  ::close(fd);
  return result;
}

namespace {

std::string withReason(const std::string& what, int code) {
  return what + ": " + std::strerror(code);
}

// Writes every byte (a write may take fewer); false with errno set on failure.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

AtomicFile::~AtomicFile() {
  discard();
}

namespace {

// The file that `path` stands for: a symbolic link is followed to the file it
// names (which need not exist yet), so that the write replaces that file and
// the link stays a link. Nothing for a loop of links.
std::optional<std::string> followLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return current;
    target.resize(static_cast<std::size_t>(n));
    if (!target.empty() && target[0] != '/') {
      // A relative link is relative to the folder that holds it.
      const std::size_t slash = current.rfind('/');
      if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
    }
    current = std::move(target);
  }
  return std::nullopt;
}

// Reasons for which no temporary file can be made beside a target that may
// still be written in place: a folder the user may not write into, or a name
// with the temporary suffix that is too long for the file system.
bool writableInPlaceOnly(int code) {
  return code == EACCES || code == EPERM || code == ENAMETOOLONG;
}

} // namespace

bool AtomicFile::open(const std::string& path, std::string* error) {
  discard();
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::optional<std::string> resolved = followLinks(path);
  if (!resolved) return refuse(withReason("cannot write '" + path + "'", ELOOP));
  const std::string& target = *resolved;

  // An existing file that may not be written is never replaced behind the
  // user's back (renaming over it would succeed wherever the folder may be
  // written).
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return refuse("'" + path + "' is not a file");
  if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
    return refuse("'" + path + "' is read-only");

  // A name beside the target that no file has: never truncate someone else's.
  static unsigned counter = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int code = errno;
    if (!writableInPlaceOnly(code))
      return refuse(withReason("cannot create a file beside '" + path + "'", code));
    // No file can be made beside it: write the target itself, as a plain
    // create-or-truncate would. The bytes are kept until the commit, so that
    // nothing is changed before then.
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return refuse(withReason("cannot write '" + path + "'", errno));
    m_inPlace = true;
    m_createdInPlace = !exists;
    temp.clear();
  } else if (exists) {
    // The replacement keeps the permissions of the file it replaces.
    ::fchmod(fd, st.st_mode & 07777);
  }
  m_fd = fd;
  m_path = target;
  m_temp = std::move(temp);
  m_failed = false;
  return true;
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
  if (m_fd < 0 || m_failed) return false;
  if (m_inPlace) {
    try {
      m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
      m_errno = ENOMEM;
      m_failed = true;
      return false;
    }
    return true;
  }
  if (!writeAll(m_fd, bytes)) {
    m_errno = errno;
    m_failed = true;
    return false;
  }
  return true;
}

bool AtomicFile::commit(std::string* error) {
  auto abandon = [&](const std::string& what, int code) {
    discard();
    if (error) *error = withReason(what, code);
    return false;
  };
  if (m_fd < 0) return abandon("cannot write '" + m_path + "'", EBADF);
  if (m_failed) return abandon("cannot write '" + m_path + "'", m_errno);
  if (m_inPlace) {
    // From here on the old contents go: the write can no longer be undone.
    const int fd = m_fd;
    m_fd = -1;
    m_createdInPlace = false;
    const bool written = ::ftruncate(fd, 0) == 0 && writeAll(fd, m_pending) && ::fsync(fd) == 0;
    const int code = errno;
    std::vector<std::uint8_t>().swap(m_pending);
    m_inPlace = false;
    if (::close(fd) != 0 && written) return abandon("cannot write '" + m_path + "'", errno);
    if (!written) return abandon("cannot write '" + m_path + "'", code);
    return true;
  }
  // Every byte must be on disk before the old file goes.
  if (::fsync(m_fd) != 0) return abandon("cannot write '" + m_path + "'", errno);
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) return abandon("cannot write '" + m_path + "'", errno);
  if (::rename(m_temp.c_str(), m_path.c_str()) != 0)
    return abandon("cannot replace '" + m_path + "'", errno);
  m_temp.clear();
  // Make the rename itself durable; a failure here leaves a complete file.
  std::string dir(parentOf(m_path));
  if (int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

void AtomicFile::discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
  // A target that only this write created goes again; an existing one was not
  // touched before the commit.
  if (m_createdInPlace) ::unlink(m_path.c_str());
  m_temp.clear();
  m_failed = false;
  m_inPlace = false;
  m_createdInPlace = false;
  std::vector<std::uint8_t>().swap(m_pending);
}

bool writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error) {
  AtomicFile file;
  if (!file.open(path, error)) return false;
  file.write(bytes);
  return file.commit(error);
}

bool isReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

} // namespace kav::platform
