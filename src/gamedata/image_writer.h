#pragma once
// Writers for the image formats the importers read: the sample game's maps and
// tile strip are made with them, and the tests build their fixtures with them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kav::gamedata {

enum class TgaLayout {
  TrueColour32, // type 2, 32 bits (alpha kept)
  TrueColour24, // type 2, 24 bits (alpha dropped)
  Rle32,        // type 10, 32 bits
  Rle24,        // type 10, 24 bits
  Grey8,        // type 3, the green channel as grey
  Mapped8,      // type 1, 8-bit indexes into a 24-bit colour map
};

// A TGA file of `width` × `height` 0xAARRGGBB pixels given top row first. The
// file stores the bottom row first with its origin bit clear, so that the
// importer's flip gives the rows back in the order given. For Mapped8 the
// pixels' colours must fit a 256-entry map (nothing otherwise).
std::optional<std::vector<std::uint8_t>> encodeTga(std::span<const std::uint32_t> pixels, int width,
                                                   int height, TgaLayout layout);

// An 8-bit, one-plane, run-length coded PCX of `indexes` (top row first) with
// a 256-entry palette of 0x??RRGGBB colours at its end.
std::vector<std::uint8_t> encodePcx8(std::span<const std::uint8_t> indexes, int width, int height,
                                     const std::array<std::uint32_t, 256>& palette);

// A 24-bit PCX: three 8-bit planes (red, green, blue) per row.
std::vector<std::uint8_t> encodePcx24(std::span<const std::uint32_t> pixels, int width, int height);

// A baseline JPEG (JFIF) of 0x??RRGGBB pixels, top row first.
std::optional<std::vector<std::uint8_t>> encodeJpeg(std::span<const std::uint32_t> pixels,
                                                    int width, int height, int quality = 85);

// A PNG (8-bit RGB, no alpha) of `width` × `height` 0x??RRGGBB pixels, top
// row first, `pitch` pixels apart (the map buffer's rows). Nothing when the
// size is empty or the encoder fails.
std::optional<std::vector<std::uint8_t>> encodePng(const std::uint32_t* pixels, int width,
                                                   int height, int pitch);

} // namespace kav::gamedata
