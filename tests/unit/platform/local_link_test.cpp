#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/local_link.h"
#include "support/sandbox.h"
#include "support/scoped_env.h"

namespace kav::platform {
namespace {

namespace fs = std::filesystem;

int modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return static_cast<int>(st.st_mode & 07777);
}

// A client that does only what a test tells it: connect, send raw bytes,
// read what comes back.
class RawClient {
 public:
  explicit RawClient(const fs::path& path) {
    m_fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(); }
  void close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  void send(std::string_view bytes) {
    ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // One message, or nothing within `ms`.
  std::optional<std::string> receive(int ms) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return std::nullopt;
    char buffer[kLinkReplyMax];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
  }
  // What recv gives once something happens on the socket (a message's
  // length, 0 or -1 when the other side went), nothing within `ms`.
  std::optional<ssize_t> receiveRaw(int ms) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return std::nullopt;
    char buffer[kLinkReplyMax];
    return ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
  }
  bool connected = false;

 private:
  int m_fd = -1;
};

// Polls the server (as the editor's timer would) until a message comes.
std::optional<std::string> receiveWithin(LinkServer& server, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (auto message = server.receive()) return message;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

TEST(LinkPath, FromTheEnvironment) {
  struct Case {
    std::string own, runtime, path;
  };
  const std::string tmp = "/tmp/kav-" + std::to_string(::geteuid()) + "/Kavpro-link";
  const Case cases[] = {
      {"/x/own.sock", "/run/user/7", "/x/own.sock"},
      {"", "/run/user/7", "/run/user/7/Kavpro-link"},
      {"", "", tmp},
  };
  for (const Case& c : cases) {
    test::ScopedEnv env;
    env.set("KAV_AILINK_PATH", c.own);
    env.set("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(linkPath(), c.path);
  }
}

TEST(LinkServer, ARequestAndItsReplyOverAPrivateSocket) {
  test::Sandbox sandbox;
  const fs::path path = sandbox / "own" / "link";
  LinkServer server;
  ASSERT_EQ(server.open(path.string()).status, LinkOpenStatus::Ok);
  // The missing directory is made private; the socket is the user's alone.
  EXPECT_EQ(modeOf(sandbox / "own"), 0700);
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_TRUE(fs::is_socket(path));

  LinkRequestResult result;
  std::atomic<bool> done{false};
  std::thread client([&] {
    result = linkRequest(path.string(), "@5 ping", 20000);
    done = true;
  });
  const auto request = receiveWithin(server, 20000);
  ASSERT_TRUE(request);
  EXPECT_EQ(*request, "@5 ping");
  EXPECT_TRUE(server.reply("ok 1 0 0 0"));
  client.join();
  EXPECT_EQ(result.status, LinkRequestStatus::Ok) << result.detail;
  EXPECT_EQ(result.reply, "ok 1 0 0 0");

  server.close();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(linkRequest(path.string(), "ping", 1000).status, LinkRequestStatus::NoEditor);
}

TEST(LinkServer, OneMessageAtATimeAndTheRestOfALongOneIsDropped) {
  test::Sandbox sandbox;
  const fs::path path = sandbox / "link";
  LinkServer server;
  ASSERT_EQ(server.open(path.string()).status, LinkOpenStatus::Ok);
  RawClient client(path);
  ASSERT_TRUE(client.connected);
  // The tail of the long request looks like a request of its own: it must
  // never be read as one.
  client.send(std::string(600, ' ') + "@1 delete 12");
  client.send("ping");
  client.send("");
  client.send("@1 undo");
  const auto first = receiveWithin(server, 20000);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, std::string(kLinkRequestMax, ' '));
  EXPECT_EQ(server.receive(), "ping");
  // The empty message is read and ends the step without a request; the
  // client stays connected.
  EXPECT_EQ(server.receive(), std::nullopt);
  EXPECT_TRUE(server.clientConnected());
  EXPECT_EQ(server.receive(), "@1 undo");
  EXPECT_EQ(server.receive(), std::nullopt);
}

TEST(LinkServer, ASilentClientNeverHoldsUpTheEditorAndTheNextComesAfterIt) {
  test::Sandbox sandbox;
  const fs::path path = sandbox / "link";
  LinkServer server;
  ASSERT_EQ(server.open(path.string()).status, LinkOpenStatus::Ok);
  RawClient silent(path);
  RawClient next(path);
  ASSERT_TRUE(silent.connected && next.connected);
  next.send("ping");
  // The silent client holds the link: each step returns at once with nothing.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(server.receive(), std::nullopt);
  EXPECT_TRUE(server.clientConnected());
  EXPECT_EQ(next.receive(0), std::nullopt);
  // Once it goes, the next client is served.
  silent.close();
  const auto request = receiveWithin(server, 20000);
  ASSERT_TRUE(request);
  EXPECT_EQ(*request, "ping");
  EXPECT_TRUE(server.reply("ok"));
  EXPECT_EQ(next.receive(20000), "ok");
}

TEST(LinkServer, OneOwnerStaleSocketsAreReplacedOtherFilesKept) {
  test::Sandbox sandbox;
  const fs::path path = sandbox / "link";
  {
    LinkServer first, second;
    ASSERT_EQ(first.open(path.string()).status, LinkOpenStatus::Ok);
    EXPECT_EQ(second.open(path.string()).status, LinkOpenStatus::InUse);
    EXPECT_TRUE(first.isOpen());
    EXPECT_FALSE(second.isOpen());
    first.close();
    EXPECT_EQ(second.open(path.string()).status, LinkOpenStatus::Ok);
  }
  // A socket file left by an editor that died: nobody listens on it.
  {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::is_socket(path));
    LinkServer server;
    ASSERT_EQ(server.open(path.string()).status, LinkOpenStatus::Ok);
    RawClient client(path);
    EXPECT_TRUE(client.connected);
  }
  // Anything else at the path is never removed.
  fs::remove(path);
  test::writeFile(path, "keep me");
  LinkServer server;
  LinkOpenResult opened = server.open(path.string());
  EXPECT_EQ(opened.status, LinkOpenStatus::Failed);
  EXPECT_NE(opened.detail.find(path.string()), std::string::npos) << opened.detail;
  EXPECT_EQ(test::readFile(path), "keep me");
  fs::remove(path);
  fs::create_symlink(sandbox / "elsewhere", path);
  EXPECT_EQ(server.open(path.string()).status, LinkOpenStatus::Failed);
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(server.open((sandbox / std::string(120, 'n')).string()).status,
            LinkOpenStatus::Failed);
  EXPECT_EQ(server.open((sandbox / "no" / "such" / "link").string()).status,
            LinkOpenStatus::Failed);
}

