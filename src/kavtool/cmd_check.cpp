// kavtool check: the mission's integrity check without the editor, with the
// checks a designer wants before exporting. Exit 0 without errors, 1 with one
// or more, 2 when the mission cannot be read (or the command is misused), so
// that a build script can stop on it.

#include <ostream>

#include <nlohmann/json.hpp>

#include "kavtool/commands.h"
#include "kavtool/mission_session.h"
#include "mission/integrity_check.h"
#include "mission/mis_format.h"

namespace kav::tool {

int cmdCheck(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool json = args.flag("--json");
  if (auto bad = args.unknownOption()) {
    fail(ctx, "unknown option " + *bad);
    return 2;
  }
  const auto pos = args.positionals();
  if (pos.size() != 1) {
    fail(ctx, "usage: kavtool check MISSION.mis [--json]");
    return 2;
  }
  MissionSession session(ctx);
  std::string error;
  if (!mission::loadMission(*session.document, pos[0], mission::PageRole::Current, nullptr,
                            &error)) {
    fail(ctx, error.empty() ? "cannot read " + pos[0] : error);
    return 2;
  }

  const mission::IntegrityReport report =
      mission::checkMission(*session.document, session.catalogs().items);
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const mission::Finding& f : report.findings) {
      nlohmann::ordered_json j;
      j["kind"] = mission::findingKindName(f.kind);
      j["code"] = f.code;
      j["message"] = f.message;
      if (f.namesItem())
        j["item"] = f.ssn;
      else
        j["item"] = nullptr;
      list.push_back(std::move(j));
    }
    nlohmann::ordered_json out;
    out["findings"] = std::move(list);
    out["errors"] = report.errors();
    out["warnings"] = report.warnings();
    // Event names come from the file as 8-bit bytes: never fail on what is not UTF-8.
    ctx.out << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  } else {
    for (const mission::Finding& f : report.findings)
      ctx.out << mission::findingKindName(f.kind) << ": " << f.code << ": " << f.message << '\n';
    ctx.out << report.errors() << " error(s), " << report.warnings() << " warning(s)\n";
  }
  return report.errors() > 0 ? 1 : 0;
}

} // namespace kav::tool
