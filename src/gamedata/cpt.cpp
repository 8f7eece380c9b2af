/*
 * Decodes and builds the terrain height file. decodeCpt looks for the first depth chunk at 4-byte
 * steps after the header. It hands a CDEP chunk to a decoder that unpacks per-row bit fields
 * through BitReader, and a DPTH chunk to one that copies raw u16 rows. The encoders write the same
 * two layouts, and buildCptFile places chunks after a zeroed header, each padded to 4 bytes, with
 * POLY at the end.
 */
#include "gamedata/cpt.h"

#include <algorithm>
#include <cstring>

namespace kav::gamedata {
namespace {

constexpr std::size_t kGridCells = static_cast<std::size_t>(kCptGrid) * kCptGrid;

bool tagIs(std::span<const std::uint8_t> file, std::size_t at, const char (&tag)[5]) {
  return std::memcmp(file.data() + at, tag, 4) == 0;
}

// Reads bit fields least significant bit first: a field is taken from the
// 32-bit little-endian word at the current byte, shifted right by the bit
// offset. Bytes past the end of the data read as 0 (callers check that every
// field they take lies inside it).
class BitReader {
 public:
  // Positions are counted in bits from the start of the data, so a field can begin in the middle
  // of a byte.
  BitReader(std::span<const std::uint8_t> data, std::size_t byte) : m_data(data), m_bit(byte * 8) {}

  std::uint64_t bitsLeft() const {
    const std::uint64_t total = std::uint64_t{m_data.size()} * 8;
    return m_bit >= total ? 0 : total - m_bit;
  }

  std::uint32_t take(unsigned n) {
    const std::size_t byte = static_cast<std::size_t>(m_bit >> 3);
    std::uint32_t word = 0;
    if (byte + 4 <= m_data.size()) {
      const std::uint8_t* p = m_data.data() + byte;
      word = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
             (std::uint32_t{p[3]} << 24);
    } else {
      for (std::size_t k = 0; k < 4 && byte + k < m_data.size(); ++k)
        word |= std::uint32_t{m_data[byte + k]} << (8 * k);
    }
    m_bit += n;
    // The shift is the offset within the starting byte, at most 7, so fields of up to 25 bits fit
    // in the word; e.g. at bit 13 a 4-bit field is bits 5..8 of the word read from byte 1.
    return (word >> (static_cast<unsigned>(m_bit - n) & 7u)) & ((1u << n) - 1u);
  }

  void skip(std::uint64_t bits) { m_bit += bits; }

 private:
  std::span<const std::uint8_t> m_data;
  std::uint64_t m_bit;
};

void decodeCdep(std::span<const std::uint8_t> file, std::size_t at, std::span<std::int32_t> grid) {
  // Too few bytes for the tag and both sizes leaves the grid untouched.
  if (file.size() - at < 8) return;
  const int rows = file[at + 4] | (file[at + 5] << 8);
  const int columns = file[at + 6] | (file[at + 7] << 8);
  BitReader bits(file, at + 8);
  const int keptColumns = std::min(columns, kCptGrid);
  for (int r = 0; r < rows && r < kCptGrid; ++r) {
    // 20 bits are the row's 4-bit width and 16-bit base.
    if (bits.bitsLeft() < 20) return;
    const unsigned width = bits.take(4);
    const std::uint32_t base = bits.take(16);
    // The whole row must be in the file before any of it is stored.
    if (bits.bitsLeft() < std::uint64_t{width} * static_cast<std::uint64_t>(columns)) return;
    std::int32_t* out = grid.data() + static_cast<std::size_t>(r) * kCptGrid;
    if (width == 0) {
      // A width of 0 means every value in the row equals the base, and no value bits follow.
      std::fill_n(out, keptColumns, static_cast<std::int32_t>(base * 2));
      continue;
    }
    for (int c = 0; c < keptColumns; ++c)
      out[c] = static_cast<std::int32_t>(((base + bits.take(width)) & 0xFFFFu) * 2);
    // Columns beyond the grid are passed over.
    bits.skip(std::uint64_t{width} * static_cast<std::uint64_t>(columns - keptColumns));
  }
}

void decodeDpth(std::span<const std::uint8_t> file, std::size_t at, std::span<std::int32_t> grid) {
  const std::size_t data = at + 4;
  const std::size_t rowBytes = static_cast<std::size_t>(kCptGrid) * 2;
  // Only whole rows that fit in the file are copied; e.g. 3000 bytes after the tag hold one
  // 2048-byte row, so one row is filled.
  const std::size_t rows =
      std::min<std::size_t>(kCptGrid, (file.size() - std::min(file.size(), data)) / rowBytes);
  for (std::size_t i = 0; i < rows * kCptGrid; ++i) {
    const std::uint8_t* p = file.data() + data + i * 2;
    grid[i] = static_cast<std::int32_t>((p[0] | (p[1] << 8)) * 2);
  }
}

void pad4(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

} // namespace

CptResult decodeCpt(std::span<const std::uint8_t> file, std::span<std::int32_t> grid) {
  // CPT0 is checked before the grid's size, so an old file is refused whatever grid is passed.
  if (file.size() < 4) return CptResult::TooShort;
  if (tagIs(file, 0, "CPT0")) return CptResult::Obsolete;
  // A grid with fewer than 1024 × 1024 cells is left alone, and the result is still Ok.
  if (grid.size() < kGridCells) return CptResult::Ok;
  // Tags are tested only on 4-byte boundaries from the end of the 160-byte header; meeting POLY
  // first ends the search and leaves the grid untouched.
  for (std::size_t at = kCptHeaderBytes; at + 4 <= file.size(); at += 4) {
    if (tagIs(file, at, "CDEP")) {
      decodeCdep(file, at, grid);
      break;
    }
    if (tagIs(file, at, "DPTH")) {
      decodeDpth(file, at, grid);
      break;
    }
    if (tagIs(file, at, "POLY")) break;
  }
  return CptResult::Ok;
}

std::vector<std::uint8_t> encodeCdepChunk(std::span<const std::uint16_t> values, int rows,
                                          int columns) {
  // Sizes must fit the chunk's u16 fields, and values must cover every cell; otherwise the result
  // is empty.
  if (rows < 0 || columns < 0 || rows > 65535 || columns > 65535 ||
      values.size() < static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns))
    return {};
  std::vector<std::uint8_t> out = {'C', 'D', 'E', 'P'};
  out.push_back(static_cast<std::uint8_t>(rows));
  out.push_back(static_cast<std::uint8_t>(rows >> 8));
  out.push_back(static_cast<std::uint8_t>(columns));
  out.push_back(static_cast<std::uint8_t>(columns >> 8));

