// The items.def and weapon.def readers on arbitrary file bytes (plain or
// scrambled): every record and lookup must stay within the catalogs.

#include <cstddef>
#include <cstdint>
#include <span>

#include "mission/fixed_text.h"
#include "mission/item_catalog.h"
#include "mission/weapon_catalog.h"

using namespace kav::mission;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);

  // One catalog for the whole run, as the editor keeps one: each load reuses
  // its record block (a new 700 KB block per input would cost more than the
  // reading).
  static ItemCatalog items;
  if (items.loadBytes(file)) {
    if (items.count() > items.capacity() || items.capacity() < kMinCatalogCapacity)
      __builtin_trap();
    for (int i = 0; i < items.count(); ++i) {
      const CatalogRecord& r = *items.record(i);
      // Every text field keeps its terminator.
      if (r.name[sizeof r.name - 1] != '\0' || r.shadow[sizeof r.shadow - 1] != '\0' ||
          r.default_aip[sizeof r.default_aip - 1] != '\0')
        __builtin_trap();
      if (items.indexOfId(r.id) > i) __builtin_trap();
    }
    // Name lookups are linear: a few are enough.
    for (int i = 0; i < items.count() && i < 8; ++i)
      if (items.indexOfName(textOf(items.record(i)->name)) > i) __builtin_trap();
    if (items.subtypes().count() > kMaxSubtypes) __builtin_trap();
  }

  // Kept for the run as well: a load starts by clearing what the last one read.
  static WeaponCatalog weapons;
  weapons.loadBytes(file, nullptr);
  if (weapons.count() < 1 || weapons.count() > kWeaponCatalogSlots ||
      weapons.selectableCount() > weapons.count() - 1)
    __builtin_trap();
  for (int i = 0; i < weapons.count(); ++i) {
    const WeaponRecord& r = *weapons.record(i);
    if (r.loadout_subclasses < 0 || weapons.subclassCount(i) > weapons.count() - 1 - i)
      __builtin_trap();
    if (weapons.indexOfName(r.nameView()) > i) __builtin_trap();
  }
  for (int c = 0; c < 4; ++c) weapons.fillWeaponList(c, "WPN_AT4");
  return 0;
}
