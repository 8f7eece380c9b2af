/*
 * Tests TileManager and the .til format. It covers cutting a TGA strip into 64 × 64 pictures, the
 * placed-tile table and its limits, and the tile code turns and flips. It also covers writing and
 * reading .til files, the save-failure warning, and drawing pictures into a pixel buffer with
 * clipping and scaling. Each Tiles test runs in a sandbox entered in SetUp, with a FakePlatform
 * capturing message boxes. encodeTil and decodeTil are tested apart from the file calls, and file
 * bytes are checked with readU32.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/byte_io.h"
#include "gamedata/image_writer.h"
#include "gamedata/maptile.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// A strip whose every pixel tells its 64 × 64 block: red = block column,
// green = block row, blue = 7.
std::vector<std::uint32_t> stripPixels(int width, int height) {
  // x / 64 and y / 64 give the block's column and row; for example, pixel (130, 70) gets red 2 and
  // green 1.
  std::vector<std::uint32_t> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      px.push_back(0xFF000000u | (static_cast<std::uint32_t>(x / 64) << 16) |
                   (static_cast<std::uint32_t>(y / 64) << 8) | 7u);
  return px;
}

class Tiles : public ::testing::Test {
 protected:
  void SetUp() override { box.enter(); }
  test::Sandbox box;
  test::FakePlatform platform;
  TileManager tiles;
};

// A 256 × 128 strip gives 4 × 2 = 8 pictures, numbered row by row: picture i comes from block
// column i % 4 and block row i / 4, so picture 5 carries red 1 and green 1.
TEST_F(Tiles, StripIsCutBandByBandLeftToRight) {
  box.write("strip.tga", *encodeTga(stripPixels(256, 128), 256, 128, TgaLayout::TrueColour32));
  auto manager = TileManager::create("strip.tga");
  ASSERT_TRUE(manager);
  ASSERT_EQ(manager->pictureCount(), 8);
  EXPECT_EQ(manager->stripName(), "strip.tga");
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t* p = manager->picture(i);
    ASSERT_TRUE(p);
    const std::uint32_t expected = 0xFF000000u | (static_cast<std::uint32_t>(i % 4) << 16) |
                                   (static_cast<std::uint32_t>(i / 4) << 8) | 7u;
    EXPECT_EQ(p[0], expected) << i;
    // Matching both the first and the last pixel shows that each picture holds one whole block.
    EXPECT_EQ(p[kTilePixels - 1], expected) << i;
  }
  EXPECT_EQ(manager->picture(8), nullptr);
  EXPECT_EQ(manager->picture(-1), nullptr);

  // Partial blocks at the edges are left out; a reload keeps placed tiles.
  box.write("odd.tga", *encodeTga(stripPixels(200, 100), 200, 100, TgaLayout::TrueColour32));
  manager->addTile(2, 0, 0, 0, 0);
  // 200 × 100 holds 3 whole blocks across and 1 down, so there are 3 pictures; the tile placed
  // before the reload is kept.
  ASSERT_TRUE(manager->reload("odd.tga"));
  EXPECT_EQ(manager->pictureCount(), 3);
  EXPECT_EQ(manager->tileCount(), 1);
  // A strip that cannot be read changes nothing.
  int code = -1;
  // The failed reload reports its import code through the optional pointer and keeps the previous
  // pictures.
  EXPECT_FALSE(manager->reload("missing.tga", &code));
  EXPECT_EQ(code, kImportNotFound);
  EXPECT_EQ(manager->pictureCount(), 3);
  EXPECT_FALSE(TileManager::create("missing.tga"));
}

// Every code is checked: FlipHorizontal toggles bit 0 and FlipVertical toggles bit 1.
TEST(TileCodes, TurnsFlipsAndReset) {
  // Counter-clockwise four times from 0, clockwise once.
  std::uint8_t code = 0;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i)
    seen.push_back(code = applyTileCodeOp(TileCodeOp::TurnCounterClockwise, code));
  EXPECT_EQ(seen, (std::vector<int>{7, 3, 4, 0}));
  EXPECT_EQ(applyTileCodeOp(TileCodeOp::TurnClockwise, 0), 4);
  for (std::uint8_t c = 0; c < 8; ++c) {
    // The turns undo each other; four turns restore any code.
    EXPECT_EQ(applyTileCodeOp(TileCodeOp::TurnClockwise,
                              applyTileCodeOp(TileCodeOp::TurnCounterClockwise, c)),
              c);
    std::uint8_t turned = c;
    for (int i = 0; i < 4; ++i) turned = applyTileCodeOp(TileCodeOp::TurnClockwise, turned);
    EXPECT_EQ(turned, c);
    EXPECT_EQ(applyTileCodeOp(TileCodeOp::FlipHorizontal, c), c ^ 1);
    EXPECT_EQ(applyTileCodeOp(TileCodeOp::FlipVertical, c), c ^ 2);
    EXPECT_EQ(applyTileCodeOp(TileCodeOp::Reset, c), 0);
  }
}

TEST_F(Tiles, PlacedTableLimitsAndRecordOperations) {
  // Picture indexes -1 and 256 are refused with -1 and without any message.
  EXPECT_EQ(tiles.addTile(-1, 0, 0, 0, 0), -1);
  EXPECT_EQ(tiles.addTile(256, 0, 0, 0, 0), -1);
  EXPECT_TRUE(platform.messages.empty()); // silently
  // Each add returns the index of the new record.
  for (int i = 0; i < kMaxPlacedTiles; ++i) ASSERT_EQ(tiles.addTile(i % 5, i, -i, 0, 0), i);
  EXPECT_EQ(tiles.addTile(1, 0, 0, 0, 0), kTileTableFull); // not -1: the caller drops the item
  // Only the full-table case raises a message, shown once with its own caption.
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            "!You've reached the maximum number of tiles that may be placed down.  You cannot "
            "place any more tiles.");
  EXPECT_EQ(platform.messages[0].caption, "WARNING!");
  EXPECT_EQ(tiles.tileCount(), kMaxPlacedTiles);

  // Deleting index 1 shifts later records down, so kMaxPlacedTiles - 1 is now past the end and
  // cannot be deleted.
  EXPECT_TRUE(tiles.deleteTile(1));
  EXPECT_FALSE(tiles.deleteTile(kMaxPlacedTiles - 1));
  EXPECT_FALSE(tiles.deleteTile(-1));
  EXPECT_EQ(tiles.tile(1)->x, 2); // later records moved down
  // updateTile sets x, y, code and layer but keeps the picture: record 1 is now the one added with
  // picture 2 % 5 = 2.
  EXPECT_TRUE(tiles.updateTile(1, 10, 20, 5, 3));
  EXPECT_EQ(*tiles.tile(1), (PlacedTile{10, 20, 2, 5, 3}));
  EXPECT_EQ(tiles.tile(kMaxPlacedTiles), nullptr);
  tiles.clear();
  EXPECT_EQ(tiles.tileCount(), 0);
}

TEST_F(Tiles, TilFileLayout) {
  // Layers 3, 0, 3 in placement order are written 0, 3, 3; codes 4 and 7
  // change places on disk, the others are written as they are.
  tiles.addTile(1, 0x20000, 0x30000, 4, 3);
  tiles.addTile(2, -0x10000, 0x50000, 7, 0);
  tiles.addTile(3, 0x70000, -0x20000, 5, 3);
  ASSERT_TRUE(tiles.writeTil("tiles.mis"));
  const std::vector<std::uint8_t> file = test::readBytes(box / "tiles.til");
  // A 16-byte header is followed by 12 bytes per record.
  ASSERT_EQ(file.size(), 16u + 3 * 12);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "0lit");
  EXPECT_EQ(readU32(file.data()), 0x74696c30u);
  EXPECT_EQ(readU32(file.data() + 4), 3u);
  // 52 = 16 + 3 × 12, the size of the whole file.
  EXPECT_EQ(readU32(file.data() + 8), 52u);
  EXPECT_EQ(readU32(file.data() + 12), 0u);
  struct Record {
    std::int32_t x, y;
    int picture, code, layer;
  };
  // Positions are written with 0x80000 subtracted from x and added to y; for example, x 0x20000
  // becomes -0x60000 and y 0x30000 becomes 0xB0000.
  const Record expected[] = {{-0x10000 - 0x80000, 0x50000 + 0x80000, 2, 4, 0},
                             {0x20000 - 0x80000, 0x30000 + 0x80000, 1, 7, 3},
                             {0x70000 - 0x80000, -0x20000 + 0x80000, 3, 5, 3}};
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t* r = file.data() + 16 + 12 * i;
    EXPECT_EQ(static_cast<std::int32_t>(readU32(r)), expected[i].x) << i;
    EXPECT_EQ(static_cast<std::int32_t>(readU32(r + 4)), expected[i].y) << i;
    EXPECT_EQ(r[8], expected[i].picture) << i;
    EXPECT_EQ(r[9], expected[i].code) << i;
    // Bytes 10 and 11 hold the layer as a little-endian 16-bit value.
    EXPECT_EQ(r[10] | (r[11] << 8), expected[i].layer) << i;
  }

  // Read back: codes and positions as in memory, in file order.
  TileManager back;
  // Reading undoes the offset and the 4/7 swap, so the first record back is the layer-0 tile with
  // its in-memory code 7.
  ASSERT_TRUE(back.readTil((box / "tiles.til").string()));
  ASSERT_EQ(back.tileCount(), 3);
  EXPECT_EQ(*back.tile(0), (PlacedTile{-0x10000, 0x50000, 2, 7, 0}));
  EXPECT_EQ(*back.tile(1), (PlacedTile{0x20000, 0x30000, 1, 4, 3}));
}

TEST_F(Tiles, EveryCodeSurvivesARoundTrip) {
  for (int c = 0; c < 8; ++c) tiles.addTile(0, 0, 0, c, 0);
  const auto decoded = decodeTil(encodeTil(tiles.tiles()));
  ASSERT_TRUE(decoded);
  for (int c = 0; c < 8; ++c) EXPECT_EQ((*decoded)[static_cast<std::size_t>(c)].code, c);
  // Only 4 and 7 change on disk.
  const std::vector<std::uint8_t> file = encodeTil(tiles.tiles());
  // Byte 9 of each record holds the code as written, with 4 and 7 traded.
  const int onDisk[] = {0, 1, 2, 3, 7, 5, 6, 4};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(file[16 + 12 * c + 9], onDisk[c]);
}

// Layer 40 is written after layer 2 even though it was added first, and the count still says 2, so
// no high-layer record is dropped.
TEST_F(Tiles, LayersBeyond31FollowTheOthersSoTheCountHolds) {
  tiles.addTile(0, 0, 0, 0, 40);
  tiles.addTile(1, 0, 0, 0, 2);
  const std::vector<std::uint8_t> file = encodeTil(tiles.tiles());
  EXPECT_EQ(readU32(file.data() + 4), 2u);
  EXPECT_EQ(file.size(), 16u + 2 * 12);
  EXPECT_EQ(file[16 + 10], 2);
  EXPECT_EQ(file[28 + 10], 40);
}

TEST_F(Tiles, ReadingDamagedOrForeignFiles) {
  std::vector<std::uint8_t> file =
      encodeTil(std::vector<PlacedTile>{{1, 2, 3, 4, 5}, {6, 7, 8, 1, 9}});
  // A count beyond the records present: the complete ones are read.
  writeU32(file.data() + 4, 1000);
  file.resize(file.size() - 1);
  auto tilesRead = decodeTil(file);
  ASSERT_TRUE(tilesRead);
  ASSERT_EQ(tilesRead->size(), 1u);
  EXPECT_EQ((*tilesRead)[0], (PlacedTile{1, 2, 3, 4, 5}));

  // Three bytes cannot hold the header, so decoding fails.
  EXPECT_FALSE(decodeTil(std::vector<std::uint8_t>{'0', 'l', 'i'}));
  box.write("other.til", "not a tile file at all");
  EXPECT_FALSE(tiles.readTil((box / "other.til").string()));
  EXPECT_FALSE(tiles.readTil((box / "missing.til").string()));
  // Failed reads leave the table empty.
  EXPECT_EQ(tiles.tileCount(), 0);
}

TEST_F(Tiles, NoTilesWriteNoFile) {
  // writeTil takes the .mis path and writes the .til beside it; an empty table counts as a
  // successful save that creates no file and shows nothing.
  EXPECT_TRUE(tiles.writeTil((box / "empty.mis").string()));
  EXPECT_FALSE(std::filesystem::exists(box / "empty.til"));
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Tiles, FailedSavesShowOneWarningWhileItIsOpen) {
  tiles.addTile(0, 0, 0, 0, 0);
  const std::string path = (box / "no such folder" / "m.til").string();
  // Two failed saves show one detached warning, because the first is still open; the tiles stay in
  // memory.
  EXPECT_FALSE(tiles.writeTil((box / "no such folder" / "m.mis").string()));
  EXPECT_FALSE(tiles.writeTil((box / "no such folder" / "m.mis").string()));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.openDetachedMessages(), 1);
  EXPECT_EQ(platform.messages[0].text,
            "Kav could not save the map's tiles (.til) to:\n\n" + path +
                "\n\nYour tiles are still in the map (nothing is lost). Save or export again.\n"
                "If it keeps failing: save the .mis, close Kav, open the map again and export.");
  EXPECT_EQ(platform.messages[0].caption, "Kav - tiles NOT saved");
  EXPECT_EQ(platform.messages[0].icon, platform::Icon::Warning);
  EXPECT_EQ(tiles.tileCount(), 1);
  EXPECT_TRUE(tileSaveWarningOpen());

  // Once the user closes it, the next failure is shown again.
  platform.closeDetachedMessages();
  EXPECT_FALSE(tileSaveWarningOpen());
  EXPECT_FALSE(tiles.writeTil((box / "no such folder" / "m.mis").string()));
  EXPECT_EQ(platform.messages.size(), 2u);
}

TEST_F(Tiles, WarningCutsLongPaths) {
  // A 3000-character path is shortened to 1024 characters in the message.
  showTileSaveWarning(std::string(3000, 'p'));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].text.find(std::string(1024, 'p') + "\n\n"), std::string::npos);
  EXPECT_EQ(platform.messages[0].text.find(std::string(1025, 'p')), std::string::npos);
}

TEST_F(Tiles, DrawingBlendsAndClips) {
  // One 64 × 64 picture with a transparent top-left pixel; the 40 × 30 target starts with a dark
  // colour whose alpha is 0.
  std::vector<std::uint32_t> strip(64 * 64, 0xFF336699u);
  strip[0] = 0x00FFFFFFu; // transparent corner
  Image image;
  image.width = image.height = 64;
  image.pixelCount = 64 * 64;
  image.pixels = strip;
  tiles.setPictures(image, "s.tga");
  std::vector<std::uint32_t> target(40 * 30, 0x00101010u);
  PixelTarget surface{target.data(), 40, 30, 40};
  tiles.drawPicture(surface, 0, -10, -5); // clipped on every side but none outside
  // Drawn pixels take the picture's colour without its alpha: 0xFF336699 lands as 0x336699.
  EXPECT_EQ(target[0], 0x336699u);
  EXPECT_EQ(target[39 + 29 * 40], 0x336699u);
  tiles.drawPictureScaled(surface, 0, 5, 5, 0, 10); // nothing for an empty size
  tiles.drawPicture(surface, 3, 0, 0);              // nothing for a missing picture
  std::fill(target.begin(), target.end(), 0x00101010u);
  // Scaled to 32 × 32 at (2, 2), the transparent corner leaves (2, 2) untouched while (3, 3) is
  // painted.
  tiles.drawPictureScaled(surface, 0, 2, 2, 32, 32);
  EXPECT_EQ(target[2 + 2 * 40], 0x00101010u); // the transparent corner
  EXPECT_EQ(target[3 + 3 * 40], 0x336699u);
  EXPECT_EQ(target[1 + 1 * 40], 0x00101010u); // outside the picture
}

} // namespace
} // namespace kav::gamedata
