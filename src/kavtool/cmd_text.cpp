// kavtool text: compile a text table from its source, read one text, dump a table.

#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>

#include "gamedata/file_manager.h"
#include "kavtool/commands.h"
#include "text/table_source.h"
#include "text/textbin.h"

namespace kav::tool {
namespace {

// Printed through fail whenever there is no verb or the verb does not have its exact argument
// count.
constexpr const char* kUsage =
    "usage: kavtool text compile SRC.txt OUT.bin | get FILE.bin SECTION KEY | dump FILE.bin";

// Returns the parsed table, or nullptr with rc set to fail's return value, which the caller must
// return. The file is read through gamedata::loadFile, unlike the source text that compile reads
// with ifstream.
std::unique_ptr<text::TextTable> openTable(Context& ctx, const std::string& name, int& rc) {
  auto bytes = gamedata::loadFile(name);
  if (!bytes) {
    rc = fail(ctx, "cannot read '" + name + "'");
    return nullptr;
  }
  std::string why;
  auto table = text::TextTable::parse(std::move(*bytes), &why);
  if (!table) rc = fail(ctx, "'" + name + "' is not a usable text table: " + why);
  return table;
}

// The source is read whole in binary mode, parsed, then serialised by writeTable; the output file
// is opened only after both succeed, so a bad source leaves OUT untouched. An existing OUT is
// truncated.
int compile(Context& ctx, const std::string& sourcePath, const std::string& outPath) {
  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) return fail(ctx, "cannot read '" + sourcePath + "'");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::string why;
  auto source = text::parseTableSource(text, &why);
  if (!source) return fail(ctx, sourcePath + ": " + why);
  auto bytes = text::writeTable(*source, &why);
  if (!bytes) return fail(ctx, sourcePath + ": " + why);
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
  out.close();
  // Testing after close catches a failure in opening, writing or the final flush.
  if (!out) return fail(ctx, "cannot write '" + outPath + "'");
  ctx.out << outPath << ": " << source->entryCount() << " texts in " << source->sections.size()
          << " sections\n";
  return 0;
}

int get(Context& ctx, const std::string& file, const std::string& section, const std::string& key) {
  int rc = 0;
  auto table = openTable(ctx, file, rc);
  if (!table) return rc;
  // As the editor's find entry: an empty text is no text.
  const char* found = text::findEntry(table.get(), section, key);
  // The missing-text message is returned through fail, so a missing text ends the command with
  // fail's exit code.
  if (!found) return fail(ctx, "no text " + section + "/" + key + " in '" + file + "'");
  ctx.out << found << '\n';
  return 0;
}

// Prints a header with the table's text and section counts, one "# no entry for" line for each key
// that tableContents reports without an entry, then the whole table in source form.
int dump(Context& ctx, const std::string& file) {
  int rc = 0;
  auto table = openTable(ctx, file, rc);
  if (!table) return rc;
  std::vector<std::string> withoutEntry;
  text::TableSource source = text::tableContents(*table, &withoutEntry);
  ctx.out << "# " << file << ": " << table->entryCount() << " texts in " << table->sections().size()
          << " sections\n";
  for (const std::string& key : withoutEntry) ctx.out << "# no entry for " << key << '\n';
  ctx.out << '\n' << text::printTableSource(source);
  return 0;
}

} // namespace

int cmdText(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.empty()) return fail(ctx, kUsage);
  const std::string& verb = pos[0];
  // Verb and positional count must both match: "get FILE.bin SECTION" with only three positionals
  // falls through to the usage message.
  if (verb == "compile" && pos.size() == 3) return compile(ctx, pos[1], pos[2]);
  if (verb == "get" && pos.size() == 4) return get(ctx, pos[1], pos[2], pos[3]);
  if (verb == "dump" && pos.size() == 2) return dump(ctx, pos[1]);
  return fail(ctx, kUsage);
}

} // namespace kav::tool
