#pragma once
// The editors of the page's numbered tables: one shared model for the six
// that list entries and edit the shown one (waypoint lists, area triggers,
// groups, teleport targets, wav lists, layer names), the layer visibility
// editor and the player waypoint names. Each works directly on the page's
// records; none goes through the command history.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/editor_page.h"
#include "platform/platform.h"

namespace kav::dialogs {

enum class TableKind { Waypoints, AreaTriggers, Groups, TeleportTargets, WavLists, LayerNames };

// The waypoint lists whose descriptions the document sets itself.
inline constexpr int kFirstFixedWaypointList = 123;
inline constexpr int kLastFixedWaypointList = 127;

// The colour names offered for a table: the map's 23 colours, or the first 17
// for area triggers; the stored value is the position.
std::vector<std::string> colourChoices(TableKind kind);

class TableEditor : public platform::DialogModel {
 public:
  // One flag box of the shown entry: its label and its bit of attrib.
  struct FlagControl {
    std::string label;
    int bit = 0;
  };

  // Opening: the list filled, the first entry shown. The callers recount the
  // derived counts first (the menu commands do).
  TableEditor(TableKind kind, const EditorPage& page);
  std::string_view resourceName() const override;

  TableKind kind() const { return m_kind; }
  std::string title() const;

  // --- the list ---
  int entryCount() const;
  int numberOf(int entry) const; // the record number behind a list entry
  std::string entryText(int entry) const; // "%2i - %s", numbered as shown
  std::vector<std::string> entries() const;
  int shownEntry() const { return m_entry; }
  // Stores the shown entry, then shows `entry`.
  void select(int entry);

  // --- the shown entry's controls ---
  std::string descriptionLabel() const;
  std::size_t descriptionLimit() const;
  const std::string& description() const { return m_description; }
  // Typing stores the entry at once (the list entry follows).
  void setDescription(std::string_view text);

  bool hasFileName() const { return m_kind == TableKind::WavLists; }
  std::string fileNameLabel() const;
  std::size_t fileNameLimit() const { return 15; }
  const std::string& fileName() const { return m_fileName; }
  void setFileName(std::string_view text);

  bool hasColour() const;
  std::string colourLabel() const;
  int colour() const { return m_colour; } // position in colourChoices
  // Stores the entry at once and redraws the map.
  void setColour(int position);

  std::vector<FlagControl> flagControls() const;
  bool flag(int bit) const { return (m_flags >> bit) & 1; }
  // Stores the entry at once; the no-loop box also redraws the map.
  void setFlag(int bit, bool on);

  // The member count label ("" for tables without one).
  std::string sizeLabel() const;
  // False while a fixed waypoint list (123..127) is shown.
  bool fieldsEnabled() const;

  // --- buttons ---
  std::string selectButtonText() const; // "" when the table has none
  // Adds the shown entry's members to the page's selection (never twice) and
  // redraws; the number added.
  int selectMembers();
  std::string printButtonText() const; // "" when the table has none
  // The save prompt, then the table's list printout.
  bool print();

  // OK: store the shown entry, mark the page modified.
  void ok();
  // Escape: the four marker tables store the shown entry and close (without
  // marking the page); the wav list and layer name editors stay open (false).
  bool escape();

 private:
  void load();
  void store();
  void write();

  TableKind m_kind;
  EditorPage m_page;
  int m_entry = 0;
  bool m_loaded = false;
  std::string m_description;
  std::string m_fileName;
  int m_colour = 0;
  std::int32_t m_flags = 0;
};

// The layer visibility editor (command 230): 32 boxes over the page's
// hidden-layer mask and the layer for new items, which always stays visible.
class LayerVisibilityEditor : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "VISIBLELAYERS";
  static constexpr int kLayers = 32;

  explicit LayerVisibilityEditor(const EditorPage& page);
  std::string_view resourceName() const override { return kResource; }

  // "%2i - %s" with the layer's number from 1 and name, or the LAYERNAME text.
  std::string layerLabel(int layer) const;
  bool visible(int layer) const;
  int defaultLayer() const;

  // Each change takes effect at once and redraws the map.
  void setVisible(int layer, bool visible);
  void showAll();
  void hideAll();
  void setDefaultLayer(int layer);

 private:
  void changed();
  EditorPage m_page;
};

// The player waypoint names: eight numbers per team, read when OK is pressed.
class PlayerWaypointNamesEditor : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "WAYPOINTNAMES";
  static constexpr int kRows = 8;

  explicit PlayerWaypointNamesEditor(const EditorPage& page);
  std::string_view resourceName() const override { return kResource; }

  // The fields: [0] team blue, [1] team red; row n edits value n.
  std::array<std::array<std::string, kRows>, 2> fields;

  // Reads all sixteen fields as numbers and marks the page modified.
  void ok();

 private:
  EditorPage m_page;
};

} // namespace kav::dialogs
