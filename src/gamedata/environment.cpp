/*
 * Scans an environment definition file for its enviro_name line and keeps the value of the first
 * such line only. The handler always returns 0, so the whole file is read.
 */
#include "gamedata/environment.h"

#include "gamedata/def_reader.h"
#include "gamedata/scramble.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kav::gamedata {

std::optional<std::string> readEnvironmentName(std::string_view name) {
  std::string found;
  bool seen = false;
  const int rc = readDefinitionFile(
      platform::setExtension(name, "env"),
      [&](const LineTokens& tokens, int) {
        if (!seen && !tokens.empty() && platform::equalsNoCase(tokens[0], "enviro_name")) {
          // tokens[1] is "" when the line has no second token.
          found = std::string(tokens[1]);
          seen = true;
        }
        return 0;
      },
      kGameDefinitionKey);
  // Any non-zero code, such as not found, gives nothing.
  if (rc != 0) return std::nullopt;
  return found;
}

} // namespace kav::gamedata
