#pragma once
// Qt key events in the key numbers of the core's key table (shell/keys.h).

#include <QKeyEvent>

namespace kav::qt {

// The key number of a Qt key with its modifiers (the keypad modifier tells
// keypad keys from the others); 0 for a key the editor does not number.
int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
inline int virtualKeyOf(const QKeyEvent& event) {
  return virtualKeyOf(event.key(), event.modifiers());
}

} // namespace kav::qt
