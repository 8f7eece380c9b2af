#pragma once
// The menus and main controls as data: the front end builds its widgets from these
// tables, and every entry sends its command number to the dispatcher.

#include <span>
#include <string_view>
#include <vector>

#include "shell/layout.h"

namespace kav::shell {

struct MenuEntry {
  int command = 0;       // 0: separator
  std::string_view text; // the menu's own text; a tab separates the shortcut hint
};

struct MenuPopup {
  std::string_view title;
  std::span<const MenuEntry> entries;
};

// The main menu as its resource holds it (with "Wrap Objects" and the
// "Character Map" popup).
std::span<const MenuPopup> mainMenuResource();
// The main menu as the window offers it: without command 40005 and without the
// last popup, with the auxiliary tools' entries.
std::vector<MenuPopup> mainMenuOffered();

// An auxiliary tool's own entry: right after the item of command `after`, or,
// in a menu without it, right before the item of command `before` (0: none).
struct ToolMenuEntry {
  MenuEntry entry;
  int after = 0;
  int before = 0;
};
// Inserts `tool` into the first popup that holds its anchor (nothing when none does).
void insertToolEntry(std::vector<std::vector<MenuEntry>>& popups, const ToolMenuEntry& tool);

std::span<const MenuEntry> mapContextMenu();
std::span<const MenuEntry> itemContextMenu();

// Position in the File menu where recent mission j is inserted (7 + j).
inline constexpr int kRecentMenuPosition = 7;

enum class ControlKind { PushButton, ToggleButton, PushRadio, CheckBox, GroupBox, Label };

struct ControlSpec {
  int id = 0;
  std::string_view textKey; // section "Kav Window Text"
  ControlKind kind = ControlKind::PushButton;
  bool groupStart = false; // first radio button of its group
  Rect rect;               // pixels, from the layout unit (inclusive corners)
  int command = 0;         // 0: sends nothing
  bool checked = false;    // start state
};

// The main controls laid out on the layout unit, in creation order.
std::vector<ControlSpec> mainControls(LayoutUnit unit);

// The control that shows a command's state (a check box or radio), 0 for none.
int controlForCommand(int command);

} // namespace kav::shell
