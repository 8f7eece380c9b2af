// The AI Link of the real editor: the editor is started offscreen on a copy of
// the sample game with /AILINK and driven through its socket, as an outside
// tool would. Every wait polls with a generous deadline (a sanitizer build on
// a loaded machine starts slowly).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mission/mis_format.h"
#include "platform/local_link.h"
#include "support/sandbox.h"

extern char** environ;

namespace kav::qt {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartDeadline = std::chrono::seconds(240);
constexpr auto kDeadline = std::chrono::seconds(60);

// One editor process; killed when the test is done with it.
class Editor {
 public:
  Editor(const fs::path& folder, const std::vector<std::string>& args,
         const std::map<std::string, std::string>& env, const fs::path& errorFile) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      const auto eq = entry.find('=');
      if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env) all[k] = v;
    std::vector<std::string> envText;
    for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
    std::vector<std::string> argText{KAV_EDITOR_BINARY};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) ::dup2(err, 2);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
  }
  ~Editor() {
    if (m_pid > 0 && running()) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  pid_t pid() const { return m_pid; }
  bool running() {
    int status = 0;
    return m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == 0;
  }

 private:
  pid_t m_pid = -1;
};

class AiLinkEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path sample = test::sampleGameDir();
    ASSERT_TRUE(fs::exists(sample / "missions" / "sample_small.mis"));
    fs::create_directories(game / "missions");
    for (const auto& e : fs::directory_iterator(sample))
      if (e.path().extension() == ".pff") fs::create_symlink(e.path(), game / e.path().filename());
    fs::copy_file(sample / "missions" / "sample_small.mis", mission());
    env = {{"KAV_AILINK_PATH", socket().string()},
           {"QT_QPA_PLATFORM", "offscreen"},
           {"XDG_CONFIG_HOME", (sandbox / "config").string()}};
  }

  fs::path mission() const { return game / "missions" / "sample_small.mis"; }
  fs::path socket() const { return sandbox / "link"; }

  // One request with a stamp `ageMs` behind this machine's link clock (none
  // when unset); the reply, or "(...)" when none came.
  std::string ask(const std::string& request, std::optional<int> ageMs = 0) {
    std::string text = request;
    if (ageMs)
      text = "@" + std::to_string(static_cast<std::uint32_t>(platform::linkClockMs() - *ageMs)) +
             " " + request;
    const platform::LinkRequestResult r = platform::linkRequest(socket().string(), text, 30000);
    return r.status == platform::LinkRequestStatus::Ok ? r.reply : "(" + r.detail + ")";
  }

  // Asks until the reply satisfies `done` or the deadline passes; the last reply.
  std::string askUntil(const std::string& request, const std::function<bool(const std::string&)>& done,
                       Clock::duration deadline = kDeadline, std::optional<int> ageMs = 0) {
    const auto end = Clock::now() + deadline;
    std::string reply;
    do {
      reply = ask(request, ageMs);
      if (done(reply)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    return reply;
  }

  static bool startsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
  }

  std::unique_ptr<mission::MissionDocument> readMission() {
    auto doc = std::make_unique<mission::MissionDocument>();
    EXPECT_TRUE(mission::parseMission(*doc, test::readFile(mission()), mission::PageRole::Other,
                                      nullptr));
    return doc;
  }

  test::Sandbox sandbox;
  fs::path game = sandbox / "game";
  std::map<std::string, std::string> env;
};

TEST_F(AiLinkEditorTest, AnOutsideToolDrivesTheEditor) {
  // The first person or vehicle of the mission.
  auto before = readMission();
  int index = 0;
  while (index < before->itemCount() && before->items[static_cast<std::size_t>(index)].isUtility())
    ++index;
  ASSERT_LT(index, before->itemCount());
  const std::string ssn = std::to_string(before->items[static_cast<std::size_t>(index)].id);

  Editor editor(game, {"/AILINK", "/mission", "missions/sample_small"}, env, sandbox / "err1.txt");
  // ping needs no stamp.
  const std::string pong =
      askUntil("ping", [](const std::string& r) { return startsWith(r, "ok "); }, kStartDeadline,
               std::nullopt);
  ASSERT_EQ(pong, "ok " + std::to_string(editor.pid()) + " 0 " +
                      std::to_string(before->itemCount()) + " 0");
  EXPECT_EQ(fs::status(socket()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // The stamp: missing, old, ahead of the editor's clock, fresh.
  EXPECT_EQ(ask("select " + ssn, std::nullopt), "err stale");
  EXPECT_EQ(ask("select " + ssn, 3500), "err stale");
  EXPECT_EQ(ask("select " + ssn, -1000), "err stale");
  EXPECT_EQ(ask("select " + ssn, 2000), "ok");
  // CR LF after a request changes nothing.
  EXPECT_EQ(ask("select " + ssn + "\r\n"), "ok");
  EXPECT_EQ(ask("move " + ssn + " 655360 655360"), "err bad args");
  EXPECT_EQ(ask("move " + ssn + " 655360 -655360 0"), "ok");
  EXPECT_EQ(ask("turn " + ssn + " 10"), "ok");
  EXPECT_EQ(ask("turn " + ssn + " -90"), "ok");
  EXPECT_EQ(ask("frobnicate"), "err unknown command");

  // `save` is run after its reply: the page is saved and no longer modified.
  EXPECT_TRUE(startsWith(ask("ping", std::nullopt), "ok "));
  EXPECT_EQ(ask("save"), "ok posted");
  EXPECT_TRUE(
      askUntil("ping", [](const std::string& r) { return r.size() > 2 && r.back() == '0'; }, kDeadline,
               std::nullopt)
          .ends_with(" 0"));
  auto after = readMission();
  const int moved = after->findItemById(std::stoi(ssn));
  ASSERT_GE(moved, 0);
  EXPECT_EQ(after->items[static_cast<std::size_t>(moved)].facing[0], 270); // 10 turned by 260
  EXPECT_EQ(after->items[static_cast<std::size_t>(moved)].position[0], 655360);
  EXPECT_EQ(after->items[static_cast<std::size_t>(moved)].position[1], -655360);

  // Save and Export ends with the Export Log, a modal window: the editor is
  // busy for everything but ping and closelog until it is closed.
  EXPECT_EQ(ask("saveexport"), "ok posted");
  EXPECT_EQ(askUntil("select " + ssn, [](const std::string& r) { return r == "err busy"; }), "err busy");
  EXPECT_TRUE(fs::exists(game / "missions" / "sample_small.bms"));
  EXPECT_EQ(ask("select " + ssn), "err busy");
  EXPECT_TRUE(startsWith(ask("ping", std::nullopt), "ok "));
  EXPECT_EQ(ask("closelog"), "ok");
  EXPECT_EQ(askUntil("undo", [](const std::string& r) { return r != "err busy"; }), "ok posted");
  EXPECT_EQ(ask("closelog"), "err no log box");

  // A second editor cannot take the link; the first keeps serving.
  const fs::path secondErrors = sandbox / "err2.txt";
  Editor second(game, {"/AILINK"}, env, secondErrors);
  const auto end = Clock::now() + kStartDeadline;
  bool told = false;
  while (!told && Clock::now() < end && second.running()) {
    told = test::readFile(secondErrors).find("AI Link is already on in another copy of Kav.") !=
           std::string::npos;
    if (!told) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(told);
  EXPECT_TRUE(second.running());
  EXPECT_TRUE(startsWith(ask("ping", std::nullopt), "ok " + std::to_string(editor.pid()) + " "));
  EXPECT_TRUE(editor.running());
}

} // namespace
} // namespace kav::qt
