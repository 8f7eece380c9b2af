#pragma once
// A 3DI model in memory: what the map view, the 3D view and the placement
// tools read of it (levels of detail with their vertices, indices, primitive
// groups and parts, the radius and bounding box, user points such as "Ground",
// the collision model with its CXLT points), and everything else of the file
// kept byte for byte so that writing the model gives the file back.
//
// Frames. Render vertices are three floats in metres in the model's own frame:
// right, up, forward. Everything else a caller gets here is in the map's frame,
// x right, y forward, z up: user points and CXLT points (16.16 metres), the
// collision vertices (position()), and the bounding box (metres).
//
// The file layout of every chunk is described in docs/3di-format.md. Records
// are kept as stored (`raw`) and read through their accessors; the values the
// loader works out (resolved references, index counts, ranges, bounds) are the
// fields next to them, set by finishModel().

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/chunk_file.h"
#include "gamedata/pool_array.h"

namespace kav::gamedata {

inline constexpr std::uint32_t k3diFileTag = chunkTag("3DI3");
inline constexpr std::uint16_t k3diVersion = 0x103; // the lowest version read
inline constexpr int kMaxModelLevels = 4;
inline constexpr std::size_t kMaxModelNameLength = 255;
inline constexpr const char* kModelPoolOwner = "3DI Model";
// The groups of a level may draw at most this many times its indices (plus
// 65,536): more is a damaged file, not a model.
inline constexpr std::uint64_t kMaxIndexReuse = 16;

enum class MeshKind : std::uint32_t { Segmented = 1, Skinned = 2 };
// Primitive types as the drawing code knows them.
enum class PrimitiveType : std::uint8_t { TriangleList = 4, TriangleStrip = 5 };

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// Little-endian fields of a record kept as stored.
namespace record {
std::uint32_t u32(std::span<const std::uint8_t> raw, std::size_t offset);
std::uint16_t u16(std::span<const std::uint8_t> raw, std::size_t offset);
float f32(std::span<const std::uint8_t> raw, std::size_t offset);
void putU32(std::span<std::uint8_t> raw, std::size_t offset, std::uint32_t value);
void putU16(std::span<std::uint8_t> raw, std::size_t offset, std::uint16_t value);
void putF32(std::span<std::uint8_t> raw, std::size_t offset, float value);
// A NUL-terminated text in a field of `size` bytes (all of it when no NUL).
std::string_view text(std::span<const std::uint8_t> raw, std::size_t offset, std::size_t size);
// Writes the text cut to the field, with its NUL when there is room; the bytes
// after the NUL are left as they are.
void putText(std::span<std::uint8_t> raw, std::size_t offset, std::size_t size,
             std::string_view value);
} // namespace record

// --- references -----------------------------------------------------------
// A reference word whose top byte (the marker) is above 112 is indirect: its
// low 24 bits number an entry of the model's lookup table (chunk "XREF"),
// which holds the direct value. Other words are the value itself.
inline constexpr std::uint32_t kIndirectMarkerLimit = 112;
inline constexpr std::uint32_t kNoReference = 0xFFFFFFFFu;
constexpr bool isIndirectReference(std::uint32_t word) {
  return (word >> 24) > kIndirectMarkerLimit;
}
constexpr std::uint32_t indirectReference(std::uint32_t entry) {
  return 0x80000000u | (entry & 0x00FFFFFFu);
}

// --- header ----------------------------------------------------------------
struct ModelHeader { // GHDR, at least 28 bytes (the writer gives 64)
  static constexpr std::size_t kMinSize = 28;
  static constexpr std::size_t kWrittenSize = 64;
  static constexpr std::size_t kNameSize = 16;
  std::vector<std::uint8_t> raw = std::vector<std::uint8_t>(kWrittenSize, 0);

  std::string_view name() const { return record::text(raw, 0, kNameSize); }
  std::uint32_t meshType() const { return record::u32(raw, 16); }
  std::uint32_t levelCount() const { return record::u32(raw, 20); } // as stored
  std::int32_t radius() const { return static_cast<std::int32_t>(record::u32(raw, 24)); }
  void setName(std::string_view n) { record::putText(raw, 0, kNameSize, n); }
  void setMeshType(std::uint32_t v) { record::putU32(raw, 16, v); }
  void setLevelCount(std::uint32_t v) { record::putU32(raw, 20, v); }
  void setRadius(std::int32_t v) { record::putU32(raw, 24, static_cast<std::uint32_t>(v)); }
};

// --- fixed-size records -------------------------------------------------------
struct UserPoint { // USRP record, 48 bytes
  static constexpr std::size_t kSize = 48;
  static constexpr std::size_t kNameSize = 16;
  std::array<std::uint8_t, kSize> raw{};

