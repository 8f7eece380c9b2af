/*
 * Builds a table of sines at 1/1024-turn steps, scaled by 2^22, on the first call, then reads
 * sines and cosines of any angle from it after wrapping the angle into one turn.
 */
#include "platform/fixed_math.h"

#include <cmath>
#include <numbers>

namespace kav::platform {
namespace {

SineTable build() {
  SineTable table{};
  for (int k = 0; k < kSineTableSize; ++k) {
    double v = std::sin(k * 2.0 * std::numbers::pi / kAngleStepsPerTurn) * kSineScale;
    table[k] = static_cast<std::int32_t>(std::trunc(v));
  }
  return table;
}

} // namespace

const SineTable& sineTable() {
  static const SineTable table = build();
  return table;
}

std::int32_t fixedSin(int angle) {
  return sineTable()[angle & (kAngleStepsPerTurn - 1)];
}

std::int32_t fixedCos(int angle) {
  // A cosine is the sine a quarter turn on: angle 1023 reads index 1023 + 256 = 1279, which is
  // still inside the 1,281 entries.
  return sineTable()[(angle & (kAngleStepsPerTurn - 1)) + kAngleStepsPerTurn / 4];
}

} // namespace kav::platform
