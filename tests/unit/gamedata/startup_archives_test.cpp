/*
 * Checks that application startup mounts the base archive in the working directory and the archive
 * of the expansion named by /mod. Startup must also size the memory pool and record the expansion
 * folder for searching. Shutdown must return 0 and unmount everything. The sandbox is entered
 * first so relative paths resolve inside it.
 */
#include <gtest/gtest.h>

#include "gamedata/file_manager.h"
#include "gamedata/memory_pool.h"
#include "gamedata/pff_writer.h"
#include "shell/application.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

TEST(StartupArchives, StartupMountsTheGameAndTheExpansionAndShutdownUnmounts) {
  test::Sandbox box;
  box.enter();
  std::string error;
  ASSERT_TRUE(writePff((box / "kav.pff").string(), {{{"base.txt", {'b'}}}}, &error)) << error;
  std::filesystem::create_directories(box / "expansion" / "extra");
  ASSERT_TRUE(
      writePff((box / "expansion/extra/extra.pff").string(), {{{"exp.txt", {'e'}}}}, &error))
      << error;
  test::FakePlatform fake;
  test::FakeHost host;
  setupMemoryPools(1);
  {
    shell::Application app;
    ASSERT_TRUE(app.startup("kav.exe /mod extra", host));
    for (const std::string& text : fake.messageTexts())
      EXPECT_NE(text, "Warning: Unable to find any PFF files");
    EXPECT_EQ(memoryPool().capacity(), kMemoryPoolBytes);
    EXPECT_TRUE(fileExists("base.txt"));
    EXPECT_TRUE(fileExists("exp.txt")); // expansion\EXTRA\EXTRA.pff, found on a lower-case disk
    // The folder is kept lower-case as on disk, while the mod part is upper-cased and joined with
    // a backslash.
    EXPECT_EQ(fileManager().searchDirectories(), std::vector<std::string>{"expansion\\EXTRA"});
    EXPECT_EQ(app.shutdown(), 0);
  }
  // These run after the Application's scope has closed, so they must hold once the object is
  // destroyed, not only after shutdown.
  EXPECT_EQ(fileManager().filledSlots(), 0);
  EXPECT_FALSE(fileExists("base.txt"));
}

} // namespace
} // namespace kav::gamedata