  // Seven values: x, y, z (16.16 metres, map frame; z is the height the
  // placement tools use), then four the game keeps (orientation).
  std::int32_t value(int i) const {
    return static_cast<std::int32_t>(record::u32(raw, 4 * static_cast<std::size_t>(i)));
  }
  std::int32_t x() const { return value(0); }
  std::int32_t y() const { return value(1); }
  std::int32_t z() const { return value(2); }
  std::uint8_t flag() const { return raw[28]; }
  std::string_view name() const { return record::text(raw, 32, kNameSize); }
  void setValue(int i, std::int32_t v) {
    record::putU32(raw, 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(v));
  }
  void setName(std::string_view n) { record::putText(raw, 32, kNameSize, n); }
};

struct Material { // MTRL record, 584 bytes
  static constexpr std::size_t kSize = 584;
  static constexpr std::size_t kNameSize = 64;
  static constexpr int kTextureSlots = 4;
  static constexpr std::uint32_t kBlended = 0x1;
  static constexpr std::uint32_t kTwoSided = 0x2;
  std::array<std::uint8_t, kSize> raw{};
  // The texture slot the reference names after resolving (-1: none).
  int texture = -1;

  std::uint32_t flags() const { return record::u32(raw, 0); }
  std::uint32_t textureReference() const { return record::u32(raw, 4); }
  // Diffuse colour, red, green, blue, alpha in 0..1.
  float diffuse(int channel) const {
    return record::f32(raw, 8 + 4 * static_cast<std::size_t>(channel));
  }
  std::string_view name() const { return record::text(raw, 80, kNameSize); }
  std::string_view textureName(int slot) const {
    return record::text(raw, 144 + kNameSize * static_cast<std::size_t>(slot), kNameSize);
  }
  bool blended() const { return (flags() & kBlended) != 0; }
  void setFlags(std::uint32_t v) { record::putU32(raw, 0, v); }
  void setTextureReference(std::uint32_t v) { record::putU32(raw, 4, v); }
  void setDiffuse(float r, float g, float b, float a);
  void setName(std::string_view n) { record::putText(raw, 80, kNameSize, n); }
  void setTextureName(int slot, std::string_view n) {
    record::putText(raw, 144 + kNameSize * static_cast<std::size_t>(slot), kNameSize, n);
  }
};

struct PrimitiveGroup { // STRP record: 48 bytes segmented, 68 skinned
  static constexpr std::size_t kSegmentedSize = 48;
  static constexpr std::size_t kSkinnedSize = 68;
  std::array<std::uint8_t, kSkinnedSize> raw{}; // segmented records use the first 48

  std::uint32_t materialReference() const { return record::u32(raw, 0); }
  std::uint32_t firstIndex() const { return record::u32(raw, 4); }
  std::uint16_t storedIndexCount() const { return record::u16(raw, 8); }     // skinned
  std::uint16_t storedTriangleCount() const { return record::u16(raw, 10); } // segmented
  bool strip() const { return record::u32(raw, 12) != 0; }
  std::uint32_t baseVertex() const { return record::u32(raw, 16); }
  // Segmented: the two corners of the group's box (six floats at 24).
  Vec3 boxCorner(int which) const;
  // Skinned: the byte at 40 the group keeps.
  std::uint8_t skinByte() const { return raw[40]; }
  void setMaterialReference(std::uint32_t v) { record::putU32(raw, 0, v); }
  void setFirstIndex(std::uint32_t v) { record::putU32(raw, 4, v); }
  void setStoredIndexCount(std::uint16_t v) { record::putU16(raw, 8, v); }
  void setStoredTriangleCount(std::uint16_t v) { record::putU16(raw, 10, v); }
  void setStrip(bool on) { record::putU32(raw, 12, on ? 1u : 0u); }
  void setBaseVertex(std::uint32_t v) { record::putU32(raw, 16, v); }
  void setBoxCorner(int which, Vec3 v);

