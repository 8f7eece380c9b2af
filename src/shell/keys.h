#pragma once
// The main window's keyboard: the per-key state table the tools read, and the
// key table that turns a key with its modifiers into a command or a view
// operation. Keys are numbered as the game's tools number them (virtual-key
// codes); the front end translates its own key events into these.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace kav::shell {

class Application;
class Dispatcher;

namespace vk {
inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                     Menu = 0x12, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22,
                     End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
                     Insert = 0x2D, Delete = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
inline constexpr int Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E,
                     Divide = 0x6F, F1 = 0x70;
inline constexpr int OemPlus = 0xBB, OemMinus = 0xBD; // "=" and "-" of the main keyboard
constexpr int letter(char c) {
  return c;
}
constexpr int numpad(int digit) {
  return Numpad0 + digit;
}
constexpr int function(int n) {
  return F1 + n - 1;
}
} // namespace vk

// Modifier bits of the key state table.
inline constexpr int kModCtrl = 8;
inline constexpr int kModShift = 4;

// One entry of the per-key state table.
struct KeyStateEntry {
  int pressCount = 0;
  bool down = false;
  int modifiers = 0; // at the last press: kModCtrl | kModShift
};

class KeyState {
 public:
  // Counts a press; the modifiers are those held at that moment.
  void press(int key, bool ctrl, bool shift);
  void release(int key);
  const KeyStateEntry& operator[](int key) const { return m_keys[index(key)]; }
  bool isDown(int key) const { return (*this)[key].down; }

 private:
  static std::size_t index(int key) { return static_cast<std::size_t>(key) & 0xFF; }
  std::array<KeyStateEntry, 256> m_keys{};
};

// What a key of the table does.
enum class KeyAction : std::uint8_t {
  None,
  Command,            // sends `value` to the dispatcher
  Redraw,             // redraws the map
  ZoomIn,             // scale x 1.1 (at most 1000)
  ZoomOut,            // scale x 0.9 (at least 0.0001)
  ResetZoomAndCamera, // scale 0.001, camera (0, 0, 0)
  CameraToOrigin,     // camera (0, 0, 0)
  ResetZoom,          // scale 0.001
  CentreOnSelection,  // camera over the selection's average position
  LaunchGame,         // the current page in the game
  CameraStep,         // camera by a tenth of the grid: `value` is the direction (below)
  // The recorded edits of the selection (shell/editing.h): `value` is the step.
  MoveX,       // x by value (16.16)
  MoveY,       // y by value
  MoveZ,       // z by value
  Turn,        // heading by value degrees
  Pitch,       // pitch by value degrees
  Roll,        // roll by value degrees
  MoveAtFocus, // command 184 anchored exactly at the focus item
};

// Directions of KeyAction::CameraStep.
inline constexpr int kStepXMinus = 0, kStepXPlus = 1, kStepYMinus = 2, kStepYPlus = 3;

struct KeyBinding {
  KeyAction action = KeyAction::None;
  int value = 0;
};

// A row of the key table: what the key does with no modifier, with Ctrl, with
// Shift and with both.
struct KeyRow {
  int key;
  KeyBinding plain, ctrl, shift, ctrlShift;
};

std::span<const KeyRow> keyTable();
// The binding of a key with the given modifiers (None when the table has none).
KeyBinding keyBinding(int key, bool ctrl, bool shift);

class KeyHandler {
 public:
  KeyHandler(Application& app, Dispatcher& dispatcher) : m_app(app), m_dispatcher(dispatcher) {}

  // A key press with the modifiers held at that moment: counted in the state
  // table, then given to the 3D view while it shows, else carried out from the
  // key table.
  void keyDown(int key, bool ctrl, bool shift);
  void keyUp(int key);

 private:
  void run(KeyBinding binding);

  Application& m_app;
  Dispatcher& m_dispatcher;
};

} // namespace kav::shell
