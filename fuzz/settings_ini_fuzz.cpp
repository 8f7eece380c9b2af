// The settings store's INI reader on arbitrary text, and its writer on what it
// read: the first line names a section, a name and a value to set and another
// section and name to look at ("\x01" between them); the rest is the file. A
// value that was set reads back, and no other setting changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

using kav::platform::IniText;

namespace {

// The oracle's own forms of the store's rules: blanks and tabs around a value
// do not count, and names are the same in any ASCII case.
std::string withoutBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto lineEnd = input.find('\n');
  const std::string_view head = input.substr(0, lineEnd);
  const std::string_view file =
      lineEnd == std::string_view::npos ? std::string_view{} : input.substr(lineEnd + 1);
  std::vector<std::string_view> parts;
  std::string_view rest = head;
  for (int i = 0; i < 4; ++i) {
    const auto sep = rest.find('\x01');
    parts.push_back(rest.substr(0, sep));
    rest = sep == std::string_view::npos ? std::string_view{} : rest.substr(sep + 1);
  }
  parts.push_back(rest);
  const std::string_view section = parts[0], name = parts[1], value = parts[2];
  const std::string_view probeSection = parts[3], probeName = parts[4];

  IniText ini(file);
  const auto probeBefore = ini.get(probeSection, probeName);
  const std::string before = ini.text();
  if (!ini.set(section, name, value)) {
    if (ini.text() != before) __builtin_trap(); // a refused set changes nothing
    return 0;
  }
  const IniText again(ini.text());
  const auto got = again.get(section, name);
  if (!got || *got != withoutBlanks(value)) __builtin_trap();
  if (!(folded(probeSection) == folded(section) && folded(probeName) == folded(name)) &&
      again.get(probeSection, probeName) != probeBefore)
    __builtin_trap();
  return 0;
}
