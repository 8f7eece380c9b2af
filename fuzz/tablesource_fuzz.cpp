// The text table source reader: any text is read or refused with a message;
// what is read prints and reads back to the same table.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/table_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kav::text;
  std::string error;
  auto source =
      parseTableSource(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!source) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string printed = printTableSource(*source);
  auto back = parseTableSource(printed, &error);
  if (!back || printTableSource(*back) != printed) std::abort();
  if (!writeTable(*back)) std::abort();
  return 0;
}
