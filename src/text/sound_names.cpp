#include "text/sound_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>

#include "platform/paths.h"
#include "text/text_util.h"

namespace kav::text {
namespace {

constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kSkippedRecordSize = 32;
constexpr std::uint32_t kMaxSkippedRecords = 128;
constexpr std::size_t kListSize = 52;
constexpr std::size_t kListNameOffset = 4;
constexpr std::size_t kListNameMax = 23;
constexpr std::size_t kSoundRecordSize = 68;

std::uint32_t readU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool readBytes(std::istream& in, unsigned char* to, std::size_t n) {
  in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
  return in.gcount() == static_cast<std::streamsize>(n);
}

bool skipBytes(std::istream& in, std::uint64_t n) {
  if (n == 0) return true;
  in.seekg(static_cast<std::streamoff>(n), std::ios::cur);
  return static_cast<bool>(in);
}

// The sound tool and the mission may not agree on the letter case of the
// extension; the bank is the file whose name matches without regard to case.
std::filesystem::path findOnDisk(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  const std::string wanted = path.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (equalsIgnoringCase(entry.path().filename().string(), wanted)) return entry.path();
  return path;
}

} // namespace

const char* SoundNameTable::name(long long slot) const {
  return slot >= 0 && slot < kSlots ? names[slot] : "";
}

SoundNameTablePtr newSoundNameTable() {
  auto table = std::make_unique<SoundNameTable>();
  std::snprintf(table->names[0], SoundNameTable::kNameSize, "null");
  for (int slot = 1; slot < SoundNameTable::kSlots; ++slot)
    std::snprintf(table->names[slot], SoundNameTable::kNameSize, "[%.2i undefined]", slot);
  return table;
}

SoundNameTablePtr readSoundBank(std::istream& bank) {
  SoundNameTablePtr table = newSoundNameTable();
  unsigned char header[kHeaderSize];
  if (!readBytes(bank, header, sizeof header)) return table;
  const std::uint32_t skipped = std::min(readU32(header + 12), kMaxSkippedRecords);
  const std::uint32_t lists = readU32(header + 20);
  if (!skipBytes(bank, std::uint64_t{skipped} * kSkippedRecordSize)) return table;

  // Name i of the bank goes into slot i + 1; slot 0 stays "null". Names beyond
  // the 127 free slots have nowhere to go and are left out.
  for (std::uint32_t i = 0; i < lists && table->count + 1 < SoundNameTable::kSlots; ++i) {
    unsigned char list[kListSize];
    if (!readBytes(bank, list, sizeof list)) break;
    const char* name = reinterpret_cast<const char*>(list + kListNameOffset);
    // The name field ends where the count begins; a longer name is cut there.
    const auto length = static_cast<std::size_t>(std::find(name, name + kListNameMax, '\0') - name);
    char* slot = table->names[table->count + 1];
    std::memcpy(slot, name, length);
    slot[length] = '\0';
    ++table->count;
    if (!skipBytes(bank, std::uint64_t{readU32(list + 28)} * kSoundRecordSize)) break;
  }
  return table;
}

SoundNameTablePtr loadSoundNames(std::string_view missionPath) {
  if (missionPath.empty()) return newSoundNameTable();
  const std::string bankName =
      platform::toNativeSeparators(platform::setExtension(missionPath, "DBF"));
  std::ifstream bank(findOnDisk(bankName), std::ios::binary);
  if (!bank) return newSoundNameTable();
  return readSoundBank(bank);
}

} // namespace kav::text