  // Worked out by finishModel():
  PrimitiveType type = PrimitiveType::TriangleList;
  std::uint32_t indexCount = 0; // indices the group draws
  int material = -1;            // resolved material number, -1 none
  Vec3 centre;                  // segmented: the middle of its box
};

struct SubObject { // ROBJ record, 52 bytes: a part of the level
  static constexpr std::size_t kSize = 52;
  static constexpr int kPlacementValues = 10;
  std::array<std::uint8_t, kSize> raw{};

  std::uint32_t firstRangeGroups() const { return record::u32(raw, 0); }
  std::uint32_t secondRangeGroups() const { return record::u32(raw, 4); }
  std::uint32_t placement(int i) const {
    return record::u32(raw, 8 + 4 * static_cast<std::size_t>(i));
  }
  float storedParameter() const { return record::f32(raw, 48); }
  void setRanges(std::uint32_t first, std::uint32_t second) {
    record::putU32(raw, 0, first);
    record::putU32(raw, 4, second);
  }
  void setPlacement(int i, std::uint32_t v) {
    record::putU32(raw, 8 + 4 * static_cast<std::size_t>(i), v);
  }
  void setParameter(float v) { record::putF32(raw, 48, v); }

  // Worked out by finishModel(): the part's groups are
  // [firstGroup, firstGroup + groupCount()) in STRP order.
  std::uint32_t firstGroup = 0;
  std::int32_t parameter = 0; // the float at 48 as a whole number
  std::uint32_t groupCount() const { return firstRangeGroups() + secondRangeGroups(); }
};

struct Animation { // PANM record, 68 bytes
  static constexpr std::size_t kSize = 68;
  std::array<std::uint8_t, kSize> raw{};
  std::uint32_t kind() const { return record::u32(raw, 0); }
  std::uint32_t subObjectReference() const { return record::u32(raw, 4); }
  void setKind(std::uint32_t v) { record::putU32(raw, 0, v); }
  void setSubObjectReference(std::uint32_t v) { record::putU32(raw, 4, v); }
  int subObject = -1; // resolved by finishModel()
};

// The u32 at 4 and the bytes after the records of a counted chunk ("u32 count
// at 0, records from offset 8"), kept so that the chunk writes back as read.
struct TableExtra {
  std::uint32_t word4 = 0;
  std::vector<std::uint8_t> trailing;
};

// --- levels of detail ----------------------------------------------------
inline constexpr std::uint32_t kVertexExtended = 0x40;
inline constexpr std::uint32_t kVertexTangents = 0x14;
// Bytes of one vertex of a layout (file and memory alike): 80 extended with
// tangents, 56 extended, 64 with tangents, 40 plain.
std::size_t vertexStride(std::uint32_t flags);
// Where the records of a VERT chunk start: 24 with the extended layout, else 36.
std::size_t vertexHeaderSize(std::uint32_t flags);

struct Level {
  bool present = false; // an RLOD chunk was read (or is to be written) for it
  std::vector<std::uint8_t> rmdl = std::vector<std::uint8_t>(12, 0); // RMDL as stored

  // VERT: the header (count at 0, flags at 8) and count × stride bytes.
  std::vector<std::uint8_t> vertHeader = std::vector<std::uint8_t>(36, 0);
  std::vector<std::uint8_t> vertTrailing;
  PoolArray<std::uint8_t> vertexData;
  std::uint32_t vertexCount = 0;
  std::uint32_t vertexFlags = 0;
  std::size_t stride = 40;

  PoolArray<std::uint16_t> indices; // INDX
  TableExtra indxExtra;
  std::vector<PrimitiveGroup> groups; // STRP, in file order
  TableExtra strpExtra;
  std::vector<SubObject> subObjects; // ROBJ: the parts
  TableExtra robjExtra;
  std::vector<Animation> animations; // PANM, kept when some kind is not 0
  TableExtra panmExtra;
  std::vector<std::vector<std::uint8_t>> extras; // other chunks of the RLOD, whole

