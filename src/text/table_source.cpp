/*
 * Reads, prints and compiles the text-table source: [Section] headers, KEY = "text" lines, comment
 * lines starting with '#' or ';', and keyless quoted lines that continue the text above.
 * parseTableSource walks the input a line at a time with a LineReader and stops at the first
 * error. printTableSource writes a TableSource back out, quoting names wherever needsQuotes finds
 * the bare form would be misread. writeTable lays the same contents out as the binary table, and
 * tableContents turns a loaded TextTable back into a TableSource.
 */
#include "text/table_source.h"

#include <limits>
#include <map>

#include "text/text_util.h"
#include "text/textbin.h"

namespace kav::text {
namespace {

// Only space and tab are blanks; other whitespace stays part of a name or key.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One line of the source being read.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : m_line(line) {}

  void skipBlanks() {
    while (m_pos < m_line.size() && isBlank(m_line[m_pos])) ++m_pos;
  }
  bool atEnd() const { return m_pos >= m_line.size(); }
  char peek() const { return atEnd() ? '\0' : m_line[m_pos]; }
  void advance() { ++m_pos; }
  std::size_t position() const { return m_pos; }
  std::string_view rest() const { return m_line.substr(std::min(m_pos, m_line.size())); }
  void skip(std::size_t n) { m_pos += n; }

  // Nothing left but blanks and a "#" comment.
  bool onlyCommentLeft() {
    skipBlanks();
    // Only '#' starts a trailing comment; ';' is a comment only at the start of a line, as
    // parseTableSource checks.
    return atEnd() || peek() == '#';
  }

  // A double-quoted string at the current position, escapes resolved.
  bool quoted(std::string& out, std::string& error) {
    // The caller has made sure the current character is the opening quote. Characters are appended
    // to out without clearing it, so successive calls join their strings.
    advance(); // the opening quote
    while (!atEnd()) {
      char c = peek();
      advance();
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (atEnd()) break;
      char e = peek();
      advance();
      switch (e) {
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'x': {
        // The high digit is consumed only when valid; "\x4G" fails on the low digit, and "\x41"
        // gives 4 * 16 + 1 = 65.
        int hi = hexDigit(peek());
        if (hi >= 0) advance();
        int lo = hexDigit(peek());
        if (hi < 0 || lo < 0) {
          error = "\\x needs two hex digits";
          return false;
        }
        advance();
        if (hi == 0 && lo == 0) {
          error = "\\x00 cannot stand in a text";
          return false;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
        break;
      }
      default: error = std::string("unknown escape \\") + e; return false;
      }
    }
    // Reached both when the line ends inside the string and when it ends right after a backslash.
    error = "the closing quote is missing";
    return false;
  }

 private:
  std::string_view m_line;
  std::size_t m_pos = 0;
};

// True when the bare name would not read back as itself: the parser trims edge blanks, a leading
// quote, '#', ';' or '[' would start a quoted name, a comment or a section, and ']' ends a section
// name while '=' ends a key.
bool needsQuotes(std::string_view name, bool isSection) {
  if (name.empty() || isBlank(name.front()) || isBlank(name.back())) return true;
  if (name.front() == '"' || name.front() == '#' || name.front() == ';' || name.front() == '[')
    return true;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"') return true;
    if (isSection ? c == ']' : c == '=') return true;
  }
  return false;
}

// Writes the escapes LineReader::quoted reads; other control bytes become \x with two upper-case
// digits, so 0x1B gives digits 1 and 11, that is "\x1B".
std::string quote(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '"': out += "\\\""; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (u < 0x20 || u == 0x7F) {
        out += "\\x";
        out.push_back(kHex[u >> 4]);
        out.push_back(kHex[u & 15]);
      } else {
        out.push_back(c);
      }
    }
  }
  out += '"';
  return out;
}

