#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/outside_programs.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "support/scoped_env.h"

namespace kav::shell {
namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;

class OutsideProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    // Only the programs a test puts into bin/ exist.
    env.set("PATH", (sandbox / "bin").string());
    for (const char* name : {"VISUAL", "EDITOR", "TERMINAL"}) env.set(name, "");
    ASSERT_TRUE(app.startup("", host));
    fake.messages.clear();
  }
  std::string program(const std::string& name, const std::string& script = "#!/bin/sh\n") {
    const fs::path path = sandbox.write("bin/" + name, script);
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  void nameMission(const std::string& path) { mission::setText(app.document().general.path, path); }

  test::Sandbox sandbox;
  test::ScopedEnv env;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  Dispatcher dispatcher{app};
};

TEST_F(OutsideProgramsTest, TheUsersEditorInATerminalWhenItNeedsOne) {
  program("myterm");
  struct Case {
    const char* visual;
    const char* editor;
    const char* terminal;
    std::optional<Command> command;
  } cases[] = {
      {"myedit --wait", "", "", Command{"myedit", "--wait", "f.SCR"}},
      {"", "kate", "", Command{"kate", "f.SCR"}},
      {"", "vim", "myterm", Command{"myterm", "-e", "vim", "f.SCR"}},
      {"/usr/bin/nano", "kate", "myterm", Command{"myterm", "-e", "/usr/bin/nano", "f.SCR"}},
      {"", "emacs -nw", "myterm", Command{"myterm", "-e", "emacs", "-nw", "f.SCR"}},
      {"", "emacs", "myterm", Command{"emacs", "f.SCR"}},
      {"", "", "myterm", Command{"xdg-open", "f.SCR"}},
      // A terminal editor with no terminal emulator to run it in.
      {"", "vi", "", std::nullopt},
      {"", "vi", "noterm", std::nullopt},
  };
  for (const Case& c : cases) {
    env.set("VISUAL", c.visual);
    env.set("EDITOR", c.editor);
    env.set("TERMINAL", c.terminal);
    EXPECT_EQ(textEditorCommand("f.SCR"), c.command) << c.visual << "|" << c.editor;
  }
  // Without $TERMINAL the system's terminal emulator is taken.
  program("x-terminal-emulator");
  env.set("TERMINAL", "");
  env.set("EDITOR", "vi");
  EXPECT_EQ(textEditorCommand("f.SCR"), (Command{"x-terminal-emulator", "-e", "vi", "f.SCR"}));
}

TEST_F(OutsideProgramsTest, ScriptsOpenInTheEditorBesideTheMission) {
  const std::string editor = program("myedit");
  const std::string opener = program("xdg-open");
  env.set("VISUAL", "myedit -n");

  // A mission never saved has no scripts: nothing.
  dispatcher.dispatch(cmd::OpenMissionScr);
  EXPECT_TRUE(fake.programs.empty());

  nameMission("/games/raid.v2.mis");
  dispatcher.dispatch(cmd::OpenMissionScr);
  dispatcher.dispatch(cmd::OpenMissionWac);
  ASSERT_EQ(fake.programs.size(), 2u);
  EXPECT_EQ(fake.programs[0].program, editor);
  EXPECT_EQ(fake.programs[0].args, (Command{"-n", "/games/raid.v2.SCR"}));
  EXPECT_FALSE(fake.programs[0].wait);
  EXPECT_EQ(fake.programs[1].args, (Command{"-n", "/games/raid.v2.WAC"}));

  // An editor that is not there: the reason on stderr, never a message box,
  // and the desktop's opener instead.
  env.set("VISUAL", "no-such-editor");
  ::testing::internal::CaptureStderr();
  dispatcher.dispatch(cmd::OpenMissionScr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no-such-editor"), std::string::npos) << err;
  EXPECT_NE(err.find("not found in PATH"), std::string::npos) << err;
  EXPECT_TRUE(fake.messages.empty());
  ASSERT_EQ(fake.programs.size(), 3u);
  EXPECT_EQ(fake.programs[2].program, opener);
  EXPECT_EQ(fake.programs[2].args, (Command{"/games/raid.v2.SCR"}));
}

// Through the real process layer: the sound tool runs to its end and leaves a
// sound bank beside the mission, whose names the page then shows.
TEST_F(OutsideProgramsTest, SoundToolRunsToItsEndAndItsBankIsRead) {
  fake.spawnPrograms = true;
  // A bank with no sound records and one list named "alarm" (header 28 bytes:
  // count B = 1 at offset 20; the list: its name at offset 4, 52 bytes).
  program("voxmk", "#!/bin/sh\n"
                   "PATH=/usr/bin:/bin\n"
                   "bank=\"${1%.*}.DBF\"\n"
                   "{ head -c 20 /dev/zero; printf '\\001'; head -c 7 /dev/zero;\n"
                   "  head -c 4 /dev/zero; printf alarm; head -c 43 /dev/zero; } > \"$bank\"\n"
                   "echo \"$1\" > ran.txt\n");
  nameMission((sandbox / "raid.mis").string());
  EXPECT_STREQ(app.currentPage().soundNames->name(1), "[01 undefined]");

  dispatcher.dispatch(cmd::RunVoxmk);
  ASSERT_EQ(fake.programs.size(), 1u);
  EXPECT_TRUE(fake.programs[0].wait);
  EXPECT_EQ(test::readFile(sandbox / "ran.txt"), (sandbox / "raid.SCR").string() + "\n");
  EXPECT_STREQ(app.currentPage().soundNames->name(1), "alarm");
  // The name it was started by is kept in the settings for the user to change.
  EXPECT_EQ(fake.settings.at(kSoundToolSetting), "voxmk");

  // Another name from the settings; it is not there: stderr only.
  fake.settings[kSoundToolSetting] = "othersound";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(app.runSoundTool());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("sound tool \"othersound\""), std::string::npos) << err;
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_EQ(fake.programs.size(), 1u);
}

TEST_F(OutsideProgramsTest, TextToolAndGameAreFoundByTheirSettingsNames) {
  const std::string textTool = program("strforge");
  nameMission("/games/raid.mis");
  dispatcher.dispatch(cmd::RunStrforge);
  ASSERT_EQ(fake.programs.size(), 1u);
  EXPECT_EQ(fake.programs[0].program, textTool);
  EXPECT_EQ(fake.programs[0].args, Command{"/games/raid.RC"});
  EXPECT_FALSE(fake.programs[0].wait);

  // The game: none in the game directory, so the settings' name in PATH.
  fake.settings[kGameProgramSetting] = "mygame";
  const std::string game = program("mygame");
  EXPECT_TRUE(app.launchGame());
  ASSERT_EQ(fake.programs.size(), 2u);
  EXPECT_EQ(fake.programs[1].program, game);
  EXPECT_EQ(fake.programs[1].args, (Command{"/d", "/mission", "__kav.bms"}));
  EXPECT_TRUE(fs::exists(sandbox / "__kav.mis"));
}

} // namespace
} // namespace kav::shell
