// kavtool xca: the two system compression formats on whole files, as the BMS
// export and import use them for the embedded mission.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "kavtool/commands.h"
#include "platform/compression.h"

namespace kav::tool {

namespace {

constexpr const char* kUsage =
    "usage: kavtool xca compress|decompress --format huffman|lznt1 IN OUT [--size N]";

// The largest output an LZNT1 stream is unpacked to without --size.
constexpr std::size_t kUnsizedLimit = std::size_t{1} << 30;

// Reads the whole file in binary; nullopt when it cannot be opened or the stream goes bad, while
// an empty file gives an empty vector.
std::optional<std::vector<std::uint8_t>> readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Writes through a temporary file next to the target, so that a failed write
// never leaves a truncated file in place of an earlier one.
bool writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary file is the target path plus ".kavtmp"; an existing file of that name is
  // overwritten.
  const std::string temp = path + ".kavtmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing before the check makes buffered write errors show up while the temporary file can
    // still be removed.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  // rename replaces the target in one step; on failure the temporary file is removed and the
  // target is left as it was.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// A decimal size of at most 0xFFFFFFFF (sizes travel as u32).
std::optional<std::size_t> parseSize(const std::string& text) {
  // More than ten characters is rejected before the loop, so value cannot overflow: ten digits
  // stay below 10^10. "4294967295" passes, "4294967296" fails the check after the loop, and
  // leading zeros are allowed.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::size_t>(value);
}

} // namespace

int cmdXca(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const auto formatName = args.option("--format");
  const auto sizeText = args.option("--size");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  // The verb must be the first positional, followed by exactly the input and output paths.
  if (pos.size() != 3 || (pos[0] != "compress" && pos[0] != "decompress")) return fail(ctx, kUsage);
  const bool packing = pos[0] == "compress";
  if (!formatName) return fail(ctx, "--format huffman|lznt1 is required");
  const auto format = platform::compressionFormatFromName(*formatName);
  if (!format) return fail(ctx, "unknown format '" + *formatName + "' (huffman or lznt1)");

  std::optional<std::size_t> size;
  if (sizeText) {
    // --size is refused for compress rather than ignored.
    if (packing) return fail(ctx, "--size is only for decompress");
    size = parseSize(*sizeText);
    if (!size) return fail(ctx, "--size needs a number of bytes up to 4294967295");
  } else if (!packing && *format == platform::CompressionFormat::XpressHuffman) {
    return fail(ctx, "decompress --format huffman needs --size N: the stream does not record "
                     "its length");
  }

  const std::string& inPath = pos[1];
  const std::string& outPath = pos[2];
  auto input = readWhole(inPath);
  if (!input) return fail(ctx, "cannot read '" + inPath + "'");

  std::optional<std::vector<std::uint8_t>> output;
  std::string error;
  if (packing) {
    // compress reports failure only as an empty result, which is shown as the input being too
    // large.
    output = platform::compress(*format, *input);
    if (!output) return fail(ctx, "cannot compress '" + inPath + "': it is too large");
  } else {
    // With --size the format's own decompressor unpacks to that size; without it only lznt1 can
    // reach here, unpacked to at most kUnsizedLimit (1 GiB) bytes.
    output = size ? platform::decompress(*format, *input, *size, &error)
                  : platform::decompressLznt1Unsized(*input, kUnsizedLimit, &error);
    if (!output) return fail(ctx, "cannot decompress '" + inPath + "': " + error);
  }
  // Output is written only after compression or decompression has succeeded, and through a
  // temporary file so a failed write keeps any earlier OUT.
  if (!writeWhole(outPath, *output)) return fail(ctx, "cannot write '" + outPath + "'");
  ctx.out << inPath << ": " << input->size() << " bytes -> " << outPath << ": " << output->size()
          << " bytes (" << platform::compressionFormatName(*format) << ")\n";
  return 0;
}

} // namespace kav::tool
