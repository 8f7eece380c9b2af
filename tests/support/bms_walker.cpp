/*
 * Reads back where each block of an exported binary mission starts. walkBms moves an offset
 * through the file in block order. Each length comes from a header field or from a count just
 * read, and `take` checks that it fits before the offset is recorded. A shortfall, a disagreeing
 * count, a bad block header or bytes left over gives nullopt with the reason. BmsLayout's helpers
 * turn the recorded offsets and counts into record offsets, and embeddedMission uses the ZELK
 * fields to decompress the stored mission text and tiles.
 */
#include "support/bms_walker.h"

#include <cstring>

#include "mission/bms_format.h"
#include "platform/compression.h"

namespace kav::test {

using namespace mission::bms;

// The item sections lie back to back. For example, with section counts {3, 2, ...}, record 1 of
// section 2 is at items + (3 + 1) * kItemRecordSize.
std::size_t BmsLayout::itemRecord(int section, int index) const {
  std::size_t before = 0;
  for (int s = 1; s < section; ++s) before += static_cast<std::size_t>(sectionCounts[s - 1]);
  return items + (before + static_cast<std::size_t>(index)) * kItemRecordSize;
}

// Lists below kBaseWaypointLists are in the base block. Higher lists are counted from the first
// record inside the ZELX block.
std::size_t BmsLayout::waypointRecord(int list) const {
  if (list < kBaseWaypointLists)
    return waypoints + static_cast<std::size_t>(list) * kWaypointRecordSize;
  return extraLists + static_cast<std::size_t>(list - kBaseWaypointLists) * kWaypointRecordSize;
}

std::optional<BmsLayout> walkBms(std::span<const std::uint8_t> file, std::string* error) {
  auto refuse = [&](std::string why) -> std::optional<BmsLayout> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  const std::uint8_t* p = file.data();
  const std::size_t size = file.size();
  std::size_t at = 0;
  // Takes `n` bytes at the current offset; false when the file is shorter.
  auto take = [&](std::size_t n) {
    // Comparing against size - at rather than at + n means a huge n from a damaged count cannot
    // wrap the sum. This holds because at never passes size.
    if (n > size - at) return false;
    at += n;
    return true;
  };

  BmsLayout l;
  // A file shorter than the header, or one without the magic, is refused before any header field
  // is read.
  if (size < kHeaderSize || std::memcmp(p, kMagic, 4) != 0) return refuse("no BMS header");
  at = kHeaderSize;
  l.loadoutLength = getU16(p + header::kLoadoutLength);
  l.availabilityLength = getU16(p + header::kAvailabilityLength);
  l.loadout = at;
  if (!take(l.loadoutLength)) return refuse("loadout list beyond the end");
  l.availability = at;
  if (!take(l.availabilityLength)) return refuse("availability list beyond the end");

  l.items = at;
  std::size_t records = 0;
  for (int s = 0; s < 4; ++s) {
    const std::int32_t n = getI32(p + header::kSectionCounts + 4 * static_cast<std::size_t>(s));
    // The counts are read as signed values, so a damaged count with the high bit set is refused
    // instead of becoming a huge length.
    if (n < 0) return refuse("negative item count");
    l.sectionCounts[s] = n;
    records += static_cast<std::size_t>(n);
  }
  if (!take(records * kItemRecordSize)) return refuse("item records beyond the end");

  l.waypoints = at;
  if (!take(kBaseWaypointLists * kWaypointRecordSize)) return refuse("waypoint lists cut");
  l.groups = at;
  if (!take(kGroupRecords * kGroupRecordSize)) return refuse("groups cut");
  l.sounds = at;
  if (!take(kSoundRecords * kSoundRecordSize)) return refuse("sound lists cut");

  // The area trigger count is 16 bits read as signed, so a stored value of 0x8000 or above counts
  // as negative and is refused.
  l.areaTriggerCount = static_cast<std::int16_t>(getU16(p + header::kAreaTriggerCount));
  if (l.areaTriggerCount < 0) return refuse("negative area trigger count");
  l.areaTriggers = at;
  if (!take(static_cast<std::size_t>(l.areaTriggerCount) * kAreaTriggerRecordSize))
    return refuse("area triggers beyond the end");

  l.eventCounts = at;
  if (!take(kEventCountsSize)) return refuse("event counts cut");
  l.eventCount = getU32(p + l.eventCounts);
  l.triggerCount = getU32(p + l.eventCounts + 4);
  l.actionCount = getU32(p + l.eventCounts + 8);
  // The event count is stored both in the header and in the counts block, and the two copies must
  // agree.
  if (l.eventCount != getU32(p + header::kEventCount)) return refuse("event counts disagree");
  l.events = at;
  if (!take(std::size_t{l.eventCount} * kEventRecordSize)) return refuse("events beyond the end");
  l.triggerRows = at;
  if (!take(std::size_t{l.triggerCount} * kRowSize)) return refuse("trigger rows beyond the end");
  l.actionRows = at;
  if (!take(std::size_t{l.actionCount} * kRowSize)) return refuse("action rows beyond the end");

  // The area effect count sits after the action rows. It is read from the four bytes just taken.
  if (!take(4)) return refuse("area effect count cut");
  l.areaEffectCount = getU32(p + at - 4);
  l.areaEffects = at;
  if (!take(std::size_t{l.areaEffectCount} * kAreaEffectRecordSize))
    return refuse("area effects beyond the end");

  // The ZELX block is required, and its fixed size covers its 12 header bytes plus the extra
  // waypoint lists.
  if (size - at < kExtraListsBlockSize || std::memcmp(p + at, kExtraListsMagic, 4) != 0)
    return refuse("no ZELX block where it belongs");
  if (getU32(p + at + 4) != kExtraListsVersion || getU32(p + at + 8) != kExtraListsCount)
    return refuse("ZELX block header");
  l.extraLists = at + 12;
  at += kExtraListsBlockSize;

  // A file that ends exactly after the ZELX block is complete and has no embedded mission.
  if (at == size) return l;
  if (size - at < kEmbeddedHeaderSize || std::memcmp(p + at, kEmbeddedMagic, 4) != 0)
    return refuse("bytes after the ZELX block that are no ZELK block");
  l.embedded = at;
  if (getU32(p + at + embedded::kVersion) != kEmbeddedVersion) return refuse("ZELK version");
  l.embeddedFormat = getU32(p + at + embedded::kFormat);
  l.misSize = getU32(p + at + embedded::kMisSize);
  l.misPacked = getU32(p + at + embedded::kMisPacked);
  l.tilSize = getU32(p + at + embedded::kTilSize);
  l.tilPacked = getU32(p + at + embedded::kTilPacked);
  at += kEmbeddedHeaderSize;
  // The packed mission text comes first, then the packed tiles. Together they must reach exactly
  // to the end of the file.
  if (!take(std::size_t{l.misPacked}) || !take(std::size_t{l.tilPacked}))
    return refuse("ZELK data beyond the end");
  if (at != size) return refuse("bytes after the ZELK block");
  return l;
}

std::optional<EmbeddedMission> embeddedMission(std::span<const std::uint8_t> file,
                                               const BmsLayout& layout) {
  // Returns nothing when there is no embedded block, when the format code is not known, or when a
  // part fails to decompress.
  if (!layout.embedded) return std::nullopt;
  const auto format = platform::compressionFormatFromCode(layout.embeddedFormat);
  if (!format) return std::nullopt;
  const std::size_t data = *layout.embedded + kEmbeddedHeaderSize;
  EmbeddedMission out;
  auto text = platform::decompress(*format, file.subspan(data, layout.misPacked), layout.misSize);
  if (!text) return std::nullopt;
  out.text.assign(text->begin(), text->end());
  // The tiles are optional. A tile size of 0 is accepted only when the packed tile size is also 0.
  if (layout.tilSize != 0) {
    auto tiles = platform::decompress(
        *format, file.subspan(data + layout.misPacked, layout.tilPacked), layout.tilSize);
    if (!tiles) return std::nullopt;
    out.tiles = std::move(*tiles);
  } else if (layout.tilPacked != 0) {
    return std::nullopt;
  }
  return out;
}

} // namespace kav::test