TEST(LinkServer, ClosingLeavesAFileThatReplacedTheSocket) {
  test::Sandbox sandbox;
  const fs::path path = sandbox / "link";
  LinkServer server;
  ASSERT_EQ(server.open(path.string()).status, LinkOpenStatus::Ok);
  fs::remove(path);
  test::writeFile(path, "someone else's");
  server.close();
  EXPECT_EQ(test::readFile(path), "someone else's");
}

// Only the user who runs the editor may drive it: a peer of another user is
// disconnected before anything it sent is read, even where the socket's mode
// would let it in.
TEST(LinkServer, APeerOfAnotherUserIsRefusedUnread) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  test::Sandbox sandbox;
  fs::permissions(sandbox.path(), fs::perms::all, fs::perm_options::replace);
  const fs::path path = sandbox / "link";
  LinkServer server;
  ASSERT_EQ(server.open(path.string()).status, LinkOpenStatus::Ok);
  fs::permissions(path, fs::perms::all, fs::perm_options::replace);

  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    RawClient client(path);
    if (!client.connected) ::_exit(11);
    client.send("@1 undo");
    // The link closes without a word (an end, or a reset: the request was
    // never read).
    const auto answer = client.receiveRaw(60000);
    ::_exit(!answer ? 13 : *answer <= 0 ? 0 : 12);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 30000 && !ended; ++i) {
    EXPECT_EQ(server.receive(), std::nullopt);
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(server.refusedPeers(), 1);
  EXPECT_FALSE(server.clientConnected());
}

} // namespace
} // namespace kav::platform
