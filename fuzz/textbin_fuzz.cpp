// Text table loading and lookup: any bytes either load as a table whose every
// lookup stays inside the file, or are refused. A loaded table must also come
// back unchanged through its source form and the writer.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "text/table_source.h"
#include "text/textbin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kav::text;
  auto table = TextTable::parse(std::vector<std::uint8_t>(data, data + size));
  if (!table) return 0;

  setEditorTable(table.get());
  for (const TextTable::Section& s : table->sections()) {
    for (std::string_view key : s.keys) {
      (void)table->find(s.name, key);
      (void)displayText(s.name, key);
      // Data-supplied texts used as formats go through the checked formatter.
      (void)displayFormat(s.name, key, {1, "text"});
      (void)displayFormat(s.name, key, {2.5});
    }
  }
  (void)displayText("Dialog Message", "EXIT");
  for (const NumberedKeys* list : {&kWinConditions, &kLoseConditions, &kWaypointNames})
    (void)numberedTexts(table.get(), *list);
  setEditorTable(nullptr);

  // Round trip: contents -> source text -> parse -> write -> load -> contents.
  TableSource contents = tableContents(*table);
  std::string printed = printTableSource(contents);
  auto reparsed = parseTableSource(printed);
  if (!reparsed) return 0; // duplicate keys or sections in the file cannot be written back
  auto bytes = writeTable(*reparsed);
  if (!bytes) std::abort();
  auto again = TextTable::parse(*bytes);
  if (!again || printTableSource(tableContents(*again)) != printTableSource(*reparsed))
    std::abort();
  return 0;
}
