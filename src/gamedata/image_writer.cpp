/*
 * Builds image files in memory from pixel buffers given top row first, in the layouts the
 * importers read. encodeTga fills an 18-byte header, then writes the rows bottom first as raw
 * pixels, map indexes, grey bytes or run-length packets. The two PCX encoders share pcxHeader and
 * pcxRow: each row is padded to an even byte count and run-length coded on its own, and the 8-bit
 * form appends a palette. encodeJpeg drives libjpeg into a buffer that libjpeg allocates and this
 * code frees, and recovers from libjpeg errors through setjmp.
 */
#include "gamedata/image_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <jpeglib.h>

namespace kav::gamedata {
namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, int v) {
  // Little-endian: 320 is written as 0x40, 0x01.
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// One PCX row, run-length coded: runs of up to 63, and a lone byte of 192 or
// more as a run of one so that it is not read as a count.
void pcxRow(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> row) {
  std::size_t i = 0;
  while (i < row.size()) {
    std::size_t n = 1;
    while (i + n < row.size() && n < 63 && row[i + n] == row[i]) ++n;
    // Example: the row 5, 5, 5, 200 becomes 0xC3 0x05 0xC1 0xC8.
    if (n > 1 || row[i] >= 192) out.push_back(static_cast<std::uint8_t>(0xC0 | n));
    out.push_back(row[i]);
    i += n;
  }
}

std::vector<std::uint8_t> pcxHeader(int width, int height, int planes, int bytesPerLine) {
  std::vector<std::uint8_t> out(128, 0);
  out[0] = 0x0A; // manufacturer
  out[1] = 5;    // version
  out[2] = 1;    // run-length coding
  out[3] = 8;    // bits per pixel and plane
  // The window starts at 0, so the maximum coordinates are width − 1 and height − 1. The reader
  // adds the 1 back.
  put16(out, 8, width - 1);
  put16(out, 10, height - 1);
  put16(out, 12, 72);
  put16(out, 14, 72);
  out[65] = static_cast<std::uint8_t>(planes);
  put16(out, 66, bytesPerLine);
  put16(out, 68, 1);
  return out;
}

std::uint8_t channel(std::uint32_t c, int shift) {
  return static_cast<std::uint8_t>(c >> shift);
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
[[noreturn]] void jpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodeTga(std::span<const std::uint32_t> pixels, int width,
                                                   int height, TgaLayout layout) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Refuses negative sizes, sizes beyond 16 bits, and buffers smaller than width × height.
  if (width < 0 || height < 0 || width > 65535 || height > 65535 || pixels.size() < count)
    return std::nullopt;
  std::vector<std::uint8_t> out(18, 0);
  int type = 2, depth = 32;
  switch (layout) {
  case TgaLayout::TrueColour32: break;
  case TgaLayout::TrueColour24: depth = 24; break;
  case TgaLayout::Rle32: type = 10; break;
  case TgaLayout::Rle24: type = 10, depth = 24; break;
  case TgaLayout::Grey8: type = 3, depth = 8; break;
  case TgaLayout::Mapped8: type = 1, depth = 8; break;
  }
  out[2] = static_cast<std::uint8_t>(type);
  put16(out, 12, width);
  put16(out, 14, height);
  out[16] = static_cast<std::uint8_t>(depth);
  out[17] = depth == 32 ? 8 : 0; // alpha bits; origin bottom left

  // File order: bottom row first.
  auto at = [&](std::size_t i) {
    // This mirrors the reader's flip: file pixel i comes from row height − 1 − i / width, so the
    // file begins with the last row given.
    const std::size_t row =
        static_cast<std::size_t>(height) - 1 - i / static_cast<std::size_t>(width);
    return pixels[row * static_cast<std::size_t>(width) + i % static_cast<std::size_t>(width)];
  };
  auto pushColour = [&](std::uint32_t c) {
    // Channels are written blue, green, red and, at 32 bits, alpha.
    out.push_back(channel(c, 0));
    out.push_back(channel(c, 8));
    out.push_back(channel(c, 16));
    if (depth == 32) out.push_back(channel(c, 24));
  };

  if (layout == TgaLayout::Mapped8) {
    std::map<std::uint32_t, int> map;
    std::vector<std::uint32_t> entries;
    for (std::size_t i = 0; i < count; ++i) {
      // Alpha is dropped, so colours that differ only in alpha share one entry. Entries keep
      // first-seen order, scanning from the top row.
      const std::uint32_t c = pixels[i] & 0xFFFFFFu;
      if (map.emplace(c, static_cast<int>(entries.size())).second) entries.push_back(c);
      // One byte cannot index more than 256 colours, so no file is produced.
      if (entries.size() > 256) return std::nullopt;
    }
    // Map present, starting at index 0, with entries.size() entries of 24 bits each. This is the
    // combination the importer decodes.
    out[1] = 1;
    put16(out, 5, static_cast<int>(entries.size()));
    out[7] = 24;
    for (std::uint32_t c : entries) {
      out.push_back(channel(c, 0));
      out.push_back(channel(c, 8));
      out.push_back(channel(c, 16));
    }
    for (std::size_t i = 0; i < count; ++i)
      out.push_back(static_cast<std::uint8_t>(map[at(i) & 0xFFFFFFu]));
    return out;
  }
  if (layout == TgaLayout::Grey8) {
    // The green byte is written as the grey value.
    for (std::size_t i = 0; i < count; ++i) out.push_back(channel(at(i), 8));
    return out;
  }
  if (type == 2) {
    for (std::size_t i = 0; i < count; ++i) pushColour(at(i));
    return out;
  }
  // Run-length packets; runs may cross rows (the format allows it).
  const std::uint32_t mask = depth == 32 ? 0xFFFFFFFFu : 0xFFFFFFu;
  std::size_t i = 0;
  while (i < count) {
    std::size_t n = 1;
    while (i + n < count && n < 128 && (at(i + n) & mask) == (at(i) & mask)) ++n;
    if (n > 1) {
      // A run of 5 gives the header 0x84, followed by a single pixel.
      out.push_back(static_cast<std::uint8_t>(0x80 | (n - 1)));
      pushColour(at(i));
      i += n;
      continue;
    }
    // A raw packet up to the next run of two.
    n = 1;
    // A raw packet stops where two equal pixels begin, so that pair can open the next run. A B C C
    // gives 0x01 A B, then 0x81 C.
    while (i + n < count && n < 128 &&
           !(i + n + 1 < count && (at(i + n) & mask) == (at(i + n + 1) & mask)))
      ++n;
    out.push_back(static_cast<std::uint8_t>(n - 1));
    for (std::size_t k = 0; k < n; ++k) pushColour(at(i + k));
    i += n;
  }
  return out;
}

std::vector<std::uint8_t> encodePcx8(std::span<const std::uint8_t> indexes, int width, int height,
                                     const std::array<std::uint32_t, 256>& palette) {
  // Rows are padded to an even length: width 5 gives 6 bytes, and the extra byte stays 0.
  const int bytesPerLine = (width + 1) & ~1;
  std::vector<std::uint8_t> out = pcxHeader(width, height, 1, bytesPerLine);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bytesPerLine), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
      // Indexes past the end of the span are written as 0.
      row[static_cast<std::size_t>(x)] = i < indexes.size() ? indexes[i] : 0;
    }
    pcxRow(out, row);
  }
  // The 0x0C byte is followed by 256 red, green, blue triples, so the triples are the file's last
  // 768 bytes, where the reader takes its palette.
  out.push_back(0x0C); // palette marker
  for (std::uint32_t c : palette) {
    out.push_back(channel(c, 16));
    out.push_back(channel(c, 8));
    out.push_back(channel(c, 0));
  }
  return out;
}

