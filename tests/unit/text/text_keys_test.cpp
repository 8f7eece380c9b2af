// The editor's texts against the code: every (section, key) that the code
// looks up must be in data/text/kavtext.txt, and every text that the code
// fills as a format must take exactly the arguments the code passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "shell/menus.h"
#include "support/sandbox.h"
#include "text/table_source.h"
#include "text/text_keys.h"
#include "text/textbin.h"

namespace kav::text {
namespace {

// Root of the source tree, set by the build as KAV_SOURCE_DIR; the text sources under data/text
// and the src/ tree that scanLookups walks are both found from here.
const std::filesystem::path kSourceDir = KAV_SOURCE_DIR;

// A parse failure is recorded as a non-fatal failure with its reason, and an empty TableSource
// comes back, so the tests go on and report each key as missing instead of stopping.
TableSource readSource(const std::string& name) {
  std::string why;
  auto source = parseTableSource(test::readFile(kSourceDir / "data/text" / name), &why);
  EXPECT_TRUE(source) << name << ": " << why;
  return source.value_or(TableSource{});
}

// One literal lookup found in a source file; `file` holds only the file name, which is enough to
// point a failure message at the caller.
struct Lookup {
  std::string file;
  std::string section, key;
  int formatArgs = -1; // displayFormat: the number of arguments passed; else -1
};

// The arguments between the braces that start at `open`: top-level commas + 1.
int countArguments(const std::string& text, std::size_t open) {
  // `depth` counts open brackets of every kind, starting with the brace at `open`, so commas
  // inside nested calls or lists sit deeper than 1 and are not counted; `any` tells `{}` (0
  // arguments) from `{x}` (1).
  int depth = 0, commas = 0;
  bool any = false, inString = false;
  for (std::size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    // Inside a string literal a backslash skips the next character, so an escaped quote does not
    // end the string, and brackets or commas in the literal are ignored.
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '{' || c == '(' || c == '[') ++depth;
    if (c == '}' || c == ')' || c == ']') {
      // When the brace at `open` closes, the count is final; for `{12, f(a, b)}` the comma inside
      // f(...) is at depth 2, so one top-level comma gives 2 arguments.
      if (--depth == 0) return any ? commas + 1 : 0;
    }
    if (depth == 1 && c == ',') ++commas;
    // `i != open` keeps the opening brace itself from counting, and blanks and newlines alone do
    // not make an argument.
    if (depth >= 1 && i != open && c != ' ' && c != '\n') any = true;
  }
  // The list never closed before the end of the text; -2 is also what scanLookups gives a
  // displayFormat call without a braced list, and it can never equal a registered argument count.
  return -2;
}

// Every lookup in src/ whose section and key are literals.
std::vector<Lookup> scanLookups() {
  // Group 1 is the function name; an optional first argument that is a name or member expression
  // (a table pointer) is skipped; groups 2 and 3 are the section and key literals; group 4 matches
  // a following `, {`. Calls whose section or key is not a quote-free literal are not seen. The
  // pattern is static, so it is compiled once.
  static const std::regex call(
      R"re((displayText|displayFormat|findEntry)\(\s*(?:[A-Za-z_][\w.>()-]*\s*,\s*)?"([^"]*)"\s*,\s*"([^"]*)"\s*(,\s*\{)?)re");
  std::vector<Lookup> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = test::readFile(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
         it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      // For `displayFormat("Dialog Message", "SIZE", {12})` this records section "Dialog Message"
      // and key "SIZE".
      Lookup l{entry.path().filename().string(), m[2], m[3]};
      if (m[1] == "displayFormat") {
        // position + length - 1 of group 4 is the index of its closing `{`, which is the `open`
        // that countArguments expects.
        l.formatArgs =
            m[4].matched
                ? countArguments(text, static_cast<std::size_t>(m.position(4) + m.length(4) - 1))
                : -2;
      }
      found.push_back(l);
    }
  }
  return found;
}

// Each test gets a freshly parsed kavtext.txt.
class EditorTexts : public ::testing::Test {
 protected:
  TableSource kavtext = readSource("kavtext.txt");
};

TEST_F(EditorTexts, EveryLiteralLookupInTheSourcesHasItsText) {
  const std::vector<Lookup> lookups = scanLookups();
  // The scan itself must work: the shell alone makes more than ten lookups.
  ASSERT_GT(lookups.size(), 10u);
  for (const Lookup& l : lookups) {
    // Keys that answeredWithoutTable reports need no entry in the table, so neither their presence
    // nor their format is checked here.
    if (answeredWithoutTable(l.section, l.key)) continue;
    EXPECT_TRUE(kavtext.find(l.section, l.key))
        << l.file << ": " << l.section << "/" << l.key << " is missing from kavtext.txt";
    // Only displayFormat calls carry an argument count; a count of -2 still goes on and fails the
    // comparison below.
    if (l.formatArgs == -1) continue;
    const KeyUse* use = findRegisteredKey(l.section, l.key);
    // ASSERT ends the test at the first unregistered format, since `use` is dereferenced next.
    ASSERT_TRUE(use && use->args) << l.file << ": the format " << l.section << "/" << l.key
                                  << " is not registered in text_keys.cpp";
    // The registered `args` string holds one character per argument, so its length is the count; a
    // two-character `args` requires calls with exactly two arguments.
    EXPECT_EQ(l.formatArgs, static_cast<int>(std::string_view(use->args).size()))
        << l.file << ": " << l.section << "/" << l.key << " is filled with other arguments"
        << " than text_keys.cpp registers";
  }
}

