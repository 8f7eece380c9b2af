// Writing files the way the editor saves them, on the real file system: a
// read-only target is refused, a replaced file keeps its mode, a link stays a
// link, and a target that can only be written in place is written in place.
// Cases that need a user without root's rights run in a child process as
// "nobody"; as root, permission bits alone do not stop a write.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/files.h"
#include "support/sandbox.h"

namespace kav::platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::span<const std::uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

bool write(const fs::path& path, std::string_view text, std::string* error = nullptr) {
  return writeFileAtomic(path.string(), bytesOf(text), error);
}

unsigned modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

int entriesIn(const fs::path& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Runs `body` as an ordinary user: in a child process that has dropped root's
// rights when this process has them, or right here otherwise. Its result is
// what `body` returned (a nonzero code names the check that failed).
int asOrdinaryUser(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// A folder the ordinary user owns (when the test runs as root it gives the
// folder away to "nobody").
fs::path userFolder(const test::Sandbox& sandbox, const std::string& name) {
  const fs::path dir = sandbox / name;
  fs::create_directories(dir);
  fs::permissions(sandbox.path(), fs::perms::owner_all | fs::perms::others_exec |
                                      fs::perms::group_exec);
  if (::geteuid() == 0) {
    EXPECT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  }
  return dir;
}

TEST(AtomicFile, ReplacesAFileAndKeepsItsMode) {
  test::Sandbox sandbox;
  for (unsigned mode : {0600u, 0640u, 0755u}) {
    const fs::path target = sandbox / "kept.txt";
    test::writeFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(write(target, "new contents"));
    EXPECT_EQ(test::readFile(target), "new contents");
    EXPECT_EQ(modeOf(target), mode);
  }
  EXPECT_EQ(entriesIn(sandbox.path()), 1); // no temporary file left
}

// A file marked read-only is refused even where the folder may be written (a
// rename over it would succeed); the file and the folder stay as they were.
TEST(AtomicFile, RefusesAReadOnlyFile) {
  test::Sandbox sandbox;
  const fs::path target = sandbox / "locked.mis";
  test::writeFile(target, "precious");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  std::string why;
  EXPECT_FALSE(write(target, "overwritten", &why));
  EXPECT_NE(why.find("read-only"), std::string::npos) << why;
  EXPECT_EQ(test::readFile(target), "precious");
  EXPECT_EQ(modeOf(target), 0444u);
  EXPECT_EQ(entriesIn(sandbox.path()), 1);

  AtomicFile file; // the streaming form refuses it as well
  EXPECT_FALSE(file.open(target.string(), &why));
  EXPECT_FALSE(file.isOpen());
}

// A file the user may not write, in a folder the user owns: the folder would
// allow the rename, the file says no.
TEST(AtomicFile, RefusesAFileTheUserMayNotWriteInTheirOwnFolder) {
  test::Sandbox sandbox;
  const fs::path dir = userFolder(sandbox, "mine");
  const fs::path target = dir / "theirs.mis";
  test::writeFile(target, "someone else's");
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(target.c_str(), 0, 0), 0); // root's file in nobody's folder
  } else {
    GTEST_SKIP() << "needs a file owned by another user, which only root can make";
  }
  const int result = asOrdinaryUser([&] {
    std::string why;
    if (write(target, "replaced", &why)) return 1;
    if (why.find("read-only") == std::string::npos) return 2;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(test::readFile(target), "someone else's");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u); // still the same file
  EXPECT_EQ(entriesIn(dir), 1);
}

TEST(AtomicFile, WritesThroughALinkAndKeepsTheLink) {
  test::Sandbox sandbox;
  const struct {
    const char* what;
    std::string linkText; // what the link holds
    fs::path written;     // the file that must get the bytes
    bool existed;
  } cases[] = {
      {"absolute link", (sandbox / "real" / "a.mis").string(), sandbox / "real" / "a.mis", true},
      {"relative link", "real/b.mis", sandbox / "real" / "b.mis", true},
      {"link to a file not there yet", "real/c.mis", sandbox / "real" / "c.mis", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.existed) test::writeFile(c.written, "before");
    fs::create_directories(sandbox / "real");
    const fs::path link = sandbox / ("link-" + c.written.filename().string());
    fs::create_symlink(c.linkText, link);
    ASSERT_TRUE(write(link, "after"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.linkText);
    EXPECT_EQ(test::readFile(c.written), "after");
  }
  // A link to a link: the file at the end of the chain.
  fs::create_symlink("link-a.mis", sandbox / "second");
  ASSERT_TRUE(write(sandbox / "second", "chained"));
  EXPECT_TRUE(fs::is_symlink(sandbox / "second"));
  EXPECT_EQ(test::readFile(sandbox / "real" / "a.mis"), "chained");
  // A loop of links is refused.
  fs::create_symlink("loop2", sandbox / "loop1");
  fs::create_symlink("loop1", sandbox / "loop2");
  std::string why;
  EXPECT_FALSE(write(sandbox / "loop1", "x", &why));
  EXPECT_FALSE(why.empty());
}

// When no file can be made beside the target, the target is written in place:
// nothing changes before the commit, and a discarded write leaves it alone.
TEST(AtomicFile, WritesInPlaceWhenNothingCanBeMadeBesideTheTarget) {
  test::Sandbox sandbox;
  // A name so long that the temporary name does not fit (any user, root too).
  const fs::path longName = sandbox / (std::string(250, 'n') + ".til");
  test::writeFile(longName, "old tiles");
  ASSERT_EQ(::chmod(longName.c_str(), 0640), 0);
  {
    AtomicFile file;
    ASSERT_TRUE(file.open(longName.string()));
    EXPECT_TRUE(file.inPlace());
    file.write(bytesOf("discarded"));
    file.discard();
  }
  EXPECT_EQ(test::readFile(longName), "old tiles");
  ASSERT_TRUE(write(longName, "new"));
  EXPECT_EQ(test::readFile(longName), "new");
  EXPECT_EQ(modeOf(longName), 0640u);
  // A new file of such a name is created in place; given up, it goes again.
  const fs::path fresh = sandbox / (std::string(251, 'f') + ".til");
  {
    AtomicFile file;
    ASSERT_TRUE(file.open(fresh.string()));
    file.write(bytesOf("x"));
  }
  EXPECT_FALSE(fs::exists(fresh));
  ASSERT_TRUE(write(fresh, "created"));
  EXPECT_EQ(test::readFile(fresh), "created");

  // A folder the user may not write into, holding a file the user may write.
  const fs::path dir = userFolder(sandbox, "closed");
  const fs::path target = dir / "open.mis";
  test::writeFile(target, "old");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  const int result = asOrdinaryUser([&] {
    std::string why;
    if (!write(target, "written in place", &why)) return 1;
    if (write(dir / "new.mis", "x", &why)) return 2; // nothing can be created there
    return 0;
  });
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(test::readFile(target), "written in place");
  EXPECT_EQ(modeOf(target), 0644u);
  EXPECT_EQ(entriesIn(dir), 1);
}

} // namespace
} // namespace kav::platform
