/*
 * Decodes PCX, TGA and JPEG bytes into an Image, either as 8-bit indexes with a palette or as
 * 0xAARRGGBB pixels. Each import function clears the image, fetches the bytes through loadBytes,
 * then hands them to the matching decode function, which clears the image again before decoding.
 * The PCX decoders share the header parser, the row run-length decoder and the expansion check.
 * TGA decodes on its own, and libjpeg errors are caught by a setjmp handler rather than ending the
 * process.
 */
#include "gamedata/image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "gamedata/bfc1.h"
#include "gamedata/file_manager.h"

namespace kav::gamedata {
namespace {

constexpr std::size_t kPcxHeader = 128;
constexpr std::size_t kPcxPalette = 768;
constexpr std::size_t kTgaHeader = 18;
// The most pixels one RLE byte pair of PCX (a run of 63) and one TGA packet (a
// run of 128 from 1 + 3 bytes at least) can give; a claimed size beyond what
// the data could hold is damaged, and is refused before anything is allocated.
constexpr std::uint64_t kPcxMaxExpansion = 32;
constexpr std::uint64_t kTgaMaxExpansion = 32;

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  // Little-endian 16-bit read: bytes 0x40, 0x01 give 320. The caller must make sure at + 1 lies
  // inside b.
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Resizes v to n value-initialised elements. An allocation failure or an over-long request becomes
// false instead of an exception, so callers can answer kImportNoMemory.
template <typename T> bool sized(std::vector<T>& v, std::size_t n) {
  try {
    v.assign(n, T{});
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// --- PCX ---

struct PcxHeader {
  int bitsPerPixel = 0;
  int planes = 0;
  int width = 0;
  int height = 0;
  std::size_t bytesPerLine = 0;
};

// Reads the bits per pixel, window, plane count and bytes per line from their header offsets. The
// window is inclusive, so xmin 0 and xmax 319 give a width of 320.
std::optional<PcxHeader> pcxHeader(std::span<const std::uint8_t> file) {
  if (file.size() < kPcxHeader) return std::nullopt;
  PcxHeader h;
  h.bitsPerPixel = file[3];
  h.width = int{u16(file, 8)} - int{u16(file, 4)} + 1;
  h.height = int{u16(file, 10)} - int{u16(file, 6)} + 1;
  h.planes = file[65];
  h.bytesPerLine = u16(file, 66);
  // Each row must hold at least width bytes, because the decoders keep the first width bytes of
  // every bytes-per-line row.
  if (h.width <= 0 || h.height <= 0 || h.bytesPerLine < static_cast<std::size_t>(h.width))
    return std::nullopt;
  return h;
}

// Run-length decoding of one row of `row.size()` bytes from `data` at `pos`.
// A byte of 192 or more is a run of its low 6 bits times the next byte, else a
// literal. False when the data ends early or a run would overrun the row.
bool pcxRow(std::span<const std::uint8_t> data, std::size_t& pos, std::span<std::uint8_t> row) {
  std::size_t filled = 0;
  while (filled < row.size()) {
    if (pos >= data.size()) return false;
    const std::uint8_t b = data[pos++];
    if (b < 192) {
      row[filled++] = b;
      continue;
    }
    // The count is the low 6 bits: 0xC5 followed by 0x07 writes five 7s. A byte of 0xC0 is a run
    // of zero, which consumes its value byte and writes nothing.
    const std::size_t count = b & 63u;
    // A run must fit the rest of this row, so runs never spill into the next row. pos is left past
    // the consumed bytes for the next call.
    if (pos >= data.size() || count > row.size() - filled) return false;
    const std::uint8_t value = data[pos++];
    std::memset(row.data() + filled, value, count);
    filled += count;
  }
  return true;
}

// Fills a 256-entry palette from the last 768 bytes of the file.
void pcxPalette(std::span<const std::uint8_t> file, std::array<std::uint32_t, 256>& palette,
                std::uint32_t alpha) {
  // Callers ensure the file holds at least kPcxPalette bytes. Each entry is read as red, green,
  // blue and OR'd with alpha, so the indexed path stores alpha 0 and the 32-bit path alpha 255.
  const std::uint8_t* p = file.data() + file.size() - kPcxPalette;
  for (std::size_t i = 0; i < 256; ++i, p += 3)
    palette[i] = alpha | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

bool fitsRle(std::size_t dataBytes, std::uint64_t outputBytes) {
  // Widening to 64 bits keeps the product from overflowing. For example, 1000 data bytes allow at
  // most 32000 decoded bytes.
  return outputBytes <= std::uint64_t{dataBytes} * kPcxMaxExpansion;
}

// Decodes the 8-bit rows into `indexes` (width bytes per row kept of each
// bytes-per-line row).
int pcxIndexes(std::span<const std::uint8_t> file, const PcxHeader& h,
               std::vector<std::uint8_t>& indexes) {
  // The run-length data lies between the 128-byte header and the trailing 768-byte palette.
  // Callers have already checked that the file holds both.
  const auto data = file.subspan(kPcxHeader, file.size() - kPcxHeader - kPcxPalette);
  const std::uint64_t rows = static_cast<std::uint64_t>(h.height);
  if (!fitsRle(data.size(), rows * h.bytesPerLine)) return kImportUnsupported;
  std::vector<std::uint8_t> row;
  if (!sized(row, h.bytesPerLine) ||
      !sized(indexes, static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height)))
    return kImportNoMemory;
  std::size_t pos = 0;
  for (int y = 0; y < h.height; ++y) {
    // pos carries over between rows, so each row starts where the previous row's runs ended. Only
    // the first width bytes are copied; the padding up to bytesPerLine is dropped.
    if (!pcxRow(data, pos, row)) return kImportUnsupported;
    std::memcpy(indexes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width),
                row.data(), static_cast<std::size_t>(h.width));
  }
  return kImportOk;
}

void setSize(Image& image, int width, int height) {
  image.width = static_cast<std::uint16_t>(width);
  image.height = static_cast<std::uint16_t>(height);
  // pixelCount is the product of the same width and height, computed in 32-bit arithmetic.
  image.pixelCount = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
}

// --- TGA ---

std::uint32_t bgr(const std::uint8_t* p) {
  // TGA stores colours as blue, green, red. Bytes 0x10, 0x20, 0x30 become 0xFF302010, with alpha
  // forced to 255.
  return 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}
std::uint32_t bgra(const std::uint8_t* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
         p[0];
}

// --- files ---

enum class Wrapped { No, Maybe };

// The file's bytes through the file manager (BFC1 unwrapped when allowed);
// the importer's code when it cannot be had.
int loadBytes(std::string_view fileName, Wrapped wrapped, std::vector<std::uint8_t>& out) {
  // When loading fails, a file that exists is reported as kImportNoMemory and a missing one as
  // kImportNotFound. A BFC1 block that will not unwrap gives kImportUnsupported.
  auto bytes = loadFile(fileName);
  if (!bytes) return fileExists(fileName) ? kImportNoMemory : kImportNotFound;
  if (wrapped == Wrapped::Maybe && isBfc1(*bytes)) {
    auto inflated = unwrapBfc1(std::move(*bytes));
    if (!inflated) return kImportUnsupported;
    out = std::move(*inflated);
    return kImportOk;
  }
  out = std::move(*bytes);
  return kImportOk;
}

// --- JPEG ---

struct JpegError {
  // libjpeg only hands back the err pointer, which points at manager. As the first member, manager
  // shares the struct's address, which lets jpegFail reach jump.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr info) {
  // Replaces libjpeg's default error exit: control returns to the setjmp in decodeJpeg, which
  // tears down and returns kImportUnsupported.
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
// Discards libjpeg's message text.
void jpegQuiet(j_common_ptr) {}

} // namespace

std::string imageBaseName(std::string_view path, std::size_t limit) {
  // Both slash kinds count as folder separators. Example: "maps\tilestrip.tga" with limit 8 loses
  // the folder and the extension and is cut to "tilestri".
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (const std::size_t dot = path.rfind('.'); dot != std::string_view::npos)
    path = path.substr(0, dot);
  return std::string(path.substr(0, limit));
}

int decodeIndexedPcx(Image& image, std::span<const std::uint8_t> file) {
  image.clear();
  // The header and the trailing palette must both be present before anything is parsed. Only 8
  // bits per pixel in one plane counts as indexed.
  if (file.size() < kPcxHeader + kPcxPalette) return kImportUnsupported;
  if (file[3] != 8) return kImportUnsupported;
  const auto h = pcxHeader(file);
  if (!h || h->planes != 1) return kImportUnsupported;
  // On failure the index buffer may already be sized and partly filled, so the image is cleared
  // again.
  if (int rc = pcxIndexes(file, *h, image.indexes); rc != kImportOk) {
    image.clear();
    return rc;
  }
  // pixels stays empty here, so indexed() reports true.
  pcxPalette(file, image.palette, 0);
  setSize(image, h->width, h->height);
  return kImportOk;
}

int decodePcx32(Image& image, std::span<const std::uint8_t> file) {
  image.clear();
  const auto h = pcxHeader(file);
  if (!h || h->bitsPerPixel != 8) return kImportUnsupported;
  const std::size_t count =
      static_cast<std::size_t>(h->width) * static_cast<std::size_t>(h->height);
  // Each decoded row holds the red, green and blue planes, each bytesPerLine long. With width 5
  // and bytesPerLine 6, pixel x takes bytes x, 6 + x and 12 + x of an 18-byte row.
  if (h->planes == 3) {
    // The data runs to the end of the file; this layout has no trailing palette to exclude.
    const auto data = file.subspan(kPcxHeader);
    const std::size_t rowBytes = h->bytesPerLine * 3;
    if (!fitsRle(data.size(), std::uint64_t{rowBytes} * static_cast<std::uint64_t>(h->height)))
      return kImportUnsupported;
    std::vector<std::uint8_t> row;
    if (!sized(row, rowBytes) || !sized(image.pixels, count)) {
      image.clear();
      return kImportNoMemory;
    }
    std::size_t pos = 0;
    for (int y = 0; y < h->height; ++y) {
      if (!pcxRow(data, pos, row)) {
        image.clear();
        return kImportUnsupported;
      }
      const std::uint8_t* r = row.data();
      const std::uint8_t* g = r + h->bytesPerLine;
      const std::uint8_t* b = g + h->bytesPerLine;
      std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * h->width;
      for (int x = 0; x < h->width; ++x)
        out[x] = 0xFF000000u | (std::uint32_t{r[x]} << 16) | (std::uint32_t{g[x]} << 8) | b[x];
    }
  } else if (h->planes == 1) {
    // A single plane is decoded as indexes, as for an indexed PCX, and then looked up in the
    // palette with alpha 255.
    if (file.size() < kPcxHeader + kPcxPalette) return kImportUnsupported;
    std::vector<std::uint8_t> indexes;
    if (int rc = pcxIndexes(file, *h, indexes); rc != kImportOk) return rc;
    std::array<std::uint32_t, 256> palette{};
    pcxPalette(file, palette, 0xFF000000u);
    if (!sized(image.pixels, count)) return kImportNoMemory;
    for (std::size_t i = 0; i < count; ++i) image.pixels[i] = palette[indexes[i]];
  } else {
    return kImportUnsupported;
  }
  setSize(image, h->width, h->height);
  return kImportOk;
}

int decodeTga32(Image& image, std::span<const std::uint8_t> file) {
  image.clear();
  if (file.size() < kTgaHeader) return kImportUnsupported;
  // These are the header fields at their TGA offsets: ID length, map type, image type, first map
  // index, map length, entry bits, width, height and depth.
  const int idLength = file[0];
  const int mapType = file[1];
  const int type = file[2];
  const int mapFirst = u16(file, 3);
  const int mapLength = u16(file, 5);
  const int mapEntryBits = file[7];
  const int width = u16(file, 12);
  const int height = u16(file, 14);
  const int depth = file[16];
  // Accepted types are the colour-mapped, true-colour and grey forms, plain (1 to 3) and
  // run-length (9 to 11). Anything else is refused before any allocation.
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
    return kImportUnsupported;

  std::size_t pos = kTgaHeader + static_cast<std::size_t>(idLength);
  std::span<const std::uint8_t> map;
  if (mapType != 0) {
    // Entry sizes round up to whole bytes: 256 entries of 24 bits take 768 bytes. A present map is
    // skipped even when this image will not use it.
    const std::size_t mapBytes =
        static_cast<std::size_t>(mapLength) * ((static_cast<std::size_t>(mapEntryBits) + 7) / 8);
    if (pos > file.size() || mapBytes > file.size() - pos) return kImportUnsupported;
    map = file.subspan(pos, mapBytes);
    pos += mapBytes;
  }
  if (pos > file.size()) return kImportUnsupported;
  const auto data = file.subspan(pos);

  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // mapped24 requires 24-bit entries because case 1 reads three bytes per map entry.
  const bool mapped24 = type == 1 && mapType != 0 && mapEntryBits == 24 && depth == 8;
  const bool decodable = mapped24 || (type == 2 && (depth == 24 || depth == 32)) ||
                         (type == 3 && depth == 8) || (type == 10 && (depth == 24 || depth == 32));
  // The depth rounds up to whole bytes: 24 gives 3, 32 gives 4, 8 gives 1.
  const std::size_t bytesPerPixel = static_cast<std::size_t>(depth + 7) / 8;
  // The size must fit the file even for the black images: a damaged header
  // must not make a giant picture out of a few bytes.
  const bool runLength = type >= 9;
  const std::uint64_t fileBytes = data.size();
  // Uncompressed data must hold every pixel: 64 × 64 at 32 bits needs 16384 bytes. The max with 1
  // stops a depth of 0 from letting any size pass.
  if (!runLength && std::uint64_t{count} * std::max<std::size_t>(bytesPerPixel, 1) > fileBytes)
    return kImportUnsupported;
  if (runLength && std::uint64_t{count} > fileBytes * (decodable ? kTgaMaxExpansion : 128))
    return kImportUnsupported;
  // The pixels start at zero, so an image that is not decoded stays all 0x00000000.
  if (!sized(image.pixels, count)) {
    image.clear();
    return kImportNoMemory;
  }
  setSize(image, width, height);
  // Other depths and the colour-mapped and grey RLE types give a black image.
  if (!decodable || count == 0) return kImportOk;

  // Pixel i of the file lands in row (height - 1 - i / width): always flipped.
  auto put = [&](std::size_t i, std::uint32_t colour) {
    // With width 10 and height 4, i = 15 lands in row 2, column 5 (index 25), and i = 0 lands at
    // index 30.
    const std::size_t row =
        static_cast<std::size_t>(height) - 1 - i / static_cast<std::size_t>(width);
    image.pixels[row * static_cast<std::size_t>(width) + i % static_cast<std::size_t>(width)] =
        colour;
  };
  const std::uint8_t* p = data.data();
  switch (type) {
  case 1:
    for (std::size_t i = 0; i < count; ++i) {
      // Indexes count from the map's first entry. One outside the map becomes opaque black instead
      // of being read from map.
      const int index = int{p[i]} - mapFirst;
      const bool inMap = index >= 0 && index < mapLength;
      put(i, inMap ? bgr(map.data() + static_cast<std::size_t>(index) * 3) : 0xFF000000u);
    }
    break;
  case 2:
    for (std::size_t i = 0; i < count; ++i, p += bytesPerPixel)
      put(i, depth == 32 ? bgra(p) : bgr(p));
    break;
  case 3:
    // Multiplying by 0x010101 copies the grey byte into red, green and blue: 0x80 gives
    // 0xFF808080.
    for (std::size_t i = 0; i < count; ++i) put(i, 0xFF000000u | (std::uint32_t{p[i]} * 0x010101u));
    break;
  case 10: {
    std::size_t at = 0;
    std::size_t i = 0;
    while (i < count) {
      if (at >= data.size()) {
        image.clear();
        return kImportUnsupported;
      }
      const std::uint8_t packet = data[at++];
      // The low 7 bits plus one give the pixel count, and the high bit marks a run. 0x83 repeats
      // one pixel 4 times; 0x02 is followed by 3 literal pixels.
      const std::size_t n = (packet & 0x7Fu) + 1u;
      const bool run = (packet & 0x80u) != 0;
      // A run stores one pixel and a raw packet stores n of them.
      const std::size_t need = run ? bytesPerPixel : n * bytesPerPixel;
      // A packet that runs past the image or past the data is damaged.
      if (n > count - i || need > data.size() - at) {
        image.clear();
        return kImportUnsupported;
      }
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t* src = data.data() + at + (run ? 0 : k * bytesPerPixel);
        put(i++, depth == 32 ? bgra(src) : bgr(src));
      }
      at += need;
    }
    break;
  }
  // Types 9 and 11 are not decodable and have already returned above.
  default: break;
  }
  return kImportOk;
}

int decodeJpeg(Image& image, std::span<const std::uint8_t> file, int requiredWidth,
               int requiredHeight) {
  image.clear();
  if (file.size() < 4) return kImportUnsupported;
  jpeg_decompress_struct info{};
  JpegError error{};
  // The error manager is installed before jpeg_create_decompress, so failures during creation also
  // jump back.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  error.manager.output_message = jpegQuiet;
  // Everything the jump can reach is plain data or already constructed, so
  // returning here from inside libjpeg skips no destructor.
  std::vector<std::uint8_t> row;
  int result = kImportOk;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    image.clear();
    return kImportUnsupported;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return kImportUnsupported;
  }
  // A required size of zero accepts any dimension. Both sides are capped at 65535 because Image
  // stores them in 16 bits. Only the header has been read at this point, so a refused image
  // decodes no pixel data.
  const bool sizeOk =
      (requiredWidth == 0 || static_cast<int>(info.image_width) == requiredWidth) &&
      (requiredHeight == 0 || static_cast<int>(info.image_height) == requiredHeight) &&
      info.image_width <= 65535 && info.image_height <= 65535;
  if (!sizeOk) {
    jpeg_destroy_decompress(&info);
    return kImportUnsupported;
  }
  // Requesting RGB output lets libjpeg convert the colour spaces it can. output_components is
  // still checked to be 3 before any rows are copied.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const std::size_t width = info.output_width;
  const std::size_t height = info.output_height;
  if (info.output_components != 3 || !sized(row, width * 3) ||
      !sized(image.pixels, width * height)) {
    result = kImportNoMemory;
    jpeg_abort_decompress(&info);
  } else {
    while (info.output_scanline < info.output_height) {
      JSAMPROW rows[1] = {row.data()};
      // The row index is captured first, because jpeg_read_scanlines advances output_scanline.
      const std::size_t y = info.output_scanline;
      if (jpeg_read_scanlines(&info, rows, 1) != 1) {
        result = kImportUnsupported;
        break;
      }
      std::uint32_t* out = image.pixels.data() + y * width;
      for (std::size_t x = 0; x < width; ++x)
        out[x] = 0xFF000000u | (std::uint32_t{row[x * 3]} << 16) |
                 (std::uint32_t{row[x * 3 + 1]} << 8) | row[x * 3 + 2];
    }
    // Finish only after every scanline was read; a short read aborts instead.
    if (result == kImportOk)
      jpeg_finish_decompress(&info);
    else
      jpeg_abort_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  if (result != kImportOk) {
    image.clear();
    return result;
  }
  setSize(image, static_cast<int>(width), static_cast<int>(height));
  return kImportOk;
}

int importIndexedPcx(Image& image, std::string_view fileName) {
  image.clear();
  std::vector<std::uint8_t> bytes;
  if (int rc = loadBytes(fileName, Wrapped::No, bytes); rc != kImportOk) return rc;
  return decodeIndexedPcx(image, bytes);
}

int importPcx32(Image& image, std::string_view fileName) {
  image.clear();
  std::vector<std::uint8_t> bytes;
  if (int rc = loadBytes(fileName, Wrapped::No, bytes); rc != kImportOk) return rc;
  return decodePcx32(image, bytes);
}

int importTga32(Image& image, std::string_view fileName) {
  image.clear();
  std::vector<std::uint8_t> bytes;
  // Only the TGA importer accepts a BFC1-wrapped file.
  if (int rc = loadBytes(fileName, Wrapped::Maybe, bytes); rc != kImportOk) return rc;
  const int rc = decodeTga32(image, bytes);
  // The name is set only on success, from the file name as given, with the folder and extension
  // dropped and eight characters kept.
  if (rc == kImportOk) image.name = imageBaseName(fileName);
  return rc;
}

int importJpeg(Image& image, std::string_view fileName, int requiredWidth, int requiredHeight) {
  image.clear();
  std::vector<std::uint8_t> bytes;
  if (int rc = loadBytes(fileName, Wrapped::No, bytes); rc != kImportOk) return rc;
  return decodeJpeg(image, bytes, requiredWidth, requiredHeight);
}

} // namespace kav::gamedata
