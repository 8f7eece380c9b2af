#pragma once
// Pictures for the map tests: PNG files read back with libpng, and golden-image
// comparison with a per-channel tolerance and a limit on differing pixels.
//
// Golden images live in tests/golden/. A failed comparison writes the actual
// and the expected picture to <build>/golden-failures/. With the environment
// variable KAV_UPDATE_GOLDEN=1 the comparison writes the actual picture as the
// new golden image instead (review it before committing).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kav::test {

// An RGB picture as 0x00RRGGBB pixels, top row first, `width` apart.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  friend bool operator==(const Picture&, const Picture&) = default;
};

// Copies `height` rows of `width` pixels, `pitch` apart, keeping only red,
// green and blue.
Picture pictureOf(const std::uint32_t* pixels, int width, int height, int pitch);

// gtest's description of a picture: its size, how many pixels are not black
// and the first of them.
void PrintTo(const Picture& picture, std::ostream* out);

std::optional<Picture> readPng(const std::filesystem::path& path);
bool writePng(const std::filesystem::path& path, const Picture& picture);

struct GoldenTolerance {
  int channel = 2;       // largest difference of one channel that still counts as equal
  int differingPixels = 0; // pixels beyond the channel tolerance that are allowed
};

// Compares `actual` with tests/golden/<name>.png; a message saying what
// differs, or nothing when they match.
std::optional<std::string> compareWithGolden(const std::string& name, const Picture& actual,
                                             GoldenTolerance tolerance = {});

} // namespace kav::test
