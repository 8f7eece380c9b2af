#include "gamedata/bfc1.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "gamedata/byte_io.h"
#include "platform/files.h"

namespace kav::gamedata {
namespace {

// DEFLATE cannot expand data by more than about 1032 to 1; a stated size
// beyond that is a damaged header, refused before anything is allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kSlack = 1024;

} // namespace

bool isBfc1(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, kBfc1Tag);
}

std::optional<std::vector<std::uint8_t>> unwrapBfc1(std::vector<std::uint8_t> bytes) {
  if (!isBfc1(bytes)) return bytes;
  if (bytes.size() < 8) return std::nullopt;
  const std::uint32_t stated = readU32(bytes.data() + 4);
  const std::uint64_t streamSize = bytes.size() - 8;
  if (stated > streamSize * kMaxInflateRatio + kSlack) return std::nullopt;

  std::vector<std::uint8_t> out;
  if (!platform::sizeForLoad(out, stated)) return std::nullopt;

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  // zlib counts in uInt; feed and drain in pieces that fit.
  constexpr std::uint64_t kPiece = std::numeric_limits<uInt>::max();
  const std::uint8_t* in = bytes.data() + 8;
  std::uint64_t inLeft = streamSize;
  std::uint64_t outDone = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (z.avail_in == 0 && inLeft > 0) {
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = static_cast<uInt>(std::min(inLeft, kPiece));
      in += z.avail_in;
      inLeft -= z.avail_in;
    }
    // One spare byte of room beyond the stated size lets a stream that holds
    // more than it says show itself instead of stopping quietly.
    std::uint8_t spare = 0;
    if (outDone < out.size()) {
      z.next_out = out.data() + outDone;
      z.avail_out = static_cast<uInt>(std::min<std::uint64_t>(out.size() - outDone, kPiece));
    } else {
      z.next_out = &spare;
      z.avail_out = 1;
    }
    const uInt before = z.avail_out;
    const uInt inBefore = z.avail_in;
    rc = inflate(&z, Z_NO_FLUSH);
    const uInt produced = before - z.avail_out;
    if (outDone >= out.size() && produced > 0) {
      rc = Z_DATA_ERROR; // more data than stated
      break;
    }
    outDone += produced;
    if (rc == Z_BUF_ERROR && produced == 0 && inBefore == z.avail_in && inLeft == 0) break;
    if (rc == Z_BUF_ERROR) rc = Z_OK;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END || outDone != out.size()) return std::nullopt;
  return out;
}

std::vector<std::uint8_t> wrapBfc1(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out(8);
  std::copy(kBfc1Tag, kBfc1Tag + 4, out.begin());
  writeU32(out.data() + 4, static_cast<std::uint32_t>(data.size()));

  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  constexpr std::uint64_t kPiece = std::numeric_limits<uInt>::max();
  const std::uint8_t* in = data.data();
  std::uint64_t inLeft = data.size();
  std::uint8_t chunk[65536];
  int rc = Z_OK;
  do {
    if (z.avail_in == 0 && inLeft > 0) {
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = static_cast<uInt>(std::min(inLeft, kPiece));
      in += z.avail_in;
      inLeft -= z.avail_in;
    }
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = deflate(&z, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (rc != Z_STREAM_END && rc != Z_STREAM_ERROR);
  deflateEnd(&z);
  return out;
}

} // namespace kav::gamedata
