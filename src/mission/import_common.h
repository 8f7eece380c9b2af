#pragma once
// What the two importers (binary missions, Ostara projects) share: the mission
// text they build, the names of their output files beside the source, and the
// height fix-ups applied once the imported mission is open on its terrain.
//
// An importer writes a mission text whose heights are only what its source
// knew; the ground under each item is known only after the mission has been
// opened (its terrain loaded), so each importer hands back fix-up records that
// find their items again by type, SSN and position.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mission/document.h"

namespace kav::mission {

// The mission text under construction: lines end in CR LF, key lines are two
// blanks, the key, a blank and the value. Values from outside files are
// cleaned so that they can neither end their line early nor leave their
// quotes: line breaks become blanks, double quotes become "'".
class ImportText {
 public:
  std::string& text() { return m_text; }
  void reserve(std::size_t n) { m_text.reserve(n); }

  void raw(std::string_view s) { m_text.append(s); }
  void eol() { m_text.append("\r\n"); }
  void line(std::string_view s) {
    raw(s);
    eol();
  }
  void num(std::int64_t v);
  // printf's "%0*d": the sign, then zeros up to `width` characters.
  void padded(std::int64_t v, int width);

  // "  key N"
  void key(std::string_view key, std::int64_t v);
  // "  key N" only when N is not 0.
  void keyIfSet(std::string_view key, std::int64_t v) {
    if (v != 0) this->key(key, v);
  }
  // "  key \"value\"": at most `limit` characters of the cleaned value; with
  // `semicolons`, ";" (which ends a line's meaning) becomes ",".
  void quoted(std::string_view key, std::string_view value, std::size_t limit,
              bool semicolons = false);
  // "  key value": at most `limit` characters, no quotes.
  void plain(std::string_view key, std::string_view value, std::size_t limit);
  // "begin WORD N"
  void begin(std::string_view word, std::int64_t number);

  // Appends a value cleaned as above (no key, no line end).
  void cleaned(std::string_view value, std::size_t limit, bool semicolons = false);

 private:
  std::string m_text;
};

// The output beside an imported file: its path without the extension (the
// text after the last "." of the last path component), then "_imported." and
// `extension`.
std::string importOutputName(std::string_view source, std::string_view extension);

// Asks whether an existing output may be replaced (Yes/No, exclamation icon):
// the path, then "already exists. Replace it with a new import?". True for Yes.
bool confirmReplacingImport(const std::string& path, std::string_view caption);

// --- height fix-ups ---

// A binary mission's item as imported: where it stood and its absolute height.
// Items with the level flag come in pairs (the two corners of an area effect
// that covers every height) and end at one absolute height.
struct BmsHeightFixup {
  std::int32_t type_id = 0;
  std::int32_t ssn = 0;
  std::int32_t x = 0, y = 0;
  std::int32_t z = 0; // absolute
  bool level = false;
};

// Gives every matched item its height above the ground: z = absolute z -
// ground height; the first of a level pair stands on the ground (z 0), the
// second at the same absolute height. Each record takes the first item not
// taken yet with its type, SSN, x and y, searching from just after the item
// matched last and wrapping round; a record without such an item is skipped.
// Returns the number of items changed.
int applyBmsHeightFixups(MissionDocument& document, std::span<const BmsHeightFixup> fixups);

// An Ostara object moved by its model's ground point: the model must keep the
// height the ground had under its old place.
struct MovedHeightFixup {
  std::int32_t type_id = 0;
  std::int32_t ssn = 0;
  std::int32_t x = 0, y = 0;       // where the item stands now
  std::int32_t oldX = 0, oldY = 0; // where the project placed it
};

// Raises each matched item's z by (ground at the old place) - (ground at the
// new place). Each record takes the first item with its type, SSN, x and y,
// searching from just after the item matched last and wrapping round.
// Returns the number of items changed.
int applyMovedHeightFixups(MissionDocument& document, std::span<const MovedHeightFixup> fixups);

} // namespace kav::mission
