#include "shell/command_line.h"

#include <algorithm>
#include <cctype>

namespace kav::shell {
namespace {

constexpr std::size_t kSecondPassLength = 255;
constexpr std::size_t kArchivePathLength = 259;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

} // namespace

StartupOptions parseStartupOptions(std::string_view commandLine) {
  StartupOptions options;
  std::string line = upper(commandLine);
  options.showAll = line.find("/SHOWALL") != std::string::npos;
  options.aiLink = line.find("/AILINK") != std::string::npos;

  auto at = line.find("/MOD");
  if (at == std::string::npos) at = line.find("/EXP");
  if (at == std::string::npos) return options;

  // The option's four characters and the one after them, then blanks.
  std::size_t pos = at + 5;
  if (pos >= line.size()) return options;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size()) return options;

  // Everything to the end of the line is the name (so the option stands last),
  // cut at its last ".".
  std::string name = line.substr(pos);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  options.expansionName = name;
  std::string path = "expansion\\" + name + "\\" + name + ".pff";
  if (path.size() > kArchivePathLength) path.resize(kArchivePathLength);
  options.expansionArchivePath = path;
  return options;
}

std::optional<std::string> missionFromCommandLine(std::string_view commandLine) {
  std::string text = lower(commandLine.substr(0, std::min(commandLine.size(), kSecondPassLength)));
  while (!text.empty()) {
    auto slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    text.erase(0, slash + 1);
    if (text.compare(0, 7, "mission") != 0) continue;
    // The option, one separator character, then the name up to a blank and a ".".
    std::string name = text.size() > 8 ? text.substr(8) : std::string();
    if (auto blank = name.find(' '); blank != std::string::npos) name.resize(blank);
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    // A bare "/mission" still tries ".mis": the reader's error box then tells
    // the user that the option named nothing that could be read.
    return name + ".mis";
  }
  return std::nullopt;
}

} // namespace kav::shell
