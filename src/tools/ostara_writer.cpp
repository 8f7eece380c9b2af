/*
 * Builds the text of an Ostara project and packs it into a compressed file. Each OstaraWriter
 * method appends one element or container to m_body and returns the writer for chaining, so
 * elements appear in call order. text() wraps the body in the OSTARA_PROJECT root. compressOstara
 * deflates that text with zlib and puts it behind a version byte, "ZPO", a little-endian 32-bit
 * size and padding.
 */
#include "tools/ostara_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace kav::tools {
namespace {

// Every line ends in CRLF, and name and content are written as given.
std::string element(std::string_view name, std::string_view content, std::string_view indent) {
  std::string s(indent);
  s.append("<").append(name).append(">").append(content).append("</").append(name).append(">\r\n");
  return s;
}

// The container tag sits at indent two and its fields at four, one element per pair in order.
// Repeated keys each get their own element, as the TILE entries in tiles() do.
std::string container(std::string_view name, const OstaraFields& fields) {
  std::string s = "  <" + std::string(name) + ">\r\n";
  for (const auto& [key, value] : fields) s += element(key, value, "    ");
  s += "  </" + std::string(name) + ">\r\n";
  return s;
}

} // namespace

OstaraWriter& OstaraWriter::value(std::string_view name, std::string_view content) {
  m_body += element(name, content, "  ");
  return *this;
}

OstaraWriter& OstaraWriter::terrain(const OstaraFields& fields) {
  m_body += container("TERRAIN", fields);
  return *this;
}

OstaraWriter& OstaraWriter::tiles(std::string_view tileset, const std::vector<std::string>& tiles) {
  OstaraFields fields = {{"TILESET", std::string(tileset)}};
  for (const std::string& t : tiles) fields.emplace_back("TILE", t);
  m_body += container("TERRAIN_TILES", fields);
  return *this;
}

OstaraWriter& OstaraWriter::object(std::string_view kind, const OstaraFields& fields) {
  m_body += container(kind, fields);
  return *this;
}

OstaraWriter& OstaraWriter::group(int id, std::string_view name, std::string_view members) {
  m_body += container("GROUP", {{"ID", std::to_string(id)},
                                {"NAME", std::string(name)},
                                {"MEMBERS", std::string(members)}});
  return *this;
}

OstaraWriter& OstaraWriter::waypointList(int id, std::string_view name, std::string_view members,
                                         const char* attributes) {
  OstaraFields fields = {{"ID", std::to_string(id)},
                         {"NAME", std::string(name)},
                         {"MEMBERS", std::string(members)}};
  // A null attributes pointer leaves the ATTRIBUTES element out.
  if (attributes) fields.emplace_back("ATTRIBUTES", attributes);
  m_body += container("WAYPOINT_LIST", fields);
  return *this;
}

// The text goes in verbatim, so the caller supplies its own indentation and line ends.
OstaraWriter& OstaraWriter::raw(std::string_view text) {
  m_body += text;
  return *this;
}

std::string OstaraWriter::text() const {
  return "<OSTARA_PROJECT>\r\n" + m_body + "</OSTARA_PROJECT>\r\n";
}

std::vector<std::uint8_t> compressOstara(std::string_view text, char version,
                                         long long statedSize) {
  // compressBound gives the worst-case size, and compress2 lowers packedSize to the real length,
  // which the resize at the end keeps.
  uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib could not compress the project");
  packed.resize(packedSize);

  // A negative statedSize falls back to the text length. A 1000-byte text gives 0x3E8, stored as
  // E8 03 00 00.
  const auto size = static_cast<std::uint32_t>(statedSize >= 0 ? statedSize
                                                               : static_cast<long long>(text.size()));
  std::vector<std::uint8_t> file = {static_cast<std::uint8_t>(version), 'Z', 'P', 'O',
                                    static_cast<std::uint8_t>(size),
                                    static_cast<std::uint8_t>(size >> 8),
                                    static_cast<std::uint8_t>(size >> 16),
                                    static_cast<std::uint8_t>(size >> 24)};
  // After the 8-byte header, version '0' gets 4 pad bytes, so the data starts at offset 12. Any
  // other version gets 516, so it starts at 524.
  file.resize(file.size() + (version == '0' ? 4 : 516), 0xA5);
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

} // namespace kav::tools
