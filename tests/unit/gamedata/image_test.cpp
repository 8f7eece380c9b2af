#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/bfc1.h"
#include "gamedata/image.h"
#include "gamedata/image_writer.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// A small picture with distinct pixels: 5 wide (odd, so PCX rows are padded)
// and 3 high; alpha varies too.
constexpr int kW = 5, kH = 3;
std::vector<std::uint32_t> picture() {
  std::vector<std::uint32_t> px;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      px.push_back((static_cast<std::uint32_t>(40 * x + 20) << 24) |
                   (static_cast<std::uint32_t>(50 * x) << 16) |
                   (static_cast<std::uint32_t>(90 * y) << 8) | static_cast<std::uint32_t>(x + y));
  return px;
}

std::vector<std::uint32_t> opaque(std::vector<std::uint32_t> px) {
  for (auto& p : px) p |= 0xFF000000u;
  return px;
}

class Images : public ::testing::Test {
 protected:
  void SetUp() override { box.enter(); }
  test::Sandbox box;
  Image image;
};

TEST_F(Images, TgaTypesDecodeFlippedToTheOrderWritten) {
  const std::vector<std::uint32_t> px = picture();
  const struct {
    TgaLayout layout;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {TgaLayout::TrueColour32, px},  {TgaLayout::TrueColour24, opaque(px)}, {TgaLayout::Rle32, px},
      {TgaLayout::Rle24, opaque(px)}, {TgaLayout::Mapped8, opaque(px)},
  };
  for (const auto& c : cases) {
    box.write("pic.tga", *encodeTga(px, kW, kH, c.layout));
    ASSERT_EQ(importTga32(image, "pic.tga"), kImportOk) << static_cast<int>(c.layout);
    EXPECT_EQ(image.width, kW);
    EXPECT_EQ(image.height, kH);
    EXPECT_EQ(image.pixelCount, static_cast<std::uint32_t>(kW * kH));
    EXPECT_EQ(image.pixels, c.expected) << static_cast<int>(c.layout);
  }
  // Grey: the green channel as grey, opaque.
  box.write("pic.tga", *encodeTga(px, kW, kH, TgaLayout::Grey8));
  ASSERT_EQ(importTga32(image, "pic.tga"), kImportOk);
  EXPECT_EQ(image.pixels[kW], 0xFF000000u | 90u * 0x010101u);
}

TEST_F(Images, TgaIgnoresTheOriginBitAndKeepsAShortName) {
  std::vector<std::uint8_t> file = *encodeTga(picture(), kW, kH, TgaLayout::TrueColour32);
  file[17] |= 0x20; // "top left origin": still flipped
  box.write("textures/a_long_tile_name.tga", file);
  ASSERT_EQ(importTga32(image, "textures/a_long_tile_name.tga"), kImportOk);
  EXPECT_EQ(image.pixels, picture());
  EXPECT_EQ(image.name, "a_long_t");
}

TEST_F(Images, TgaInsideABfc1Block) {
  box.write("wrapped.tga", wrapBfc1(*encodeTga(picture(), kW, kH, TgaLayout::Rle32)));
  ASSERT_EQ(importTga32(image, "wrapped.tga"), kImportOk);
  EXPECT_EQ(image.pixels, picture());
  // A damaged block is refused.
  std::vector<std::uint8_t> damaged = wrapBfc1(*encodeTga(picture(), kW, kH, TgaLayout::Rle32));
  damaged.resize(damaged.size() - 6);
  box.write("damaged.tga", damaged);
  EXPECT_EQ(importTga32(image, "damaged.tga"), kImportUnsupported);
}

TEST_F(Images, TgaTypesAndDepthsWithoutADecoderGiveBlack) {
  const std::vector<std::uint8_t> base = *encodeTga(picture(), kW, kH, TgaLayout::TrueColour32);
  const struct {
    int offset;
    std::uint8_t value;
    int code;
  } cases[] = {
      {2, 9, kImportOk},          // colour-mapped RLE: black
      {2, 11, kImportOk},         // grey RLE: black
      {16, 16, kImportOk},        // 16-bit true colour: black
      {2, 5, kImportUnsupported}, // not a TGA type at all
      {2, 0, kImportUnsupported}, // no image data
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> file = base;
    file[static_cast<std::size_t>(c.offset)] = c.value;
    EXPECT_EQ(decodeTga32(image, file), c.code) << c.offset << "=" << int{c.value};
    if (c.code == kImportOk) {
      EXPECT_EQ(image.pixelCount, static_cast<std::uint32_t>(kW * kH));
      EXPECT_EQ(image.pixels, std::vector<std::uint32_t>(kW * kH, 0u));
    }
  }
}

TEST_F(Images, DamagedTgaIsRefused) {
  const std::vector<std::uint8_t> plain = *encodeTga(picture(), kW, kH, TgaLayout::TrueColour32);
  const std::vector<std::uint8_t> rle = *encodeTga(picture(), kW, kH, TgaLayout::Rle32);
  const std::vector<std::uint8_t> mapped = *encodeTga(picture(), kW, kH, TgaLayout::Mapped8);
  auto with = [](std::vector<std::uint8_t> f, std::size_t at, std::uint8_t v) {
    f[at] = v;
    return f;
  };
  auto cut = [](std::vector<std::uint8_t> f, std::size_t n) {
    f.resize(n);
    return f;
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"short header", cut(plain, 17)},
      {"pixels beyond the file", cut(plain, plain.size() - 1)},
      {"height larger than the file", with(plain, 15, 0x40)},
      {"id field beyond the file", with(cut(plain, 40), 0, 200)},
      {"colour map beyond the file", with(mapped, 6, 0x7F)},
      {"RLE data ends early", cut(rle, rle.size() - 2)},
      // The first packet claims 128 pixels: more than the image holds.
      {"RLE packet overruns the image", with(rle, 18, 0xFF)},
      // Images without a decoder are black, but their size must fit the file
      // too (found by fuzzing: a giant black picture from a few bytes).
      {"black image larger than the file", with(with(with(plain, 2, 9), 13, 0xFF), 15, 0xFF)},
      {"black 16-bit image larger than the file", with(with(plain, 16, 16), 15, 0x10)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeTga32(image, c.file), kImportUnsupported) << c.name;
    EXPECT_TRUE(image.pixels.empty()) << c.name;
  }
  EXPECT_EQ(importTga32(image, "nowhere.tga"), kImportNotFound);
}

