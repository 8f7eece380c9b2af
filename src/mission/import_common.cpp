/*
 * Builds the CR LF mission text that importers write, names the output file beside the source,
 * asks before replacing an existing output, and applies the height fix-ups once the imported
 * mission is open on its terrain. ImportText only appends to one string, so lines come out in the
 * order of the calls. Both fix-up functions find their items through ItemMatcher, which indexes
 * the live items by type, SSN and position. They then set or shift each matched item's z from the
 * terrain's ground heights.
 */
#include "mission/import_common.h"

#include <charconv>
#include <set>
#include <unordered_map>

#include "platform/platform.h"
#include "text/textbin.h"

namespace kav::mission {

void ImportText::num(std::int64_t v) {
  // 24 characters hold any int64 in decimal (at most 19 digits and a sign), so to_chars cannot
  // fail here and r.ptr marks the end of the digits.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  m_text.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void ImportText::padded(std::int64_t v, int width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
  // The sign counts towards the width, as with "%0*d": -5 at width 3 writes "-", leaves width 2
  // for "5" and pads one zero, giving "-05".
  if (!digits.empty() && digits.front() == '-') {
    m_text.push_back('-');
    digits.remove_prefix(1);
    --width;
  }
  // A width at or below the digit count adds no zeros and never cuts digits.
  for (int i = static_cast<int>(digits.size()); i < width; ++i) m_text.push_back('0');
  m_text.append(digits);
}

void ImportText::key(std::string_view key, std::int64_t v) {
  raw("  ");
  raw(key);
  raw(" ");
  num(v);
  eol();
}

void ImportText::cleaned(std::string_view value, std::size_t limit, bool semicolons) {
  // The limit counts source characters; cleaning swaps each character for exactly one other, so
  // the limit is also the written length.
  if (value.size() > limit) value = value.substr(0, limit);
  for (char c : value) {
    if (c == '"') c = '\'';
    else if (c == '\r' || c == '\n') c = ' ';
    else if (semicolons && c == ';') c = ',';
    m_text.push_back(c);
  }
}

void ImportText::quoted(std::string_view key, std::string_view value, std::size_t limit,
                        bool semicolons) {
  raw("  ");
  raw(key);
  raw(" \"");
  cleaned(value, limit, semicolons);
  raw("\"");
  eol();
}

void ImportText::plain(std::string_view key, std::string_view value, std::size_t limit) {
  raw("  ");
  raw(key);
  raw(" ");
  cleaned(value, limit);
  eol();
}

void ImportText::begin(std::string_view word, std::int64_t number) {
  raw("begin ");
  raw(word);
  raw(" ");
  num(number);
  eol();
}

std::string importOutputName(std::string_view source, std::string_view extension) {
  const std::size_t slash = source.find_last_of("\\/");
  // A dot counts only after the last slash or backslash: "maps/x.bms" with "txt" gives
  // "maps/x_imported.txt", but "a.b/file" keeps its whole path as the stem.
  const std::size_t dot = source.rfind('.');
  std::string_view stem = source;
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
    stem = source.substr(0, dot);
  std::string name(stem);
  name += "_imported.";
  name += extension;
  return name;
}

bool confirmReplacingImport(const std::string& path, std::string_view caption) {
  platform::MessageBoxRequest request;
  // The message is the path, a blank line, then the display text looked up for the import prompt.
  request.text = path + "\r\n\r\n" + text::displayText("Import", "REPLACE_IMPORT");
  request.caption = std::string(caption);
  request.buttons = platform::Buttons::YesNo;
  request.icon = platform::Icon::Warning;
  return platform::host().messageBox(request) == platform::Answer::Yes;
}

namespace {

// Finds the document's items again by type, SSN and position, in the order
// the records come: each search starts just after the item matched last and
// wraps round. With `taking`, a matched item is not found again.
class ItemMatcher {
 public:
  // Each key holds the indices of its matching live items in a std::set, so candidates come in
  // ascending index order.
  ItemMatcher(const MissionDocument& document, bool taking) : m_taking(taking) {
    const auto items = document.liveItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      m_items[{it.type_id, it.id, it.position[0], it.position[1]}].insert(static_cast<int>(i));
    }
  }

