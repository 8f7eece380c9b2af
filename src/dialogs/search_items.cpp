/*
 * Builds the Search Items result list from the page's live items and adds chosen results to the
 * page's selection. The filters live in the SearchSettings reference that outlives the dialog, and
 * each change of type filter, subtypes or sort order reruns search(), which rebuilds the list and
 * clears the cursor. setCondition only stores a condition, so it takes effect at the next find().
 * The events box lives in m_eventsOnly and reaches the settings only in accept(). Each result
 * keeps the item's position in liveItems, which preview() and accept() use to reach the item.
 */
#include "dialogs/search_items.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_set>

#include "mission/fixed_text.h"
#include "text/textbin.h"

namespace kav::dialogs {
namespace {

// The codes match the cases of fieldOf; kNoField pairs with NONE and falls to its default, so a
// condition row left at NONE filters nothing.
constexpr SearchField kFields[] = {
    {kNoField, "NONE"},   {1, "LAYER"},  {10, "MAXATTACKDIST"},     {11, "MAXDIST"},
    {12, "MINDIST"},      {13, "GROUP"}, {14, "TEAM"},              {16, "WEAPON_ACCURACY1"},
    {17, "WEAPON_ACCURACY2"}, {18, "PERCEPTION"}, {19, "LIST"}, {20, "NUMBER"},
    {21, "LFP_GROUP"},
};

// The item field a condition compares; null for NONE and unknown codes.
const std::int32_t* fieldOf(const mission::Item& item, int code) {
  switch (code) {
  case 1: return &item.layer;
  case 10: return &item.max_attack_distance;
  // MAXDIST and MINDIST are the two elements of edistances, index 1 and index 0.
  case 11: return &item.edistances[1];
  case 12: return &item.edistances[0];
  case 13: return &item.group_id;
  case 14: return &item.team;
  case 16: return &item.waccuracy1;
  case 17: return &item.waccuracy2;
  case 18: return &item.perception2;
  case 19: return &item.waypoint_id;
  case 20: return &item.wpnumber;
  case 21: return &item.lfp_group;
  default: return nullptr;
  }
}

// A number as printf's "%.Nd" writes it: at least `digits` digits.
std::string padded(int value, int digits) {
  char buffer[24];
  // The precision pads with zeros: padded(7, 3) gives "007" and padded(-5, 3) gives "-005".
  std::snprintf(buffer, sizeof buffer, "%.*d", digits, value);
  return buffer;
}

// The list box keeps its entries in text order without regard to case.
bool lessNoCase(const std::string& a, const std::string& b) {
  // Characters are compared after lowercasing, so "tree" and "Tree" are equal and a prefix sorts
  // before a longer text.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// Every SSN the page's events name (the positions of the event reference table).
std::unordered_set<int> ssnsNamedByEvents(const mission::MissionDocument& doc) {
  std::unordered_set<int> out;
  for (const mission::Event& event : doc.liveEvents()) {
    // Counts are clamped to 0..kEventRows, so a negative or oversized count cannot index past the
    // row arrays.
    const int triggers = std::clamp(event.trigger_count, 0, mission::kEventRows);
    for (int r = 0; r < triggers; ++r) {
      const mission::Trigger& row = event.triggers[static_cast<std::size_t>(r)];
      // SINGLE condition 8 names no item.
      if (row[mission::kRowCode] == mission::kTriggerSingle && row[mission::kRowSubcode] == 8)
        continue;
      // Only the row elements that the positions table lists are taken as SSNs; the set keeps each
      // SSN once however many rows name it.
      const mission::SsnPositions p = mission::triggerSsnPositions(row);
      for (int k = 0; k < p.count; ++k) out.insert(row[static_cast<std::size_t>(p.element[k])]);
    }
    const int actions = std::clamp(event.action_count, 0, mission::kEventRows);
    for (int r = 0; r < actions; ++r) {
      const mission::Action& row = event.actions[static_cast<std::size_t>(r)];
      const mission::SsnPositions p = mission::actionSsnPositions(row);
      for (int k = 0; k < p.count; ++k) out.insert(row[static_cast<std::size_t>(p.element[k])]);
    }
  }
  return out;
}

} // namespace

std::span<const SearchField> searchFields() {
  return kFields;
}

bool namedByEvent(const mission::MissionDocument& document, int ssn) {
  // The whole set is built on each call; search() builds it once per pass instead.
  return ssnsNamedByEvents(document).contains(ssn);
}

SearchItemsModel::SearchItemsModel(EditorPage page, const mission::ItemCatalog& catalog,
                                   SearchSettings& settings)
    : m_page(std::move(page)), m_catalog(catalog), m_settings(settings),
      m_eventsOnly(settings.eventsOnly) {
  // The list is filled at once, so the dialog opens with the remembered filters already applied.
  search();
}

std::string SearchItemsModel::title() const {
  return text::displayText("Dialog Message", "SELECTSSN");
}

void SearchItemsModel::setTypeFilter(int typeClass) {
  m_settings.typeFilter = typeClass;
  search();
}

std::vector<std::string> SearchItemsModel::subtypeNames() const {
  return m_catalog.subtypes().names();
}

bool SearchItemsModel::subtypeSelected(int position) const {
  const auto& s = m_settings.subtypeSelection;
  return std::find(s.begin(), s.end(), position) != s.end();
}

void SearchItemsModel::setSubtypeSelected(int position, bool selected) {
  auto& s = m_settings.subtypeSelection;
  // Erasing first means choosing a position twice never stores it twice; a position outside
  // 0..kMaxSubtypes-1 is only ever removed.
  std::erase(s, position);
  if (selected && position >= 0 && position < mission::kMaxSubtypes) s.push_back(position);
  search();
}

void SearchItemsModel::clearSubtypes() {
  m_settings.subtypeSelection.clear();
  search();
}

const SearchCondition& SearchItemsModel::condition(int row) const {
  // The row is clamped, so any row below 0 reads condition 0 and any row above 1 reads condition
  // 1.
  return m_settings.conditions[static_cast<std::size_t>(std::clamp(row, 0, 1))];
}

void SearchItemsModel::setCondition(int row, SearchCondition condition) {
  if (row < 0 || row > 1) return;
  // No search here: the stored condition is used at the next find().
  m_settings.conditions[static_cast<std::size_t>(row)] = condition;
}

void SearchItemsModel::setSortOrder(int order) {
  // Any value other than kSortByType falls back to kSortBySsn.
  m_settings.sortOrder = order == kSortByType ? kSortByType : kSortBySsn;
  search();
}

void SearchItemsModel::find() {
  search();
}

void SearchItemsModel::search() {
  m_results.clear();
  // Old cursor rows refer to the previous list, so the cursor is cleared with it.
  m_cursor = -1;
  const mission::MissionDocument& doc = m_page.document;
  const std::unordered_set<int> named = ssnsNamedByEvents(doc);
  const auto items = doc.liveItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const mission::Item& item = items[i];
    if (item.item_class == 0) continue;
    if (m_settings.typeFilter != 0 && m_settings.typeFilter != item.item_class) continue;
    const mission::CatalogRecord* record = m_catalog.recordOfId(item.type_id);
    // With subtypes chosen, an item of no catalog record is left out, since it has no subtypes to
    // match.
    if (!m_settings.subtypeSelection.empty() &&
        (!record || !hasEverySubtype(*record, m_settings.subtypeSelection)))
      continue;
    bool met = true;
    // Both conditions must hold; a condition whose code fieldOf does not know passes every item.
    for (const SearchCondition& c : m_settings.conditions) {
      const std::int32_t* field = fieldOf(item, c.field);
      if (field && *field != c.value) met = false;
    }
    if (!met) continue;
    const bool marked = named.contains(item.id);
    if (m_eventsOnly && !marked) continue;

    // Items of no record (the editor's rulers and tiles) show their own name.
    const std::string name(record ? mission::textOf(record->name) : mission::textOf(item.name));
    const std::string graphic =
        record && !mission::textEmpty(record->graphic) ? std::string(mission::textOf(record->graphic))
                                                       : "no 3DI";
    const std::string mark = marked ? "*" : "";
    // For item id 7 named "Tree", marked, graphic "tree.3di": SSN order gives "SSN 0007 - Tree*
    // [tree.3di]", type order gives "Tree* [tree.3di] - SSN 007". The text sort then orders by SSN
    // or by name respectively.
    std::string entry =
        m_settings.sortOrder == kSortByType
            ? name + mark + " [" + graphic + "] - SSN " + padded(item.id, 3)
            : "SSN " + padded(item.id, 4) + " - " + name + mark + " [" + graphic + "]";
    m_results.push_back({std::move(entry), static_cast<int>(i)});
  }
  // Stable, so entries equal apart from case keep their document order.
  std::stable_sort(m_results.begin(), m_results.end(),
                   [](const SearchResult& a, const SearchResult& b) { return lessNoCase(a.text, b.text); });
}

void SearchItemsModel::setCursor(int row) {
  // -1 clears the cursor; any row outside the list is ignored and the cursor stays.
  if (row >= -1 && row < static_cast<int>(m_results.size())) m_cursor = row;
}

PreviewPicture SearchItemsModel::preview() const {
  if (m_cursor < 0) return {};
  const int index = m_results[static_cast<std::size_t>(m_cursor)].item;
  // The stored index is checked against the document's item count before it is used to read items.
  if (index >= m_page.document.itemCount()) return {};
  const mission::CatalogRecord* record =
      m_catalog.recordOfId(m_page.document.items[static_cast<std::size_t>(index)].type_id);
  return record ? graphicPreview(*record) : PreviewPicture{};
}

int SearchItemsModel::accept(std::span<const int> rows) {
  // The events box is written back only here, so closing without OK keeps the value remembered
  // before.
  m_settings.eventsOnly = m_eventsOnly;
  int added = 0;
  if (m_page.selection) {
    std::vector<int>& selection = *m_page.selection;
    for (int row : rows) {
      if (row < 0 || row >= static_cast<int>(m_results.size())) continue;
      const int item = m_results[static_cast<std::size_t>(row)].item;
      // An item already selected is skipped and not counted in the result.
      if (std::find(selection.begin(), selection.end(), item) != selection.end()) continue;
      selection.push_back(item);
      ++added;
    }
  }
  // The map is redrawn even when nothing was added.
  m_page.redrawMap();
  return added;
}

} // namespace kav::dialogs
