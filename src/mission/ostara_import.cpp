// The Ostara project import: the compressed form, a tag reader over the
// project text, and the conversion of its elements into mission text.

#include "mission/ostara_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <unordered_map>

#include <zlib.h>

#include "gamedata/model.h"
#include "gamedata/model_registry.h"
#include "mission/catalogs.h"
#include "mission/records.h"
#include "mission/services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/format.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

// --- the compressed project ---

constexpr std::size_t kCompressedMinimum = 12;
// Largest inflated size accepted: 0x10000000 bytes, which is 256 MiB.
constexpr std::uint32_t kMaxProjectText = 0x10000000;
// DEFLATE never turns a byte of its stream into more than 1,032 bytes.
constexpr std::uint64_t kMaxDeflateExpansion = 1032;

// The 12-byte minimum covers the version byte, the three signature letters and the size in bytes 4
// to 7.
bool isCompressedProject(std::span<const std::uint8_t> file) {
  return file.size() >= kCompressedMinimum && (file[0] == '0' || file[0] == '1') &&
         file[1] == 'Z' && file[2] == 'P' && file[3] == 'O';
}

// The stated size is little-endian in bytes 4 to 7; for example, 00 10 00 00 gives 4096. Three
// checks refuse the file before anything is allocated: a size over the cap, a file shorter than
// its header, or a size the deflated bytes could not reach. The stream is then inflated raw into a
// buffer of exactly the stated size.
std::optional<std::string> inflateProject(std::span<const std::uint8_t> file) {
  const std::uint32_t size = static_cast<std::uint32_t>(file[4]) | (file[5] << 8) |
                             (file[6] << 16) | (static_cast<std::uint32_t>(file[7]) << 24);
  // The version byte says how much header precedes the zlib stream, whose own
  // two-byte header is skipped.
  const std::size_t data = file[0] == '0' ? 14 : 526;
  if (size > kMaxProjectText || file.size() < data) return std::nullopt;
  const std::span<const std::uint8_t> deflated = file.subspan(data);
  if (size > deflated.size() * kMaxDeflateExpansion + 64) return std::nullopt;

  std::string text(size, '\0');
  z_stream z{};
  // Negative window bits select a raw DEFLATE stream with no zlib header, which matches the two
  // header bytes skipped above.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  // One byte of room more than stated: a stream that holds more is refused.
  char spare = 0;
  z.next_in = const_cast<Bytef*>(deflated.data());
  // avail_in is a uInt, so a larger span is offered only up to UINT32_MAX bytes.
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(deflated.size(), UINT32_MAX));
  z.next_out = reinterpret_cast<Bytef*>(text.data());
  z.avail_out = size;
  int rc = inflate(&z, Z_FINISH);
  // A buffer that fills before the stream ends reports Z_BUF_ERROR with no room left. The one
  // spare byte then shows whether the stream holds more than stated.
  if (rc == Z_BUF_ERROR && z.avail_out == 0) {
    z.next_out = reinterpret_cast<Bytef*>(&spare);
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
  }
  // A stream shorter than stated is refused too. For example, a stated 4096 bytes with a stream
  // ending at 4000 gives nullopt.
  const bool exact = rc == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  if (!exact) return std::nullopt;
  return text;
}

// --- values ---

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Optional sign and decimal digits, nothing else, within 32 bits.
std::optional<std::int32_t> integerValue(std::string_view s) {
  // Surrounding blanks are allowed; a fraction is not, so "1.0" fails.
  s = trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || !std::all_of(s.begin(), s.end(), isDigit)) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    // The loop stops once the value exceeds INT32_MAX + 1, so long digit strings cannot overflow
    // 64 bits. The + 1 lets "-2147483648" through, while "2147483648" fails the check below.
    if (v > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Optional sign, digits, an optional fraction and an optional exponent.
std::optional<double> decimalValue(std::string_view s) {
  // The grammar is checked before conversion. ".5" and "5." are accepted, while ".", "1e" and "1x"
  // are refused.
  s = trim(s);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t digitsAt = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  bool digits = i > digitsAt;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < s.size() && isDigit(s[i])) ++i;
    digits = digits || i > fraction;
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponent = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == exponent) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // from_chars takes no "+" and never depends on the process locale.
  std::string_view number = s;
  if (number.front() == '+') number.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
  // For example, "1e999" becomes 1e300, "-1e999" becomes -1e300, and "1e-999" becomes 0.0.
  if (r.ec == std::errc::result_out_of_range) {
    // Far beyond any field: the sign decides which end it is held at.
    const std::size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-') return 0.0;
    return number.front() == '-' ? -1e300 : 1e300;
  }
  if (r.ec != std::errc{}) return std::nullopt;
  return v;
}

// Optional "0x", then hexadecimal digits; the low 32 bits of the value.
std::optional<std::uint32_t> hexValue(std::string_view s) {
  // Each digit shifts the value left by 4, so longer strings keep their last eight digits:
  // "0x123456789" gives 0x23456789. "0x" alone or an empty value gives nullopt.
  s = trim(s);
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    int d;
    if (isDigit(c)) d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return v;
}

// Calls f once for each run of non-blank characters. Leading and trailing blanks are skipped, and
// an empty or all-blank string makes no call.
template <typename F> void forEachWord(std::string_view s, F f) {
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    if (i > start) f(s.substr(start, i - start));
  }
}

// Matches whole words only and with case: "LOOP" is found in "A LOOP" but not in "LOOPED" or
// "loop".
bool hasWord(std::string_view s, std::string_view word) {
  bool found = false;
  forEachWord(s, [&](std::string_view w) { found = found || w == word; });
  return found;
}

