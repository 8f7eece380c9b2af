// Game file forms: PFF archives, scrambled definition files, BFC1 blocks. The
// sample game and the tests build their fixtures with these.

#include <cstdio>
#include <ostream>

#include "gamedata/bfc1.h"
#include "gamedata/def_reader.h"
#include "gamedata/file_manager.h"
#include "gamedata/pff.h"
#include "gamedata/pff_writer.h"
#include "gamedata/scramble.h"
#include "kavtool/commands.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kav::tool {
namespace {

// On failure the reason is already reported, so callers only return 1.
std::optional<std::vector<std::uint8_t>> readInput(Context& ctx, const std::string& path) {
  auto bytes = platform::readWholeFile(path);
  if (!bytes) fail(ctx, "cannot read '" + path + "'");
  return bytes;
}

// Returns fail's exit code on error, 0 once the file is written.
int writeOutput(Context& ctx, const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string error;
  if (!platform::writeFileAtomic(path, bytes, &error)) return fail(ctx, error);
  return 0;
}

// Returns null after reporting; an archive with damaged entries is still returned, after a warning
// on stderr naming how many were left out.
std::unique_ptr<gamedata::PffArchive> mountOrFail(Context& ctx, const std::string& path) {
  std::string error;
  auto archive = gamedata::FileManager::mount(path, &error);
  if (!archive) {
    fail(ctx, error);
    return nullptr;
  }
  if (archive->skippedEntries() > 0)
    ctx.err << "kavtool: warning: " << archive->skippedEntries() << " damaged entries of '" << path
            << "' run past its end and are left out\n";
  return archive;
}

// One line per entry, tab-separated: name, size and flags as eight hex digits, so flags 1 prints
// as 0x00000001.
int pffList(Context& ctx, Args& args) {
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 1) return fail(ctx, "usage: kavtool pff list ARCHIVE");
  auto archive = mountOrFail(ctx, pos[0]);
  if (!archive) return 1;
  for (const gamedata::PffEntry& e : archive->entries()) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%08x", e.flags);
    ctx.out << e.nameView() << '\t' << e.size << '\t' << flags << '\n';
  }
  return 0;
}

int pffExtract(Context& ctx, Args& args) {
  // As in every command here, options and flags are taken from args before unknownOption() is
  // asked, so they are not reported as unknown.
  auto outPath = args.option("-o");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 2) return fail(ctx, "usage: kavtool pff extract ARCHIVE NAME [-o FILE]");
  auto archive = mountOrFail(ctx, pos[0]);
  if (!archive) return 1;
  const gamedata::PffEntry* entry = archive->lookup(pos[1]);
  if (!entry) return fail(ctx, "'" + pos[1] + "' is not in '" + pos[0] + "'");
  auto bytes = archive->load(*entry);
  if (!bytes) return fail(ctx, "cannot read '" + pos[1] + "' from '" + pos[0] + "'");
  // With -o the entry goes to a file; otherwise its raw bytes go to stdout.
  if (outPath) return writeOutput(ctx, *outPath, *bytes);
  ctx.out.write(reinterpret_cast<const char*>(bytes->data()),
                static_cast<std::streamsize>(bytes->size()));
  // The stream state after the write decides the exit code, so a failed write to stdout is
  // reported.
  return ctx.out ? 0 : fail(ctx, "cannot write the entry");
}

int pffPack(Context& ctx, Args& args) {
  const bool scramble = args.flag("--scramble");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() < 2) return fail(ctx, "usage: kavtool pff pack OUT.pff FILE... [--scramble]");
  std::vector<gamedata::PffInput> inputs;
  for (std::size_t i = 1; i < pos.size(); ++i) {
    auto bytes = readInput(ctx, pos[i]);
    if (!bytes) return 1;
    // Each entry is named by the file-name part of its path, so "dir/a.def" is stored as "a.def";
    // --scramble applies to every input alike.
    inputs.push_back({std::string(platform::fileNamePart(pos[i])), std::move(*bytes), scramble});
  }
  std::string error;
  if (!gamedata::writePff(pos[0], inputs, &error)) return fail(ctx, error);
  return 0;
}

} // namespace

// The first argument picks the subcommand, and only the rest is parsed as its arguments.
int cmdPff(Context& ctx, std::span<const std::string> argv) {
  if (argv.empty()) return fail(ctx, "usage: kavtool pff list|extract|pack ...");
  Args args(argv.subspan(1));
  if (argv[0] == "list") return pffList(ctx, args);
  if (argv[0] == "extract") return pffExtract(ctx, args);
  if (argv[0] == "pack") return pffPack(ctx, args);
  return fail(ctx, "unknown pff command '" + argv[0] + "' (list, extract or pack)");
}

int cmdDefScramble(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 2) return fail(ctx, "usage: kavtool def-scramble IN OUT");
  auto bytes = readInput(ctx, pos[0]);
  if (!bytes) return 1;
  // The input bytes are viewed as text in place, without copying, and scrambled with the game's
  // definition key.
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return writeOutput(ctx, pos[1],
                     gamedata::scrambleDefinitionFile(text, gamedata::kGameDefinitionKey));
}

int cmdBfc1(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool unwrap = args.flag("--unwrap");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  auto pos = args.positionals();
  if (pos.size() != 2) return fail(ctx, "usage: kavtool bfc1 [--unwrap] IN OUT");
  auto bytes = readInput(ctx, pos[0]);
  if (!bytes) return 1;
  // Without --unwrap any input is wrapped, whatever it holds.
  if (!unwrap) return writeOutput(ctx, pos[1], gamedata::wrapBfc1(*bytes));
  // The BFC1 test comes first so that input which is not a block is told apart from a damaged
  // block.
  if (!gamedata::isBfc1(*bytes)) return fail(ctx, "'" + pos[0] + "' is not a BFC1 block");
  // The bytes are moved into unwrapBfc1 and not used after it.
  auto data = gamedata::unwrapBfc1(std::move(*bytes));
  if (!data) return fail(ctx, "'" + pos[0] + "' is a damaged BFC1 block");
  return writeOutput(ctx, pos[1], *data);
}

} // namespace kav::tool