// Stores the low 32 bits, low byte first; b must already hold offset + 4 bytes.
void putU32(std::vector<std::uint8_t>& b, std::size_t offset, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

// First match ignoring case; parseTableSource merges headers that differ only in case, so a parsed
// source has at most one.
const TableSource::Section* TableSource::findSection(std::string_view name) const {
  for (const Section& s : sections)
    if (equalsIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

const TableSource::Entry* TableSource::find(std::string_view section, std::string_view key) const {
  const Section* s = findSection(section);
  if (!s) return nullptr;
  for (const Entry& e : s->entries)
    if (equalsIgnoringCase(e.key, key)) return &e;
  return nullptr;
}

std::size_t TableSource::entryCount() const {
  std::size_t n = 0;
  for (const Section& s : sections) n += s.entries.size();
  return n;
}

// On any error returns nothing and, when error is given, sets it to the line number and the
// reason; nothing parsed before the error is kept.
std::optional<TableSource> parseTableSource(std::string_view text, std::string* error) {
  TableSource source;
  // Lower-case section name -> its index; per section, lower-case key -> line.
  std::map<std::string, std::size_t> sectionIndex;
  // keyLines[i] belongs to sections[i]; it keeps each key's line so that a duplicate can name the
  // first definition.
  std::vector<std::map<std::string, int>> keyLines;
  TableSource::Section* current = nullptr;
  TableSource::Entry* continued = nullptr; // the entry that a quoted line continues
  int lineNo = 0;
  auto fail = [&](const std::string& why) -> std::optional<TableSource> {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };

  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    ++lineNo;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line need not end with a newline; a trailing "\r" is dropped so CRLF files read the
    // same.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // The table file ends every string with a NUL, so none can stand inside one.
    if (line.find('\0') != std::string_view::npos)
      return fail("a NUL byte cannot stand in a text table");
    LineReader r(line);
    r.skipBlanks();
    if (r.atEnd() || r.peek() == '#' || r.peek() == ';') {
      // A blank or comment line ends the run of continuation lines, so a keyless quoted line after
      // it is an error.
      continued = nullptr;
      continue;
    }
    std::string why;

    if (r.peek() == '[') { // [Section]
      r.advance();
      r.skipBlanks();
      std::string name;
      if (r.peek() == '"') {
        if (!r.quoted(name, why)) return fail(why);
        r.skipBlanks();
      } else {
        // A bare section name runs to the first ']' and is trimmed, so "[ Units ]" names Units.
        std::size_t close = r.rest().find(']');
        if (close == std::string_view::npos)
          return fail("the \"]\" of the section name is missing");
        name = std::string(trim(r.rest().substr(0, close)));
        r.skip(close);
      }
      if (r.peek() != ']') return fail("the \"]\" of the section name is missing");
      r.advance();
      if (!r.onlyCommentLeft()) return fail("unexpected text after the section name");
      if (name.empty()) return fail("a section needs a name");
      // Section names match ignoring case: a later "[units]" after "[Units]" adds to the first
      // section, keeps its spelling and shares its key map, so duplicate keys across the two are
      // still caught.
      auto [it, added] = sectionIndex.emplace(lowerCopy(name), source.sections.size());
      if (added) {
        source.sections.push_back({name, {}, lineNo});
        keyLines.emplace_back();
      }
      // Taken by index each time, since the push_back above can move the sections and leave an
      // older pointer dangling.
      current = &source.sections[it->second];
      continued = nullptr;
      continue;
    }

    std::string key;
    bool quotedKey = false;
    if (r.peek() == '"') {
      std::string piece;
      if (!r.quoted(piece, why)) return fail(why);
      r.skipBlanks();
      // For example KEY = "a\n" followed by a line holding "b" gives the text "a\nb".
      if (r.peek() != '=') { // a continuation of the text above
        if (!continued) return fail("a text without a key (write KEY = \"text\")");
        continued->text += piece;
        while (r.peek() == '"') {
          piece.clear();
          if (!r.quoted(piece, why)) return fail(why);
          continued->text += piece;
          r.skipBlanks();
        }
        if (!r.onlyCommentLeft()) return fail("unexpected text after the closing quote");
        continue;
      }
      key = std::move(piece);
      quotedKey = true;
    } else {
      // A bare key is everything up to the first '=', trimmed; skip() leaves the reader on that
      // '=' for the advance below.
      std::size_t eq = r.rest().find('=');
      if (eq == std::string_view::npos) return fail("expected KEY = \"text\"");
      key = std::string(trim(r.rest().substr(0, eq)));
      r.skip(eq);
      if (key.empty()) return fail("a key is missing before the \"=\"");
    }
    r.advance(); // "="
    r.skipBlanks();
    if (r.peek() != '"') return fail("the text must stand in double quotes");
    std::string value;
    // Quoted strings side by side are joined, since quoted() appends: "ab" "cd" gives abcd.
    while (r.peek() == '"') {
      if (!r.quoted(value, why)) return fail(why);
      r.skipBlanks();
    }
    if (!r.onlyCommentLeft()) return fail("unexpected text after the closing quote");
    // Checked after the line's syntax, so a malformed line before any section reports its syntax
    // error instead.
    if (!current) return fail("a key before the first [Section]");
    if (!quotedKey)
      for (char c : key)
        if (c == '"') return fail("a key with a double quote must be quoted itself");

    auto& lines = keyLines[static_cast<std::size_t>(current - source.sections.data())];
    auto [it, added] = lines.emplace(lowerCopy(key), lineNo);
    if (!added)
      return fail("the key " + key + " is already defined in [" + current->name + "] on line " +
                  std::to_string(it->second));
    current->entries.push_back({std::move(key), std::move(value), lineNo});
    // A later push_back to this section may move its entries, but continued is set again right
    // after each one.
    continued = &current->entries.back();
  }
  return source;
}

std::string printTableSource(const TableSource& source) {
  std::string out;
  for (const TableSource::Section& s : source.sections) {
    if (!out.empty()) out += '\n';
    out += '[';
    out += needsQuotes(s.name, true) ? quote(s.name) : s.name;
    out += "]\n";
    for (const TableSource::Entry& e : s.entries) {
      std::string key = needsQuotes(e.key, false) ? quote(e.key) : e.key;
      out += key;
      out += " = ";
      // A text of several lines is printed one line of it per source line.
      std::string_view rest = e.text;
      bool first = true;
      do {
        std::size_t nl = rest.find('\n');
        // Each piece keeps its '\n', and a newline that ends the text stays with the last piece:
        // "a\nb\n" prints as "a\n" and "b\n". An empty text still prints "" once because of the
        // do-while.
        std::size_t take =
            nl == std::string_view::npos || nl + 1 == rest.size() ? rest.size() : nl + 1;
        // Later pieces are indented by the key's width plus " = " and, having no '=', read back as
        // continuation lines.
        if (!first) out += std::string(key.size() + 3, ' ');
        out += quote(rest.substr(0, take));
        out += '\n';
        rest.remove_prefix(take);
        first = false;
      } while (!rest.empty());
    }
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> writeTable(const TableSource& source, std::string* error) {
  auto refuse = [error](std::string why) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  auto hasNul = [](std::string_view s) { return s.find('\0') != std::string_view::npos; };

  const std::uint64_t n = source.entryCount();
  std::string texts;
  std::vector<std::uint64_t> textOffsets;
  textOffsets.reserve(n);
  std::string names;
  std::string keyBlock;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs; // key offset in keyBlock, count
  for (const TableSource::Section& s : source.sections) {
    if (hasNul(s.name)) return refuse("the section name " + s.name + " holds a NUL byte");
    names += s.name;
    names += '\0';
    pairs.emplace_back(keyBlock.size(), s.entries.size());
    for (const TableSource::Entry& e : s.entries) {
      if (hasNul(e.key) || hasNul(e.text))
        return refuse("the text of " + s.name + "/" + e.key + " holds a NUL byte");
      keyBlock += e.key;
      keyBlock += '\0';
      textOffsets.push_back(texts.size());
      texts += e.text;
      texts += '\0';
    }
  }

  // Layout: a 16-byte header, 16 bytes per entry from offset 16, the texts, a directory aligned to
  // 4 (section count, then key-name offset and key count per section), section names, keys. One
  // section "S" with keys a, b and texts "x", "yz": textBase 48, dir (48 + 5 + 3) & ~3 = 56,
  // namesAt 68, keysAt 70, total 74.
  const std::uint64_t textBase = 16 + 16 * n;
  const std::uint64_t dir = (textBase + texts.size() + 3) & ~std::uint64_t{3};
  const std::uint64_t namesAt = dir + 4 + 8 * pairs.size();
  const std::uint64_t keysAt = namesAt + names.size();
  const std::uint64_t total = keysAt + keyBlock.size();
  // Every offset is stored in 32 bits, so the whole table must fit that range.
  if (total > std::numeric_limits<std::uint32_t>::max())
    return refuse("the table would be larger than 4 GiB");

  std::vector<std::uint8_t> b(total, 0);
  putU32(b, 4, dir);
  putU32(b, 12, n);
  // Only the first 4 bytes of each 16-byte record are written, holding the text's offset within
  // the text block rather than from the start; the rest stays zero.
  for (std::uint64_t i = 0; i < n; ++i) putU32(b, 16 + 16 * i, textOffsets[i]);
  std::copy(texts.begin(), texts.end(), b.begin() + static_cast<std::ptrdiff_t>(textBase));
  putU32(b, dir, pairs.size());
  for (std::size_t s = 0; s < pairs.size(); ++s) {
    // Key-name offsets count from the first byte after the section count.
    putU32(b, dir + 4 + 8 * s, keysAt - (dir + 4) + pairs[s].first);
    putU32(b, dir + 8 + 8 * s, pairs[s].second);
  }
  std::copy(names.begin(), names.end(), b.begin() + static_cast<std::ptrdiff_t>(namesAt));
  std::copy(keyBlock.begin(), keyBlock.end(), b.begin() + static_cast<std::ptrdiff_t>(keysAt));
  return b;
}

// The entry for the key at position p is taken as firstEntry + p; keys whose entryText is null are
// left out and, when keysWithoutEntry is given, listed as "section/key". Line numbers are 0, as
// there is no source.
TableSource tableContents(const TextTable& table, std::vector<std::string>* keysWithoutEntry) {
  TableSource source;
  for (const TextTable::Section& s : table.sections()) {
    TableSource::Section out{std::string(s.name), {}, 0};
    for (std::size_t p = 0; p < s.keys.size(); ++p) {
      if (const char* text = table.entryText(s.firstEntry + p))
        out.entries.push_back({std::string(s.keys[p]), text, 0});
      else if (keysWithoutEntry)
        keysWithoutEntry->push_back(std::string(s.name) + "/" + std::string(s.keys[p]));
    }
    source.sections.push_back(std::move(out));
  }
  return source;
}

} // namespace kav::text
