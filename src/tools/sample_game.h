#pragma once
// The sample game: a complete, small game directory made by our own writers from
// the text sources under data/ (the game's real files are not available here).
// Each content area adds its files through one function of its own; the driver
// packs them into the archives and writes the directory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/pff_writer.h"

namespace kav::tools {

struct SampleGame {
  std::filesystem::path sourceDir;          // data/ of the source tree
  std::vector<gamedata::PffInput> resource; // resource.pff
  std::vector<gamedata::PffInput> language; // language.pff (text tables)
  std::vector<gamedata::PffInput> kav;      // kav.pff (the editor's own files)
  struct LooseFile {
    std::string name; // relative to the game directory
    std::vector<std::uint8_t> bytes;
  };
  std::vector<LooseFile> looseFiles; // written into the directory as they are
};

// The content areas; each returns false with the reason in `error`.
bool addSampleTexts(SampleGame& game, std::string* error);    // text tables
bool addSampleCatalogs(SampleGame& game, std::string* error); // items.def, weapon.def
bool addSampleTerrain(SampleGame& game, std::string* error);  // terrains, maps, tiles, .env

// Builds every area and writes the game directory `outDir` (created when
// missing; files written through temporary files).
bool writeSampleGame(const std::filesystem::path& outDir, const std::filesystem::path& sourceDir,
                     std::string* error);

} // namespace kav::tools
