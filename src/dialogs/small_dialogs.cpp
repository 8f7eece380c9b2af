/*
 * Holds the models of three small dialogs: Integrity Check, About and Global Replace. Integrity
 * Check takes its list of unknown items once at construction and can make that list the page's
 * selection. About reads each of its texts from the "Dialog Message" section. Global Replace shows
 * two name lists, every named catalog record and the distinct named types among the selected
 * items. start() replaces each selected item of one type with a new item per chosen type, deletes
 * the originals, remaps the selection and rebuilds both lists.
 */
#include "dialogs/small_dialogs.h"

#include <algorithm>
#include <cctype>

#include "mission/fixed_text.h"
#include "mission/integrity_check.h"
#include "text/textbin.h"

namespace kav::dialogs {
namespace {

constexpr std::string_view kSection = "Dialog Message";

// Both Global Replace lists are ordered by name without regard to case.
bool lessNoCase(const ReplaceEntry& a, const ReplaceEntry& b) {
  return std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
      });
}

} // namespace

// --- Integrity Check ---

IntegrityCheckModel::IntegrityCheckModel(EditorPage page, const mission::ItemCatalog& catalog)
    : m_page(std::move(page)), m_items(mission::unknownItems(m_page.document, catalog)) {}

std::string IntegrityCheckModel::label() const {
  return text::displayFormat(kSection, "UNKNOWN_ITEMS", {static_cast<int>(m_items.size())});
}

std::vector<std::string> IntegrityCheckModel::entries() const {
  std::vector<std::string> out;
  out.reserve(m_items.size());
  for (int index : m_items) out.push_back(std::to_string(index));
  return out;
}

void IntegrityCheckModel::selectAll() {
  // The selection is replaced, not added to.
  if (m_page.selection) *m_page.selection = m_items;
  m_page.redrawMap();
}

// --- About ---

std::string AboutModel::title() const {
  return text::displayText(kSection, "ABOUT");
}
std::string AboutModel::programText() const {
  return text::displayText(kSection, "ABOUT_KAV");
}
std::string AboutModel::versionText() const {
  // The version is joined after the text with a single space.
  return std::string(text::displayText(kSection, "ABOUT_VERSION")) + " " + std::string(kVersion);
}
std::string AboutModel::copyrightText() const {
  return text::displayText(kSection, "ABOUT_COPYRIGHT");
}
std::string AboutModel::helpText() const {
  return text::displayText(kSection, "ABOUT_HELP");
}

// --- Global Replace ---

GlobalReplaceModel::GlobalReplaceModel(EditorPage page, const mission::ItemCatalog& catalog,
                                       std::function<void()> deleteSelected,
                                       std::function<void()> loadModels)
    : m_page(std::move(page)), m_catalog(catalog), m_deleteSelected(std::move(deleteSelected)),
      m_loadModels(std::move(loadModels)) {
  // Both lists are built here and again after every start().
  refill();
}

void GlobalReplaceModel::refill() {
  m_objects.clear();
  m_replacements.clear();
  for (const mission::CatalogRecord& r : m_catalog.records()) {
    if (mission::textEmpty(r.name)) continue;
    m_replacements.push_back({std::string(mission::textOf(r.name)), r.id});
  }
  std::stable_sort(m_replacements.begin(), m_replacements.end(), lessNoCase);

  if (m_page.selection) {
    const mission::MissionDocument& doc = m_page.document;
    for (int index : *m_page.selection) {
      if (index < 0 || index >= doc.itemCount()) continue;
      const int type = doc.items[static_cast<std::size_t>(index)].type_id;
      const mission::CatalogRecord* r = m_catalog.recordOfId(type);
      if (!r || mission::textEmpty(r->name)) continue;
      // One entry per type id, however many selected items share it.
      if (std::any_of(m_objects.begin(), m_objects.end(),
                      [type](const ReplaceEntry& e) { return e.typeId == type; }))
        continue;
      m_objects.push_back({std::string(mission::textOf(r->name)), type});
    }
  }
  std::stable_sort(m_objects.begin(), m_objects.end(), lessNoCase);
}

int GlobalReplaceModel::start(int object, std::span<const int> replacementRows) {
  // Returns 0 without touching the document when there is no selection, the object row is out of
  // range or no replacement row is valid.
  if (!m_page.selection || object < 0 || object >= static_cast<int>(m_objects.size())) return 0;
  std::vector<int> types;
  for (int row : replacementRows)
    if (row >= 0 && row < static_cast<int>(m_replacements.size()))
      types.push_back(m_replacements[static_cast<std::size_t>(row)].typeId);
  if (types.empty()) return 0;

  mission::MissionDocument& doc = m_page.document;
  std::vector<int>& selection = *m_page.selection;
  const int chosen = m_objects[static_cast<std::size_t>(object)].typeId;
  std::vector<int> replaced, kept;
  // Selected items of the chosen type are replaced; the rest are kept and reselected afterwards.
  for (int index : selection) {
    if (index < 0 || index >= doc.itemCount()) continue;
    (doc.items[static_cast<std::size_t>(index)].type_id == chosen ? replaced : kept).push_back(index);
  }

  std::vector<int> added;
  for (int index : replaced)
    for (int type : types) {
      // Copied: adding may not move the array, but the record must not change under us.
      const mission::Item old = doc.items[static_cast<std::size_t>(index)];
      // Each new item sits at the old item's position; only facing[0] and layer are carried over
      // from the old item.
      const int fresh = doc.addItem(type, old.position[0], old.position[1], old.position[2]);
      if (fresh < 0) break; // the document is full: what fits is placed
      mission::Item& item = doc.items[static_cast<std::size_t>(fresh)];
      item.facing[0] = old.facing[0];
      item.layer = old.layer;
      added.push_back(fresh);
    }

  // The replaced items go the way the Delete command takes them (one undo
  // step); the other selected items and the new ones stay selected.
  selection = replaced;
  if (m_deleteSelected) {
    m_deleteSelected();
  } else {
    doc.deleteItems(replaced);
  }
  std::vector<int> gone = replaced;
  std::sort(gone.begin(), gone.end());
  // Each surviving index drops by the number of deleted indices below it: with gone {2, 5}, index
  // 3 becomes 2 and index 6 becomes 4.
  auto after = [&gone](int index) {
    return index - static_cast<int>(std::lower_bound(gone.begin(), gone.end(), index) - gone.begin());
  };
  selection.clear();
  // Kept items come first in the new selection, then the added ones.
  for (int index : kept) selection.push_back(after(index));
  for (int index : added) selection.push_back(after(index));

  // Models are loaded after the new items are placed, and the lists are rebuilt because the
  // selection's types have changed.
  if (m_loadModels) m_loadModels();
  refill();
  m_page.redrawMap();
  // The count is of items replaced, not of items added.
  return static_cast<int>(replaced.size());
}

} // namespace kav::dialogs
