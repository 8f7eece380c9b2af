#pragma once
// A structural reader of exported binary missions for the tests: it walks a
// whole file block by block, taking every size and count from the file
// itself, and says where each block starts. A file whose blocks do not add up
// exactly to its length is refused with the reason.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kav::test {

struct BmsLayout {
  std::size_t loadout = 0, loadoutLength = 0;
  std::size_t availability = 0, availabilityLength = 0;
  std::size_t items = 0; // the first record of section 1
  int sectionCounts[4] = {};
  std::size_t waypoints = 0, groups = 0, sounds = 0;
  std::size_t areaTriggers = 0;
  int areaTriggerCount = 0;
  std::size_t eventCounts = 0, events = 0, triggerRows = 0, actionRows = 0;
  std::uint32_t eventCount = 0, triggerCount = 0, actionCount = 0;
  std::size_t areaEffects = 0; // the first record, after the count
  std::uint32_t areaEffectCount = 0;
  std::size_t extraLists = 0;          // the first record of list 128, after the block's 12 bytes
  std::optional<std::size_t> embedded; // the block's header
  std::uint32_t embeddedFormat = 0, misSize = 0, misPacked = 0, tilSize = 0, tilPacked = 0;

  // Offset of record `index` of item section `section` (1..4).
  std::size_t itemRecord(int section, int index) const;
  // Offset of waypoint list record `list` (0..255).
  std::size_t waypointRecord(int list) const;
};

// Walks `file`; nothing, with the reason in `error`, when it is not a complete
// export (ZELX block required, ZELK optional, nothing after them).
std::optional<BmsLayout> walkBms(std::span<const std::uint8_t> file, std::string* error = nullptr);

// The mission text and the tile file of the embedded block, decompressed to
// exactly their recorded sizes; nothing when there is no block or it does not
// decompress.
struct EmbeddedMission {
  std::string text;
  std::vector<std::uint8_t> tiles;
};
std::optional<EmbeddedMission> embeddedMission(std::span<const std::uint8_t> file,
                                               const BmsLayout& layout);

} // namespace kav::test
