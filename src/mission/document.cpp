/*
 * Implements the mission document's in-place reset, item addition and deletion, SSN lookup, the
 * recounts of derived lists, height shifts and side flipping. A reset clears only the item and
 * event slots up to the high-water marks m_itemsUsed and m_eventsUsed, which every operation that
 * writes slots raises through useItemSlots or useEventSlots. Work that depends on the page (tiles,
 * environment, modified flag, undo history) goes through pageHooks() and terrain(), and item
 * defaults come from catalog(). Each recount rebuilds its derived data from the live items alone,
 * starting from zero.
 */
#include "mission/document.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "gamedata/file_manager.h"
#include "platform/paths.h"
#include "text/textbin.h"

namespace kav::mission {

// WHITE, TEAL, RED, ORANGE, TAN, CYAN, VIOLET, PINK, MAGENTA, BLUE, GRAY, DARKRED,
// PURPLE, DARKBLUE, DARKGREEN, YELLOW, GREEN, LTGRAY, BROWN, AQUA, INDIGO,
// DARKYELLOW, BLACK as indexes into the map's 23-colour palette.
const std::array<std::int32_t, 23> kDefaultLayerColors = {
    16, 14, 3, 0, 13, 9, 17, 18, 19, 5, 6, 15, 8, 20, 21, 2, 4, 7, 10, 11, 12, 22, 1};

namespace {

// The descriptions of the fixed "go to" waypoint lists 123..127.
constexpr const char* kGotoListKeys[] = {"GOTO_SSN_PASS", "GOTO_SSN_PASS_GUN", "GOTO_SSN_ANY",
                                         "GOTO_GROUP", "GOTO_PLAYER"};
// Lists kFirstGotoList..kFirstGotoList+4 get the descriptions of kGotoListKeys, in that order, on
// every reset.
constexpr int kFirstGotoList = 123;

// Clears a whole fixed table with one memset; the static_assert limits it to trivially copyable
// element types, for which a byte clear is allowed.
template <typename T, std::size_t N> void zero(std::array<T, N>& table) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memset(static_cast<void*>(table.data()), 0, sizeof(T) * N);
}

// Heights wrap like the 32-bit fields they live in instead of overflowing.
std::int32_t wrappingAdd(std::int32_t a, std::int64_t b) {
  // The sum is taken in uint32, so it wraps modulo 2^32 instead of overflowing; b is cut to 32
  // bits first. Example: a = 2147483647, b = 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Keeps the upper 16 bits and clears the lower ones, which rounds toward negative infinity:
// 0x00038000 becomes 0x00030000, and -0x8000 (0xFFFF8000) becomes -0x10000.
std::int32_t wholeUnits(std::int32_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) & 0xFFFF0000u);
}

// The waypoint recount's member order: the exchange sort the game data was
// always ordered with (it is not stable for equal wpnumbers, and that order is
// what the lists show).
void orderByWpnumber(WaypointList& list, const std::array<Item, kMaxItems>& items) {
  // Each outer step i swaps any later member with a smaller wpnumber into slot i, so slot i ends
  // with a smallest remaining wpnumber; the cost is quadratic in member_count.
  const int n = list.member_count;
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (items[static_cast<std::size_t>(list.members[i])].wpnumber >
          items[static_cast<std::size_t>(list.members[j])].wpnumber)
        std::swap(list.members[i], list.members[j]);
}

// Type ids that flipSides exchanges, each pair in both directions; an item whose type is in no
// pair keeps its type.
constexpr std::pair<int, int> kFlipPairs[] = {
    {6003, 6004}, {6027, 6028}, {4091, 4093}, {4098, 4100}, {2122, 2123}};

} // namespace

// Uses PageRole::Other, so construction loads no environment, page tiles or mission text; unlike
// reset, it releases no map colours first.
MissionDocument::MissionDocument() {
  clearAndApplyDefaults(PageRole::Other);
}

void MissionDocument::reset(PageRole role) {
  // The map colours are released while the old content is still in place; the clear only comes
  // after.
  pageHooks().releaseMapColours(*this);
  clearAndApplyDefaults(role);
}

