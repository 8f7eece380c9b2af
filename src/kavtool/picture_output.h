#pragma once
// The picture options and output the render commands share: --size WxH and
// the PNG written over the output path.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kavtool/tool.h"

namespace kav::tool {

struct PictureSize {
  int width = 1280;
  int height = 720;
};

inline constexpr int kMaxPictureSide = 16384;

// Reads "WxH" (each side 1..kMaxPictureSide) into `size` when it is given;
// the message for the user when it is not a size.
std::optional<std::string> readPictureSize(const std::optional<std::string>& arg,
                                           PictureSize& size);

// The pixels as PNG at `outPath`, replaced whole; 0, or the failure reported.
int writePicture(Context& ctx, const std::vector<std::uint32_t>& pixels, PictureSize size,
                 const std::string& outPath);

} // namespace kav::tool
