#include <ostream>

#include "kavtool/commands.h"
#include "tools/autosave.h"

namespace kav::tool {

// The editor's autosave switch in the per-user settings store: shown, or set
// for the next start of the editor.
int cmdAutosave(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() > 1 || (pos.size() == 1 && pos[0] != "on" && pos[0] != "off"))
    return fail(ctx, "usage: kavtool autosave [on|off]");
  if (pos.size() == 1 && !tools::storeAutosaveSwitch(pos[0] == "on"))
    return fail(ctx, "the settings store cannot be written");
  ctx.out << (tools::readAutosaveSwitch() ? "on" : "off") << '\n';
  return 0;
}

} // namespace kav::tool
