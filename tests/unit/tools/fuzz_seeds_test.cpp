/*
 * Checks the built-in fuzz seed corpus. Each seed from fuzzSeeds() is handed to the reader its
 * target fuzzes, with an expectation fitted to that reader, and every target's seeds are counted.
 * Next, each *_fuzz.cpp in the source fuzz folder must have at least one seed. A second test runs
 * the kavtool fuzz-seeds command and compares each written file byte for byte with fuzzSeeds(),
 * laid out as corpus/target/name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "gamedata/bfc1.h"
#include "gamedata/cpt.h"
#include "gamedata/def_reader.h"
#include "gamedata/image.h"
#include "gamedata/maptile.h"
#include "gamedata/model.h"
#include "gamedata/particle_effects.h"
#include "gamedata/pff.h"
#include "gamedata/scramble.h"
#include "gamedata/terrain.h"
#include "kavtool/tool.h"
#include "mission/bms_import.h"
#include "mission/item_catalog.h"
#include "mission/mis_format.h"
#include "mission/ostara_import.h"
#include "mission/weapon_catalog.h"
#include "platform/compression.h"
#include "platform/system.h"
#include "shell/preferences.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
#include "text/sound_names.h"
#include "text/table_source.h"
#include "text/textbin.h"
#include "tools/fuzz_seeds.h"
#include "tools/wac_check.h"

namespace kav::tools {
namespace {

// A seed is only worth its place when its reader takes it: each is read here
// by the reader its target fuzzes.
TEST(FuzzSeeds, EveryTargetHasSeedsItsReaderAccepts) {
  test::FakePlatform platform;
  std::map<std::string, int> perTarget;
  for (const FuzzSeed& seed : fuzzSeeds()) {
    // Tags every failure inside the loop with target/name, so the seed that broke is named.
    SCOPED_TRACE(seed.target + "/" + seed.name);
    // operator[] starts a new target at zero, so its first seed counts as 1.
    ++perTarget[seed.target];
    const std::vector<std::uint8_t>& b = seed.bytes;
    // The same bytes viewed as text for the text-based readers; no copy is made.
    const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
    if (seed.target == "mis_reader") {
      auto doc = std::make_unique<mission::MissionDocument>();
      mission::MisError error;
      // On failure, the line and reason the mission reader gave are printed.
      EXPECT_TRUE(mission::parseMission(*doc, text, mission::PageRole::Other, nullptr, &error))
          << error.line << ": " << error.reason;
    } else if (seed.target == "catalog") {
      mission::ItemCatalog items;
      mission::WeaponCatalog weapons;
      // A catalog seed passes if it reads as an item catalog with at least one record, or as a
      // weapon catalog with more than one record.
      const bool itemsRead = items.loadBytes(b) && items.count() > 0;
      weapons.loadBytes(b, nullptr);
      EXPECT_TRUE(itemsRead || weapons.count() > 1);
    } else if (seed.target == "def_reader") {
      // The reader gets its own copy, so whatever it does to its buffer leaves the seed's bytes as
      // they were.
      std::vector<std::uint8_t> copy = b;
      int lines = 0;
      // The callback counts lines; the comma expression increments, then returns 0. The key is
      // passed only when the bytes carry the scrambled-definition tag, otherwise nullopt.
      gamedata::readDefinitionBytes(
          copy, [&](const gamedata::LineTokens&, int) { return ++lines, 0; },
          gamedata::hasScrambledDefinitionTag(b)
              ? std::optional<std::uint32_t>(gamedata::kGameDefinitionKey)
              : std::nullopt);
      EXPECT_GT(lines, 0);
    } else if (seed.target == "cpt") {
      std::vector<std::int32_t> grid(gamedata::kMapCells);
      EXPECT_EQ(gamedata::decodeCpt(b, grid), gamedata::CptResult::Ok);
      // A nonzero first cell shows the decoder actually wrote the grid.
      EXPECT_NE(grid[0], 0);
    } else if (seed.target == "pcx") {
      gamedata::Image image;
      // A PCX seed may be either indexed or 32-bit; one of the two decoders must accept it.
      EXPECT_TRUE(gamedata::decodeIndexedPcx(image, b) == gamedata::kImportOk ||
                  gamedata::decodePcx32(image, b) == gamedata::kImportOk);
    } else if (seed.target == "tga") {
      gamedata::Image image;
      std::vector<std::uint8_t> file = b;
      // A BFC1 wrapper is taken off before the TGA decoder sees the file.
      if (gamedata::isBfc1(file)) file = *gamedata::unwrapBfc1(std::move(file));
      EXPECT_EQ(gamedata::decodeTga32(image, file), gamedata::kImportOk);
    } else if (seed.target == "til") {
      const auto tiles = gamedata::decodeTil(b);
      ASSERT_TRUE(tiles);
      EXPECT_EQ(tiles->size(), 3u);
    } else if (seed.target == "pff") {
      auto archive = gamedata::PffArchive::mountBytes(b, "seed.pff");
      ASSERT_TRUE(archive);
      EXPECT_EQ(archive->entries().size(), 3u);
    } else if (seed.target == "textbin") {
      EXPECT_TRUE(text::TextTable::parse(b));
    } else if (seed.target == "tablesource") {
      EXPECT_TRUE(text::parseTableSource(text));
    } else if (seed.target == "soundbank") {
      std::istringstream in{std::string(text)};
      EXPECT_EQ(text::readSoundBank(in)->count, 2);
    } else if (seed.target == "xpress_huffman" || seed.target == "lznt1") {
      const bool huffman = seed.target == "xpress_huffman";
      ASSERT_GE(b.size(), 2u);
      // The first two bytes are a little-endian length, and for XPRESS Huffman it is counted in
      // 4-byte units. For example, 0x10 0x00 expects 16 bytes from LZNT1 or 64 from Huffman. The
      // compressed stream starts after those two bytes.
      const std::size_t size = (b[0] | (b[1] << 8)) * (huffman ? 4u : 1u);
      const auto back = platform::decompress(
          huffman ? platform::CompressionFormat::XpressHuffman : platform::CompressionFormat::Lznt1,
          std::span(b).subspan(2), size);
      // The stream must decompress to exactly the declared size.
      EXPECT_TRUE(back && back->size() == size);
    } else if (seed.target == "bms_import") {
      const auto sections = mission::validateBinaryMission(b);
      ASSERT_TRUE(sections);
      EXPECT_GT(sections->itemCount, 0u);
      // One seed reaches the embedded block, the other only the conversion.
      EXPECT_EQ(mission::unpackEmbeddedMission(b, *sections).has_value(),
                seed.name == "embedded.bms");
      EXPECT_TRUE(mission::convertBinaryMission(b, *sections, {}));
    } else if (seed.target == "ostara_import") {
      const auto project = mission::ostaraProjectText(b);
      ASSERT_TRUE(project);
      EXPECT_TRUE(mission::isOstaraProject(*project));
    } else if (seed.target == "model") {
      gamedata::Model model;
      EXPECT_EQ(gamedata::readModel(b, model), gamedata::ModelError::None);
      EXPECT_GT(model.levelCount, 0);
    } else if (seed.target == "particle_effects") {
      gamedata::ParticleEffectTable table;
      std::vector<std::uint8_t> copy = b;
      EXPECT_TRUE(gamedata::readParticleEffectBytes(table, copy));
      EXPECT_EQ(table.count(), 3); // "NULL" and the two effects
    } else if (seed.target == "prefs") {
      shell::Preferences prefs;
      int showSounds = 0;
      std::vector<std::uint8_t> copy = b;
      shell::readPreferencesBytes(prefs, copy, showSounds);
      // The prefs seed must set the show-sounds value to 1 and fill a second recent-files entry.
      EXPECT_EQ(showSounds, 1);
      EXPECT_FALSE(prefs.recent[1].empty());
    } else if (seed.target == "settings_ini") {
      // The first line: section, name and value to set, then what to look at.
      const std::size_t end = text.find('\n');
      ASSERT_NE(end, std::string_view::npos);
      std::vector<std::string> parts;
      std::istringstream head{std::string(text.substr(0, end))};
      // The header fields are split on \x01: section, name and value to set, then the section and
      // name to look up.
      for (std::string part; std::getline(head, part, '\x01');) parts.push_back(part);
      ASSERT_EQ(parts.size(), 5u);
      platform::IniText ini(text.substr(end + 1));
      // Passes if either the looked-up key or the key about to be set already exists in the INI
      // text.
      EXPECT_TRUE(ini.get(parts[3], parts[4]) || ini.get(parts[0], parts[1]));
      EXPECT_TRUE(ini.set(parts[0], parts[1], parts[2]));
    } else if (seed.target == "wac_engine") {
      tools::wac::FindingList findings;
      EXPECT_EQ(tools::wac::checkText(text, "seed.wac", nullptr, nullptr, findings),
                tools::wac::CheckStatus::Done);
    } else {
      // Every other target only needs non-empty bytes.
      EXPECT_FALSE(b.empty()); // provider-driven targets take any bytes
    }
  }
  // Every fuzz target of fuzz/ has seeds.
  std::set<std::string> targets;
  // KAV_SOURCE_DIR points the test at the source tree, so the seeds are checked against the fuzz
  // targets that actually exist.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KAV_SOURCE_DIR) / "fuzz")) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = "_fuzz.cpp";
    // Requiring a longer name than the suffix skips a bare "_fuzz.cpp", which would yield an empty
    // target.
    if (name.size() > suffix.size() && name.ends_with(suffix))
      targets.insert(name.substr(0, name.size() - suffix.size()));
  }
  // Stops the check below from passing vacuously if the folder holds no targets.
  ASSERT_FALSE(targets.empty());
  // operator[] yields 0 for a target no seed named, so that target fails here.
  for (const std::string& target : targets) EXPECT_GT(perTarget[target], 0) << target;
}

TEST(FuzzSeeds, KavtoolWritesThemTargetByTarget) {
  test::Sandbox sandbox;
  std::ostringstream out, err;
  const std::vector<std::string> args = {"fuzz-seeds", (sandbox / "corpus").string()};
  // The command must exit with 0; its stderr is shown on failure.
  ASSERT_EQ(tool::run(args, out, err), 0) << err.str();
  for (const FuzzSeed& seed : fuzzSeeds()) {
    const auto path = sandbox / "corpus" / seed.target / seed.name;
    EXPECT_EQ(test::readBytes(path), seed.bytes) << path;
  }
}

} // namespace
} // namespace kav::tools
