/*
 * Edits the attributes of a set of selected items through the fields of one focus item, which is
 * the last index selected. The constructor drops indices that are not live items, fills the choice
 * lists from the document's slot descriptions and the services, and decides which controls every
 * selected item allows. It then loads the focus item's values. ok() compares each usable field
 * with the focus item's values as they were when OK was pressed and writes only the changed ones
 * to every selected item. Fields left alone therefore keep their per-item differences. A new type
 * stays pending in m_pendingType until OK, and moves go to the place service as one step.
 */
#include "dialogs/item_attributes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "mission/fixed_text.h"
#include "mission/item_catalog.h"
#include "text/text_util.h"
#include "text/textbin.h"

namespace kav::dialogs {
namespace {

using mission::Item;
using mission::ListEntry;
using C = AttrControl;

constexpr const char* kMsg = "Dialog Message";

constexpr int kTypeShineBox = 6006;
constexpr int kTypeShineBoxNamed = 2044;
constexpr int kOtherWaypointMarkers[] = {6026, 6027, 6028, 6092, 6093};

// True for the waypoint type itself and for the five other marker types listed above.
bool isWaypointListMarker(int type) {
  return type == mission::kTypeWaypoint ||
         std::find(std::begin(kOtherWaypointMarkers), std::end(kOtherWaypointMarkers), type) !=
             std::end(kOtherWaypointMarkers);
}
bool isNumberedMarker(int type) { return (type >= 6001 && type <= 6004) || (type >= 6094 && type <= 6099); }
bool isLinkMarker(int type) { return type >= 6030 && type <= 6033; }

// Pads the number to width 2: 3 with "Gate" gives " 3 - Gate", and 12 gives "12 - Gate".
std::string numbered(int number, std::string_view text) {
  char head[16];
  std::snprintf(head, sizeof head, "%2i - ", number);
  return head + std::string(text);
}

// Saturates into int32; used for the two signed area-effect rates.
std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
// An unsigned field typed as a number: kept within 0..2^32 - 1, stored in the
// int32 field's bits.
std::int32_t unsigned32(std::int64_t v) {
  // For example, -1 stores 0 and 4294967296 stores 0xFFFFFFFF, which reads back as -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFFll)));
}
std::int64_t shownUnsigned(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Returns the first entry holding the value, so duplicate values resolve to the earliest one;
// `otherwise` covers values not in the list.
int indexOfValue(const std::vector<ListEntry>& entries, std::int32_t value, int otherwise) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].value == value) return static_cast<int>(i);
  return otherwise;
}
// The value of entry `index`, or `otherwise` when there is none.
std::int32_t valueAt(const std::vector<ListEntry>& entries, int index, std::int32_t otherwise) {
  // Callers pass the stored value as `otherwise`, so an unchosen list compares equal to it and
  // nothing is written.
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return otherwise;
  return entries[static_cast<std::size_t>(index)].value;
}

// The entry of a list stored by position; -1 (nothing chosen, so OK leaves
// the field as it is) for a stored value the list does not offer.
int inRange(std::int32_t value, int count) { return value >= 0 && value < count ? value : -1; }

// Same unsigned test as in the general dialog, so bit 31 works on negative words.
bool bit(std::int32_t word, int n) { return ((static_cast<std::uint32_t>(word) >> n) & 1u) != 0; }
void setBit(std::int32_t& word, int n, bool on) {
  const std::uint32_t mask = 1u << n;
  auto w = static_cast<std::uint32_t>(word);
  word = static_cast<std::int32_t>(on ? (w | mask) : (w & ~mask));
}

} // namespace

// The arithmetic shift gives signed whole metres and the low half an unsigned fraction: -1.5 m
// (0xFFFE8000) splits into {-2, 32768}.
Metres splitFixed(std::int32_t value) {
  return {value >> 16, static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFFu)};
}

// Metres are clamped to int16 so they fit the high half, and the fraction is masked: {-2, 32768}
// rejoins to 0xFFFE8000, while 40000 m stores 32767 m.
std::int32_t joinFixed(const Metres& m) {
  const std::int32_t metres = std::clamp(m.metres, -32768, 32767);
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(metres) << 16) |
                                   (static_cast<std::uint32_t>(m.fraction) & 0xFFFFu));
}