// Held within 32 bits (an out-of-range double is no int).
std::int32_t toInt32(double v) {
  // Out-of-range values saturate, so 3e9 gives INT32_MAX; NaN gives 0.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// To the nearest integer, halves to the even neighbour.
std::int32_t rounded(double v) {
  // For example, 2.5 gives 2 and 3.5 gives 4.
  return toInt32(std::nearbyint(v));
}

// Rounds toward zero: 2.9 gives 2 and -2.9 gives -2.
std::int32_t truncated(double v) {
  return toInt32(std::trunc(v));
}

// An angle brought into 0..360, rounded, taken modulo 360 and then into
// -179..180; one too large to say anything gives 0.
std::int32_t itemAngle(double degrees) {
  if (!std::isfinite(degrees) || std::fabs(degrees) / 360.0 > 2000000000.0) return 0;
  // For example, 190 gives -170. -90 becomes 270 and then -90. 359.6 rounds to 360 and becomes 0.
  // 180 stays 180.
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  std::int32_t whole = rounded(a) % 360;
  if (whole > 180) whole -= 360;
  return whole;
}

// The text of a value with the five standard character references resolved.
std::string textValue(std::string_view s) {
  s = trim(s);
  std::string out;
  out.reserve(s.size());
  static constexpr std::pair<std::string_view, char> kReferences[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (std::size_t i = 0; i < s.size();) {
    bool replaced = false;
    if (s[i] == '&') {
      for (const auto& [ref, c] : kReferences)
        if (s.substr(i, ref.size()) == ref) {
          out.push_back(c);
          i += ref.size();
          replaced = true;
          break;
        }
    }
    if (!replaced) out.push_back(s[i++]);
  }
  return out;
}

// A file name without the given extension (compared without regard to case).
std::string withoutExtension(std::string name, std::string_view extension) {
  if (name.size() >= extension.size() &&
      platform::equalsNoCase(std::string_view(name).substr(name.size() - extension.size()),
                             extension))
    name.resize(name.size() - extension.size());
  return name;
}

// --- the project's elements ---

constexpr std::string_view kObjectKinds[] = {"STATIC", "DYNAMIC",    "VEHICLE", "MARKER",
                                             "SND_MARKER", "LFP", "EFFECT",  "AI"};
// These are positions in kObjectKinds; reordering that array means changing these values too.
constexpr int kKindStatic = 0, kKindDynamic = 1, kKindVehicle = 2, kKindLfp = 5, kKindAi = 7;

struct GameType {
  std::string_view name;
  std::uint32_t bits;
};
// MAP_TYPE words are matched against these names without regard to case, and the bits of every
// match are ORed into the mission attrib. SINGLE adds none.
constexpr GameType kGameTypes[] = {
    {"SINGLE", 0},          {"COOP", 0x1000000},    {"DM", 0x2000000},   {"TDM", 0x20000000},
    {"KOTH", 0x4000000},    {"TKOTH", 0x40000000},  {"CTF", 0x10000000}, {"AD", 0x800000},
    {"SD", 0x80000000},     {"FB", 0x8000000},      {"AAS", 0x10000},    {"CAC", 0x20000},
};

struct Attribute {
  std::string_view word;
  std::uint32_t bit;
};
// ATTRIBUTES words are matched with case; unknown words add nothing.
constexpr Attribute kObjectAttributes[] = {
    {"BLIND", 0x1},          {"COWARD", 0x10000},      {"HOVER", 0x20000},
    {"INDESTRUCTABLE", 0x200000}, {"REFLECTIVE", 0x800000}, {"NOSHADOW", 0x1000000},
    {"NORADAR", 0x2000000},
};

// Set when WATER_LEVEL parses, when FOG_DISTANCE parses, and when MAP_ATTRIB holds SP_RESPAWN, in
// that order.
constexpr std::uint32_t kAttribWater = 0x1;
constexpr std::uint32_t kAttribFog = 0x2;
constexpr std::uint32_t kAttribRespawn = 0x40;

// Written in this order, every one ALWAYS_ON, into the converted file's weapon_availability
// section.
constexpr std::string_view kWeapons[] = {
    "WPN_colt45",       "WPN_M9Beretta",     "WPN_RemmingtonSG",  "WPN_357",
    "WPN_MK23",         "WPN_GLOCK17",       "WPN_M4AUTO",        "WPN_M4M203AUTO",
    "WPN_AK47M203AUTO", "WPN_G3AUTO",        "WPN_G36AUTO",       "WPN_M60",
    "WPN_MAG58",        "WPN_MP5",           "WPN_MP5SD",         "WPN_P90AUTO",
    "WPN_DRAGUNOV",     "WPN_L115A",         "WPN_SR25",          "WPN_M21",
    "WPN_M24",          "WPN_Barret",        "WPN_M4_ACOG_AUTO",  "WPN_FAMAS_AUTO",
    "WPN_M14_AimPoint", "WPN_M16BURST_ACOG", "WPN_M4AUTO_EOTECH", "WPN_AK47AUTO_PKAS",
    "WPN_AK47AUTO_1P29", "WPN_M16_ETBURST",  "WPN_GRENADEFB",     "WPN_GRENADEHE",
    "WPN_GRENADESM",    "WPN_GRENADEHE_1",   "WPN_SATCHEL_CHARGE", "WPN_CLAYMORE",
    "WPN_AT4",          "WPN_MORTAR",        "WPN_STINGER",       "WPN_DESIGNATOR",
    "WPN_RPG",          "WPN_JAVELIN",       "WPN_ANTITANK",      "WPN_BODYARMOR",
    "WPN_PARACHUTE"};

// Text values are cut to what their fields hold.
constexpr std::size_t kNameLimit = 31;
constexpr std::size_t kFileLimit = 63;
// ai_textfile is cut to kAiFileLimit, and list descriptions to kDescriptionLimit.
constexpr std::size_t kAiFileLimit = 19;
constexpr std::size_t kDescriptionLimit = 255;
// Deeper nesting than this is read as plain text.
constexpr std::size_t kMaxDepth = 256;

// The upper fields hold project values, with defaults for the elements a project leaves out. seq
// is the element's opening order and sets its place in the output. An object whose typeId or id is
// empty or unparsable is dropped in placeObjects.
struct ObjectRecord {
  int seq = 0;
  int kind = 0;
  std::optional<std::int32_t> typeId, id;
  double X = 0, Y = 0, Z = 0;
  bool absolute = false;
  double theta = 0, phi = 0, omega = 0;
  std::int32_t team = 0, lfpGroup = 0, teamBudget = 0;
  std::int32_t wpdistance = 10;
  std::string aip;
  std::uint32_t attributes = 0;
  std::int32_t accuracy1 = 100, accuracy2 = 100, fireTimer = 5, minAttack = 16, maxAttack = 320;
  // Derived.
  std::int32_t x = 0, y = 0, z = 0;
  // Filled in by resolveLists. inList marks a waypoint marker that a waypoint list has already
  // claimed.
  std::int32_t group = 0, waypoint = 0, wpnumber = 0;
  bool inList = false;
};

// members and attributes keep their raw text: members is split in resolveLists, and attributes is
// searched for LOOP when the list is written.
struct ListRecord {
  int seq = 0;
  bool waypoints = false; // WAYPOINT_LIST, else GROUP
  std::optional<std::int32_t> id;
  std::string name;
  std::string members;
  std::string attributes;
  bool hasAttributes = false;
};

struct TileRecord {
  int seq = 0;
  std::int32_t x = 0, y = 0;
  // The orientation code after the 4/7 swap in tilesValue.
  std::int32_t code = 0;
  std::int32_t picture = 0;
};

// A waypoint marker a list made at an object that was not a free marker.
struct MadeMarker {
  // number is the list's ID, and wpnumber is the entry's position in MEMBERS.
  int list = 0; // index into the lists
  std::int32_t x = 0, y = 0, z = 0;
  std::int32_t number = 0, wpnumber = 0;
};

// Decides how close hands on the value of each child element.
enum class Kind { Other, Project, Terrain, Tiles, Object, List };

// name points into the project text. contentBegin is the offset just after the opening tag's '>'.
// record indexes m_objects or m_lists, and is -1 otherwise.
struct OpenElement {
  std::string_view name;
  std::size_t contentBegin;
  int seq;
  Kind kind;
  int record; // objects and lists
};

// Use once through run. read collects elements into records, placeObjects and resolveLists derive
// positions and memberships, and the writers build the mission text. Names and values point into
// the project text, which must outlive the converter.
class Converter {
 public:
  Converter(std::string_view text, std::string_view source, ModelPointSource& models)
      : m_text(text), m_source(source), m_models(models) {}

  OstaraConversion run();

 private:
  void read();
  void open(std::string_view name, std::size_t contentBegin);
  void close(std::size_t index, std::size_t contentEnd);
  void projectValue(std::string_view name, std::string_view value);
  void terrainValue(std::string_view name, std::string_view value);
  void tilesValue(std::string_view name, std::string_view value, int seq);
  void objectValue(ObjectRecord& o, std::string_view name, std::string_view value);
  void listValue(ListRecord& l, std::string_view name, std::string_view value);

  void placeObjects();
  void resolveLists();
  void writeGeneral(int items);
  void writeObject(const ObjectRecord& o, int number);
  void writeMarker(const MadeMarker& m, int number);
  void writeTile(const TileRecord& t, int number, int tilesBefore);

  std::string_view m_text;
  std::string_view m_source;
  ModelPointSource& m_models;
  // Ground points by model file (lower case): a project places many objects
  // of one type, and each lookup may read a model file.
  std::unordered_map<std::string, std::optional<ModelPoint>> m_groundPoints;
  std::vector<OpenElement> m_stack;
  int m_seq = 0;
  bool m_sawProject = false;

  // General values.
  std::string m_name, m_designer, m_terrain, m_sunset, m_tileset;
  std::uint32_t m_attrib = 0;
  std::int32_t m_waterLevel = 0, m_waterColor = 0, m_murk = 0, m_fogLevel = 0, m_fogColor = 0;
  std::int32_t m_startTime = 1500, m_minutesPerDay = 1440;

  std::vector<ObjectRecord> m_objects;
  std::vector<ListRecord> m_lists;
  std::vector<TileRecord> m_tiles;
  std::vector<MadeMarker> m_made;
  // try_emplace keeps the first object of each ID, so lists reach only that one.
  std::unordered_map<std::int32_t, int> m_byId; // object ID -> first object
  // Parallel to m_result.fixups: entry k names the object of fix-up k.
  std::vector<std::size_t> m_fixupObjects;       // the object of each fix-up
  // Set in run to one more than the largest object ID.
  std::int64_t m_nextSsn = 1;                     // map tiles and made markers

  ImportText m_out;
  OstaraConversion m_result;
};

// --- reading the tags ---

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_';
}

// Scans from '<' to '<'. A comment is skipped to its "-->", or to the end if it has none. An
// opening tag past kMaxDepth is not pushed, so it stays part of its parent's text.
void Converter::read() {
  const std::string_view t = m_text;
  std::size_t i = 0;
  while (true) {
    const std::size_t lt = t.find('<', i);
    if (lt == std::string_view::npos) break;
    i = lt + 1;
    if (t.substr(lt, 4) == "<!--") {
      const std::size_t end = t.find("-->", lt + 4);
      i = end == std::string_view::npos ? t.size() : end + 3;
      continue;
    }
    const bool closing = i < t.size() && t[i] == '/';
    std::size_t nameAt = closing ? i + 1 : i;
    std::size_t e = nameAt;
    while (e < t.size() && isNameChar(t[e])) ++e;
    if (e == nameAt || e >= t.size() || t[e] != '>') continue; // not a tag: plain text
    const std::string_view name = t.substr(nameAt, e - nameAt);
    if (!closing) {
      if (m_stack.size() < kMaxDepth) open(name, e + 1);
      i = e + 1;
      continue;
    }
    // A closing tag ends the innermost open element of its name, and with it
    // every element opened inside that one; one that names none is ignored.
    for (std::size_t k = m_stack.size(); k-- > 0;) {
      if (m_stack[k].name != name) continue;
      while (m_stack.size() > k) close(m_stack.size() - 1, lt);
      break;
    }
    i = e + 1;
  }
  // Elements still open end with the text.
  while (!m_stack.empty()) close(m_stack.size() - 1, t.size());
}

void Converter::open(std::string_view name, std::size_t contentBegin) {
  // seq grows with every opened element, recognised or not, so it follows document order.
  OpenElement e{name, contentBegin, m_seq++, Kind::Other, -1};
  const Kind parent = m_stack.empty() ? Kind::Other : m_stack.back().kind;
  const auto kind = std::find(std::begin(kObjectKinds), std::end(kObjectKinds), name);
  // Only the first OSTARA_PROJECT counts, and TERRAIN, TERRAIN_TILES and EVENTS count only
  // directly inside it. EVENTS is counted but keeps kind Other, so its contents are ignored.
  if (name == "OSTARA_PROJECT" && !m_sawProject) {
    m_sawProject = true;
    e.kind = Kind::Project;
  } else if (parent == Kind::Project && name == "TERRAIN") {
    e.kind = Kind::Terrain;
  } else if (parent == Kind::Project && name == "TERRAIN_TILES") {
    e.kind = Kind::Tiles;
  } else if (parent == Kind::Project && name == "EVENTS") {
    ++m_result.events;
  } else if (kind != std::end(kObjectKinds)) {
    e.kind = Kind::Object;
    e.record = static_cast<int>(m_objects.size());
    ObjectRecord& o = m_objects.emplace_back();
    o.seq = e.seq;
    o.kind = static_cast<int>(kind - std::begin(kObjectKinds));
  } else if (name == "GROUP" || name == "WAYPOINT_LIST") {
    e.kind = Kind::List;
    e.record = static_cast<int>(m_lists.size());
    ListRecord& l = m_lists.emplace_back();
    l.seq = e.seq;
    l.waypoints = name == "WAYPOINT_LIST";
  }
  m_stack.push_back(e);
}

void Converter::close(std::size_t index, std::size_t contentEnd) {
  // The element is copied before the resize, which would otherwise invalidate a reference to it.
  const OpenElement e = m_stack[index];
  m_stack.resize(index);
  // Keeps the end at or after the begin. The value is the raw text between the tags, nested tags
  // included.
  const std::size_t end = std::max(contentEnd, e.contentBegin);
  const std::string_view value = m_text.substr(e.contentBegin, end - e.contentBegin);
  // The outermost element has no parent to take its value.
  if (m_stack.empty()) return;
  const OpenElement& parent = m_stack.back();
  // Only the direct parent's kind decides what a value means, so a field nested one level deeper
  // is ignored.
  switch (parent.kind) {
  case Kind::Project: projectValue(e.name, value); break;
  case Kind::Terrain: terrainValue(e.name, value); break;
  case Kind::Tiles: tilesValue(e.name, value, e.seq); break;
  case Kind::Object:
    objectValue(m_objects[static_cast<std::size_t>(parent.record)], e.name, value);
    break;
  case Kind::List: listValue(m_lists[static_cast<std::size_t>(parent.record)], e.name, value); break;
  case Kind::Other: break;
  }
}

void Converter::projectValue(std::string_view name, std::string_view value) {
  if (name == "MISSION_NAME") {
    m_name = textValue(value);
  } else if (name == "DESIGNER_NAME") {
    m_designer = textValue(value);
  } else if (name == "MAP_TYPE") {
    // Each MAP_TYPE element adds its bits to those already set.
    const std::string_view word = trim(value);
    for (const GameType& g : kGameTypes)
      if (platform::equalsNoCase(g.name, word)) m_attrib |= g.bits;
  } else if (name == "MAP_ATTRIB") {
    if (hasWord(value, "SP_RESPAWN")) m_attrib |= kAttribRespawn;
  }
}

void Converter::terrainValue(std::string_view name, std::string_view value) {
  if (name == "TERRAIN_FILE") {
    m_terrain = withoutExtension(textValue(value), ".trn");
  } else if (name == "ENVIRONMENT_FILE") {
    m_sunset = withoutExtension(textValue(value), ".env");
  } else if (name == "WATER_LEVEL") {
    if (auto v = decimalValue(value)) {
      // For example, 12.3 becomes 24.6, which rounds to 25.
      m_waterLevel = rounded(*v * 2);
      m_attrib |= kAttribWater;
    }
  } else if (name == "FOG_DISTANCE") {
    if (auto v = decimalValue(value)) {
      // Written in 16.16 fixed point: 1.5 gives 98304.
      m_fogLevel = rounded(*v * 65536);
      m_attrib |= kAttribFog;
    }
  } else if (name == "FOG_COLOR") {
    if (auto v = hexValue(value)) {
      // Each 8-bit channel halved.
      m_fogColor = static_cast<std::int32_t>((*v >> 1) & 0x7F7F7F);
      m_result.fogColour = true;
    }
  } else if (name == "WATER_COLOR") {
    if (auto v = hexValue(value)) m_waterColor = static_cast<std::int32_t>(*v & 0xFFFFFF);
  } else if (name == "WATER_MURK") {
    // A value below 1 is taken as a fraction: 0.35 gives 35, while 40 stays 40.
    if (auto v = decimalValue(value)) m_murk = rounded(*v < 1 ? *v * 100 : *v);
  } else if (name == "TIME_OF_DAY") {
    if (auto v = hexValue(value)) {
      // Hours in 16.16 fixed point.
      const auto fixed = static_cast<std::int32_t>(*v);
      // For example, 0x000E8000 has 14 hours and a fraction of 0x8000, which is 30 minutes, giving
      // 1430. The modulo and the addition bring any hour count into 0..23.
      std::int64_t hours = (static_cast<std::int64_t>(fixed) >> 16) % 24;
      if (hours < 0) hours += 24;
      std::int64_t minutes = static_cast<std::int64_t>(
          std::nearbyint(static_cast<double>(static_cast<std::uint32_t>(fixed) & 0xFFFF) * 60.0 /
                         65536.0));
      // For example, 0x0017FFFF rounds to 23:60, which rolls over to 0000.
      if (minutes == 60) {
        minutes = 0;
        hours = (hours + 1) % 24;
      }
      m_startTime = static_cast<std::int32_t>(hours * 100 + minutes);
    }
  } else if (name == "TIME_OF_DAY_RATE") {
    if (auto v = hexValue(value)) {
      // The value is capped at 9999, and zero gives 0. For example, 256 gives 402653184 / 952320 =
      // 422.8, which rounds to 423.
      m_minutesPerDay =
          *v == 0 ? 0
                  : static_cast<std::int32_t>(std::min(
                        std::nearbyint(402653184.0 / (static_cast<double>(*v) * 3720.0)), 9999.0));
    }
  }
}

void Converter::tilesValue(std::string_view name, std::string_view value, int seq) {
  if (name == "TILESET") {
    m_tileset = withoutExtension(textValue(value), ".tga");
    return;
  }
  if (name != "TILE") return;
  std::string_view words[4];
  int n = 0;
  // Only the first four words are kept, but n counts them all; a TILE with fewer than four is
  // skipped.
  forEachWord(value, [&](std::string_view w) {
    if (n < 4) words[n] = w;
    ++n;
  });
  if (n < 4) return;
  const auto a = decimalValue(words[0]), b = decimalValue(words[1]);
  const auto c = integerValue(words[2]), d = integerValue(words[3]);
  if (!a || !b || !c || !d) return;
  TileRecord t;
  t.seq = seq;
  // The unsigned arithmetic wraps rather than overflows. For example, a = 2 and b = 3 give x =
  // 196608 + 524288 = 720896 and y = -131072 - 524288 = -655360.
  t.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(rounded(*b * 65536)) + 0x80000u);
  t.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(rounded(-*a * 65536)) - 0x80000u);
  const std::int32_t code = *c & 7;
  // The low three bits are kept, with 4 and 7 swapped: 12 gives 4, which becomes 7.
  t.code = code == 4 ? 7 : code == 7 ? 4 : code;
  t.picture = *d;
  m_tiles.push_back(t);
}

