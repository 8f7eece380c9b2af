#pragma once
// The terrain's depth (height) data file, `.cpt`: a 160-byte header the editor
// skips, then chunks that each start at a 4-byte boundary with a 4-byte tag:
//   "CDEP"  u16 rows, u16 columns, then per row a 4-bit value width w, a 16-bit
//           base b and `columns` values of w bits; a cell stores (b + value)
//           mod 65536. Bit fields are read least significant bit first.
//   "DPTH"  1024 × 1024 little-endian u16 values, row after row.
//   "POLY"  the end of the depth information.
// Unknown tags are skipped by moving on to the next 4-byte boundary. A file
// that starts with "CPT0" has the older layout and is refused.

#include <cstdint>
#include <span>
#include <vector>

namespace kav::gamedata {

inline constexpr int kCptGrid = 1024; // the height grid is kCptGrid × kCptGrid cells
inline constexpr std::size_t kCptHeaderBytes = 160;

enum class CptResult {
  Ok,       // decoded (a file without a depth chunk leaves the grid at 0)
  TooShort, // fewer than 4 bytes: treated as a missing height file
  Obsolete, // starts with "CPT0"
};

// Decodes the first CDEP or DPTH chunk into `grid` (kCptGrid² cells, row after
// row from the top left), each cell twice the stored 16-bit value. Cells the
// chunk does not reach stay as they were. A chunk larger than the grid is cut
// to it; a chunk that runs past the end of the file fills the rows it holds
// completely.
CptResult decodeCpt(std::span<const std::uint8_t> file, std::span<std::int32_t> grid);

// --- writing (the sample game and the tests) ---

// A CDEP chunk of `rows` × `columns` stored values; nothing when a row's values
// span more than 15 bits (such data needs a DPTH chunk).
std::vector<std::uint8_t> encodeCdepChunk(std::span<const std::uint16_t> values, int rows,
                                          int columns);
// A DPTH chunk of kCptGrid² stored values (missing values are 0).
std::vector<std::uint8_t> encodeDpthChunk(std::span<const std::uint16_t> values);
// A whole `.cpt` file: the 160-byte header, the chunks in order (each padded
// to a 4-byte boundary), and "POLY".
std::vector<std::uint8_t> buildCptFile(const std::vector<std::vector<std::uint8_t>>& chunks);

} // namespace kav::gamedata
