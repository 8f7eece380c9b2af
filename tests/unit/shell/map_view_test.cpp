// The editor's map buffer: drawn at start-up, following the map window's size,
// and drawing the current page with its selection.

#include <gtest/gtest.h>

#include "mapview/render_target.h"
#include "shell/application.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

class MapView : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    host.mapSize = {790, 500};
    ASSERT_TRUE(app.startup("", host));
  }
  std::uint32_t pixel(int x, int y) const { return app.mapTarget().pixel(x, y) & 0xFFFFFF; }

  test::Sandbox sandbox;
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
};

TEST_F(MapView, StartUpDrawsTheEmptyPageIntoABufferWiderThanTheWindow) {
  const MapBuffer& buffer = app.mapBuffer();
  EXPECT_EQ(buffer.width, 800); // 790 + 16 cut down to a multiple of 16
  EXPECT_EQ(buffer.height, 500);
  EXPECT_EQ(app.mapTarget().width(), 800);
  EXPECT_EQ(app.mapTarget().height(), 500);
  EXPECT_GE(host.presentCount, 1);
  // The start view: the green square 262 pixels around the centre (400, 250).
  EXPECT_EQ(pixel(400 - 262, 250), 0x00FF00u);
  EXPECT_EQ(pixel(400 + 262, 250), 0x00FF00u);
}

TEST_F(MapView, BufferFollowsTheWindowSizeAndRedraws) {
  const int presents = host.presentCount;
  ASSERT_TRUE(app.resizeMapBuffer({1000, 601}));
  EXPECT_EQ(app.mapBuffer().width, 1008);
  EXPECT_EQ(app.mapBuffer().height, 601);
  EXPECT_EQ(app.mapTarget().width(), 1008);
  EXPECT_EQ(app.mapTarget().height(), 601);
  EXPECT_GT(host.presentCount, presents);
  EXPECT_EQ(pixel(504 + 262, 300), 0x00FF00u);
  EXPECT_EQ(pixel(504 + 262, 600 - 10), 0x000000u) << "below the square's corner";

  // A size that cannot be allocated keeps the buffer as it was.
  EXPECT_FALSE(app.resizeMapBuffer({200000, 200000}));
  EXPECT_EQ(app.mapBuffer().width, 1008);
  EXPECT_EQ(app.mapTarget().width(), 1008);
  EXPECT_FALSE(app.resizeMapBuffer({0, 0}));
  EXPECT_EQ(app.mapTarget().height(), 601);
}

TEST_F(MapView, DrawsTheCurrentPagesItemsAndSelectionAndAResetClearsIt) {
  // A ruler on page 2 only: 100 m long, across the centre.
  app.switchPage(1);
  mission::MissionDocument& doc = app.document();
  const int ruler = doc.addItem(0, 0, 0, 0);
  doc.items[static_cast<std::size_t>(ruler)].item_class = mission::kClassUtility;
  doc.items[static_cast<std::size_t>(ruler)].extra_bheight = 100 * 65536;
  doc.items[static_cast<std::size_t>(ruler)].facing[0] = 90;
  app.view().scale = 0.02f; // 100 m = 512 pixels
  app.view().gridVisible = 0;
  app.redraw();
  EXPECT_EQ(pixel(400 - 256 + 3, 250), 0xFFFFFFu) << "the first dash at the ruler's west end";
  app.currentPage().selection = {ruler};
  app.redraw();
  EXPECT_EQ(pixel(400 - 256 + 3, 250), 0xFFFF00u) << "selected";
  app.switchPage(0);
  EXPECT_EQ(pixel(400 - 256 + 3, 250), 0x000000u) << "page 1 has no ruler";
  app.switchPage(1);
  app.resetPage(1);
  EXPECT_TRUE(app.currentPage().selection.empty());
}

} // namespace
} // namespace kav::shell
