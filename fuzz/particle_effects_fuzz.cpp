// The particle-effect reader on arbitrary .ptl bytes, plain or scrambled: the
// table never holds more than 255 entries, entry 0 stays "NULL", and every
// name fits its 63 characters.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamedata/particle_effects.h"

using namespace kav::gamedata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  static ParticleEffectTable table;
  table.reset();
  readParticleEffectBytes(table, file);
  // A second file appends after the first, as start-up reads them.
  std::vector<std::uint8_t> again(data, data + size);
  readParticleEffectBytes(table, again);
  if (table.count() > kParticleEffectAppendLimit || table.name(0) != "NULL") __builtin_trap();
  for (int i = 0; i < table.count(); ++i)
    if (table.name(i).size() >= kParticleEffectNameSize) __builtin_trap();
  return 0;
}