// NaN gives 0. Other values truncate toward zero and saturate, so -2.7 gives -2 and 1e12 gives
// 2147483647.
std::int32_t truncateReal(double value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

// The C++ remainder keeps the sign: 300 gives 44 and -300 gives -44.
std::int32_t pauseValue(double value) { return truncateReal(value) % 256; }

// The order matters. Lists are filled before showFocus() looks up values in them, and applyRules()
// needs m_pendingType to be set first.
ItemAttributesDialog::ItemAttributesDialog(mission::MissionDocument& document, std::vector<int> selection,
                                           AttributeServices services)
    : m_document(document), m_selection(std::move(selection)), m_services(std::move(services)) {
  // Items that are not live are no part of the selection.
  std::erase_if(m_selection, [&](int i) { return i < 0 || i >= document.general.item_count; });
  // An empty selection still shows item 0 as the focus.
  m_focus = m_selection.empty() ? 0 : m_selection.back();
  // chooseType() only changes this value; the items get the new type in ok().
  m_pendingType = focus().type_id;
  fillLists();
  applyRules();
  showFocus();
}

const Item& ItemAttributesDialog::focus() const { return m_document.items[static_cast<std::size_t>(m_focus)]; }

std::string ItemAttributesDialog::title() const { return text::displayText(kMsg, "ITEMATTRIB"); }

// Without a catalog, every lookup returns null.
const mission::CatalogRecord* ItemAttributesDialog::recordOfType(int typeId) const {
  return m_services.catalog ? m_services.catalog->recordOfId(typeId) : nullptr;
}

// Classes that are not in the table show an empty text.
std::string ItemAttributesDialog::typeText() const {
  static constexpr std::pair<int, const char*> kTypes[] = {
      {1, "TYPE_VEHICLE"}, {2, "TYPE_DECORATION"}, {3, "TYPE_PERSON"}, {4, "TYPE_MARKER"},
      {5, "TYPE_BUILDING"}, {6, "TYPE_OBJECT"}, {9, "TYPE_FOLIAGE"}, {10, "TYPE_POWERUP"}};
  for (const auto& [cls, key] : kTypes)
    if (cls == focus().item_class) return text::displayText("Item Type", key);
  return {};
}

std::string ItemAttributesDialog::ssnText() const { return text::displayFormat("Items", "SSN", {focus().id}); }

// Reads the pending type, so the chosen graphic shows before OK is pressed.
std::string ItemAttributesDialog::graphicText() const {
  const mission::CatalogRecord* r = recordOfType(m_pendingType);
  return std::string("Graphic Name: ") + (r ? r->graphic : "");
}

std::string ItemAttributesDialog::typeButtonText() const {
  const mission::CatalogRecord* r = recordOfType(m_pendingType);
  if (r) return r->name;
  // The editor's own items have no catalog record.
  return focus().name;
}

// Each list pairs a shown text with the value stored in the item, so positions and stored values
// can differ.
void ItemAttributesDialog::fillLists() {
  const mission::MissionDocument& d = m_document;
  for (int i = 0; i < mission::kLayerSlots; ++i) {
    const char* name = d.layers[static_cast<std::size_t>(i)].description;
    // An empty description falls back to the numbered LAYERNAME text. Values are 0-based, while
    // the shown numbers start at 1.
    m_layers.push_back({name[0] ? numbered(i + 1, name) : numbered(i + 1, text::displayFormat(kMsg, "LAYERNAME", {i + 1})), i});
  }
  // Group value 0 is NONE; slots from 1 up show their descriptions.
  m_groups.push_back({text::displayText("Kav Resources", "NONE"), 0});
  for (int g = 1; g < mission::kGroupSlots; ++g)
    m_groups.push_back({numbered(g, d.groups[static_cast<std::size_t>(g)].description), g});
  static constexpr const char* kTeams[] = {"NEUTRALTEAM", "GOODTEAM", "EVILTEAM", "YELLOWTEAM", "VIOLETTEAM"};
  for (int t = 0; t < 5; ++t) m_teams.push_back({text::displayText("Teams", kTeams[t]), t});
  static constexpr const char* kAlerts[] = {"GREEN", "YELLOW", "RED"};
  for (int a = 0; a < 3; ++a) m_alerts.push_back({text::displayText("Colors", kAlerts[a]), a});
  // The spin colours are matched by value, and value 11 is not offered.
  static constexpr std::pair<const char*, int> kSpin[] = {
      {"NONE", 0},  {"WHITE", 1},  {"BLACK", 2}, {"GREEN", 3}, {"BLUE", 4},      {"YELLOW", 5},
      {"RED", 6},   {"VIOLET", 7}, {"ORANGE", 8}, {"GRAY", 9}, {"DARKBLUE", 10}, {"INVISIBLE", 12}};
  for (const auto& [key, value] : kSpin) m_spinColours.push_back({text::displayText("Colors", key), value});

  const int type = focus().type_id;
  // Entry 0 is NONE with value 0. The focus type alone decides which slot table fills the rest,
  // and m_listKind later decides whether ok() writes wpnumber or waypoint_id.
  m_list.push_back({text::displayText(kMsg, "NONE"), 0});
  if (type == mission::kTypeTeleportTarget) {
    m_listKind = ListKind::TeleportTargets;
    for (int t = 1; t < mission::kTeleportTargetSlots; ++t)
      m_list.push_back({numbered(t, d.teleport_targets[static_cast<std::size_t>(t)].description), t});
  } else if (type == mission::kTypeAreaTrigger) {
    m_listKind = ListKind::AreaTriggers;
    for (int t = 1; t < mission::kAreaTriggerSlots; ++t)
      m_list.push_back({numbered(t, d.area_triggers[static_cast<std::size_t>(t)].description), t});
  } else {
    m_listKind = ListKind::WaypointLists;
    for (int t = 1; t < mission::kWaypointListSlots; ++t)
      m_list.push_back({numbered(t, d.waypoints[static_cast<std::size_t>(t)].description), t});
  }
  // A waypoint name's value is its position in the service list.
  for (std::size_t i = 0; i < m_services.waypointNames.size(); ++i)
    m_wpNames.push_back({m_services.waypointNames[i], static_cast<std::int32_t>(i)});
  // NONE holds -1 here, because event 0 is a real trigger.
  m_advance.push_back({text::displayText(kMsg, "NONE"), -1});
  for (int e = 0; e < d.general.event_count; ++e) {
    char head[24];
    std::snprintf(head, sizeof head, "(%i) ", e);
    m_advance.push_back({head + std::string(d.events[static_cast<std::size_t>(e)].name), e});
  }
  m_effects.push_back({"NULL", 0});
  // At most 255 effect names are listed, with values 1..255 after "NULL" at 0.
  const std::size_t effects = std::min<std::size_t>(m_services.effectNames.size(), 255);
  for (std::size_t i = 0; i < effects; ++i)
    m_effects.push_back({m_services.effectNames[i], static_cast<std::int32_t>(i + 1)});
  // Entry 0 shows NONE but holds the NULL text as its value; each file's text and value are the
  // same name.
  m_aiFiles.push_back({text::displayText(kMsg, "NONE"), text::displayText(kMsg, "NULL")});
  for (const std::string& f : m_services.aiTextFiles) m_aiFiles.push_back({f, f});
}

// Without a callback the ground counts as 0, so absolute and relative heights match.
std::int32_t ItemAttributesDialog::focusGround() const {
  if (!m_services.groundHeight) return 0;
  return m_services.groundHeight(focus().position[0], focus().position[1]);
}

void ItemAttributesDialog::showFocus() {
  const Item& it = focus();
  AttributeFields& f = m_fields;
  // A stored layer outside the slot range shows as nothing chosen, and ok() then keeps it.
  f.layer = inRange(it.layer, mission::kLayerSlots);
  f.lfpGroup = shownUnsigned(it.lfp_group);
  f.nextSsn = shownUnsigned(it.next_ssn);
  // An unlisted colour shows as entry 0 (NONE).
  f.spinColour = indexOfValue(m_spinColours, it.color_override, 0);
  f.absoluteHeight = m_services.absoluteMode;
  // In absolute mode the shown z adds the ground under the focus x and y; the sum is done
  // unsigned, so it wraps instead of overflowing.
  const std::int32_t ground = f.absoluteHeight ? focusGround() : 0;
  f.x = splitFixed(it.position[0]);
  f.y = splitFixed(it.position[1]);
  f.z = splitFixed(static_cast<std::int32_t>(static_cast<std::uint32_t>(it.position[2]) + static_cast<std::uint32_t>(ground)));
  f.heightLock = it.height_lock != 0;
  f.heading = it.facing[0];
  f.pitch = it.facing[2];
  f.roll = it.facing[3];
  f.lessThan = bit(it.bmsi_attributes, kRemoveLessBit);
  f.moreThan = bit(it.bmsi_attributes, kRemoveMoreBit);
  f.multiplayer = bit(it.bmsi_attributes, kRemoveMultiplayerBit);
  f.lessCount = it.nolessthan;
  f.moreCount = it.nomorethan;
  // An empty stored name stays at NONE; otherwise the first file whose value matches ignoring case
  // is chosen.
  f.aiTextFile = 0;
  for (std::size_t i = 1; i < m_aiFiles.size() && it.ai_textfile[0]; ++i)
    if (text::equalsIgnoringCase(m_aiFiles[i].value, it.ai_textfile)) {
      f.aiTextFile = static_cast<int>(i);
      break;
    }
  f.group = inRange(it.group_id, mission::kGroupSlots);
  f.team = inRange(it.team, static_cast<int>(m_teams.size()));
  f.alertState = inRange(it.alert_state, static_cast<int>(m_alerts.size()));
  f.accuracy1 = it.waccuracy1;
  f.accuracy2 = it.waccuracy2;
  f.advanceTimer = it.advancetimer;
  f.moveTimer = it.movetimer;
  f.maxAttackDistance = it.max_attack_distance;
  f.maxDistance = it.edistances[1];
  f.minDistance = it.edistances[0];
  f.missionCritical = it.mission_critical != 0;
  f.nameIndex = it.name_index;
  f.budget = it.team_budget;
  // Waypoint lists are stored in waypoint_id, while teleport and area-trigger slots are stored in
  // wpnumber; a value not listed shows NONE.
  f.list = indexOfValue(m_list, m_listKind == ListKind::WaypointLists ? it.waypoint_id : it.wpnumber, 0);
  f.number = it.wpnumber;
  f.distance = it.wpdistance;
  f.waypointName = it.ttoolindex;
  f.advanceTrigger = indexOfValue(m_advance, it.wp_adv_trigger, 0);
  f.navigationWaypoint = bit(it.bmsi_attributes, kNavigationBit);
  for (std::size_t i = 0; i < kAttributeBits.size(); ++i) f.attributes[i] = bit(it.bmsi_attributes, kAttributeBits[i]);
  f.effect = 0;
  // The effect is matched by text against gen_string; no match shows "NULL".
  for (std::size_t i = 1; i < m_effects.size(); ++i)
    if (text::equalsIgnoringCase(m_effects[i].text, it.gen_string)) {
      f.effect = static_cast<int>(i);
      break;
    }
  // Starts from the shown z, so it already includes the ground in absolute mode.
  f.shineElevation = f.z;
  // The shine height is the box top minus its bottom, extra_bheight - position[2], so ground
  // height cancels out.
  f.shineHeight = splitFixed(static_cast<std::int32_t>(static_cast<std::uint32_t>(it.extra_bheight) -
                                                       static_cast<std::uint32_t>(it.position[2])));
  // For rulers, the same field is shown as a length.
  f.length = splitFixed(it.extra_bheight);
  for (int s = 0; s < kAreaEffectSlots; ++s) f.effectOn[static_cast<std::size_t>(s)] = bit(it.extra_valmode, kAreaEffectBits[static_cast<std::size_t>(s)]);
  // The slots are read in the order 0, 1, 2, 4, 3, and ok() writes them back through the same
  // mapping.
  f.effectValue = {it.extra_val[0], it.extra_val[1], shownUnsigned(it.extra_val[2]), shownUnsigned(it.extra_val[4]),
                   shownUnsigned(it.extra_val[3])};
  f.missionLink = it.extra_mlink;
}

// Sets the flags of the controls this item allows; the caller passes all flags false. Layer, spin
// colour and type button are allowed for every item.
void ItemAttributesDialog::allowFor(const Item& item, std::array<bool, kAttrControlCount>& allow) {
  auto on = [&](std::initializer_list<C> cs) {
    for (C c : cs) allow[static_cast<std::size_t>(c)] = true;
  };
  const auto position = {C::X, C::Y, C::Z, C::AbsoluteHeight, C::HeightLock};
  const auto facing = {C::Heading, C::Pitch, C::Roll};
  on({C::Layer, C::SpinColour, C::TypeButton});
  // For a pending type, markers take their branch from the new type, and the catalog record of the
  // new type is used for every class.
  const bool pending = m_pendingType != focus().type_id;
  const int type = pending && item.item_class == mission::kClassMarker ? m_pendingType : item.type_id;
  const mission::CatalogRecord* record = recordOfType(pending ? m_pendingType : item.type_id);
  // LFP comes from the record's subtypes, so items without a catalog record never count as LFP.
  const bool lfp = record && mission::hasSubtype(record->subtypes, mission::kSubtypeLfp);
  bool keepsNextSsn = false;
  switch (item.item_class) {
  case mission::kClassPerson:
    on(position), on(facing);
    on({C::LessThan, C::MoreThan, C::Multiplayer, C::Group, C::Team, C::AlertState, C::Accuracy1, C::Accuracy2,
        C::AdvanceTimer, C::MoveTimer, C::MaxAttackDistance, C::MaxDistance, C::MinDistance, C::MissionCritical,
        C::NameIndex, C::Budget, C::List, C::Number, C::Distance, C::WaypointName, C::AdvanceTrigger,
        C::NavigationWaypoint, C::Blind, C::Guard, C::Berserk, C::FlyingOrganic, C::Coward, C::AdvancedAmmo,
        C::Indestructable, C::Reflective, C::NoShadow});
    break;
  case mission::kClassVehicle:
    on(position), on(facing);
    on({C::LessThan, C::MoreThan, C::Multiplayer, C::AiTextFile, C::Group, C::Team, C::MoveTimer, C::Budget,
        C::MissionCritical, C::List, C::Number, C::Distance, C::WaypointName, C::AdvancedAmmo, C::Hovering,
        C::FlyingOrganic, C::Blind, C::Guard, C::Indestructable, C::Reflective, C::NoShadow});
    break;
  case mission::kClassBuilding:
    on(position), on(facing);
    on({C::Group, C::Team, C::NameIndex, C::MissionCritical, C::Indestructable, C::Reflective, C::NoShadow});
    break;
  case mission::kClassDecoration:
  case mission::kClassFoliage:
    on(position), on(facing);
    on({C::Group, C::Team, C::MissionCritical, C::Indestructable, C::Reflective, C::NoShadow});
    break;
  case mission::kClassObject:
    on(position), on(facing);
    on({C::Group, C::Team, C::Reflective, C::NoShadow});
    break;
  case mission::kClassPowerup:
    on(position), on(facing);
    on({C::Group, C::Team});
    break;
  case mission::kClassUtility:
    on({C::X, C::Y, C::Length});
    break;
  case mission::kClassMarker:
    if (type == mission::kTypeWaypoint) {
      on(position);
      on({C::Heading, C::Team, C::MoveTimer, C::List, C::Number, C::Distance, C::WaypointName, C::AdvanceTrigger,
          C::NavigationWaypoint});
    } else if (isWaypointListMarker(type)) {
      on(position);
      on({C::Heading, C::Team, C::Distance});
    } else if (isNumberedMarker(type)) {
      on(position), on(facing);
      on({C::Team, C::Number});
    } else if (isLinkMarker(type)) {
      on(position);
      on({C::Pitch, C::Group, C::NextSsn});
      keepsNextSsn = true;
    } else if (type == mission::kTypeAreaTrigger) {
      on(position);
      on({C::List, C::AreaEffects});
    } else if (type == mission::kTypeTeleportTarget) {
      on(position), on(facing);
      on({C::Team, C::List, C::Effect});
    } else if (type == kTypeShineBox || type == kTypeShineBoxNamed) {
      on({C::X, C::Y, C::Team, C::ShineBox});
      if (type == kTypeShineBoxNamed) on({C::NameIndex});
    } else {
      on(position);
      on({C::Group});
    }
    break;
  default:
    on(position);
    on({C::Group});
    break;
  }
  // Clears NextSsn for every branch except link markers, whatever the branches above set.
  if (!keepsNextSsn) allow[static_cast<std::size_t>(C::NextSsn)] = false;
  // Overrides the switch: LFP group follows the LFP subtype or bit value 4 of the record's attrib.
  allow[static_cast<std::size_t>(C::LfpGroup)] = lfp || (record && (record->attrib & 4u) != 0);
  // LFP items also get Distance, even in classes whose branch did not allow it.
  if (lfp) allow[static_cast<std::size_t>(C::Distance)] = true;
}

// A control is usable only if every selected item allows it; with an empty selection all controls
// stay usable.
void ItemAttributesDialog::applyRules() {
  m_usable.fill(true);
  for (int index : m_selection) {
    std::array<bool, kAttrControlCount> allow{};
    allowFor(m_document.items[static_cast<std::size_t>(index)], allow);
    for (std::size_t c = 0; c < allow.size(); ++c) m_usable[c] = m_usable[c] && allow[c];
  }
  // The kind-specific fields show for the focus item's kind.
  std::array<bool, kAttrControlCount> focusAllow{};
  allowFor(focus(), focusAllow);
  m_shown.fill(true);
  for (C c : {C::Effect, C::ShineBox, C::Length, C::AreaEffects})
    m_shown[static_cast<std::size_t>(c)] = focusAllow[static_cast<std::size_t>(c)];
  // Those items' own fields take the place of the AI attribute boxes.
  m_attributesShown = !(m_shown[static_cast<std::size_t>(C::Effect)] || m_shown[static_cast<std::size_t>(C::ShineBox)] ||
                        m_shown[static_cast<std::size_t>(C::Length)] || m_shown[static_cast<std::size_t>(C::AreaEffects)]);
  // Hides the attribute boxes, which are assumed to follow C::Blind in order, one per entry of
  // kAttributeBits.
  if (!m_attributesShown)
    for (std::size_t i = 0; i < kAttributeBits.size(); ++i) m_shown[static_cast<std::size_t>(C::Blind) + i] = false;
}

// Picks the first file whose name starts with the record's default, ignoring case: a default
// "guard" picks "Guard01.aip". An empty default or no match picks NONE.
void ItemAttributesDialog::selectAiFileFor(const mission::CatalogRecord& record) {
  const std::string_view wanted = record.default_aip;
  m_fields.aiTextFile = 0;
  if (wanted.empty()) return;
  for (std::size_t i = 1; i < m_aiFiles.size(); ++i) {
    const std::string& name = m_aiFiles[i].text;
    if (name.size() >= wanted.size() && text::equalsIgnoringCase(std::string_view(name).substr(0, wanted.size()), wanted)) {
      m_fields.aiTextFile = static_cast<int>(i);
      return;
    }
  }
}

// Returns false when a service is missing, the picker is cancelled or the record is invalid. On
// success the rules are recomputed and the AI file choice is replaced by the type's default.
bool ItemAttributesDialog::chooseType() {
  if (!m_services.chooseType || !m_services.catalog) return false;
  const int current = m_services.catalog->indexOfId(m_pendingType);
  const std::optional<int> chosen = m_services.chooseType(focus().item_class, current);
  if (!chosen) return false;
  const mission::CatalogRecord* record = m_services.catalog->record(*chosen);
  if (!record) return false;
  m_pendingType = record->id;
  applyRules();
  selectAiFileFor(*record);
  return true;
}

// Converts z and the shine elevation in place. With ground at 5 m, turning the mode on turns z =
// 10 m into 15 m, and turning it off turns it back into 10 m. The arithmetic is unsigned, so it
// wraps at the edges.
void ItemAttributesDialog::setAbsoluteHeight(bool on) {
  if (on == m_fields.absoluteHeight) return;
  const auto ground = static_cast<std::uint32_t>(focusGround());
  auto shift = [&](Metres& m) {
    const auto v = static_cast<std::uint32_t>(joinFixed(m));
    m = splitFixed(static_cast<std::int32_t>(on ? v + ground : v - ground));
  };
  shift(m_fields.z);
  shift(m_fields.shineElevation);
  m_fields.absoluteHeight = on;
  m_services.absoluteMode = on;
  if (m_services.setAbsoluteMode) m_services.setAbsoluteMode(on);
}

// `before` is a copy, because the writes below change the focus item that every comparison refers
// to.
int ItemAttributesDialog::ok() {
  const AttributeFields& f = m_fields;
  const Item before = focus(); // the focus item's values as the dialog opened on them
  auto use = [this](C c) { return usable(c); };
  auto each = [this](auto&& fn) {
    for (int index : m_selection) fn(m_document.items[static_cast<std::size_t>(index)]);
  };

  // 1. Mission critical, next SSN, LFP group, spin-map colour.
  if (use(C::MissionCritical) && f.missionCritical != (before.mission_critical != 0))
    each([&](Item& it) { it.mission_critical = f.missionCritical ? 1 : 0; });
  // Both sides are compared in stored form, so a typed 4294967295 equals a stored -1.
  if (use(C::NextSsn) && unsigned32(f.nextSsn) != before.next_ssn)
    each([&](Item& it) { it.next_ssn = unsigned32(f.nextSsn); });
  if (use(C::LfpGroup) && unsigned32(f.lfpGroup) != before.lfp_group)
    each([&](Item& it) { it.lfp_group = unsigned32(f.lfpGroup); });
  // An unchosen colour falls back to the stored one and so causes no write.
  const std::int32_t spin = valueAt(m_spinColours, f.spinColour, before.color_override);
  if (use(C::SpinColour) && spin != before.color_override) each([&](Item& it) { it.color_override = spin; });

  // 2. The effect of teleport targets.
  if (use(C::Effect) && f.effect >= 0 && static_cast<std::size_t>(f.effect) < m_effects.size()) {
    // Entry 0 stores an empty text, and a stored "NULL" counts as the same choice.
    const std::string chosen = f.effect == 0 ? std::string() : m_effects[static_cast<std::size_t>(f.effect)].text;
    const std::string stored = before.gen_string;
    const bool same = text::equalsIgnoringCase(chosen, stored) || (f.effect == 0 && text::equalsIgnoringCase(stored, "NULL"));
    if (!same)
      each([&](Item& it) {
        // In a mixed selection, only teleport targets take the effect.
        if (it.type_id == mission::kTypeTeleportTarget) mission::setText(it.gen_string, chosen);
      });
  }

  // 4. The AI text file, cut at its first "."; NONE stands for an empty one.
  if (use(C::AiTextFile) && f.aiTextFile >= 0 && static_cast<std::size_t>(f.aiTextFile) < m_aiFiles.size()) {
    std::string chosen = f.aiTextFile == 0 ? std::string() : m_aiFiles[static_cast<std::size_t>(f.aiTextFile)].value;
    // Cuts at the first dot, so "guard.aip" stores "guard"; a name without a dot stays whole.
    chosen = chosen.substr(0, chosen.find('.'));
    if (!text::equalsIgnoringCase(chosen, before.ai_textfile)) each([&](Item& it) { mission::setText(it.ai_textfile, chosen); });
  }

  // 5. The pending type.
  if (m_pendingType != before.type_id && m_services.catalog) {
    // The type change does not depend on usable(); type_id, catalog index and class are written
    // together for every selected item.
    const int index = m_services.catalog->indexOfId(m_pendingType);
    const mission::CatalogRecord* record = m_services.catalog->record(index);
    if (record)
      each([&](Item& it) {
        it.type_id = m_pendingType;
        it.catalog_index = index;
        it.item_class = record->type_class;
      });
  }

  // 6. Layer, list, number, group, advancement trigger, navigation, team, alert state.
  if (use(C::Layer) && f.layer != before.layer && f.layer >= 0 && f.layer < mission::kLayerSlots)
    each([&](Item& it) { it.layer = f.layer; });
  // Teleport and area-trigger slots go to wpnumber. For waypoint lists the slot goes to
  // waypoint_id, and Number edits wpnumber.
  const bool numberedByList = m_listKind != ListKind::WaypointLists;
  if (use(C::List)) {
    const std::int32_t list = valueAt(m_list, f.list, numberedByList ? before.wpnumber : before.waypoint_id);
    if (numberedByList && list != before.wpnumber) each([&](Item& it) { it.wpnumber = list; });
    if (!numberedByList && list != before.waypoint_id) each([&](Item& it) { it.waypoint_id = list; });
  }
  if (use(C::Number) && !numberedByList && f.number != before.wpnumber) {
    // A waypoint number above 31 is refused with a message, and nothing is stored.
    if (before.type_id == mission::kTypeWaypoint && f.number > 31) {
      platform::MessageBoxRequest box;
      box.text = text::displayFormat(kMsg, "TOO_MANY_WAYPOINTS", {32});
      box.caption = text::displayText(kMsg, "MAX_NUM_WAYPOINTS");
      box.icon = platform::Icon::Error;
      platform::host().messageBox(box);
    } else {
      each([&](Item& it) { it.wpnumber = f.number; });
    }
  }
  if (use(C::Group) && f.group != before.group_id && f.group >= 0 && f.group < mission::kGroupSlots)
    each([&](Item& it) { it.group_id = f.group; });
  const std::int32_t advance = valueAt(m_advance, f.advanceTrigger, before.wp_adv_trigger);
  if (use(C::AdvanceTrigger) && advance != before.wp_adv_trigger) each([&](Item& it) { it.wp_adv_trigger = advance; });
  if (use(C::NavigationWaypoint) && f.navigationWaypoint != bit(before.bmsi_attributes, kNavigationBit))
    each([&](Item& it) { setBit(it.bmsi_attributes, kNavigationBit, f.navigationWaypoint); });
  // 0..4 matches the five team entries.
  if (use(C::Team) && f.team != before.team && f.team >= 0 && f.team <= 4) each([&](Item& it) { it.team = f.team; });
  if (use(C::AlertState) && f.alertState != before.alert_state && f.alertState >= 0 && f.alertState <= 2)
    each([&](Item& it) { it.alert_state = f.alertState; });

  // 7. Placement, as one recorded step.
  const std::int32_t ground = f.absoluteHeight ? focusGround() : 0;
  // The mask starts at 1, so mask != 1 means at least one coordinate changed. Shown z is turned
  // back into relative z before it is compared.
  mission::Placement placement;
  int mask = 1;
  const std::int32_t x = joinFixed(f.x), y = joinFixed(f.y), z = joinFixed(f.z);
  if (use(C::X) && x != before.position[0]) mask |= mission::kPlaceX, placement.x = x;
  if (use(C::Y) && y != before.position[1]) mask |= mission::kPlaceY, placement.y = y;
  if (use(C::Z) &&
      static_cast<std::int32_t>(static_cast<std::uint32_t>(z) - static_cast<std::uint32_t>(ground)) != before.position[2])
    mask |= mission::kPlaceZ, placement.z = z;
  if (use(C::Heading) && f.heading != before.facing[0]) mask |= mission::kPlaceHeading, placement.heading = f.heading;
  if (use(C::Pitch) && f.pitch != before.facing[2]) mask |= mission::kPlacePitch, placement.pitch = f.pitch;
  if (use(C::Roll) && f.roll != before.facing[3]) mask |= mission::kPlaceRoll, placement.roll = f.roll;
  // The service receives the shown z together with the absolute flag.
  if (mask != 1 && m_services.place) m_services.place(placement, mask, f.absoluteHeight);

  // 8. Remove-if, the AI variables, the waypoint fields and the attribute boxes.
  auto checkBit = [&](C c, int n, bool on) {
    if (use(c) && on != bit(before.bmsi_attributes, n)) each([&](Item& it) { setBit(it.bmsi_attributes, n, on); });
  };
  checkBit(C::LessThan, kRemoveLessBit, f.lessThan);
  checkBit(C::MoreThan, kRemoveMoreBit, f.moreThan);
  checkBit(C::Multiplayer, kRemoveMultiplayerBit, f.multiplayer);
  // Writes through a member pointer, so one lambda covers every int32 field.
  auto number = [&](C c, std::int32_t value, std::int32_t Item::*field) {
    if (use(c) && value != before.*field) each([&](Item& it) { it.*field = value; });
  };
  number(C::LessThan, f.lessCount, &Item::nolessthan);
  number(C::MoreThan, f.moreCount, &Item::nomorethan);
  number(C::Accuracy1, truncateReal(f.accuracy1), &Item::waccuracy1);
  number(C::Accuracy2, truncateReal(f.accuracy2), &Item::waccuracy2);
  number(C::NameIndex, f.nameIndex, &Item::name_index);
  // Budget is saturated into int8 before it is compared.
  const auto budget = static_cast<std::int8_t>(std::clamp(f.budget, -128, 127));
  if (use(C::Budget) && budget != before.team_budget) each([&](Item& it) { it.team_budget = budget; });
  number(C::MaxAttackDistance, f.maxAttackDistance, &Item::max_attack_distance);
  if (use(C::MaxDistance) && f.maxDistance != before.edistances[1]) each([&](Item& it) { it.edistances[1] = f.maxDistance; });
  if (use(C::MinDistance) && f.minDistance != before.edistances[0]) each([&](Item& it) { it.edistances[0] = f.minDistance; });
  number(C::Distance, f.distance, &Item::wpdistance);
  number(C::WaypointName, f.waypointName, &Item::ttoolindex);
  // The move timer is stored modulo 256 through pauseValue.
  number(C::MoveTimer, pauseValue(f.moveTimer), &Item::movetimer);
  number(C::AdvanceTimer, truncateReal(f.advanceTimer), &Item::advancetimer);
  // Control C::Blind + i maps to attribute bit kAttributeBits[i].
  for (std::size_t i = 0; i < kAttributeBits.size(); ++i)
    checkBit(static_cast<C>(static_cast<int>(C::Blind) + static_cast<int>(i)), kAttributeBits[i], f.attributes[i]);

  // 9. What belongs to particular kinds.
  const int focusType = before.type_id;
  if (before.item_class == mission::kClassUtility && use(C::Length)) {
    // A map tile's extra_bheight is its picture: only rulers take a length.
    const std::int32_t length = joinFixed(f.length);
    if (length != before.extra_bheight)
      each([&](Item& it) {
        // Only rulers get the length, even when other utility items are selected.
        if (it.isRuler()) it.extra_bheight = length;
      });
  }
  // Writes only the focus item, with no change test. With elevation 12 m, height 3 m and ground 5
  // m, position[2] becomes 7 m and extra_bheight 10 m.
  if (focusType == kTypeShineBox && use(C::ShineBox)) {
    Item& it = m_document.items[static_cast<std::size_t>(m_focus)];
    const auto e = static_cast<std::uint32_t>(joinFixed(f.shineElevation));
    const auto h = static_cast<std::uint32_t>(joinFixed(f.shineHeight));
    const auto g = static_cast<std::uint32_t>(ground);
    it.position[2] = static_cast<std::int32_t>(e - g);
    it.extra_bheight = static_cast<std::int32_t>(e + h - g);
  }
  // Selected markers on the focus item's list with wpnumber 0 are numbered by their id minus the
  // smallest such id: ids 40, 42 and 45 get 0, 2 and 5.
  if (isWaypointListMarker(focusType)) {
    const Item& now = focus();
    if (now.waypoint_id != 0) {
      std::vector<int> unnumbered;
      std::int32_t smallest = std::numeric_limits<std::int32_t>::max();
      for (int index : m_selection) {
        const Item& it = m_document.items[static_cast<std::size_t>(index)];
        if (isWaypointListMarker(it.type_id) && it.waypoint_id == now.waypoint_id && it.wpnumber == 0) {
          unnumbered.push_back(index);
          smallest = std::min(smallest, it.id);
        }
      }
      for (int index : unnumbered) {
        Item& it = m_document.items[static_cast<std::size_t>(index)];
        it.wpnumber = static_cast<std::int32_t>(static_cast<std::int64_t>(it.id) - smallest);
      }
    }
  }
  // Applies to every area trigger in the document that shares the focus item's trigger number,
  // selected or not, and overwrites its values unconditionally.
  if (focusType == mission::kTypeAreaTrigger && use(C::AreaEffects) && focus().wpnumber != 0) {
    const std::int32_t trigger = focus().wpnumber;
    for (int i = 0; i < m_document.general.item_count; ++i) {
      Item& it = m_document.items[static_cast<std::size_t>(i)];
      if (it.type_id != mission::kTypeAreaTrigger || it.wpnumber != trigger) continue;
      setBit(it.extra_valmode, 0, false);
      for (int s = 0; s < kAreaEffectSlots; ++s)
        setBit(it.extra_valmode, kAreaEffectBits[static_cast<std::size_t>(s)], f.effectOn[static_cast<std::size_t>(s)]);
      it.extra_val[0] = clamp32(f.effectValue[kHealthRate]);
      it.extra_val[1] = clamp32(f.effectValue[kManaRate]);
      it.extra_val[2] = unsigned32(f.effectValue[kMusic1]);
      it.extra_val[4] = unsigned32(f.effectValue[kMusic2]);
      it.extra_val[3] = unsigned32(f.effectValue[kReverb]);
      // The mission link is cut to its first 8 characters.
      mission::setText(it.extra_mlink, std::string_view(f.missionLink).substr(0, 8));
    }
  }

  // 10. Height lock.
  if (use(C::HeightLock) && f.heightLock != (before.height_lock != 0))
    each([&](Item& it) { it.height_lock = f.heightLock ? 1 : 0; });

  // 11. The NULL text stands for no AI text file.
  const std::string nullText = text::displayText(kMsg, "NULL");
  // Any selected item whose AI file reads as the NULL text, ignoring case, ends up with an empty
  // name.
  each([&](Item& it) {
    if (it.ai_textfile[0] && text::equalsIgnoringCase(it.ai_textfile, nullText)) it.ai_textfile[0] = '\0';
  });

  // 12. Models that reach below height 0: a warning; the changes stay.
  if (m_services.belowZero) {
    // Once one item is found below zero, the short-circuit stops calling the callback for the
    // rest.
    bool below = false;
    each([&](Item& it) { below = below || m_services.belowZero(it); });
    if (below) {
      platform::MessageBoxRequest box;
      box.text = text::displayText(kMsg, "GEOM_ZERO");
      box.caption = text::displayText(kMsg, "WARNING");
      box.icon = platform::Icon::Warning;
      platform::host().messageBox(box);
    }
  }
  return platform::kDialogOk;
}

} // namespace kav::dialogs
