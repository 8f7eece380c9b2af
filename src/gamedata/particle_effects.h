#pragma once
// The particle-effect names the item attributes dialog offers, read once at
// start-up from every "*.ptl" file the game has (loose files and archives).
//
// A .ptl file is a text definition file (read with the game's key, so plain or
// scrambled). "[effectdef]" starts an effect definition, "[particledef]" a
// particle definition and "}" ends either; inside an effect definition a line
// "id = NAME" adds NAME to the table. Everything else is the game's business.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kav::gamedata {

inline constexpr int kMaxParticleEffects = 256;
inline constexpr std::size_t kParticleEffectNameSize = 64; // 63 characters
// Names are added while fewer entries than this are in use.
inline constexpr int kParticleEffectAppendLimit = 255;

class ParticleEffectTable {
 public:
  ParticleEffectTable() { reset(); }
  // Back to the one entry "NULL".
  void reset();
  // The entries in use: up to and including the last non-empty one.
  int count() const;
  // Entry `index` ("" outside the table or for an empty entry).
  std::string_view name(int index) const;
  // Appends after the last non-empty entry (cut to 63 characters); false when
  // 255 entries are in use already.
  bool append(std::string_view name);

 private:
  std::array<std::array<char, kParticleEffectNameSize>, kMaxParticleEffects> m_names{};
};

// Adds the effect names of one .ptl file (found through the file manager);
// false when the file cannot be read.
bool readParticleEffectFile(ParticleEffectTable& table, std::string_view fileName);
// The same over the file's bytes (descrambled in place when scrambled).
bool readParticleEffectBytes(ParticleEffectTable& table, std::vector<std::uint8_t>& bytes);

// Resets the table and reads every file the merged listing of "*.ptl" gives, in
// its order; the number of files read.
int loadParticleEffects(ParticleEffectTable& table);

// The editor's table.
ParticleEffectTable& particleEffects();

} // namespace kav::gamedata
