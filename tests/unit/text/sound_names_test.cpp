/*
 * Tests the sound-name table the editor reads from a mission's sound bank. soundBank builds a bank
 * byte by byte with only the fields the reader uses, and read passes it through an istringstream
 * to readSoundBank, so each test lays out a bank and checks which names come back in which slots.
 * Slot 0 reads "null", list names fill slots from 1 in list order, unfilled slots up to 127 read a
 * numbered placeholder, and numbers outside 0..127 read as an empty string.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/sandbox.h"
#include "text/sound_names.h"

namespace kav::text {
namespace {

using test::Sandbox;

// One list record of the bank: its name and the count of sound records said to follow it.
struct BankList {
  std::string name; // written into the 24 bytes from offset 4, NUL added when it fits
  std::uint32_t sounds = 0;
};

// A sound bank in the fields the editor reads: `recordCount` in the header,
// `recordsWritten` 32-byte records, then the lists with their sound records.
std::string soundBank(std::uint32_t recordCount, std::uint32_t recordsWritten,
                      const std::vector<BankList>& lists, std::uint32_t listCount = UINT32_MAX) {
  // Writes v little-endian in place, low byte first, so 0x01020304 becomes the bytes 04 03 02 01;
  // the string must already reach at + 4.
  auto u32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  // A 28-byte header holding the record count at offset 12 and the list count at offset 20.
  std::string bank(28, '\0');
  u32(bank, 12, recordCount);
  // UINT32_MAX means "use lists.size()", so a test can claim more lists than it writes, as the
  // case with 9 does.
  u32(bank, 20, listCount == UINT32_MAX ? static_cast<std::uint32_t>(lists.size()) : listCount);
  // recordsWritten may be less than recordCount, which lets a test cut the records short.
  bank += std::string(32 * recordsWritten, 'r');
  for (const BankList& list : lists) {
    std::string record(52, '\0');
    // At most 24 name bytes fit before the sound count at offset 28, so a 24-byte name is left
    // with no NUL.
    record.replace(4, std::min<std::size_t>(list.name.size(), 24), list.name.substr(0, 24));
    u32(record, 28, list.sounds);
    bank += record;
    // At most 4 sound records of 68 bytes are written whatever the count says, so a count of
    // 0xFFFFFFFF claims records beyond the end.
    bank += std::string(68 * std::min<std::uint32_t>(list.sounds, 4), 's');
  }
  return bank;
}

std::unique_ptr<SoundNameTable> read(const std::string& bank) {
  std::istringstream in(bank);
  return readSoundBank(in);
}

TEST(SoundNames, StartWithNullAndUndefinedSlots) {
  auto t = newSoundNameTable();
  EXPECT_EQ(t->count, 0u);
  EXPECT_STREQ(t->name(0), "null");
  EXPECT_STREQ(t->name(3), "[03 undefined]");
  EXPECT_STREQ(t->name(7), "[07 undefined]");
  EXPECT_STREQ(t->name(127), "[127 undefined]");
  // Numbers outside the table, which only damaged event rows hold, read as nothing.
  EXPECT_STREQ(t->name(-1), "");
  // 127 is the last slot, so 128, like -1, is outside the table.
  EXPECT_STREQ(t->name(128), "");
}

TEST(SoundNames, AMissionWithoutABankKeepsTheInitialTable) {
  Sandbox sandbox;
  sandbox.enter();
  // The empty sandbox holds no bank for m01.mis, and an empty mission name finds none either.
  for (std::string_view mission : {"m01.mis", ""}) {
    auto t = loadSoundNames(mission);
    EXPECT_EQ(t->count, 0u);
    EXPECT_STREQ(t->name(3), "[03 undefined]");
  }
}

TEST(SoundNames, ListNamesFillTheSlotsFromOne) {
  // Two 32-byte records are skipped, then each list's sound records are stepped over whatever
  // their count, so the three names land in slots 1 to 3.
  auto t = read(soundBank(2, 2, {{"intro", 0}, {"radio_chatter", 2}, {"outro", 1}}));
  EXPECT_EQ(t->count, 3u);
  EXPECT_STREQ(t->name(0), "null");
  EXPECT_STREQ(t->name(1), "intro");
  EXPECT_STREQ(t->name(2), "radio_chatter");
  EXPECT_STREQ(t->name(3), "outro");
  EXPECT_STREQ(t->name(4), "[04 undefined]");
}

TEST(SoundNames, DamagedAndOddBanksAreReadSafely) {
  struct Case {
    const char* what;
    std::string bank;
    std::uint32_t count;
    std::vector<std::pair<int, std::string>> slots;
  } cases[] = {
      // The header's first count is taken as at most 128 records.
      {"record count above 128", soundBank(500, 128, {{"after", 0}}), 1, {{1, "after"}}},
      // A name that fills its field runs into the count; it is cut at 23.
      {"name without its NUL",
       soundBank(0, 0, {{std::string(24, 'n'), 0}}),
       1,
       {{1, std::string(23, 'n')}}},
      {"fewer lists than counted",
       soundBank(0, 0, {{"one", 0}, {"two", 0}}, 9),
       2,
       {{2, "two"}, {3, "[03 undefined]"}}},
      {"sound records past the end",
       soundBank(0, 0, {{"one", 0xFFFFFFFF}, {"lost", 0}}),
       1,
       {{1, "one"}, {2, "[02 undefined]"}}},
      {"header cut short", std::string(20, '\0'), 0, {{1, "[01 undefined]"}}},
      {"records cut short", soundBank(3, 1, {}), 0, {{1, "[01 undefined]"}}},
  };
  // Only the count and the listed slots are checked; the other slots are not.
  for (const Case& c : cases) {
    auto t = read(c.bank);
    EXPECT_EQ(t->count, c.count) << c.what;
    for (const auto& [slot, name] : c.slots) EXPECT_EQ(t->name(slot), name) << c.what;
  }
}

// 130 lists but only slots 1 to 127 exist, so the count stops at 127 and list128 onward are
// dropped.
TEST(SoundNames, NamesBeyondTheLastSlotAreLeftOut) {
  std::vector<BankList> lists;
  for (int i = 1; i <= 130; ++i) lists.push_back({"list" + std::to_string(i), 1});
  auto t = read(soundBank(0, 0, lists));
  EXPECT_EQ(t->count, 127u);
  EXPECT_STREQ(t->name(127), "list127");
}

// The bank has the mission's path with .dbf for .mis, either path separator works, and m03 has no
// bank so slot 1 stays a placeholder.
TEST(SoundNames, TheBankIsFoundNextToTheMissionInAnyLetterCase) {
  Sandbox sandbox;
  sandbox.enter();
  sandbox.write("maps/m01.dbf", soundBank(0, 0, {{"briefing", 3}}));
  sandbox.write("M02.DBF", soundBank(0, 0, {{"upper", 0}}));
  EXPECT_STREQ(loadSoundNames("maps/m01.mis")->name(1), "briefing");
  EXPECT_STREQ(loadSoundNames("maps\\m01.mis")->name(1), "briefing");
  EXPECT_STREQ(loadSoundNames("M02.mis")->name(1), "upper");
  EXPECT_STREQ(loadSoundNames("m03.mis")->name(1), "[01 undefined]");
}

} // namespace
} // namespace kav::text
