#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fault.h"
#include "platform/system.h"
#include "support/sandbox.h"

namespace kav::platform {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

constexpr const char* kHandWritten = "; written by hand\r\n"
                                     "[Software/ZEL/Kavpro]\r\n"
                                     "  Autosave = 0 \r\n"
                                     "# a comment\r\n"
                                     "autosave=7\r\n"
                                     "\r\n"
                                     "[Other]\r\n"
                                     "Autosave=9\r\n"
                                     "not an entry\r\n";

TEST(IniText, ReadsSectionsAndNamesWithoutRegardToCase) {
  IniText ini(kHandWritten);
  EXPECT_EQ(ini.get("Software/ZEL/Kavpro", "Autosave"), "0"); // blanks removed, the first wins
  EXPECT_EQ(ini.get("software/zel/KAVPRO", "AUTOSAVE"), "0");
  EXPECT_EQ(ini.get("Other", "Autosave"), "9");
  EXPECT_EQ(ini.get("Other", "not an entry"), std::nullopt);
  EXPECT_EQ(ini.get("Missing", "Autosave"), std::nullopt);
  EXPECT_EQ(ini.get("Software/ZEL", "Autosave"), std::nullopt);
}

TEST(IniText, SetsInPlaceAtTheSectionsEndOrInANewSection) {
  struct Case {
    const char* section;
    const char* name;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      // An existing value is replaced on its own line; every other line stays.
      {"software/zel/kavpro", "AUTOSAVE", "1",
       "; written by hand\n[Software/ZEL/Kavpro]\nAUTOSAVE=1\n# a comment\nautosave=7\n\n"
       "[Other]\nAutosave=9\nnot an entry\n"},
      // A new name goes after the section's last line, before the blank one.
      {"Software/ZEL/Kavpro", "Recent", "a b",
       "; written by hand\n[Software/ZEL/Kavpro]\n  Autosave = 0 \n# a comment\nautosave=7\n"
       "Recent=a b\n\n[Other]\nAutosave=9\nnot an entry\n"},
      // A new section goes at the end after a blank line.
      {"New", "Value", "",
       "; written by hand\n[Software/ZEL/Kavpro]\n  Autosave = 0 \n# a comment\nautosave=7\n\n"
       "[Other]\nAutosave=9\nnot an entry\n\n[New]\nValue=\n"},
  };
  for (const Case& c : cases) {
    IniText ini(kHandWritten);
    ASSERT_TRUE(ini.set(c.section, c.name, c.value)) << c.name;
    EXPECT_EQ(ini.text(), c.expected) << c.name;
    EXPECT_EQ(IniText(ini.text()).get(c.section, c.name), c.value) << c.name;
  }
}

TEST(IniText, EveryOtherSettingReadsTheSameAfterAWrite) {
  // Found by fuzzing: a line ending in CR CR LF lost its last CR in the
  // rewritten file, which changed the value it held.
  const std::string text = "[a]\r\nb= x \r\r\n[c]\rd=1\r\n";
  IniText ini(text);
  const auto before = ini.get("a", "b");
  EXPECT_EQ(before, "x");
  ASSERT_TRUE(ini.set("a", "new", "1"));
  EXPECT_EQ(IniText(ini.text()).get("a", "b"), before);
  EXPECT_EQ(IniText(ini.text()).get("a", "new"), "1");
}

TEST(IniText, RefusesWhatCannotStandOnOneLine) {
  struct Case {
    const char* section;
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      {"S", "Name", "one\ntwo"},
      {"S", "Name", "one\rtwo"},
      {"S", "Name", std::string("a\0b", 3)},
      {"S", "Na=me", "1"},
      {"S]", "Name", "1"},
      {"", "Name", "1"},
      {"S", "", "1"},
      {"S", "[Name", "1"},
      {"S", ";Name", "1"},
      {"S", " Name", "1"},
  };
  for (const Case& c : cases) {
    IniText ini(kHandWritten);
    EXPECT_FALSE(ini.set(c.section, c.name, c.value)) << c.section << "/" << c.name;
    EXPECT_EQ(ini.text(), IniText(kHandWritten).text());
  }
}

TEST(SettingsFile, LivesUnderTheConfigDirectory) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(SettingsFile::defaultPath(), "/somewhere/config/kav/settings.ini");
  }
  // Unset or relative: the home directory's .config.
  ScopedEnv home("HOME", "/home/designer");
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    ScopedEnv xdg("XDG_CONFIG_HOME", value);
    EXPECT_EQ(SettingsFile::defaultPath(), "/home/designer/.config/kav/settings.ini");
  }
}

