// kavtool fuzz-seeds: the seed inputs of the fuzz targets, made by our own
// writers (the committed fuzz/corpus is this command's output).

#include <ostream>

#include "kavtool/commands.h"
#include "tools/fuzz_seeds.h"

namespace kav::tool {

int cmdFuzzSeeds(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() != 1) return fail(ctx, "usage: kavtool fuzz-seeds OUTDIR");
  std::string error;
  if (!tools::writeFuzzSeeds(pos[0], &error)) return fail(ctx, error);
  ctx.out << tools::fuzzSeeds().size() << " seeds in " << pos[0] << '\n';
  return 0;
}

} // namespace kav::tool
