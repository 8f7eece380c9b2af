// The TGA importer on arbitrary bytes (plain, and the same bytes inside a BFC1
// block when they claim to be one): colour maps, run-length packets and sizes
// are checked against the file and the image.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamedata/bfc1.h"
#include "gamedata/image.h"

using namespace kav::gamedata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  Image image;
  if (decodeTga32(image, file) == kImportOk &&
      image.pixels.size() != std::size_t{image.width} * image.height)
    __builtin_trap();
  if (isBfc1(file)) {
    if (auto inflated = unwrapBfc1(std::move(file))) decodeTga32(image, *inflated);
  }
  return 0;
}
