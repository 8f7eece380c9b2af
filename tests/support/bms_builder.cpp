/*
 * Builds a binary mission image in memory for the import tests. The constructor sizes the fixed
 * blocks as zeros and puts the magic into the header. The set methods write into those blocks at
 * offsets worked out from the record sizes, and the add methods append records whose number can
 * vary. bytes() then joins every block in file order. It writes the counts, list lengths and
 * per-event running indexes into its own copy of the header, so it can be called again after more
 * changes.
 */
#include "support/bms_builder.h"

#include <cstring>

namespace kav::test {

using namespace mission::bms;

// m_waypoints holds twice kBaseWaypointLists records. The first half is written straight after the
// item records, and the second half goes inside the ZELX block.
BmsBuilder::BmsBuilder()
    : m_waypoints(kBaseWaypointLists * 2 * kWaypointRecordSize, 0),
      m_groups(kGroupRecords * kGroupRecordSize, 0), m_sounds(kSoundRecords * kSoundRecordSize, 0) {
  std::memcpy(m_header.data(), kMagic, sizeof kMagic);
}

// Sections 1..4 map to m_items[section - 1]. The returned reference stays valid only until the
// next addItem in the same section, because the vector may reallocate.
BmsBuilder::ItemRecord& BmsBuilder::addItem(int section, std::int32_t typeId, std::int32_t id,
                                            std::int32_t x, std::int32_t y, std::int32_t z) {
  ItemRecord& r = m_items[section - 1].emplace_back();
  r.fill(0);
  putI32(r.data() + item::kTypeId, typeId);
  putI32(r.data() + item::kId, id);
  putI32(r.data() + item::kPosition, x);
  putI32(r.data() + item::kPosition + 4, y);
  putI32(r.data() + item::kPosition + 8, z);
  return r;
}

// Each name is written NUL-terminated and followed by a fixed tail of three "-1" strings, each of
// them NUL-terminated as well.
void BmsBuilder::addLoadoutName(std::string_view name) {
  m_loadout.insert(m_loadout.end(), name.begin(), name.end());
  static constexpr std::uint8_t kTail[] = {0, '-', '1', 0, '-', '1', 0, '-', '1', 0};
  m_loadout.insert(m_loadout.end(), std::begin(kTail), std::end(kTail));
}

// Each entry is the NUL-terminated weapon name followed by one value byte. For example, "gun" with
// value 5 appends the five bytes g, u, n, 0, 5.
void BmsBuilder::addAvailability(std::string_view weapon, std::uint8_t value) {
  m_availability.insert(m_availability.end(), weapon.begin(), weapon.end());
  m_availability.push_back(0);
  m_availability.push_back(value);
}

// The list index covers both halves of m_waypoints, so lists from kBaseWaypointLists upward land
// in the extra lists. The attribute is the first four bytes of the record.
void BmsBuilder::setWaypointAttrib(int list, std::uint32_t attrib) {
  putU32(m_waypoints.data() + static_cast<std::size_t>(list) * kWaypointRecordSize, attrib);
}

void BmsBuilder::setGroup(int group, std::uint32_t flags, std::int32_t commander) {
  std::uint8_t* r = m_groups.data() + static_cast<std::size_t>(group) * kGroupRecordSize;
  putU32(r, flags);
  putI32(r + 8, commander);
  putI32(r + 12, kGroupFixedValue);
}

// The name goes in at byte 4 of the sound record and is limited to kSoundFileNameSize bytes by
// putText.
void BmsBuilder::setSoundFile(int list, std::string_view name) {
  putText(m_sounds.data() + static_cast<std::size_t>(list) * kSoundRecordSize + 4,
          kSoundFileNameSize, name);
}

// The values are stored as eight int32s in the order min/max per axis, which is not the order that
// addAreaEffect uses.
void BmsBuilder::addAreaTrigger(std::int32_t number, std::int32_t minX, std::int32_t maxX,
                                std::int32_t minY, std::int32_t maxY, std::int32_t minZ,
                                std::int32_t maxZ, std::int32_t attrib) {
  m_areaTriggers.push_back({number, minX, maxX, minY, maxY, minZ, maxZ, attrib});
}

// The running trigger and action indexes are not stored here; bytes() works them out from the
// order in which the events were added.
int BmsBuilder::addEvent(std::uint32_t attrib, std::vector<Row> triggers, std::vector<Row> actions,
                         std::uint16_t storedReset, std::uint16_t storedDelay) {
  m_events.push_back({attrib, storedReset, storedDelay, std::move(triggers), std::move(actions)});
  return static_cast<int>(m_events.size()) - 1;
}

// The values are stored as nine int32s: all the minima first, then the maxima, kind, value and
// second.
void BmsBuilder::addAreaEffect(std::int32_t minX, std::int32_t minY, std::int32_t minZ,
                               std::int32_t maxX, std::int32_t maxY, std::int32_t maxZ,
                               std::int32_t kind, std::int32_t value, std::int32_t second) {
  m_effects.push_back({minX, minY, minZ, maxX, maxY, maxZ, kind, value, second});
}

std::vector<std::uint8_t> BmsBuilder::bytes() const {
  std::vector<std::uint8_t> out(m_header.begin(), m_header.end());
  auto append = [&](const auto& block) { out.insert(out.end(), block.begin(), block.end()); };
  auto u32 = [&](std::uint32_t v) {
    std::uint8_t b[4];
    putU32(b, v);
    out.insert(out.end(), b, b + 4);
  };
  auto i32s = [&](const auto& values) {
    for (std::int32_t v : values) u32(static_cast<std::uint32_t>(v));
  };

  // The loadout list always gets a closing NUL, so an empty list is one byte long. The
  // availability list gets one only when it is not empty, so an empty list stays at zero bytes.
  std::vector<std::uint8_t> loadout = m_loadout;
  loadout.push_back(0);
  std::vector<std::uint8_t> availability = m_availability;
  if (!availability.empty()) availability.push_back(0);
  // These values are written into the copy `out`. Each call therefore overwrites any counts and
  // lengths a test set through header() with the real ones, and m_header itself is left unchanged.
  putU16(out.data() + header::kLoadoutLength, static_cast<std::uint32_t>(loadout.size()));
  putU16(out.data() + header::kAvailabilityLength, static_cast<std::uint32_t>(availability.size()));
  for (std::size_t s = 0; s < 4; ++s)
    putU32(out.data() + header::kSectionCounts + 4 * s, static_cast<std::uint32_t>(m_items[s].size()));
  putU32(out.data() + header::kEventCount, static_cast<std::uint32_t>(m_events.size()));
  putU16(out.data() + header::kAreaTriggerCount, static_cast<std::uint32_t>(m_areaTriggers.size()));
  append(loadout);
  append(availability);
  for (const auto& section : m_items)
    for (const ItemRecord& r : section) append(r);
  // Only the base half of the waypoint lists goes here; the rest goes into the ZELX block further
  // down.
  out.insert(out.end(), m_waypoints.begin(),
             m_waypoints.begin() + kBaseWaypointLists * kWaypointRecordSize);
  append(m_groups);
  append(m_sounds);
  for (const auto& t : m_areaTriggers) i32s(t);

  // The total trigger and action counts come before the event records, in the same block as the
  // event count.
  std::uint32_t triggers = 0, actions = 0;
  for (const EventRecord& e : m_events) {
    triggers += static_cast<std::uint32_t>(e.triggers.size());
    actions += static_cast<std::uint32_t>(e.actions.size());
  }
  u32(static_cast<std::uint32_t>(m_events.size()));
  u32(triggers);
  u32(actions);
  // The running indexes work like this: if two events have 2 and 3 triggers, they get firstTrigger
  // 0 and 2, and the total written above is 5.
  std::uint32_t firstTrigger = 0, firstAction = 0;
  for (const EventRecord& e : m_events) {
    std::uint8_t r[kEventRecordSize] = {};
    putU32(r + event::kAttrib, e.attrib);
    putU32(r + event::kFirstTrigger, firstTrigger);
    putU32(r + event::kFirstAction, firstAction);
    putU16(r + event::kResetValue, e.reset);
    putU16(r + event::kDelayValue, e.delay);
    // The per-event trigger and action counts each take one byte in the record.
    r[event::kTriggerCount] = static_cast<std::uint8_t>(e.triggers.size());
    r[event::kActionCount] = static_cast<std::uint8_t>(e.actions.size());
    out.insert(out.end(), r, r + kEventRecordSize);
    firstTrigger += static_cast<std::uint32_t>(e.triggers.size());
    firstAction += static_cast<std::uint32_t>(e.actions.size());
  }
  // All trigger rows come first, in event order, and then all action rows. This matches the first
  // indexes written into the event records.
  for (const EventRecord& e : m_events)
    for (const Row& row : e.triggers) i32s(row);
  for (const EventRecord& e : m_events)
    for (const Row& row : e.actions) i32s(row);

  u32(static_cast<std::uint32_t>(m_effects.size()));
  for (const auto& e : m_effects) i32s(e);

  // The ZELX block consists of the magic, the version and the list count, followed by the second
  // half of m_waypoints.
  if (m_extraLists) {
    out.insert(out.end(), std::begin(kExtraListsMagic), std::end(kExtraListsMagic));
    u32(kExtraListsVersion);
    u32(kExtraListsCount);
    out.insert(out.end(), m_waypoints.begin() + kBaseWaypointLists * kWaypointRecordSize,
               m_waypoints.end());
  }
  // An embedded block set with setEmbeddedBlock is appended unchanged; if it is empty, nothing is
  // added.
  append(m_embedded);
  return out;
}

} // namespace kav::test
