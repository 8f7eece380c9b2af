#pragma once
// Text tables and the display-text lookup: every caption, label and message of
// the editor is looked up by section and key.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "text/format.h"

namespace kav::text {

class TextTable;

struct TextTableDeleter {
  void operator()(TextTable* table) const;
};
using TextTablePtr = std::unique_ptr<TextTable, TextTableDeleter>;

// Loads a table through the file manager; nothing when it cannot be loaded.
TextTablePtr loadTable(std::string_view name);

// Makes a loaded table the one that displayText reads (nothing: every lookup fails).
void setEditorTable(const TextTable* table);

// The text of (section, key) in the editor table, or the failure text
// "Bad Strforge String (KEY)" held in one shared buffer that the next failure
// overwrites. Never empty, never null.
const char* displayText(std::string_view section, std::string_view key);

// displayText used as a format and filled with `args`; a format whose conversions
// do not match the arguments is treated like a missing key.
std::string displayFormat(std::string_view section, std::string_view key,
                          std::initializer_list<FormatArg> args);

} // namespace kav::text
