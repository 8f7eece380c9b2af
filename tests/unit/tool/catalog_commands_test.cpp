// kavtool catalog: the catalogs of a game directory, one record per line, as
// text or as JSON Lines.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "kavtool/tool.h"
#include "run_tool.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

// Each output line is parsed as one JSON document; a malformed line throws and fails the test.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class CatalogCommands : public ::testing::Test {
 protected:
  // The sample game comes from the build; without its resource.pff the tests are skipped, not
  // failed.
  void SetUp() override {
    if (!std::filesystem::exists(test::sampleGameDir() / "resource.pff"))
      GTEST_SKIP() << "the build has not written the sample game";
  }
  std::string game = test::sampleGameDir().string();
};

TEST_F(CatalogCommands, ItemsAsJsonLinesCarryEveryField) {
  // -C runs the tool as if started in the game directory.
  Result r = runTool({"-C", game, "catalog", "items", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto records = jsonLines(r.out);
  ASSERT_GE(records.size(), 80u);
  EXPECT_EQ(records[0]["index"], 0);
  const nlohmann::json* hmmwv = nullptr;
  // If several records were named HMMWV, the last one would be checked.
  for (const auto& j : records)
    if (j["name"] == "HMMWV") hmmwv = &j;
  ASSERT_TRUE(hmmwv);
  const nlohmann::json& h = *hmmwv;
  EXPECT_EQ(h["id"], 1001);
  EXPECT_EQ(h["type"], 1);
  EXPECT_EQ(h["attrib"], 1);
  EXPECT_EQ(h["turn_rate"], 128);
  EXPECT_EQ(h["acceleration"], 3072);
  EXPECT_EQ(h["hp"], 400);
  EXPECT_EQ(h["hp2"], 120);
  EXPECT_EQ(h["shadow"], "shd_hmmwv");
  // Subtypes come out as a JSON array of names.
  EXPECT_EQ(h["subtypes"], (nlohmann::json{"Military", "Wheeled"}));
  for (const char* key : {"origin_level",
                          "graphic",
                          "husk",
                          "huskfinal",
                          "anim_def",
                          "ai_function",
                          "move_function",
                          "scale",
                          "soundloop",
                          "soundloop_1",
                          "soundloop_4",
                          "dawnshot",
                          "nightshot",
                          "axle_dist",
                          "iai_name",
                          "default_aip",
                          "random_size",
                          "max_attack_dist",
                          "max_engagement_dist",
                          "min_engagement_dist",
                          "fire_timer",
                          "attrib2"})
    EXPECT_TRUE(h.contains(key)) << key;

  // The text form lists the same records, one line each.
  Result text = runTool({"-C", game, "catalog", "items"});
  ASSERT_EQ(text.code, 0) << text.err;
  // One line per record, the same count as the JSON form.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'),
            static_cast<std::ptrdiff_t>(records.size()));
  // The tab-separated line carries the index, id, type as a word (type 1 shows as vehicle), name,
  // the lowercase hmmwv, attrib as eight hex digits (1 becomes 0x00000001) and the subtypes joined
  // by ", ".
  EXPECT_NE(text.out.find("0\t1001\tvehicle\tHMMWV\thmmwv\t0x00000001\tMilitary, Wheeled\n"),
            std::string::npos);
}

TEST_F(CatalogCommands, WeaponsWithTheirDisplayTexts) {
  Result r = runTool({"-C", game, "catalog", "weapons", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto records = jsonLines(r.out);
  ASSERT_GE(records.size(), 26u);
  EXPECT_EQ(records[0]["name"], "None");
  // Record 1 is the first real weapon; its display text is looked up from the game's text table.
  const auto m4 = records[1];
  EXPECT_EQ(m4["name"], "WPN_M4AUTO");
  EXPECT_EQ(m4["display_text"], "M4A1 carbine");
  EXPECT_EQ(m4["weapon_class"], 1);
  EXPECT_EQ(m4["loadout_selectable"], 1);
  EXPECT_EQ(m4["loadout_subclasses"], 2);
  EXPECT_EQ(m4["character_filter"], 0x20);

  Result text = runTool({"-C", game, "catalog", "weapons"});
  ASSERT_EQ(text.code, 0) << text.err;
  // Weapon 0 is None: its class shows as accessory, its flags as 0x00000000, and its last field is
  // empty after the final tab.
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "0\tNone\taccessory\t0\t0\t0x00000000\t");
}

// An empty sandbox has no def files, so the commands fail; usage and option errors are checked as
// well.
TEST(CatalogCommandErrors, AreReported) {
  test::Sandbox box;
  const std::string dir = box.path().string();
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-C", dir, "catalog", "items"}, "items.def is neither in the directory"},
      {{"-C", dir, "catalog", "weapons"}, "weapon.def is neither in the directory"},
      {{"-C", dir, "catalog"}, "usage: kavtool catalog items|weapons [--json]"},
      {{"-C", dir, "catalog", "vehicles"}, "usage: kavtool catalog"},
      {{"-C", dir, "catalog", "items", "--yaml"}, "unknown option --yaml"},
  };
  // Every error exits 1, writes its message to err and nothing to out.
  for (const Case& c : cases) {
    Result r = runTool(c.args);
    EXPECT_EQ(r.code, 1) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

} // namespace
} // namespace kav::tool
