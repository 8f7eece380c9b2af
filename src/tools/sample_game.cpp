/*
 * Builds the sample game directory. writeSampleGame runs each content area in turn to fill one
 * SampleGame, then creates outDir, writes the three archives and writes the loose files. Texts and
 * catalogs must come before missions, because addSampleMissions reads kavtext.bin and items.def
 * back out of the game being built.
 */
#include "tools/sample_game.h"
#include "tools/sample_pictures.h"

#include <system_error>

#include "platform/files.h"
#include "text/table_source.h"

namespace kav::tools {
namespace {

// Stores the message only when the caller passed a place for it, and returns false so callers can
// return it directly.
bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

} // namespace

// Each table source is parsed and then compiled, so kavtext.txt becomes kavtext.bin in
// language.pff. The first failure stops the loop and its message names the source file.
bool addSampleTexts(SampleGame& game, std::string* error) {
  for (const char* table : {"kavtext", "gametext", "kavmssn"}) {
    const auto source = game.sourceDir / "text" / (std::string(table) + ".txt");
    auto bytes = platform::readWholeFile(source.string());
    if (!bytes) return fail(error, "cannot read " + source.string());
    std::string why;
    auto parsed = text::parseTableSource(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
    if (!parsed) return fail(error, source.string() + ": " + why);
    auto compiled = text::writeTable(*parsed, &why);
    if (!compiled) return fail(error, source.string() + ": " + why);
    game.language.push_back({std::string(table) + ".bin", std::move(*compiled), false});
  }
  return true;
}

bool writeSampleGame(const std::filesystem::path& outDir, const std::filesystem::path& sourceDir,
                     std::string* error) {
  SampleGame game;
  game.sourceDir = sourceDir;
  // The short-circuit stops at the first area that fails, and nothing is written to outDir in that
  // case.
  if (!addSampleTexts(game, error) || !addSampleCatalogs(game, error) ||
      !addSampleTerrain(game, error) || !addSampleMissions(game, error) ||
      !addSampleModels(game, error) || !addSampleScripts(game, error))
    return false;
  // The Tile Tool's button pictures and list backgrounds.
  addTileToolPictures(game);

  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) return fail(error, "cannot create " + outDir.string() + ": " + ec.message());
  struct Archive {
    const char* name;
    const std::vector<gamedata::PffInput>& entries;
  } archives[] = {
      {"resource.pff", game.resource}, {"language.pff", game.language}, {"kav.pff", game.kav}};
  for (const Archive& a : archives) {
    // An archive that no area filled is not written at all.
    if (a.entries.empty()) continue;
    std::string why;
    if (!gamedata::writePff((outDir / a.name).string(), a.entries, &why))
      return fail(error, std::string(a.name) + ": " + why);
  }
  for (const SampleGame::LooseFile& f : game.looseFiles) {
    const auto path = outDir / f.name;
    // Loose names can include a subdirectory such as missions/, so that directory is created
    // first.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string why;
    if (!platform::writeFileAtomic(path.string(), f.bytes, &why))
      return fail(error, f.name + ": " + why);
  }
  return true;
}

} // namespace kav::tools
