// The model registry: the name rule and one entry per name, handles, release,
// models found as loose files and in archives, and what 3di_log.txt says.

#include <gtest/gtest.h>

#include "gamedata/file_manager.h"
#include "gamedata/model_log.h"
#include "gamedata/model_registry.h"
#include "gamedata/model_writer.h"
#include "gamedata/pff_writer.h"
#include "support/fake_platform.h"
#include "support/model_fixtures.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// Each test runs in a sandbox holding a good loose model, one with a lowered version byte, a file
// that starts like a model but is not one, and resource.pff holding a fourth model; archives are
// mounted before the registry is used and unmounted after.
class ModelRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.enter();
    box.write("tank.3di", test::boxModelFile("tank", 3.5f, 7, 2.4f, -0.5f));
    std::vector<std::uint8_t> old = test::boxModelFile("old");
    old[4] = 0x02; // version 0x102
    box.write("old.3di", old);
    box.write("junk.3di", std::string("3DI2 not a model at all"));
    std::string error;
    ASSERT_TRUE(writePff(
        (box / "resource.pff").string(),
        std::vector<PffInput>{{"hut.3di", test::boxModelFile("hut", 10, 8, 5), true}}, &error))
        << error;
    ASSERT_TRUE(mountStartupArchives(""));
  }
  void TearDown() override { unmountAll(); }

  std::string logText() { return test::readFile(box / "3di_log.txt"); }

  test::Sandbox box;
  test::FakePlatform fake;
  // The log's clock is fixed so its header line carries the same timestamp on every run; tm_isdst
  // = -1 leaves daylight saving to mktime.
  ModelLog log{"3di_log.txt", [] {
                 std::tm t{};
                 t.tm_year = 126, t.tm_mon = 2, t.tm_mday = 4, t.tm_hour = 9, t.tm_min = 5;
                 t.tm_sec = 7, t.tm_isdst = -1;
                 return std::mktime(&t);
               }};
  ModelRegistry registry{&log};
};

TEST_F(ModelRegistryTest, OneEntryPerNameWithTheExtension3DI) {
  EXPECT_EQ(modelRegistryName("tank"), "tank.3DI");
  EXPECT_EQ(modelRegistryName("tank.dat"), "tank.3DI");
  // Everything from the first dot on is replaced, so a name with two dots keeps only its leading
  // part.
  EXPECT_EQ(modelRegistryName("tank.old.dat"), "tank.3DI"); // from the first "."
  // A name with nothing before its dot gives an empty registry name.
  EXPECT_EQ(modelRegistryName(".3di"), "");

  bool loadedNow = false;
  Model* first = registry.get("tank.dat", &loadedNow);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(loadedNow);
  EXPECT_EQ(first->name, "tank.3DI");
  // Case and extension are ignored, so TANK maps to the same entry and loadedNow reports false
  // because nothing was read.
  Model* again = registry.get("TANK", &loadedNow);
  EXPECT_EQ(again, first);
  EXPECT_FALSE(loadedNow);
  EXPECT_EQ(registry.count(), 1);
  EXPECT_EQ(registry.find("Tank.3di"), first);

  // Handles outlive nothing: a released model's handle finds nothing, and a
  // model loaded again gets a new one.
  const std::int32_t handle = registry.handleOf("tank");
  EXPECT_GT(handle, 0);
  EXPECT_EQ(registry.model(handle), first);
  EXPECT_TRUE(registry.release("Tank.xyz"));
  // The first release removed the entry, so a second finds nothing to release.
  EXPECT_FALSE(registry.release("tank"));
  EXPECT_EQ(registry.count(), 0);
  EXPECT_EQ(registry.model(handle), nullptr);
  ASSERT_NE(registry.get("tank"), nullptr);
  EXPECT_NE(registry.handleOf("tank"), handle);
}

TEST_F(ModelRegistryTest, ModelsComeFromLooseFilesAndArchives) {
  Model* tank = registry.get("tank");
  Model* hut = registry.get("hut"); // stored scrambled in resource.pff
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(hut, nullptr);
  EXPECT_EQ(registry.names(), (std::vector<std::string>{"hut.3DI", "tank.3DI"})); // newest first
  // The hut was built with sizes 10, 8 and 5, and its bounds span exactly those.
  EXPECT_FLOAT_EQ(hut->bounds.max.x - hut->bounds.min.x, 10.0f);
  EXPECT_FLOAT_EQ(hut->bounds.max.y - hut->bounds.min.y, 8.0f);
  EXPECT_FLOAT_EQ(hut->bounds.max.z - hut->bounds.min.z, 5.0f);
  const UserPoint* ground = findUserPoint(*tank, "ground");
  ASSERT_NE(ground, nullptr);
  // The user point is looked up by a lower-case name.
  EXPECT_EQ(ground->z(), -32768);
}

TEST_F(ModelRegistryTest, FailuresLeaveNoEntryAndAreLogged) {
  const struct {
    const char* name;
    ModelError error;
  } cases[] = {{"missing", ModelError::FileDoesNotExist},
               {"old.dat", ModelError::Version},
               {"junk", ModelError::NotA3di}};
  for (const auto& c : cases) {
    ModelError error = ModelError::None;
    // Each failing load returns nullptr and reports its reason through the third argument.
    EXPECT_EQ(registry.get(c.name, nullptr, &error), nullptr) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  EXPECT_EQ(registry.count(), 0);
  // A good load after the failures shows they left the registry usable.
  ASSERT_NE(registry.get("tank"), nullptr);

  const std::string rule(64, '-');
  // Each attempt logs a Loading line with the registry name, then an error line on failure; a
  // successful load adds only its Loading line, all after the dashed header.
  EXPECT_EQ(logText(), rule + "\r\n3di_log.txt - LOG FILE - 3/4/2026, 9:05:07\r\n" + rule + "\r\n" +
                           "Loading 'missing.3DI'\r\nError:  file does not exist\r\n"
                           "Loading 'old.3DI'\r\nError:  incorrect version number\r\n"
                           "Loading 'junk.3DI'\r\nError:  not a 3DI file\r\n"
                           "Loading 'tank.3DI'\r\n");
}

} // namespace
} // namespace kav::gamedata
