// The command table of kavtool. Each area keeps its commands in a file of its own
// (cmd_*.cpp) and adds them here.

#include "kavtool/commands.h"

namespace kav::tool {

std::span<const Command> commands() {
  static const Command table[] = {
      {"set-ext", "PATH EXT", "print PATH with its extension set to EXT", cmdSetExt},
      {"xca", "compress|decompress --format huffman|lznt1 IN OUT [--size N]",
       "compress or decompress a file with LZ77+Huffman or LZNT1", cmdXca},
  };
  return table;
}

} // namespace kav::tool
