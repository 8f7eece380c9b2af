#pragma once
// Text tables and the display-text lookup: every caption, label and message of
// the editor is looked up by section and key.
//
// A table file (all integers u32 little-endian):
//   0   not used          4  offset of the section directory
//   8   not used         12  N, the number of text entries
//   16  N entries of 16 bytes; bytes 0-3 of entry i: offset of its text,
//       counted from the text data at 16 + 16·N (bytes 4-15 not used)
//   directory: count S; S pairs (offset of the section's key names, counted
//       from the first byte after S; key count K); then S NUL-terminated
//       section names. A section's key names are K NUL-terminated names in a
//       row; keys take entries in directory order (section 0 the first K0).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/format.h"

namespace kav::text {

// A loaded table: the whole file in one block, checked once when it is loaded
// so that no lookup can read outside it. Read-only afterwards.
class TextTable {
 public:
  struct Section {
    std::string_view name;
    std::uint64_t firstEntry = 0; // keys of the sections before this one
    std::vector<std::string_view> keys;
  };

  // Checks and indexes a table file; nothing when it is damaged (offsets or
  // counts outside the file, a string without its NUL), with the reason in
  // `error` when given.
  static std::unique_ptr<TextTable> parse(std::vector<std::uint8_t> bytes,
                                          std::string* error = nullptr);

  // The text of entry `index`, or nullptr for an index that reaches N.
  const char* entryText(std::uint64_t index) const;
  std::uint64_t entryCount() const { return m_texts.size(); }
  const std::vector<Section>& sections() const { return m_sections; }

  // Find entry: the first section named `section` and in it the first key
  // named `key` (both without regard to case) give the entry index; its text,
  // or nullptr when there is no such section or key, the index reaches N or
  // the text is empty.
  const char* find(std::string_view section, std::string_view key) const;

 private:
  TextTable() = default;

  std::vector<std::uint8_t> m_bytes;
  std::vector<const char*> m_texts;
  std::vector<Section> m_sections;
};

struct TextTableDeleter {
  void operator()(TextTable* table) const;
};
using TextTablePtr = std::unique_ptr<TextTable, TextTableDeleter>;

// Loads a table through the file manager; nothing when it is missing or damaged.
TextTablePtr loadTable(std::string_view name);

// Find entry on any table: the entry's text (never empty), or nullptr when the
// table is null, has no such entry, or the entry's text is empty.
const char* findEntry(const TextTable* table, std::string_view section, std::string_view key);

// Makes a loaded table the one that displayText reads (nothing: every lookup fails).
void setEditorTable(const TextTable* table);
const TextTable* editorTable();

// The text of (section, key) in the editor table, or the failure text
// "Bad Strforge String (KEY)" held in one shared 128-byte buffer that the next
// lookup overwrites: use the result at once or copy it. Never empty, never null.
// ("Dialog Message", "KAV_TITLE") and ("Dialog Message", "KAV_TITLE_PLUS_FNAME")
// are the fixed window-title formats and need no table.
const char* displayText(std::string_view section, std::string_view key);

// True for the two title formats that displayText answers without a table.
bool answeredWithoutTable(std::string_view section, std::string_view key);

// displayText used as a format and filled with `args`; a format whose conversions
// do not match the arguments (count or kind) is treated like a missing key.
std::string displayFormat(std::string_view section, std::string_view key,
                          std::initializer_list<FormatArg> args);
// The same for arguments gathered at run time (tables of codes).
std::string displayFormatWith(std::string_view section, std::string_view key,
                              std::span<const FormatArg> args);

// Lists of open length in a mission text table: keys formed from a format and a
// running number from 0, read up to the first key that is missing.
struct NumberedKeys {
  std::string_view section;
  std::string_view keyFormat; // takes one integer
};
inline constexpr NumberedKeys kWinConditions{"WinConditions", "STRWINCOND%.3d"};
inline constexpr NumberedKeys kLoseConditions{"LoseConditions", "STRLOSECOND%.3d"};
inline constexpr NumberedKeys kWaypointNames{"WPNames", "STRWPNAME%0.3i"};

// The key of number `n` of a list ("STRWINCOND004").
std::string numberedKey(const NumberedKeys& list, int n);
// The texts of keys 0, 1, 2, ... up to the first gap (nothing for a null table).
std::vector<std::string> numberedTexts(const TextTable* table, const NumberedKeys& list);

// The name of the mission table that comes with every game.
inline constexpr std::string_view kDefaultMissionTable = "kavmssn.bin";

// A mission's own text table: the mission path with the extension BIN, else
// the default mission table; nothing when neither loads.
TextTablePtr loadMissionTable(std::string_view missionPath);
// The default mission table (kavmssn.bin) that a page gets when it is reset.
TextTablePtr loadDefaultMissionTable();

} // namespace kav::text