  // Vertex `v`'s position (right, up, forward metres) and packed colour
  // (0xAARRGGBB). `v` must be below vertexCount.
  Vec3 position(std::uint32_t v) const;
  std::uint32_t colour(std::uint32_t v) const;
  // Replaces the vertices by `count` zeroed vertices of the layout `flags`;
  // false when the memory pool cannot hold them.
  bool setVertexLayout(std::uint32_t flags, std::uint32_t count);
  void setPosition(std::uint32_t v, Vec3 p);
  void setColour(std::uint32_t v, std::uint32_t argb);
  // Triangles the level's groups give (strip windows with two equal indices
  // are not triangles).
  std::uint64_t triangleCount() const;
  bool empty() const { return groups.empty() || vertexCount == 0; }
};

// --- collision model --------------------------------------------------------
struct CollisionVertex {
  std::int16_t a = 0, b = 0, c = 0;
  // The point in metres, map frame: (-b/256, a/256, c/256).
  Vec3 position() const { return {-b / 256.0f, a / 256.0f, c / 256.0f}; }
};
struct CollisionFace { // CFAC record, 12 bytes: three vertex numbers, then kept values
  static constexpr std::size_t kSize = 12;
  std::array<std::uint8_t, kSize> raw{};
  std::uint16_t vertex(int i) const { return record::u16(raw, 2 * static_cast<std::size_t>(i)); }
  void setVertex(int i, std::uint16_t v) {
    record::putU16(raw, 2 * static_cast<std::size_t>(i), v);
  }
  bool degenerate() const {
    return vertex(0) == vertex(1) || vertex(1) == vertex(2) || vertex(0) == vertex(2);
  }
};
struct FixedPoint3 { // 16.16 metres, map frame
  std::int32_t x = 0, y = 0, z = 0;
};

struct CollisionModel { // CDTA
  // CMDL: the counts of the arrays (vertices at 0, normals 4, faces 8, planes
  // 12, volumes 16, objects 20) and what follows, as stored.
  std::vector<std::uint8_t> header = std::vector<std::uint8_t>(32, 0);
  std::vector<CollisionVertex> vertices; // CVRT
  std::vector<std::uint8_t> cvrtTrailing;
  std::vector<CollisionFace> faces; // CFAC
  std::vector<std::uint8_t> cfacTrailing;
  std::vector<FixedPoint3> cxlt; // CXLT points
  TableExtra cxltExtra;
  bool hasCxlt = false;
  // Normals, planes, bounding volumes and collision objects, as stored.
  std::optional<std::vector<std::uint8_t>> normals, planes, volumes, objects;
  std::vector<std::vector<std::uint8_t>> extras; // other chunks of the CDTA, whole
};

// --- the model ---------------------------------------------------------------
struct Bounds { // metres, map frame
  Vec3 min, max;
  bool valid = false;
};

struct Model {
  std::string name; // the registry name, with ".3DI"

  // The file header and the root sequence's tag.
  std::uint16_t version = k3diVersion;
  std::uint16_t headerWord = 0;
  std::uint32_t rootTag = chunkTag("ROOT");

  ModelHeader header;
  std::optional<std::vector<std::uint8_t>> info, controls, matrices, lights, occluders;
  std::vector<UserPoint> userPoints; // USRP
  std::uint32_t userPointCount = 0;  // as the file gave it
  bool hasUserPointChunk = false;
  TableExtra usrpExtra;
  std::vector<Material> materials; // MTRL
  bool hasMaterialChunk = false;
  TableExtra mtrlExtra;
  std::optional<std::vector<std::uint32_t>> lookup; // XREF: the indirect references
  TableExtra xrefExtra;
  std::optional<CollisionModel> collision;
  std::array<Level, kMaxModelLevels> levels;
  bool hasRenderData = false;                          // an RDTA chunk
  std::vector<std::vector<std::uint8_t>> renderExtras; // RDTA's other chunks, whole
  std::vector<std::vector<std::uint8_t>> extras;       // other top-level chunks, whole

  // Worked out by finishModel():
  MeshKind mesh = MeshKind::Segmented;
  int levelCount = 0;       // the header's count, at most 4
  std::int32_t radius = 0;  // 16.16 metres
  bool blendedPass = false; // skinned, or a group's material is blended
  std::uint64_t vertexTotal = 0;
  std::uint64_t primitiveTotal = 0;
  Bounds bounds;

