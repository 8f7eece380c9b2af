#pragma once
// The item and weapon catalogs that the editor loads once at start-up and both
// pages share. The Application owns them and installs them here, so that the
// mission formats, listings and dialogs reach them without the shell; until
// then (and in tests that install none) empty catalogs answer.

#include "mission/item_catalog.h"
#include "mission/weapon_catalog.h"

namespace kav::mission {

struct GameCatalogs {
  ItemCatalog items;
  WeaponCatalog weapons;
};

// The installed catalogs; never null.
GameCatalogs& gameCatalogs();
inline const ItemCatalog& itemCatalog() {
  return gameCatalogs().items;
}
inline const WeaponCatalog& weaponCatalog() {
  return gameCatalogs().weapons;
}

// Installs (or, with nullptr, removes) the catalogs. The item defaults of new
// items read the ItemCatalogSource of services.h, which the owner installs
// separately (setCatalog), so a test can give either alone.
void setGameCatalogs(GameCatalogs* catalogs);

} // namespace kav::mission
