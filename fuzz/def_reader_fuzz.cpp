// The definition-file reader on arbitrary file bytes, with and without the
// key: line splitting, tokenizing and descrambling must stay within the bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamedata/def_reader.h"
#include "gamedata/scramble.h"

using namespace kav::gamedata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int lines = 0;
  auto handler = [&](const LineTokens& tokens, int lineNumber) {
    if (tokens.count < 0 || tokens.count > kMaxLineTokens || lineNumber <= lines) __builtin_trap();
    for (int i = 0; i < tokens.count; ++i)
      if (tokens[i].empty() || tokens[i].size() > kMaxLineLength) __builtin_trap();
    lines = lineNumber;
    return 0;
  };
  std::vector<std::uint8_t> plain(data, data + size);
  readDefinitionBytes(plain, handler, std::nullopt);
  lines = 0;
  std::vector<std::uint8_t> keyed(data, data + size);
  readDefinitionBytes(keyed, handler, kGameDefinitionKey);
  return 0;
}