std::vector<std::uint8_t> encodePcx24(std::span<const std::uint32_t> pixels, int width,
                                      int height) {
  const int bytesPerLine = (width + 1) & ~1;
  std::vector<std::uint8_t> out = pcxHeader(width, height, 3, bytesPerLine);
  // Each row holds the red plane, then green, then blue, each bytesPerLine long. The whole row is
  // coded as one run-length row, just as the reader decodes it.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bytesPerLine) * 3, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
      const std::uint32_t c = i < pixels.size() ? pixels[i] : 0;
      row[static_cast<std::size_t>(x)] = channel(c, 16);
      row[static_cast<std::size_t>(bytesPerLine + x)] = channel(c, 8);
      row[static_cast<std::size_t>(2 * bytesPerLine + x)] = channel(c, 0);
    }
    pcxRow(out, row);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> encodeJpeg(std::span<const std::uint32_t> pixels,
                                                    int width, int height, int quality) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return std::nullopt;
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  // libjpeg allocates buffer and sets size. The buffer is released with std::free on both the
  // success and the error path.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  // A libjpeg error lands here: the partial buffer is freed and nothing is returned.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return std::nullopt;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // jpeg_set_defaults depends on in_color_space, so the input description must be set first.
  // Passing TRUE keeps the quantisation tables baseline-compatible.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* in = pixels.data() + static_cast<std::size_t>(info.next_scanline) * width;
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x) * 3] = channel(in[x], 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = channel(in[x], 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = channel(in[x], 0);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The data is copied out before the libjpeg buffer is freed.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

} // namespace kav::gamedata
