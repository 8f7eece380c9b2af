#pragma once
// The image importers: PCX (indexed, or as 32-bit colours), TGA (types 1, 2, 3
// and 10, plain or inside a BFC1 block) and the JPEG colour map. Files are read
// through the file manager, so loose files override archive entries. Every
// decoder checks each size and run against its buffers first: damaged input is
// refused with kImportUnsupported and nothing is read or written outside a
// buffer.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::gamedata {

// Return codes of every importer.
inline constexpr int kImportOk = 0;
inline constexpr int kImportNotFound = 1;
inline constexpr int kImportNoMemory = 2;
inline constexpr int kImportUnsupported = 3; // also: damaged

struct Image {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t pixelCount = 0;
  // 32-bit colours 0xAARRGGBB, top row first (empty for an indexed image).
  std::vector<std::uint32_t> pixels;
  // Indexed images: one byte per pixel, top row first, and the palette as
  // 32-bit colours with alpha 0.
  std::vector<std::uint8_t> indexes;
  std::array<std::uint32_t, 256> palette{};
  // TGA: the file's name without path and extension, cut to 8 characters.
  std::string name;

  bool indexed() const { return !indexes.empty(); }
  void clear() { *this = Image{}; }
};

// --- from files (through the file manager) ---
int importIndexedPcx(Image& image, std::string_view fileName);
int importPcx32(Image& image, std::string_view fileName);
// The file may be a BFC1 block. Always flipped vertically: the first row of
// the file becomes the bottom row, whatever the file's origin bit says.
int importTga32(Image& image, std::string_view fileName);

// --- from bytes in memory (the same decoders) ---
int decodeIndexedPcx(Image& image, std::span<const std::uint8_t> file);
int decodePcx32(Image& image, std::span<const std::uint8_t> file);
// A plain TGA file (not a BFC1 block).
int decodeTga32(Image& image, std::span<const std::uint8_t> file);

// A baseline JPEG (JFIF) as 32-bit colours with alpha 255. With a required
// size, any other size is refused (kImportUnsupported) before the image data
// is decoded. libjpeg's errors come back as kImportUnsupported; they never end
// the process.
int decodeJpeg(Image& image, std::span<const std::uint8_t> file, int requiredWidth = 0,
               int requiredHeight = 0);
int importJpeg(Image& image, std::string_view fileName, int requiredWidth = 0,
               int requiredHeight = 0);

// The base name of a path: no folder, no extension, at most `limit` characters.
std::string imageBaseName(std::string_view path, std::size_t limit = 8);

} // namespace kav::gamedata
