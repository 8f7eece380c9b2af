/*
 * Converts between raw pixel buffers, PNG files and Picture, and checks a rendered Picture against
 * a stored golden PNG. compareWithGolden reads the golden image with readPng, finds each pixel's
 * largest channel difference and counts the pixels beyond the tolerance. On failure it writes both
 * pictures through writePng into the build folder so they can be looked at. An environment
 * variable turns the comparison into an update of the golden file.
 */
#include "support/golden_image.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <png.h>

#include "gamedata/image_writer.h"
#include "support/sandbox.h"

namespace kav::test {
namespace fs = std::filesystem;

Picture pictureOf(const std::uint32_t* pixels, int width, int height, int pitch) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(static_cast<std::size_t>(width) * height);
  // pitch counts pixels, not bytes. The mask drops the top byte, so 0xFF102030 is kept as
  // 0x102030, and pictures compare equal whatever the source put in that byte.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.pixels[static_cast<std::size_t>(y) * width + x] =
          pixels[static_cast<std::size_t>(y) * pitch + x] & 0xFFFFFFu;
  return p;
}

void PrintTo(const Picture& picture, std::ostream* out) {
  int lit = 0;
  std::string first;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.at(x, y) != 0 && lit++ < 4) {
        char text[48];
        std::snprintf(text, sizeof text, " (%d,%d)=%06X", x, y, picture.at(x, y));
        first += text;
      }
  *out << picture.width << "x" << picture.height << " picture, " << lit << " pixels lit:" << first;
}

std::optional<Picture> readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return std::nullopt;
  // Asking for RGB makes libpng convert the stored format to three bytes per pixel, with rows
  // packed one after another.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  Picture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  for (std::size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
  return p;
}

bool writePng(const fs::path& path, const Picture& picture) {
  auto bytes = gamedata::encodePng(picture.pixels.data(), picture.width, picture.height,
                                   picture.width);
  if (!bytes) return false;
  std::error_code ec;
  // Creates the folder first so the file can go into a folder that does not exist yet; an error
  // here is not reported.
  fs::create_directories(path.parent_path(), ec);
  writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return true;
}

std::optional<std::string> compareWithGolden(const std::string& name, const Picture& actual,
                                             GoldenTolerance tolerance) {
  const fs::path golden = fs::path(KAV_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
  // Only the exact value "1" updates: the actual picture becomes the golden image, and the
  // comparison passes without reading the old one.
  if (const char* update = std::getenv("KAV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    writePng(golden, actual);
    return std::nullopt;
  }
  const fs::path failures = fs::path(KAV_BINARY_DIR) / "golden-failures";
  // Every failure writes <name>.actual.png and, when a golden picture was read,
  // <name>.expected.png, and names the folder in the message.
  auto report = [&](std::string message, const Picture* expected) {
    writePng(failures / (name + ".actual.png"), actual);
    if (expected) writePng(failures / (name + ".expected.png"), *expected);
    return message + " (pictures in " + failures.string() + ")";
  };
  const std::optional<Picture> expected = readPng(golden);
  if (!expected) return report("no golden image " + golden.string(), nullptr);
  if (expected->width != actual.width || expected->height != actual.height)
    return report("size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                      ", golden " + std::to_string(expected->width) + "x" +
                      std::to_string(expected->height),
                  &*expected);
  int differing = 0;
  std::string first;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      const std::uint32_t a = actual.at(x, y), e = expected->at(x, y);
      int worst = 0;
      // Example with the default tolerance of 2: actual 0x102030 against golden 0x10231F gives
      // channel differences of 0, 3 and 17, so the worst is 17 and the pixel counts as differing;
      // 0x102031 would differ by 1 and pass.
      for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(static_cast<int>(a >> shift & 0xFF) -
                                         static_cast<int>(e >> shift & 0xFF)));
      if (worst <= tolerance.channel) continue;
      // Only the first differing pixel, in row order, is described in the message.
      if (differing++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "first at (%d, %d): %06X, golden %06X", x, y, a, e);
        first = text;
      }
    }
  // Passes when the count is within differingPixels; the default of 0 allows none.
  if (differing <= tolerance.differingPixels) return std::nullopt;
  return report(std::to_string(differing) + " pixels differ from " + name + ".png; " + first,
                &*expected);
}

} // namespace kav::test
