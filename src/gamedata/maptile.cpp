/*
 * Keeps the 64 × 64 pictures cut from a strip image and the list of placed tiles. It converts that
 * list to and from the `.til` byte layout and draws pictures into a pixel surface. `create` and
 * `reload` import a TGA strip and hand it to `setPictures`. `readTil` decodes a file and feeds
 * each record through `addTile`, so the table limit also applies to loaded tiles. `writeTil`
 * encodes all tiles into one block and writes it. A failed write raises a detached warning, and a
 * process-wide atomic flag makes sure only one is open at a time.
 */
#include "gamedata/maptile.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gamedata/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kav::gamedata {
namespace {

// Both turn tables are indexed by the low three bits of a code; applyTileCodeOp masks the code
// with 7, so any byte stays inside the eight entries.
constexpr std::uint8_t kTurnCounterClockwise[8] = {7, 5, 6, 4, 0, 2, 1, 3};
constexpr std::uint8_t kTurnClockwise[8] = {4, 6, 5, 7, 3, 1, 2, 0};

// Longer paths are cut in the warning's text.
constexpr std::size_t kWarningPathLength = 1024;

// The only state the detached warning shares with the rest of the editor.
std::atomic<bool> g_warningOpen{false};

// Mixes a 0xAARRGGBB source over a 0x00RRGGBB destination by the source alpha, one 8-bit channel
// at a time. Example: s = 200, d = 100, a = 128 gives (25600 + 12700) / 255 = 150. The result's
// top byte is zero unless a is 0, where dst comes back unchanged.
std::uint32_t blend(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t a = src >> 24;
  if (a == 255) return src & 0xFFFFFFu;
  if (a == 0) return dst;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t s = (src >> shift) & 0xFF;
    const std::uint32_t d = (dst >> shift) & 0xFF;
    out |= ((s * a + d * (255 - a)) / 255) << shift;
  }
  return out;
}

} // namespace

// The turns look the code up in the tables and drop any bits above the third. The flips toggle bit
// 0 or bit 1 and keep every other bit. A value outside the enum leaves the code as it was.
std::uint8_t applyTileCodeOp(TileCodeOp op, std::uint8_t code) {
  switch (op) {
  case TileCodeOp::TurnCounterClockwise: return kTurnCounterClockwise[code & 7];
  case TileCodeOp::TurnClockwise: return kTurnClockwise[code & 7];
  case TileCodeOp::FlipHorizontal: return static_cast<std::uint8_t>(code ^ 1);
  case TileCodeOp::FlipVertical: return static_cast<std::uint8_t>(code ^ 2);
  case TileCodeOp::Reset: return 0;
  }
  return code;
}

// --- pictures ---

std::unique_ptr<TileManager> TileManager::create(std::string_view stripName, int* importCode) {
  // Returns nullptr rather than a manager without pictures, so every manager handed out has had
  // one successful import.
  auto manager = std::make_unique<TileManager>();
  if (!manager->reload(stripName, importCode)) return nullptr;
  return manager;
}

// The strip is imported into a local image first, so a failed import leaves the current pictures
// and name untouched.
bool TileManager::reload(std::string_view stripName, int* importCode) {
  Image strip;
  const int rc = importTga32(strip, stripName);
  if (importCode) *importCode = rc;
  if (rc != kImportOk) return false;
  setPictures(strip, stripName);
  return true;
}

// Example: a 256 × 130 strip gives 2 bands and 4 blocks, so 8 pictures, and the bottom 2 rows are
// dropped. Pictures 0..3 come from the top band.
void TileManager::setPictures(const Image& strip, std::string_view stripName) {
  m_stripName = std::string(stripName);
  m_pictures.clear();
  const int bands = strip.height / kTileSize;
  const int blocks = strip.width / kTileSize;
  // The old pictures are already cleared and the name already replaced, so a strip with fewer
  // pixels than its size claims leaves the manager with no pictures.
  if (strip.pixels.size() < static_cast<std::size_t>(strip.width) * strip.height) return;
  m_pictures.resize(static_cast<std::size_t>(bands) * static_cast<std::size_t>(blocks));
  std::size_t n = 0;
  for (int band = 0; band < bands; ++band)
    for (int block = 0; block < blocks; ++block, ++n)
      for (int row = 0; row < kTileSize; ++row)
        std::memcpy(m_pictures[n].data() + row * kTileSize,
                    strip.pixels.data() +
                        static_cast<std::size_t>(band * kTileSize + row) * strip.width +
                        static_cast<std::size_t>(block) * kTileSize,
                    kTileSize * sizeof(std::uint32_t));
}

