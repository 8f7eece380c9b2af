// Map tiles on the map: which texel each pixel shows for the eight codes (tied
// to the Tile Tool's turn and flip tables), the alpha rule, and the layer
// order with hidden layers.

#include <gtest/gtest.h>

#include "gamedata/maptile.h"
#include "mapview/map_renderer.h"
#include "mapview/view_flags.h"
#include "support/map_fixture.h"

namespace kav::mapview {
namespace {

using test::MapFixture;
using test::Picture;

constexpr int kT = gamedata::kTileSize;

// A strip of pictures: picture 0 holds its texel coordinates (u << 8 | v),
// picture 1 is one colour, picture 2 is transparent in its left half.
gamedata::Image testStrip() {
  gamedata::Image strip;
  strip.width = 3 * kT;
  strip.height = kT;
  strip.pixelCount = static_cast<std::uint32_t>(strip.width) * strip.height;
  strip.pixels.resize(strip.pixelCount);
  for (int v = 0; v < kT; ++v)
    for (int u = 0; u < kT; ++u) {
      std::uint32_t* row = strip.pixels.data() + static_cast<std::size_t>(v) * strip.width;
      row[u] = 0xFF000000u | static_cast<std::uint32_t>(u) << 8 | static_cast<std::uint32_t>(v);
      row[kT + u] = 0x80123456u;
      row[2 * kT + u] = u < kT / 2 ? 0x00FFFFFFu : 0x01ABCDEFu;
    }
  return strip;
}

// One tile at (8 m, 8 m) seen at one pixel per texel: pixel (c, r) shows the
// texel the code puts at display column c, row r.
Picture drawTile(int picture, int code) {
  MapFixture map(kT, kT);
  map.tiles.setPictures(testStrip(), "strip.tga");
  map.addTile(picture, 8, 8, code);
  map.look(8, 8, 1.0f / 64.0f);
  map.view.gridVisible = 0;
  drawTiles(map.target, MapFrame::of(map.view, kT, kT), map.scene());
  return test::pictureOf(map.pixels.data(), kT, kT, kT);
}

Picture turnedClockwise(const Picture& p) {
  Picture out = p;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      out.pixels[static_cast<std::size_t>(x) * p.width + (p.width - 1 - y)] = p.at(x, y);
  return out;
}

Picture mirrored(const Picture& p, bool horizontally) {
  Picture out = p;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      out.pixels[static_cast<std::size_t>(y) * p.width + x] =
          horizontally ? p.at(p.width - 1 - x, y) : p.at(x, p.height - 1 - y);
  return out;
}

TEST(MapTiles, CodeZeroShowsThePictureAsItIsAcrossSixteenMetres) {
  const Picture p = drawTile(0, 0);
  for (int r = 0; r < kT; ++r)
    for (int c = 0; c < kT; ++c)
      ASSERT_EQ(p.at(c, r), static_cast<std::uint32_t>(c << 8 | r)) << c << "," << r;
}

TEST(MapTiles, CodesTurnAndMirrorAsTheTileToolsTablesSay) {
  for (int code = 0; code < 8; ++code) {
    const Picture shown = drawTile(0, code);
    const auto cw = gamedata::applyTileCodeOp(gamedata::TileCodeOp::TurnClockwise,
                                              static_cast<std::uint8_t>(code));
    EXPECT_EQ(drawTile(0, cw), turnedClockwise(shown)) << "turning code " << code;
    EXPECT_EQ(drawTile(0, code ^ 1), mirrored(shown, true)) << "flip H of code " << code;
    EXPECT_EQ(drawTile(0, code ^ 2), mirrored(shown, false)) << "flip V of code " << code;
  }
}

TEST(MapTiles, TexelsWithoutAlphaAreLeftOutAndTheRestWrittenWithoutIt) {
  MapFixture map(kT, kT);
  map.tiles.setPictures(testStrip(), "strip.tga");
  map.addTile(2, 8, 8);
  map.look(8, 8, 1.0f / 64.0f);
  map.pixels.assign(map.pixels.size(), 0x00777777u);
  drawTiles(map.target, MapFrame::of(map.view, kT, kT), map.scene());
  EXPECT_EQ(map.target.pixel(10, 10), 0x00777777u);
  EXPECT_EQ(map.target.pixel(50, 10), 0x00ABCDEFu);
}

TEST(MapTiles, LayersAreDrawnInOrderAndHiddenOnesLeftOutUnlessCurrent) {
  struct Case {
    const char* what;
    std::int32_t hidden, current;
    bool tileShow;
    std::uint32_t expected;
  } const cases[] = {
      {"layer 3 over layer 0", 0, 0, true, 0x123456},
      {"layer 3 hidden", 1 << 3, 0, true, 0x001F1F},
      {"hidden but current", 1 << 3, 3, true, 0x123456},
      {"tiles off", 0, 0, false, 0x000000},
  };
  for (const Case& c : cases) {
    MapFixture map(kT, kT);
    map.tiles.setPictures(testStrip(), "strip.tga");
    map.addTile(1, 8, 8, 0, 3); // placed first, on layer 3
    map.addTile(0, 8, 8, 0, 0); // placed second, on layer 0
    map.look(8, 8, 1.0f / 64.0f);
    map.doc->general.hidden_layers = c.hidden;
    map.doc->general.current_layer = c.current;
    if (!c.tileShow) map.view.viewFlags &= ~kFlagTileShow;
    drawTiles(map.target, MapFrame::of(map.view, kT, kT), map.scene());
    EXPECT_EQ(map.target.pixel(31, 31) & 0xFFFFFF, c.expected) << c.what;
  }
}

} // namespace
} // namespace kav::mapview
