/*
 * Tests the PFF archive reader and writer. Each test builds an archive image in memory with
 * buildPff and mounts it through PffArchive::mountBytes, or through mount for a sandbox file. The
 * tests check name lookup, scrambled and plain entry contents, bounded streaming reads, how
 * damaged headers and records are handled, and the byte layout and name rules the writer enforces.
 * The helpers turn strings into byte vectors, build an archive while reporting any build error as
 * a test failure, and mount bytes under a fixed name.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/byte_io.h"
#include "gamedata/pff.h"
#include "gamedata/pff_writer.h"
#include "gamedata/scramble.h"
#include "support/sandbox.h"

namespace kav::gamedata {
namespace {

// Copies the characters as raw bytes with no terminating NUL, so entry contents compare directly
// against what load returns.
std::vector<std::uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
}

// A build failure is recorded as a non-fatal test failure carrying the writer's message, and an
// empty vector is returned so that the following mount fails visibly.
std::vector<std::uint8_t> archiveOf(std::vector<PffInput> inputs) {
  std::string error;
  auto bytes = buildPff(inputs, &error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or(std::vector<std::uint8_t>());
}

// The error pointer may stay null when a test only checks whether mounting succeeds.
std::unique_ptr<PffArchive> mounted(std::vector<std::uint8_t> bytes, std::string* error = nullptr) {
  return PffArchive::mountBytes(std::move(bytes), "test.pff", error);
}

// Entries come back sorted by their upper-cased names whatever order they were written in, and
// lookup compares names case-insensitively.
TEST(PffArchive, MountSortsUpperCasedNamesAndLooksThemUp) {
  auto archive = mounted(archiveOf(
      {{"zeta.trn", bytesOf("z")}, {"Alpha.Def", bytesOf("alpha")}, {"mid_1.3di", bytesOf("m")}}));
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive->entries().size(), 3u);
  EXPECT_EQ(archive->entries()[0].nameView(), "ALPHA.DEF");
  EXPECT_EQ(archive->entries()[1].nameView(), "MID_1.3DI");
  EXPECT_EQ(archive->entries()[2].nameView(), "ZETA.TRN");

  struct Case {
    std::string name;
    const char* found; // nullptr: a miss
  } cases[] = {
      {"alpha.def", "ALPHA.DEF"},
      {"aLpHa.DeF ", "ALPHA.DEF"}, // mixed case with a trailing blank
      {"ZETA.TRN   ", "ZETA.TRN"},
      // Longer than 32 characters: only the first 32 count, and those end in
      // blanks that are dropped.
      {"mid_1.3di" + std::string(30, ' ') + "X", "MID_1.3DI"},
      {"mid_1.3di" + std::string(20, ' ') + "X", nullptr}, // the X is within 32
      {" alpha.def", nullptr},                             // leading blanks count
      {"alpha", nullptr},
      {"", nullptr},
  };
  // A hit must set lastFound to the returned entry and clear lastLookupFailed; a miss must set
  // lastLookupFailed. Worked example: 9 name characters plus 30 blanks put the X at character 40,
  // so the first 32 are the name and 23 blanks, which are dropped; with 20 blanks the X is
  // character 30 and the lookup misses.
  for (const Case& c : cases) {
    const PffEntry* e = archive->lookup(c.name);
    if (c.found) {
      ASSERT_TRUE(e) << c.name;
      EXPECT_EQ(e->nameView(), c.found);
      EXPECT_EQ(archive->lastFound(), e);
      EXPECT_FALSE(archive->lastLookupFailed());
    } else {
      EXPECT_FALSE(e) << c.name;
      EXPECT_TRUE(archive->lastLookupFailed());
    }
  }
}

// A scrambled entry loads as the plain text, while readStored hands back the bytes as they sit in
// the archive.
TEST(PffArchive, ScrambledEntryLoadsDescrambledButStreamsAsStored) {
  const auto plain = bytesOf("Scrambled entries hide their bytes from a casual look; 0123456789"
                             "abcdefghijklmnopqrstuvwxyz and some more to pass 64 bytes.");
  // The third PffInput value asks the writer to scramble that entry; both entries hold the same
  // text so their results can be compared.
  auto archive = mounted(archiveOf({{"secret.txt", plain, true}, {"open.txt", plain, false}}));
  ASSERT_TRUE(archive);
  const PffEntry* secret = archive->lookup("secret.txt");
  ASSERT_TRUE(secret);
  EXPECT_TRUE(secret->scrambled());
  EXPECT_EQ(archive->load(*secret), plain);

  // The buffer is sized from the entry's size field, and readStored must fill all of it.
  std::vector<std::uint8_t> stored(secret->size);
  ASSERT_EQ(archive->readStored(*secret, 0, stored.data(), stored.size()),
            static_cast<std::int64_t>(stored.size()));
  EXPECT_NE(stored, plain);
  scrambleEntry(stored); // the scrambler is its own inverse
  EXPECT_EQ(stored, plain);

  const PffEntry* open = archive->lookup("open.txt");
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->scrambled());
  EXPECT_EQ(archive->load(*open), plain);
}

TEST(PffArchive, EntryScramblerDescramblesFromAnyOffset) {
  // Streaming code that descrambles piecewise must get the same bytes.
  std::vector<std::uint8_t> whole(300);
  // Each byte is i * 7 cut to a byte, so neighbouring bytes differ and a misplaced piece would
  // show.
  for (std::size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> pieces = whole;
  scrambleEntry(whole);
  // The second argument is the piece's offset within the entry; the pieces 0..37, 37..137 and
  // 137..300 cover all 300 bytes once each.
  scrambleEntry(std::span(pieces).first(37), 0);
  scrambleEntry(std::span(pieces).subspan(37, 100), 37);
  scrambleEntry(std::span(pieces).subspan(137), 137);
  EXPECT_EQ(pieces, whole);
}

// readStored returns how many bytes it copied and stops at the end of the entry it was given
// instead of reading on into b.txt's bytes.
TEST(PffArchive, StreamingReadsStopAtTheEntryEnd) {
  auto archive = mounted(archiveOf({{"a.txt", bytesOf("first")}, {"b.txt", bytesOf("second")}}));
  ASSERT_TRUE(archive);
  const PffEntry* a = archive->lookup("a.txt");
  ASSERT_TRUE(a);
  char buffer[64] = {};
  // From offset 2 of the five bytes "first", only 3 remain, so a 64-byte request yields "rst". An
  // offset at or past the end gives 0 rather than a failure.
  EXPECT_EQ(archive->readStored(*a, 2, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "rst");
  EXPECT_EQ(archive->readStored(*a, 5, buffer, sizeof buffer), 0);
  EXPECT_EQ(archive->readStored(*a, 500, buffer, sizeof buffer), 0);
}

// Writes a u32 into an archive image.
void poke(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  // The caller keeps at + 4 within the image, because writeU32 receives only a raw pointer.
  writeU32(bytes.data() + at, value);
}

// Each case copies a good two-entry archive, damages one field and mounts the copy. Header and
// table faults must refuse the archive with a message containing the given text. A bad record only
// drops that entry, and every entry that is kept must still load.
TEST(PffArchive, DamagedArchivesAreRefusedOrReadSafely) {
  const auto good = archiveOf({{"one.txt", bytesOf("1111")}, {"two.txt", bytesOf("22222222")}});
  // Offset 16 of the header holds the entry table's offset, as the layout test below shows; the
  // record damages are placed relative to it.
  const std::uint32_t table = readU32(good.data() + 16);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* error; // nullptr: mounts (with entries left out)
    std::size_t entries;
  } cases[] = {
      {"empty file", [](auto& b) { b.clear(); }, "too short", 0},
      {"short header", [](auto& b) { b.resize(12); }, "too short", 0},
      {"header size 24", [](auto& b) { poke(b, 0, 24); }, "header of 24 bytes", 0},
      {"record size 40", [](auto& b) { poke(b, 12, 40); }, "entry records of 40", 0},
      {"table outside", [](auto& b) { poke(b, 16, 0xFFFFFFF0u); }, "outside the file", 0},
      {"count too big", [](auto& b) { poke(b, 8, 3); }, "outside the file", 0},
      {"count overflows", [](auto& b) { poke(b, 8, 0xFFFFFFFFu); }, "outside the file", 0},
      {"entry past end", [&](auto& b) { poke(b, table + 36 + 8, 1000); }, // second record's size
       nullptr, 1},
      {"entry offset past end", [&](auto& b) { poke(b, table + 4, 0xFFFFFFFFu); }, nullptr, 1},
      {"name without NUL", [&](auto& b) { std::memset(b.data() + table + 16, 'q', 20); }, nullptr,
       2},
  };
  // Worked numbers: the good image is a 20-byte header, 4 + 8 data bytes, and the table at 32 with
  // two 36-byte records, 104 bytes in all. A count of 3 needs 32 + 108 bytes, more than the file
  // holds, and a count of 0xFFFFFFFF times 36 exceeds 32 bits, yet both must be reported as
  // outside the file.
  for (const Case& c : cases) {
    auto bytes = good;
    c.damage(bytes);
    std::string error;
    auto archive = mounted(bytes, &error);
    if (c.error) {
      EXPECT_FALSE(archive) << c.what;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
      continue;
    }
    ASSERT_TRUE(archive) << c.what << ": " << error;
    EXPECT_EQ(archive->entries().size(), c.entries) << c.what;
    // skippedEntries counts the dropped records, so kept and skipped add up to the two written.
    EXPECT_EQ(archive->skippedEntries(), 2 - c.entries) << c.what;
    for (const PffEntry& e : archive->entries()) EXPECT_TRUE(archive->load(e)) << c.what;
  }
}

// Mounting from a path must keep the file open. A path that does not exist must report "cannot
// open", and a directory must be refused.
TEST(PffArchive, MountsFromAFileAndKeepsItOpen) {
  test::Sandbox box;
  std::string error;
  ASSERT_TRUE(writePff((box / "x.pff").string(), {{{"data.bin", bytesOf("payload")}}}, &error))
      << error;
  auto archive = PffArchive::mount((box / "x.pff").string(), &error);
  ASSERT_TRUE(archive) << error;
  // The archive stays readable while mounted, even once its name is gone.
  std::filesystem::remove(box / "x.pff");
  const PffEntry* e = archive->lookup("DATA.BIN");
  ASSERT_TRUE(e);
  EXPECT_EQ(archive->load(*e), bytesOf("payload"));

  EXPECT_FALSE(PffArchive::mount((box / "missing.pff").string(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  EXPECT_FALSE(PffArchive::mount(box.path().string(), &error)); // a directory
}

// A 20-byte header holds its own size at 0, the entry count at 8, the record size at 12 and the
// table offset at 16. The data follows in input order with no padding, then one 36-byte record per
// entry: flags at 0, data offset at 4, size at 8 and a NUL-terminated name from 16.
TEST(PffWriter, WritesTheArchiveLayout) {
  auto bytes = archiveOf({{"b.txt", bytesOf("BB")}, {"a.txt", bytesOf("AAA"), true}});
  // 20 header bytes, 2 + 3 data bytes and two 36-byte records make 97 bytes.
  ASSERT_EQ(bytes.size(), 20u + 5u + 2u * 36u);
  EXPECT_EQ(readU32(bytes.data()), 20u);
  EXPECT_EQ(readU32(bytes.data() + 8), 2u);
  EXPECT_EQ(readU32(bytes.data() + 12), 36u);
  // The table starts right after the data, at 20 + 2 + 3 = 25.
  EXPECT_EQ(readU32(bytes.data() + 16), 25u);
  const std::uint8_t* first = bytes.data() + 25;
  EXPECT_EQ(readU32(first), 0u);
  EXPECT_EQ(readU32(first + 4), 20u);
  EXPECT_EQ(readU32(first + 8), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(first + 16), "b.txt");
  // Records keep input order, b.txt before a.txt, even though a mounted archive lists entries
  // sorted.
  const std::uint8_t* second = first + 36;
  EXPECT_EQ(readU32(second), kPffScrambled);
  EXPECT_EQ(readU32(second + 4), 22u);
  EXPECT_NE(std::string(bytes.begin() + 22, bytes.begin() + 25), "AAA"); // stored scrambled
}

// The 19-character name is accepted and only the 20-character one fails, which fits the 20 bytes a
// record leaves for a name and its NUL.
TEST(PffWriter, RefusesNamesTheArchiveCannotHold) {
  struct Case {
    std::vector<PffInput> inputs;
    const char* error;
  } cases[] = {
      {{{"", {}}}, "no name"},
      {{{"maps\\a.trn", {}}}, "directory part"},
      {{{"a_name_of_twenty_ch", {}}, {"a_name_of_twenty_chr", {}}}, "longer than 19"},
      {{{"same.txt", {}}, {"SAME.TXT", {}}}, "occurs twice"},
      {{{"blank.txt ", {}}}, "ends with a blank"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(buildPff(c.inputs, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

} // namespace
} // namespace kav::gamedata