void Converter::objectValue(ObjectRecord& o, std::string_view name, std::string_view value) {
  // An unparsable value leaves the field as it was.
  auto decimal = [&](double& field) {
    if (auto v = decimalValue(value)) field = *v;
  };
  auto whole = [&](std::int32_t& field) {
    if (auto v = decimalValue(value)) field = truncated(*v);
  };
  // An unparsable TYPE_ID or ID empties the field, which drops the object later.
  if (name == "TYPE_ID") o.typeId = integerValue(value);
  else if (name == "ID") o.id = integerValue(value);
  else if (name == "X") decimal(o.X);
  else if (name == "Y") decimal(o.Y);
  else if (name == "Z") decimal(o.Z);
  else if (name == "ABSOLUTE") o.absolute = platform::equalsNoCase(trim(value), "true");
  else if (name == "THETA") decimal(o.theta);
  else if (name == "PHI") decimal(o.phi);
  else if (name == "OMEGA") decimal(o.omega);
  else if (name == "TEAM") whole(o.team);
  else if (name == "LFP_GROUP") whole(o.lfpGroup);
  else if (name == "TEAM_BUDGET") whole(o.teamBudget);
  else if (name == "RADIUS") {
    if (auto v = decimalValue(value)) o.wpdistance = rounded(*v);
  } else if (name == "AIP") {
    o.aip = textValue(value);
    // A four-character extension (".aip") is cut off.
    if (o.aip.size() >= 4 && o.aip[o.aip.size() - 4] == '.') o.aip.resize(o.aip.size() - 4);
  } else if (name == "ATTRIBUTES") {
    // Starts from zero, so the last ATTRIBUTES element wins.
    o.attributes = 0;
    forEachWord(value, [&](std::string_view w) {
      for (const Attribute& a : kObjectAttributes)
        if (w == a.word) o.attributes |= a.bit;
    });
  } else if (o.kind == kKindAi) {
    if (name == "ACCURACY1") whole(o.accuracy1);
    else if (name == "ACCURACY2") whole(o.accuracy2);
    else if (name == "FIRE_TIMER") whole(o.fireTimer);
    else if (name == "MIN_ATTACK") whole(o.minAttack);
    else if (name == "MAX_ATTACK") whole(o.maxAttack);
  }
}

