/*
 * Edits one entry at a time of six document tables: waypoint lists, area triggers, groups,
 * teleport targets, wav lists and layer names. A traits row per kind supplies the resource, first
 * record, count, shown-number offset and description limit. load copies the current record into
 * the editing fields, and each setter trims its input and calls store. store writes the fields
 * back and marks the page modified only when the record differs afterwards; select stores the old
 * entry before loading the new one. LayerVisibilityEditor flips bits of the hidden-layer mask and
 * keeps the default layer shown, and PlayerWaypointNamesEditor edits the blue and red waypoint
 * name numbers as text and writes them on OK.
 */
#include "dialogs/list_editors.h"

#include <algorithm>
#include <cstdio>

#include "mapview/palette.h"
#include "mission/fixed_text.h"
#include "mission/listings.h"
#include "mission/services.h"
#include "text/textbin.h"

namespace kav::dialogs {
namespace {

constexpr std::string_view kDialog = "Dialog Message";
// Colours an area trigger can take: the map's first 17 (orange to white).
constexpr int kAreaTriggerColours = 17;

// One row of per-kind constants: the dialog resource, the table's first record and entry count,
// the offset added to the number shown, and the longest description kept.
struct TableTraits {
  std::string_view resource;
  int first; // record number of the first entry
  int count;
  int shownOffset; // added to the record number in the list
  std::size_t descriptionLimit;
};

// The array is indexed by the TableKind value, so its rows must follow the enum's order, and a new
// kind needs a row in the matching place. The four tables whose first record is 1 never list
// record 0. Wav lists and layers start at record 0 but show their numbers from 1.
const TableTraits& traits(TableKind kind) {
  static constexpr TableTraits kTraits[] = {
      {"EDITWAYPOINTS", 1, mission::kWaypointListSlots - 1, 0, 249},
      {"EDITAREATRIGGERS", 1, mission::kAreaTriggerSlots - 1, 0, 249},
      {"EDITGROUPS", 1, mission::kGroupSlots - 1, 0, 249},
      {"EDIT_TELETARGS", 1, mission::kTeleportTargetSlots - 1, 0, 249},
      {"EDITWAVLISTS", 0, mission::kWavListSlots, 1, 79},
      {"LAYERNAMES", 0, mission::kLayerSlots, 1, 79},
  };
  return kTraits[static_cast<int>(kind)];
}

// The number is padded to two places, so numbered(3, "Gate") gives " 3 - Gate".
std::string numbered(int number, std::string_view text) {
  char head[16];
  std::snprintf(head, sizeof head, "%2i - ", number);
  return head + std::string(text);
}

} // namespace

// Waypoints and layer names offer the whole map palette and area triggers only its first 17
// colours. Every other kind gets an empty list, and each name shown comes from the "Colors" texts.
std::vector<std::string> colourChoices(TableKind kind) {
  int n = 0;
  if (kind == TableKind::Waypoints || kind == TableKind::LayerNames) n = mapview::kPaletteSize;
  if (kind == TableKind::AreaTriggers) n = kAreaTriggerColours;
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i)
    out.emplace_back(text::displayText("Colors", mapview::kPalette[static_cast<std::size_t>(i)].name));
  return out;
}

// --- the shared pattern ---

TableEditor::TableEditor(TableKind kind, const EditorPage& page) : m_kind(kind), m_page(page) {
  // Loading here sets m_loaded, so store has the starting entry's record to write back. Without
  // it, every store would do nothing.
  load();
}

std::string_view TableEditor::resourceName() const {
  return traits(m_kind).resource;
}

std::string TableEditor::title() const {
  switch (m_kind) {
  case TableKind::Waypoints: return text::displayText(kDialog, "WAYPOINTS");
  case TableKind::AreaTriggers: return text::displayText(kDialog, "AREA_TRIGGERS");
  case TableKind::Groups: return text::displayText(kDialog, "GROUPS");
  case TableKind::TeleportTargets: return "Edit Teleport Targets";
  case TableKind::WavLists: return "Wav File Lists";
  case TableKind::LayerNames: return text::displayText(kDialog, "LAYER_NAMES");
  }
  return {};
}

int TableEditor::entryCount() const {
  return traits(m_kind).count;
}

// An entry index becomes a record number by adding the table's first record: waypoints entry 0 is
// record 1.
int TableEditor::numberOf(int entry) const {
  return traits(m_kind).first + entry;
}

