#pragma once
// Everything one redraw of the map reads: the view, the page's document and
// selection, the shared terrain, the page's tiles, the catalog, the models and
// the drag preview of the active mouse tool.

#include <cstdint>
#include <span>

#include "mapview/view_state.h"

namespace kav::gamedata {
class Terrain;
class TileManager;
} // namespace kav::gamedata

namespace kav::mission {
class MissionDocument;
class ItemCatalog;
struct CatalogRecord;
struct Item;
} // namespace kav::mission

namespace kav::mapview {

class MapModelSource;

// Drawing modes of an item.
enum class DrawMode {
  Normal = 0,
  Selected = 1,
  RandomFacing = 3, // as selected, heading from facing element 1 (paste with random facing)
};

// The moving items of a drag (move, paste, template placement), drawn after
// everything else: the items at their positions plus the offset. The mouse
// tools fill it while they are active.
struct DragPreview {
  const mission::MissionDocument* document = nullptr; // the page, the clipboard or the template
  std::span<const int> items;                         // item indexes in `document`
  std::int32_t dx = 0, dy = 0, dz = 0;                // 16.16 world units
  DrawMode mode = DrawMode::Selected;
};

struct MapScene {
  const ViewState* view = nullptr;
  // The page's document; the redraw rebuilds its waypoint-list members and
  // area-trigger extents. May be null (then only the background, grid and
  // boundary are drawn).
  mission::MissionDocument* document = nullptr;
  const gamedata::Terrain* terrain = nullptr;     // null: no background (black)
  const gamedata::TileManager* tiles = nullptr;   // the page's tiles; may be null
  const mission::ItemCatalog* catalog = nullptr;  // may be null
  const MapModelSource* models = nullptr;         // may be null: no item has a model
  std::span<const int> selection;                 // item indexes in selection order
  const DragPreview* preview = nullptr;
  bool showSounds = true;
  bool showCollision = false;
};

// The catalog record of an item (its catalog index when that still names a
// record of its type, else the first record of its type); null for the editor's
// own items and unknown types.
const mission::CatalogRecord* recordOf(const mission::ItemCatalog* catalog,
                                       const mission::Item& item);

// The visibility rule: hidden mark, class and team switches, hidden layers,
// the tile switch, and the ambient sounds while show-sounds is off.
bool itemVisible(const MapScene& scene, const mission::MissionDocument& document, int index);

} // namespace kav::mapview
