#pragma once
// Ostara projects written by our own code (the import tests, the fuzz
// seeds): the tagged project text built element by element, and its
// compressed form (".opz": a four-byte magic with
// the version, the text's size, the version's uninterpreted header bytes and
// a zlib stream).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kav::tools {

using OstaraFields = std::vector<std::pair<std::string, std::string>>;

class OstaraWriter {
 public:
  // A value element of the project ("MISSION_NAME", "MAP_TYPE", ...).
  OstaraWriter& value(std::string_view name, std::string_view content);
  // The TERRAIN and TERRAIN_TILES containers (their children, in order).
  OstaraWriter& terrain(const OstaraFields& fields);
  OstaraWriter& tiles(std::string_view tileset, const std::vector<std::string>& tiles);
  // An object element ("STATIC", "AI", ...) with its child values.
  OstaraWriter& object(std::string_view kind, const OstaraFields& fields);
  OstaraWriter& group(int id, std::string_view name, std::string_view members);
  // A waypoint list; `attributes` null leaves the ATTRIBUTES element out.
  OstaraWriter& waypointList(int id, std::string_view name, std::string_view members,
                             const char* attributes);
  // Anything else, as it stands, inside the project element.
  OstaraWriter& raw(std::string_view text);

  // The whole project text, in a project element, with CR LF lines.
  std::string text() const;

 private:
  std::string m_body;
};

// The compressed form of a project text: version '0' (4 header bytes) or '1'
// (516 header bytes) before the zlib stream. `statedSize` replaces the size
// the header states when it is given (for damaged files).
std::vector<std::uint8_t> compressOstara(std::string_view text, char version = '0',
                                         long long statedSize = -1);

} // namespace kav::tools
