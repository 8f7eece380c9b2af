// The WAC checking engine on any bytes: it must end every input in findings
// (or the out-of-memory status of a too small arena), never crash or hang, and
// every finding must name a line of the script and a message. The script can
// RUN itself and a file that runs it back, so run cycles are covered too. Run
// with the dictionary fuzz/wac_engine.dict to reach the keywords and commands.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/wac_check.h"

namespace {

using namespace kav::tools::wac;

const MapSnapshot& map() {
  static const MapSnapshot snapshot({{1, Category::Person, 3, 3001},
                                     {12, Category::Other, 0, 1001},
                                     {20, Category::Building, 0, 5001},
                                     {55, Category::Marker, 0, 6088}},
                                    {1, 5});
  return snapshot;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const RunFileReader reader = [&](std::string_view name, std::pmr::string& content) {
    if (name == "self.wac")
      content.assign(script);
    else if (name == "back.wac")
      content.assign("RUN self.wac\r\nIF never THEN\r\n");
    else
      return false;
    return true;
  };
  // Small arenas: the retry runs often, and a check that needs more ends as
  // out of memory instead of taking the fuzzer's memory.
  static constexpr std::size_t kSizes[] = {256 * 1024, 4 * kMiB};
  FindingList findings;
  const bool withMap = size > 0 && (data[0] & 1);
  const CheckStatus status =
      checkText(script, "fuzz.wac", &reader, withMap ? &map() : nullptr, findings, kSizes);
  if (status != CheckStatus::Done) return 0;
  const int lines = static_cast<int>(lineStarts(script).size());
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const FindingList::Entry f = findings[i];
    if (f.line < 1 || f.line > lines || f.message.empty()) std::abort();
  }
  return 0;
}
