#pragma once
// The mission document: everything one mission consists of while it is edited.
// A fixed-capacity block (about 23 MB, mostly the 49,152 item slots) that lives
// for the whole run and is reset, loaded and saved in place: allocate it once
// (std::make_unique), never on the stack, never copied by value.
//
// Items and events are dense arrays (the first count entries are live; deleting
// shifts the later ones down and clears the freed slot). The numbered lists are
// sparse and addressed by number; an unused slot is all zero. Derived data
// (waypoint list members, group and teleport target counts, area trigger
// extents) is rebuilt by the recounts whenever a consumer needs it.
//
// Operations that change the document mark the current page modified through
// PageHooks (mission/services.h), except clean up SSNs and flip sides.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "mission/fixed_text.h"
#include "mission/records.h"
#include "mission/services.h"

namespace kav::mission {

// Whether a reset document is the current page's: only that one looks for an
// environment and resets the page's tiles, insert list, mission text table and
// path. The other page and the spare documents take only the general defaults.
enum class PageRole { Current, Other };

// The default colours of layers 0..22, as palette indexes (the rest get 0).
extern const std::array<std::int32_t, 23> kDefaultLayerColors;

class MissionDocument {
 public:
  // An empty document with the general defaults, as a reset of a page that is
  // not current leaves it (no page services are called).
  MissionDocument();
  MissionDocument(const MissionDocument&) = delete;
  MissionDocument& operator=(const MissionDocument&) = delete;

  GeneralInformation general;
  std::array<Item, kMaxItems> items;
  std::array<WaypointList, kWaypointListSlots> waypoints;
  std::array<Group, kGroupSlots> groups;
  std::array<TeleportTarget, kTeleportTargetSlots> teleport_targets;
  std::array<Event, kMaxEvents> events;
  std::array<WavList, kWavListSlots> wav_lists;
  std::array<Layer, kLayerSlots> layers;
  std::array<AreaTrigger, kAreaTriggerSlots> area_triggers;
  // Built from the area triggers by the binary export, which keeps them here.
  std::array<AreaEffect, kMaxAreaEffects> area_effects;
  std::int32_t area_effect_count = 0;
  std::vector<WindZone> wind_zones; // filled only by a mission load

  // --- reset ---
  // Clears the whole document and applies the defaults (see PageRole). Only
  // the item and event slots that may have been used are cleared (see
  // useItemSlots), so a reset costs what the mission held, not the capacity;
  // the document is then the same, byte for byte, as a new one.
  void reset(PageRole role);

  // Slots beyond the live range are always zero, except while something writes
  // them directly. The document's own operations and the mission reader keep
  // track of how far slots were used; other code that writes item or event
  // slots at or beyond the count (before or without setting it) says so here,
  // so that the next reset clears them too.
  void useItemSlots(int end) { m_itemsUsed = std::max(m_itemsUsed, std::min(end, kMaxItems)); }
  void useEventSlots(int end) {
    m_eventsUsed = std::max(m_eventsUsed, std::min(end, kMaxEvents));
  }

  // --- live ranges (counts clamped to the capacities, whatever a reader stored) ---
  int itemCount() const;
  int eventCount() const;
  std::span<Item> liveItems() { return {items.data(), static_cast<std::size_t>(itemCount())}; }
  std::span<const Item> liveItems() const {
    return {items.data(), static_cast<std::size_t>(itemCount())};
  }
  std::span<Event> liveEvents() { return {events.data(), static_cast<std::size_t>(eventCount())}; }
  std::span<const Event> liveEvents() const {
    return {events.data(), static_cast<std::size_t>(eventCount())};
  }

  // --- SSNs ---
  // One more than the largest id of the live items; 1 for an empty document.
  int nextSsn() const;
  bool ssnExists(int ssn) const;
  // Index of the first live item with this id, or -1.
  int findItemById(int ssn) const;

  // --- items ---
  // Appends a new item of `typeId` at (x, y, z) with the next SSN and the item
  // defaults; the index, or -1 (nothing changed) when the document is full.
  // Marks the current page modified and clears its undo history.
  int addItem(std::int32_t typeId, std::int32_t x, std::int32_t y, std::int32_t z);
  // Appends a copy of `record` with a fresh id (also written into `record`);
  // with `placeTile`, a map tile is cut to whole metres and placed again through
  // the current page's tile manager. The index, or -1 when full. Marks the
  // current page modified; the undo history is kept.
  int addCopiedItem(Item& record, bool placeTile);
  // Removes item `index` (later items move down, the freed slot is cleared); a
  // map tile's placed-tile record goes with it and the other map tiles' record
  // indexes follow. False for an index outside the live items. Page flags are
  // the caller's (the command history records deletes).
  bool deleteItem(int index);
  // Removes the items at `indexes`, in that order, each removal lowering the
  // later entries that point above it (a selection stays valid while it is
  // deleted). Out-of-range entries are skipped.
  void deleteItems(std::span<const int> indexes);

  // --- derived data ---
  void recountWaypointLists();
  void recountGroups();
  void recountTeleportTargets();
  void recountAreaTriggers();
  void recountAll();

  // --- events ---
  // Inserts `event` at `position` (0 <= position < event count, and room for
  // one more) and shifts every event reference at or above it up by one.
  bool insertEvent(int position, const Event& event);
  // Appends `event` after the live events; its index, or -1 when full.
  int appendEvent(const Event& event);
  // Deletes event `position`, removes the triggers and actions that named it,
  // lowers the references above it, and resets (with one warning box each) the
  // waypoint markers that it advanced.
  bool deleteEvent(int position);
  // Exchanges live events `first` and `second`; every reference to either
  // follows its event.
  bool swapEvents(int first, int second);
  bool removeTrigger(int event, int row);
  bool insertTrigger(int event, int row, const Trigger& trigger);
  bool removeAction(int event, int row);
  bool insertAction(int event, int row, const Action& action);

  // --- heights ---
  // Height-locked items only (around saving and loading the text format).
  void heightsToAbsolute();
  void heightsToRelative();
  // Every item (around the binary export, whose file holds absolute heights).
  void allHeightsToAbsolute();
  void allHeightsToRelative();

  // --- whole-mission commands ---
  // Renumbers the SSNs to 1..item count (referenced persons, vehicles, objects
  // and powerups, buildings first) and the event references to them.
  void cleanUpSsns();
  // Exchanges the two multiplayer sides: teams 1 and 2 and the paired types.
  void flipSides();

 private:
  void clearAndApplyDefaults(PageRole role);
  void shiftHeights(bool lockedOnly, int sign);

  // High-water marks: item and event slots at and beyond these (and beyond the
  // counts) are all zero. A new document's memory is cleared whole.
  int m_itemsUsed = kMaxItems;
  int m_eventsUsed = kMaxEvents;
};

// Fills the catalog-derived and fixed defaults of an item that already holds
// its type_id (new items, and every item section the mission reader starts).
void applyItemDefaults(Item& item);

// The event-row positions that hold item SSNs, as element indexes (3..6): the
// reference table that decides whether an item is referenced. For a trigger,
// `renumbered` adds the positions that name an item outside that table (SINGLE
// conditions 42..45, PLAYER conditions 38..41), which the SSN clean-up renumbers
// too so that they keep naming the same item.
struct SsnPositions {
  int count = 0;
  int element[2] = {};
};
SsnPositions triggerSsnPositions(const Trigger& row, bool renumbered = false);
SsnPositions actionSsnPositions(const Action& row);

// True when `ssn` stands in an SSN position of a live row of a live event.
bool isSsnReferenced(const MissionDocument& document, int ssn);

} // namespace kav::mission
