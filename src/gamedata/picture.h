#pragma once
// Game pictures as plain 32-bit pixel blocks for whoever shows them (the info
// panel's thumbnail, the Tile Tool's buttons and lists, the dialogs' previews):
// a picture file read through the file manager, a tile picture, and the
// scaling the panels use.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kav::gamedata {

class TileManager;

// 0xAARRGGBB pixels, top row first. Empty when there is no picture.
struct PixelBlock {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool empty() const { return pixels.empty() || width <= 0 || height <= 0; }
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Reads a picture through the file manager as 32-bit colours: ".tga" as TGA,
// anything else as PCX. Empty when the file is missing, damaged or has no
// pixels.
PixelBlock loadPicture(std::string_view fileName);

// Tile picture `index` of a tile manager (64 × 64), or empty.
PixelBlock tilePicture(const TileManager& tiles, int index);

// Nearest-neighbour scaling to exactly width × height (empty for a size
// below 1 or an empty source).
PixelBlock scalePicture(const PixelBlock& source, int width, int height);

// Scaled to `width` pixels wide, the height in proportion (truncated, at
// least 1; `width` high when the picture has no width).
PixelBlock scaleToWidth(const PixelBlock& source, int width);

} // namespace kav::gamedata