  bool skinned() const { return mesh == MeshKind::Skinned; }
  // The levels that hold something (0 .. levelCount - 1 that are not empty).
  int usableLevels() const;
};

enum class ModelError {
  None,
  FileDoesNotExist, // not found before reading
  FileNotFound,     // gone between the check and the read
  NotA3di,
  Allocation, // too many chunks, a short read, or no memory
  Version,
  MeshType,
  Unknown, // any other damage: sizes and counts that do not fit, bad indices
};

// The line the loader writes to 3di_log.txt ("Error:  file does not exist\n").
std::string_view modelErrorLogLine(ModelError error);
// The same without "Error:  " and the line end, for messages.
std::string_view modelErrorReason(ModelError error);

// Reads a .3DI file into `model` (its name is left as it is). On failure the
// model is left empty.
ModelError readModel(std::span<const std::uint8_t> bytes, Model& model);

// Works out what the loader derives (mesh kind, level count, radius, resolved
// references, the groups' index counts and the parts' ranges, totals, bounds)
// and checks that every group, part and face stays inside its arrays. The
// builder of a model calls it before handing the model out; readModel calls it.
ModelError finishModel(Model& model);

// Resolves a reference word through the model's lookup table (see above);
// nothing for an indirect word whose entry does not exist.
std::optional<std::uint32_t> resolveReference(const Model& model, std::uint32_t word);

// The user point named `name` (compared without regard to case), or nullptr.
// A model that claims user points but holds none has its count set to 0, and
// the fault goes to the hardware log.
const UserPoint* findUserPoint(Model& model, std::string_view name);

// Where findUserPoint reports; the graphics start-up installs the hardware
// log (ghw.txt). Nothing is reported while none is installed.
using DiagnosticSink = void (*)(std::string_view text);
void setHardwareLogSink(DiagnosticSink sink);

// --- triangles -------------------------------------------------------------
// The triangles of one group: fn(a, b, c) with the level's vertex numbers
// (base vertex added). A list takes three indices per triangle; a strip takes
// every window of three, with the winding of odd windows turned so that all
// face one way, and skips windows with two equal indices.
template <class Fn> void forEachTriangle(const Level& level, const PrimitiveGroup& group, Fn&& fn) {
  const std::uint16_t* idx = level.indices.data() + group.firstIndex();
  const std::uint32_t base = group.baseVertex();
  const std::uint32_t n = group.indexCount;
  if (group.type == PrimitiveType::TriangleList) {
    for (std::uint32_t k = 0; k + 2 < n; k += 3)
      fn(base + idx[k], base + idx[k + 1], base + idx[k + 2]);
    return;
  }
  for (std::uint32_t k = 0; k + 2 < n; ++k) {
    const std::uint16_t a = idx[k], b = idx[k + 1], c = idx[k + 2];
    if (a == b || b == c || a == c) continue;
    if (k & 1u)
      fn(base + b, base + a, base + c);
    else
      fn(base + a, base + b, base + c);
  }
}

// The groups a level draws: for each part (of a skinned model only the first)
// its two ranges of groups, in order. fn(const PrimitiveGroup&).
template <class Fn> void forEachDrawnGroup(const Model& model, const Level& level, Fn&& fn) {
  const std::size_t parts =
      model.skinned() ? std::min<std::size_t>(1, level.subObjects.size()) : level.subObjects.size();
  for (std::size_t p = 0; p < parts; ++p) {
    const SubObject& part = level.subObjects[p];
    for (std::uint32_t g = 0; g < part.groupCount(); ++g) fn(level.groups[part.firstGroup + g]);
  }
}

// Every triangle the level draws: fn(a, b, c) as forEachTriangle.
template <class Fn> void forEachDrawnTriangle(const Model& model, int levelIndex, Fn&& fn) {
  if (levelIndex < 0 || levelIndex >= kMaxModelLevels) return;
  const Level& level = model.levels[static_cast<std::size_t>(levelIndex)];
  forEachDrawnGroup(model, level, [&](const PrimitiveGroup& g) { forEachTriangle(level, g, fn); });
}

// The collision model's faces that are triangles (faces with two equal vertex
// numbers are skipped): fn(a, b, c) with vertex numbers into `vertices`.
template <class Fn> void forEachCollisionTriangle(const CollisionModel& collision, Fn&& fn) {
  for (const CollisionFace& f : collision.faces)
    if (!f.degenerate()) fn(f.vertex(0), f.vertex(1), f.vertex(2));
}

// Metres to 16.16, held within 32 bits (NaN gives 0).
std::int32_t toFixed(float metres);

} // namespace kav::gamedata
