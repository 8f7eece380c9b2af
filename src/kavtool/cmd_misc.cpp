/*
 * Prints PATH with its extension set to EXT by platform::setExtension, the same call export uses
 * to name its default .bms output next to the mission.
 */
#include <ostream>

#include "kavtool/commands.h"
#include "platform/paths.h"

namespace kav::tool {

int cmdSetExt(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 2) return fail(ctx, "usage: kavtool set-ext PATH EXT");
  ctx.out << platform::setExtension(pos[0], pos[1]) << '\n';
  return 0;
}

} // namespace kav::tool
