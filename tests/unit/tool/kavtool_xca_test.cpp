/*
 * Drives kavtool xca compress and decompress through runTool. 100000 bytes of sample text make a
 * round trip in both formats, and a fixed LZNT1 stream decodes to a known length. Each argument or
 * data error must exit with code 1 and leave an existing output file as it was.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "kavtool/tool.h"
#include "run_tool.h"
#include "support/sample_data.h"
#include "support/sandbox.h"

namespace kav::tool {
namespace {

TEST(KavtoolXca, CompressesAndDecompressesFilesInBothFormats) {
  test::Sandbox box;
  const auto data = test::sampleData(test::DataKind::Text, 100000);
  const std::string in = box.write("mission.mis", data).string();
  const std::string packed = (box / "mission.xca").string();
  const std::string back = (box / "back.mis").string();

  // Both formats reuse the same packed and back paths, each pass overwriting the files of the pass
  // before.
  for (const char* format : {"huffman", "lznt1"}) {
    SCOPED_TRACE(format);
    Result c = runTool({"xca", "compress", "--format", format, in, packed});
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_NE(c.out.find("100000 bytes"), std::string::npos) << c.out;
    // The sample text must pack to less than half its 100000 bytes in either format.
    EXPECT_LT(test::readBytes(packed).size(), data.size() / 2);

    // --size gives the expected output length; for huffman it is required, as the error test
    // checks.
    Result d = runTool({"xca", "decompress", "--format", format, packed, back, "--size", "100000"});
    ASSERT_EQ(d.code, 0) << d.err;
    EXPECT_TRUE(test::readBytes(back) == data);
  }
  // LZNT1 chunks record their own length, so the size may be left out.
  std::filesystem::remove(back);
  Result d = runTool({"xca", "decompress", "--format", "lznt1", packed, back});
  ASSERT_EQ(d.code, 0) << d.err;
  EXPECT_TRUE(test::readBytes(back) == data);
}

TEST(KavtoolXca, DecodesThePublishedLznt1Example) {
  test::Sandbox box;
  const std::vector<std::uint8_t> stream = {
      0x38, 0xb0, 0x88, 0x46, 0x23, 0x20, 0x00, 0x20, 0x47, 0x20, 0x41, 0x00, 0x10, 0xa2, 0x47,
      0x01, 0xa0, 0x45, 0x20, 0x44, 0x00, 0x08, 0x45, 0x01, 0x50, 0x79, 0x00, 0xc0, 0x45, 0x20,
      0x05, 0x24, 0x13, 0x88, 0x05, 0xb4, 0x02, 0x4a, 0x44, 0xef, 0x03, 0x58, 0x02, 0x8c, 0x09,
      0x16, 0x01, 0x48, 0x45, 0x00, 0xbe, 0x00, 0x9e, 0x00, 0x04, 0x01, 0x18, 0x90, 0x00};
  const std::string in = box.write("song.lznt1", stream).string();
  const std::string out = (box / "song.txt").string();
  // The --option=value forms are accepted as well as separate arguments.
  Result r = runTool({"xca", "decompress", "--format=lznt1", "--size=142", in, out});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string text = test::readFile(out);
  // The stream must decode to exactly 142 bytes; only the first 12 and the final NUL are compared.
  ASSERT_EQ(text.size(), 142u);
  EXPECT_EQ(text.substr(0, 12), "F# F# G A A ");
  EXPECT_EQ(text.back(), '\0');
}

TEST(KavtoolXca, ReportsErrorsAndKeepsTheOutputOnFailure) {
  test::Sandbox box;
  const std::string in = box.write("in.bin", std::string(5000, 'x')).string();
  const std::string junk = box.write("junk.bin", std::string(300, '\x11')).string();
  // Pre-filled so the final check can show that no failing case touched the output.
  const std::string out = box.write("out.bin", "keep me").string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"xca"}, "usage:"},
      {{"xca", "squeeze", "--format", "lznt1", in, out}, "usage:"},
      {{"xca", "compress", in, out}, "--format huffman|lznt1 is required"},
      {{"xca", "compress", "--format", "zip", in, out}, "unknown format 'zip'"},
      {{"xca", "compress", "--format", "lznt1", "--size", "10", in, out}, "only for decompress"},
      {{"xca", "decompress", "--format", "huffman", in, out}, "needs --size"},
      {{"xca", "decompress", "--format", "lznt1", "--size", "12x", in, out}, "--size needs"},
      {{"xca", "decompress", "--format", "lznt1", "--size", "99999999999", in, out},
       "--size needs"},
      {{"xca", "compress", "--format", "lznt1", (box / "missing.bin").string(), out},
       "cannot read"},
      {{"xca", "decompress", "--format", "huffman", "--size", "100", junk, out},
       "damaged data: bad code-length table"},
      {{"xca", "compress", "--level", "9", "--format", "lznt1", in, out}, "unknown option --level"},
  };
  for (const Case& c : cases) {
    Result r = runTool(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // No case, including those with a readable input, may have replaced or truncated out.bin.
  EXPECT_EQ(test::readFile(out), "keep me");
}

} // namespace
} // namespace kav::tool
