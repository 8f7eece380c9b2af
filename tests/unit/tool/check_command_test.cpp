// kavtool check: a mission with one planted fault of each kind, in plain and
// JSON output with the exit codes; and the sample game's missions, which must
// pass without a finding.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "mission/document.h"
#include "mission/item_catalog.h"
#include "mission/mis_format.h"
#include "mission/services.h"
#include "run_tool.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

// Five catalog types in begin/end blocks with CRLF line ends: two units and three markers
// (waypoint, area and target).
constexpr const char* kItemsDef =
    "begin Ranger\r\nid 103001\r\ntype person\r\ngraphic ranger\r\nend\r\n"
    "begin Jeep\r\nid 101001\r\ntype vehicle\r\ngraphic jeep\r\nend\r\n"
    "begin Waypoint\r\nid 106005\r\ntype marker\r\nend\r\n"
    "begin Area\r\nid 106013\r\ntype marker\r\nend\r\n"
    "begin Target\r\nid 106088\r\ntype marker\r\nend\r\n";

class CheckCommandTest : public ::testing::Test {
 protected:
  // Entering the sandbox first puts items.def where catalog.load reads it; a failed load stops the
  // test in SetUp.
  void SetUp() override {
    sandbox.enter();
    sandbox.write("items.def", kItemsDef);
    ASSERT_TRUE(catalog.load());
  }

  // Writes `name` with a ranger, a jeep and a waypoint list of two; `plant`
  // adds faults first.
  void writeMission(const std::string& name,
                    const std::function<void(mission::MissionDocument&)>& plant = {}) {
    // The fixture's catalog serves the document's calls while this scope lives; the other two
    // services are left null.
    mission::ScopedServices services{&catalog, nullptr, nullptr};
    auto doc = std::make_unique<mission::MissionDocument>();
    // The ranger takes index 0 and follows waypoint list 5, which the two waypoints below make up
    // as numbers 0 and 1.
    const int ranger = doc->addItem(3001, 0, 0, 0);
    doc->items[static_cast<std::size_t>(ranger)].waypoint_id = 5;
    doc->addItem(1001, 65536, 0, 0);
    for (int k = 0; k < 2; ++k) {
      // k << 16 places the waypoints 65536 apart along x.
      mission::Item& w = doc->items[static_cast<std::size_t>(doc->addItem(6005, k << 16, 0, 0))];
      w.waypoint_id = 5;
      w.wpnumber = k;
    }
    // Faults are planted on the complete mission just before it is saved.
    if (plant) plant(*doc);
    ASSERT_TRUE(mission::saveMission(*doc, name, mission::MisView{}));
  }

  test::Sandbox sandbox;
  test::FakePlatform platform; // for the fixture's own saves
  mission::ItemCatalog catalog;
};