void MissionDocument::clearAndApplyDefaults(PageRole role) {
  // Only what was used: the slots beyond the marks and the counts are zero
  // already, and clearing all 23 MB would cost far more than most missions.
  // (A new document's marks are the capacities; its counts are not read.)
  const auto usedItems = static_cast<std::size_t>(
      m_itemsUsed >= kMaxItems ? kMaxItems : std::max(m_itemsUsed, itemCount()));
  const auto usedEvents = static_cast<std::size_t>(
      m_eventsUsed >= kMaxEvents ? kMaxEvents : std::max(m_eventsUsed, eventCount()));
  std::memset(static_cast<void*>(&general), 0, sizeof general);
  std::memset(static_cast<void*>(items.data()), 0, sizeof(Item) * usedItems);
  std::memset(static_cast<void*>(events.data()), 0, sizeof(Event) * usedEvents);
  // The marks start again from zero; whatever fills slots later raises them once more through
  // useItemSlots and useEventSlots.
  m_itemsUsed = 0;
  m_eventsUsed = 0;
  zero(waypoints);
  zero(groups);
  zero(teleport_targets);
  zero(wav_lists);
  zero(layers);
  zero(area_triggers);
  zero(area_effects);
  area_effect_count = 0;
  // Swapping with a temporary gives back the vector's capacity, which clear() would keep.
  std::vector<WindZone>().swap(wind_zones);

  if (textEmpty(groups[1].description)) setText(groups[1].description, "All Players");
  if (textEmpty(groups[2].description)) setText(groups[2].description, "Group 2");
  // Only layers 0..22 get colours here; every later layer keeps palette index 0 from the zero.
  for (std::size_t i = 0; i < kDefaultLayerColors.size(); ++i)
    layers[i].color = kDefaultLayerColors[i];
  for (int i = 0; i < 5; ++i)
    setText(waypoints[static_cast<std::size_t>(kFirstGotoList + i)].description,
            text::displayText("Waypoints", kGotoListKeys[i]));

  // Only the current page looks for an environment, resets its tiles, loads the default mission
  // text and empties the path.
  if (role == PageRole::Current) {
    std::string environment = terrain().firstEnvironmentFile();
    const std::size_t n = environment.size();
    // Drops a four-character extension: "desert.env" becomes "desert". A name with no dot four
    // places from the end is kept whole. The environment is loaded only when a name is left.
    if (n >= 4 && environment[n - 4] == '.') environment.resize(n - 4);
    setText(general.sunset, environment);
    if (!textEmpty(general.sunset)) terrain().loadEnvironment(*this);
    setText(general.loadoutfile, text::displayText("Dialog Message", "DEFAULT"));
    pageHooks().resetPageTiles(*this);
    pageHooks().loadDefaultMissionText(*this);
    setText(general.path, "");
  }

  // The fixed general defaults below apply to every role; every weapon starts as kWeaponAlwaysOn.
  for (std::int32_t& v : general.gen_def_val) v = 0;
  general.start_time = 1500;
  general.minutes_per_day = 1440;
  setText(general.default_primary, "WPN_M4AUTO");
  setText(general.default_secondary, "WPN_colt45");
  setText(general.default_accessory, "WPN_AT4");
  for (std::int32_t& w : general.weapon_availability) w = kWeaponAlwaysOn;
  general.bonus_expiration = 10;
  general.max_saves = 3;
  general.map_zoom = 0.5f;
}

int MissionDocument::itemCount() const {
  // Clamped so that a negative or oversized count stored by a reader never indexes outside items:
  // an item_count of -5 gives 0.
  return std::clamp(general.item_count, 0, kMaxItems);
}

int MissionDocument::eventCount() const {
  return std::clamp(general.event_count, 0, kMaxEvents);
}

// --- SSNs ---

int MissionDocument::nextSsn() const {
  // Starts at 0, so an empty document, or one whose ids are all non-positive, gets 1.
  int largest = 0;
  for (const Item& item : liveItems()) largest = std::max(largest, item.id);
  // When the largest id is INT_MAX, adding one would overflow, so the search for a free id below
  // takes over.
  if (largest < INT_MAX) return largest + 1;
  // A damaged file took the largest number: hand out the smallest free one
  // (there is always one at or below the item capacity + 1).
  std::vector<bool> taken(static_cast<std::size_t>(kMaxItems) + 2, false);
  for (const Item& item : liveItems())
    if (item.id > 0 && item.id <= kMaxItems + 1) taken[static_cast<std::size_t>(item.id)] = true;
  // At most kMaxItems live items cannot fill the kMaxItems+1 ids from 1, so this loop stops inside
  // the bounds of taken.
  int ssn = 1;
  while (taken[static_cast<std::size_t>(ssn)]) ++ssn;
  return ssn;
}

bool MissionDocument::ssnExists(int ssn) const {
  return findItemById(ssn) >= 0;
}

