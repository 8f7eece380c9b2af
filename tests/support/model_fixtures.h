#pragma once
// Small 3DI models for tests, made by our own builder and writer.

#include <cstdint>
#include <optional>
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

// A 4 × 4 × 3 m box as the bytes of its file, with a "Ground" user point at
// `ground` (metres, map frame), or without user points.
std::vector<std::uint8_t> groundPointModelFile(const std::string& name,
                                               std::optional<gamedata::Vec3> ground);

} // namespace kav::test
