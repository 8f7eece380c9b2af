#include "text/textbin.h"

#include <algorithm>
#include <cstdio>

namespace kav::text {

// The table format arrives with the table reader; until then no table loads.
class TextTable {};

void TextTableDeleter::operator()(TextTable* table) const {
  delete table;
}

namespace {
const TextTable* g_editorTable = nullptr;
char g_failure[128];

const char* failureText(std::string_view key) {
  std::snprintf(g_failure, sizeof g_failure, "Bad Strforge String (%.*s)",
                static_cast<int>(std::min<std::size_t>(key.size(), 100)), key.data());
  return g_failure;
}
} // namespace

TextTablePtr loadTable(std::string_view) {
  return nullptr;
}

void setEditorTable(const TextTable* table) {
  g_editorTable = table;
}

const char* displayText(std::string_view section, std::string_view key) {
  if (section == "Dialog Message") {
    if (key == "KAV_TITLE") return "TQKAV %s %s - ZEL edition";
    if (key == "KAV_TITLE_PLUS_FNAME") return "TQKAV %s %s - ZEL edition - %s";
  }
  return failureText(key);
}

std::string displayFormat(std::string_view section, std::string_view key,
                          std::initializer_list<FormatArg> args) {
  std::string format = displayText(section, key);
  if (auto filled = formatChecked(format, args)) return *filled;
  return failureText(key);
}

} // namespace kav::text
