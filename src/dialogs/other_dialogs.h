#pragma once
// The smaller editing dialogs of the current page: Tile Select, Weapon
// Loadouts, Briefing, Group Rotate, Numeric Move/Copy and Centre. Each model
// holds what its dialog shows; OK writes it, Cancel leaves everything as it
// was. The shell runs them (shell/other_dialogs.h); tests drive them directly.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/editor_page.h"
#include "mission/edit_ops.h"
#include "mission/weapon_catalog.h"
#include "platform/platform.h"

namespace kav::gamedata {
class TileManager;
}
namespace kav::mapview {
struct ViewState;
}

namespace kav::dialogs {

// --- Tile Select ---

class TileSelectDialog : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "Tile Select";
  static constexpr int kLayers = 31; // layers 0..30; 31 is never offered
  static constexpr int kEntryHeight = 68;
  static constexpr int kScrollMargin = 7;

  // Opening: the focus item's tile and layer chosen, the list scrolled so the
  // tile shows. `tiles` may be null (an empty list).
  TileSelectDialog(const EditorPage& page, gamedata::TileManager* tiles);
  std::string_view resourceName() const override { return kResource; }

  // The tile list: one entry per picture a placed tile can show.
  int tileCount() const;
  std::string tileText(int entry) const; // "Terrain Tile (%.2d) "
  const std::uint32_t* tilePicture(int entry) const; // 64 × 64, or null
  int chosenTile() const { return m_tile; } // -1: none
  void chooseTile(int entry);
  // The list's top entry; the wheel moves it by one per notch (up is
  // positive) while Tiler mode is on.
  int topEntry() const { return m_top; }
  void setTopEntry(int entry);
  void wheel(int notches);
  bool tilerMode = false; // set by the opener

  std::string layerText(int layer) const; // "%2i - %s", or the LAYERNAME text
  int chosenLayer() const { return m_layer; } // -1: none
  void chooseLayer(int layer);

  // OK: the chosen tile and layer written into the selected items.
  void ok();

 private:
  EditorPage m_page;
  gamedata::TileManager* m_tiles;
  int m_focus = -1;
  int m_tile = -1;
  int m_layer = -1;
  int m_top = 0;
};

// --- Weapon Loadouts ---

class WeaponLoadoutsDialog : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "WEAPON_LOADOUTS";
  static constexpr int kRows = 9;
  static constexpr int kPageStep = 8;
  // The status list of a row: position = availability value.
  static constexpr std::array<std::string_view, 3> kStatusKeys = {"ALWAYS_OFF", "ALWAYS_ON",
                                                                  "ARMORY_ONLY"};

  WeaponLoadoutsDialog(mission::MissionDocument& document, const mission::WeaponCatalog& catalog);
  std::string_view resourceName() const override { return kResource; }

  // The three default-weapon lists: 0 primary, 1 sidearm, 2 explosives.
  mission::WeaponCatalog::WeaponList& defaultList(int which) { return m_defaults.at(which); }
  const mission::WeaponCatalog::WeaponList& defaultList(int which) const {
    return m_defaults.at(which);
  }
  void chooseDefault(int which, int entry);

  // The restriction table.
  int selectableCount() const { return static_cast<int>(m_slots.size()); }
  int scroll() const { return m_scroll; }
  int maxScroll() const;
  void setScroll(int position); // kept within 0..maxScroll
  void lineUp() { setScroll(m_scroll - 1); }
  void lineDown() { setScroll(m_scroll + 1); }
  void pageUp() { setScroll(m_scroll - kPageStep); }
  void pageDown() { setScroll(m_scroll + kPageStep); }
  bool rowEnabled(int row) const;
  std::string rowWeapon(int row) const; // "" for a disabled row
  int rowStatus(int row) const;         // -1 for a disabled row
  void setRowStatus(int row, int value);
  // The set-all buttons: 1 on, 0 off, 2 armory only.
  void setAll(int value);
  // The working value of selectable weapon `s` (slot order).
  int working(int s) const { return m_working.at(static_cast<std::size_t>(s)); }

  // OK: the chosen default weapons and the working copy stored.
  void ok();

 private:
  mission::MissionDocument& m_document;
  const mission::WeaponCatalog& m_catalog;
  std::array<mission::WeaponCatalog::WeaponList, 3> m_defaults;
  std::vector<int> m_slots;   // catalog slots of the selectable weapons
  std::vector<int> m_working; // their availability while the dialog is open
  int m_scroll = 0;
};

