/*
 * Tests FileManager against a sandboxed working directory: each test writes loose files and packs
 * archives with writePff, mounts them through mountStartupArchives or setSlot, and then checks
 * where load, size, exists, open/read/seek and list find a name. Together the cases pin down the
 * lookup order. Loose disk files come before archives unless setDiskFirst(false) is set. The
 * expansion archive overrides the base archive, and search directories are tried before the
 * working directory. SetUp enters the sandbox before any file is touched, and TearDown unmounts
 * every archive the fixture's manager holds.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "gamedata/file_manager.h"
#include "gamedata/pff_writer.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// Copies the characters of s into a byte vector, the form that writePff entries and expected
// contents take.
std::vector<std::uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
}

std::string textOf(const std::optional<std::vector<std::uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { box.enter(); }
  void TearDown() override { files.unmountAll(); }

  // Creates the parent folders first so nested paths such as expansion/EXTRA/EXTRA.pff can be
  // written. ASSERT_TRUE inside a void helper only returns from this helper, so a failed write
  // reports writePff's error and the test carries on.
  void pack(const std::string& path, std::vector<PffInput> inputs) {
    std::filesystem::create_directories(std::filesystem::path(box / path).parent_path());
    std::string error;
    ASSERT_TRUE(writePff((box / path).string(), inputs, &error)) << error;
  }

  test::Sandbox box;
  FileManager files;
};

// Three archives fill three slots, and slot 1 stays empty because no language archive was packed;
// the expansion's folder becomes a search directory.
TEST_F(FileManagerTest, LooseFilesWinAndTheExpansionOverridesTheBase) {
  pack("resource.pff", {{"desert.trn", bytesOf("archived terrain")},
                        {"items.def", bytesOf("base items")},
                        {"only.txt", bytesOf("only in resource")}});
  pack("kav.pff", {{"only.txt", bytesOf("kav copy")}});
  pack("expansion/EXTRA/EXTRA.pff", {{"items.def", bytesOf("expansion items")}});
  box.write("desert.trn", "loose terrain");
  box.write("expansion/EXTRA/loose.txt", "expansion folder");

  // The expansion path uses backslashes; its folder part is what searchDirectories reports
  // afterwards.
  ASSERT_TRUE(files.mountStartupArchives("expansion\\EXTRA\\EXTRA.pff"));
  EXPECT_EQ(files.filledSlots(), 3);
  EXPECT_TRUE(files.slot(0));
  EXPECT_TRUE(files.slot(3));
  EXPECT_TRUE(files.slot(4));
  EXPECT_FALSE(files.slot(1));
  EXPECT_EQ(files.searchDirectories(), std::vector<std::string>{"expansion\\EXTRA"});

  // desert.trn exists both loose and archived, and the loose copy wins; ITEMS.DEF matches
  // regardless of case, and the expansion archive's copy overrides the base one.
  EXPECT_EQ(textOf(files.load("desert.trn")), "loose terrain");
  EXPECT_EQ(textOf(files.load("ITEMS.DEF")), "expansion items");
  EXPECT_EQ(textOf(files.load("only.txt")), "only in resource");  // kav.pff comes last
  EXPECT_EQ(textOf(files.load("loose.txt")), "expansion folder"); // the search directory
  // "expansion items" is 15 bytes and "loose terrain" is 13.
  EXPECT_EQ(files.size("items.def"), 15);
  EXPECT_EQ(files.size("desert.trn"), 13);
  // 16 is the length of "expansion folder", from the last load call; the size calls in between did
  // not change it.
  EXPECT_EQ(files.lastLoadSize(), 16u);
  // A directory in front of a name only matters on disk.
  EXPECT_EQ(textOf(files.load("maps\\items.def")), "expansion items");

  // An empty name and a bare directory name behave like a missing file in every query, with -1
  // from both size and open.
  for (const char* missing : {"nothing.here", "", "expansion"}) {
    EXPECT_FALSE(files.exists(missing)) << missing;
    EXPECT_EQ(files.size(missing), -1);
    EXPECT_FALSE(files.load(missing));
    EXPECT_EQ(files.open(missing), -1);
  }
}

// Without assets.cd no startup archive is found, so mounting fails and leaves every slot empty.
TEST_F(FileManagerTest, StartupFindsArchivesUnderTheAssetDriveOrNotAtAll) {
  EXPECT_FALSE(files.mountStartupArchives(""));
  EXPECT_EQ(files.filledSlots(), 0);

  // "assets.cd" names the drive; here a folder named like it stands in.
  box.write("assets.cd", "D:\\ and more");
  pack("D:/language.pff", {{"text.bin", bytesOf("t")}});
  // Once language.pff is found under the named drive it lands in slot 1, and with no expansion
  // argument no search directory is added.
  ASSERT_TRUE(files.mountStartupArchives(""));
  EXPECT_TRUE(files.slot(1));
  EXPECT_TRUE(files.searchDirectories().empty());
}

// Each path component on disk is matched without regard to case, and either separator is accepted.
TEST_F(FileManagerTest, DiskNamesAreFoundWithoutRegardToCaseAndWithBackslashes) {
  box.write("Maps/Desert/DESERT.Trn", "terrain");
  box.write("search/Extra.txt", "from the search directory");
  box.write("Extra.txt", "from the working directory");
  EXPECT_EQ(textOf(files.load("maps\\desert\\desert.trn")), "terrain");
  EXPECT_EQ(textOf(files.load("MAPS/DESERT/Desert.TRN")), "terrain");
  EXPECT_EQ(textOf(files.load("extra.txt")), "from the working directory");
  // The folder on disk is "search", and it is added in upper case; once added, its Extra.txt
  // shadows the working directory's copy.
  files.addSearchDirectory("SEARCH");
  EXPECT_EQ(textOf(files.load("extra.txt")), "from the search directory");

  // At most 16 search directories, and empty ones are ignored.
  files.clearSearchDirectories();
  files.addSearchDirectory("");
  for (int i = 0; i < 20; ++i) files.addSearchDirectory("dir" + std::to_string(i));
  // The twenty additions stop at kMaxSearchDirectories and keep the earliest ones; the empty name
  // added first takes no place, so dir0 is at the front.
  EXPECT_EQ(files.searchDirectories().size(), kMaxSearchDirectories);
  EXPECT_EQ(files.searchDirectories().front(), "dir0");
}

// secret.txt is packed with its third field set to true, which the comments call scrambled. Load
// returns the plain text, while open and read return the bytes as stored.
TEST_F(FileManagerTest, StreamingReadsStoredBytesAndIsNotDisturbedByLookups) {
  const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyz-scrambled-in-the-archive";
  pack("resource.pff", {{"secret.txt", bytesOf(plain), true}, {"other.txt", bytesOf("other")}});
  box.write("loose.txt", "loose bytes");
  ASSERT_TRUE(files.mountStartupArchives(""));

  // Load gives the descrambled entry; open/read give it as stored.
  EXPECT_EQ(textOf(files.load("secret.txt")), plain);
  ASSERT_GE(files.open("secret.txt"), 0);
  std::string stored(plain.size(), '\0');
  // Asking for 10 bytes more than the entry holds returns only the entry's length, so the read
  // stops at the end of the entry.
  EXPECT_EQ(files.read(stored.data(), stored.size() + 10), static_cast<std::int64_t>(plain.size()));
  EXPECT_NE(stored, plain);
  EXPECT_EQ(files.read(stored.data(), 1), 0); // at the end of the entry

  // Lookups of other names replace the archive's last-found entry but not the
  // open file.
  EXPECT_EQ(files.seek(-6, kSeekEnd), 0);
  EXPECT_TRUE(files.exists("other.txt"));
  EXPECT_TRUE(files.load("other.txt"));
  char tail[6];
  EXPECT_EQ(files.read(tail, 6), 6);
  EXPECT_EQ(std::string(tail, 6), stored.substr(stored.size() - 6));
  EXPECT_EQ(files.tell(), static_cast<std::int64_t>(plain.size()));

  const auto n = static_cast<std::int64_t>(plain.size());
  // Each row seeks from the position the previous row left. A seek before the start, past the end
  // or with an unknown origin such as 7 returns -1 and leaves the position unchanged.
  struct Seek {
    std::int64_t offset;
    int origin;
    int result;
    std::int64_t position;
  } seeks[] = {
      {3, kSeekSet, 0, 3},  {4, kSeekCurrent, 0, 7},  {-1, kSeekSet, -1, 7}, {0, kSeekEnd, 0, n},
      {1, kSeekEnd, -1, n}, {-n, kSeekCurrent, 0, 0}, {5, 7, -1, 0},
  };
  for (const Seek& s : seeks) {
    EXPECT_EQ(files.seek(s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
    EXPECT_EQ(files.tell(), s.position);
  }

  // A loose file streams from disk.
  ASSERT_GE(files.open("LOOSE.TXT"), 0);
  char buffer[32] = {};
  EXPECT_EQ(files.seek(6, kSeekSet), 0);
  EXPECT_EQ(files.read(buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "bytes");
  files.close();
  EXPECT_FALSE(files.isOpen());
  // Once the file is closed, both read and seek report -1.
  EXPECT_EQ(files.read(buffer, 1), -1);
  EXPECT_EQ(files.seek(0, kSeekSet), -1);
  // Closing an entry leaves the archive mounted.
  EXPECT_TRUE(files.exists("secret.txt"));
}

TEST_F(FileManagerTest, LoadIntoReadsWholeFilesOrOnlyTellsTheSize) {
  pack("resource.pff", {{"entry.bin", bytesOf("entry bytes"), true}});
  box.write("disk.bin", "disk bytes");
  ASSERT_TRUE(files.mountStartupArchives(""));
  for (auto [name, content] :
       {std::pair{"entry.bin", "entry bytes"}, std::pair{"disk.bin", "disk bytes"}}) {
    const auto size = static_cast<std::int64_t>(std::strlen(content));
    // An empty span receives nothing, and the call returns the size needed, for an archive entry
    // and for a disk file alike.
    EXPECT_EQ(files.loadInto(name, {}), size) << name;
    std::vector<std::uint8_t> exact(static_cast<std::size_t>(size));
    EXPECT_EQ(files.loadInto(name, exact), size);
    EXPECT_EQ(std::string(exact.begin(), exact.end()), content);
    // A buffer too small is refused and left untouched.
    std::vector<std::uint8_t> small(static_cast<std::size_t>(size - 1), 0xEE);
    EXPECT_EQ(files.loadInto(name, small), -1);
    EXPECT_EQ(small, std::vector<std::uint8_t>(small.size(), 0xEE));
  }
  std::vector<std::uint8_t> any(4);
  EXPECT_EQ(files.loadInto("missing.bin", any), -1);
}

TEST_F(FileManagerTest, UnreadableLooseFileFallsBackToTheArchive) {
  // Root ignores file permissions, so this test could not see the loose file fail to open.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  pack("resource.pff", {{"locked.txt", bytesOf("archived")}});
  auto locked = box.write("locked.txt", "loose");
  // With no permissions the loose file cannot be read, and load falls back to the archive's copy
  // instead of failing.
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  ASSERT_TRUE(files.mountStartupArchives(""));
  EXPECT_EQ(textOf(files.load("locked.txt")), "archived");
}

TEST_F(FileManagerTest, ListingMergesDiskAndArchiveNamesOnceInLowerCase) {
  box.write("Desert.TRN", "");
  box.write("arctic.trn", "");
  box.write("notes.txt", "");
  pack("resource.pff", {{"DESERT.trn", {}}, {"jungle.trn", {}}, {"items.def", {}}});
  pack("kav.pff", {{"arctic.trn", {}}, {"beach.trn", {}}});
  ASSERT_TRUE(files.mountStartupArchives(""));

  // desert.trn is on disk and in resource.pff, and arctic.trn is on disk and in kav.pff; each
  // appears once, in lower case, and the pattern leaves notes.txt out.
  auto names = files.list("*.trn");
  ASSERT_TRUE(names);
  // Disk first in case-insensitive order, then each archive in table order.
  EXPECT_EQ(*names,
            (std::vector<std::string>{"arctic.trn", "desert.trn", "jungle.trn", "beach.trn"}));
  EXPECT_EQ(files.list("*.def"), (std::vector<std::string>{"items.def"}));
  // A pattern that matches nothing gives no list at all rather than an empty one.
  EXPECT_FALSE(files.list("*.mis"));
}

// Mounting "A.PFF" finds a.pff without regard to case; slot indexes 16 and -1 are out of range and
// are ignored.
TEST_F(FileManagerTest, SlotsKeepTheirCountAndIgnoreBadIndexes) {
  pack("a.pff", {{"a.txt", bytesOf("a")}});
  files.setSlot(5, FileManager::mount("A.PFF"));
  files.setSlot(5, FileManager::mount("a.pff")); // replaces, does not add
  files.setSlot(16, FileManager::mount("a.pff"));
  files.setSlot(-1, FileManager::mount("a.pff"));
  EXPECT_EQ(files.filledSlots(), 1);
  EXPECT_EQ(textOf(files.load("a.txt")), "a");
  // Clearing slot 5 with nullptr empties the table, and the archive's entries go with it.
  files.setSlot(5, nullptr);
  EXPECT_EQ(files.filledSlots(), 0);
  EXPECT_FALSE(files.exists("a.txt"));
}

TEST_F(FileManagerTest, ArchivesFirstConsultsTheDiskOnlyWithoutArchives) {
  box.write("both.txt", "disk");
  box.write("disk_only.txt", "disk");
  // With disk-first off, the disk is consulted only while no archive is mounted. Once one is
  // mounted, a name found only on disk is not found at all.
  files.setDiskFirst(false);
  EXPECT_EQ(textOf(files.load("both.txt")), "disk"); // nothing mounted yet
  pack("resource.pff", {{"both.txt", bytesOf("archive")}});
  files.setSlot(3, FileManager::mount("resource.pff"));
  EXPECT_EQ(textOf(files.load("both.txt")), "archive");
  EXPECT_FALSE(files.exists("disk_only.txt"));
}

// The free functions act on a program-wide FileManager rather than the fixture's, so the
// unmountAll at the end leaves that shared manager empty again.
TEST_F(FileManagerTest, FacadeWorksOverTheProgramFileManager) {
  pack("kav.pff", {{"kavtext.bin", bytesOf("table")}});
  ASSERT_TRUE(mountStartupArchives(""));
  EXPECT_TRUE(fileExists("KAVTEXT.BIN"));
  EXPECT_EQ(textOf(loadFile("kavtext.bin")), "table");
  unmountAll();
  EXPECT_FALSE(fileExists("kavtext.bin"));
}

} // namespace
} // namespace kav::gamedata
