/*
 * Tests edirList, which lists the entries matching a wildcard pattern and returns nothing when
 * none match. Every test gets a sandbox with a Maps folder holding three .trn files in mixed case,
 * a text file and a directory named sub.trn. Patterns take backslash or slash, and folder names
 * and extensions match regardless of case.
 */
#include <gtest/gtest.h>

#include "gamedata/edirlist.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

std::vector<std::string> namesOf(const std::optional<EDIRLIST>& list) {
  std::vector<std::string> names;
  if (list)
    for (const auto& e : list->entries) names.push_back(e.name);
  return names;
}

class EdirListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.enter();
    box.write("Maps/b.trn", "bb");
    box.write("Maps/A.trn", "a");
    box.write("Maps/c.TRN", "");
    box.write("Maps/readme.txt", "");
    // A directory with a matching name is listed along with the files.
    std::filesystem::create_directory(box / "Maps" / "sub.trn");
  }
  test::Sandbox box;
};

TEST_F(EdirListTest, SortsByBytesOrWithoutRegardToCase) {
  EXPECT_EQ(namesOf(edirList("maps\\*.trn", 0)),
            (std::vector<std::string>{"A.trn", "b.trn", "c.TRN", "sub.trn"}));
  // By bytes B.trn sorts before b.trn, and both sort before c.TRN.
  box.write("Maps/B.trn", "");
  EXPECT_EQ(namesOf(edirList("MAPS/*.trn", 0)),
            (std::vector<std::string>{"A.trn", "B.trn", "b.trn", "c.TRN", "sub.trn"}));
  // With kEdirSortNoCase, B.trn and b.trn compare equal, so either order is accepted.
  auto noCase = namesOf(edirList("maps\\*.trn", kEdirSortNoCase));
  ASSERT_EQ(noCase.size(), 5u);
  EXPECT_EQ(noCase[0], "A.trn");
  EXPECT_TRUE((noCase[1] == "B.trn" && noCase[2] == "b.trn") ||
              (noCase[1] == "b.trn" && noCase[2] == "B.trn"));
  EXPECT_EQ(noCase[3], "c.TRN");
}

TEST_F(EdirListTest, FlagsAddTheDirectoryAndKeepTheParent) {
  EXPECT_EQ(namesOf(edirList("maps\\?.trn", kEdirWithDirectory)),
            (std::vector<std::string>{"maps\\A.trn", "maps\\b.trn", "maps\\c.TRN"}));
  // Pattern "?" matches exactly one character, so sub.trn drops out here.
  EXPECT_EQ(namesOf(edirList("maps\\*", 0)).front(), "A.trn"); // "." and ".." left out
  EXPECT_EQ(namesOf(edirList("maps\\*", kEdirKeepParent)).front(), "..");
}

TEST_F(EdirListTest, EntriesCarrySizeAttributesAndTimes) {
  auto list = edirList("maps\\*.*", 0);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 5u);
  // Index 1 is b.trn because the byte sort gives A, b, c, readme, sub; index 4 is the directory.
  const EDIRLIST_ENTRY& b = list->entries[1];
  EXPECT_EQ(b.name, "b.trn");
  EXPECT_EQ(b.size, 2u);
  EXPECT_EQ(b.attributes, kEdirNormal);
  EXPECT_GE(b.written.year, 2024);
  EXPECT_GE(b.written.month, 1);
  EXPECT_LE(b.written.month, 12);
  EXPECT_EQ(list->entries[4].attributes & kEdirDirectory, kEdirDirectory);
}

TEST_F(EdirListTest, NothingMatchingGivesNothing) {
  EXPECT_FALSE(edirList("maps\\*.mis", 0));
  EXPECT_FALSE(edirList("nowhere\\*.trn", 0));
  // A pattern that ends in a separator matches nothing.
  EXPECT_FALSE(edirList("maps\\", 0));
}

} // namespace
} // namespace kav::gamedata