// Returns a pointer into the vector, which setPictures or reload invalidates.
const std::uint32_t* TileManager::picture(int index) const {
  if (index < 0 || index >= pictureCount()) return nullptr;
  return m_pictures[static_cast<std::size_t>(index)].data();
}

// --- placed tiles ---

int TileManager::addTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) {
  // The picture index is checked before the table size, so a bad index is refused silently even
  // when the table is full.
  if (picture < 0 || picture >= kMaxTilePictures) return -1;
  if (tileCount() >= kMaxPlacedTiles) {
    platform::showMessage("!You've reached the maximum number of tiles that may be placed down.  "
                          "You cannot place any more tiles.",
                          "WARNING!");
    return kTileTableFull;
  }
  // Code and layer are narrowed by the casts without a check. For example, a layer of 70000 is
  // stored as 70000 − 65536 = 4464.
  m_tiles.push_back({x, y, static_cast<std::uint8_t>(picture), static_cast<std::uint8_t>(code),
                     static_cast<std::uint16_t>(layer)});
  return tileCount() - 1;
}

// Erasing shifts every later tile down by one, so indices held for those tiles must be adjusted by
// the caller.
bool TileManager::deleteTile(int index) {
  if (index < 0 || index >= tileCount()) return false;
  m_tiles.erase(m_tiles.begin() + index);
  return true;
}

// The picture is left as it was; only position, code and layer change, narrowed as in addTile.
bool TileManager::updateTile(int index, std::int32_t x, std::int32_t y, int code, int layer) {
  PlacedTile* t = tile(index);
  if (!t) return false;
  t->x = x;
  t->y = y;
  t->code = static_cast<std::uint8_t>(code);
  t->layer = static_cast<std::uint16_t>(layer);
  return true;
}

const PlacedTile* TileManager::tile(int index) const {
  if (index < 0 || index >= tileCount()) return nullptr;
  return &m_tiles[static_cast<std::size_t>(index)];
}

PlacedTile* TileManager::tile(int index) {
  if (index < 0 || index >= tileCount()) return nullptr;
  return &m_tiles[static_cast<std::size_t>(index)];
}

// --- files ---

std::vector<std::uint8_t> encodeTil(std::span<const PlacedTile> tiles) {
  // The buffer is zero-filled, so the header's last four bytes stay 0 without an explicit write.
  const std::size_t n = tiles.size();
  std::vector<std::uint8_t> out(kTilHeaderBytes + kTilRecordBytes * n, 0);
  std::memcpy(out.data(), kTilMagic, 4);
  writeU32(out.data() + 4, static_cast<std::uint32_t>(n));
  writeU32(out.data() + 8, static_cast<std::uint32_t>(out.size()));
  std::uint8_t* p = out.data() + kTilHeaderBytes;
  auto put = [&p](const PlacedTile& t) {
    // The offset is applied in unsigned arithmetic, so values near the int32 limits wrap instead
    // of overflowing a signed type; decodeTil reverses it the same way.
    writeU32(p, static_cast<std::uint32_t>(t.x) - static_cast<std::uint32_t>(kTilOffset));
    writeU32(p + 4, static_cast<std::uint32_t>(t.y) + static_cast<std::uint32_t>(kTilOffset));
    p[8] = t.picture;
    p[9] = tilFileCode(t.code);
    p[10] = static_cast<std::uint8_t>(t.layer);
    p[11] = static_cast<std::uint8_t>(t.layer >> 8);
    p += kTilRecordBytes;
  };
  // Makes one pass over all tiles per layer 0..31, so tiles of a layer keep their placement order
  // within the group.
  for (int layer = 0; layer < kTilLayers; ++layer)
    for (const PlacedTile& t : tiles)
      if (t.layer == layer) put(t);
  // Layers beyond the 32 the editor knows still go into the file (after the
  // others), so that the header's count matches the records.
  std::vector<const PlacedTile*> rest;
  for (const PlacedTile& t : tiles)
    if (t.layer >= kTilLayers) rest.push_back(&t);
  // A stable sort keeps placement order among tiles of the same high layer. For example, a
  // layer-40 tile placed first still comes after every layer 0..31 tile.
  std::stable_sort(rest.begin(), rest.end(),
                   [](const PlacedTile* a, const PlacedTile* b) { return a->layer < b->layer; });
  for (const PlacedTile* t : rest) put(*t);
  return out;
}

