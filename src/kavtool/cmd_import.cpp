// kavtool import-bms and import-ostara: the two importers without a window.
// There is no Open step: the written mission is read into a session of the
// game directory (for its terrain), given its heights and saved again.

#include <ostream>

#include "kavtool/commands.h"
#include "kavtool/mission_session.h"
#include "mission/bms_import.h"
#include "mission/mis_format.h"
#include "mission/ostara_import.h"

namespace kav::tool {
namespace {

// The written mission read back on the game's terrain, `fix` applied to it
// and saved again as the editor would after opening it. Empty, or why not.
template <typename Fix>
std::string fixHeights(MissionSession& session, const std::string& path, Fix fix) {
  mission::MissionDocument& d = *session.document;
  mission::MisView view;
  std::string error;
  if (!mission::loadMission(d, path, mission::PageRole::Current, &view, &error))
    return "the imported mission '" + path + "' does not read back: " + error;
  if (fix(d) > 0 && !mission::saveMission(d, path, view, &error))
    return "the imported mission could not be saved with its heights: " + error;
  return {};
}

std::string failure(const std::string& message, const std::string& why) {
  return why.empty() ? message : message + " (" + why + ")";
}

} // namespace

int cmdImportBms(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const std::optional<std::string> output = args.option("-o");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() != 1 || (output && output->empty()))
    return fail(ctx, "usage: kavtool import-bms IN.bms [-o OUT.mis]");
  MissionSession session(ctx);
  mission::BmsImportOptions options;
  options.askBeforeReplacing = false; // the command line asked for the output
  if (output) options.misPath = *output;
  const mission::BmsImportResult r = mission::importBinaryMissionFiles(pos[0], options);
  const bool embedded = r.status == mission::BmsImportStatus::Embedded;
  if (!embedded && r.status != mission::BmsImportStatus::Converted)
    return fail(ctx, failure(mission::bmsImportFailureText(r.status), r.why));
  if (!embedded) {
    const std::string why = fixHeights(session, r.misPath, [&](mission::MissionDocument& d) {
      // Every converted item is written again: its height is now relative.
      mission::applyBmsHeightFixups(d, r.fixups);
      return 1;
    });
    if (!why.empty()) return fail(ctx, why);
  }
  ctx.out << mission::bmsImportReport(embedded, r.misPath) << '\n';
  return 0;
}

int cmdImportOstara(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const std::optional<std::string> output = args.option("-o");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() != 1 || (output && output->empty()))
    return fail(ctx, "usage: kavtool import-ostara IN.opj|IN.opz [-o OUT.mis]");
  MissionSession session(ctx);
  mission::OstaraImportOptions options;
  options.askBeforeReplacing = false;
  if (output) options.misPath = *output;
  mission::RegistryModelPoints points(session.models());
  const mission::OstaraImportResult r = mission::importOstaraProjectFile(pos[0], points, options);
  if (r.status != mission::OstaraImportStatus::Converted)
    return fail(ctx, failure(mission::ostaraImportFailureText(r.status), r.why));
  const std::string why = fixHeights(session, r.misPath, [&](mission::MissionDocument& d) {
    return mission::applyMovedHeightFixups(d, r.conversion.fixups);
  });
  if (!why.empty()) return fail(ctx, why);
  ctx.out << mission::ostaraImportReport(r.conversion, r.misPath) << '\n';
  return 0;
}

} // namespace kav::tool