TEST_F(Images, IndexedPcxKeepsIndexesAndPaletteWithAlphaZero) {
  std::vector<std::uint8_t> indexes;
  for (int i = 0; i < kW * kH; ++i) indexes.push_back(static_cast<std::uint8_t>(i * 17 + 190));
  std::array<std::uint32_t, 256> palette{};
  for (std::size_t i = 0; i < 256; ++i) palette[i] = static_cast<std::uint32_t>(i * 0x010203u);
  box.write("pic.pcx", encodePcx8(indexes, kW, kH, palette));
  ASSERT_EQ(importIndexedPcx(image, "pic.pcx"), kImportOk);
  EXPECT_EQ(image.width, kW);
  EXPECT_EQ(image.height, kH);
  EXPECT_EQ(image.indexes, indexes);
  EXPECT_EQ(image.palette[255], (255u * 0x010203u) & 0xFFFFFFu);
  EXPECT_EQ(image.palette[1] >> 24, 0u);

  // As 32-bit through the palette, opaque.
  ASSERT_EQ(importPcx32(image, "pic.pcx"), kImportOk);
  EXPECT_EQ(image.pixels[4], 0xFF000000u | ((indexes[4] * 0x010203u) & 0xFFFFFFu));
  EXPECT_TRUE(image.indexes.empty());
}

TEST_F(Images, ThreePlanePcxCombinesItsPlanes) {
  box.write("rgb.pcx", encodePcx24(picture(), kW, kH));
  ASSERT_EQ(importPcx32(image, "rgb.pcx"), kImportOk);
  EXPECT_EQ(image.pixels, opaque(picture()));
  // Not an 8-bit image for the indexed importer.
  EXPECT_EQ(importIndexedPcx(image, "rgb.pcx"), kImportUnsupported);
}

TEST_F(Images, DamagedPcxIsRefused) {
  std::vector<std::uint8_t> indexes(kW * kH, 7);
  const std::vector<std::uint8_t> good = encodePcx8(indexes, kW, kH, {});
  auto with = [](std::vector<std::uint8_t> f, std::size_t at, std::uint8_t v) {
    f[at] = v;
    return f;
  };
  // The first row (5 pixels and a padding byte) is a run of five 7s and a
  // literal 0: C5 07 00. A run of 9 overruns the row.
  ASSERT_EQ(good[128], 0xC5);
  std::vector<std::uint8_t> truncated = good; // the first row, then the palette
  truncated.erase(truncated.begin() + 131, truncated.end() - 768);
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"four bits per pixel", with(good, 3, 4)},
      {"run overruns a row", with(good, 128, 0xC9)},
      {"data ends early", truncated},
      {"width below bytes per line", with(good, 66, 2)},
      {"xmax before xmin", with(with(good, 8, 0), 4, 3)},
      {"two planes", with(good, 65, 2)},
      {"no room for the palette", std::vector<std::uint8_t>(good.begin(), good.begin() + 600)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeIndexedPcx(image, c.file), kImportUnsupported) << c.name;
    EXPECT_EQ(decodePcx32(image, c.file), kImportUnsupported) << c.name;
  }
  EXPECT_EQ(importIndexedPcx(image, "nowhere.pcx"), kImportNotFound);
  EXPECT_EQ(importPcx32(image, "nowhere.pcx"), kImportNotFound);
}

TEST_F(Images, JpegDecodesAndRefusesWrongSizesAndDamage) {
  std::vector<std::uint32_t> px(64 * 32, 0x204080u);
  const std::vector<std::uint8_t> jpeg = *encodeJpeg(px, 64, 32, 95);
  ASSERT_EQ(decodeJpeg(image, jpeg), kImportOk);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 32);
  EXPECT_NEAR(static_cast<int>((image.pixels[100] >> 8) & 0xFF), 0x40, 4);
  EXPECT_EQ(image.pixels[100] >> 24, 0xFFu);

  EXPECT_EQ(decodeJpeg(image, jpeg, 64, 64), kImportUnsupported);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_EQ(decodeJpeg(image, jpeg, 64, 32), kImportOk);

  // Damaged streams come back as a failure, never as the end of the process.
  std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + 40);
  std::vector<std::uint8_t> garbage(500, 0xAB);
  std::vector<std::uint8_t> scrambled = jpeg;
  for (std::size_t i = 20; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5A;
  EXPECT_EQ(decodeJpeg(image, cut), kImportUnsupported);
  EXPECT_EQ(decodeJpeg(image, garbage), kImportUnsupported);
  EXPECT_TRUE(image.pixels.empty());
  // libjpeg may decode damaged scan data as noise (with warnings) or refuse
  // it; either way the call returns.
  const int rc = decodeJpeg(image, scrambled);
  EXPECT_EQ(image.pixels.empty(), rc != kImportOk);
}

} // namespace
} // namespace kav::gamedata