void Converter::listValue(ListRecord& l, std::string_view name, std::string_view value) {
  if (name == "ID") {
    // An unparsable ID empties it, and the list is then neither resolved nor written.
    l.id = integerValue(value);
  } else if (name == "NAME") {
    l.name = textValue(value);
  } else if (name == "MEMBERS") {
    l.members = std::string(value);
  } else if (name == "ATTRIBUTES" && l.waypoints) {
    l.attributes = std::string(value);
    l.hasAttributes = true;
  }
}

// --- after reading ---

std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
  // Subtracts with wrapping, as the unsigned arithmetic in tilesValue does.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

void Converter::placeObjects() {
  // Objects without a type or an ID are not converted.
  std::erase_if(m_objects, [](const ObjectRecord& o) { return !o.typeId || !o.id; });
  for (std::size_t k = 0; k < m_objects.size(); ++k) {
    ObjectRecord& o = m_objects[k];
    m_byId.try_emplace(*o.id, static_cast<int>(k));
    ++m_result.objects;
    if (o.kind == kKindVehicle) ++m_result.vehicles;
    // The project's axes are reordered: X = 1, Y = 2, Z = 3 give x = 196608, y = -65536 and z =
    // 131072.
    o.x = rounded(o.Z * 65536);
    o.y = rounded(-o.X * 65536);
    o.z = rounded(o.Y * 65536);

    // Buildings, dynamic objects and LFPs stand on their model's ground point.
    if (o.kind != kKindStatic && o.kind != kKindDynamic && o.kind != kKindLfp) continue;
    const auto names = catalog().itemNames(*o.typeId);
    if (!names || names->graphic.empty()) continue;
    const std::string modelName = platform::setExtension(names->graphic, "3di");
    std::string key = modelName;
    for (char& ch : key)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    // The key is lower-cased so that model names differing only in case share one lookup.
    auto found = m_groundPoints.find(key);
    if (found == m_groundPoints.end())
      found = m_groundPoints.emplace(key, m_models.userPoint(modelName, "ground")).first;
    const std::optional<ModelPoint>& point = found->second;
    if (!point) {
      ++m_result.notMoved;
      continue;
    }
    ++m_result.moved;
    const std::int32_t oldX = o.x, oldY = o.y;
    o.x = wrapSub(o.x, point->x);
    o.y = wrapSub(o.y, point->y);
    o.z = wrapSub(o.z, point->z);
    // A fix-up is recorded only for objects that are not absolute and whose point moved them
    // sideways. It keeps both the new and the old x and y.
    if (!o.absolute && (point->x != 0 || point->y != 0)) {
      m_result.fixups.push_back({*o.typeId, *o.id, o.x, o.y, oldX, oldY});
      m_fixupObjects.push_back(k);
    }
  }
}

