#pragma once
// The WAC checking engine: compiles a script the way the game's compiler does
// and runs the checker's rules over it, in four passes (file, compile, rules,
// usage). Every byte it needs comes from the arena it is given; when that runs
// out it stops and says so, and the caller repeats the check in a larger one.

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "tools/wac_arena.h"
#include "tools/wac_snapshot.h"

namespace kav::tools::wac {

enum class Kind : std::uint8_t { Error = 0, Warning = 1, Note = 2 };
std::string_view kindName(Kind kind); // "error", "warning", "note"

// Reads a file named by RUN into `content` (an arena string); false when there
// is no such file. The name is the script's own text: the reader decides where
// to look (the script's folder).
using RunFileReader = std::function<bool(std::string_view name, std::pmr::string& content)>;

struct EngineInput {
  std::string_view text;     // the whole script
  std::string_view fileName; // without folder, e.g. "harbour.wac"
  const RunFileReader* readRunFile = nullptr; // none: every RUN fails
  const MapSnapshot* snapshot = nullptr;      // none: SSNs and targets are not checked
};

enum class EngineStatus { Done, OutOfMemory };

// Receives the findings in order once the check has completed.
using FindingSink = std::function<void(int line, Kind kind, std::string_view message,
                                       std::optional<std::string_view> gameMessage)>;

EngineStatus runEngine(const EngineInput& input, Arena& arena, const FindingSink& sink);

// The game's internal limits the checker applies.
inline constexpr std::size_t kCompileBufferBytes = 18432; // "about 18 KB compiled"
inline constexpr int kMaxIfs = 2048;
inline constexpr int kMaxDoBlocks = 256;
inline constexpr int kMaxNumbers = 8192;
inline constexpr std::size_t kStringSpaceBytes = 16384;
inline constexpr std::size_t kVariableBufferBytes = 2048;
inline constexpr int kMaxParenDepth = 16;
inline constexpr int kMaxAutoParenDepth = 8;

} // namespace kav::tools::wac