int MissionDocument::findItemById(int ssn) const {
  // A linear scan of the live items; when ids are duplicated, the lowest index wins.
  const auto live = liveItems();
  for (std::size_t i = 0; i < live.size(); ++i)
    if (live[i].id == ssn) return static_cast<int>(i);
  return -1;
}

// --- items ---

void applyItemDefaults(Item& item) {
  const std::optional<CatalogItemDefaults> record = catalog().itemDefaults(item.type_id);
  // Without a record the item takes what an empty catalog definition holds.
  const CatalogItemDefaults d = record.value_or(CatalogItemDefaults{});
  // catalog_index and item_class are 0 when the type has no record; the other catalog fields take
  // the values of a default-constructed CatalogItemDefaults.
  item.catalog_index = record ? d.catalogIndex : 0;
  item.item_class = record ? d.typeClass : 0;

  item.waccuracy1 = item.waccuracy2 = item.perception2 = item.perfectionist2 = 100;
  item.max_attack_distance = d.maxAttackDist;
  item.edistances[0] = d.minEngagementDist;
  item.edistances[1] = d.maxEngagementDist;
  item.advancetimer = d.fireTimer;
  item.obliqueness = 15;
  item.movetimer = 0;
  item.crouchtimer = 3;
  item.shoottimer = 5;
  item.attention = 30;
  item.wpdistance = 10;
  item.wp_adv_trigger = -1;

  setText(item.ai_textfile, "");
  // The default AI file is kept only when it is named and the file with the extension aip exists;
  // otherwise ai_textfile stays empty.
  if (!d.defaultAip.empty() && gamedata::fileExists(platform::setExtension(d.defaultAip, "aip")))
    setText(item.ai_textfile, d.defaultAip);

  setText(item.gen_string, "null");

  // The evil flag is tested after the good one, so a record flagged with both gets team 2; a
  // record with neither gives team 0.
  item.team = 0;
  if (d.attributeFlags & kCatalogGood) item.team = 1;
  if (d.attributeFlags & kCatalogEvil) item.team = 2;
}

int MissionDocument::addItem(std::int32_t typeId, std::int32_t x, std::int32_t y, std::int32_t z) {
  const int index = itemCount();
  // A full document returns before any hook is called, so nothing is marked modified.
  if (index >= kMaxItems) return -1;
  pageHooks().markCurrentPageModified();
  // The undo history is cleared here, while addCopiedItem keeps it.
  pageHooks().clearCurrentPageHistory();

  Item& item = items[static_cast<std::size_t>(index)];
  // The slot is reset first, so no field of a former occupant survives.
  item = Item{};
  item.type_id = typeId;
  // nextSsn runs before item_count is raised, so this slot, which is not yet live, takes no part
  // in it.
  item.id = nextSsn();
  applyItemDefaults(item);
  item.position[0] = x;
  item.position[1] = y;
  item.position[2] = z;
  item.extra_bheight = z;
  const MissionDocument* page = pageHooks().currentPageDocument();
  // The layer comes from the current page's document when there is one, so an item added to the
  // other page takes the current page's active layer.
  item.layer = (page ? page : this)->general.current_layer;
  for (int i = 0; i < 4; ++i) item.extra_val[i] = general.gen_def_val[i];
  item.extra_val[4] = 0;
  item.extra_valmode = 0;
  setText(item.extra_mlink, "");
  // The count is raised only after the slot is fully written; useItemSlots then keeps the reset's
  // high-water mark past this slot.
  general.item_count = index + 1;
  useItemSlots(index + 1);
  return index;
}

int MissionDocument::addCopiedItem(Item& record, bool placeTile) {
  const int index = itemCount();
  if (index >= kMaxItems) return -1;
  pageHooks().markCurrentPageModified();
  // The fresh id is written into record as well, so the caller sees the id that the copy took.
  record.id = nextSsn();
  Item& item = items[static_cast<std::size_t>(index)];
  item = record;
  // The position is snapped before placeTile, so the tile is placed where the item stands. The
  // tile picture is the low byte of extra_val[0] and the layer is the low 16 bits of layer. Any
  // result below -1 is stored as -1, meaning no record.
  if (placeTile && item.isMapTile()) {
    item.position[0] = wholeUnits(item.position[0]);
    item.position[1] = wholeUnits(item.position[1]);
    item.extra_val[1] = std::max(
        pageHooks().placeTile(item.type_id - kFirstMapTileType, item.position[0], item.position[1],
                              item.extra_val[0] & 0xFF, item.layer & 0xFFFF),
        -1);
  }
  general.item_count = index + 1;
  useItemSlots(index + 1);
  return index;
}

