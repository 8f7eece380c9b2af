/*
 * Builds a sorted directory listing. The pattern is split at its last slash or backslash into a
 * directory, which platform::findDirectory resolves, and a name pattern that each readdir entry is
 * matched against. Each matching entry is described with statx (size, local times, attribute
 * bits). It is then put in place by binary search, so the vector stays sorted as it grows and
 * needs no final sort.
 */
#include "gamedata/edirlist.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "gamedata/wildcard.h"
#include "platform/files.h"

namespace kav::gamedata {
namespace {

EdirTime calendar(std::time_t t) {
  std::tm tm{};
  // localtime_r converts in the process's time zone; the return undoes struct tm's year-since-1900
  // and zero-based month.
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::uint8_t attributesOf(std::string_view name, const struct statx& st) {
  std::uint8_t a = 0;
  // Any entry that is neither a directory nor a regular file is marked as system.
  if (S_ISDIR(st.stx_mode))
    a |= kEdirDirectory;
  else if (!S_ISREG(st.stx_mode))
    a |= kEdirSystem;
  // Names starting with a dot count as hidden, except "..", which is listed only with
  // kEdirKeepParent.
  if (!name.empty() && name[0] == '.' && name != "..") a |= kEdirHidden;
  if ((st.stx_mode & S_IWUSR) == 0) a |= kEdirReadOnly;
  if (st.stx_attributes & STATX_ATTR_COMPRESSED) a |= kEdirCompressed;
  // kEdirNormal is set only when no other bit is: for example, a writable regular file whose name
  // has no leading dot.
  if (a == 0) a = kEdirNormal;
  return a;
}

} // namespace

std::optional<EDIRLIST> edirList(std::string_view pattern, unsigned flags) {
  const auto slash = pattern.find_last_of("\\/");
  const std::string_view dirPart =
      slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash);
  const std::string_view namePattern =
      slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
  // A pattern ending in a separator, such as "maps\", has an empty name part and lists nothing.
  if (namePattern.empty()) return std::nullopt;

  auto dir = platform::findDirectory(dirPart);
  if (!dir) return std::nullopt;
  DIR* d = ::opendir(dir->c_str());
  if (!d) return std::nullopt;

  const bool noCase = (flags & kEdirSortNoCase) != 0;
  auto less = [noCase](const std::string& a, const std::string& b) {
    return noCase ? platform::compareNoCase(a, b) < 0 : a < b;
  };

  EDIRLIST list;
  const int dirFd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (name == ".") continue;
    if (name == ".." && (flags & kEdirKeepParent) == 0) continue;
    if (!directoryPatternMatch(namePattern, name)) continue;

    struct statx st {};
    if (::statx(dirFd, e->d_name, 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
      continue; // vanished while listing
    EDIRLIST_ENTRY entry;
    // The prefix is the pattern's directory as written, joined with a backslash, not the resolved
    // path on disk.
    entry.name = (flags & kEdirWithDirectory) && !dirPart.empty()
                     ? std::string(dirPart) + "\\" + std::string(name)
                     : std::string(name);
    // Sizes of 4 GiB or more keep only their low 32 bits.
    entry.size = static_cast<std::uint32_t>(st.stx_size);
    entry.written = calendar(st.stx_mtime.tv_sec);
    entry.accessed = calendar(st.stx_atime.tv_sec);
    // Without a birth time from the file system, the creation time repeats the last write time.
    entry.created = (st.stx_mask & STATX_BTIME) ? calendar(st.stx_btime.tv_sec) : entry.written;
    entry.attributes = attributesOf(name, st);

    // Before the first equal name, so that the listing order is stable.
    auto at = std::lower_bound(
        list.entries.begin(), list.entries.end(), entry,
        [&](const EDIRLIST_ENTRY& a, const EDIRLIST_ENTRY& b) { return less(a.name, b.name); });
    list.entries.insert(at, std::move(entry));
  }
  ::closedir(d);
  // An empty listing returns nothing, the same as a missing directory.
  if (list.entries.empty()) return std::nullopt;
  return list;
}

} // namespace kav::gamedata
