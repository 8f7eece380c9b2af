// kavtool resave, info and export: the MIS reader and writer and the binary
// export from the command line, run in the game directory (so that the
// catalogs and texts of the game answer).

#include <map>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "gamedata/export_log.h"
#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"
#include "kavtool/commands.h"
#include "kavtool/mission_session.h"
#include "mission/bms_export.h"
#include "mission/document_models.h"
#include "mission/mis_format.h"
#include "platform/paths.h"

namespace kav::tool {
namespace {

std::string className(const mission::Item& item) {
  if (item.isMapTile()) return "map_tile";
  if (item.isUtility()) return "ruler";
  switch (item.item_class) {
  case mission::kClassVehicle: return "vehicle";
  case mission::kClassDecoration: return "decoration";
  case mission::kClassPerson: return "person";
  case mission::kClassMarker: return "marker";
  case mission::kClassBuilding: return "building";
  case mission::kClassObject: return "object";
  case mission::kClassEffect: return "effect";
  case mission::kClassFoliage: return "foliage";
  case mission::kClassPowerup: return "powerup";
  case 0: return "unknown";
  default: return "class_" + std::to_string(item.item_class);
  }
}

// The numbered lists in use, counted as the writer decides what to write.
struct ListCounts {
  int waypointLists = 0, groups = 0, teleportTargets = 0, areaTriggers = 0, wavLists = 0,
      layers = 0;
};

ListCounts countLists(mission::MissionDocument& d) {
  using mission::textEmpty;
  d.recountAll();
  ListCounts c;
  for (int n = 1; n < mission::kAreaTriggerSlots; ++n) {
    const auto& t = d.area_triggers[static_cast<std::size_t>(n)];
    c.areaTriggers += t.used != 0 || !textEmpty(t.description);
  }
  for (int n = 1; n < mission::kWaypointListSlots; ++n) {
    const auto& w = d.waypoints[static_cast<std::size_t>(n)];
    c.waypointLists += w.member_count != 0 || !textEmpty(w.description);
  }
  for (int n = 1; n < mission::kGroupSlots; ++n) {
    const auto& g = d.groups[static_cast<std::size_t>(n)];
    c.groups += g.member_count != 0 || !textEmpty(g.description);
  }
  for (int n = 1; n < mission::kTeleportTargetSlots; ++n) {
    const auto& t = d.teleport_targets[static_cast<std::size_t>(n)];
    c.teleportTargets += t.member_count != 0 || !textEmpty(t.description);
  }
  for (const auto& w : d.wav_lists)
    c.wavLists += !textEmpty(w.description) || !textEmpty(w.file_name);
  for (const auto& l : d.layers) c.layers += !textEmpty(l.description);
  return c;
}

} // namespace

int cmdResave(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 2) return fail(ctx, "usage: kavtool resave IN.mis OUT.mis");
  MissionSession session(ctx);
  std::string error;
  if (!mission::loadMission(*session.document, pos[0], mission::PageRole::Current, nullptr, &error))
    return fail(ctx, error);
  // The view keys come from the map view's start values: there is no view here.
  if (!mission::saveMission(*session.document, pos[1], mission::MisView{}, &error))
    return fail(ctx, error);
  return 0;
}

int cmdInfo(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool json = args.flag("--json");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 1) return fail(ctx, "usage: kavtool info MISSION.mis [--json]");
  MissionSession session(ctx);
  mission::MissionDocument& d = *session.document;
  std::string error;
  if (!mission::loadMission(d, pos[0], mission::PageRole::Current, nullptr, &error))
    return fail(ctx, error);

  std::map<std::string, int> classes;
  for (const mission::Item& item : d.liveItems()) ++classes[className(item)];
  const ListCounts lists = countLists(d);
  const auto& g = d.general;

  if (json) {
    nlohmann::ordered_json j;
    j["name"] = mission::textOf(g.name);
    j["designer"] = mission::textOf(g.designer);
    j["terrain"] = mission::textOf(g.terrain);
    j["items"] = d.itemCount();
    j["item_classes"] = classes;
    j["events"] = d.eventCount();
    j["waypoint_lists"] = lists.waypointLists;
    j["groups"] = lists.groups;
    j["teleport_targets"] = lists.teleportTargets;
    j["area_triggers"] = lists.areaTriggers;
    j["wav_lists"] = lists.wavLists;
    j["layers"] = lists.layers;
    j["wind_zones"] = d.wind_zones.size();
    j["briefing_characters"] = mission::textOf(g.briefing).size();
    // Texts come from the file as 8-bit bytes: never fail on what is not UTF-8.
    ctx.out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
  }
  ctx.out << "name: " << mission::textOf(g.name) << '\n'
          << "designer: " << mission::textOf(g.designer) << '\n'
          << "terrain: " << mission::textOf(g.terrain) << '\n'
          << "items: " << d.itemCount() << '\n';
  for (const auto& [name, count] : classes) ctx.out << "  " << name << ": " << count << '\n';
  ctx.out << "events: " << d.eventCount() << '\n'
          << "waypoint lists: " << lists.waypointLists << '\n'
          << "groups: " << lists.groups << '\n'
          << "teleport targets: " << lists.teleportTargets << '\n'
          << "area triggers: " << lists.areaTriggers << '\n'
          << "sound lists: " << lists.wavLists << '\n'
          << "layers: " << lists.layers << '\n'
          << "wind zones: " << d.wind_zones.size() << '\n';
  return 0;
}

int cmdExport(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool withStats = args.flag("--stats");
  const std::optional<std::string> output = args.option("-o");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 1 || (output && output->empty()))
    return fail(ctx, "usage: kavtool export MISSION.mis [-o OUT.bms] [--stats]");
  MissionSession session(ctx);
  mission::MissionDocument& d = *session.document;
  mission::MisView view;
  std::string error;
  if (!mission::loadMission(d, pos[0], mission::PageRole::Current, &view, &error))
    return fail(ctx, error);

  // As the editor after opening the mission: the view is the file's, and the
  // page's tiles are saved under the mission's name.
  const std::string missionPath(mission::textOf(d.general.path));
  mission::BmsExportOptions options;
  options.withStats = withStats;
  options.showLog = false;
  options.view = view;
  options.tiles = session.tiles().tiles();
  // The editor warns and goes on when the tiles cannot be saved; the tool
  // still writes the binary mission, but the run has failed.
  std::optional<std::string> tileError;
  options.saveTileSet = [&] {
    std::string why;
    if (!session.tiles().writeTil(missionPath, &why)) tileError = std::move(why);
  };
  // The statistics count the models of the game directory, as the editor does.
  gamedata::ModelLog modelLog;
  gamedata::ModelRegistry models(&modelLog);
  mission::RegistryModelSource modelSource(models);
  options.models = &modelSource;
  mission::BmsExportResult result;
  const std::string target = output ? *output : platform::setExtension(missionPath, "bms");
  const bool exported = mission::exportBinaryMission(d, target, options, &result);
  if (auto log = gamedata::exportLog().readBack()) ctx.out << *log;
  if (!exported) return fail(ctx, result.error.empty() ? "the export failed" : result.error);
  if (tileError) return fail(ctx, "the map tiles were not saved: " + *tileError);
  return 0;
}

} // namespace kav::tool
