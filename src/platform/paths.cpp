/*
 * Plain string helpers for path text: fileNamePart finds the last component, setExtension edits
 * only that component's suffix, and toNativeSeparators turns backslashes into slashes.
 */
#include "platform/paths.h"

namespace kav::platform {

std::string_view fileNamePart(std::string_view path) {
  auto slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string setExtension(std::string_view path, std::string_view ext) {
  std::string_view name = fileNamePart(path);
  std::size_t nameStart = path.size() - name.size();
  std::string out(path);
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) {
    out.push_back('.');
  } else {
    // Keeps the path up to and including the dot: "dir.x\a.b" with "txt" has name "a.b" (dot 1,
    // nameStart 6), giving "dir.x\a.txt".
    out.resize(nameStart + dot + 1);
  }
  out.append(ext);
  return out;
}

std::string toNativeSeparators(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

} // namespace kav::platform