  int find(std::int32_t type, std::int32_t ssn, std::int32_t x, std::int32_t y) {
    auto found = m_items.find({type, ssn, x, y});
    if (found == m_items.end() || found->second.empty()) return -1;
    std::set<int>& candidates = found->second;
    // m_last is shared by all keys: with candidates {2, 5, 9} and m_last 5 the search gives 9;
    // with m_last 9 it finds nothing above and wraps to 2.
    auto it = candidates.upper_bound(m_last);
    if (it == candidates.end()) it = candidates.begin();
    m_last = *it;
    // A taken index is erased, so once every candidate is taken the set is empty and find returns
    // -1.
    if (m_taking) candidates.erase(it);
    return m_last;
  }

 private:
  struct Key {
    std::int32_t type, ssn, x, y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    // Mixes all four fields into one value so that items at the same place but with another type
    // or SSN fall under different keys.
    std::size_t operator()(const Key& k) const {
      std::uint64_t h = static_cast<std::uint32_t>(k.type);
      for (std::int32_t v : {k.ssn, k.x, k.y})
        h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };

  bool m_taking;
  int m_last = -1;
  std::unordered_map<Key, std::set<int>, KeyHash> m_items;
};

std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
  // Unsigned arithmetic wraps modulo 2^32 instead of overflowing a signed int: INT32_MIN minus 1
  // gives INT32_MAX.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

int applyBmsHeightFixups(MissionDocument& document, std::span<const BmsHeightFixup> fixups) {
  ItemMatcher matcher(document, true);
  int changed = 0;
  // The corners of a level pair follow each other; the pairing goes by the
  // records, so a corner without its item does not shift the later pairs.
  bool secondOfPair = false;
  std::int32_t pairGround = 0;
  for (const BmsHeightFixup& f : fixups) {
    // The ground height is read for every record, matched or not, because the level pairing below
    // must advance on each record.
    const std::int32_t ground = terrain().groundHeight(document, f.x, f.y);
    std::int32_t z;
    if (!f.level) {
      z = wrapSub(f.z, ground);
    } else if (!secondOfPair) {
      // First corner of a level pair: with ground 100 it gets z 0, and 100 is kept; a second
      // corner over ground 40 then gets 100 - 40 = 60, so both corners end at absolute height 100.
      z = 0;
      pairGround = ground;
      secondOfPair = true;
    } else {
      z = wrapSub(pairGround, ground);
      secondOfPair = false;
    }
    const int index = matcher.find(f.type_id, f.ssn, f.x, f.y);
    // Unmatched records are skipped, but the z they computed has already updated the pairing
    // state.
    if (index < 0) continue;
    document.items[static_cast<std::size_t>(index)].position[2] = z;
    ++changed;
  }
  return changed;
}

int applyMovedHeightFixups(MissionDocument& document, std::span<const MovedHeightFixup> fixups) {
  // Not taking: several records can match the same item, and each one adds its own rise.
  ItemMatcher matcher(document, false);
  int changed = 0;
  for (const MovedHeightFixup& f : fixups) {
    const int index = matcher.find(f.type_id, f.ssn, f.x, f.y);
    if (index < 0) continue;
    // Rise example: old ground 50 and new ground 30 give a rise of 20, so an item at z 5 ends at z
    // 25.
    const std::int32_t rise = wrapSub(terrain().groundHeight(document, f.oldX, f.oldY),
                                      terrain().groundHeight(document, f.x, f.y));
    std::int32_t& z = document.items[static_cast<std::size_t>(index)].position[2];
    z = wrapAdd(z, rise);
    ++changed;
  }
  return changed;
}

} // namespace kav::mission
