// The 3DI loader on arbitrary bytes: the chunk container with sizes of any
// claim, counts beyond their chunks, references into nothing, indices past
// the vertices. Whatever it accepts must be safe to draw (every triangle of
// every level and of the collision model is walked, and the map's wireframe of
// it names only vertices it has) and must write back to a file that reads
// again into the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamedata/model.h"
#include "gamedata/model_writer.h"
#include "mapview/registry_models.h"

using namespace kav::gamedata;

static volatile float g_sink; // keeps the positions read

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exactly sized copy, so that any read past the end is caught.
  const std::vector<std::uint8_t> file(data, data + size);
  Model model;
  model.name = "fuzz.3DI";
  if (readModel(file, model) != ModelError::None) {
    if (model.levelCount != 0 || !model.userPoints.empty()) __builtin_trap(); // left empty
    return 0;
  }

  float sink = 0;
  for (int level = 0; level < kMaxModelLevels; ++level) {
    const Level& l = model.levels[static_cast<std::size_t>(level)];
    forEachDrawnTriangle(model, level, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
      if (a >= l.vertexCount || b >= l.vertexCount || c >= l.vertexCount) __builtin_trap();
      sink += l.position(a).x + l.position(b).y + l.position(c).z;
    });
    for (const PrimitiveGroup& g : l.groups)
      forEachTriangle(l, g, [&](std::uint32_t a, std::uint32_t, std::uint32_t) {
        if (a >= l.vertexCount) __builtin_trap();
      });
    (void)l.triangleCount();
  }
  if (model.collision)
    forEachCollisionTriangle(*model.collision, [&](unsigned a, unsigned b, unsigned c) {
      const auto& v = model.collision->vertices;
      if (a >= v.size() || b >= v.size() || c >= v.size()) __builtin_trap();
    });
  const kav::mapview::WireModel wire = kav::mapview::wireModelOf(model);
  for (const kav::mapview::WireLevel& l : wire.levels) {
    if (l.firstPartGroups > l.groups.size()) __builtin_trap();
    for (const kav::mapview::WireGroup& g : l.groups)
      for (std::uint32_t i : g.indices)
        if (i >= l.vertices.size()) __builtin_trap();
    (void)l.firstPartHasTriangles();
  }
  for (const auto& f : wire.collision.faces)
    for (std::uint16_t i : f)
      if (i >= wire.collision.vertices.size() && f[0] != f[1] && f[1] != f[2] && f[0] != f[2])
        __builtin_trap();
  findUserPoint(model, "ground");
  g_sink = sink + static_cast<float>(toFixed(model.bounds.min.x));

  // What was read writes back, and that file reads again to the same bytes.
  const auto first = writeModelFile(model);
  if (!first) return 0; // a root beyond 16 MiB cannot be written again
  Model again;
  if (readModel(*first, again) != ModelError::None) __builtin_trap();
  const auto second = writeModelFile(again);
  if (!second || *second != *first) __builtin_trap();
  return 0;
}