std::string TableEditor::entryText(int entry) const {
  const int n = numberOf(entry);
  const auto slot = static_cast<std::size_t>(n);
  const mission::MissionDocument& d = m_page.document;
  std::string_view text;
  switch (m_kind) {
  case TableKind::Waypoints: text = mission::textOf(d.waypoints[slot].description); break;
  case TableKind::AreaTriggers: text = mission::textOf(d.area_triggers[slot].description); break;
  case TableKind::Groups: text = mission::textOf(d.groups[slot].description); break;
  case TableKind::TeleportTargets:
    text = mission::textOf(d.teleport_targets[slot].description);
    break;
  case TableKind::WavLists: text = mission::textOf(d.wav_lists[slot].description); break;
  case TableKind::LayerNames: text = mission::textOf(d.layers[slot].description); break;
  }
  // The shown number adds the offset, so layer record 0 appears as " 1 - name" while waypoint
  // record 1 appears as " 1 - ...".
  return numbered(n + traits(m_kind).shownOffset, text);
}

std::vector<std::string> TableEditor::entries() const {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(entryCount()));
  for (int e = 0; e < entryCount(); ++e) out.push_back(entryText(e));
  return out;
}

// The file name, colour and flags are cleared first, so kinds that lack them hold zeros and write
// nothing stale.
void TableEditor::load() {
  const auto slot = static_cast<std::size_t>(numberOf(m_entry));
  const mission::MissionDocument& d = m_page.document;
  m_fileName.clear();
  m_colour = 0;
  m_flags = 0;
  switch (m_kind) {
  case TableKind::Waypoints:
    m_description = mission::textOf(d.waypoints[slot].description);
    m_colour = d.waypoints[slot].color;
    m_flags = d.waypoints[slot].attrib;
    break;
  case TableKind::AreaTriggers:
    m_description = mission::textOf(d.area_triggers[slot].description);
    m_colour = d.area_triggers[slot].color;
    m_flags = d.area_triggers[slot].attrib;
    break;
  case TableKind::Groups: m_description = mission::textOf(d.groups[slot].description); break;
  case TableKind::TeleportTargets:
    m_description = mission::textOf(d.teleport_targets[slot].description);
    break;
  case TableKind::WavLists:
    m_description = mission::textOf(d.wav_lists[slot].description);
    m_fileName = mission::textOf(d.wav_lists[slot].file_name);
    break;
  case TableKind::LayerNames:
    m_description = mission::textOf(d.layers[slot].description);
    m_colour = d.layers[slot].color;
    break;
  }
  // From here on store may write the fields back.
  m_loaded = true;
}

namespace {

// The record behind a table's entry, compared before and after a store.
template <typename Fn> bool recordChanged(mission::MissionDocument& d, TableKind kind,
                                          std::size_t slot, Fn store) {
  // The record is copied before the store and compared with == afterwards, so every record type
  // involved needs an equality operator.
  auto changed = [&](auto& record) {
    const auto before = record;
    store();
    return !(record == before);
  };
  switch (kind) {
  case TableKind::Waypoints: return changed(d.waypoints[slot]);
  case TableKind::AreaTriggers: return changed(d.area_triggers[slot]);
  case TableKind::Groups: return changed(d.groups[slot]);
  case TableKind::TeleportTargets: return changed(d.teleport_targets[slot]);
  case TableKind::WavLists: return changed(d.wav_lists[slot]);
  case TableKind::LayerNames: return changed(d.layers[slot]);
  }
  return false;
}

} // namespace

void TableEditor::store() {
  // Nothing is written until a record has been loaded.
  if (!m_loaded) return;
  const auto slot = static_cast<std::size_t>(numberOf(m_entry));
  // A stored change must not be lost when the editor is left with Escape:
  // the page asks to be saved from now on.
  if (recordChanged(m_page.document, m_kind, slot, [&] { write(); }))
    mission::pageHooks().markCurrentPageModified();
}

