// kavtool check-wac: the WAC checker from the command line, with the same
// engine as the editor's checker window, against a mission's map when one is
// given.

#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "kavtool/commands.h"
#include "kavtool/mission_session.h"
#include "mission/mis_format.h"
#include "tools/wac_check.h"

namespace kav::tool {

// Optionally loads a mission into a map snapshot, checks one script with it, and prints the
// findings as JSON or as text lines with summaries.
int cmdCheckWac(Context& ctx, std::span<const std::string> argv) {
  using namespace tools::wac;
  Args args(argv);
  const bool json = args.flag("--json");
  const std::optional<std::string> missionPath = args.option("--mission");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() != 1)
    return fail(ctx, "usage: kavtool check-wac SCRIPT.wac [--mission M.mis] [--json]");

  std::optional<MapSnapshot> snapshot;
  // The session and its document live only inside this block; the snapshot taken from them is what
  // the check below uses.
  if (missionPath) {
    MissionSession session(ctx);
    std::string error;
    if (!mission::loadMission(*session.document, *missionPath, mission::PageRole::Current,
                              nullptr, &error))
      return fail(ctx, error.empty() ? "cannot read " + *missionPath : error);
    snapshot = takeSnapshot(*session.document);
  }

  const CheckResult result = checkScriptFile(pos[0], snapshot ? &*snapshot : nullptr);
  // Only an unreadable script exits with 2; NoMemory uses fail's code, and any other status prints
  // the findings and exits 0 even when errors were found.
  if (result.status == CheckStatus::CannotRead) {
    fail(ctx, result.statusText);
    return 2;
  }
  if (result.status == CheckStatus::NoMemory) return fail(ctx, result.statusText);

  const FindingList& findings = result.findings;
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < findings.size(); ++i) {
      const FindingList::Entry f = findings[i];
      nlohmann::ordered_json j;
      j["line"] = f.line;
      j["kind"] = kindName(f.kind);
      j["message"] = f.message;
      // game_message is always present, null when the finding has none, so every entry carries the
      // same four keys.
      if (f.gameMessage)
        j["game_message"] = *f.gameMessage;
      else
        j["game_message"] = nullptr;
      list.push_back(std::move(j));
    }
    nlohmann::ordered_json out;
    out["findings"] = std::move(list);
    out["errors"] = findings.count(Kind::Error);
    out["warnings"] = findings.count(Kind::Warning);
    out["notes"] = findings.count(Kind::Note);
    // Scripts are not always UTF-8: a word quoted from one keeps what can be shown.
    ctx.out << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return 0;
  }
  // Each finding prints as "line: kind: message", followed by the count summary and the map
  // summary (given null when no mission was loaded).
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const FindingList::Entry f = findings[i];
    ctx.out << f.line << ": " << kindName(f.kind) << ": " << f.message << '\n';
  }
  ctx.out << summaryCounts(findings).text << '\n'
          << summaryMap(snapshot ? &*snapshot : nullptr) << '\n';
  return 0;
}

} // namespace kav::tool
