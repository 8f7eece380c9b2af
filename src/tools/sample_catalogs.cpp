#include <algorithm>
#include <filesystem>
#include <string_view>

#include "gamedata/def_reader.h"
#include "gamedata/scramble.h"
#include "platform/files.h"
#include "tools/sample_game.h"

namespace kav::tools {
namespace {

// The game reads definition files by CR LF lines; the sources keep whatever
// line ends the checkout gave them.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct CatalogSource {
  const char* source; // under data/sample/
  const char* name;   // the game file
  bool entryScramble; // stored with the archive's entry scrambling as well
};

// The AI profiles the catalog's default_aip names (data/sample/ai/*.aip), so
// that new people get their AI file; plain text in kav.pff, the archive of the
// editor's own files.
bool addSampleAiProfiles(SampleGame& game, std::string* error) {
  const auto dir = game.sourceDir / "sample" / "ai";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".aip") files.push_back(it->path());
  if (ec) {
    if (error) *error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end()); // the same archive from every checkout
  for (const auto& path : files) {
    auto bytes = platform::readWholeFile(path.string());
    if (!bytes) {
      if (error) *error = "cannot read " + path.string();
      return false;
    }
    const std::string text =
        withCrLf(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    game.kav.push_back(
        {path.filename().string(), std::vector<std::uint8_t>(text.begin(), text.end()), false});
  }
  return true;
}

} // namespace

// items.def and weapon.def, scrambled with the game's key, into resource.pff.
// items.def also takes the entry scrambling, so the sample game holds both
// kinds of stored entry the file manager reads.
bool addSampleCatalogs(SampleGame& game, std::string* error) {
  static constexpr CatalogSource kSources[] = {
      {"items.def.txt", "items.def", true},
      {"weapon.def.txt", "weapon.def", false},
  };
  for (const CatalogSource& c : kSources) {
    const auto path = game.sourceDir / "sample" / c.source;
    auto bytes = platform::readWholeFile(path.string());
    if (!bytes) {
      if (error) *error = "cannot read " + path.string();
      return false;
    }
    const std::string text =
        withCrLf(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    game.resource.push_back({c.name,
                             gamedata::scrambleDefinitionFile(text, gamedata::kGameDefinitionKey),
                             c.entryScramble});
  }
  return addSampleAiProfiles(game, error);
}

} // namespace kav::tools