void Converter::resolveLists() {
  // In the project's order: later groups win an object, earlier lists take
  // a free waypoint marker first.
  for (std::size_t li = 0; li < m_lists.size(); ++li) {
    const ListRecord& l = m_lists[li];
    if (!l.id) continue;
    std::int32_t position = 0;
    // For example, members "5 x 7" put object 7 at position 3.
    forEachWord(l.members, [&](std::string_view word) {
      // Every entry takes its position, whether it names an object or not.
      ++position;
      const auto id = integerValue(word);
      if (!id) return;
      const auto found = m_byId.find(*id);
      if (found == m_byId.end()) return;
      ObjectRecord& o = m_objects[static_cast<std::size_t>(found->second)];
      // A later group overwrites an earlier group's claim on the object.
      if (!l.waypoints) {
        o.group = *l.id;
        return;
      }
      if (*o.typeId == kTypeWaypoint && !o.inList) {
        o.inList = true;
        o.waypoint = *l.id;
        o.wpnumber = position;
        return;
      }
      // Any object other than a free waypoint marker, including a marker already claimed, gets a
      // new marker at its place.
      m_made.push_back({static_cast<int>(li), o.x, o.y, o.z, *l.id, position});
    });
  }
}

// Mostly fixed values. num_events is 0 even when the project had EVENTS, which are only counted
// for the report.
void Converter::writeGeneral(int items) {
  ImportText& o = m_out;
  o.line("begin general_information");
  o.line("  file_version 2");
  o.quoted("name", m_name, kNameLimit, true);
  o.quoted("designer", m_designer, kNameLimit, true);
  o.plain("terrain", m_terrain, kFileLimit);
  o.line("  cnv_file ");
  o.line("  tt_file ");
  o.line("  terrain_color 1");
  // Holds the game-type, water, fog and respawn bits gathered while reading.
  o.key("attrib", static_cast<std::int32_t>(m_attrib));
  o.line("  visible_if 0");
  o.line("  notvisible_if 0");
  o.line("  arty 0");
  o.key("water_level", m_waterLevel);
  o.key("water_color", m_waterColor);
  o.key("murk", m_murk);
  o.key("fog_level", m_fogLevel);
  o.key("fog_color", m_fogColor);
  o.line("  weather_type 0");
  o.line("  lowest_elev 0");
  o.key("num_items", items);
  o.line("  num_events 0");
  o.plain("sunset", m_sunset, kFileLimit);
  o.raw("  start_time ");
  o.padded(m_startTime, 4);
  o.eol();
  o.raw("  minutes_per_day ");
  o.padded(m_minutesPerDay, 4);
  o.eol();
  o.line("  viewx 0");
  o.line("  viewy 0");
  o.line("  viewz 0");
  o.line("  viewzoom 0.010000");
  for (const char* line : {"  gen_def_val1 0", "  gen_def_val2 0", "  gen_def_val3 0",
                           "  gen_def_val4 0", "  hardwin 0", "  hardlose 0",
                           "  subgoals_win 0 0 0 0 0 0 0 0", "  subgoals_lose 0 0 0 0 0 0 0 0",
                           "  win_scores 0 0 0 0 0 0 0 0", "  lose_scores 0 0 0 0 0 0 0 0"})
    o.line(line);
  o.plain("terrain_tile_tga", m_tileset, kFileLimit);
  for (const char* line : {"  wind 0 0", "  wp_names_blue 0 0 0 0 0 0 0 0",
                           "  wp_names_red 0 0 0 0 0 0 0 0", "  player_type 1", "  max_saves 3",
                           "  map_zoom 0.50", "  bonus_expiration 10",
                           "  default_primary   WPN_M4AUTO", "  default_secondary WPN_colt45",
                           "  default_accessory WPN_AT4", "end general_information"})
    o.line(line);
  o.eol();
  o.line("begin weapon_availability");
  o.eol();
  for (std::string_view weapon : kWeapons) {
    o.raw("  ");
    o.raw(weapon);
    for (std::size_t k = weapon.size(); k < 20; ++k) o.raw(" ");
    o.line("ALWAYS_ON");
  }
  o.line("end weapon_availability");
  o.eol();
}

