#pragma once
// The view settings shared by both pages: camera, zoom, map mode, filters, grid.

#include <cstdint>

namespace kav::mapview {

inline constexpr std::uint32_t kStartViewFlags = 0x3F7E7E;
inline constexpr int kStartGridSize = 131072; // 512 m in map units
inline constexpr int kMaxGridSize = 1048576;
// The zoom range (pixels per map unit) the view keeps to.
inline constexpr float kMinScale = 0.0001f;
inline constexpr float kMaxScale = 1000.0f;

struct ViewState {
  std::uint32_t viewFlags = kStartViewFlags;
  int cameraX = 0, cameraY = 0, cameraZ = 0; // map units
  float scale = 0.001f;                      // pixels per map unit
  int mapMode = 0;                           // 0 colour map, 1 height values, 2 first-order map
  int insertMode = 0;
  int depthPixelMode = 0;
  int viewBy = 0; // 0 by type, 1 by side, 2 by layer
  int gridVisible = 1;
  int snapToGrid = 0;
  int gridSize = kStartGridSize;
  int currentPage = 0; // 0 page 1, 1 page 2
};

} // namespace kav::mapview
