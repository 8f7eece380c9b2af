#pragma once
// A binary mission written block by block for the import tests: every record
// is set by the test through the shared layout (mission/bms_format.h), and the
// counts, lengths and running indexes are filled in when the file is made. It
// makes what the export never would (any area effect kind, a damaged count),
// which is what the importer has to take from other tools.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "mission/bms_format.h"

namespace kav::test {

class BmsBuilder {
 public:
  using ItemRecord = std::array<std::uint8_t, mission::bms::kItemRecordSize>;
  using Row = std::array<std::int32_t, 8>;

  BmsBuilder();

  // The header, to set any field (counts and list lengths are overwritten
  // when the file is made).
  std::uint8_t* header() { return m_header.data(); }

  // An item record in section 1..4 with the fields every record has; the
  // rest is set through the returned record.
  ItemRecord& addItem(int section, std::int32_t typeId, std::int32_t id, std::int32_t x,
                      std::int32_t y, std::int32_t z);
  void addLoadoutName(std::string_view name);
  void addAvailability(std::string_view weapon, std::uint8_t value);
  void setWaypointAttrib(int list, std::uint32_t attrib); // 0..255
  void setGroup(int group, std::uint32_t flags, std::int32_t commander);
  void setSoundFile(int list, std::string_view name);
  void addAreaTrigger(std::int32_t number, std::int32_t minX, std::int32_t maxX, std::int32_t minY,
                      std::int32_t maxY, std::int32_t minZ, std::int32_t maxZ,
                      std::int32_t attrib = 0);
  // Returns the event's index.
  int addEvent(std::uint32_t attrib, std::vector<Row> triggers, std::vector<Row> actions,
               std::uint16_t storedReset = 0, std::uint16_t storedDelay = 0);
  void addAreaEffect(std::int32_t minX, std::int32_t minY, std::int32_t minZ, std::int32_t maxX,
                     std::int32_t maxY, std::int32_t maxZ, std::int32_t kind, std::int32_t value,
                     std::int32_t second = 0);
  // Leaves out the "ZELX" block (files of other tools have none).
  void withoutExtraLists() { m_extraLists = false; }
  // Appends a raw embedded block after the extra lists.
  void setEmbeddedBlock(std::vector<std::uint8_t> block) { m_embedded = std::move(block); }

  std::vector<std::uint8_t> bytes() const;

 private:
  struct EventRecord {
    std::uint32_t attrib;
    std::uint16_t reset, delay;
    std::vector<Row> triggers, actions;
  };
  std::array<std::uint8_t, mission::bms::kHeaderSize> m_header{};
  std::vector<std::uint8_t> m_loadout, m_availability;
  std::vector<ItemRecord> m_items[4];
  std::vector<std::uint8_t> m_waypoints, m_groups, m_sounds;
  std::vector<std::array<std::int32_t, 8>> m_areaTriggers;
  std::vector<EventRecord> m_events;
  std::vector<std::array<std::int32_t, 9>> m_effects;
  bool m_extraLists = true;
  std::vector<std::uint8_t> m_embedded;
};

} // namespace kav::test