void TableEditor::write() {
  const auto slot = static_cast<std::size_t>(numberOf(m_entry));
  mission::MissionDocument& d = m_page.document;
  // Descriptions are cut to the kind's limit: 249 characters for the numbered tables, 79 for wav
  // lists and layers.
  const std::string description = cutText(m_description, descriptionLimit());
  switch (m_kind) {
  case TableKind::Waypoints:
    // The fixed go-to lists keep what the document gave them.
    if (!fieldsEnabled()) break;
    mission::setText(d.waypoints[slot].description, description);
    d.waypoints[slot].color = m_colour;
    // Only the low three bits are replaced (the no-loop, blue and red boxes), and the higher bits
    // are kept. For example, attrib 0x18 with flags 5 becomes 0x1D.
    d.waypoints[slot].attrib = (d.waypoints[slot].attrib & ~7) | (m_flags & 7);
    break;
  case TableKind::AreaTriggers:
    mission::setText(d.area_triggers[slot].description, description);
    d.area_triggers[slot].color = m_colour;
    // Only the low two bits are replaced (the mission area and 3D volume boxes).
    d.area_triggers[slot].attrib = (d.area_triggers[slot].attrib & ~3) | (m_flags & 3);
    break;
  case TableKind::Groups: mission::setText(d.groups[slot].description, description); break;
  case TableKind::TeleportTargets:
    mission::setText(d.teleport_targets[slot].description, description);
    break;
  case TableKind::WavLists:
    mission::setText(d.wav_lists[slot].description, description);
    mission::setText(d.wav_lists[slot].file_name, cutText(m_fileName, fileNameLimit()));
    break;
  case TableKind::LayerNames:
    mission::setText(d.layers[slot].description, description);
    d.layers[slot].color = m_colour;
    break;
  }
}

void TableEditor::select(int entry) {
  // An index out of range, or the entry already shown, is ignored. Otherwise the current entry is
  // stored first, so switching entries never drops an edit.
  if (entry < 0 || entry >= entryCount() || entry == m_entry) return;
  store();
  m_entry = entry;
  load();
}

std::string TableEditor::descriptionLabel() const {
  switch (m_kind) {
  case TableKind::TeleportTargets: return "Description";
  case TableKind::LayerNames: return text::displayText(kDialog, "NAME");
  default: return text::displayText(kDialog, "DESCRIPTION");
  }
}

std::size_t TableEditor::descriptionLimit() const {
  return traits(m_kind).descriptionLimit;
}

void TableEditor::setDescription(std::string_view text) {
  // The description of a fixed waypoint list cannot be edited.
  if (!fieldsEnabled()) return;
  m_description = cutText(text, descriptionLimit());
  store();
}

std::string TableEditor::fileNameLabel() const {
  return text::displayText(kDialog, "WAV_FILE_NAME");
}

void TableEditor::setFileName(std::string_view text) {
  // Only kinds with a file name accept one.
  if (!hasFileName()) return;
  m_fileName = cutText(text, fileNameLimit());
  store();
}

bool TableEditor::hasColour() const {
  return m_kind == TableKind::Waypoints || m_kind == TableKind::AreaTriggers ||
         m_kind == TableKind::LayerNames;
}

std::string TableEditor::colourLabel() const {
  return hasColour() ? text::displayText(kDialog, "COLOR") : "";
}

void TableEditor::setColour(int position) {
  if (!hasColour() || !fieldsEnabled()) return;
  // The position must index the kind's colour choices, so area triggers accept 0..16.
  if (position < 0 || position >= static_cast<int>(colourChoices(m_kind).size())) return;
  m_colour = position;
  store();
  // The map draws with these colours, so it is redrawn after each change.
  m_page.redrawMap();
}

// Each control pairs its label with the bit of m_flags it toggles. Kinds other than waypoints and
// area triggers have none.
std::vector<TableEditor::FlagControl> TableEditor::flagControls() const {
  if (m_kind == TableKind::Waypoints)
    return {{text::displayText(kDialog, "WAYPOINT_NOLOOP"), 0},
            {text::displayText(kDialog, "WAYPOINT_BLUE"), 1},
            {text::displayText(kDialog, "WAYPOINT_RED"), 2}};
  if (m_kind == TableKind::AreaTriggers)
    return {{text::displayText(kDialog, "MISSION_AREA"), 0}, {"!3D Volume Trigger", 1}};
  return {};
}

void TableEditor::setFlag(int bit, bool on) {
  const auto controls = flagControls();
  // A bit the kind does not offer is ignored, so setFlag(2, ...) on an area trigger does nothing.
  if (!fieldsEnabled() || std::none_of(controls.begin(), controls.end(),
                                       [bit](const FlagControl& f) { return f.bit == bit; }))
    return;
  // For example, flags 1 with setFlag(2, true) becomes 5.
  m_flags = on ? (m_flags | (1 << bit)) : (m_flags & ~(1 << bit));
  store();
  // No loop changes the links the map draws.
  if (m_kind == TableKind::Waypoints && bit == 0) m_page.redrawMap();
}

