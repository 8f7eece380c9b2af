#pragma once
// The Insert Item dialog (its model: the filters, the offered entries, the
// preview picture and the remembered choices) and the insertion that the
// map's insert mode performs with its result: one item at a click, or a
// number of items dropped at random inside a dragged rectangle or oval.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/item_lists.h"
#include "platform/platform.h"

namespace kav::shell {

class Application;

// The dialog's choices, kept for the whole run (reset with the main window).
struct InsertSettings {
  std::string chosenName; // the catalog name of the last chosen entry
  int typeFilter = 0;     // 0 all, else an item class
  std::vector<int> subtypeSelection; // registry positions, at most 128
  bool excludeSubtypes = false;
  int chosenIndex = 0;    // catalog index (list data) of the chosen entry
  int chosenPosition = 0; // for the utilities: the insert-list position
  bool cancelled = false;
  bool areaMode = false; // set by the caller before opening
  bool randomFacing = false;
  unsigned dropCount = 0;
  bool oval = true;
  bool dropRandomFacing = true;
};

// The type filter list: the class and its label.
using dialogs::TypeFilterEntry;
std::span<const TypeFilterEntry> insertTypeFilters();

// An offered entry: "graphic\tname" (or the name), and the catalog index (for
// the utilities, the insert-list position).
struct InsertListEntry {
  std::string text;
  int data = 0;
};

// A picture for the preview (0xAARRGGBB, top row first).
using dialogs::PreviewPicture;

class InsertItemModel final : public platform::DialogModel {
 public:
  static constexpr std::string_view kResourceName = "INSERTITEM";
  static constexpr int kPreviewWidth = dialogs::kPreviewWidth;

  InsertItemModel(Application& app, InsertSettings& settings);
  std::string_view resourceName() const override { return kResourceName; }

  // --- filters (each change refills the list) ---
  int typeFilter() const { return m_settings.typeFilter; }
  void setTypeFilter(int typeClass);
  // The registered subtype names; a name's position is its subtype number.
  std::vector<std::string> subtypeNames() const;
  bool subtypeSelected(int position) const;
  void setSubtypeSelected(int position, bool selected);
  void clearSubtypes();
  bool excludeSubtypes() const { return m_settings.excludeSubtypes; }
  void setExcludeSubtypes(bool on);

  // --- the item list, sorted by text ---
  const std::vector<InsertListEntry>& entries() const { return m_entries; }
  int cursor() const { return m_cursor; } // -1: none
  void setCursor(int row);
  // The row carrying `data`, or -1.
  int rowOf(int data) const;

  // The picture of the entry under the cursor: a tile picture, or the PCX
  // named after the record's graphic, 200 pixels wide; empty when missing.
  PreviewPicture preview() const;

  // --- the random facing box and the drop controls ---
  bool areaMode() const { return m_settings.areaMode; }
  bool randomFacing() const;
  void setRandomFacing(bool on);
  unsigned dropCount() const { return m_dropCount; }
  void setDropCount(unsigned count) { m_dropCount = count; }
  bool oval() const { return m_settings.oval; }
  void setOval(bool on) { m_settings.oval = on; }

  // OK: true when an entry was chosen (its choices are in the settings); an
  // empty list ends as Cancel. Cancel sets `cancelled`.
  bool accept();
  void cancel() { m_settings.cancelled = true; }

 private:
  void refill();

  Application& m_app;
  InsertSettings& m_settings;
  std::vector<InsertListEntry> m_entries;
  int m_cursor = -1;
  unsigned m_dropCount = 0;
};

// Insert mode: opens the dialog for the click at (px, py), or for the drag
// from there to (rx, ry) with `area`, and inserts its choice into the current
// page; the map is redrawn once. Returns the number of items inserted.
int insertAt(Application& app, int px, int py, bool area, int rx, int ry);

// Installs insertAt as the mouse tools' insert handler (start-up).
void installInsertion(Application& app);

} // namespace kav::shell
