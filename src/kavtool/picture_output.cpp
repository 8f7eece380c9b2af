/*
 * Serves the render commands. readPictureSize parses and bounds the --size value. writePicture
 * encodes the pixels as PNG and writes the file, and any failure is reported through fail.
 */
#include "kavtool/picture_output.h"

#include "gamedata/image_writer.h"
#include "kavtool/parse.h"
#include "platform/files.h"

namespace kav::tool {

std::optional<std::string> readPictureSize(const std::optional<std::string>& arg,
                                           PictureSize& size) {
  if (!arg) return std::nullopt;
  // parsePair rejects trailing text, so "640x480px" fails, and "0x480" fails on the lower bound.
  const auto wh = parsePair<int>(*arg, 'x');
  if (!wh || wh->first < 1 || wh->second < 1 || wh->first > kMaxPictureSide ||
      wh->second > kMaxPictureSide)
    return "--size must be WxH with each side 1.." + std::to_string(kMaxPictureSide);
  // size is changed only after both sides have passed.
  size = {wh->first, wh->second};
  return std::nullopt;
}

int writePicture(Context& ctx, const std::vector<std::uint32_t>& pixels, PictureSize size,
                 const std::string& outPath) {
  const auto png = gamedata::encodePng(pixels.data(), size.width, size.height, size.width);
  if (!png) return fail(ctx, "cannot encode the picture");
  std::string error;
  if (!platform::writeFileAtomic(outPath, *png, &error))
    return fail(ctx, "cannot write " + outPath + ": " + error);
  return 0;
}

} // namespace kav::tool
