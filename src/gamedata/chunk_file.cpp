/*
 * Parses and writes the nested chunk container. readChunkFile walks the bytes with its own stack
 * of open sequences, appends each chunk to a flat node table and links it as a first child or next
 * sibling; ChunkFile::find follows those links. ChunkWriter appends headers and contents to one
 * buffer, remembers where each open container's header sits, and patches that header's size word
 * when the container is closed.
 */
#include "gamedata/chunk_file.h"

#include <algorithm>

#include "gamedata/byte_io.h"

namespace kav::gamedata {

// The low byte is the first character in file order, so chunkTag("GHDR") comes back as "GHDR".
std::string chunkTagText(std::uint32_t tag) {
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(tag >> (8 * i));
    if (c >= 0x20 && c < 0x7F) text[static_cast<std::size_t>(i)] = static_cast<char>(c);
  }
  return text;
}

int ChunkFile::find(int parent, std::uint32_t tag, int nth) const {
  for (int i = firstChildOf(parent); i >= 0; i = node(i).nextSibling) {
    if (node(i).tag != tag) continue;
    // nth counts down past earlier matches: with nth 1 the first match is skipped and the second
    // is returned.
    if (nth-- == 0) return i;
  }
  return -1;
}

ChunkError readChunkFile(std::span<const std::uint8_t> bytes, std::uint32_t expectedTag,
                         ChunkFile& out) {
  out = ChunkFile{};
  const std::uint8_t* p = bytes.data();
  const std::size_t size = bytes.size();
  // The tag is read even from a file too short for the rest, so a wrong tag is reported ahead of a
  // short file.
  if (size >= 4) out.fileTag = readU32(p);
  if (size >= 4 && expectedTag != 0 && out.fileTag != expectedTag) return ChunkError::WrongFileTag;
  // Too short for the file header plus the root chunk header is reported like any other short
  // read.
  if (size < kChunkFileHeaderBytes + kChunkHeaderBytes) return ChunkError::Allocation;
  out.version = static_cast<std::uint16_t>(p[4] | p[5] << 8);
  out.headerWord = static_cast<std::uint16_t>(p[6] | p[7] << 8);
  out.rootTag = readU32(p + 8);

  // One frame per open sequence: where it ends and its last chunk so far. The
  // loop keeps its own stack, so nesting depth costs no call stack.
  struct Frame {
    int parent;
    std::size_t end;
    int last;
  };
  std::vector<Frame> open;
  std::size_t pos = kChunkFileHeaderBytes + kChunkHeaderBytes;
  // The root frame ends where the root header's 24-bit size says; its container bit is ignored,
  // and parent -1 makes its first chunk firstTopLevel.
  open.push_back({-1, pos + (readU32(p + 12) & kChunkSizeMask), -1});
  out.nodes.reserve(64);
  while (!open.empty()) {
    Frame& frame = open.back();
    // A sequence closes only when pos lands exactly on its end; the size checks below keep pos
    // from stepping past it.
    if (pos == frame.end) {
      open.pop_back();
      continue;
    }
    // Fewer than 8 bytes left in the parent means a size that does not fit (Malformed); fewer left
    // in the file means the file was cut short.
    if (frame.end - pos < kChunkHeaderBytes) return ChunkError::Malformed;
    if (size - pos < kChunkHeaderBytes) return ChunkError::Allocation;
    const std::uint32_t tag = readU32(p + pos);
    const std::uint32_t word = readU32(p + pos + 4);
    const std::size_t length = word & kChunkSizeMask;
    // For example, a parent ending at 100 with a header at 80 leaves room for at most 12 content
    // bytes.
    if (length > frame.end - pos - kChunkHeaderBytes) return ChunkError::Malformed;
    if (out.nodes.size() >= kMaxChunkNodes) return ChunkError::Allocation;
    const bool container = (word & kChunkContainerBit) != 0;
    const std::size_t contents = pos + kChunkHeaderBytes;
    // A data chunk is read whole; a container's end is met by its last child.
    if (!container && size - contents < length) return ChunkError::Allocation;

    ChunkNode node;
    node.tag = tag;
    node.container = container;
    if (!container) node.data = bytes.subspan(contents, length);
    // whole is clipped to the file, since a container's length is checked only against its parent,
    // and the root's end is never checked against the file size.
    node.whole = bytes.subspan(pos, std::min(size - pos, kChunkHeaderBytes + length));
    const int index = static_cast<int>(out.nodes.size());
    out.nodes.push_back(node);
    if (frame.last >= 0)
      out.nodes[static_cast<std::size_t>(frame.last)].nextSibling = index;
    else if (frame.parent >= 0)
      out.nodes[static_cast<std::size_t>(frame.parent)].firstChild = index;
    else
      out.firstTopLevel = index;
    frame.last = index;
    if (container) {
      pos = contents;
      // The container's children are read next; this new frame ends where its contents stop, and
      // the parent frame resumes after it.
      open.push_back({index, contents + length, -1});
    } else {
      pos = contents + length;
    }
  }
  return ChunkError::None;
}

ChunkWriter::ChunkWriter(std::uint32_t fileTag, std::uint16_t version, std::uint16_t headerWord,
                         std::uint32_t rootTag) {
  // The root begins as an ordinary container, so finish() closes it like any other.
  m_out.resize(kChunkFileHeaderBytes);
  writeU32(m_out.data(), fileTag);
  m_out[4] = static_cast<std::uint8_t>(version);
  m_out[5] = static_cast<std::uint8_t>(version >> 8);
  m_out[6] = static_cast<std::uint8_t>(headerWord);
  m_out[7] = static_cast<std::uint8_t>(headerWord >> 8);
  begin(rootTag);
}

void ChunkWriter::header(std::uint32_t tag, std::uint32_t sizeWord) {
  const std::size_t at = m_out.size();
  m_out.resize(at + kChunkHeaderBytes);
  writeU32(m_out.data() + at, tag);
  writeU32(m_out.data() + at + 4, sizeWord);
}

void ChunkWriter::begin(std::uint32_t tag) {
  // The header's offset is kept so end() can patch the size word once the length is known; until
  // then the word holds only the container bit.
  m_open.push_back(m_out.size());
  header(tag, kChunkContainerBit);
}

void ChunkWriter::end() {
  // An end() with no open container does nothing.
  if (m_open.empty()) return;
  const std::size_t at = m_open.back();
  m_open.pop_back();
  // The length counts everything after this header, nested chunks included; e.g. two data chunks
  // of 4 bytes each give 24.
  const std::size_t length = m_out.size() - at - kChunkHeaderBytes;
  // An oversize length is masked to 24 bits and reported through ok(); the bytes are still
  // written.
  if (length > kChunkSizeMask) m_ok = false;
  writeU32(m_out.data() + at + 4,
           kChunkContainerBit | static_cast<std::uint32_t>(length & kChunkSizeMask));
}

void ChunkWriter::data(std::uint32_t tag, std::span<const std::uint8_t> contents) {
  if (contents.size() > kChunkSizeMask) m_ok = false;
  header(tag, static_cast<std::uint32_t>(contents.size() & kChunkSizeMask));
  m_out.insert(m_out.end(), contents.begin(), contents.end());
}

void ChunkWriter::raw(std::span<const std::uint8_t> bytes) {
  m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> ChunkWriter::finish() {
  while (!m_open.empty()) end();
  return std::move(m_out);
}

} // namespace kav::gamedata
