#pragma once
// Small 3DI models for tests, made by our own builder and writer.

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/model.h"

namespace kav::test {

// A box standing on its origin: `width` (x) × `length` (y) × `height` (z)
// metres, one level, with a "Ground" user point at `groundZ`.
gamedata::Model boxModel(const std::string& name, float width, float length, float height,
                         float groundZ = 0);
// The same as the bytes of its file.
std::vector<std::uint8_t> boxModelFile(const std::string& name, float width = 2, float length = 4,
                                       float height = 1, float groundZ = 0);

} // namespace kav::test
