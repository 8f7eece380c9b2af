// kavtool render3d: the options, and the same pixels as the editor's 3D view
// for the same mission, selection and camera.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run_tool.h"
#include "shell/application.h"
#include "shell/view3d_shell.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/golden_image.h"
#include "support/sandbox.h"
#include "tools/sample_game.h"
#include "view3d/renderer3d.h"

namespace kav::tool {
namespace {

namespace fs = std::filesystem;

// render() builds the argument list: -C with the sample game, render3d, the small sample mission,
// -o into the sandbox, then the test's own options.
class Render3DCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(game / "missions")) << "build the sample game first";
  }
  Result render(std::vector<std::string> more) {
    std::vector<std::string> args = {"-C", game.string(), "render3d", tools::kSmallSampleMission,
                                     "-o", out.string()};
    args.insert(args.end(), more.begin(), more.end());
    return runTool(args);
  }

  const fs::path game = test::sampleGameDir();
  test::Sandbox box;
  const fs::path out = box / "view.png";
};

TEST_F(Render3DCommand, RefusesWhatItCannotDraw) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } const cases[] = {
      {{"--size", "0x100"}, "--size"},     {{"--size", "64"}, "--size"},
      {{"--heading", "north"}, "--heading"}, {{"--pitch", "91"}, "--pitch"},
      {{"--zoom", "15"}, "--zoom"},        {{"--zoom", "65537"}, "--zoom"},
      {{"--cut", "nan"}, "--cut"},         {{"--select", "1,,2"}, "--select"},
      {{"--select", "999999"}, "SSN 999999"}, {{"--focus", "x"}, "--focus"},
      {{"--focus", "999999"}, "SSN 999999"}, {{"--shiny"}, "unknown option"},
  };
  // Each rejected option must exit 1, name the option or the SSN in stderr, and write no picture.
  for (const Case& c : cases) {
    const Result r = render(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out)) << c.args[0];
  }
}

// The editor on the sample game: the 3D view opened over the same selection
// with the same camera gives the same picture as kavtool.
TEST_F(Render3DCommand, GivesTheEditorsPixels) {
  // The editor gets its own directory, with links to the game's three archives and a copy of the
  // mission, so it loads the same data the tool reads through -C.
  test::Sandbox editorDir;
  for (const char* archive : {"language.pff", "resource.pff", "kav.pff"})
    fs::create_symlink(game / archive, editorDir / archive);
  fs::create_directory(editorDir / "missions");
  fs::copy_file(game / tools::kSmallSampleMission, editorDir / tools::kSmallSampleMission);
  editorDir.enter();
  test::FakePlatform fake;
  test::FakeHost host;
  shell::Application app;
  ASSERT_TRUE(app.startup("kav.exe /mission missions/sample_small", host));
  ASSERT_GT(app.document().itemCount(), 0);
  view3d::View3D& view = app.view3D()->view();
  // 320 × 200 matches the --size passed to the tool below.
  view.resize(320, 200);

  struct View {
    const char* what;
    std::vector<int> ssns;
    int heading, pitch, zoom;
    bool solid;
  } const views[] = {
      {"the BTR and the technical, solid", {19, 20}, 150, 30, 4096, true},
      {"a house in wireframe", {23}, 200, 45, 2048, false},
      {"everything from far", {}, 180, 20, 64, false},
  };
  // Each view sets the same selection and camera on the editor and on the tool; the SSNs join into
  // the comma list that --select expects.
  for (const View& v : views) {
    app.currentPage().selection.clear();
    std::string ssns;
    for (int ssn : v.ssns) {
      app.currentPage().selection.push_back(app.document().findItemById(ssn));
      ssns += (ssns.empty() ? "" : ",") + std::to_string(ssn);
    }
    view.settings().camera = view3d::Camera3D{v.heading, v.pitch, v.zoom, 0, 0, 0};
    view.settings().solid.on = v.solid;
    ASSERT_TRUE(view.open());
    // The pixels are taken while the view is open, with a row stride of 320.
    const test::Picture editor = test::pictureOf(view.pixels(), 320, 200, 320);
    view.close();

    std::vector<std::string> args = {"--size", "320x200", "--heading", std::to_string(v.heading),
                                     "--pitch", std::to_string(v.pitch), "--zoom",
                                     std::to_string(v.zoom)};
    if (!ssns.empty()) args.insert(args.end(), {"--select", ssns});
    if (v.solid) args.push_back("--solid");
    const Result r = render(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto tool = test::readPng(out);
    ASSERT_TRUE(tool);
    EXPECT_EQ(*tool, editor) << v.what;
    // The models are there: many pixels of the item colours.
    const auto coloured = std::count_if(tool->pixels.begin(), tool->pixels.end(), [](std::uint32_t p) {
      // Greys and yellows, not the ground's olive.
      return p != 0 && p != view3d::kGroundSlopeColour && (p >> 16) == ((p >> 8) & 0xFF);
    });
    EXPECT_GT(coloured, 50) << v.what;
  }
}

} // namespace
} // namespace kav::tool
