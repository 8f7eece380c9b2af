/*
 * Maps a Qt key code and its modifiers to the shell's virtual key numbers, or 0 for keys with no
 * mapping. Letters, function keys and digits are offsets from their first key; other keys go
 * through a switch. The keypad modifier separates keypad digits and operators from those of the
 * main keyboard.
 */
#include "qt/key_codes.h"

#include "shell/keys.h"

namespace kav::qt {

namespace vk = shell::vk;

int virtualKeyOf(int key, Qt::KeyboardModifiers modifiers) {
  // Qt's letter codes run in order, so Key_C gives letter('A') + 2.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk::letter('A') + (key - Qt::Key_A);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::function(1) + (key - Qt::Key_F1);
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return keypad ? vk::numpad(key - Qt::Key_0) : '0' + (key - Qt::Key_0);
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter: return vk::Return;
  case Qt::Key_Space: return vk::Space;
  case Qt::Key_Backspace: return vk::Back;
  case Qt::Key_Tab: return vk::Tab;
  case Qt::Key_Escape: return vk::Escape;
  case Qt::Key_Shift: return vk::Shift;
  case Qt::Key_Control: return vk::Control;
  case Qt::Key_Alt: return vk::Menu;
  // With Num Lock off the keypad gives these, as the same keys elsewhere do.
  case Qt::Key_PageUp: return vk::Prior;
  case Qt::Key_PageDown: return vk::Next;
  case Qt::Key_Home: return vk::Home;
  case Qt::Key_End: return vk::End;
  case Qt::Key_Left: return vk::Left;
  case Qt::Key_Right: return vk::Right;
  case Qt::Key_Up: return vk::Up;
  case Qt::Key_Down: return vk::Down;
  case Qt::Key_Insert: return vk::Insert;
  case Qt::Key_Delete: return vk::Delete;
  // The main keyboard's "*", "/", "." and "," give 0.
  case Qt::Key_Asterisk: return keypad ? vk::Multiply : 0;
  case Qt::Key_Slash: return keypad ? vk::Divide : 0;
  case Qt::Key_Period:
  case Qt::Key_Comma: return keypad ? vk::Decimal : 0;
  // "=" and "-" of the main keyboard keep their numbers with Shift held.
  case Qt::Key_Plus: return keypad ? vk::Add : vk::OemPlus;
  case Qt::Key_Equal: return vk::OemPlus;
  case Qt::Key_Minus: return keypad ? vk::Subtract : vk::OemMinus;
  case Qt::Key_Underscore: return vk::OemMinus;
  // "[" and "]" (the 3D view steps its focus with them).
  case Qt::Key_BracketLeft:
  case Qt::Key_BraceLeft: return vk::OemOpen;
  case Qt::Key_BracketRight:
  case Qt::Key_BraceRight: return vk::OemClose;
  // Every key not listed gives 0.
  default: return 0;
  }
}

} // namespace kav::qt
