/*
 * Builds small box models in memory with the mesh builder and, where a test needs file bytes,
 * passes them through the model writer. Any build or write failure throws `std::runtime_error`
 * with the model's name, so a broken fixture stops the test instead of yielding an empty model.
 */
#include "support/model_fixtures.h"

#include <stdexcept>

#include "gamedata/model_writer.h"
#include "tools/mesh_builder.h"

namespace kav::test {

gamedata::Model boxModel(const std::string& name, float width, float length, float height,
                         float groundZ) {
  tools::ModelRecipe recipe;
  // The box is centred on the origin in x and y and rises from z = 0; for example width 2 and
  // length 4 span x −1..1 and y −2..2.
  recipe.build = [=](tools::MeshBuilder& m) {
    m.userPoint("Ground", {0, 0, groundZ});
    m.box({-width / 2, -length / 2, 0}, {width / 2, length / 2, height}, 0xFF808080);
  };
  std::string error;
  auto model = tools::buildModel(name, recipe, &error);
  if (!model) throw std::runtime_error("cannot build " + name + ": " + error);
  return std::move(*model);
}

std::vector<std::uint8_t> boxModelFile(const std::string& name, float width, float length,
                                       float height, float groundZ) {
  auto bytes = gamedata::writeModelFile(boxModel(name, width, length, height, groundZ));
  if (!bytes) throw std::runtime_error("cannot write " + name);
  return *bytes;
}

// Without `ground` no user point is added at all, not even one at the origin.
std::vector<std::uint8_t> groundPointModelFile(const std::string& name,
                                               std::optional<gamedata::Vec3> ground) {
  tools::ModelRecipe recipe;
  recipe.build = [=](tools::MeshBuilder& m) {
    if (ground) m.userPoint("Ground", *ground);
    m.box({-2, -2, 0}, {2, 2, 3}, 0xFF808080);
  };
  std::string error;
  auto model = tools::buildModel(name, recipe, &error);
  if (!model) throw std::runtime_error("cannot build " + name + ": " + error);
  auto bytes = gamedata::writeModelFile(*model);
  if (!bytes) throw std::runtime_error("cannot write " + name);
  return *bytes;
}

} // namespace kav::test
