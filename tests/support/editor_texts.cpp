/*
 * Builds text tables for tests by compiling source text through parsing, the binary writer and the
 * binary reader. A ScopedEditorTexts object makes the compiled kavtext table the editor's table
 * for its lifetime and puts back the table it replaced.
 */
#include "support/editor_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/sandbox.h"
#include "text/table_source.h"

namespace kav::test {

text::TextTablePtr compileTable(std::string_view source) {
  std::string why;
  auto parsed = text::parseTableSource(source, &why);
  EXPECT_TRUE(parsed) << why;
  if (!parsed) return nullptr;
  auto bytes = text::writeTable(*parsed);
  EXPECT_TRUE(bytes);
  if (!bytes) return nullptr;
  auto table = text::TextTable::parse(std::move(*bytes), &why);
  EXPECT_TRUE(table) << why;
  return text::TextTablePtr(table.release());
}

ScopedEditorTexts::ScopedEditorTexts()
    : m_table(
          compileTable(readFile(std::filesystem::path(KAV_SOURCE_DIR) / "data/text/kavtext.txt"))),
      m_previous(text::editorTable()) {
  // m_previous is taken before this call, so the destructor restores whatever table was current
  // before the object was made.
  text::setEditorTable(m_table.get());
}

ScopedEditorTexts::~ScopedEditorTexts() {
  text::setEditorTable(m_previous);
}

} // namespace kav::test
