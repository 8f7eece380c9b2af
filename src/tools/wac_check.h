#pragma once
// One run of the WAC check: read the script, run the engine in a 16 MB arena
// (64 MB, then 256 MB when that is not enough), keep the findings and say what
// they add up to. Shared by the checker window and kavtool.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/wac_engine.h"
#include "tools/wac_snapshot.h"

namespace kav::tools::wac {

// The findings of a check, in the order they were found. A broken script
// repeats a few messages on many lines, so each distinct text is kept once.
class FindingList {
 public:
  struct Entry {
    int line;
    Kind kind;
    std::string_view message;
    std::optional<std::string_view> gameMessage;
  };

  std::size_t size() const { return m_recs.size(); }
  bool empty() const { return m_recs.empty(); }
  Entry operator[](std::size_t i) const;
  int count(Kind kind) const { return m_counts[static_cast<int>(kind)]; }

  void add(int line, Kind kind, std::string_view message,
           std::optional<std::string_view> gameMessage);
  void clear();

 private:
  struct Rec {
    std::int32_t line;
    Kind kind;
    std::uint32_t message;
    std::uint32_t game;
  };
  std::uint32_t intern(std::string_view text);

  std::vector<Rec> m_recs;
  std::deque<std::string> m_texts; // stable addresses for the views below
  std::unordered_map<std::string_view, std::uint32_t> m_ids;
  int m_counts[3] = {};
};

inline constexpr std::size_t kMiB = 1024 * 1024;
inline constexpr std::array<std::size_t, 3> kArenaSizes = {16 * kMiB, 64 * kMiB, 256 * kMiB};

enum class CheckStatus { Done, CannotRead, NoMemory };

// Runs the engine in arenas of the given sizes, each released before the next
// is taken, until one is large enough. `out` holds the findings when Done.
CheckStatus checkText(std::string_view text, std::string_view fileName,
                      const RunFileReader* readRunFile, const MapSnapshot* snapshot,
                      FindingList& out, std::span<const std::size_t> arenaSizes = kArenaSizes);

// Reads the files a script runs from `folder` ("" is the working directory):
// plain names and names in folders below it, in any letter case; a name that
// leads out of the folder (absolute, or through "..") is not read.
RunFileReader folderReader(std::string folder);

struct CheckResult {
  CheckStatus status = CheckStatus::Done;
  std::string statusText; // "Can't read ..." or the memory message; empty when done
  std::string script;     // the script as read
  FindingList findings;
};

inline constexpr std::string_view kNoMemoryText = "Not enough memory to check this script.";

// Reads the whole file at `path` and checks it, RUN files from its folder.
CheckResult checkScriptFile(const std::string& path, const MapSnapshot* snapshot,
                            std::span<const std::size_t> arenaSizes = kArenaSizes);

// --- what the findings add up to ---
inline constexpr std::uint32_t kColourClean = 0x2E7D32;
inline constexpr std::uint32_t kColourErrors = 0xC62828;
inline constexpr std::uint32_t kColourWarnings = 0xD26A00;
inline constexpr std::uint32_t kColourNotes = 0x1565C0;

struct SummaryLine {
  std::string text;
  std::uint32_t colour = 0; // 0xRRGGBB
};
// "No problems found", or the counts of errors, warnings and notes.
SummaryLine summaryCounts(const FindingList& findings);
// What the check was measured against: the map of the snapshot, or none.
std::string summaryMap(const MapSnapshot* snapshot);

// Where each line of `text` starts, lines ending as an editor ends them (CR LF,
// CR or LF); an empty text has one empty line.
std::vector<std::size_t> lineStarts(std::string_view text);

} // namespace kav::tools::wac
