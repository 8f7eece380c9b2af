#pragma once
// EDIRLIST: the sorted listing of the disk entries that match a pattern, as the
// merged file listing and the file prompts use it. Patterns follow the
// directory rules ("*" and "?", "*.*" for everything) and may carry a
// directory in front ("maps\*.trn"); names are compared without regard to case,
// so a game directory copied from a case-insensitive disk lists the same.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::gamedata {

// Flags of edirList.
inline constexpr unsigned kEdirWithDirectory = 0x100; // name = pattern's directory + "\" + name
inline constexpr unsigned kEdirKeepParent = 0x200;    // keep ".." ("." is always left out)
inline constexpr unsigned kEdirSortNoCase = 0x400;    // sort without regard to case

// Attribute bits of an entry.
inline constexpr std::uint8_t kEdirArchive = 0x01;
inline constexpr std::uint8_t kEdirCompressed = 0x02;
inline constexpr std::uint8_t kEdirDirectory = 0x04;
inline constexpr std::uint8_t kEdirHidden = 0x08;
inline constexpr std::uint8_t kEdirNormal = 0x10;
inline constexpr std::uint8_t kEdirReadOnly = 0x20;
inline constexpr std::uint8_t kEdirSystem = 0x40;
inline constexpr std::uint8_t kEdirTemporary = 0x80;

// A time converted to calendar date and local time of day.
struct EdirTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

struct EDIRLIST_ENTRY {
  std::string name;
  std::uint32_t size = 0; // low 32 bits
  EdirTime created;       // the birth time where the file system keeps one, else the last write
  EdirTime accessed;
  EdirTime written;
  std::uint8_t attributes = 0;
};

// The entries in ascending order (byte order, or without regard to case with
// kEdirSortNoCase); a name equal to one already listed goes before it.
struct EDIRLIST {
  std::vector<EDIRLIST_ENTRY> entries;
  std::size_t count() const { return entries.size(); }
};

// The entries matching `pattern`, or nothing when none does (or the directory
// does not exist).
std::optional<EDIRLIST> edirList(std::string_view pattern, unsigned flags);

} // namespace kav::gamedata
