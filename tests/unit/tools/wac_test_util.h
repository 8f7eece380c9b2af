#pragma once
// Running the WAC engine on a script written in a test: the findings as plain
// values that compare and print, scripts written with "\n" and turned into the
// game's CR LF, and RUN files served from a table.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/wac_check.h"

namespace kav::tools::wac {

struct F {
  int line;
  Kind kind;
  std::string message;
  std::optional<std::string> game;
  bool operator==(const F&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const F& f) {
  os << f.line << ": " << kindName(f.kind) << ": " << f.message;
  if (f.game) os << " [" << *f.game << "]";
  return os;
}

inline F error(int line, std::string message, std::optional<std::string> game = std::nullopt) {
  return {line, Kind::Error, std::move(message), std::move(game)};
}
inline F warning(int line, std::string message) {
  return {line, Kind::Warning, std::move(message), std::nullopt};
}
inline F note(int line, std::string message) {
  return {line, Kind::Note, std::move(message), std::nullopt};
}
// A compile error the checker has no explanation for: the game's text twice.
inline F gameError(int line, const std::string& game) {
  return {line, Kind::Error, game, game};
}

// "\n" line ends become the game's CR LF.
inline std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

using RunFiles = std::map<std::string, std::string>;

inline std::vector<F> toValues(const FindingList& list) {
  std::vector<F> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto e = list[i];
    std::optional<std::string> game;
    if (e.gameMessage) game = std::string(*e.gameMessage);
    out.push_back({e.line, e.kind, std::string(e.message), game});
  }
  return out;
}

// Checks `script` (as it stands: no line-end conversion) named `name`.
inline std::vector<F> checkScript(std::string_view script, const MapSnapshot* map = nullptr,
                                  const RunFiles& runFiles = {},
                                  std::string_view name = "mission.wac") {
  const RunFileReader reader = [&](std::string_view file, std::pmr::string& content) {
    auto it = runFiles.find(std::string(file));
    if (it == runFiles.end()) return false;
    content.assign(it->second);
    return true;
  };
  FindingList list;
  EXPECT_EQ(checkText(script, name, &reader, map, list), CheckStatus::Done);
  return toValues(list);
}

// A map of people (category 4) with these SSNs and these teleport targets.
inline MapSnapshot mapOf(std::vector<SnapshotObject> objects, std::vector<std::int32_t> targets) {
  return MapSnapshot(std::move(objects), std::move(targets));
}

} // namespace kav::tools::wac
