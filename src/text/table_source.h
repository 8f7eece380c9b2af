#pragma once
// The readable source of a text table, which translators edit, and the writer
// that turns it into the table file that the editor loads (textbin.h).
//
// Source format (UTF-8 or any 8-bit text; a leading UTF-8 byte order mark is
// skipped; LF or CR LF line ends):
//
//   # A line starting with "#" or ";" is a comment; blank lines are ignored.
//   [Dialog Message]
//   EXIT = "Exit"
//   LIKETOSAVE-S = "Save the changes to %s?"
//   ABOUT_HELP = "A first line,\n"
//                "and a second one."   # a line holding only a quoted text
//                                      # continues the text above it
//   "ODD = KEY" = "keys and section names may be quoted, [\"Name\"]"
//
// A key is everything before the first "=", blanks around it dropped. Texts
// take the escapes \\ \" \n \r \t and \xHH (HH two hex digits, not 00). A
// section that appears again continues the earlier one; a key defined twice in
// one section (in any letter case) is an error, since only the first could
// ever be found.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::text {

class TextTable;

struct TableSource {
  struct Entry {
    std::string key;
    std::string text;
    int line = 0; // source line, 0 when not read from a source
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    int line = 0;
  };
  std::vector<Section> sections;

  // Without regard to case, like the table lookups.
  const Section* findSection(std::string_view name) const;
  const Entry* find(std::string_view section, std::string_view key) const;
  std::size_t entryCount() const;
};

// Reads a source text; nothing with "line N: ..." in `error` when it is malformed.
std::optional<TableSource> parseTableSource(std::string_view text, std::string* error = nullptr);

// Prints a table in the source format (what parseTableSource reads back).
std::string printTableSource(const TableSource& source);

// The table file of `source`: entries in section order, the unused header words
// and entry bytes zero. Nothing when a name or text holds a NUL byte or the
// table would not fit the format's 32-bit offsets.
std::optional<std::vector<std::uint8_t>> writeTable(const TableSource& source,
                                                    std::string* error = nullptr);

// Everything a loaded table holds, as a source. Keys whose entry index reaches
// the entry count have no text; their names go to `keysWithoutEntry` as
// "Section/KEY" when it is given.
TableSource tableContents(const TextTable& table,
                          std::vector<std::string>* keysWithoutEntry = nullptr);

} // namespace kav::text
