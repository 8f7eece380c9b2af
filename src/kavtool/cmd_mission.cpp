// kavtool resave and info: the MIS reader and writer from the command line, run
// in the game directory (so that the catalogs and texts of the game answer).

#include <map>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "gamedata/file_manager.h"
#include "gamedata/terrain.h"
#include "kavtool/commands.h"
#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "mission/terrain_service.h"
#include "platform/console_platform.h"
#include "text/textbin.h"

namespace kav::tool {
namespace {

// The tile manager's capacity: a mission never holds more placed tiles.
constexpr int kMaxPlacedTiles = 32000;

// kavtool has no pages: a mission's terrain is loaded for its ground heights,
// its tiles are only counted (so that a mission keeps its map tiles through a
// resave), everything else does nothing.
class ToolPageHooks : public mission::PageHooks {
 public:
  explicit ToolPageHooks(gamedata::Terrain& terrain) : m_terrain(terrain) {}
  void loadMissionTerrain(mission::MissionDocument& document) override {
    gamedata::loadTerrain(m_terrain, mission::textOf(document.general.terrain));
  }
  int placeTile(int, std::int32_t, std::int32_t, int, int) override {
    return m_placed < kMaxPlacedTiles ? m_placed++ : -1;
  }

 private:
  gamedata::Terrain& m_terrain;
  int m_placed = 0;
};

// What a mission command needs of the game directory, as the editor has it:
// messages on stderr, the archives, the editor's and the game's texts, the item
// and weapon catalogs, and the services the reader calls.
class MissionSession {
 public:
  explicit MissionSession(Context& ctx)
      : m_platform(ctx.err), m_scope(m_platform), m_texts(text::loadTable("kavtext.bin")),
        m_gameTexts(text::loadTable("gametext.bin")), m_terrainService(m_terrain),
        m_hooks(m_terrain), m_services(&m_catalogs.items, &m_terrainService, &m_hooks) {
    text::setEditorTable(m_texts.get());
    // A game directory without catalogs still reads missions; the items then
    // have no class and are written with the names the file gave them.
    m_catalogs.items.load();
    m_catalogs.weapons.load(m_gameTexts.get());
    mission::setGameCatalogs(&m_catalogs);
    document = std::make_unique<mission::MissionDocument>();
  }
  ~MissionSession() {
    mission::setGameCatalogs(nullptr);
    text::setEditorTable(nullptr);
  }
  MissionSession(const MissionSession&) = delete;
  MissionSession& operator=(const MissionSession&) = delete;

  std::unique_ptr<mission::MissionDocument> document;

 private:
  platform::ConsolePlatform m_platform;
  platform::ScopedPlatform m_scope;
  // The archives of the working directory, for the session's lifetime.
  struct Mount {
    Mount() { gamedata::mountStartupArchives(""); }
    ~Mount() { gamedata::unmountAll(); }
  } m_mount;
  text::TextTablePtr m_texts;
  text::TextTablePtr m_gameTexts;
  mission::GameCatalogs m_catalogs;
  gamedata::Terrain m_terrain;
  mission::TerrainService m_terrainService;
  ToolPageHooks m_hooks;
  mission::ScopedServices m_services;
};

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

} // namespace kav::tool
