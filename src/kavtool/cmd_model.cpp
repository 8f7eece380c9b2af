// kavtool model-info and effects: a model and the particle-effect names as the
// editor finds them in the game directory (loose files first, then the
// archives). Like the editor, model loading writes 3di_log.txt there.

#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "gamedata/file_manager.h"
#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"
#include "gamedata/particle_effects.h"
#include "kavtool/commands.h"
#include "platform/console_platform.h"

namespace kav::tool {
namespace {

// The game's archives of the working directory, for one command.
class MountedGame {
 public:
  // Members are built in declaration order, so the console platform writing to ctx.err is
  // installed as the scoped platform before the body mounts the archives, and mount messages reach
  // stderr.
  explicit MountedGame(Context& ctx) : m_console(ctx.err), m_scope(m_console) {
    gamedata::mountStartupArchives("");
  }
  // Every archive is unmounted when the command ends; copying is deleted so the unmount runs once,
  // and it runs before m_scope and m_console are destroyed.
  ~MountedGame() { gamedata::unmountAll(); }
  MountedGame(const MountedGame&) = delete;
  MountedGame& operator=(const MountedGame&) = delete;

 private:
  // Declared before m_scope, which is built from it and so must be destroyed first.
  platform::ConsolePlatform m_console;
  platform::ScopedPlatform m_scope;
};

// Metres to the millimetre: what a float holds beyond that is noise.
double rounded(float metres) {
  // Rounds through double to three decimals, so 1.23456f comes out as 1.235.
  return std::round(static_cast<double>(metres) * 1000.0) / 1000.0;
}

// Used only for the bounding box, whose corners are given in metres.
nlohmann::ordered_json point(float x, float y, float z) {
  return nlohmann::ordered_json::array({rounded(x), rounded(y), rounded(z)});
}

// ordered_json keeps the keys in the order written; a missing collision model or an invalid
// bounding box is written as null rather than left out, so every key is always present.
nlohmann::ordered_json describe(const gamedata::Model& m) {
  nlohmann::ordered_json j;
  j["name"] = m.name;
  j["mesh"] = m.skinned() ? "skinned" : "segmented";
  // The raw radius; only the text form also shows it divided by 65536 as metres.
  j["radius"] = m.radius;
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  // Only the first levelCount entries of m.levels are described.
  for (int i = 0; i < m.levelCount; ++i) {
    const gamedata::Level& level = m.levels[static_cast<std::size_t>(i)];
    levels.push_back({{"vertices", level.vertexCount},
                      {"triangles", level.triangleCount()},
                      {"groups", level.groups.size()},
                      {"parts", level.subObjects.size()}});
  }
  j["levels"] = levels;
  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  for (const gamedata::UserPoint& p : m.userPoints)
    points.push_back({{"name", std::string(p.name())}, {"x", p.x()}, {"y", p.y()}, {"z", p.z()}});
  j["user_points"] = points;
  if (m.collision) {
    nlohmann::ordered_json cxlt = nlohmann::ordered_json::array();
    // Collision points are written unconverted, as integer x, y, z arrays.
    for (const gamedata::FixedPoint3& p : m.collision->cxlt) cxlt.push_back({p.x, p.y, p.z});
    j["collision"] = {{"vertices", m.collision->vertices.size()},
                      {"faces", m.collision->faces.size()},
                      {"cxlt", cxlt}};
  } else {
    j["collision"] = nullptr;
  }
  if (m.bounds.valid)
    j["bbox"] = {{"min", point(m.bounds.min.x, m.bounds.min.y, m.bounds.min.z)},
                 {"max", point(m.bounds.max.x, m.bounds.max.y, m.bounds.max.z)}};
  else
    j["bbox"] = nullptr;
  return j;
}

// Three decimals, 1.5 giving "1.500"; snprintf keeps the text within the 32-byte buffer.
std::string metres(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

void printText(std::ostream& out, const gamedata::Model& m) {
  out << "name: " << m.name << '\n'
      << "mesh: " << (m.skinned() ? "skinned" : "segmented") << '\n'
      << "radius: " << m.radius << " (" << metres(m.radius / 65536.0) << " m)\n"
      << "levels: " << m.levelCount << '\n';
  for (int i = 0; i < m.levelCount; ++i) {
    const gamedata::Level& level = m.levels[static_cast<std::size_t>(i)];
    out << "  level " << i << ": " << level.subObjects.size() << " parts, " << level.vertexCount
        << " vertices, " << level.triangleCount() << " triangles, " << level.groups.size()
        << " groups\n";
  }
  out << "user points: " << m.userPoints.size() << '\n';
  for (const gamedata::UserPoint& p : m.userPoints)
    out << "  " << p.name() << ": " << p.x() << ' ' << p.y() << ' ' << p.z() << '\n';
  if (m.collision) {
    out << "collision: " << m.collision->vertices.size() << " vertices, "
        << m.collision->faces.size() << " faces, " << m.collision->cxlt.size() << " cxlt points\n";
    for (const gamedata::FixedPoint3& p : m.collision->cxlt)
      out << "  cxlt: " << p.x << ' ' << p.y << ' ' << p.z << '\n';
  } else {
    out << "collision: none\n";
  }
  // Here the corners are printed with three decimals, where JSON gives the rounded numbers.
  if (m.bounds.valid)
    out << "bbox: min " << metres(m.bounds.min.x) << ' ' << metres(m.bounds.min.y) << ' '
        << metres(m.bounds.min.z) << ", max " << metres(m.bounds.max.x) << ' '
        << metres(m.bounds.max.y) << ' ' << metres(m.bounds.max.z) << " (m)\n";
  else
    out << "bbox: none\n";
}

} // namespace

int cmdModelInfo(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool json = args.flag("--json");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 1) return fail(ctx, "usage: kavtool model-info NAME [--json]");
  // The game is mounted before the registry and log are built, so the model is looked up through
  // the mounted files, and it is destroyed last, after both.
  MountedGame game(ctx);
  gamedata::ModelLog log; // this run's 3di_log.txt in the game directory
  gamedata::ModelRegistry registry(&log);
  gamedata::ModelError error = gamedata::ModelError::None;
  // A null result leaves the reason in error, which is turned into text for the message.
  const gamedata::Model* model = registry.get(pos[0], nullptr, &error);
  if (!model)
    return fail(ctx, "cannot load model '" + gamedata::modelRegistryName(pos[0]) +
                         "': " + std::string(gamedata::modelErrorReason(error)));
  if (json)
    ctx.out << describe(*model).dump(2) << '\n';
  else
    printText(ctx.out, *model);
  return 0;
}

int cmdEffects(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool json = args.flag("--json");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  if (!args.positionals().empty()) return fail(ctx, "usage: kavtool effects [--json]");
  MountedGame game(ctx);
  auto table = std::make_unique<gamedata::ParticleEffectTable>();
  gamedata::loadParticleEffects(*table);
  if (json) {
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    // The JSON list gives each effect's index by its position; the text form prints the index
    // before the name.
    for (int i = 0; i < table->count(); ++i) names.push_back(std::string(table->name(i)));
    ctx.out << names.dump(2) << '\n';
    return 0;
  }
  for (int i = 0; i < table->count(); ++i) ctx.out << i << ' ' << table->name(i) << '\n';
  return 0;
}

} // namespace kav::tool
