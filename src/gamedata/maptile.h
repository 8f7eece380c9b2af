#pragma once
// The tile manager of one page: the 64 × 64 pictures cut from the terrain's
// tile strip, and the map tiles placed on the page (at most 32,000, in
// placement order), read and written as a `.til` file.
//
// `.til` (little-endian): "0lit", u32 record count n, u32 file size 16 + 12 n,
// u32 0, then n records of i32 x − 0x80000, i32 y + 0x80000, u8 picture, u8
// code (4 and 7 exchanged against the code in memory), u16 layer; grouped by
// layer in ascending order, each group in placement order.
//
// Every placed tile is mirrored by a map-tile item of the page's document
// (mission/map_tiles.h keeps the two in step).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/image.h"

namespace kav::gamedata {

inline constexpr int kTileSize = 64;
inline constexpr int kTilePixels = kTileSize * kTileSize;
inline constexpr int kMaxPlacedTiles = 32000;
// What adding a tile returns when the placed-tile table is full: the one refusal
// after which a map-tile item cannot be kept (every other refusal leaves the
// item without a placed tile, which it may well be).
inline constexpr int kTileTableFull = -2;
// Pictures a placed-tile record can name (its picture field is 8 bits).
inline constexpr int kMaxTilePictures = 256;
inline constexpr std::uint8_t kTilMagic[4] = {'0', 'l', 'i', 't'};
inline constexpr std::size_t kTilHeaderBytes = 16;
inline constexpr std::size_t kTilRecordBytes = 12;
inline constexpr std::int32_t kTilOffset = 0x80000;
// Layers that are written in their own groups; any other layer follows them.
inline constexpr int kTilLayers = 32;

struct PlacedTile {
  std::int32_t x = 0; // 16.16 metres
  std::int32_t y = 0;
  std::uint8_t picture = 0;
  std::uint8_t code = 0; // orientation 0..7: bit 0, 1 and 2 each select a picture transform
  std::uint16_t layer = 0;
  bool operator==(const PlacedTile&) const = default;
};

// The five code operations of the Tile Tool.
enum class TileCodeOp {
  TurnCounterClockwise, // 0..7 -> 7, 5, 6, 4, 0, 2, 1, 3
  TurnClockwise,        // 0..7 -> 4, 6, 5, 7, 3, 1, 2, 0
  FlipHorizontal,       // code XOR 1
  FlipVertical,         // code XOR 2
  Reset,                // 0
};
std::uint8_t applyTileCodeOp(TileCodeOp op, std::uint8_t code);

// The code as a `.til` file stores it (and back): 4 and 7 exchanged.
constexpr std::uint8_t tilFileCode(std::uint8_t code) {
  return code == 4 ? 7 : code == 7 ? 4 : code;
}

// A 32-bit pixel surface to draw pictures into (0x00RRGGBB; `pitch` pixels per
// row).
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

class TileManager {
 public:
  TileManager() = default;
  TileManager(const TileManager&) = delete;
  TileManager& operator=(const TileManager&) = delete;

  // A manager with the pictures of the strip image `stripName` (a TGA, read
  // through the file manager); nothing when the import fails, with its code in
  // `importCode`.
  static std::unique_ptr<TileManager> create(std::string_view stripName, int* importCode = nullptr);
  // Replaces the pictures with those of another strip and keeps the placed
  // tiles; false (pictures unchanged) when the import fails.
  bool reload(std::string_view stripName, int* importCode = nullptr);
  // Cuts a strip into 64 × 64 pictures: bands of 64 rows from the top, blocks
  // of 64 columns from the left, numbered in that order. Partial blocks at the
  // right and bottom edges are left out.
  void setPictures(const Image& strip, std::string_view stripName);

  const std::string& stripName() const { return m_stripName; }
  int pictureCount() const { return static_cast<int>(m_pictures.size()); }
  // 64 × 64 pixels (0xAARRGGBB, top row first), or nullptr outside the list.
  const std::uint32_t* picture(int index) const;

  // --- placed tiles ---
  // Appends a tile; its index, -1 when the picture index cannot be stored
  // (negative or above 255; silently), or kTileTableFull when the table is full
  // (the user is told).
  int addTile(int picture, std::int32_t x, std::int32_t y, int code, int layer);
  // Removes a record; later records move down by one. False for an index
  // outside the placed tiles.
  bool deleteTile(int index);
  bool updateTile(int index, std::int32_t x, std::int32_t y, int code, int layer);
  const PlacedTile* tile(int index) const;
  PlacedTile* tile(int index);
  int tileCount() const { return static_cast<int>(m_tiles.size()); }
  std::span<const PlacedTile> tiles() const { return m_tiles; }
  void clear() { m_tiles.clear(); }

  // --- files ---
  // Adds the tiles of a `.til` file read directly from disk; false when it
  // cannot be read or is not a tile file (nothing added then). Stops quietly
  // after the message when the table fills up.
  bool readTil(const std::string& path);
  // Writes the placed tiles to `path` with the extension "til" in one block.
  // Nothing is written when there are none (true). On failure the tile-save
  // warning is shown and the tiles stay (false, with the reason in `error`).
  bool writeTil(std::string_view path, std::string* error = nullptr) const;

  // --- drawing ---
  // Draws a picture at 64 × 64, or scaled to width × height, blended by its
  // alpha and clipped to the target. Nothing for an index outside the list.
  void drawPicture(PixelTarget& target, int picture, int x, int y) const;
  void drawPictureScaled(PixelTarget& target, int picture, int x, int y, int width,
                         int height) const;

 private:
  std::string m_stripName;
  std::vector<std::array<std::uint32_t, kTilePixels>> m_pictures;
  std::vector<PlacedTile> m_tiles;
};

// The bytes of a `.til` file for these tiles (layers 0..31 in ascending order,
// then any other layer ascending; each group in placement order).
std::vector<std::uint8_t> encodeTil(std::span<const PlacedTile> tiles);
// The tiles of a `.til` file in memory (codes as in memory, offsets removed),
// in file order; nothing when the file is not a tile file. A file shorter than
// its count gives the complete records it holds.
std::optional<std::vector<PlacedTile>> decodeTil(std::span<const std::uint8_t> file);

// The warning shown when tiles could not be saved. It does not hold up the
// caller (the platform shows it detached); while one is open, further failures
// show none.
void showTileSaveWarning(std::string_view path);
bool tileSaveWarningOpen();

} // namespace kav::gamedata