// The size word at offset 8 is not checked; only the magic, the count and the bytes actually
// present decide what is read.
std::optional<std::vector<PlacedTile>> decodeTil(std::span<const std::uint8_t> file) {
  if (file.size() < kTilHeaderBytes || std::memcmp(file.data(), kTilMagic, 4) != 0)
    return std::nullopt;
  const std::size_t stated = readU32(file.data() + 4);
  // Example: 16 + 30 bytes with a stated count of 5 gives 30 / 12 = 2 complete records, so n = 2
  // and the leftover 6 bytes are ignored.
  const std::size_t present = (file.size() - kTilHeaderBytes) / kTilRecordBytes;
  const std::size_t n = std::min(stated, present);
  std::vector<PlacedTile> tiles;
  // The reservation is capped, so a huge stated count in a large file cannot reserve far more than
  // the manager will ever accept.
  tiles.reserve(std::min<std::size_t>(n, kMaxPlacedTiles + 1));
  const std::uint8_t* p = file.data() + kTilHeaderBytes;
  for (std::size_t i = 0; i < n; ++i, p += kTilRecordBytes) {
    PlacedTile t;
    t.x = static_cast<std::int32_t>(readU32(p) + static_cast<std::uint32_t>(kTilOffset));
    t.y = static_cast<std::int32_t>(readU32(p + 4) - static_cast<std::uint32_t>(kTilOffset));
    t.picture = p[8];
    t.code = tilFileCode(p[9]);
    t.layer = static_cast<std::uint16_t>(p[10] | (p[11] << 8));
    tiles.push_back(t);
  }
  return tiles;
}

// On success, tiles are appended after those already placed; nothing is cleared first.
bool TileManager::readTil(const std::string& path) {
  auto bytes = platform::readWholeFile(path);
  if (!bytes) {
    // Paths typed the game's way (backslashes, any case) are found as well.
    if (auto found = platform::findFile(path)) bytes = platform::readWholeFile(*found);
  }
  if (!bytes) return false;
  auto tiles = decodeTil(*bytes);
  if (!tiles) return false;
  for (const PlacedTile& t : *tiles)
    if (addTile(t.picture, t.x, t.y, t.code, t.layer) < 0) break; // full: told once
  return true;
}

bool TileManager::writeTil(std::string_view path, std::string* error) const {
  // With no tiles the call succeeds without writing anything, so no file is created or changed.
  if (m_tiles.empty()) return true;
  const std::string name = platform::setExtension(path, "til");
  const std::vector<std::uint8_t> block = encodeTil(m_tiles);
  if (platform::writeFileAtomic(platform::toNativeSeparators(name), block, error)) return true;
  showTileSaveWarning(name);
  return false;
}

void showTileSaveWarning(std::string_view path) {
  // exchange returns the previous value, so only the call that turns the flag from false to true
  // goes on to show a box.
  if (g_warningOpen.exchange(true)) return;
  platform::MessageBoxRequest request;
  // The path is cut to kWarningPathLength characters so an overlong path cannot swell the message.
  request.text = "Kav could not save the map's tiles (.til) to:\n\n" +
                 std::string(path.substr(0, kWarningPathLength)) +
                 "\n\nYour tiles are still in the map (nothing is lost). Save or export again.\n"
                 "If it keeps failing: save the .mis, close Kav, open the map again and export.";
  request.caption = "Kav - tiles NOT saved";
  request.icon = platform::Icon::Warning;
  // The completion callback clears the flag when the box closes, allowing the next failure to warn
  // again.
  platform::host().showMessageDetached(request, [] { g_warningOpen = false; });
}

bool tileSaveWarningOpen() {
  return g_warningOpen;
}

// --- drawing ---

void TileManager::drawPicture(PixelTarget& target, int picture, int x, int y) const {
  drawPictureScaled(target, picture, x, y, kTileSize, kTileSize);
}

// Scales by nearest-neighbour sampling and clips to the target; source rows are 64 pixels apart,
// while target rows are `pitch` pixels apart.
void TileManager::drawPictureScaled(PixelTarget& target, int picture, int x, int y, int width,
                                    int height) const {
  const std::uint32_t* src = this->picture(picture);
  if (!src || !target.pixels || width <= 0 || height <= 0) return;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The right and bottom edges are computed in 64 bits, so x + width cannot overflow int before
  // clipping.
  const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + width, target.width));
  const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + height, target.height));
  for (int ty = y0; ty < y1; ++ty) {
    // Maps a target row back to a source row. Example: height 128 and ty − y = 100 gives 100 × 64
    // / 128 = 50. Because ty − y < height, sy stays below 64.
    const int sy = static_cast<int>((std::int64_t{ty} - y) * kTileSize / height);
    std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(ty) * target.pitch;
    for (int tx = x0; tx < x1; ++tx) {
      const int sx = static_cast<int>((std::int64_t{tx} - x) * kTileSize / width);
      row[tx] = blend(src[sy * kTileSize + sx], row[tx]);
    }
  }
}

} // namespace kav::gamedata
