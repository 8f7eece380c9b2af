/*
 * Writes the sample game into one output directory, built from a source data directory that
 * defaults to the build-time KAV_SOURCE_DATA_DIR.
 */
#include <ostream>

#include "kavtool/commands.h"
#include "tools/sample_game.h"

namespace kav::tool {

int cmdSampleData(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  std::string source = args.option("--source").value_or(KAV_SOURCE_DATA_DIR);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 1) return fail(ctx, "usage: kavtool sample-data OUTDIR [--source DATA_DIR]");
  std::string error;
  // writeSampleGame's error text becomes the failure message unchanged.
  if (!tools::writeSampleGame(pos[0], source, &error)) return fail(ctx, error);
  return 0;
}

} // namespace kav::tool
