#include "text/textbin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamedata/file_manager.h"
#include "platform/paths.h"
#include "text/text_util.h"

namespace kav::text {
namespace {

std::uint32_t readU32(const std::vector<std::uint8_t>& b, std::uint64_t offset) {
  return static_cast<std::uint32_t>(b[offset]) | static_cast<std::uint32_t>(b[offset + 1]) << 8 |
         static_cast<std::uint32_t>(b[offset + 2]) << 16 |
         static_cast<std::uint32_t>(b[offset + 3]) << 24;
}

const TextTable* g_editorTable = nullptr;

// The one failure buffer that every failing lookup shares.
char g_failure[128];
constexpr std::string_view kFailurePrefix = "Bad Strforge String (";

const char* failureText(std::string_view key) {
  // Keys are short constants; a longer one is cut so that the ")" still fits.
  constexpr std::size_t kRoom = sizeof g_failure - kFailurePrefix.size() - 2;
  std::snprintf(g_failure, sizeof g_failure, "Bad Strforge String (%.*s)",
                static_cast<int>(std::min(key.size(), kRoom)), key.data());
  return g_failure;
}

// The two title formats answered without any table.
const char* titleFormat(std::string_view section, std::string_view key) {
  if (section != "Dialog Message") return nullptr;
  if (key == "KAV_TITLE") return "TQKAV %s %s - ZEL edition";
  if (key == "KAV_TITLE_PLUS_FNAME") return "TQKAV %s %s - ZEL edition - %s";
  return nullptr;
}

// The editor table's text of (section, key), or nullptr when displayText
// must give the failure text (no table, missing or empty entry).
const char* lookup(std::string_view section, std::string_view key) {
  if (section.empty() || key.empty()) return nullptr;
  const char* text = findEntry(g_editorTable, section, key);
  return text && *text ? text : nullptr;
}

} // namespace

bool answeredWithoutTable(std::string_view section, std::string_view key) {
  return titleFormat(section, key) != nullptr;
}

std::unique_ptr<TextTable> TextTable::parse(std::vector<std::uint8_t> bytes, std::string* error) {
  auto refuse = [error](const char* why) -> std::unique_ptr<TextTable> {
    if (error) *error = why;
    return nullptr;
  };
  std::unique_ptr<TextTable> table(new TextTable);
  table->m_bytes = std::move(bytes);
  const std::vector<std::uint8_t>& b = table->m_bytes;
  const auto* data = reinterpret_cast<const char*>(b.data());
  const std::uint64_t size = b.size();
  if (size < 16) return refuse("the file is shorter than its 16-byte header");

  // Every string must end at or before the last NUL of the file; a string
  // that starts after it has no end inside the file.
  const auto lastNulIt = std::find(b.rbegin(), b.rend(), std::uint8_t{0});
  const bool hasNul = lastNulIt != b.rend();
  const std::uint64_t lastNul = hasNul ? static_cast<std::uint64_t>(b.rend() - lastNulIt) - 1 : 0;
  auto terminated = [&](std::uint64_t pos) { return hasNul && pos <= lastNul; };
  auto stringAt = [&](std::uint64_t pos) {
    const char* s = data + pos;
    return std::string_view(s, std::strlen(s)); // a NUL follows: see terminated()
  };

  const std::uint64_t n = readU32(b, 12);
  const std::uint64_t textBase = 16 + 16 * n;
  if (textBase > size) return refuse("the entry count reaches past the end of the file");
  table->m_texts.resize(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t pos = textBase + readU32(b, 16 + 16 * i);
    if (!terminated(pos)) return refuse("a text lies outside the file or has no NUL");
    table->m_texts[i] = data + pos;
  }

  const std::uint64_t dir = readU32(b, 4);
  if (dir + 4 > size) return refuse("the section directory lies outside the file");
  const std::uint64_t sectionCount = readU32(b, dir);
  const std::uint64_t keyBase = dir + 4;
  if (keyBase + 8 * sectionCount > size)
    return refuse("the section count reaches past the end of the file");
  table->m_sections.resize(sectionCount);
  std::uint64_t pos = keyBase + 8 * sectionCount;
  for (Section& section : table->m_sections) {
    if (!terminated(pos)) return refuse("a section name lies outside the file or has no NUL");
    section.name = stringAt(pos);
    pos += section.name.size() + 1;
  }

  // Key names are walked once here. Their bytes together cannot exceed the
  // file unless sections share them, which a damaged directory could use to
  // make loading arbitrarily slow.
  std::uint64_t walked = 0;
  std::uint64_t firstEntry = 0;
  for (std::uint64_t s = 0; s < sectionCount; ++s) {
    Section& section = table->m_sections[s];
    const std::uint64_t keyCount = readU32(b, keyBase + 8 * s + 4);
    std::uint64_t at = keyBase + readU32(b, keyBase + 8 * s);
    // Every key takes at least its NUL.
    if (keyCount > size) return refuse("a section names more keys than the file can hold");
    section.firstEntry = firstEntry;
    firstEntry += keyCount;
    for (std::uint64_t k = 0; k < keyCount; ++k) {
      if (!terminated(at)) return refuse("a key name lies outside the file or has no NUL");
      std::string_view key = stringAt(at);
      section.keys.push_back(key);
      at += key.size() + 1;
      walked += key.size() + 1;
      if (walked > size) return refuse("the sections' key names overlap");
    }
  }
  return table;
}

const char* TextTable::entryText(std::uint64_t index) const {
  return index < m_texts.size() ? m_texts[index] : nullptr;
}

const char* TextTable::find(std::string_view section, std::string_view key) const {
  for (const Section& s : m_sections) {
    if (!equalsIgnoringCase(s.name, section)) continue;
    // Only the first section of that name counts; its first matching key wins.
    for (std::size_t p = 0; p < s.keys.size(); ++p) {
      if (!equalsIgnoringCase(s.keys[p], key)) continue;
      // An empty text is no entry at all, for every lookup alike.
      const char* text = entryText(s.firstEntry + p);
      return text && *text ? text : nullptr;
    }
    return nullptr;
  }
  return nullptr;
}

void TextTableDeleter::operator()(TextTable* table) const {
  delete table;
}

TextTablePtr loadTable(std::string_view name) {
  auto bytes = gamedata::loadFile(name);
  if (!bytes) return nullptr;
  return TextTablePtr(TextTable::parse(std::move(*bytes)).release());
}

const char* findEntry(const TextTable* table, std::string_view section, std::string_view key) {
  return table ? table->find(section, key) : nullptr;
}

void setEditorTable(const TextTable* table) {
  g_editorTable = table;
}

const TextTable* editorTable() {
  return g_editorTable;
}

const char* displayText(std::string_view section, std::string_view key) {
  if (const char* title = titleFormat(section, key)) return title;
  const char* failure = failureText(key);
  const char* text = lookup(section, key);
  return text ? text : failure;
}

std::string displayFormat(std::string_view section, std::string_view key,
                          std::initializer_list<FormatArg> args) {
  return displayFormatWith(section, key, std::span<const FormatArg>(args.begin(), args.size()));
}

std::string displayFormatWith(std::string_view section, std::string_view key,
                              std::span<const FormatArg> args) {
  const char* format = titleFormat(section, key);
  if (!format) format = lookup(section, key);
  if (format)
    if (auto filled = formatChecked(format, args)) return *filled;
  return failureText(key);
}

std::string numberedKey(const NumberedKeys& list, int n) {
  return formatChecked(list.keyFormat, {n}).value_or(std::string());
}

std::vector<std::string> numberedTexts(const TextTable* table, const NumberedKeys& list) {
  std::vector<std::string> texts;
  if (!table) return texts;
  // Every key found is a different key of one section, so this ends.
  for (int n = 0;; ++n) {
    const char* text = table->find(list.section, numberedKey(list, n));
    if (!text) break;
    texts.emplace_back(text);
  }
  return texts;
}

TextTablePtr loadMissionTable(std::string_view missionPath) {
  if (!missionPath.empty())
    if (auto own = loadTable(platform::setExtension(missionPath, "BIN"))) return own;
  return loadDefaultMissionTable();
}

TextTablePtr loadDefaultMissionTable() {
  return loadTable(kDefaultMissionTable);
}

} // namespace kav::text
