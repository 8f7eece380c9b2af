#pragma once
// Integrity Check, About and Global Replace: the models of three small dialogs
// of the current page.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/editor_page.h"
#include "mission/item_catalog.h"
#include "platform/platform.h"

namespace kav::dialogs {

// Integrity Check: the items whose type the catalog does not know, by item
// index; "Select All" makes them the selection. "Print" is there but disabled.
class IntegrityCheckModel final : public platform::DialogModel {
 public:
  static constexpr std::string_view kResourceName = "INTEGRITYCHECK";
  // The end code of "Select All".
  static constexpr int kSelectAll = 3;

  IntegrityCheckModel(EditorPage page, const mission::ItemCatalog& catalog);
  std::string_view resourceName() const override { return kResourceName; }

  // The label above the list: "UNKNOWN_ITEMS" with the number of items.
  std::string label() const;
  // One entry per unknown item: its index ("%i"), in index order.
  std::vector<std::string> entries() const;
  const std::vector<int>& items() const { return m_items; }

  // Clears the page's selection and selects every listed item.
  void selectAll();

 private:
  EditorPage m_page;
  std::vector<int> m_items;
};

// About: the program's name, version, copyright and a few hints.
class AboutModel final : public platform::DialogModel {
 public:
  static constexpr std::string_view kResourceName = "6032";
  static constexpr std::string_view kVersion = "2.60";
  std::string_view resourceName() const override { return kResourceName; }

  std::string title() const;
  std::string programText() const;   // ABOUT_KAV
  std::string versionText() const;   // ABOUT_VERSION and the version
  std::string copyrightText() const; // ABOUT_COPYRIGHT
  std::string helpText() const;      // ABOUT_HELP
};

// Global Replace: replaces every selected item of one type by one new item of
// each chosen replacement type at its position. The window stays open; the
// lists are refilled after each run.
struct ReplaceEntry {
  std::string name;
  int typeId = 0;
  bool operator==(const ReplaceEntry&) const = default;
};

class GlobalReplaceModel final : public platform::DialogModel {
 public:
  static constexpr std::string_view kResourceName = "101";

  // `deleteSelected` deletes the page's selected items as the Delete command
  // does (recorded for undo); `loadModels` loads the models new items need.
  GlobalReplaceModel(EditorPage page, const mission::ItemCatalog& catalog,
                     std::function<void()> deleteSelected, std::function<void()> loadModels);
  std::string_view resourceName() const override { return kResourceName; }

  // "Objects": the catalog names of the types of the selected items, each
  // type once, sorted by name.
  const std::vector<ReplaceEntry>& objects() const { return m_objects; }
  // "Replacements": every catalog record with a name, sorted by name.
  const std::vector<ReplaceEntry>& replacements() const { return m_replacements; }

  // Start: the selected items of the type of objects()[object] are replaced
  // by one new item of each type of `replacementRows` (heading and layer kept).
  // The new items join the selection, the replaced ones are deleted. The
  // number of items replaced; 0 (and nothing changed) without an object or a
  // replacement.
  int start(int object, std::span<const int> replacementRows);

 private:
  void refill();

  EditorPage m_page;
  const mission::ItemCatalog& m_catalog;
  std::function<void()> m_deleteSelected;
  std::function<void()> m_loadModels;
  std::vector<ReplaceEntry> m_objects;
  std::vector<ReplaceEntry> m_replacements;
};

} // namespace kav::dialogs