// name and iai_name are left empty. Facing is left out when all three angles come to 0.
// waypoint_id and wpnumber are written only for list members.
void Converter::writeObject(const ObjectRecord& ob, int number) {
  ImportText& o = m_out;
  o.begin("item", number);
  o.key("type_id", *ob.typeId);
  o.line("  name \"\"");
  o.line("  iai_name \"\"");
  o.quoted("ai_textfile", ob.aip, kAiFileLimit, true);
  o.key("id", *ob.id);
  o.raw("  position ");
  o.num(ob.x);
  o.raw(" ");
  o.num(ob.y);
  o.raw(" ");
  o.num(ob.z);
  o.eol();
  // The heading is 90 - theta: a theta of 90 gives 0, 0 gives 90, and 180 gives -90.
  const std::int32_t heading = itemAngle(90.0 - ob.theta), pitch = itemAngle(ob.phi),
                     roll = itemAngle(ob.omega);
  if (heading != 0 || pitch != 0 || roll != 0) {
    o.raw("  facing ");
    o.num(heading);
    o.raw(" ");
    o.num(pitch);
    o.raw(" ");
    o.num(roll);
    o.eol();
  }
  o.keyIfSet("team", ob.team);
  o.line("  map_symbol -1");
  o.keyIfSet("team_budget", ob.teamBudget);
  o.keyIfSet("bmsi_attributes", ob.attributes);
  o.keyIfSet("group_id", ob.group);
  if (ob.inList) {
    o.key("waypoint_id", ob.waypoint);
    o.key("wpnumber", ob.wpnumber);
  }
  o.key("wpdistance", ob.wpdistance);
  o.line("  obliqueness 15");
  o.key("waccuracy1", ob.accuracy1);
  o.key("waccuracy2", ob.accuracy2);
  o.line("  perception2 100");
  o.line("  perfectionist2 100");
  o.line("  crouchtimer 3");
  o.key("shoottimer", ob.fireTimer);
  o.line("  attention 30");
  o.line("  advancetimer 10");
  o.line("  max_attack_distance 16");
  o.raw("  edistances ");
  o.num(ob.minAttack);
  o.raw(" ");
  o.num(ob.maxAttack);
  o.eol();
  o.keyIfSet("lfp_group", ob.lfpGroup);
  o.line("  extra_mlink \"\"");
  for (const char* line : {"  extra_val1 0", "  extra_val2 0", "  extra_val3 0", "  extra_val4 0",
                           "  extra_val5 0", "  extra_valmode 0", "  extra_bheight 0",
                           "  gen_string \"null\""})
    o.line(line);
  // Absolute objects are marked height-locked.
  if (ob.absolute) o.line("  height_lock 1");
  o.line("end item");
  o.eol();
}