// --- Briefing ---

class BriefingDialog : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "EDITBRIEFING";
  static constexpr std::size_t kLimit = 255;

  explicit BriefingDialog(mission::MissionDocument& document);
  std::string_view resourceName() const override { return kResource; }

  std::string text; // the field, line breaks as '\n'
  // OK: the text (cut to kLimit) stored and the page marked modified.
  void ok();

 private:
  mission::MissionDocument& m_document;
};

// --- Group Rotate ---

class GroupRotateDialog : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "GROUPROTATE";
  // The step buttons "<", ">", "<<", ">>".
  static constexpr std::array<int, 4> kSteps = {-1, 1, -30, 30};

  // Opening: the centre and each selected item's offset and heading kept.
  // `turn` records the real turn at OK (the shell's recorded turn);
  // `tiles` keeps map tiles' records in step while previewing.
  GroupRotateDialog(const EditorPage& page, gamedata::TileManager* tiles,
                    std::function<void(int degrees)> turn);
  std::string_view resourceName() const override { return kResource; }

  // False when the offsets could not be kept (the user has been told); the
  // dialog then changes nothing.
  bool usable() const { return m_usable; }
  int amount() const { return m_amount; }
  std::int32_t centreX() const { return m_cx; }
  std::int32_t centreY() const { return m_cy; }
  void step(int delta);       // then previews
  void apply(int typed);      // then previews
  // OK: everything back as it was, then the recorded turn by the amount.
  void ok();
  // Cancel: everything back as it was.
  void cancel();

 private:
  struct Kept {
    int index;
    std::int64_t dx, dy;
    mission::PlacementSnapshot at;
  };
  void preview(int amount);

  EditorPage m_page;
  gamedata::TileManager* m_tiles;
  std::function<void(int)> m_turn;
  std::vector<Kept> m_kept;
  std::int32_t m_cx = 0, m_cy = 0;
  int m_amount = 0;
  bool m_usable = true;
};

// --- Numeric Move/Copy ---

// Remembered while the editor runs (reset with the main window).
struct NumericMoveMemory {
  std::array<std::int32_t, 3> deltas{}; // 16.16 world units
  bool move = false;                    // Copy at start
  bool cancelled = false;
};

class NumericMoveCopyDialog : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "NUMERICMC";

  explicit NumericMoveCopyDialog(NumericMoveMemory& memory);
  std::string_view resourceName() const override { return kResource; }

  // The fields: per axis the whole metres (signed) and the 1/65536 fraction.
  std::array<std::string, 3> metres;
  std::array<std::string, 3> fraction;
  bool move = false;

  // OK: the action and deltas remembered (and returned).
  const NumericMoveMemory& ok();
  void cancel() { m_memory.cancelled = true; }

  // The delta that a metre and a fraction field give.
  static std::int32_t delta(std::string_view metres, std::string_view fraction);

 private:
  NumericMoveMemory& m_memory;
};

// --- Centre ---

class CentreDialog : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "GETCENTER";
  static constexpr std::size_t kReadLimit = 17;

  explicit CentreDialog(mapview::ViewState& view);
  std::string_view resourceName() const override { return kResource; }

  std::string x, y; // whole metres
  // OK: the camera moved to the typed metres.
  void ok();

 private:
  mapview::ViewState& m_view;
};

} // namespace kav::dialogs
