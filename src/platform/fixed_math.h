#pragma once
// Fixed-point angle helpers: 1,024 steps per turn, sines scaled by 2^22.

#include <array>
#include <cstdint>

namespace kav::platform {

inline constexpr int kSineTableSize = 1281; // a turn, a quarter turn for the cosine, one more
inline constexpr std::int32_t kSineScale = 4194304;
inline constexpr int kAngleStepsPerTurn = 1024;

// The degree-to-radian factor the map's symbol and circle drawing has always used
// (slightly below pi/180; rotations of items use the exact value).
inline constexpr double kMapDegreeToRadian = 0.01745327777777778;

using SineTable = std::array<std::int32_t, kSineTableSize>;

// Builds the table once (at start-up); later calls return the same table.
const SineTable& sineTable();

// sin and cos of an angle in 1/1024 turns, scaled by 2^22.
std::int32_t fixedSin(int angle);
std::int32_t fixedCos(int angle);

} // namespace kav::platform
