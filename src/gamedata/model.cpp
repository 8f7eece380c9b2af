/*
 * Loads a 3DI model from a chunk file and then checks and completes it. ModelReader claims the
 * chunks it understands and keeps every chunk it did not take as raw bytes on the model, its
 * render data, its levels or its collision model. finishModel then validates all counts and
 * indices, resolves references through the XREF lookup, assigns groups to sub-objects, and
 * computes totals and bounds. finishModel can also be run again on a model edited in memory. The
 * record helpers read and write little-endian fields at fixed byte offsets inside the raw record
 * arrays the model keeps.
 */
#include "gamedata/model.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "gamedata/byte_io.h"
#include "platform/files.h"

namespace kav::gamedata {

// --- record fields ------------------------------------------------------------
namespace record {

// None of the record helpers check the offset; callers must keep offset plus field size within the
// record.
std::uint32_t u32(std::span<const std::uint8_t> raw, std::size_t offset) {
  return readU32(raw.data() + offset);
}
std::uint16_t u16(std::span<const std::uint8_t> raw, std::size_t offset) {
  return static_cast<std::uint16_t>(raw[offset] | raw[offset + 1] << 8);
}
float f32(std::span<const std::uint8_t> raw, std::size_t offset) {
  return std::bit_cast<float>(u32(raw, offset));
}
void putU32(std::span<std::uint8_t> raw, std::size_t offset, std::uint32_t value) {
  writeU32(raw.data() + offset, value);
}
void putU16(std::span<std::uint8_t> raw, std::size_t offset, std::uint16_t value) {
  raw[offset] = static_cast<std::uint8_t>(value);
  raw[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}
void putF32(std::span<std::uint8_t> raw, std::size_t offset, float value) {
  putU32(raw, offset, std::bit_cast<std::uint32_t>(value));
}
// Reads up to the first NUL within the field, or the whole field when there is none.
std::string_view text(std::span<const std::uint8_t> raw, std::size_t offset, std::size_t size) {
  const char* begin = reinterpret_cast<const char*>(raw.data() + offset);
  const void* nul = std::memchr(begin, 0, size);
  return {begin, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - begin) : size};
}
// A value as long as the field fills it with no terminator, and text reads it back in full. Bytes
// after the terminator are left as they were.
void putText(std::span<std::uint8_t> raw, std::size_t offset, std::size_t size,
             std::string_view value) {
  const std::size_t n = std::min(value.size(), size);
  std::memcpy(raw.data() + offset, value.data(), n);
  if (n < size) raw[offset + n] = 0;
}

} // namespace record

void Material::setDiffuse(float r, float g, float b, float a) {
  record::putF32(raw, 8, r);
  record::putF32(raw, 12, g);
  record::putF32(raw, 16, b);
  record::putF32(raw, 20, a);
}

// Corner 0 starts at byte 24 and corner 1 at byte 36, each as three floats.
Vec3 PrimitiveGroup::boxCorner(int which) const {
  const std::size_t at = 24 + 12 * static_cast<std::size_t>(which);
  return {record::f32(raw, at), record::f32(raw, at + 4), record::f32(raw, at + 8)};
}

void PrimitiveGroup::setBoxCorner(int which, Vec3 v) {
  const std::size_t at = 24 + 12 * static_cast<std::size_t>(which);
  record::putF32(raw, at, v.x);
  record::putF32(raw, at + 4, v.y);
  record::putF32(raw, at + 8, v.z);
}

// --- vertices ---------------------------------------------------------------
std::size_t vertexStride(std::uint32_t flags) {
  const bool extended = (flags & kVertexExtended) != 0;
  const bool tangents = (flags & kVertexTangents) != 0;
  if (extended) return tangents ? 80 : 56;
  return tangents ? 64 : 40;
}

std::size_t vertexHeaderSize(std::uint32_t flags) {
  return (flags & kVertexExtended) ? 24 : 36;
}

// There is no bounds check; v must be below vertexCount. The position is the first three floats of
// the vertex record, and the colour word follows at byte 12.
Vec3 Level::position(std::uint32_t v) const {
  const std::span<const std::uint8_t> rec(vertexData.data() + v * stride, stride);
  return {record::f32(rec, 0), record::f32(rec, 4), record::f32(rec, 8)};
}

std::uint32_t Level::colour(std::uint32_t v) const {
  return readU32(vertexData.data() + v * stride + 12);
}

// vertexCount is zeroed before allocating, so a failed allocation leaves a level that claims no
// vertices. The generated header holds only the count and flags; readLevel overwrites it with the
// file's own header bytes.
bool Level::setVertexLayout(std::uint32_t flags, std::uint32_t count) {
  vertexFlags = flags;
  stride = vertexStride(flags);
  vertHeader.assign(vertexHeaderSize(flags), 0);
  vertexCount = 0;
  if (!vertexData.allocate(static_cast<std::size_t>(count) * stride, kModelPoolOwner)) return false;
  vertexCount = count;
  record::putU32(vertHeader, 0, count);
  record::putU32(vertHeader, 8, flags);
  return true;
}

void Level::setPosition(std::uint32_t v, Vec3 p) {
  std::span<std::uint8_t> rec(vertexData.data() + v * stride, stride);
  record::putF32(rec, 0, p.x);
  record::putF32(rec, 4, p.y);
  record::putF32(rec, 8, p.z);
}

void Level::setColour(std::uint32_t v, std::uint32_t argb) {
  writeU32(vertexData.data() + v * stride + 12, argb);
}

// Lists are counted directly from their index count; strips are counted by walking them with
// forEachTriangle.
std::uint64_t Level::triangleCount() const {
  std::uint64_t n = 0;
  for (const PrimitiveGroup& g : groups) {
    if (g.type == PrimitiveType::TriangleList) {
      n += g.indexCount / 3;
      continue;
    }
    forEachTriangle(*this, g, [&](std::uint32_t, std::uint32_t, std::uint32_t) { ++n; });
  }
  return n;
}

int Model::usableLevels() const {
  int n = 0;
  for (int i = 0; i < levelCount; ++i)
    if (!levels[static_cast<std::size_t>(i)].empty()) ++n;
  return n;
}

// Converts to 16.16 fixed point, truncating toward zero and saturating at the int32 limits.
// Examples: 1.5 gives 98304, −0.7 gives −45875, and NaN gives 0.
std::int32_t toFixed(float metres) {
  if (std::isnan(metres)) return 0;
  const double v = std::trunc(static_cast<double>(metres) * 65536.0);
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

namespace {

// Same rules as toFixed without the scaling.
std::int32_t wholeNumber(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (t <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

// --- reading ---------------------------------------------------------------

class ModelReader {
 public:
  ModelReader(const ChunkFile& file, Model& model)
      : m_file(file), m_model(model), m_used(file.nodes.size(), 0) {}

  ModelError read();

 private:
  // The first child of `parent` with this tag and kind not taken yet, now taken.
  int take(int parent, std::uint32_t tag, bool container) {
    for (int i = m_file.firstChildOf(parent); i >= 0; i = m_file.node(i).nextSibling) {
      const ChunkNode& n = m_file.node(i);
      if (n.tag != tag || n.container != container || m_used[static_cast<std::size_t>(i)]) continue;
      m_used[static_cast<std::size_t>(i)] = 1;
      return i;
    }
    return -1;
  }
  std::optional<std::vector<std::uint8_t>> takeData(int parent, std::uint32_t tag) {
    const int i = take(parent, tag, false);
    if (i < 0) return std::nullopt;
    const auto d = m_file.node(i).data;
    return std::vector<std::uint8_t>(d.begin(), d.end());
  }
  // The chunks of `parent` nobody took, whole.
  std::vector<std::vector<std::uint8_t>> leftovers(int parent) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = m_file.firstChildOf(parent); i >= 0; i = m_file.node(i).nextSibling)
      if (!m_used[static_cast<std::size_t>(i)])
        out.emplace_back(m_file.node(i).whole.begin(), m_file.node(i).whole.end());
    return out;
  }

  // A counted table ("u32 count at 0, records from 8"): the records' bytes.
  static bool table(std::span<const std::uint8_t> data, std::size_t recordSize,
                    std::span<const std::uint8_t>& records, TableExtra& extra) {
    if (data.size() < 8) return false;
    const std::uint64_t count = readU32(data.data());
    if (count * recordSize > data.size() - 8) return false;
    records = data.subspan(8, static_cast<std::size_t>(count * recordSize));
    extra.word4 = readU32(data.data() + 4);
    extra.trailing.assign(data.begin() + 8 + static_cast<std::ptrdiff_t>(records.size()),
                          data.end());
    return true;
  }
  // Each record is copied whole into Rec::raw, which must hold at least recordSize bytes.
  template <class Rec>
  static bool records(std::span<const std::uint8_t> data, std::size_t recordSize,
                      std::vector<Rec>& out, TableExtra& extra) {
    std::span<const std::uint8_t> bytes;
    if (!table(data, recordSize, bytes, extra)) return false;
    out.resize(bytes.size() / recordSize);
    for (std::size_t i = 0; i < out.size(); ++i)
      std::memcpy(out[i].raw.data(), bytes.data() + i * recordSize, recordSize);
    return true;
  }

  ModelError readCollision(int cdta);
  ModelError readLevel(int rlod, Level& level);

  const ChunkFile& m_file;
  Model& m_model;
  std::vector<std::uint8_t> m_used;
};

ModelError ModelReader::read() {
  Model& m = m_model;
  const int ghdr = take(-1, chunkTag("GHDR"), false);
  // GHDR must exist and be long enough before any header field is read. The mesh kind and level
  // count are set here so that readLevel can pick the STRP record size.
  if (ghdr < 0 || m_file.node(ghdr).data.size() < ModelHeader::kMinSize) return ModelError::Unknown;
  const auto h = m_file.node(ghdr).data;
  m.header.raw.assign(h.begin(), h.end());
  const std::uint32_t meshType = m.header.meshType();
  if (meshType != static_cast<std::uint32_t>(MeshKind::Segmented) &&
      meshType != static_cast<std::uint32_t>(MeshKind::Skinned))
    return ModelError::MeshType;
  m.mesh = static_cast<MeshKind>(meshType);
  m.levelCount = static_cast<int>(std::min<std::uint32_t>(m.header.levelCount(), kMaxModelLevels));

  m.info = takeData(-1, chunkTag("INFO"));
  m.controls = takeData(-1, chunkTag("CTRL"));
  m.matrices = takeData(-1, chunkTag("MTRX"));
  m.lights = takeData(-1, chunkTag("LGHT"));
  m.occluders = takeData(-1, chunkTag("OCCL"));
  if (const int i = take(-1, chunkTag("USRP"), false); i >= 0) {
    if (!records(m_file.node(i).data, UserPoint::kSize, m.userPoints, m.usrpExtra))
      return ModelError::Unknown;
    m.hasUserPointChunk = true;
  }
  if (const int i = take(-1, chunkTag("MTRL"), false); i >= 0) {
    if (!records(m_file.node(i).data, Material::kSize, m.materials, m.mtrlExtra))
      return ModelError::Unknown;
    m.hasMaterialChunk = true;
  }
  // XREF becomes the lookup table that resolveReference uses for indirect references.
  if (const int i = take(-1, chunkTag("XREF"), false); i >= 0) {
    std::span<const std::uint8_t> bytes;
    if (!table(m_file.node(i).data, 4, bytes, m.xrefExtra)) return ModelError::Unknown;
    std::vector<std::uint32_t> values(bytes.size() / 4);
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = readU32(bytes.data() + 4 * k);
    m.lookup = std::move(values);
  }
  if (const int i = take(-1, chunkTag("CDTA"), true); i >= 0) {
    if (ModelError e = readCollision(i); e != ModelError::None) return e;
  }
  // RLODs beyond levelCount are not taken, so they stay in renderExtras with any other unread RDTA
  // children.
  if (const int rdta = take(-1, chunkTag("RDTA"), true); rdta >= 0) {
    m.hasRenderData = true;
    for (int level = 0; level < m.levelCount; ++level) {
      const int rlod = take(rdta, chunkTag("RLOD"), true);
      if (rlod < 0) break; // the levels the file lacks stay empty
      if (ModelError e = readLevel(rlod, m.levels[static_cast<std::size_t>(level)]);
          e != ModelError::None)
        return e;
    }
    m.renderExtras = leftovers(rdta);
  }
  m.extras = leftovers(-1);
  return finishModel(m);
}

ModelError ModelReader::readCollision(int cdta) {
  CollisionModel c;
  std::uint64_t vertexCount = 0, faceCount = 0;
  const auto cvrt = takeData(cdta, chunkTag("CVRT"));
  const auto cfac = takeData(cdta, chunkTag("CFAC"));
  // The CMDL header gives the vertex count at offset 0 and the face count at offset 8; without it,
  // the counts come from the chunk sizes.
  if (auto header = takeData(cdta, chunkTag("CMDL"))) {
    c.header = std::move(*header);
    if (c.header.size() < 12) return ModelError::Unknown;
    vertexCount = record::u32(c.header, 0);
    faceCount = record::u32(c.header, 8);
  } else {
    // Without its header the arrays are as long as their chunks.
    c.header.clear();
    vertexCount = cvrt ? cvrt->size() / 6 : 0;
    faceCount = cfac ? cfac->size() / CollisionFace::kSize : 0;
  }
  const std::size_t cvrtSize = cvrt ? cvrt->size() : 0;
  const std::size_t cfacSize = cfac ? cfac->size() : 0;
  // Passing this check means a nonzero count implies the matching chunk exists, so the
  // dereferences below are reached only with data.
  if (vertexCount * 6 > cvrtSize || faceCount * CollisionFace::kSize > cfacSize)
    return ModelError::Unknown;
  c.vertices.resize(static_cast<std::size_t>(vertexCount));
  for (std::size_t v = 0; v < c.vertices.size(); ++v) {
    const std::uint8_t* p = cvrt->data() + 6 * v;
    // Each collision vertex is three little-endian int16 values.
    c.vertices[v] = {static_cast<std::int16_t>(p[0] | p[1] << 8),
                     static_cast<std::int16_t>(p[2] | p[3] << 8),
                     static_cast<std::int16_t>(p[4] | p[5] << 8)};
  }
  if (cvrt)
    c.cvrtTrailing.assign(cvrt->begin() + static_cast<std::ptrdiff_t>(6 * vertexCount),
                          cvrt->end());
  c.faces.resize(static_cast<std::size_t>(faceCount));
  for (std::size_t f = 0; f < c.faces.size(); ++f)
    std::memcpy(c.faces[f].raw.data(), cfac->data() + CollisionFace::kSize * f,
                CollisionFace::kSize);
  if (cfac)
    c.cfacTrailing.assign(
        cfac->begin() + static_cast<std::ptrdiff_t>(CollisionFace::kSize * faceCount), cfac->end());
  c.normals = takeData(cdta, chunkTag("CNRM"));
  c.planes = takeData(cdta, chunkTag("BPLN"));
  c.volumes = takeData(cdta, chunkTag("BVOL"));
  c.objects = takeData(cdta, chunkTag("COBJ"));
  // CXLT is a counted table of three int32 values per entry.
  if (const int i = take(cdta, chunkTag("CXLT"), false); i >= 0) {
    std::span<const std::uint8_t> bytes;
    if (!table(m_file.node(i).data, 12, bytes, c.cxltExtra)) return ModelError::Unknown;
    c.cxlt.resize(bytes.size() / 12);
    for (std::size_t k = 0; k < c.cxlt.size(); ++k) {
      const std::uint8_t* p = bytes.data() + 12 * k;
      c.cxlt[k] = {static_cast<std::int32_t>(readU32(p)), static_cast<std::int32_t>(readU32(p + 4)),
                   static_cast<std::int32_t>(readU32(p + 8))};
    }
    c.hasCxlt = true;
  }
  c.extras = leftovers(cdta);
  m_model.collision = std::move(c);
  return ModelError::None;
}

ModelError ModelReader::readLevel(int rlod, Level& level) {
  level.present = true;
  if (auto rmdl = takeData(rlod, chunkTag("RMDL"))) level.rmdl = std::move(*rmdl);
  if (const int i = take(rlod, chunkTag("VERT"), false); i >= 0) {
    const auto data = m_file.node(i).data;
    // The first 12 bytes must exist before the flags at offset 8 are read, since the header size
    // depends on them. Example: extended without tangents with count 10 needs 24 + 10 × 56 = 584
    // bytes.
    if (data.size() < 12) return ModelError::Unknown;
    const std::uint32_t count = readU32(data.data());
    const std::uint32_t flags = readU32(data.data() + 8);
    const std::size_t headerSize = vertexHeaderSize(flags);
    const std::size_t stride = vertexStride(flags);
    if (data.size() < headerSize ||
        static_cast<std::uint64_t>(count) * stride > data.size() - headerSize)
      return ModelError::Unknown;
    if (!level.setVertexLayout(flags, count)) return ModelError::Allocation;
    level.vertHeader.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(headerSize));
    const std::size_t bytes = static_cast<std::size_t>(count) * stride;
    if (bytes) std::memcpy(level.vertexData.data(), data.data() + headerSize, bytes);
    level.vertTrailing.assign(data.begin() + static_cast<std::ptrdiff_t>(headerSize + bytes),
                              data.end());
  }
  // INDX is a counted table of little-endian uint16 indices, copied into pool memory.
  if (const int i = take(rlod, chunkTag("INDX"), false); i >= 0) {
    std::span<const std::uint8_t> bytes;
    if (!table(m_file.node(i).data, 2, bytes, level.indxExtra)) return ModelError::Unknown;
    if (!level.indices.allocate(bytes.size() / 2, kModelPoolOwner)) return ModelError::Allocation;
    for (std::size_t k = 0; k < level.indices.size(); ++k)
      level.indices[k] = static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
  }
  if (const int i = take(rlod, chunkTag("STRP"), false); i >= 0) {
    // Skinned and segmented models use different group record sizes, so mesh must already be set
    // by read.
    const std::size_t size =
        m_model.skinned() ? PrimitiveGroup::kSkinnedSize : PrimitiveGroup::kSegmentedSize;
    if (!records(m_file.node(i).data, size, level.groups, level.strpExtra))
      return ModelError::Unknown;
  }
  if (const int i = take(rlod, chunkTag("ROBJ"), false); i >= 0) {
    if (!records(m_file.node(i).data, SubObject::kSize, level.subObjects, level.robjExtra))
      return ModelError::Unknown;
  }
  // Animations are kept only when one of them does something; a table of
  // still records stays with the level's other chunks, as stored.
  const int panm = m_file.find(rlod, chunkTag("PANM"));
  if (panm >= 0 && !m_file.node(panm).container) {
    std::vector<Animation> animations;
    TableExtra extra;
    if (!records(m_file.node(panm).data, Animation::kSize, animations, extra))
      return ModelError::Unknown;
    bool moving = false;
    for (const Animation& a : animations) moving = moving || a.kind() != 0;
    if (moving) {
      m_used[static_cast<std::size_t>(panm)] = 1;
      level.animations = std::move(animations);
      level.panmExtra = std::move(extra);
    }
  }
  level.extras = leftovers(rlod);
  return ModelError::None;
}

// Validates one level and fills in the values derived from its records: group types, index counts,
// materials, centres, sub-object group ranges and animation targets.
ModelError finishLevel(Model& m, Level& level) {
  if (level.vertexData.size() != static_cast<std::size_t>(level.vertexCount) * level.stride)
    return ModelError::Unknown;
  const std::size_t indexTotal = level.indices.size();
  // Groups normally share out the index array between them. A file whose
  // groups go over the same indices again and again would make every walk of
  // the level (checking it here, drawing it) take as long as it likes.
  std::uint64_t drawn = 0;
  // The limit allows kMaxIndexReuse passes over the index array plus 65536 more indices; the level
  // is rejected once the groups together go past it.
  const std::uint64_t drawLimit = kMaxIndexReuse * static_cast<std::uint64_t>(indexTotal) + 65536;
  for (PrimitiveGroup& g : level.groups) {
    g.type = g.strip() ? PrimitiveType::TriangleStrip : PrimitiveType::TriangleList;
    if (m.skinned()) {
      g.indexCount = g.storedIndexCount();
    } else {
      // Segmented models store triangles: three indices each in a list, and
      // two more than the triangles in a strip.
      const std::uint32_t t = g.storedTriangleCount();
      // Example: t = 5 gives 15 indices in a list and 7 in a strip; an empty strip gives 0 rather
      // than 2.
      g.indexCount = g.type == PrimitiveType::TriangleList ? 3 * t : (t ? t + 2 : 0);
    }
    if (static_cast<std::uint64_t>(g.firstIndex()) + g.indexCount > indexTotal)
      return ModelError::Unknown;
    drawn += g.indexCount;
    if (drawn > drawLimit) return ModelError::Unknown;
    const std::uint64_t base = g.baseVertex();
    const std::uint16_t* idx = level.indices.data() + g.firstIndex();
    for (std::uint32_t k = 0; k < g.indexCount; ++k)
      if (base + idx[k] >= level.vertexCount) return ModelError::Unknown;
    const auto material = resolveReference(m, g.materialReference());
    // A reference that does not resolve, or names no material, leaves the group without one (−1).
    g.material = material && *material < m.materials.size() ? static_cast<int>(*material) : -1;
    if (!m.skinned()) {
      const Vec3 a = g.boxCorner(0), b = g.boxCorner(1);
      g.centre = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    }
  }
  std::uint64_t next = 0;
  // Sub-objects take consecutive runs of groups in order. Example: parts of 2 + 1 and 3 + 0 groups
  // get firstGroup 0 and 3, and need at least 6 groups.
  for (SubObject& part : level.subObjects) {
    part.firstGroup = static_cast<std::uint32_t>(next);
    next += static_cast<std::uint64_t>(part.firstRangeGroups()) + part.secondRangeGroups();
    if (next > level.groups.size()) return ModelError::Unknown;
    part.parameter = wholeNumber(part.storedParameter());
  }
  for (Animation& a : level.animations) {
    // An animation whose reference does not resolve to a sub-object of this level gets −1.
    const auto part = resolveReference(m, a.subObjectReference());
    a.subObject = part && *part < level.subObjects.size() ? static_cast<int>(*part) : -1;
  }
  return ModelError::None;
}

// Non-finite points are ignored; the first finite point sets both corners.
void grow(Bounds& b, Vec3 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  if (!b.valid) {
    b.min = b.max = p;
    b.valid = true;
    return;
  }
  b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
  b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
}

// With no sink set, findUserPoint writes no log lines.
DiagnosticSink g_hardwareLog = nullptr;

} // namespace

ModelError finishModel(Model& m) {
  if (m.header.raw.size() < ModelHeader::kMinSize) return ModelError::Unknown;
  const std::uint32_t meshType = m.header.meshType();
  if (meshType != static_cast<std::uint32_t>(MeshKind::Segmented) &&
      meshType != static_cast<std::uint32_t>(MeshKind::Skinned))
    return ModelError::MeshType;
  m.mesh = static_cast<MeshKind>(meshType);
  // Everything derived is recomputed from the header and arrays, so this works on a model not
  // produced by ModelReader.
  m.levelCount = static_cast<int>(std::min<std::uint32_t>(m.header.levelCount(), kMaxModelLevels));
  m.radius = m.header.radius();
  m.userPointCount = static_cast<std::uint32_t>(m.userPoints.size());
  m.hasUserPointChunk = m.hasUserPointChunk || !m.userPoints.empty();
  m.hasMaterialChunk = m.hasMaterialChunk || !m.materials.empty();

  for (Material& mat : m.materials) {
    const auto slot = resolveReference(m, mat.textureReference());
    // A texture reference outside the material's slots becomes −1.
    mat.texture = slot && *slot < static_cast<std::uint32_t>(Material::kTextureSlots)
                      ? static_cast<int>(*slot)
                      : -1;
  }
  if (m.collision) {
    // Each face's three vertex indices must lie within the collision vertices.
    for (const CollisionFace& f : m.collision->faces)
      for (int k = 0; k < 3; ++k)
        if (f.vertex(k) >= m.collision->vertices.size()) return ModelError::Unknown;
  }

  m.vertexTotal = m.primitiveTotal = 0;
  // The blended pass is needed for every skinned model, and for a segmented one only when some
  // group's material is blended.
  m.blendedPass = m.skinned();
  m.bounds = Bounds{};
  for (int i = 0; i < m.levelCount; ++i) {
    Level& level = m.levels[static_cast<std::size_t>(i)];
    if (ModelError e = finishLevel(m, level); e != ModelError::None) return e;
    m.vertexTotal += level.vertexCount;
    m.primitiveTotal += level.triangleCount();
    for (const PrimitiveGroup& g : level.groups)
      if (g.material >= 0 && m.materials[static_cast<std::size_t>(g.material)].blended())
        m.blendedPass = true;
    for (std::uint32_t v = 0; v < level.vertexCount; ++v) {
      const Vec3 p = level.position(v); // right, up, forward
      grow(m.bounds, {p.x, p.z, p.y});
    }
  }
  // The collision vertices give the bounds only when no render vertex contributed a finite point.
  if (!m.bounds.valid && m.collision)
    for (const CollisionVertex& v : m.collision->vertices) grow(m.bounds, v.position());
  return ModelError::None;
}

ModelError readModel(std::span<const std::uint8_t> bytes, Model& model) {
  // The name survives the reset, and also survives a failed read, so errors can still be reported
  // against it.
  std::string name = std::move(model.name);
  model = Model{};
  model.name = std::move(name);
  ChunkFile file;
  switch (readChunkFile(bytes, k3diFileTag, file)) {
  case ChunkError::None: break;
  case ChunkError::WrongFileTag: return ModelError::NotA3di;
  case ChunkError::Allocation: return ModelError::Allocation;
  case ChunkError::Malformed: return ModelError::Unknown;
  }
  model.version = file.version;
  model.headerWord = file.headerWord;
  model.rootTag = file.rootTag;
  // The version fields are stored before this check and the model is not reset on this return, so
  // the rejected version can still be read from the model.
  if (file.version < k3diVersion) return ModelError::Version;
  ModelError e = ModelReader(file, model).read();
  if (e != ModelError::None) {
    std::string keep = std::move(model.name);
    model = Model{};
    model.name = std::move(keep);
  }
  return e;
}

std::string_view modelErrorLogLine(ModelError error) {
  switch (error) {
  case ModelError::None: return "";
  case ModelError::FileDoesNotExist: return "Error:  file does not exist\n";
  case ModelError::FileNotFound: return "Error:  file not found\n";
  case ModelError::NotA3di: return "Error:  not a 3DI file\n";
  case ModelError::Allocation: return "Error:  load allocation error\n";
  case ModelError::Version: return "Error:  incorrect version number\n";
  case ModelError::MeshType: return "Error:  unknown mesh type\n";
  case ModelError::Unknown: return "Error:  unknown error\n";
  }
  return "Error:  unknown error\n";
}

// Strips the "Error:  " prefix and the newline. Example: Version gives "incorrect version number",
// and None gives "".
std::string_view modelErrorReason(ModelError error) {
  std::string_view line = modelErrorLogLine(error);
  if (line.rfind("Error:  ", 0) == 0) line.remove_prefix(8);
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

// A direct word is returned unchanged. An indirect one uses its low 24 bits as an index into the
// XREF lookup and gives nothing when there is no lookup or the index is past its end.
std::optional<std::uint32_t> resolveReference(const Model& model, std::uint32_t word) {
  if (!isIndirectReference(word)) return word;
  const std::size_t entry = word & 0x00FFFFFFu;
  if (!model.lookup || entry >= model.lookup->size()) return std::nullopt;
  return (*model.lookup)[entry];
}

void setHardwareLogSink(DiagnosticSink sink) {
  g_hardwareLog = sink;
}

const UserPoint* findUserPoint(Model& model, std::string_view name) {
  // A nonzero count with an empty list is logged once: the count is then set to zero, so later
  // calls skip this branch and find nothing.
  if (model.userPointCount != 0 && model.userPoints.empty()) {
    if (g_hardwareLog) {
      g_hardwareLog("modelgpm_FindUserpointByName: userpoint count while list pointer NULL\n");
      std::string line = "  gitem->name:" + model.name + "  gitem->numuserpts:";
      char count[16];
      std::snprintf(count, sizeof count, "%08X", static_cast<unsigned>(model.userPointCount));
      line += count;
      line += "  while looking for ";
      line += name;
      line += "\n";
      g_hardwareLog(line);
    }
    model.userPointCount = 0;
    return nullptr;
  }
  // Names are compared without regard to case, and the first match wins.
  for (const UserPoint& p : model.userPoints)
    if (platform::equalsNoCase(p.name(), name)) return &p;
  return nullptr;
}

} // namespace kav::gamedata
