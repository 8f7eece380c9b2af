/*
 * Fills a fixed table of 64-byte particle-effect names, where reset leaves entry 0 as "NULL". A
 * line handler given to the definition reader appends each id found inside an [effectdef] block.
 * loadParticleEffects resets the table, lists every *.ptl file through the file manager, reads
 * each one and counts those read.
 */
#include "gamedata/particle_effects.h"

#include <algorithm>
#include <cstring>

#include "gamedata/def_reader.h"
#include "gamedata/file_manager.h"
#include "gamedata/scramble.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kav::gamedata {

void ParticleEffectTable::reset() {
  for (auto& entry : m_names) entry.fill(0);
  std::memcpy(m_names[0].data(), "NULL", 4);
}

int ParticleEffectTable::count() const {
  // The scan runs from the end, so an empty entry below the last non-empty one still counts as
  // used. For example, "NULL", "", "A" gives 3.
  for (int i = kMaxParticleEffects - 1; i >= 0; --i)
    if (m_names[static_cast<std::size_t>(i)][0] != 0) return i + 1;
  return 0;
}

std::string_view ParticleEffectTable::name(int index) const {
  if (index < 0 || index >= kMaxParticleEffects) return {};
  const auto& entry = m_names[static_cast<std::size_t>(index)];
  // strnlen stops at the field size, so the view stays within the 64 bytes even without a NUL.
  return {entry.data(), ::strnlen(entry.data(), entry.size())};
}

bool ParticleEffectTable::append(std::string_view name) {
  const int used = count();
  // The table has 256 slots but appends stop at 255 in use, so append never fills slot 255.
  if (used >= kParticleEffectAppendLimit) return false;
  auto& entry = m_names[static_cast<std::size_t>(used)];
  const std::size_t n = std::min(name.size(), kParticleEffectNameSize - 1);
  entry.fill(0);
  std::memcpy(entry.data(), name.data(), n);
  return true;
}

namespace {

// The lines of a .ptl file: the ids of effect definitions go into the table.
DefinitionLineHandler effectIds(ParticleEffectTable& table) {
  enum class Block { None, Effect, Particle };
  // The block state lives in the lambda and carries across the lines of one file. Each read call
  // builds a fresh handler that starts at None.
  return [&table, block = Block::None](const LineTokens& t, int) mutable {
    if (t.empty()) return 0;
    const std::string_view first = t[0];
    if (platform::equalsNoCase(first, "[effectdef]")) {
      block = Block::Effect;
    } else if (platform::equalsNoCase(first, "[particledef]")) {
      block = Block::Particle;
    } else if (first == "}") {
      block = Block::None;
    } else if (block == Block::Effect && platform::equalsNoCase(first, "id") && !t[2].empty()) {
      table.append(t[2]);
    }
    return 0;
  };
}

} // namespace

bool readParticleEffectFile(ParticleEffectTable& table, std::string_view fileName) {
  return readDefinitionFile(fileName, effectIds(table), kGameDefinitionKey) == 0;
}

bool readParticleEffectBytes(ParticleEffectTable& table, std::vector<std::uint8_t>& bytes) {
  return readDefinitionBytes(bytes, effectIds(table), kGameDefinitionKey) == 0;
}

int loadParticleEffects(ParticleEffectTable& table) {
  table.reset();
  const auto names = fileManager().list("*.ptl");
  if (!names) return 0;
  int read = 0;
  for (const std::string& name : *names)
    if (readParticleEffectFile(table, platform::setExtension(name, "ptl"))) ++read;
  return read;
}

ParticleEffectTable& particleEffects() {
  static ParticleEffectTable table;
  return table;
}

} // namespace kav::gamedata
