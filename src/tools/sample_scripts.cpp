// The sample WAC scripts: kept as text under data/sample/scripts and written
// next to the sample missions with the CR LF line ends the game needs.

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "tools/sample_game.h"

namespace kav::tools {

bool addSampleScripts(SampleGame& game, std::string* error) {
  const auto dir = game.sourceDir / "sample" / "scripts";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".wac") files.push_back(it->path());
  if (ec || files.empty()) {
    if (error) *error = "no sample scripts in " + dir.string();
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const auto bytes = platform::readWholeFile(file.string());
    if (!bytes) {
      if (error) *error = "cannot read " + file.string();
      return false;
    }
    std::vector<std::uint8_t> out;
    out.reserve(bytes->size() + bytes->size() / 16);
    for (std::uint8_t c : *bytes) {
      if (c == '\r') continue;
      if (c == '\n') out.push_back('\r');
      out.push_back(c);
    }
    game.looseFiles.push_back({"missions/" + file.filename().string(), std::move(out)});
  }
  return true;
}

} // namespace kav::tools
