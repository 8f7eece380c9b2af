#include "mission/document.h"
#include "mission/item_catalog.h"
#include "mapview/map_scene.h"
#include "mapview/view_flags.h"

namespace kav::mapview {

const mission::CatalogRecord* recordOf(const mission::ItemCatalog* catalog,
                                       const mission::Item& item) {
  if (!catalog || item.item_class == mission::kClassUtility) return nullptr;
  if (const mission::CatalogRecord* r = catalog->record(item.catalog_index);
      r && r->id == item.type_id)
    return r;
  return catalog->recordOfId(item.type_id);
}

bool itemVisible(const MapScene& scene, const mission::MissionDocument& document, int index) {
  if (index < 0 || index >= document.itemCount()) return false;
  const mission::Item& item = document.items[static_cast<std::size_t>(index)];
  const std::uint32_t flags = scene.view->viewFlags;
  // 1. Hidden by the hide commands.
  if (item.hidden != 0) return false;
  const int c = item.item_class;
  if (c != mission::kClassUtility) {
    // 2. The class switch: bits 0..15 (classes without a switch never appear).
    if (c <= 15 && !(c >= 0 && (flags >> c & 1u))) return false;
    // 3. The team switch, bit 16 + team; a team beyond the 32 bits has none.
    if (c <= 31) {
      const std::int64_t bit = 16 + std::int64_t{item.team};
      if (bit < 0 || bit > 31 || !(flags >> bit & 1u)) return false;
    }
  }
  // 4. Hidden layers.
  if (item.layer >= 0 && item.layer < 32 &&
      (static_cast<std::uint32_t>(document.general.hidden_layers) >> item.layer & 1u))
    return false;
  // 5. Map tiles need the tile switch.
  if (item.isMapTile() && !(flags & kFlagTileShow)) return false;
  // 6. Ambient sounds while show-sounds is off.
  if (!scene.showSounds && c == mission::kClassMarker) {
    const mission::CatalogRecord* r = recordOf(scene.catalog, item);
    if (r && mission::hasAmbientSound(r->subtypes)) return false;
  }
  return true;
}

} // namespace kav::mapview