// The size label is built from member_count. Area triggers, wav lists and layer names give an
// empty label.
std::string TableEditor::sizeLabel() const {
  const auto slot = static_cast<std::size_t>(numberOf(m_entry));
  const mission::MissionDocument& d = m_page.document;
  switch (m_kind) {
  case TableKind::Waypoints:
    return text::displayFormat(kDialog, "SIZE", {d.waypoints[slot].member_count});
  case TableKind::Groups: return text::displayFormat(kDialog, "SIZE", {d.groups[slot].member_count});
  case TableKind::TeleportTargets:
    return text::displayFormat(kDialog, "SIZE", {d.teleport_targets[slot].member_count});
  default: return {};
  }
}

// Only waypoint entries can be disabled, and only those whose record number lies in the fixed-list
// range.
bool TableEditor::fieldsEnabled() const {
  const int n = numberOf(m_entry);
  return !(m_kind == TableKind::Waypoints && n >= kFirstFixedWaypointList &&
           n <= kLastFixedWaypointList);
}

std::string TableEditor::selectButtonText() const {
  switch (m_kind) {
  case TableKind::Waypoints:
  case TableKind::AreaTriggers: return text::displayText(kDialog, "SELECT_MARKERS");
  case TableKind::Groups: return text::displayText(kDialog, "SELECT_MEMBERS");
  case TableKind::TeleportTargets: return "SelectTargets";
  default: return {};
  }
}

int TableEditor::selectMembers() {
  // With no selection attached, or for a kind without a select button (wav lists, layers), nothing
  // is added and the result is 0.
  if (!m_page.selection || selectButtonText().empty()) return 0;
  std::vector<int>& selection = *m_page.selection;
  const mission::MissionDocument& d = m_page.document;
  const int n = numberOf(m_entry);
  int added = 0;
  // Items already selected are skipped, so the count returned covers only the new additions.
  auto add = [&](int index) {
    if (std::find(selection.begin(), selection.end(), index) != selection.end()) return;
    selection.push_back(index);
    ++added;
  };
  const auto items = d.liveItems();
  const int count = static_cast<int>(items.size());
  switch (m_kind) {
  case TableKind::Waypoints: {
    const mission::WaypointList& list = d.waypoints[static_cast<std::size_t>(n)];
    // member_count is clamped to 0..kWaypointMembers, and a member index outside the live items is
    // skipped.
    const int members = std::clamp(list.member_count, 0, mission::kWaypointMembers);
    for (int m = 0; m < members; ++m) {
      const int index = list.members[static_cast<std::size_t>(m)];
      if (index >= 0 && index < count) add(index);
    }
    break;
  }
  case TableKind::AreaTriggers:
    for (int i = 0; i < count; ++i) {
      const mission::Item& item = items[static_cast<std::size_t>(i)];
      // Area triggers are matched by type and wpnumber whether visible or not. Groups and teleport
      // targets also require the item to be visible.
      if (item.type_id == mission::kTypeAreaTrigger && item.wpnumber == n) add(i);
    }
    break;
  case TableKind::Groups:
    for (int i = 0; i < count; ++i)
      if (items[static_cast<std::size_t>(i)].group_id == n && m_page.isVisible(i)) add(i);
    break;
  case TableKind::TeleportTargets:
    for (int i = 0; i < count; ++i) {
      const mission::Item& item = items[static_cast<std::size_t>(i)];
      if (item.type_id == mission::kTypeTeleportTarget && item.wpnumber == n && m_page.isVisible(i))
        add(i);
    }
    break;
  default: break;
  }
  // The map is redrawn even when nothing was added.
  m_page.redrawMap();
  return added;
}

std::string TableEditor::printButtonText() const {
  switch (m_kind) {
  case TableKind::Waypoints:
  case TableKind::AreaTriggers:
  case TableKind::Groups: return text::displayText(kDialog, "PRINT_LIST");
  case TableKind::TeleportTargets: return "Print";
  default: return {};
  }
}

