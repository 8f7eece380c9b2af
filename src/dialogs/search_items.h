#pragma once
// Search Items: finds the page's items by class, subtypes and two field
// conditions, marks those an event names, and adds the chosen results to the
// page's selection. Its choices are remembered for the whole run.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/editor_page.h"
#include "dialogs/item_lists.h"
#include "mission/item_catalog.h"
#include "platform/platform.h"

namespace kav::dialogs {

inline constexpr int kSortBySsn = 1;
inline constexpr int kSortByType = 2;
inline constexpr int kNoField = -1;

struct SearchCondition {
  int field = kNoField; // a code of searchFields()
  int value = 0;
  bool operator==(const SearchCondition&) const = default;
};

// What the dialog keeps between openings (reset with the main window).
struct SearchSettings {
  int typeFilter = 0;                // 0 all, else an item class
  std::vector<int> subtypeSelection; // registry positions, at most 128
  std::array<SearchCondition, 2> conditions{};
  int sortOrder = kSortBySsn;
  bool eventsOnly = false; // the events box, remembered by OK
};

// The condition fields: code and the key of its text in "Dialog Message".
struct SearchField {
  int code;
  std::string_view key;
};
std::span<const SearchField> searchFields();

// Whether an event row of the page names the item's SSN (the positions of the
// event reference table).
bool namedByEvent(const mission::MissionDocument& document, int ssn);

struct SearchResult {
  std::string text;
  int item = 0; // item index
};

class SearchItemsModel final : public platform::DialogModel {
 public:
  static constexpr std::string_view kResourceName = "6035";

  SearchItemsModel(EditorPage page, const mission::ItemCatalog& catalog, SearchSettings& settings);
  std::string_view resourceName() const override { return kResourceName; }

  std::string title() const;

  // --- filters and conditions (a change of the filters or the sort order
  // searches again; conditions are read by find()) ---
  int typeFilter() const { return m_settings.typeFilter; }
  void setTypeFilter(int typeClass);
  std::vector<std::string> subtypeNames() const;
  bool subtypeSelected(int position) const;
  void setSubtypeSelected(int position, bool selected);
  void clearSubtypes();
  const SearchCondition& condition(int row) const;
  void setCondition(int row, SearchCondition condition);
  int sortOrder() const { return m_settings.sortOrder; }
  void setSortOrder(int order);
  bool eventsOnly() const { return m_eventsOnly; }
  void setEventsOnly(bool on) { m_eventsOnly = on; }
  // Find: searches with the conditions as they stand.
  void find();

  // --- the results, in text order ---
  const std::vector<SearchResult>& results() const { return m_results; }
  void setCursor(int row);
  int cursor() const { return m_cursor; }
  // The graphic of the catalog record of the result under the cursor.
  PreviewPicture preview() const;

  // OK: remembers the events box and adds the items of `rows` to the page's
  // selection (the selection stays; an item already in it is not added twice).
  // The number of items added.
  int accept(std::span<const int> rows);

 private:
  void search();

  EditorPage m_page;
  const mission::ItemCatalog& m_catalog;
  SearchSettings& m_settings;
  bool m_eventsOnly;
  std::vector<SearchResult> m_results;
  int m_cursor = -1;
};

} // namespace kav::dialogs