  // acc holds pending bits, lowest first as BitReader reads them, and each full byte is flushed
  // into out.
  std::uint64_t acc = 0;
  unsigned held = 0;
  auto put = [&](std::uint32_t v, unsigned n) {
    acc |= std::uint64_t{v & ((1u << n) - 1u)} << held;
    held += n;
    while (held >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      held -= 8;
    }
  };
  for (int r = 0; r < rows; ++r) {
    const auto row =
        values.subspan(static_cast<std::size_t>(r) * columns, static_cast<std::size_t>(columns));
    std::uint16_t lo = 0xFFFF, hi = 0;
    for (std::uint16_t v : row) lo = std::min(lo, v), hi = std::max(hi, v);
    // An empty row would leave lo above hi, so both are set to 0, which gives a width of 0.
    if (row.empty()) lo = hi = 0;
    unsigned width = 0;
    while (width < 16 && (std::uint32_t{hi} - lo) >> width) ++width;
    // The 4-bit width field holds at most 15, so a row whose span needs 16 bits makes the whole
    // chunk empty.
    if (width > 15) return {};
    put(width, 4);
    put(lo, 16);
    if (width > 0)
      for (std::uint16_t v : row) put(static_cast<std::uint32_t>(v - lo), width);
  }
  // Leftover bits fill one last byte, with its upper bits zero.
  if (held > 0) out.push_back(static_cast<std::uint8_t>(acc));
  return out;
}

std::vector<std::uint8_t> encodeDpthChunk(std::span<const std::uint16_t> values) {
  std::vector<std::uint8_t> out = {'D', 'P', 'T', 'H'};
  out.reserve(4 + kGridCells * 2);
  for (std::size_t i = 0; i < kGridCells; ++i) {
    // Values past the input are written as 0; input beyond kCptGrid² values is ignored.
    const std::uint16_t v = i < values.size() ? values[i] : 0;
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return out;
}

std::vector<std::uint8_t> buildCptFile(const std::vector<std::vector<std::uint8_t>>& chunks) {
  // The header is all zeros apart from the CPT1 tag.
  std::vector<std::uint8_t> out(kCptHeaderBytes, 0);
  std::memcpy(out.data(), "CPT1", 4);
  for (const auto& chunk : chunks) {
    out.insert(out.end(), chunk.begin(), chunk.end());
    // The padding keeps the next chunk's tag on a 4-byte boundary, where decodeCpt looks for it;
    // the 160-byte header is itself a multiple of 4.
    pad4(out);
  }
  for (char c : {'P', 'O', 'L', 'Y'}) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

} // namespace kav::gamedata
