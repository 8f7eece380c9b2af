/*
 * Loads one terrain of the working directory and reports either the ground height at one point or
 * the terrain's whole definition. loadFor wraps each load in scoped objects that route loader
 * messages to the command's error stream and mount the game's startup archives only for that load.
 * describe turns the loaded terrain into an ordered JSON object, which terrain-info prints either
 * as JSON or, through plain, as "key: value" lines in the same order.
 */
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "gamedata/file_manager.h"
#include "gamedata/terrain.h"
#include "kavtool/commands.h"
#include "platform/console_platform.h"

namespace kav::tool {
namespace {

// The game's archives of the working directory, mounted for one command and
// unmounted after it (loose files are found either way).
class MountedGame {
 public:
  // Archives are mounted for as long as the object lives; copying is deleted so two objects can
  // never unmount the same mount twice.
  MountedGame() { gamedata::mountStartupArchives(""); }
  ~MountedGame() { gamedata::unmountAll(); }
  MountedGame(const MountedGame&) = delete;
  MountedGame& operator=(const MountedGame&) = delete;
};

// Accepts only a whole decimal string: from_chars rejects leading spaces or '+', an empty string
// fails, a value outside int32 fails, and trailing text leaves ptr short of end. "65536" gives
// 65536, "12.5" gives nullopt.
std::optional<std::int32_t> parseFixed(const std::string& s) {
  std::int32_t v = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

// Loads the terrain with the loader's messages on the command's error stream.
bool loadFor(Context& ctx, gamedata::Terrain& terrain, const std::string& name) {
  // Locals are destroyed in reverse order, so the archives are unmounted first, then scope ends,
  // and console outlives both.
  platform::ConsolePlatform console(ctx.err);
  platform::ScopedPlatform scope(console);
  MountedGame game;
  return gamedata::loadTerrain(terrain, name);
}

const char* materialName(int material) {
  static const char* kNames[] = {"other", "dirt", "grass", "snow", "cement", "sand", "packed_dirt"};
  // Seven names; any material below 0 or above 6 maps to "other", the same name as material 0.
  return material >= 0 && material < 7 ? kNames[material] : "other";
}

const char* camouflageName(int camouflage) {
  // Any value other than the three named camouflage constants prints as "unknown".
  switch (camouflage) {
  case gamedata::kCamoBrown: return "brown";
  case gamedata::kCamoGreen: return "green";
  case gamedata::kCamoWhite: return "white";
  default: return "unknown";
  }
}

// ordered_json keeps insertion order, so the text output of terrain-info lists keys in exactly
// this order. Wrap, sector masks and origin become two-element arrays.
nlohmann::ordered_json describe(const gamedata::Terrain& terrain) {
  const gamedata::TerrainDefinition& d = terrain.definition;
  nlohmann::ordered_json j;
  j["terrain"] = terrain.terrainName;
  j["name"] = d.name;
  j["creator"] = d.creator;
  j["color_map"] = d.colorMap;
  j["elev_map"] = d.elevMap;
  j["detail_map"] = d.detailMap;
  j["detail_color"] = d.detailColor;
  j["detail_elev"] = d.detailElev;
  j["detail_shade"] = d.detailShade;
  j["char_data"] = d.charData;
  j["sky_map"] = d.skyMap;
  j["sky_palette"] = d.skyPalette;
  j["water_map"] = d.waterMap;
  j["water_palette"] = d.waterPalette;
  j["moon_sun_object"] = d.moonSunObject;
  j["star_field"] = d.starField;
  j["camouflage"] = camouflageName(d.camouflage);
  j["sky_height"] = d.skyHeight;
  j["sun_slope"] = d.sunSlope;
  j["water_height"] = d.waterHeight;
  j["water_opacity"] = d.waterOpacity;
  j["filter"] = d.filter;
  j["saturation"] = d.saturation;
  j["gamma"] = d.gamma;
  j["horizon"] = d.horizon;
  j["turbidity"] = d.turbidity;
  j["scale_bits"] = d.scaleBits;
  j["fog_color"] = d.fogColor;
  j["fog_level"] = d.fogLevel;
  j["depth_data"] = d.depthData;
  j["tile_strip"] = d.tileStrip;
  j["tile_info"] = d.tileInfo;
  j["height_scale"] = d.heightScale;
  j["wrap"] = {d.wrapX, d.wrapY};
  j["sector_masks"] = {d.sectorMaskX, d.sectorMaskY};
  j["origin"] = {d.originX, d.originY};
  j["sector_count"] = d.sectorCount;
  j["sector_rows"] = d.sectorRows;
  nlohmann::ordered_json types = nlohmann::ordered_json::array();
  // Only the first groundTypeCount entries are read, each becoming [red, green, blue, material
  // name].
  for (int i = 0; i < d.groundTypeCount; ++i) {
    const gamedata::GroundType& g = d.groundTypes[static_cast<std::size_t>(i)];
    types.push_back({g.red, g.green, g.blue, materialName(g.material)});
  }
  j["ground_types"] = types;
  j["sectors"] = d.sectors;
  j["water_level"] = terrain.waterLevel;
  j["maps_complete"] = terrain.mapsComplete;
  return j;
}

// Strings print without quotes, booleans as yes or no, arrays as their elements joined by spaces
// with nested arrays flattened the same way, and anything else through dump. For example [3, [1,
// 2], true] prints "3 1 2 yes".
std::string plain(const nlohmann::ordered_json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "yes" : "no";
  if (v.is_array()) {
    std::string out;
    for (const auto& e : v) out += (out.empty() ? "" : " ") + plain(e);
    return out;
  }
  return v.dump();
}

} // namespace

int cmdHeight(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 3) return fail(ctx, "usage: kavtool height TERRAIN X Y");
  const auto x = parseFixed(pos[1]);
  const auto y = parseFixed(pos[2]);
  // With 65536 to a metre, X = 131072 is 2 m from the origin.
  if (!x || !y) return fail(ctx, "X and Y are whole numbers in 16.16 units (65536 = 1 m)");
  auto terrain = std::make_unique<gamedata::Terrain>();
  if (!loadFor(ctx, *terrain, pos[0])) return fail(ctx, "cannot load terrain '" + pos[0] + "'");
  // The height is printed as groundHeight returns it, with no unit conversion.
  ctx.out << terrain->groundHeight(*x, *y) << '\n';
  return 0;
}

int cmdTerrainInfo(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool json = args.flag("--json");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 1) return fail(ctx, "usage: kavtool terrain-info TERRAIN [--json]");
  auto terrain = std::make_unique<gamedata::Terrain>();
  if (!loadFor(ctx, *terrain, pos[0])) return fail(ctx, "cannot load terrain '" + pos[0] + "'");
  const nlohmann::ordered_json info = describe(*terrain);
  if (json) {
    ctx.out << info.dump(2) << '\n';
    return 0;
  }
  // Three keys get their own layout; every other key is printed on one line through plain.
  for (const auto& [key, value] : info.items()) {
    if (key == "sectors") {
      ctx.out << "sectors:\n";
      // Each sector row goes on its own indented line.
      for (const auto& row : value) ctx.out << "  " << plain(row) << '\n';
    } else if (key == "ground_types") {
      ctx.out << "ground_types: " << value.size() << '\n';
      for (const auto& type : value) ctx.out << "  " << plain(type) << '\n';
    } else if (key == "fog_color") {
      char hex[16];
      // The cast to unsigned prints the raw bits, so -1 shows as 0xffffffff; sixteen bytes hold
      // "0x", eight digits and the terminator.
      std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(value.get<std::int32_t>()));
      ctx.out << key << ": " << hex << '\n';
    } else {
      ctx.out << key << ": " << plain(value) << '\n';
    }
  }
  return 0;
}

} // namespace kav::tool
