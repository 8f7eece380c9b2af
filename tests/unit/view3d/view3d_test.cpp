// The 3D view at work: opening and closing over a page's selection, the key
// table (edits sent as recorded operations, camera keys, solid-mode keys,
// the arrow keys' priority and the eye offset that keeps the scene still),
// group mode, and the mouse.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gamedata/terrain.h"
#include "support/fake_platform.h"
#include "support/view3d_fixture.h"
#include "view3d/view3d.h"

namespace kav::view3d {
namespace {

using test::View3DFixture;
namespace type = test::maptype;

// Windows virtual-key codes: kAdd and kSubtract are the numpad keys, kPlus and kMinus the main
// keyboard's, and kOpen and kClose the [ and ] keys.
constexpr int kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27, kReturn = 0x0D, kEscape = 0x1B;
constexpr int kPrior = 0x21, kNext = 0x22, kAdd = 0x6B, kSubtract = 0x6D, kPlus = 0xBB, kMinus = 0xBD;
constexpr int kOpen = 0xDB, kClose = 0xDD;
// The numpad digits start at 0x60, so numpad(8) is 0x68.
constexpr int numpad(int d) {
  return 0x60 + d;
}

// Hands the fixture's document, terrain, catalogue and models to the view and keeps the page
// selection in `sel`, which the view rewrites on open, focus change and close. The counters and
// flags let tests see window shows, presents, openings and solid-mode reports.
class Host : public View3DHost {
 public:
  explicit Host(View3DFixture& f) : m_f(f) {}
  mission::MissionDocument* document() override { return m_f.map.doc.get(); }
  std::vector<int>* selection() override { return &sel; }
  const gamedata::Terrain* terrain() override { return m_f.map.terrain.get(); }
  const mission::ItemCatalog* catalog() override { return &m_f.map.catalog; }
  // Only a call with `opening` set is counted, so `openings` tells how many times the view opened.
  const ModelSource3D* models(bool opening) override {
    if (opening) ++openings;
    return &m_f.models;
  }
  bool collisionModelsShown() override { return false; }
  bool mapWaterShown() override { return true; }
  // failWindow makes only a request to show fail; hiding still succeeds, so closing is unaffected.
  bool showWindow(bool shown) override {
    if (shown && failWindow) return false;
    windowShown = shown;
    return true;
  }
  void present() override { ++presented; }
  void solidModeChanged(bool on) override { solidReports.push_back(on); }

  std::vector<int> sel;
  bool failWindow = false;
  bool windowShown = false;
  int presented = 0, openings = 0;
  std::vector<bool> solidReports;

 private:
  View3DFixture& m_f;
};

// Records every edit with the selection it saw, and applies moves to the
// document as the map's executor would (so the view's eye offset can follow).
class Edits : public ViewEdits {
 public:
  Edits(View3DFixture& f, Host& host) : m_f(f), m_host(host) {}
  // Records the call with the selection size it saw, then adds the 16.16 deltas to every selected
  // item, so the scene-keeping tests see items that really moved.
  void move(std::int32_t dx, std::int32_t dy, std::int32_t dz) override {
    calls.push_back("move " + std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(dz));
    selections.push_back(m_host.sel.size());
    for (int i : m_host.sel) {
      m_f.map.item(i).position[0] += dx;
      m_f.map.item(i).position[1] += dy;
      m_f.map.item(i).position[2] += dz;
    }
  }
  void turn(int d) override { calls.push_back("turn " + std::to_string(d)); }
  void pitch(int d) override { calls.push_back("pitch " + std::to_string(d)); }
  void roll(int d) override { calls.push_back("roll " + std::to_string(d)); }
  void command(ViewCommand c) override { calls.push_back("command " + std::to_string(static_cast<int>(c))); }
  void launchGame() override { calls.push_back("launch"); }

  std::vector<std::string> calls;
  std::vector<std::size_t> selections;