bool MissionDocument::deleteItem(int index) {
  if (index < 0 || index >= itemCount()) return false;
  const int one[] = {index};
  deleteItems(one);
  return true;
}

void MissionDocument::deleteItems(std::span<const int> indexes) {
  const int count = itemCount();
  // Every entry names the item it named when the deletion started (the later
  // entries follow the removals), so the whole selection goes in one pass.
  std::vector<bool> doomed(static_cast<std::size_t>(count), false);
  int doomedCount = 0;
  // Out-of-range and repeated entries are skipped through doomed: with 10 items, {3, 3, 99}
  // deletes only item 3.
  for (int index : indexes) {
    if (index < 0 || index >= count || doomed[static_cast<std::size_t>(index)]) continue;
    doomed[static_cast<std::size_t>(index)] = true;
    ++doomedCount;
  }
  // When no entry is valid, nothing is touched, not even the placed tiles.
  if (doomedCount == 0) return;

  // The placed-tile records of deleted map tiles, highest first so that each
  // record index is still the original one when it is removed.
  std::vector<int> records;
  for (int i = 0; i < count; ++i) {
    const Item& item = items[static_cast<std::size_t>(i)];
    if (doomed[static_cast<std::size_t>(i)] && item.isMapTile() && item.extra_val[1] >= 0)
      records.push_back(item.extra_val[1]);
  }
  // Descending with duplicates dropped, so two deleted tiles that share a record remove it only
  // once.
  std::sort(records.begin(), records.end(), std::greater<>());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  std::vector<int> removed;
  // Only records that the hook reports as removed count toward the renumbering below.
  for (int record : records)
    if (pageHooks().removePlacedTile(*this, record)) removed.push_back(record);
  std::sort(removed.begin(), removed.end());

  // Stable compaction: the surviving items keep their relative order and move down to index out.
  int out = 0;
  for (int i = 0; i < count; ++i) {
    if (doomed[static_cast<std::size_t>(i)]) continue;
    if (out != i) items[static_cast<std::size_t>(out)] = items[static_cast<std::size_t>(i)];
    Item& item = items[static_cast<std::size_t>(out)];
    if (!removed.empty() && item.isMapTile() && item.extra_val[1] >= 0) {
      // Records at or above a removed one moved down.
      const auto below = std::upper_bound(removed.begin(), removed.end(), item.extra_val[1]);
      item.extra_val[1] -= static_cast<std::int32_t>(below - removed.begin());
    }
    ++out;
  }
  // The mark is raised to the count before the deletion, and then the freed tail [out, count) is
  // zeroed.
  useItemSlots(count);
  std::memset(static_cast<void*>(&items[static_cast<std::size_t>(out)]), 0,
              sizeof(Item) * static_cast<std::size_t>(count - out));
  general.item_count = out;
}

// --- derived data ---

void MissionDocument::recountWaypointLists() {
  // Only the counts are reset; member slots beyond a count keep their old values.
  for (WaypointList& list : waypoints) list.member_count = 0;
  const int waypointIndex = catalog().indexOfId(kTypeWaypoint);
  // indexOfId returning 0 is taken to mean no record, the same value that applyItemDefaults stores
  // for a type without one.
  if (waypointIndex == 0) return; // no waypoint record: nothing can be a marker
  const auto live = liveItems();
  for (std::size_t i = 0; i < live.size(); ++i) {
    Item& item = live[i];
    // Markers are recognised by catalog index, not by type_id.
    if (item.catalog_index != waypointIndex) continue;
    if (item.waypoint_id < 1 || item.waypoint_id >= kWaypointListSlots) {
      // An out-of-range list number is written back as 0 on the item itself, so the recount also
      // repairs waypoint_id.
      item.waypoint_id = 0;
      continue;
    }
    WaypointList& list = waypoints[static_cast<std::size_t>(item.waypoint_id)];
    // A list records at most 64 markers; further ones are left out.
    if (list.member_count < kWaypointMembers)
      list.members[list.member_count++] = static_cast<std::int32_t>(i);
  }
  // Lists 128 and above keep item order: the binary export sorts those itself.
  for (int n = 1; n <= 127; ++n) orderByWpnumber(waypoints[static_cast<std::size_t>(n)], items);
}

void MissionDocument::recountGroups() {
  // Group 0 and numbers at or beyond kGroupSlots are never counted.
  for (Group& group : groups) group.member_count = 0;
  for (const Item& item : liveItems())
    if (item.group_id >= 1 && item.group_id < kGroupSlots)
      ++groups[static_cast<std::size_t>(item.group_id)].member_count;
}

