// kavtool model-info and effects: a model as the editor finds it in the game
// directory, printed as text and as JSON; failures exit 1 with the log's
// reason, and 3di_log.txt is written in the game directory.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gamedata/model_writer.h"
#include "run_tool.h"
#include "support/model_fixtures.h"
#include "support/sandbox.h"
#include "tools/mesh_builder.h"

namespace kav::tool {
namespace {

// Writes three models into the sandbox; tool() puts -C and the sandbox first, so the model names
// given to model-info resolve there.
class ModelCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text test shows this box spanning -5..5, -4..4 and 0..5 m, with its Ground point at z
    // -32768 (-0.5 m in 16.16).
    box.write("hut.3di", test::boxModelFile("hut", 10, 8, 5, -0.5f));
    // A vehicle-like model: a collision box and one CXLT point.
    tools::ModelRecipe recipe;
    // Level 0 has a box top at 1 m and level 1 at 0.5 m, so the two levels differ.
    recipe.levels = 2;
    recipe.build = [](tools::MeshBuilder& m) {
      m.userPoint("Ground", {0, 0, -1});
      m.box({-1, -2, -1}, {1, 2, m.level() ? 0.5f : 1}, 0xFF556B2F);
      m.collisionBox({-1, -2, -1}, {1, 2, 1});
      // Reported in the JSON as 98304, which is 1.5 × 65536.
      m.cxlt({1.5f, 0, 0});
    };
    auto jeep = tools::buildModel("jeep", recipe);
    ASSERT_TRUE(jeep);
    box.write("jeep.3di", *gamedata::writeModelFile(*jeep));
    auto old = test::boxModelFile("old");
    // With byte 4 changed, the loader rejects the file with "incorrect version number", as the
    // failure test expects.
    old[4] = 0x02;
    box.write("old.3di", old);
  }
  Result tool(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", box.path().string()});
    return runTool(args);
  }
  test::Sandbox box;
};

TEST_F(ModelCommands, PrintsTheModelAsText) {
  // Asked for as HUT.dat, it is found as HUT.3DI. The radius is the corner's distance: sqrt(25 +
  // 16 + 25) = 8.124 m, which is 532417 in 16.16.
  const Result r = tool({"model-info", "HUT.dat"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "name: HUT.3DI\n"
                   "mesh: segmented\n"
                   "radius: 532417 (8.124 m)\n" // the corner (5, 4, 5)
                   "levels: 1\n"
                   "  level 0: 1 parts, 24 vertices, 12 triangles, 1 groups\n"
                   "user points: 1\n"
                   "  Ground: 0 0 -32768\n"
                   "collision: none\n"
                   "bbox: min -5.000 -4.000 0.000, max 5.000 4.000 5.000 (m)\n");
}

TEST_F(ModelCommands, PrintsTheModelAsJson) {
  const Result r = tool({"model-info", "jeep", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["name"], "jeep.3DI");
  EXPECT_EQ(j["mesh"], "segmented");
  // sqrt(6) m is about 160529.7 in 16.16, reported as 160529.
  EXPECT_EQ(j["radius"], 160529); // sqrt(1 + 4 + 1) m
  ASSERT_EQ(j["levels"].size(), 2u);
  EXPECT_EQ(j["levels"][0]["vertices"], 24);
  EXPECT_EQ(j["levels"][0]["triangles"], 12);
  EXPECT_EQ(j["levels"][0]["groups"], 1);
  // z -65536 is the Ground point's -1 m.
  EXPECT_EQ(j["user_points"],
            nlohmann::json::parse(R"([{"name":"Ground","x":0,"y":0,"z":-65536}])"));
  EXPECT_EQ(j["collision"],
            nlohmann::json::parse(R"({"vertices":8,"faces":12,"cxlt":[[98304,0,0]]})"));
  EXPECT_EQ(j["bbox"], nlohmann::json::parse(R"({"min":[-1,-2,-1],"max":[1,2,1]})"));
}

TEST_F(ModelCommands, FailuresExitOneWithTheLogsReason) {
  const struct {
    const char* name;
    const char* message;
    const char* logLine;
  } cases[] = {
      {"nothing", "kavtool: cannot load model 'nothing.3DI': file does not exist\n",
       "Error:  file does not exist"},
      {"old", "kavtool: cannot load model 'old.3DI': incorrect version number\n",
       "Error:  incorrect version number"},
  };
  // Every failure also has to show up in 3di_log.txt, using CRLF line ends.
  for (const auto& c : cases) {
    const Result r = tool({"model-info", c.name});
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
    // Each run starts the game directory's log anew.
    const std::string log = test::readFile(box / "3di_log.txt");
    EXPECT_NE(log.find("Loading '" + std::string(c.name) + ".3DI'\r\n" + c.logLine + "\r\n"),
              std::string::npos)
        << log;
    // A second "Loading" after the first would mean the log kept an earlier run; there must be
    // exactly one.
    EXPECT_EQ(log.find("Loading", log.find("Loading") + 1), std::string::npos) << log;
  }
  // model-info takes exactly one name; none or two exit 1.
  EXPECT_EQ(tool({"model-info"}).code, 1);
  EXPECT_EQ(tool({"model-info", "a", "b"}).code, 1);
}

TEST_F(ModelCommands, ListsTheParticleEffects) {
  // Two effect definitions; the listing puts NULL at index 0, then the ids in file order.
  box.write("fx.ptl", "[effectdef]\r\n id = sparks\r\n}\r\n[effectdef]\r\n id = smoke\r\n}\r\n");
  Result r = tool({"effects"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "0 NULL\n1 sparks\n2 smoke\n");
  r = tool({"effects", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(R"(["NULL","sparks","smoke"])"));
}

} // namespace
} // namespace kav::tool
