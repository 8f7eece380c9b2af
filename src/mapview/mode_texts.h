#pragma once
// The names of the active tool modes, written over the presented map picture
// (right-aligned in the map window): "INSERT_MODE" 10 pixels down, and the
// depth-pixel read-out 30 pixels down.

#include <optional>
#include <string>
#include <vector>

#include "mapview/map_frame.h"
#include "mapview/view_state.h"

namespace kav::gamedata {
class Terrain;
}

namespace kav::mapview {

struct ModeText {
  std::string text;
  int top = 0;   // the window rectangle's top moved down by this
  int right = 0; // its right edge moved in by this
};

// The height-grid cell (column, row) that the ground under a world position
// comes from, as the height query finds it; (0, 0) over a sector without
// ground.
struct GridCell {
  int column = 0, row = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};
GridCell heightGridCell(const gamedata::Terrain& terrain, std::int32_t x, std::int32_t y);

// The texts for the view's tool modes. `pointer` is the cell under the mouse
// pointer for the depth-pixel read-out (nothing when the pointer is not over
// the map: the read-out then shows 0, 0).
std::vector<ModeText> modeTexts(const ViewState& view, std::optional<GridCell> pointer);

} // namespace kav::mapview
