/*
 * Keeps each document's map-colour choices in a fixed table of slots, found by the document's
 * address, and moves them between three forms. readKey turns MIS key lines into record fields,
 * writeKeys turns the fields back into key lines, and fillExtension builds the binary header
 * block. The first "zel" key of a document claims a free slot, and release or clear frees it.
 * fillExtension also updates a record whose horizon follows the fog, so keys written after it
 * carry the horizon it settled on.
 */
#include "tools/map_colours.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "mission/document.h"
#include "platform/files.h"

namespace kav::tools {
namespace {

// Block layout: these four magic bytes, a version byte, a flags byte, one RGB triple per colour
// from byte 6 (15 bytes), then zeros up to the block size.
constexpr std::uint8_t kExtensionMagic[4] = {'Z', 'E', 'L', 'E'};
constexpr std::size_t kExtensionVersionAt = 4;
constexpr std::size_t kExtensionFlagsAt = 5;
constexpr std::size_t kExtensionColoursAt = 6;

// Optional blanks or tabs, an optional "-", then decimal digits (anything else
// ends the number); wraps like the 32-bit field it goes to.
std::int32_t keyValue(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  const bool negative = i < v.size() && v[i] == '-';
  if (negative) ++i;
  std::uint32_t n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
    n = n * 10u + static_cast<std::uint32_t>(v[i] - '0');
  // Negating in unsigned arithmetic keeps the wrap defined: "-5" gives 0xFFFFFFFB, read back as
  // -5. "12abc" stops at the letter and gives 12, and a value with no digits gives 0.
  return static_cast<std::int32_t>(negative ? 0u - n : n);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

void appendLine(std::string& out, std::string_view key, std::int32_t value) {
  char number[16];
  const auto end = std::to_chars(number, number + sizeof number, value).ptr;
  out += "  ";
  out += key;
  out += ' ';
  out.append(number, end);
  out += "\r\n";
}

} // namespace

MapColourRecord* MapColourTable::recordOf(const mission::MissionDocument& document, bool create) {
  // An existing record wins over a free slot, so one document never holds two slots.
  for (MapColourRecord& r : m_records)
    if (r.document == &document) return &r;
  if (!create) return nullptr;
  for (MapColourRecord& r : m_records) {
    if (r.document) continue;
    r = MapColourRecord{};
    r.document = &document;
    return &r;
  }
  return nullptr;
}

const MapColourRecord* MapColourTable::find(const mission::MissionDocument& document) const {
  for (const MapColourRecord& r : m_records)
    if (r.document == &document) return &r;
  return nullptr;
}

void MapColourTable::release(const mission::MissionDocument& document) {
  for (MapColourRecord& r : m_records)
    if (r.document == &document) r = MapColourRecord{};
}

int MapColourTable::used() const {
  return static_cast<int>(
      std::count_if(m_records.begin(), m_records.end(), [](const MapColourRecord& r) {
        return r.document != nullptr;
      }));
}

bool MapColourTable::readKey(const mission::MissionDocument& document, std::string_view key,
                             std::string_view value) {
  // Any "zel" key claims a slot, even one that matches none of the names below and returns false.
  if (!startsWithNoCase(key, "zel")) return false;
  MapColourRecord* r = recordOf(document, true);
  if (!r) return false; // every slot taken: the keys are ignored
  if (platform::equalsNoCase(key, kMapColourFlagsKey)) {
    // The mask keeps only the five colour bits, so the fog flag 0x20 never comes from a key: "255"
    // stores 0x1F.
    r->flags = keyValue(value) & kMapColourFlagMask;
    return true;
  }
  if (platform::equalsNoCase(key, kMapColourHorizonFogKey)) {
    r->horizonSameAsFog = keyValue(value) != 0;
    return true;
  }
  for (int n = 0; n < kMapColourCount; ++n) {
    if (!platform::equalsNoCase(key, kMapColourKeys[static_cast<std::size_t>(n)])) continue;
    // Only the low 24 bits survive, so "-1" stores 0xFFFFFF.
    r->colours[static_cast<std::size_t>(n)] = keyValue(value) & 0xFFFFFF;
    return true;
  }
  return false;
}

void MapColourTable::writeKeys(const mission::MissionDocument& document, std::string& out) const {
  const MapColourRecord* r = find(document);
  // All five colours are written after the flags, used or not, so reading the keys back restores
  // the whole record.
  if (!r || (r->flags == 0 && !r->horizonSameAsFog)) return;
  appendLine(out, kMapColourFlagsKey, r->flags);
  for (int n = 0; n < kMapColourCount; ++n)
    appendLine(out, kMapColourKeys[static_cast<std::size_t>(n)],
               r->colours[static_cast<std::size_t>(n)]);
  if (r->horizonSameAsFog) appendLine(out, kMapColourHorizonFogKey, 1);
}

void MapColourTable::fillExtension(const mission::MissionDocument& document,
                                   std::span<std::uint8_t, kMapColourExtensionSize> extension) {
  const mission::GeneralInformation& g = document.general;
  const bool fogOn = (g.attrib & kFogColourAttrib) != 0;
  MapColourRecord* r = recordOf(document, false);
  if (r && r->horizonSameAsFog) {
    const int horizonBit = 1 << kHorizonColour;
    if (fogOn) {
      r->flags |= horizonBit;
      r->colours[kHorizonColour] = g.fog_color & 0xFFFFFF;
    } else {
      r->flags &= ~horizonBit;
    }
  }
  // Flags 0x09 with fog on give 0x29. Without a record only the fog bit can be set, so r is null
  // only when the next check returns.
  const int flags = (r ? r->flags : 0) | (fogOn ? kMapColourFogFlag : 0);
  if (flags == 0) return;

  std::fill(extension.begin(), extension.end(), std::uint8_t{0});
  std::memcpy(extension.data(), kExtensionMagic, sizeof kExtensionMagic);
  extension[kExtensionVersionAt] = kMapColourExtensionVersion;
  extension[kExtensionFlagsAt] = static_cast<std::uint8_t>(flags);
  // With only the fog bit set, the block carries magic, version and flags, and its colour bytes
  // stay zero.
  if ((flags & kMapColourFlagMask) == 0) return;
  for (int n = 0; n < kMapColourCount; ++n) {
    const auto c = static_cast<std::uint32_t>(r->colours[static_cast<std::size_t>(n)]);
    std::uint8_t* rgb = extension.data() + kExtensionColoursAt + 3 * static_cast<std::size_t>(n);
    rgb[0] = static_cast<std::uint8_t>(c >> 16);
    rgb[1] = static_cast<std::uint8_t>(c >> 8);
    rgb[2] = static_cast<std::uint8_t>(c);
  }
}

int shownChannel(int stored) {
  // Doubles and clamps: 100 shows as 200, 128 as 255, and a negative value as 0.
  return std::min(2 * std::max(stored, 0), 255);
}

int storedChannel(int shown) {
  if (shown >= 255) return 127;
  // Halves, rounding up: 200 stores 100 and 201 stores 101. A stored 127 shows as 254 and stores
  // as 127 again.
  return (std::max(shown, 0) + 1) >> 1;
}

} // namespace kav::tools
