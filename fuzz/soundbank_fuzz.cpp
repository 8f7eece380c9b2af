// The sound bank (.DBF) reader: any bytes give a table whose 128 names are
// NUL-terminated within their slots.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "text/sound_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  auto table = kav::text::readSoundBank(in);
  if (table->count > 127) std::abort();
  for (int slot = 0; slot < kav::text::SoundNameTable::kSlots; ++slot)
    if (std::memchr(table->names[slot], 0, kav::text::SoundNameTable::kNameSize) == nullptr)
      std::abort();
  return 0;
}
