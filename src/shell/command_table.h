#pragma once
// Commands whose operations live in other parts of the editor (the dialogs, the
// editing tools, the 3D view, the Tile Tool panel) and the commands the
// auxiliary tools add at start-up: each part installs its handler here by
// command number, and the dispatcher runs it. A command of the menus, controls
// or keys whose part has not installed a handler yet is still known to the
// dispatcher but does nothing.

#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace kav::shell {

// A command of the menus, controls or keys whose operation is installed by
// another part of the editor, and that part.
struct DeferredCommand {
  int command;
  std::string_view part; // "editing", "dialogs", "3D view", "Tile Tool"
};

// Every such command, in command-table order.
std::span<const DeferredCommand> deferredCommands();
bool isDeferredCommand(int command);

class CommandTable {
 public:
  using Handler = std::function<void()>;

  // Installs (or replaces) the handler of `command`; an empty handler removes it.
  void install(int command, Handler handler);
  void remove(int command) { m_handlers.erase(command); }
  bool installed(int command) const { return m_handlers.count(command) != 0; }
  // Runs the handler of `command`; false when none is installed.
  bool run(int command);

  // The deferred commands that have no handler yet, in command-table order.
  std::vector<int> waiting() const;

 private:
  std::map<int, Handler> m_handlers;
};

} // namespace kav::shell
