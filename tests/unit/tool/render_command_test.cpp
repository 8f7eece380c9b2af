// kavtool render: the options, the picture's size and centre, and the same
// pixels as the editor's map buffer for the same mission and view.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "mapview/render_target.h"
#include "mission/mis_format.h"
#include "mapview/view_flags.h"
#include "run_tool.h"
#include "shell/application.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/golden_image.h"
#include "support/sandbox.h"
#include "tools/sample_game.h"

namespace kav::tool {
namespace {

namespace fs = std::filesystem;

// render() prefixes -C with the sample game, render, the small sample mission and -o into the
// sandbox, then adds the test's options.
class RenderCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(game / "missions")) << "build the sample game first";
  }
  Result render(std::vector<std::string> more) {
    std::vector<std::string> args = {"-C",     game.string(), "render", tools::kSmallSampleMission,
                                     "-o",     out.string()};
    args.insert(args.end(), more.begin(), more.end());
    return runTool(args);
  }

  const fs::path game = test::sampleGameDir();
  test::Sandbox box;
  const fs::path out = box / "map.png";
};

TEST_F(RenderCommand, RefusesWhatItCannotDraw) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } const cases[] = {
      {{"--size", "0x100"}, "--size"},
      {{"--size", "640"}, "--size"},
      {{"--size", "20000x10"}, "--size"},
      {{"--center", "12"}, "--center"},
      {{"--center", "1.5,2"}, "--center"},
      {{"--zoom", "0"}, "--zoom"},
      {{"--zoom", "1001"}, "--zoom"},
      {{"--zoom", "nan"}, "--zoom"},
      {{"--mode", "relief"}, "--mode"},
      {{"--flags", "0xZZ"}, "--flags"},
      {{"--by", "colour"}, "--by"},
      {{"--select", "1,,2"}, "--select"},
      {{"--select", "999999"}, "SSN 999999"},
      {{"--frobnicate"}, "unknown option"},
  };
  // A refused option must exit 1, name itself in stderr, and leave no picture.
  for (const Case& c : cases) {
    const Result r = render(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out)) << c.args[0];
  }
  // An unreadable mission also fails before any picture is written.
  const Result missing = runTool({"-C", game.string(), "render", "nowhere.mis", "-o", out.string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(RenderCommand, PictureHasTheAskedSizeWithTheCameraAtItsCentre) {
  // Odd sizes included: the centre pixel is (W/2, H/2). At the start zoom the
  // green boundary square lies 262 pixels either side of it.
  for (const auto& [w, h] : {std::pair{601, 533}, {640, 540}}) {
    const Result r = render({"--size", std::to_string(w) + "x" + std::to_string(h), "--center",
                             "0,0", "--zoom", "0.001", "--flags", "0"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto p = test::readPng(out);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->width, w);
    ASSERT_EQ(p->height, h);
    EXPECT_EQ(p->at(w / 2 - 262, h / 2), 0x00FF00u);
    EXPECT_EQ(p->at(w / 2 + 262, h / 2), 0x00FF00u);
    EXPECT_EQ(p->at(w / 2, h / 2 - 262), 0x00FF00u);
    EXPECT_EQ(p->at(w / 2, h / 2 + 262), 0x00FF00u);
  }
  // Without --size: 1280 × 720.
  ASSERT_EQ(render({}).code, 0);
  const auto p = test::readPng(out);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1280);
  EXPECT_EQ(p->height, 720);
}

// Sample models as the map draws them from the game directory's models: a
// tank, a helicopter, a house and sandbags at a zoom that picks their coarse
// levels, the tank close up at its finest level, and their collision models.
TEST_F(RenderCommand, SampleModelsAsWireframesAndCollisionModels) {
  // A mission of four placed sample models, written into the sandbox for the tool to render.
  const fs::path mission = box / "models.mis";
  {
    test::FakePlatform platform;
    auto doc = std::make_unique<mission::MissionDocument>();
    struct Placed {
      int type;
      double x, y;
      int heading;
    } const items[] = {
        {1003, -12, 5, 30}, {1004, 12, 2, 300}, {5001, -10, -8, 0}, {2002, 10, -9, 90}};
    for (const Placed& p : items) {
      // Metres become 16.16 by multiplying by 65536, so -12 m is -786432.
      const int i = doc->addItem(p.type, static_cast<std::int32_t>(p.x * 65536),
                                 static_cast<std::int32_t>(p.y * 65536), 0);
      ASSERT_GE(i, 0);
      doc->items[static_cast<std::size_t>(i)].facing[0] = p.heading;
    }
    // The FakePlatform lives only for this save; the block ends before the tool runs.
    ASSERT_TRUE(mission::saveMission(*doc, mission.string(), mission::MisView{}));
  }
  struct Shot {
    const char* golden;
    const char* size;
    const char* center;
    const char* zoom;
    bool collision;
  } const pictures[] = {
      {"map_sample_models", "400x250", "0,0", "0.03", false},
      {"map_sample_tank_close", "320x240", "-3072,1280", "0.14", false},
      {"map_sample_collision", "400x250", "0,0", "0.03", true},
  };
  for (const Shot& p : pictures) {
    std::vector<std::string> args = {"-C",     game.string(), "render", mission.string(),
                                     "-o",     out.string(),  "--size", p.size,
                                     "--center", p.center,    "--zoom", p.zoom};
    if (p.collision) args.push_back("--collision");
    const Result r = runTool(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto picture = test::readPng(out);
    ASSERT_TRUE(picture);
    // compareWithGolden returns a description only when the picture is outside the allowance; that
    // description becomes the failure.
    if (auto difference = test::compareWithGolden(p.golden, *picture, {2, 16}))
      ADD_FAILURE() << *difference;
  }
}

// The editor on the sample game, with the same mission, view and selection as
// a kavtool render.
TEST_F(RenderCommand, GivesTheEditorsPixels) {
  test::Sandbox editorDir;
  for (const char* archive : {"language.pff", "resource.pff", "kav.pff"})
    fs::create_symlink(game / archive, editorDir / archive);
  fs::create_directory(editorDir / "missions");
  fs::copy_file(game / tools::kSmallSampleMission, editorDir / tools::kSmallSampleMission);
  editorDir.enter();
  test::FakePlatform fake;
  test::FakeHost host;
  host.mapSize = {624, 400}; // a buffer of 640 × 400
  shell::Application app;
  ASSERT_TRUE(app.startup("kav.exe /mission missions/sample_small", host));
  // The editor must have loaded items, or the comparison would only cover terrain.
  ASSERT_EQ(app.document().itemCount() > 0, true);

  struct View {
    const char* what;
    int x, y;
    float zoom;
    int mode, by;
    std::uint32_t flags;
    std::vector<int> selectSsns;
    bool collision;
  } const views[] = {
      {"the harbour gate", 81920, 102400, 0.02f, 0, 0, 0x3F7E7E, {10, 11, 40}, false},
      {"the beach, tiles and squad", 24000, 24000, 0.03f, 0, 1, 0x3F7E7E, {}, false},
      {"height mode by layer", 60000, 60000, 0.004f, 1, 2, 0x3F7E7E, {}, true},
      {"first-order, few switches", 81920, 102400, 0.01f, 2, 0, 0x1F3F7E, {10}, false},
  };
  // Each view is set on the editor's map view and redrawn, then the same settings are passed to
  // the tool, and the two pictures must match.
  for (const View& v : views) {
    app.view().cameraX = v.x;
    app.view().cameraY = v.y;
    app.view().scale = v.zoom;
    app.view().mapMode = v.mode;
    app.view().viewBy = v.by;
    app.view().viewFlags = v.flags;
    app.setCollisionModelsShown(v.collision);
    app.currentPage().selection.clear();
    std::string ssns;
    for (int ssn : v.selectSsns) {
      app.currentPage().selection.push_back(app.document().findItemById(ssn));
      ssns += (ssns.empty() ? "" : ",") + std::to_string(ssn);
    }
    app.redraw();
    const mapview::RenderTarget& target = app.mapTarget();
    ASSERT_EQ(target.width(), 640);
    // The editor's map buffer is read from row 0 with a stride of 640.
    const test::Picture editor = test::pictureOf(target.row(0), 640, 400, 640);

    // Indexed by the view's mode and by values, so 0, 1 and 2 map to these option words.
    static const char* kModes[] = {"color", "height", "first-order"};
    static const char* kBy[] = {"type", "side", "layer"};
    char flags[16];
    // %X writes hex with no prefix, so 0x3F7E7E becomes "3F7E7E".
    std::snprintf(flags, sizeof flags, "%X", v.flags);
    std::vector<std::string> args = {"--size",  "640x400",         "--center",
                                     std::to_string(v.x) + "," + std::to_string(v.y),
                                     "--zoom",  std::to_string(v.zoom), "--mode", kModes[v.mode],
                                     "--by",    kBy[v.by],          "--flags", flags};
    if (!ssns.empty()) args.insert(args.end(), {"--select", ssns});
    if (v.collision) args.push_back("--collision");
    const Result r = render(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto tool = test::readPng(out);
    ASSERT_TRUE(tool);
    EXPECT_EQ(*tool, editor) << v.what;
    // The selection is on both: not a picture of terrain alone.
    if (!v.selectSsns.empty()) {
      // More than 20 yellow pixels show that the selection is drawn.
      EXPECT_GT(std::count(editor.pixels.begin(), editor.pixels.end(), 0xFFFF00u), 20) << v.what;
    }
  }
  // Shut down explicitly once the editor's pictures are no longer needed.
  app.shutdown();
}

} // namespace
} // namespace kav::tool
