// The particle-effect names read from the game's *.ptl files at start-up.

#include <gtest/gtest.h>

#include "gamedata/def_reader.h"
#include "gamedata/file_manager.h"
#include "gamedata/particle_effects.h"
#include "gamedata/pff_writer.h"
#include "gamedata/scramble.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// Lists names from index 0 up to count(), slot 0 included.
std::vector<std::string> namesOf(const ParticleEffectTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.count(); ++i) out.emplace_back(table.name(i));
  return out;
}

class ParticleEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override { box.enter(); }
  void TearDown() override { unmountAll(); }
  test::Sandbox box;
  test::FakePlatform fake;
  ParticleEffectTable table;
};

TEST_F(ParticleEffectsTest, EffectIdsOfEveryFileInListingOrder) {
  // A loose file, plain text.
  box.write("weapons.ptl",
            "[particledef]\r\n{\r\n  id = spark\r\n}\r\n"
            "[effectdef]\r\n{\r\n  id = muzzle_flash\r\n  particle = spark\r\n  id =\r\n}\r\n"
            "id = outside_any_block\r\n"
            "[effectdef]\r\n  id = tracer ; the rest of a line is a comment\r\n"
            "[particledef]\r\n  id = inner_particle\r\n}\r\n"
            "[EFFECTDEF]\r\n  ID = Smoke_Grenade\r\n}\r\n");
  // An archived file, scrambled with the game's key.
  std::string error;
  ASSERT_TRUE(writePff(
      (box / "resource.pff").string(),
      std::vector<PffInput>{
          {"world.ptl",
           scrambleDefinitionFile("[effectdef]\r\n id = campfire\r\n}\r\n", kGameDefinitionKey),
           false}},
      &error))
      << error;
  ASSERT_TRUE(mountStartupArchives(""));

  // This name is gone after loading, which leaves NULL in slot 0 and the effect ids after it.
  table.append("left over from before");
  // The 2 matches the two .ptl files, one loose and one archived. Kept ids come from effectdef
  // sections, whatever their case, with the name's case kept; particledef ids, the empty id and
  // the id after a closing brace are left out.
  EXPECT_EQ(loadParticleEffects(table), 2);
  EXPECT_EQ(namesOf(table), (std::vector<std::string>{"NULL", "muzzle_flash", "tracer",
                                                      "Smoke_Grenade", "campfire"}));
  // Indices past the last name, negative ones and the table limit give an empty name.
  EXPECT_EQ(table.name(5), "");
  EXPECT_EQ(table.name(-1), "");
  EXPECT_EQ(table.name(kMaxParticleEffects), "");
}

TEST_F(ParticleEffectsTest, AtMost255EntriesOf63Characters) {
  std::string text = "[effectdef]\r\n id = " + std::string(80, 'x') + "\r\n";
  for (int i = 0; i < 300; ++i) text += " id = e" + std::to_string(i) + "\r\n";
  box.write("many.ptl", text);
  // The 80-character id is cut to 63; slot 1 holds it, so slot k holds e(k-2), and 254 gives e252,
  // the last of the kept entries.
  ASSERT_TRUE(readParticleEffectFile(table, "many.ptl"));
  EXPECT_EQ(table.count(), kParticleEffectAppendLimit);
  EXPECT_EQ(table.name(1), std::string(63, 'x'));
  EXPECT_EQ(table.name(254), "e252");
  EXPECT_EQ(table.name(255), "");
  // A full table refuses append, and a missing file is read as a failure.
  EXPECT_FALSE(table.append("one more"));
  EXPECT_FALSE(readParticleEffectFile(table, "missing.ptl"));
}

} // namespace
} // namespace kav::gamedata
