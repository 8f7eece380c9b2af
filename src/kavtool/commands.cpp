// The command table of kavtool. Each area keeps its commands in a file of its own
// (cmd_*.cpp) and adds them here.

#include "kavtool/commands.h"

namespace kav::tool {

std::span<const Command> commands() {
  static const Command table[] = {
      {"set-ext", "PATH EXT", "print PATH with its extension set to EXT", cmdSetExt},
      {"text", "compile SRC.txt OUT.bin", "compile a text table from its source", cmdText},
      {"text", "get FILE.bin SECTION KEY", "print one text of a table (exit 1 when missing)",
       cmdText},
      {"text", "dump FILE.bin", "print a whole table in the source format", cmdText},
  };
  return table;
}

} // namespace kav::tool