TEST_F(EditorTexts, EveryRegisteredKeyHasATextThatFitsItsUse) {
  for (const KeyUse& use : registeredKeys()) {
    const std::string name = std::string(use.section) + "/" + std::string(use.key);
    if (use.args) {
      // argumentKinds must give one kind per character of `args`, otherwise the registration
      // itself is malformed.
      EXPECT_EQ(argumentKinds(use.args).size(), std::string_view(use.args).size()) << name;
    }
    if (answeredWithoutTable(use.section, use.key)) continue;
    const TableSource::Entry* entry = kavtext.find(use.section, use.key);
    if (!entry) {
      ADD_FAILURE() << name << " is missing from kavtext.txt";
      continue;
    }
    // An empty text would make every lookup return the failure text instead.
    EXPECT_FALSE(entry->text.empty()) << name;
    if (use.args) {
      auto kinds = argumentKinds(use.args);
      EXPECT_TRUE(formatMatches(entry->text, kinds))
          << name << ": \"" << entry->text << "\" does not take the arguments \"" << use.args
          << "\"";
    } else {
      EXPECT_EQ(entry->text.find('%'), std::string::npos)
          << name << " is shown as it stands, so it must not hold a %";
    }
  }
}

TEST_F(EditorTexts, EveryTextIsOneTheEditorUses) {
  const std::vector<Lookup> lookups = scanLookups();
  // The reverse check: no entry of kavtext.txt may be left that no code reads.
  for (const TableSource::Section& s : kavtext.sections) {
    for (const TableSource::Entry& e : s.entries) {
      const std::string name = s.name + "/" + e.key;
      // Samples of a mission's own table follow the numbered-key patterns.
      if (const NumberedKeys* list = s.name == "WinConditions"    ? &kWinConditions
                                     : s.name == "LoseConditions" ? &kLoseConditions
                                     : s.name == "WPNames"        ? &kWaypointNames
                                                                  : nullptr) {
        // The entry's position in its section, taken by pointer difference, must give its key; the
        // fifth entry of WinConditions must be STRWINCOND004.
        EXPECT_EQ(e.key, numberedKey(*list, static_cast<int>(&e - s.entries.data()))) << name;
        continue;
      }
      // A linear search of all lookups for each entry.
      const bool literal = std::any_of(lookups.begin(), lookups.end(), [&](const Lookup& l) {
        return l.section == s.name && l.key == e.key;
      });
      EXPECT_TRUE(literal || findRegisteredKey(s.name, e.key))
          << name << " is neither looked up in the sources nor registered in text_keys.cpp";
    }
  }
}

TEST_F(EditorTexts, MainControlsHaveTheirTexts) {
  // Each of the shell's main controls must find its text under Kav Window Text.
  for (const shell::ControlSpec& c : shell::mainControls({8, 16}))
    EXPECT_TRUE(kavtext.find("Kav Window Text", c.textKey)) << c.textKey;
}

TEST(GameTexts, TablesOfTheSampleGameHoldWhatTheEditorReads) {
  const TableSource kavtext = readSource("kavtext.txt");
  const TableSource gametext = readSource("gametext.txt");
  const TableSource kavmssn = readSource("kavmssn.txt");
  // Every game weapon text has the editor's own text to fall back on.
  const TableSource::Section* wepDes = gametext.findSection("WepDes");
  // Without a WepDes section there is nothing to compare, so the test stops.
  ASSERT_TRUE(wepDes);
  for (const TableSource::Entry& e : wepDes->entries)
    EXPECT_TRUE(kavtext.find("Weapons", e.key)) << e.key;
  // Conditions and waypoint names are numbered lists without gaps.
  auto numbered = [](const TableSource& source, const NumberedKeys& list) {
    const TableSource::Section* s = source.findSection(list.section);
    // A missing section counts as zero entries.
    return s ? s->entries.size() : 0u;
  };
  EXPECT_GE(numbered(gametext, kWinConditions), 1u);
  EXPECT_GE(numbered(gametext, kLoseConditions), 1u);
  for (const NumberedKeys* list : {&kWinConditions, &kLoseConditions, &kWaypointNames}) {
    // The mission source is written to bytes and parsed again, so numberedTexts reads the table as
    // the editor would load it.
    auto table = TextTable::parse(*writeTable(kavmssn));
    ASSERT_TRUE(table);
    // numberedTexts stops at the first missing or empty key, so matching the section's entry count
    // shows the list runs from 000 without a gap.
    EXPECT_EQ(numberedTexts(table.get(), *list).size(), numbered(kavmssn, *list)) << list->section;
    EXPECT_GE(numberedTexts(table.get(), *list).size(), 3u) << list->section;
  }
}

} // namespace
} // namespace kav::text