bool TableEditor::print() {
  // The pending edits are stored first, so the printed list includes them.
  store();
  switch (m_kind) {
  case TableKind::Waypoints:
    return mission::printNumberedList(mission::NumberedList::Waypoints, m_page.document);
  case TableKind::AreaTriggers:
    return mission::printNumberedList(mission::NumberedList::AreaTriggers, m_page.document);
  case TableKind::Groups:
    return mission::printNumberedList(mission::NumberedList::Groups, m_page.document);
  case TableKind::TeleportTargets:
    return mission::printNumberedList(mission::NumberedList::TeleportTargets, m_page.document);
  default: return false;
  }
}

// Unlike store, OK marks the page modified even when nothing changed.
void TableEditor::ok() {
  store();
  mission::pageHooks().markCurrentPageModified();
}

// Wav lists and layer names return false and store nothing. The other kinds store and return true.
bool TableEditor::escape() {
  if (m_kind == TableKind::WavLists || m_kind == TableKind::LayerNames) return false;
  store();
  return true;
}

// --- layer visibility ---

LayerVisibilityEditor::LayerVisibilityEditor(const EditorPage& page) : m_page(page) {}

// An unnamed layer uses the LAYERNAME format with its 1-based number. A named one reads like " 5 -
// name".
std::string LayerVisibilityEditor::layerLabel(int layer) const {
  if (layer < 0 || layer >= kLayers) return {};
  const auto name = mission::textOf(m_page.document.layers[static_cast<std::size_t>(layer)].description);
  if (name.empty()) return text::displayFormat(kDialog, "LAYERNAME", {layer + 1});
  return numbered(layer + 1, name);
}

// A set bit in hidden_layers means the layer is hidden, so layer 3 is visible when bit 3 is clear.
bool LayerVisibilityEditor::visible(int layer) const {
  if (layer < 0 || layer >= kLayers) return false;
  return ((static_cast<std::uint32_t>(m_page.document.general.hidden_layers) >> layer) & 1u) == 0;
}

int LayerVisibilityEditor::defaultLayer() const {
  return m_page.document.general.current_layer;
}

void LayerVisibilityEditor::setVisible(int layer, bool on) {
  if (layer < 0 || layer >= kLayers) return;
  auto mask = static_cast<std::uint32_t>(m_page.document.general.hidden_layers);
  // Showing a layer clears its bit and hiding it sets the bit.
  mask = on ? (mask & ~(1u << layer)) : (mask | (1u << layer));
  m_page.document.general.hidden_layers = static_cast<std::int32_t>(mask);
  changed();
}

void LayerVisibilityEditor::showAll() {
  m_page.document.general.hidden_layers = 0;
  changed();
}

void LayerVisibilityEditor::hideAll() {
  // -1 sets every bit, and changed then clears the default layer's bit again.
  m_page.document.general.hidden_layers = -1;
  changed();
}

void LayerVisibilityEditor::setDefaultLayer(int layer) {
  if (layer < 0 || layer >= kLayers) return;
  m_page.document.general.current_layer = layer;
  changed();
}

// Every change to visibility or to the default layer ends here.
void LayerVisibilityEditor::changed() {
  // The layer new items go to is always shown.
  const int layer = defaultLayer();
  if (layer >= 0 && layer < kLayers) {
    auto mask = static_cast<std::uint32_t>(m_page.document.general.hidden_layers);
    // For example, hideAll with current layer 2 leaves every bit set except bit 2.
    m_page.document.general.hidden_layers = static_cast<std::int32_t>(mask & ~(1u << layer));
  }
  m_page.redrawMap();
}

// --- player waypoint names ---

PlayerWaypointNamesEditor::PlayerWaypointNamesEditor(const EditorPage& page) : m_page(page) {
  // Field set 0 holds the blue names and set 1 the red names, one decimal text per row.
  for (int row = 0; row < kRows; ++row) {
    fields[0][static_cast<std::size_t>(row)] =
        std::to_string(page.document.general.wp_names_blue[row]);
    fields[1][static_cast<std::size_t>(row)] =
        std::to_string(page.document.general.wp_names_red[row]);
  }
}

void PlayerWaypointNamesEditor::ok() {
  for (int row = 0; row < kRows; ++row) {
    // Each text is turned back into a number by typedNumber and written to the same row it came
    // from.
    m_page.document.general.wp_names_blue[row] = typedNumber(fields[0][static_cast<std::size_t>(row)]);
    m_page.document.general.wp_names_red[row] = typedNumber(fields[1][static_cast<std::size_t>(row)]);
  }
  mission::pageHooks().markCurrentPageModified();
}

} // namespace kav::dialogs
