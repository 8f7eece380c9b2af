/*
 * Runs one check of a WAC script and turns its result into what the checker shows. Script bytes
 * are read from disk and passed to the engine, with a reader that serves RUN files from the
 * script's folder. checkText retries the engine over growing arena sizes, and the engine's sink
 * copies each finding into a FindingList. The list keeps each distinct text once and counts
 * findings per kind. summaryCounts, summaryMap and lineStarts then derive the summary lines and
 * line offsets from the stored findings and script.
 */
#include "tools/wac_check.h"

#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"

namespace kav::tools::wac {

// --------------------------------------------------------------- findings

FindingList::Entry FindingList::operator[](std::size_t i) const {
  // Entry views point into m_texts, a deque, so they stay valid until clear() drops the texts; ~0u
  // in `game` marks a finding without a game message.
  const Rec& r = m_recs[i];
  std::optional<std::string_view> game;
  if (r.game != ~0u) game = m_texts[r.game];
  return {r.line, r.kind, m_texts[r.message], game};
}

// A text seen before returns its old id; otherwise a copy is appended and the map is keyed by a
// view of that copy, which stays put because a deque does not move elements when it grows at the
// end.
std::uint32_t FindingList::intern(std::string_view text) {
  auto it = m_ids.find(text);
  if (it != m_ids.end()) return it->second;
  // Ids are positions in m_texts: the third distinct text gets 2, whichever finding added it.
  const auto id = static_cast<std::uint32_t>(m_texts.size());
  m_texts.emplace_back(text);
  m_ids.emplace(m_texts.back(), id);
  return id;
}

void FindingList::add(int line, Kind kind, std::string_view message,
                      std::optional<std::string_view> gameMessage) {
  // An absent game message is stored as ~0u, the value operator[] tests for.
  m_recs.push_back({line, kind, intern(message), gameMessage ? intern(*gameMessage) : ~0u});
  // m_counts has one slot per Kind value, so count() answers without walking the records.
  ++m_counts[static_cast<int>(kind)];
}

void FindingList::clear() {
  m_recs.clear();
  m_ids.clear();
  m_texts.clear();
  // Dropping the texts also invalidates every Entry view handed out before.
  m_counts[0] = m_counts[1] = m_counts[2] = 0;
}

// ------------------------------------------------------------------- runs

CheckStatus checkText(std::string_view text, std::string_view fileName,
                      const RunFileReader* readRunFile, const MapSnapshot* snapshot,
                      FindingList& out, std::span<const std::size_t> arenaSizes) {
  // The same input is reused by every attempt; only the arena changes.
  const EngineInput input{text, fileName, readRunFile, snapshot};
  for (const std::size_t size : arenaSizes) {
    // Each attempt starts from an empty list; runEngine delivers findings only once a run is Done.
    out.clear();
    // The arena lives only in this iteration, so its block is released before the next, larger one
    // is taken.
    Arena arena(size);
    if (!arena.ok()) break; // a larger one cannot be had either
    const EngineStatus status =
        runEngine(input, arena, [&](int line, Kind kind, std::string_view message,
                                    std::optional<std::string_view> game) {
          out.add(line, kind, message, game);
        });
    // OutOfMemory falls through to the next size, e.g. 16 MB failing moves on to 64 MB.
    if (status == EngineStatus::Done) return CheckStatus::Done;
  }
  // Every size failed or none could be taken: the caller gets an empty list with NoMemory.
  out.clear();
  return CheckStatus::NoMemory;
}

namespace {

// True when `name` stays inside the folder it is looked up in.
bool staysInside(std::string_view name) {
  // Absolute names (leading slash or backslash) are refused before any segment is looked at.
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false; // a drive letter
  std::size_t start = 0;
  // The loop runs until start passes the end, so the last segment is tested too: "a/../b" splits
  // into "a", "..", "b" and is refused, while "..x" is allowed.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// content is cleared only after the file opened, so a missing file leaves it untouched.
bool readInto(const std::string& path, std::pmr::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  content.clear();
  char buf[65536];
  std::size_t n = 0;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
  // A read error fails the whole read even though part of the data was appended.
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

} // namespace

RunFileReader folderReader(std::string folder) {
  return [folder = std::move(folder)](std::string_view name, std::pmr::string& content) {
    if (!staysInside(name)) return false;
    // An empty folder leaves the name as it is, relative to the working directory.
    std::string path = folder.empty() ? std::string(name) : folder + "/" + std::string(name);
    const auto found = platform::findFile(path);
    return found && readInto(*found, content);
  };
}

CheckResult checkScriptFile(const std::string& path, const MapSnapshot* snapshot,
                            std::span<const std::size_t> arenaSizes) {
  CheckResult result;
  std::error_code ec;
  // The error_code overload does not throw; a directory or missing path yields no bytes and so
  // CannotRead.
  const auto bytes = std::filesystem::is_regular_file(path, ec)
                         ? platform::readWholeFile(path)
                         : std::optional<std::vector<std::uint8_t>>();
  if (!bytes) {
    result.status = CheckStatus::CannotRead;
    result.statusText = "Can't read " + path;
    return result;
  }
  // The script is kept in the result so the window can show its source lines.
  result.script.assign(bytes->begin(), bytes->end());
  const std::string_view fileName = platform::fileNamePart(path);
  // The folder is the path minus its file name, with trailing separators trimmed down to length 1:
  // "m/x.wac" gives "m", "/x.wac" gives "/" and "x.wac" gives "".
  std::string folder(path.substr(0, path.size() - fileName.size()));
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // checkText gets a pointer to this local reader, which lives until the call returns.
  const RunFileReader reader = folderReader(folder);
  result.status =
      checkText(result.script, fileName, &reader, snapshot, result.findings, arenaSizes);
  // checkText returns only Done or NoMemory, so statusText stays empty when the check is Done.
  if (result.status == CheckStatus::NoMemory) result.statusText = std::string(kNoMemoryText);
  return result;
}

// ---------------------------------------------------------------- summary

namespace {

// counted(1, "error", "errors") gives "1 error"; 0 and 2 take the plural.
std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

} // namespace

SummaryLine summaryCounts(const FindingList& findings) {
  if (findings.empty()) return {"No problems found", kColourClean};
  const int errors = findings.count(Kind::Error);
  const int warnings = findings.count(Kind::Warning);
  const int notes = findings.count(Kind::Note);
  SummaryLine s;
  s.text = counted(errors, "error", "errors") + ", " + counted(warnings, "warning", "warnings") +
           ", " + counted(notes, "note", "notes");
  // The colour follows the worst kind present: 0 errors, 2 warnings, 5 notes gives "0 errors, 2
  // warnings, 5 notes" in the warnings colour.
  s.colour = errors ? kColourErrors : warnings ? kColourWarnings : kColourNotes;
  return s;
}

std::string summaryMap(const MapSnapshot* snapshot) {
  std::string s = "Game: KEEL.  ";
  if (!snapshot)
    return s + "Map: Kav has no objects open, so SSNs and teleport targets are not checked.";
  return s + "Map: the one open in Kav now, unsaved changes included (" +
         counted(static_cast<int>(snapshot->objects().size()), "object", "objects") + ", " +
         counted(static_cast<int>(snapshot->teleportTargets().size()), "teleport target",
                 "teleport targets") +
         ").";
}

// A CR LF pair counts as one break by stepping over the LF, and a break at the very end starts no
// line: "a\r\n" gives {0}, "a\nb" gives {0, 2}.
std::vector<std::size_t> lineStarts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (i + 1 < text.size()) starts.push_back(i + 1);
  }
  return starts;
}

} // namespace kav::tools::wac
