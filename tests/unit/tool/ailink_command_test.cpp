/*
 * Tests kavtool's ailink command against a LinkServer opened on a sandbox path that plays the
 * editor's side. askThrough runs the tool on a client thread while the test thread polls the
 * server, stores each request and answers with the given reply. The test checks the clock-stamp
 * prefix, --no-stamp, the exit code that follows from the reply, and the errors when no editor
 * listens or the arguments are wrong.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/local_link.h"
#include "run_tool.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

// kavtool's side of one request against a stand-in editor that answers with
// `reply` and keeps what it was sent.
Result askThrough(platform::LinkServer& server, const std::vector<std::string>& args,
                  const std::string& reply, std::string& received) {
  Result result;
  std::atomic<bool> done{false};
  // The tool blocks waiting for its reply, so it runs on its own thread while this thread serves
  // the link.
  std::thread client([&] {
    result = runTool(args);
    done = true;
  });
  // Polls every 2 ms until the client has finished; receive gives nothing when no request waits.
  while (!done) {
    if (auto request = server.receive()) {
      received = *request;
      server.reply(reply);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Joining before returning makes `result`, written by the client thread, safe to read.
  client.join();
  return result;
}

TEST(AiLinkCommand, StampsSendsAndPrintsTheReply) {
  test::Sandbox sandbox;
  const std::string path = (sandbox / "link").string();
  platform::LinkServer server;
  ASSERT_EQ(server.open(path).status, platform::LinkOpenStatus::Ok);
  std::string received;

  const std::uint32_t before = platform::linkClockMs();
  Result r = askThrough(server, {"ailink", "--path", path, "move", "12", "-5", "0", "65536"}, "ok",
                        received);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "ok\n");
  // "@MS move 12 -5 0 65536" with MS from the link clock.
  ASSERT_EQ(received.front(), '@');
  const auto blank = received.find(' ');
  // The stamp is the decimal text between '@' and the first blank.
  const auto stamp = static_cast<std::uint32_t>(std::stoul(received.substr(1, blank - 1)));
  // The unsigned difference stays right even if the 32-bit millisecond clock wraps between the two
  // reads.
  EXPECT_LE(static_cast<std::uint32_t>(stamp - before), 60000u);
  EXPECT_EQ(received.substr(blank + 1), "move 12 -5 0 65536");

  r = askThrough(server, {"ailink", "--no-stamp", "--path", path, "ping"}, "err busy", received);
  EXPECT_EQ(received, "ping");
  EXPECT_EQ(r.out, "err busy\n");
  // A reply starting "err" is still printed, but the exit code is 2.
  EXPECT_EQ(r.code, 2);

  server.close();
  // With the server closed, the request finds no editor and the command exits 1.
  r = runTool({"ailink", "--path", path, "ping", "--timeout", "2000"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no editor"), std::string::npos) << r.err;
  // A missing request and a non-numeric timeout are usage errors with exit code 1.
  EXPECT_EQ(runTool({"ailink", "--path", path}).code, 1);
  EXPECT_EQ(runTool({"ailink", "ping", "--timeout", "soon"}).code, 1);
}

} // namespace
} // namespace kav::tool
