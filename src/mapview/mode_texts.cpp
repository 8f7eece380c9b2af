/*
 * Finds the height-grid cell under a world position from the terrain's sector layout, and lists
 * the tool-mode texts for the map window from the view's switches.
 */
#include "mapview/mode_texts.h"

#include "gamedata/terrain.h"
#include "text/textbin.h"

namespace kav::mapview {

GridCell heightGridCell(const gamedata::Terrain& terrain, std::int32_t x, std::int32_t y) {
  const gamedata::SectorLayout& layout = terrain.layout;
  // Negated through unsigned arithmetic so the most negative y wraps instead of overflowing.
  const std::int32_t ny = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(y));
  // An index with a layout mask bit set clamps to the first or last sector by its sign; otherwise
  // it wraps into the grid.
  auto reduce = [](std::int64_t sector, std::int32_t mask) -> std::size_t {
    if (sector & mask) return sector < 0 ? 0 : gamedata::kSectorGrid - 1;
    return static_cast<std::size_t>(sector & (gamedata::kSectorGrid - 1));
  };
  const std::size_t sx = reduce(std::int64_t{x >> gamedata::kSectorShift} - layout.originX, layout.maskX);
  const std::size_t sy = reduce(std::int64_t{ny >> gamedata::kSectorShift} - layout.originY, layout.maskY);
  const std::int32_t v = layout.sectors[sy][sx];
  if (v == 0) return {};
  // Value 4 gives quarter 3: bit 1 adds 512 to the column, bit 0 adds 512 to the row.
  const std::uint32_t quarter = static_cast<std::uint32_t>(v) - 1u;
  constexpr std::uint32_t kCellMask = (1u << gamedata::kSectorShift) - 1u;
  const int column = static_cast<int>((static_cast<std::uint32_t>(x) & kCellMask) >> 16) +
                     ((quarter & 2u) ? 512 : 0);
  const int row = static_cast<int>((static_cast<std::uint32_t>(ny) & kCellMask) >> 16) +
                  ((quarter & 1u) ? 512 : 0);
  return {column & (gamedata::kMapSize - 1), row & (gamedata::kMapSize - 1)};
}

std::vector<ModeText> modeTexts(const ViewState& view, std::optional<GridCell> pointer) {
  std::vector<ModeText> texts;
  if (view.insertMode) texts.push_back({text::displayText("Tool Modes", "INSERT_MODE"), 10, 10});
  if (view.depthPixelMode) {
    const GridCell cell = pointer.value_or(GridCell{});
    texts.push_back(
        {text::displayFormat("Tool Modes", "DEPTHPIXEL_MODE", {cell.column, cell.row}), 30, 0});
  }
  return texts;
}

} // namespace kav::mapview