void Converter::writeMarker(const MadeMarker& m, int number) {
  // Reuses writeObject. The fields set here replace the defaults, and the rest keep the
  // ObjectRecord defaults.
  ObjectRecord marker;
  marker.typeId = kTypeWaypoint;
  // The SSN is brought into 32 bits through an unsigned cast.
  marker.id = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nextSsn++));
  marker.theta = 90; // facing 0
  marker.x = m.x;
  marker.y = m.y;
  marker.z = m.z;
  marker.inList = true;
  marker.waypoint = m.number;
  marker.wpnumber = m.wpnumber;
  marker.wpdistance = 3;
  writeObject(marker, number);
}

// z is 0. extra_val1 holds the orientation code, extra_val2 the number of tiles written before
// this one, and extra_bheight the picture.
void Converter::writeTile(const TileRecord& t, int number, int tilesBefore) {
  ImportText& o = m_out;
  o.begin("item", number);
  // Added in 64 bits, so a large picture cannot overflow.
  o.key("type_id", static_cast<std::int64_t>(t.picture) + kFirstMapTileType);
  o.line("  name \"MapTile\"");
  o.line("  iai_name \"\"");
  o.line("  ai_textfile \"\"");
  o.key("id", m_nextSsn++);
  o.raw("  position ");
  o.num(t.x);
  o.raw(" ");
  o.num(t.y);
  o.line(" 0");
  for (const char* line :
       {"  team 1", "  wpdistance 4", "  wp_adv_trigger 0", "  obliqueness 15", "  waccuracy1 100",
        "  waccuracy2 100", "  perception2 100", "  perfectionist2 100", "  crouchtimer 3",
        "  shoottimer 5", "  attention 30", "  advancetimer 10", "  max_attack_distance 100",
        "  edistances 10 100", "  extra_mlink \"\""})
    o.line(line);
  o.key("extra_val1", t.code);
  o.key("extra_val2", tilesBefore);
  for (const char* line : {"  extra_val3 0", "  extra_val4 0", "  extra_val5 0",
                           "  extra_valmode 0"})
    o.line(line);
  o.key("extra_bheight", t.picture);
  o.line("  gen_string \"\"");
  o.line("end item");
  o.eol();
}

OstaraConversion Converter::run() {
  // The order matters: placeObjects drops objects and fills m_byId and the positions, and
  // resolveLists needs both.
  read();
  placeObjects();
  resolveLists();
  m_result.mapTiles = static_cast<int>(m_tiles.size());

  // Map tiles and the markers lists make take SSNs after the largest ID.
  std::int64_t largest = 0;
  // largest starts at 0, so SSNs start at 1 or above. For example, IDs 5, 12 and 7 give SSNs from
  // 13.
  for (const ObjectRecord& o : m_objects) largest = std::max<std::int64_t>(largest, *o.id);
  m_nextSsn = largest + 1;

  const std::size_t total = m_objects.size() + m_tiles.size() + m_made.size();
  // Items past kMaxItems are counted and not written, and room() stops writing once the limit is
  // reached. The ones left out are those that come last in project order.
  const std::size_t written = std::min<std::size_t>(total, kMaxItems);
  m_result.items = static_cast<int>(written);
  m_result.itemsLeftOut = static_cast<int>(total - written);

  m_out.reserve(262144 + 1200 * written);
  m_out.line("// mission metafile, converted from a Ostara project by Kavpro (Import Ostara Project)");
  m_out.raw("// source: ");
  m_out.cleaned(m_source, m_source.size());
  m_out.eol();
  m_out.eol();
  m_out.eol();
  writeGeneral(static_cast<int>(written));

  // One pass in the project's order: groups and lists, tiles and objects;
  // the markers a list made follow its section.
  enum class What { List, Tile, Object };
  struct Step {
    int seq;
    What what;
    std::size_t index;
  };
  std::vector<Step> steps;
  steps.reserve(m_lists.size() + m_tiles.size() + m_objects.size());
  for (std::size_t k = 0; k < m_lists.size(); ++k) steps.push_back({m_lists[k].seq, What::List, k});
  for (std::size_t k = 0; k < m_tiles.size(); ++k) steps.push_back({m_tiles[k].seq, What::Tile, k});
  for (std::size_t k = 0; k < m_objects.size(); ++k)
    steps.push_back({m_objects[k].seq, What::Object, k});
  // Each record comes from its own element, so no two seq values are equal, and the steps follow
  // the order the elements opened in.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.seq < b.seq; });

  // Made markers are grouped by their list, so they follow that list's section in the order they
  // were made.
  std::vector<std::vector<std::size_t>> madeByList(m_lists.size());
  for (std::size_t k = 0; k < m_made.size(); ++k)
    madeByList[static_cast<std::size_t>(m_made[k].list)].push_back(k);

  int number = 0, tiles = 0;
  std::vector<std::uint8_t> objectWritten(m_objects.size(), 0);
  auto room = [&] { return static_cast<std::size_t>(number) < written; };
  for (const Step& step : steps) {
    switch (step.what) {
    case What::List: {
      const ListRecord& l = m_lists[step.index];
      if (!l.id) break;
      m_out.begin(l.waypoints ? "waypoint" : "group", *l.id);
      m_out.quoted("description", l.name, kDescriptionLimit);
      // Waypoint lists without the word LOOP get attrib 1.
      if (l.waypoints && !hasWord(l.attributes, "LOOP")) m_out.line("  attrib 1");
      m_out.line(l.waypoints ? "end waypoint" : "end group");
      m_out.eol();
      for (std::size_t k : madeByList[step.index])
        if (room()) writeMarker(m_made[k], number++);
      break;
    }
    case What::Tile:
      if (room()) writeTile(m_tiles[step.index], number++, tiles++);
      break;
    case What::Object:
      if (room()) {
        writeObject(m_objects[step.index], number++);
        objectWritten[step.index] = 1;
      }
      break;
    }
  }
  // Fix-ups only for the objects that were written.
  std::vector<MovedHeightFixup> kept;
  for (std::size_t k = 0; k < m_result.fixups.size(); ++k)
    if (objectWritten[m_fixupObjects[k]]) kept.push_back(m_result.fixups[k]);
  m_result.fixups = std::move(kept);
  m_result.text = std::move(m_out.text());
  return std::move(m_result);
}

} // namespace

