#pragma once
// Runs kavtool in the test's process and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "kavtool/tool.h"

namespace kav::tool {

struct Result {
  int code;
  std::string out, err;
};

inline Result runTool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = run(args, out, err);
  return {code, out.str(), err.str()};
}

} // namespace kav::tool
