#pragma once
// The editor's own texts for a test: data/text/kavtext.txt compiled in memory
// and made the table that text::displayText reads, for the scope of the object.
// Also compiles small tables from source text (mission tables of a test).

#include <string_view>

#include "text/textbin.h"

namespace kav::test {

// Compiles a table from its source format; fails the test (and gives null)
// when the source does not compile.
text::TextTablePtr compileTable(std::string_view source);

class ScopedEditorTexts {
 public:
  ScopedEditorTexts();
  ~ScopedEditorTexts();
  ScopedEditorTexts(const ScopedEditorTexts&) = delete;
  ScopedEditorTexts& operator=(const ScopedEditorTexts&) = delete;

  const text::TextTable* table() const { return m_table.get(); }

 private:
  text::TextTablePtr m_table;
  const text::TextTable* m_previous;
};

} // namespace kav::test