TEST_F(CheckCommandTest, ACleanMissionPasses) {
  writeMission("clean.mis");
  // With no finding the summary line is all the output, and the exit code is 0.
  const Result r = runTool({"check", "clean.mis"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "0 error(s), 0 warning(s)\n");
}

TEST_F(CheckCommandTest, FindsOneFaultOfEachKind) {
  // Items 0 to 3 are the clean mission, so the unknown type becomes index 4, SSN 5, the one-member
  // list index 5 and the target index 6, SSN 7, as the expected items below show.
  writeMission("faults.mis", [](mission::MissionDocument& doc) {
    doc.addItem(4242, 0, 0, 0);                                    // unknown type, SSN 5
    doc.items[1].id = 1;                                           // the jeep takes the ranger's SSN
    doc.items[static_cast<std::size_t>(doc.addItem(6005, 0, 0, 0))].waypoint_id = 9; // list of one
    doc.items[static_cast<std::size_t>(doc.addItem(6088, 0, 0, 0))].wpnumber = 0;   // target 0
    mission::Event e{};
    e.trigger_count = 1;
    e.triggers[0] = {0, mission::kTriggerSingle, 10, 77, 3, 0, 0, 0}; // SSN 77, area trigger 3
    e.action_count = 2;
    e.actions[0] = {0, mission::kActionResetEvent, 0, 4, 0, 0, 0, 0}; // event 4
    e.actions[1] = {0, 2, 0, 70, 0, 0, 0, 0};                         // group 70
    doc.appendEvent(e);
  });

  Result r = runTool({"check", "faults.mis"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.out.find("error: unknown-type: item SSN 5 (item 4): type 4242 is not in the item "
                       "catalog\n"),
            std::string::npos)
      << r.out;
  // Eight findings: the one-member waypoint list is the only warning.
  EXPECT_NE(r.out.find("\n7 error(s), 1 warning(s)\n"), std::string::npos) << r.out;

  r = runTool({"check", "faults.mis", "--json"});
  EXPECT_EQ(r.code, 1);
  const auto j = nlohmann::json::parse(r.out);
  std::multimap<std::string, nlohmann::json> byCode;
  // Findings are grouped by code, so each expected code can be found once regardless of order.
  for (const auto& f : j["findings"]) byCode.emplace(f["code"].get<std::string>(), f);
  const struct {
    const char* code;
    const char* kind;
    int item; // 0: null
  } expected[] = {
      {"unknown-type", "error", 5},
      {"duplicate-ssn", "error", 1},
      {"waypoint-list-one-member", "warning", 0},
      {"teleport-target-undefined", "error", 7},
      {"missing-item", "error", 77},
      {"area-trigger-undefined", "error", 0},
      {"missing-event", "error", 0},
      {"group-undefined", "error", 0},
  };
  // Exactly the eight planted faults, no more.
  ASSERT_EQ(j["findings"].size(), std::size(expected)) << r.out;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.code);
    // Each code must occur exactly once.
    ASSERT_EQ(byCode.count(e.code), 1u);
    const nlohmann::json& f = byCode.find(e.code)->second;
    EXPECT_EQ(f["kind"], e.kind);
    // Findings that name no item carry a JSON null rather than leaving the key out.
    if (e.item)
      EXPECT_EQ(f["item"], e.item);
    else
      EXPECT_TRUE(f["item"].is_null());
    EXPECT_FALSE(f["message"].get<std::string>().empty());
  }
  EXPECT_EQ(j["errors"], 7);
  EXPECT_EQ(j["warnings"], 1);
  // The keys in the documented order.
  EXPECT_LT(r.out.find("\"kind\""), r.out.find("\"code\""));
  EXPECT_LT(r.out.find("\"message\""), r.out.find("\"item\""));
  EXPECT_LT(r.out.find("\"errors\""), r.out.find("\"warnings\""));
}

// Warnings alone exit 0; errors exit 1 as above.
TEST_F(CheckCommandTest, WarningsAloneExitZeroAndUnreadableMissionsExitTwo) {
  writeMission("warn.mis", [](mission::MissionDocument& doc) {
    doc.items[static_cast<std::size_t>(doc.addItem(6005, 0, 0, 0))].waypoint_id = 9;
  });
  EXPECT_EQ(runTool({"check", "warn.mis"}).code, 0);

  // A file that does not parse as a mission.
  sandbox.write("broken.mis", "begin nonsense\r\n");
  // A missing file, a broken file, no file and an unknown option all exit 2, with an empty out and
  // a reason in err.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", "missing.mis"}, {"check", "broken.mis"},
        {"check"}, {"check", "warn.mis", "--bogus"}}) {
    const Result r = runTool(args);
    EXPECT_EQ(r.code, 2) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_NE(r.err, "") << args.back();
  }
}

// Every .mis file of the sample game must pass with no finding at all, warnings included.
TEST(CheckCommandSample, TheSampleMissionsHaveNoFinding) {
  const std::filesystem::path game = test::sampleGameDir();
  if (!std::filesystem::exists(game / "missions"))
    GTEST_SKIP() << "the sample game is not built";
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(game / "missions")) {
    if (entry.path().extension() != ".mis") continue;
    SCOPED_TRACE(entry.path().filename().string());
    // The mission path is given relative to the game directory that -C sets.
    const Result r = runTool({"-C", game.string(), "check",
                              "missions/" + entry.path().filename().string(), "--json"});
    EXPECT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_TRUE(j["findings"].empty()) << r.out;
    ++checked;
  }
  // Guards against a missions directory with no .mis file, where the loop would pass without
  // checking anything.
  EXPECT_GT(checked, 0);
}

} // namespace
} // namespace kav::tool
