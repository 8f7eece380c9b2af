#pragma once
// The chunk container of the game's model files (.3DI): an 8-byte file header
// (tag, u16 version, u16 not examined), one chunk header whose size is the
// length of the chunk sequence that follows, then that sequence. A chunk header
// is a u32 tag (its four characters in file order) and a u32 size word: bits
// 0..23 the size of the contents, bit 31 set when the contents are chunks
// again. All integers are little-endian.
//
// Reading builds a table of at most 2,000 nodes over the file's bytes (the
// nodes point into the buffer the caller keeps). Every chunk's size is checked
// against what is left of its parent before it is taken, so a damaged size can
// never reach outside the file or into a sibling.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::gamedata {

inline constexpr std::size_t kMaxChunkNodes = 2000;
inline constexpr std::uint32_t kChunkContainerBit = 0x80000000u;
inline constexpr std::uint32_t kChunkSizeMask = 0x00FFFFFFu;
inline constexpr std::size_t kChunkHeaderBytes = 8;
inline constexpr std::size_t kChunkFileHeaderBytes = 8;

// A tag from its four characters in file order ("GHDR").
constexpr std::uint32_t chunkTag(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}
// The four characters of a tag (non-printing bytes as '?').
std::string chunkTagText(std::uint32_t tag);

enum class ChunkError {
  None,
  WrongFileTag, // the file does not start with the expected tag
  Allocation,   // more than 2,000 chunks, or a read came up short (truncated file)
  Malformed,    // a size that does not fit its parent, a partial chunk header
};

struct ChunkNode {
  std::uint32_t tag = 0;
  bool container = false;
  std::span<const std::uint8_t> data;  // the contents (empty for a container)
  std::span<const std::uint8_t> whole; // header and contents, as stored
  int firstChild = -1;
  int nextSibling = -1;
};

struct ChunkFile {
  std::uint32_t fileTag = 0;
  std::uint16_t version = 0;
  std::uint16_t headerWord = 0; // the header's second u16, not examined
  std::uint32_t rootTag = 0;    // the tag of the sequence's header, not examined
  std::vector<ChunkNode> nodes;
  int firstTopLevel = -1; // the first chunk of the root's sequence

  // The `nth` child of `parent` (-1: the root) with this tag, or -1.
  int find(int parent, std::uint32_t tag, int nth = 0) const;
  int firstChildOf(int parent) const {
    return parent < 0 ? firstTopLevel : nodes[static_cast<std::size_t>(parent)].firstChild;
  }
  const ChunkNode& node(int index) const { return nodes[static_cast<std::size_t>(index)]; }
};

// Reads the container in `bytes` (which must outlive `out`). With an
// `expectedTag`, a file whose tag differs is refused before anything else.
ChunkError readChunkFile(std::span<const std::uint8_t> bytes, std::uint32_t expectedTag,
                         ChunkFile& out);

// Writes a chunk container: open containers with begin(), add data chunks,
// close with end(); finish() closes what is still open and gives the file.
class ChunkWriter {
 public:
  ChunkWriter(std::uint32_t fileTag, std::uint16_t version, std::uint16_t headerWord = 0,
              std::uint32_t rootTag = chunkTag("ROOT"));

  void begin(std::uint32_t tag);
  void end();
  void data(std::uint32_t tag, std::span<const std::uint8_t> contents);
  // Bytes copied as they stand (a whole chunk kept from another file).
  void raw(std::span<const std::uint8_t> bytes);
  // False when a chunk's contents exceeded the 24-bit size field.
  bool ok() const { return m_ok; }
  std::vector<std::uint8_t> finish();

 private:
  void header(std::uint32_t tag, std::uint32_t sizeWord);
  std::vector<std::uint8_t> m_out;
  std::vector<std::size_t> m_open; // offsets of the open containers' headers
  bool m_ok = true;
};

} // namespace kav::gamedata