void MissionDocument::recountTeleportTargets() {
  for (TeleportTarget& target : teleport_targets) target.member_count = 0;
  // Teleport targets are counted by wpnumber, for items of type kTypeTeleportTarget only.
  for (const Item& item : liveItems())
    if (item.type_id == kTypeTeleportTarget && item.wpnumber >= 1 &&
        item.wpnumber < kTeleportTargetSlots)
      ++teleport_targets[static_cast<std::size_t>(item.wpnumber)].member_count;
}

void MissionDocument::recountAreaTriggers() {
  // used holds the trigger number w once any marker names it, and 0 otherwise.
  for (AreaTrigger& trigger : area_triggers) trigger.used = 0;
  const int markerIndex = catalog().indexOfId(kTypeAreaTrigger);
  if (markerIndex == 0) return;
  const auto live = liveItems();
  for (std::size_t i = 0; i < live.size(); ++i) {
    const Item& item = live[i];
    const int w = item.wpnumber;
    if (item.catalog_index != markerIndex || w < 1 || w >= kAreaTriggerSlots) continue;
    AreaTrigger& t = area_triggers[static_cast<std::size_t>(w)];
    const std::int32_t x = item.position[0], y = item.position[1], z = item.position[2];
    if (t.used == 0) {
      t.used = w;
      t.first_point = static_cast<std::int32_t>(i);
      t.bounds[kMinX] = t.bounds[kMaxX] = x;
      t.bounds[kMinY] = t.bounds[kMaxY] = y;
      t.bounds[kMinZ] = t.bounds[kMaxZ] = z;
      continue;
    }
    // first_point follows the marker with the strictly smallest x, so on a tie the earlier index
    // stays: markers at x 10, 4, 4 make the second marker first_point.
    if (x < t.bounds[kMinX]) {
      t.bounds[kMinX] = x;
      t.first_point = static_cast<std::int32_t>(i);
    }
    t.bounds[kMaxX] = std::max(t.bounds[kMaxX], x);
    t.bounds[kMinY] = std::min(t.bounds[kMinY], y);
    t.bounds[kMaxY] = std::max(t.bounds[kMaxY], y);
    t.bounds[kMinZ] = std::min(t.bounds[kMinZ], z);
    t.bounds[kMaxZ] = std::max(t.bounds[kMaxZ], z);
  }
}

void MissionDocument::recountAll() {
  // The lists are independent, so the order of the recounts does not matter.
  recountWaypointLists();
  recountGroups();
  recountTeleportTargets();
  recountAreaTriggers();
}

// --- heights ---

void MissionDocument::shiftHeights(bool lockedOnly, int sign) {
  const TerrainSource& ground = terrain();
  for (Item& item : liveItems()) {
    // sign +1 adds the ground height at the item's x and y, and -1 subtracts it: ground 500 and z
    // 20 give 520, and back again. The product is taken in 64 bits, so it cannot overflow before
    // wrappingAdd.
    if (lockedOnly && item.height_lock == 0) continue;
    // Taken once, before either field changes.
    const std::int64_t h =
        std::int64_t{ground.groundHeight(*this, item.position[0], item.position[1])} * sign;
    item.position[2] = wrappingAdd(item.position[2], h);
    item.extra_bheight = wrappingAdd(item.extra_bheight, h);
  }
}

void MissionDocument::heightsToAbsolute() {
  shiftHeights(true, 1);
}
void MissionDocument::heightsToRelative() {
  shiftHeights(true, -1);
}
void MissionDocument::allHeightsToAbsolute() {
  shiftHeights(false, 1);
}
void MissionDocument::allHeightsToRelative() {
  shiftHeights(false, -1);
}

// --- flip sides ---

void MissionDocument::flipSides() {
  for (Item& item : liveItems()) {
    // Only teams 1 and 2 exchange; every other team is kept.
    if (item.team == 1)
      item.team = 2;
    else if (item.team == 2)
      item.team = 1;
    for (const auto& [a, b] : kFlipPairs) {
      // The first matching pair applies and the loop then breaks, so a later pair can never flip
      // the type back.
      const int other = item.type_id == a ? b : item.type_id == b ? a : 0;
      if (other == 0) continue;
      item.type_id = other;
      // Keep catalog index and class in step with the new type.
      const std::optional<CatalogItemDefaults> record = catalog().itemDefaults(other);
      // catalog_index always takes what indexOfId returns, while item_class keeps its old value
      // when the new type has no record.
      item.catalog_index = catalog().indexOfId(other);
      if (record) item.item_class = record->typeClass;
      break;
    }
  }
}

} // namespace kav::mission
