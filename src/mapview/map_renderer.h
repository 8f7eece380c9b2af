#pragma once
// The map view's redraw: the whole picture is drawn from scratch into the map
// buffer, in a fixed order (each step over the previous ones):
//   1. the frame values;  2. the terrain background;  3. the map tiles;
//   4. the grid;  5. the world boundary;  6. the waypoint links;
//   7. the area triggers;  8. the next-SSN links;  9. every visible item
//   (map tiles excepted);  10. the selection;  11. the drag preview.
// Presenting the buffer and the mode texts are the window's part.

#include <cstdint>

#include "mapview/map_frame.h"
#include "mapview/map_scene.h"
#include "mapview/render_target.h"

namespace kav::mapview {

// The world boundary squares: ±1,024 m in green, ±2,048 m in red (map units).
inline constexpr float kInnerBoundary = 262144.0f;
inline constexpr float kOuterBoundary = 524288.0f;
inline constexpr std::uint32_t kInnerBoundaryColour = 0x00FF00;
inline constexpr std::uint32_t kOuterBoundaryColour = 0xFF0000;

// Draws the whole frame (steps 1 to 11). Nothing when the target is detached.
void renderMap(RenderTarget& target, const MapScene& scene);

// The steps on their own, for the benchmarks and tests; renderMap runs them in
// order.
void drawBackground(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawTiles(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawGrid(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawBoundary(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawWaypointLinks(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawAreaTriggers(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawNextSsnLinks(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawItems(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawSelection(RenderTarget& target, const MapFrame& frame, const MapScene& scene);
void drawPreview(RenderTarget& target, const MapFrame& frame, const MapScene& scene);

// The water level the background compares with (half metres): 0 with the
// water switch off, else the mission's own level when its attrib bit 0 is
// set, else the terrain's.
std::int32_t backgroundWaterLevel(const MapScene& scene);

// A background pixel: the source value under the mask, or the water tint of
// it when the cell's height byte (bits 8..15) is below the water level.
inline std::uint32_t backgroundPixel(std::uint32_t value, std::uint32_t mask, std::int32_t height,
                                     std::int32_t waterLevel) {
  const std::int32_t heightByte = static_cast<std::int32_t>((static_cast<std::uint32_t>(height) >> 8) & 0xFFu);
  if (heightByte < waterLevel) return ((value >> 1) & (mask >> 1) & 0x7F7F7F7Fu) | 0x80u;
  return value & mask;
}

} // namespace kav::mapview
