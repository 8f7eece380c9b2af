/*
 * Tests the hardware log and the graphics device inside a sandbox directory that each test enters.
 * hardwareLog appends text to ghw.txt, which carries one header per run and only CR LF line ends.
 * resetHardwareLogForTests starts a new run, so the next write truncates the file.
 * GraphicsDevice::initialise returns 0, returns -0x8000 on a second call before release, and logs
 * that error once.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/sandbox.h"
#include "view3d/graphics_device.h"

namespace kav::view3d {
namespace {

// Restarts the search one character past each match, so overlapping hits count: "aaa" holds "aa"
// twice.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HardwareLog, OneHeaderPerRunAndANewRunTruncates) {
  test::Sandbox box;
  box.enter();
  resetHardwareLogForTests();
  hardwareLog("first line\n");
  hardwareLog("second line\n");
  std::string log = test::readFile(box / "ghw.txt");
  EXPECT_EQ(count(log, "GHW.TXT - LOG FILE - "), 1);
  EXPECT_NE(log.find("OS:        OS_Other\r\n"), std::string::npos);
  EXPECT_NE(log.find("CPU class: "), std::string::npos);
  EXPECT_NE(log.find("first line\r\nsecond line\r\n"), std::string::npos);
  // Like every text file the editor writes: CR LF line ends only.
  EXPECT_EQ(count(log, "\n"), count(log, "\r\n"));
  EXPECT_EQ(count(log, "\r"), count(log, "\r\n"));

  resetHardwareLogForTests(); // a new run
  hardwareLog("<BREAK>");
  log = test::readFile(box / "ghw.txt");
  EXPECT_EQ(log.find("first line"), std::string::npos);
  // The text logged for "<BREAK>" ends in a rule of 64 dashes plus CR LF (66 bytes), not in the
  // word itself.
  EXPECT_EQ(log.substr(log.size() - 66), std::string(64, '-') + "\r\n");
  EXPECT_EQ(count(log, "\n"), count(log, "\r\n"));
}

TEST(GraphicsDevice, InitialisingTwiceFailsAndLogsOnce) {
  test::Sandbox box;
  box.enter();
  resetHardwareLogForTests();
  GraphicsDevice device;
  EXPECT_EQ(device.initialise(), 0);
  EXPECT_EQ(device.initialise(), -0x8000);
  std::string log = test::readFile(box / "ghw.txt");
  EXPECT_EQ(count(log, "Error: GKit has already been initted\r\n"), 1);
  device.release();
  EXPECT_EQ(device.initialise(), 0);
}

} // namespace
} // namespace kav::view3d