TEST(SettingsFile, WritesThroughAFileThatKeepsEveryOtherSetting) {
  test::Sandbox sandbox;
  const fs::path path = sandbox / "config" / "kav" / "settings.ini";
  SettingsFile store(path.string());
  EXPECT_EQ(store.read("Software/ZEL/Kavpro/Autosave"), std::nullopt); // no file yet

  ASSERT_TRUE(store.write("Software/ZEL/Kavpro/Autosave", "0")); // creates the folders
  ASSERT_TRUE(store.write("Window/Maximised", "1"));
  ASSERT_TRUE(store.write("Plain", "x"));
  EXPECT_EQ(test::readFile(path),
            "[Software/ZEL/Kavpro]\nAutosave=0\n\n[Window]\nMaximised=1\n\n[General]\nPlain=x\n");

  // A comment the designer added survives a change.
  test::writeFile(path, "; mine\n" + test::readFile(path));
  ASSERT_TRUE(SettingsFile(path.string()).write("Software/ZEL/Kavpro/Autosave", "1"));
  SettingsFile again(path.string());
  EXPECT_EQ(again.read("Software/ZEL/Kavpro/Autosave"), "1");
  EXPECT_EQ(again.read("Window/Maximised"), "1");
  EXPECT_EQ(test::readFile(path).substr(0, 7), "; mine\n");
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path.parent_path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(SettingsFile, NeverWritesOverAFileItCannotRead) {
  test::Sandbox sandbox;
  // A folder where the file should be: it cannot be read, so nothing is written.
  fs::create_directories(sandbox / "dir.ini");
  SettingsFile folder((sandbox / "dir.ini").string());
  EXPECT_EQ(folder.read("A/B"), std::nullopt);
  EXPECT_FALSE(folder.write("A/B", "1"));
  EXPECT_TRUE(fs::is_directory(sandbox / "dir.ini"));

  // A file in the way of the folder: the store cannot be created.
  sandbox.write("blocked", "x");
  EXPECT_FALSE(SettingsFile((sandbox / "blocked" / "settings.ini").string()).write("A/B", "1"));
  EXPECT_EQ(test::readFile(sandbox / "blocked"), "x");

  // A key that cannot be stored changes nothing.
  sandbox.write("settings.ini", "[A]\nB=1\n");
  EXPECT_FALSE(SettingsFile((sandbox / "settings.ini").string()).write("A/B", "2\n[C]"));
  EXPECT_EQ(test::readFile(sandbox / "settings.ini"), "[A]\nB=1\n");
}

TEST(ProgramFolder, TheProgramsFolderElseTheUsersDataFolder) {
  test::Sandbox sandbox;
  fs::create_directories(sandbox / "bin");
  EXPECT_EQ(writableProgramFolder((sandbox / "bin" / "kav").string()),
            (sandbox / "bin").string() + "/");

  // A folder that cannot be written (here: one that is gone): the data folder,
  // created when missing.
  ScopedEnv data("XDG_DATA_HOME", (sandbox / "data").c_str());
  EXPECT_EQ(writableProgramFolder("/no/such/folder/kav"),
            (sandbox / "data" / "kav").string() + "/");
  EXPECT_TRUE(fs::is_directory(sandbox / "data" / "kav"));
  ScopedEnv relative("XDG_DATA_HOME", "relative");
  ScopedEnv home("HOME", (sandbox / "home").c_str());
  EXPECT_EQ(writableProgramFolder("/no/such/folder/kav"),
            (sandbox / "home" / ".local" / "share" / "kav").string() + "/");
  // The running program's own folder.
  EXPECT_EQ(writableProgramFolder(), fs::path(programPath()).parent_path().string() + "/");
}

} // namespace
} // namespace kav::platform
