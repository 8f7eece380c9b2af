#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "mission/mis_format.h"
#include "platform/console_platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/page_models.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Item type t uses the model "M<t>.3DI"; type 1999's model cannot be loaded.
class FakeModels : public ModelSource {
 public:
  Names modelsOf(const mission::MissionDocument& document) override {
    Names names;
    for (const mission::Item& item : document.liveItems()) {
      std::string name = "M" + std::to_string(item.type_id) + ".3DI";
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
  }
  bool isLoaded(const std::string& name) override { return registry.count(name) != 0; }
  bool load(const std::string& name) override {
    loads.push_back(name);
    if (name == "M1999.3DI") return false;
    registry.insert(name);
    return true;
  }
  void release(const std::string& name) override {
    releases.push_back(name);
    registry.erase(name);
  }

  std::set<std::string> registry;
  Names loads, releases;
};

void writeMission(const fs::path& path, std::initializer_list<int> types) {
  auto doc = std::make_unique<mission::MissionDocument>();
  for (int type : types) doc->addItem(type, 0, 0, 0);
  ASSERT_TRUE(mission::saveMission(*doc, path.string(), {}));
}

class PageModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    auto source =
        text::parseTableSource(test::readFile(fs::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"));
    ASSERT_TRUE(source);
    sandbox.write("kavtext.bin", *text::writeTable(*source));
    writeMission(sandbox / "a.mis", {1000, 1001, 1000});
    writeMission(sandbox / "b.mis", {1001, 1002});
    writeMission(sandbox / "c.mis", {1999, 1003});
    writeMission(sandbox / "d.mis", {1003});
    setModelSource(&models);
    ASSERT_TRUE(app.startup("", host));
  }
  void TearDown() override { setModelSource(nullptr); }
  void open(const char* name) {
    fake.queueFile((sandbox / name).string());
    dispatcher.dispatch(cmd::Open);
  }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  FakeModels models;
  Application app;
  Dispatcher dispatcher{app};
};

TEST_F(PageModelsTest, OpenLoadsWhatTheRegistryLacksWithTheStatusWindowShowing) {
  open("a.mis");
  ASSERT_EQ(fake.statusWindows.size(), 1u);
  const auto& status = fake.statusWindows[0];
  EXPECT_EQ(status.resourceName, "STATUSDIALOG");
  EXPECT_EQ(status.title, "Status");
  EXPECT_EQ(status.lines,
            (Names{"Loading models...", "Loading M1000.3DI...", "Loading M1001.3DI..."}));
  // The figure counts the models: before each one, then all done.
  EXPECT_EQ(status.progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_FALSE(status.open);
  EXPECT_EQ(models.loads, (Names{"M1000.3DI", "M1001.3DI"}));

  // Page 2 needs only the model page 1 does not hold already.
  dispatcher.dispatch(cmd::Page2);
  open("b.mis");
  EXPECT_EQ(models.loads.back(), "M1002.3DI");
  EXPECT_EQ(fake.statusWindows.back().lines.size(), 2u);

  // Replacing page 2's mission releases its models, except those page 1 uses;
  // a model that cannot be loaded is not asked for twice in one go.
  open("c.mis");
  EXPECT_EQ(models.releases, Names{"M1002.3DI"});
  EXPECT_TRUE(models.isLoaded("M1001.3DI"));
  EXPECT_EQ(std::count(models.loads.begin(), models.loads.end(), "M1999.3DI"), 1);
  EXPECT_TRUE(models.isLoaded("M1003.3DI"));

  // Page 1 takes a mission whose one model page 2 holds already: its own
  // models go, nothing is loaded and no window opens. The recent list does the
  // same as Open.
  dispatcher.dispatch(cmd::Page1);
  const std::size_t windows = fake.statusWindows.size();
  const std::size_t loads = models.loads.size();
  app.putRecent((sandbox / "d.mis").string());
  dispatcher.dispatch(cmd::RecentFirst);
  EXPECT_EQ(app.document().itemCount(), 1);
  EXPECT_EQ(fake.statusWindows.size(), windows);
  EXPECT_EQ(models.loads.size(), loads);
  EXPECT_EQ(models.releases, (Names{"M1002.3DI", "M1000.3DI", "M1001.3DI"}));
}

TEST_F(PageModelsTest, AMissionThatIsNotReadLoadsNothing) {
  sandbox.write("broken.mis", "begin nonsense\n");
  open("broken.mis");
  EXPECT_TRUE(models.loads.empty());
  EXPECT_TRUE(fake.statusWindows.empty());
}

TEST_F(PageModelsTest, WithoutARegistryOrAStatusWindowNothingStops) {
  setModelSource(nullptr);
  open("a.mis");
  EXPECT_EQ(app.document().itemCount(), 3);
  EXPECT_TRUE(fake.statusWindows.empty());

  // A platform that shows no status window: the models load all the same.
  setModelSource(&models);
  platform::ConsolePlatform console;
  platform::ScopedPlatform quiet(console);
  EXPECT_EQ(loadPageModels(app, 0), 2);
  EXPECT_EQ(models.loads, (Names{"M1000.3DI", "M1001.3DI"}));
}

} // namespace
} // namespace kav::shell
