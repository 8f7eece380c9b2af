// Both PCX importers on arbitrary bytes: whatever the header claims, runs and
// sizes are checked against the row and the file, and a decoded image holds
// exactly width × height pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamedata/image.h"

using namespace kav::gamedata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  Image image;
  if (decodeIndexedPcx(image, file) == kImportOk) {
    if (image.indexes.size() != std::size_t{image.width} * image.height) __builtin_trap();
    if (image.pixelCount != image.indexes.size()) __builtin_trap();
  }
  if (decodePcx32(image, file) == kImportOk) {
    if (image.pixels.size() != std::size_t{image.width} * image.height) __builtin_trap();
    for (std::uint32_t p : image.pixels)
      if ((p >> 24) != 0xFF) __builtin_trap(); // always opaque
  }
  return 0;
}