 private:
  View3DFixture& m_f;
  Host& m_host;
};

// Members are built in declaration order: host and edits hold references to f, and view to both,
// so the order must stay. FakePlatform collects the message boxes the view shows.
struct ViewTest : ::testing::Test {
  View3DFixture f{240, 160};
  Host host{f};
  Edits edits{f, host};
  View3D view{host, edits};
  test::FakePlatform platform;

  void SetUp() override { view.resize(240, 160); }
  // Sends the key down with its modifiers, then up without them, so no key stays held after a
  // press.
  void press(int key, bool ctrl = false, bool shift = false) {
    view.key(key, true, ctrl, shift);
    view.key(key, false, false, false);
  }
  // Where a world point (16.16) is on the screen under the view's camera now.
  Projected screenOf(const mission::Item& at) {
    // Rebuilds the view's projection: the point of interest is the focus item, its z raised by the
    // ground under it, or the origin when the set is empty or nothing has focus.
    std::int64_t px = 0, py = 0, pz = 0;
    if (!view.itemSet().empty() && view.focus() >= 0) {
      const mission::Item& focus = f.map.item(view.focus());
      px = focus.position[0];
      py = focus.position[1];
      pz = (f.map.terrain ? f.map.terrain->groundHeight(focus.position[0], focus.position[1]) : 0) +
           focus.position[2];
    }
    const Projection3D proj(view.settings().camera, view.width(), view.height(),
                            static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), pz);
    // Item heights are relative to the ground, so the ground height at the item's x, y is added
    // before projecting.
    const std::int64_t ground =
        f.map.terrain ? f.map.terrain->groundHeight(at.position[0], at.position[1]) : 0;
    return proj.project(at.position[0], at.position[1], ground + at.position[2]);
  }
};

TEST_F(ViewTest, OpeningSetsTheSelectionAsideAndClosingGivesItBack) {
  const int a = f.map.add(type::kTank, 0, 0);
  const int ruler = f.map.add(type::kRifleman, 5, 5);
  // A utility item with type_id 0 is left out of the item set, as the expected set shows.
  f.map.item(ruler).item_class = mission::kClassUtility; // a ruler
  f.map.item(ruler).type_id = 0;
  const int b = f.map.add(type::kHouse, 20, 0);
  const int c = f.map.add(type::kRifleman, 10, 0);
  host.sel = {c, a, ruler, b};
  ASSERT_TRUE(view.open());
  EXPECT_TRUE(host.windowShown);
  EXPECT_EQ(host.openings, 1);
  // The set keeps the selection's order without the ruler; the focus is the last selected item,
  // and while open the selection is just the focus.
  EXPECT_EQ(view.itemSet(), (std::vector<int>{c, a, b}));
  EXPECT_EQ(view.focus(), b);
  EXPECT_EQ(host.sel, std::vector<int>{b});
  EXPECT_GT(host.presented, 0);

  // From b, the last item, the step wraps to c, the first.
  press(kClose); // focus the next item of the set (cyclic): c
  EXPECT_EQ(view.focus(), c);
  EXPECT_EQ(host.sel, std::vector<int>{c});
  press('D');
  EXPECT_FALSE(view.isOpen());
  EXPECT_FALSE(host.windowShown);
  // The set comes back with the focus item last.
  EXPECT_EQ(host.sel, (std::vector<int>{a, b, c}));

  // In group mode the selection is left as the closing key had it.
  ASSERT_TRUE(view.open());
  // Group mode selects the whole set, and Escape closes without putting the focus last again.
  press('A');
  press(kEscape); // the key made the whole set the selection, and it stays so
  EXPECT_EQ(host.sel, (std::vector<int>{a, b, c}));
}

TEST_F(ViewTest, AWindowThatCannotBeMadeIsReportedAndTheViewStaysClosed) {
  const int a = f.map.add(type::kTank, 0, 0);
  host.sel = {a};
  host.failWindow = true;
  EXPECT_FALSE(view.open());
  EXPECT_FALSE(view.isOpen());
  // The failure is shown as one message box, and the page selection is left as it was.
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Window Creation Error.");
  EXPECT_EQ(platform.messages[0].caption, "ERROR");
  EXPECT_EQ(host.sel, std::vector<int>{a});
  EXPECT_FALSE(view.key('Z', true, false, false)); // keys go to the main window
}

TEST_F(ViewTest, EditingKeysSendTheRecordedOperations) {
  const int a = f.map.add(type::kTank, 0, 0);
  host.sel = {a};
  ASSERT_TRUE(view.open());
  // Arrows move 256 (1/256 m) or 65536 with Ctrl (1 m); Shift turns up and down into z and left
  // and right into turns of 1 or, with Ctrl, 30 degrees; plus and minus pitch, or roll with Shift.
  // Return sends command 0 unless Ctrl is held, and some Ctrl letters send commands 1 to 4.
  struct Case {
    int key;
    bool ctrl, shift;
    const char* call; // nullptr: no edit
  } cases[] = {
      {kUp, false, false, "move 0 256 0"},      {kUp, true, false, "move 0 65536 0"},
      {kUp, false, true, "move 0 0 256"},       {kDown, true, true, "move 0 0 -65536"},
      {kDown, false, false, "move 0 -256 0"},   {kLeft, false, false, "move -256 0 0"},
      {kRight, true, false, "move 65536 0 0"},  {kRight, false, true, "turn 1"},
      {kLeft, true, true, "turn -30"},          {kPlus, false, false, "pitch 1"},
      {kPlus, true, false, "pitch 30"},         {kPlus, false, true, "roll 1"},
      {kMinus, true, true, "roll -30"},         {kMinus, false, false, "pitch -1"},
      {kReturn, false, false, "command 0"},     {kReturn, false, true, "command 0"},
      {kReturn, true, false, nullptr},          {'Z', true, false, "command 1"},
      {'Y', true, false, "command 2"},          {'Y', false, false, nullptr},
      {'T', true, true, "command 3"},           {'W', true, true, "command 4"},
      {'Z', false, false, nullptr},             {'W', false, false, nullptr},
  };
  for (const Case& c : cases) {
    edits.calls.clear();
    press(c.key, c.ctrl, c.shift);
    if (c.call) {
      // Each press must give exactly one edit; a key repeated into a second move would show here.
      ASSERT_EQ(edits.calls.size(), 1u) << c.key << " " << c.ctrl << c.shift;
      EXPECT_EQ(edits.calls[0], c.call);
    } else {
      EXPECT_TRUE(edits.calls.empty()) << c.key;
    }
  }
  edits.calls.clear();
  // Ctrl+Shift+Q closes the view and only then asks for the game, the single call seen.
  press('Q', true, true); // close and launch the game
  EXPECT_FALSE(view.isOpen());
  EXPECT_EQ(edits.calls, std::vector<std::string>{"launch"});
}

TEST_F(ViewTest, AMoveKeepsTheRestOfTheSceneInPlace) {
  f.map.fillTerrain([](int, int) { return 0xFF000000u; }, [](int r, int c) { return (r + 3 * c) * 16; });
  const int a = f.map.add(type::kTank, 30, 40);
  const int other = f.map.add(type::kHouse, 50, 45);
  // The focus is a, the last selected; the sloping ground makes z depend on x and y.
  host.sel = {other, a};
  ASSERT_TRUE(view.open());
  for (int heading : {180, 37, 300}) {
    view.settings().camera.heading = heading;
    view.settings().camera.pitch = 25;
    const Projected before = screenOf(f.map.item(other));
    const Projected focusBefore = screenOf(f.map.item(a));
    // Ctrl+Up (1 m north), Ctrl+Right (1 m east), Shift+Down (z) and a plain Left; after each, the
    // other item must project to the same pixel, so the eye offset has to follow the focus's move.
    for (auto [key, ctrl, shift] : {std::tuple{kUp, true, false}, {kRight, true, false},
                                    {kDown, false, true}, {kLeft, false, false}}) {
      press(key, ctrl, shift);
      const Projected after = screenOf(f.map.item(other));
      EXPECT_NEAR(after.x, before.x, 0.05) << heading << " key " << key;
      EXPECT_NEAR(after.y, before.y, 0.05) << heading << " key " << key;
    }
    // The focus item itself moved on the screen.
    const Projected focusAfter = screenOf(f.map.item(a));
    // The focus moved against the rest of the scene, so together its screen offsets exceed one
    // pixel.
    EXPECT_GT(std::abs(focusAfter.x - focusBefore.x) + std::abs(focusAfter.y - focusBefore.y), 1.0f);
  }
}

TEST_F(ViewTest, OnlyTheFirstHeldArrowKeyIsHandled) {
  const int a = f.map.add(type::kTank, 0, 0);
  host.sel = {a};
  ASSERT_TRUE(view.open());
  // key(vk, down, ctrl, shift)
  view.key(kDown, true, false, false);
  view.key(kUp, true, false, false); // Up comes first in the order
  view.settings().camera.zoom = 500;
  // While an arrow is held another key repeats the held arrow first in the order, Up, instead of
  // its own action.
  press('Z'); // not a zoom reset while an arrow is held: Up again
  EXPECT_EQ(view.settings().camera.zoom, 500);
  EXPECT_EQ(edits.calls, (std::vector<std::string>{"move 0 -256 0", "move 0 256 0", "move 0 256 0"}));
  view.key(kUp, false, false, false);
  // With Up released, the held Down is repeated.
  press('Z'); // Down is still held
  EXPECT_EQ(edits.calls.back(), "move 0 -256 0");
  view.key(kDown, false, false, false);
  // No arrow held: Z resets the zoom, and the edit count stays at four.
  press('Z');
  EXPECT_EQ(view.settings().camera.zoom, kDefaultZoom3D);
  EXPECT_EQ(edits.calls.size(), 4u);
}

TEST_F(ViewTest, CameraKeysAndTheirLimits) {
  ASSERT_TRUE(view.open());
  Camera3D& cam = view.settings().camera;
  for (int i = 0; i < 100; ++i) press(kAdd);
  EXPECT_EQ(cam.zoom, kMaxZoom3D);
  for (int i = 0; i < 200; ++i) press(kSubtract);
  EXPECT_EQ(cam.zoom, kMinZoom3D);
  // The pitch stops at 90 and -90.
  for (int i = 0; i < 30; ++i) press(numpad(8));
  EXPECT_EQ(cam.pitch, 90);
  for (int i = 0; i < 40; ++i) press(numpad(2));
  EXPECT_EQ(cam.pitch, -90);
  cam.heading = 2;
  // Heading steps of 5 wrap: 2 - 5 gives 357, and back again.
  press(numpad(4));
  EXPECT_EQ(cam.heading, 357);
  press(numpad(6));
  EXPECT_EQ(cam.heading, 2);

  struct Case {
    int key;
    bool ctrl;
    int heading, pitch, zoom;
  } resets[] = {
      {'B', false, 180, 0, 77}, {'B', true, 180, 45, 77},  {'F', false, 0, 0, 77},
      {'R', false, 270, 0, 1024}, {'R', true, 270, 0, 77}, {'S', false, 270, 0, 77},
      {'S', true, 10, 0, 77},   {'T', false, 180, 90, 77}, {'T', true, 10, 90, 77},
      {'Z', false, 10, 45, 1024},
  };
  // Each key starts from {10, 45, 77} with a non-zero eye offset. B faces 180, F faces 0, R and S
  // face 270 and T looks down at 90; Ctrl keeps B's pitch, S's and T's heading and R's zoom, and
  // plain R and Z reset the zoom to 1024.
  for (const Case& c : resets) {
    cam = Camera3D{10, 45, 77, 5, 6, 7};
    press(c.key, c.ctrl);
    EXPECT_EQ(cam.heading, c.heading) << char(c.key) << c.ctrl;
    EXPECT_EQ(cam.pitch, c.pitch) << char(c.key) << c.ctrl;
    EXPECT_EQ(cam.zoom, c.zoom) << char(c.key) << c.ctrl;
    // Every reset but Z also clears the eye offset.
    if (c.key != 'Z') {
      EXPECT_EQ(cam.t | cam.u | cam.w, 0) << char(c.key);
    }
  }
  cam.t = 9;
  // Numpad 5 clears the eye offset alone.
  press(numpad(5));
  EXPECT_EQ(cam.t, 0);

  // The switches.
  const Switches3D before = view.settings().switches;
  // Each of the six keys flips a different switch once, so all six differ from before.
  for (int key : {'C', 'E', 'G', 'X', 'W', 'P'}) press(key);
  const Switches3D& sw = view.settings().switches;
  EXPECT_NE(sw.belowGround, before.belowGround);
  EXPECT_NE(sw.areaTriggers, before.areaTriggers);
  EXPECT_NE(sw.ground, before.ground);
  EXPECT_NE(sw.axes, before.axes);
  EXPECT_NE(sw.water, before.water);
  EXPECT_NE(sw.depthScaling, before.depthScaling);
}

TEST_F(ViewTest, SolidModeKeysAndTheCutOffset) {
  ASSERT_TRUE(view.open());
  SolidMode& solid = view.settings().solid;
  // The first report is true because H switched solid mode on with the cut.
  press('H'); // cut-away on switches solid mode on too
  EXPECT_TRUE(solid.on);
  EXPECT_TRUE(solid.cutAway);
  EXPECT_EQ(host.solidReports, std::vector<bool>{true});
  EXPECT_EQ(view.statusText().substr(0, 44), "SOLID   V = wireframe   H = cut-away +2.0 m ");
  // PgDn lowers the cut by 0.5 m: three presses take 2.0 to 0.5.
  for (int i = 0; i < 3; ++i) press(kNext);
  EXPECT_EQ(view.statusText().substr(37, 7), "+0.5 m ");
  press(kNext);
  EXPECT_EQ(view.statusText().substr(37, 7), "+0.0 m ");
  // Shift makes it a 2 m step: 0.0 gives -2.0.
  press(kNext, false, true);
  EXPECT_EQ(view.statusText().substr(37, 7), "-2.0 m ");
  press('V');
  EXPECT_FALSE(solid.on);
  // PgUp raises by 0.5 m, -2.0 to -1.5, and turns solid mode and the cut back on, reported again.
  press(kPrior); // a cut move switches both on again
  EXPECT_TRUE(solid.on);
  EXPECT_TRUE(solid.cutAway);
  EXPECT_FLOAT_EQ(solid.cutOffset, -1.5f);
  EXPECT_EQ(host.solidReports, (std::vector<bool>{true, false, true}));
  // H turns only the cut off; the view stays solid.
  press('H');
  EXPECT_EQ(view.statusText(), "SOLID   V = wireframe   H = cut-away (off)");

  // The button: unchecking switches solid off; checking it with the view
  // closed opens the view.
  view.close();
  view.setSolid(false);
  EXPECT_FALSE(view.isOpen());
  // Checking the button while closed opens the view in solid mode.
  view.setSolid(true);
  EXPECT_TRUE(view.isOpen());
  EXPECT_TRUE(solid.on);
}

TEST_F(ViewTest, GroupModeActsOnTheWholeSetDuringEachKey) {
  const int a = f.map.add(type::kTank, 0, 0);
  const int b = f.map.add(type::kHouse, 20, 0);
  host.sel = {a, b};
  ASSERT_TRUE(view.open());
  // Group mode is off, so only the focus b moves: one item selected.
  press(kUp, true);
  press('A'); // group mode on
  // In group mode the set is the selection during the key and the focus alone afterwards; b has
  // moved 2 m in all, a 1 m.
  press(kUp, true);
  EXPECT_EQ(edits.selections, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(host.sel, std::vector<int>{b});
  EXPECT_EQ(f.map.item(a).position[1], 65536);
  EXPECT_EQ(f.map.item(b).position[1], 2 * 65536);

  // U drops the focus, which empties the selection, so a move sends nothing.
  press('U'); // no focus: nothing to move
  EXPECT_EQ(view.focus(), -1);
  EXPECT_TRUE(host.sel.empty());
  press('A');
  edits.calls.clear();
  press(kUp, true);
  EXPECT_TRUE(edits.calls.empty());
  // Stepping back from no focus starts at the last item.
  press(kOpen); // focus the previous item of the set: from none, the last
  EXPECT_EQ(view.focus(), b);
  press(kOpen);
  EXPECT_EQ(view.focus(), a);
  // Ctrl+N steps forward, wrapping from a to b.
  press('N', true);
  EXPECT_EQ(view.focus(), b);
}

TEST_F(ViewTest, MouseTurnsZoomsAndPans) {
  const int a = f.map.add(type::kTank, 0, 0);
  host.sel = {a};
  ASSERT_TRUE(view.open());
  Camera3D& cam = view.settings().camera;
  cam.pitch = 10;
  // Ctrl + right drag: heading by dx >> 2, pitch against dy >> 2, kept in 0..89.
  view.mousePress(MouseButton::Right, 100, 100, true, false);
  view.mouseMove(99, 100, true, false); // -1 >> 2 is -1
  EXPECT_EQ(cam.heading, 179);
  view.mouseMove(139, 60, true, false);
  EXPECT_EQ(cam.heading, 189);
  EXPECT_EQ(cam.pitch, 20);
  // y +99 gives -24, taking the pitch from 20 below 0, where it stops.
  view.mouseMove(139, 159, true, false);
  EXPECT_EQ(cam.pitch, 0);
  view.mouseMove(139, 0, true, false);
  view.mouseMove(139, -5, true, false); // outside: ignored
  EXPECT_EQ(cam.pitch, 40);            // -159 >> 2 is -40
  view.mouseRelease(MouseButton::Right, 139, 0, true, false);
  // Shift + right drag zooms, within 16..65536.
  view.mousePress(MouseButton::Right, 100, 100, false, true);
  // Dragging right grows the zoom until it stops at the maximum.
  for (int x = 101; x < 200; ++x) view.mouseMove(x, 100, false, true);
  EXPECT_EQ(cam.zoom, kMaxZoom3D);
  view.mouseRelease(MouseButton::Right, 199, 100, false, true);

  // Ctrl + left drag: the scene follows the mouse.
  cam = Camera3D{150, 30, 1024, 0, 0, 0};
  const Projected start = screenOf(f.map.item(a));
  view.mousePress(MouseButton::Left, 100, 100, true, false);
  view.mouseMove(120, 90, true, false);
  const Projected moved = screenOf(f.map.item(a));
  EXPECT_NEAR(moved.x - start.x, 20, 0.05);
  EXPECT_NEAR(moved.y - start.y, -10, 0.05);
  view.mouseRelease(MouseButton::Left, 120, 90, true, false); // the end of a drag: no re-centring
  EXPECT_NEAR(screenOf(f.map.item(a)).x, moved.x, 0.05);
}

TEST_F(ViewTest, ACtrlClickCentresTheGroundUnderThePointer) {
  // The ground rises to the east, so the click must find the ground's height, not a flat plane.
  f.map.fillTerrain([](int, int) { return 0xFF000000u; }, [](int, int c) { return c * 32; });
  const int a = f.map.add(type::kTank, 100, 100);
  const int b = f.map.add(type::kRifleman, 120, 110);
  host.sel = {b, a};
  ASSERT_TRUE(view.open());
  view.settings().camera = Camera3D{200, 40, 1024, 0, 0, 0};
  // Click where the other item stands on the ground.
  const Projected target = screenOf(f.map.item(b));
  const int x = static_cast<int>(std::lround(target.x)), y = static_cast<int>(std::lround(target.y));
  view.mousePress(MouseButton::Left, x, y, true, false);
  view.mouseRelease(MouseButton::Left, x, y, true, false);
  const Projected centred = screenOf(f.map.item(b));
  // After the click, the point under the pointer projects to the window centre within a pixel.
  EXPECT_NEAR(centred.x, view.width() / 2, 1.0);
  EXPECT_NEAR(centred.y, view.height() / 2, 1.0);
}

} // namespace
} // namespace kav::view3d