std::optional<ModelPoint> RegistryModelPoints::userPoint(std::string_view modelName,
                                                         std::string_view pointName) {
  // loadedNow says whether this call loaded the model. The model is released only then, so models
  // already loaded stay loaded.
  bool loadedNow = false;
  gamedata::Model* model = m_registry.get(modelName, &loadedNow);
  if (!model) return std::nullopt;
  std::optional<ModelPoint> out;
  if (const gamedata::UserPoint* p = gamedata::findUserPoint(*model, pointName))
    out = ModelPoint{p->x(), p->y(), p->z()};
  // The opened mission loads what its items need.
  if (loadedNow) m_registry.release(modelName);
  return out;
}

ModelPointSource& gameModelPoints() {
  // Created on the first call and shared by every later call.
  static RegistryModelPoints points(gamedata::modelRegistry());
  return points;
}

std::optional<std::string> ostaraProjectText(std::span<const std::uint8_t> file) {
  // An allocation failure while inflating turns into nullopt; an uncompressed file is copied as
  // text unchanged.
  if (isCompressedProject(file)) {
    try {
      return inflateProject(file);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    } catch (const std::length_error&) {
      return std::nullopt;
    }
  }
  return std::string(reinterpret_cast<const char*>(file.data()), file.size());
}

bool isOstaraProject(std::string_view text) {
  // The root tag is looked for only in the first 4096 characters.
  return text.substr(0, 4096).find("<OSTARA_PROJECT") != std::string_view::npos;
}

std::optional<OstaraConversion> convertOstaraProject(std::string_view projectText,
                                                     std::string_view sourcePath,
                                                     ModelPointSource& models) {
  // Running out of memory during conversion gives nullopt, which the caller reports as a memory
  // failure.
  try {
    return Converter(projectText, sourcePath, models).run();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

OstaraImportResult importOstaraProjectFile(const std::string& projectPath, ModelPointSource& models,
                                           const OstaraImportOptions& options) {
  OstaraImportResult result;
  std::error_code ec;
  const auto size = std::filesystem::file_size(projectPath, ec);
  std::optional<std::vector<std::uint8_t>> file;
  // Files of 1 GiB or more are not read.
  if (!ec && size < (1ull << 30)) file = platform::readWholeFile(projectPath);
  if (!file) {
    result.status = OstaraImportStatus::ReadFailed;
    result.why = "cannot read '" + projectPath + "'";
    return result;
  }
  std::optional<std::string> text = ostaraProjectText(*file);
  // The bytes are released once the text exists, and the text once converted, which lowers peak
  // memory.
  file.reset();
  if (!text || !isOstaraProject(*text)) {
    result.status = OstaraImportStatus::NotAProject;
    result.why = "'" + projectPath + "' is not an Ostara project that can be read";
    return result;
  }
  result.misPath =
      options.misPath.empty() ? importOutputName(projectPath, "mis") : options.misPath;
  // The question is asked only when the target file exists.
  if (options.askBeforeReplacing && std::filesystem::exists(result.misPath, ec) &&
      !confirmReplacingImport(result.misPath, ostaraImportCaption())) {
    result.status = OstaraImportStatus::Declined;
    result.why = "'" + result.misPath + "' exists and was not replaced";
    return result;
  }
  auto conversion = convertOstaraProject(*text, projectPath, models);
  text.reset();
  // Set before converting, so both the memory failure and a failed write return this status.
  result.status = OstaraImportStatus::WriteFailed;
  if (!conversion) {
    result.why = "not enough memory to convert '" + projectPath + "'";
    return result;
  }
  const std::string& mis = conversion->text;
  if (!platform::writeFileAtomic(
          result.misPath, {reinterpret_cast<const std::uint8_t*>(mis.data()), mis.size()},
          &result.why))
    return result;
  result.status = OstaraImportStatus::Converted;
  result.conversion = std::move(*conversion);
  // The file holds the text now, so swapping it with an empty string frees its memory.
  std::string().swap(result.conversion.text);
  return result;
}

std::string ostaraImportCaption() {
  return text::displayText("Import", "OSTARA_IMPORT_CAPTION");
}

std::string ostaraImportFailureText(OstaraImportStatus status) {
  switch (status) {
  case OstaraImportStatus::ReadFailed: return text::displayText("Import", "CANT_READ_FILE");
  case OstaraImportStatus::NotAProject: return text::displayText("Import", "NOT_AN_OSTARA_PROJECT");
  case OstaraImportStatus::WriteFailed: return text::displayText("Import", "OSTARA_CANT_WRITE");
  // Converted and Declined have no failure text.
  default: return {};
  }
}

// Paragraphs are separated by an empty line. The vehicle note appears only for more than 255
// vehicles.
std::string ostaraImportReport(const OstaraConversion& c, const std::string& misPath) {
  constexpr std::string_view kGap = "\r\n\r\n";
  std::string report =
      text::displayFormat("Import", "OSTARA_IMPORTED", {c.objects, c.mapTiles});
  if (c.moved > 0)
    report.append(kGap).append(text::displayFormat("Import", "OSTARA_MOVED", {c.moved}));
  if (c.notMoved > 0)
    report.append(kGap).append(text::displayFormat("Import", "OSTARA_NOT_MOVED", {c.notMoved}));
  if (c.events > 0) report.append(kGap).append(text::displayText("Import", "OSTARA_EVENTS"));
  if (c.fogColour) report.append(kGap).append(text::displayText("Import", "OSTARA_FOG"));
  if (c.vehicles > 255) report.append(kGap).append(text::displayText("Import", "OSTARA_VEHICLES"));
  report.append(kGap)
      .append(text::displayText("Import", "SAVED_AS"))
      .append(kGap)
      .append(misPath);
  return report;
}

std::string ostaraImportNotOpenedText(const std::string& misPath) {
  // The note and the path are separated by an empty line.
  return std::string(text::displayText("Import", "OSTARA_NOT_OPENED")) + "\r\n\r\n" + misPath;
}

} // namespace kav::mission
