// PNG through libpng, written into memory: the callers put the bytes on disk
// through the atomic file writer. libpng reports errors by longjmp, after which
// locals changed since setjmp are indeterminate: the buffers live on the heap
// behind pointers that are set before setjmp and never changed.

#include <csetjmp>
#include <memory>
#include <png.h>

#include "gamedata/image_writer.h"

namespace kav::gamedata {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

} // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const std::uint32_t* pixels, int width,
                                                   int height, int pitch) {
  if (!pixels || width <= 0 || height <= 0 || pitch < width) return std::nullopt;
  const auto out = std::make_unique<std::vector<std::uint8_t>>();
  const auto row = std::make_unique<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, out.get(), appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      std::uint8_t* rgb = row->data() + static_cast<std::size_t>(x) * 3;
      rgb[0] = static_cast<std::uint8_t>(in[x] >> 16);
      rgb[1] = static_cast<std::uint8_t>(in[x] >> 8);
      rgb[2] = static_cast<std::uint8_t>(in[x]);
    }
    png_write_row(png, row->data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(*out);
}

} // namespace kav::gamedata
