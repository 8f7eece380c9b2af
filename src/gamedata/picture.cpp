/*
 * Turns game pictures into PixelBlocks: a picture file decoded by the TGA or PCX importer, a copy
 * of one tile manager picture, and nearest-neighbour scaling. scaleToWidth only derives a height
 * and hands the work to scalePicture.
 */
#include "gamedata/picture.h"

#include <algorithm>

#include "gamedata/image.h"
#include "gamedata/maptile.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kav::gamedata {

PixelBlock loadPicture(std::string_view fileName) {
  Image image;
  const std::string_view base = platform::fileNamePart(fileName);
  const std::size_t dot = base.rfind('.');
  // The extension is taken from the file-name part only and compared without case. Anything that
  // is not .tga, including a name with no extension, is read as PCX.
  const bool tga = dot != std::string_view::npos && platform::equalsNoCase(base.substr(dot + 1), "tga");
  const int code = tga ? importTga32(image, fileName) : importPcx32(image, fileName);
  PixelBlock out;
  // A decoded image with fewer pixels than width × height is refused, so at() never reads past the
  // vector.
  if (code != kImportOk || image.width == 0 || image.height == 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
    return out;
  out.width = image.width;
  out.height = image.height;
  out.pixels = std::move(image.pixels);
  // Drops any pixels beyond width × height so the vector's size matches the block's dimensions.
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  return out;
}

PixelBlock tilePicture(const TileManager& tiles, int index) {
  PixelBlock out;
  const std::uint32_t* pixels = tiles.picture(index);
  if (!pixels) return out;
  out.width = out.height = kTileSize;
  out.pixels.assign(pixels, pixels + kTilePixels);
  return out;
}

PixelBlock scalePicture(const PixelBlock& source, int width, int height) {
  PixelBlock out;
  if (source.empty() || width < 1 || height < 1) return out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The source row is y × sourceHeight / height, computed in 64 bits so the product cannot
    // overflow int. Example: 64 rows scaled to 32 map y = 31 to source row 62.
    const int sy = static_cast<int>(static_cast<long long>(y) * source.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<long long>(x) * source.width / width);
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] = source.at(sx, sy);
    }
  }
  return out;
}

PixelBlock scaleToWidth(const PixelBlock& source, int width) {
  if (source.empty()) return {};
  const long long height =
      source.width > 0 ? static_cast<long long>(width) * source.height / source.width : width;
  return scalePicture(source, width, static_cast<int>(std::max(1LL, height)));
}

} // namespace kav::gamedata
