#pragma once
// The weapon catalog: the game's weapon.def in memory. 128 slots; slot 0 is
// always "None". A mission names weapons by catalog index (the availability
// table, an item's weapon_type and sweapon_type) and by name (the three default
// weapons).
//
// weapon.def (a definition file read with the game's key; keywords without
// regard to case):
//   weapon NAME                 starts a definition in the next free slot
//     action ... END            a nested block, ignored as a whole
//     charfilter cqb|medic|sniper|gunner
//     loadout_menu_textid KEY   the display text (see below)
//     loadout_selectable N      nonzero: offered in the availability table and loadouts
//     loadout_subclasses N      the next N definitions are this weapon's subclasses
//     weapon_class accessory|primary|secondary|grenade
//     category 11               the definition is dropped at its END
//   END
// A subclass definition keeps its name; of its lines only END and action count.
// The display text of KEY is section "WepDes" of the game's text table, else
// section "Weapons" of the editor's, else the name without its first four
// characters ("WPN_AT4" shows as "AT4").

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mission/records.h"

namespace kav::text {
class TextTable;
}

namespace kav::mission {

inline constexpr int kWeaponCatalogSlots = kWeaponSlots; // 128
inline constexpr std::size_t kWeaponNameSize = 64;       // at most 63 characters

// Weapon classes.
inline constexpr int kWeaponAccessory = 0;
inline constexpr int kWeaponPrimary = 1;
inline constexpr int kWeaponSecondary = 2;
inline constexpr int kWeaponGrenade = 3;

// Character filter bits.
inline constexpr std::uint32_t kCharFilterCqb = 0x20;
inline constexpr std::uint32_t kCharFilterMedic = 0x40;
inline constexpr std::uint32_t kCharFilterSniper = 0x80;
inline constexpr std::uint32_t kCharFilterGunner = 0x100;

// The category whose definitions the editor leaves out.
inline constexpr int kDroppedWeaponCategory = 11;

struct WeaponRecord {
  char name[kWeaponNameSize] = {};
  std::int32_t loadout_selectable = 0;
  std::int32_t loadout_subclasses = 0; // never negative
  std::string display_text;            // what lists show for the weapon
  std::int32_t weapon_class = 0;       // kWeaponAccessory .. kWeaponGrenade
  std::uint32_t charfilter = 0;        // kCharFilter... bits

  std::string_view nameView() const;
};

class WeaponCatalog {
 public:
  static constexpr std::string_view kFileName = "weapon.def";

  WeaponCatalog() { clear(); }

  // Reads weapon.def through the file manager with the game's key; display
  // texts come from `gameTable` (may be null) and the editor's table. False
  // when the file is missing: the catalog then holds only "None".
  bool load(const text::TextTable* gameTable, std::string_view fileName = kFileName);
  // The same over a file already in memory.
  void loadBytes(std::span<const std::uint8_t> file, const text::TextTable* gameTable);
  // Only "None" in slot 0.
  void clear();

  // Slots in use (1 + the weapons read) and the loadout-selectable weapons.
  int count() const { return m_count; }
  int selectableCount() const { return m_selectable; }
  // Slot `index` (0 .. count - 1), or nullptr.
  const WeaponRecord* record(int index) const;
  // Slot of the first weapon of this name (without regard to case), or -1.
  int indexOfName(std::string_view name) const;
  // The number of subclasses that follow slot `index`, held within the catalog.
  int subclassCount(int index) const;

  // The weapon lists of the dialogs: the selectable weapons of one class in slot
  // order, each shown with its display text and carrying its slot.
  struct ListEntry {
    std::string text;
    int slot = 0;
  };
  struct WeaponList {
    std::vector<ListEntry> entries;
    int selected = -1; // the entry named like the current weapon, else 0; -1 when empty
  };
  WeaponList fillWeaponList(int weaponClass, std::string_view currentName) const;

 private:
  std::array<WeaponRecord, kWeaponCatalogSlots> m_slots;
  int m_count = 1;
  int m_selectable = 0;
};

// The display text of a loadout_menu_textid key: "WepDes" of the game table,
// else "Weapons" of the editor table, else `name` without its first four
// characters.
std::string weaponDisplayText(const text::TextTable* gameTable, std::string_view key,
                              std::string_view name);

// The words of the weapon classes ("accessory", ...); "" for another number.
std::string_view weaponClassWord(int weaponClass);

} // namespace kav::mission
