// 3DI models: the chunk container and its limits, the model reader and writer
// (every chunk kind, the four vertex layouts, records kept byte for byte),
// indirect references, triangle iteration, user points, and damaged files.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gamedata/byte_io.h"
#include "gamedata/chunk_file.h"
#include "gamedata/model.h"
#include "gamedata/model_writer.h"

namespace kav::gamedata {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters as bytes with no terminator, for chunks that hold text.
Bytes textBytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// A whole chunk: header and contents.
Bytes chunk(const char (&tag)[5], const Bytes& contents, bool container = false) {
  // Eight header bytes: the four-character tag, then the size word, with the container bit set
  // when the chunk holds other chunks.
  Bytes out(8);
  writeU32(out.data(), chunkTag(tag));
  // The size counts only the contents, not the eight header bytes.
  writeU32(out.data() + 4,
           static_cast<std::uint32_t>(contents.size()) | (container ? kChunkContainerBit : 0));
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

// Concatenates the parts in order to build chunk sequences.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A file: header, the root sequence header, the sequence.
Bytes chunkFile(const Bytes& sequence, std::uint16_t version = k3diVersion,
                std::uint32_t fileTag = k3diFileTag) {
  // Sixteen bytes: the file tag, a 16-bit version low byte first at bytes 4 and 5, bytes 6 and 7
  // left zero, then a ROOT container header whose size is the sequence length.
  Bytes out(16);
  writeU32(out.data(), fileTag);
  out[4] = static_cast<std::uint8_t>(version);
  out[5] = static_cast<std::uint8_t>(version >> 8);
  writeU32(out.data() + 8, chunkTag("ROOT"));
  writeU32(out.data() + 12, kChunkContainerBit | static_cast<std::uint32_t>(sequence.size()));
  out.insert(out.end(), sequence.begin(), sequence.end());
  return out;
}

// Sets the layout and vertex count, places each position, gives vertex v the colour 0xFF102030 + v
// so vertices can be told apart, copies the indices into the pool under the model owner and marks
// the level present.
void setTriangles(Level& level, std::uint32_t flags, std::initializer_list<Vec3> positions,
                  std::initializer_list<std::uint16_t> indices) {
  ASSERT_TRUE(level.setVertexLayout(flags, static_cast<std::uint32_t>(positions.size())));
  std::uint32_t v = 0;
  for (const Vec3& p : positions) {
    level.setPosition(v, p);
    level.setColour(v, 0xFF102030 + v);
    ++v;
  }
  ASSERT_TRUE(level.indices.assign(std::span(indices.begin(), indices.size()), kModelPoolOwner));
  level.present = true;
}

// Stores both counts so the group works for either mesh type; a strip of 4 indices stores 2
// triangles and a list of 3 stores 1.
PrimitiveGroup group(std::uint32_t material, std::uint32_t first, std::uint16_t count, bool strip,
                     std::uint32_t base = 0) {
  PrimitiveGroup g;
  g.setMaterialReference(material);
  g.setFirstIndex(first);
  g.setStoredIndexCount(count);
  // Segmented models count triangles.
  g.setStoredTriangleCount(static_cast<std::uint16_t>(strip ? count - 2 : count / 3));
  g.setStrip(strip);
  g.setBaseVertex(base);
  return g;
}

// A sub-object with the given two ranges and a fixed placement word in slot 9, which the
// round-trip test reads back.
SubObject part(std::uint32_t first, std::uint32_t second, float parameter = 0) {
  SubObject s;
  s.setRanges(first, second);
  s.setPlacement(9, 0xDEADBEEF);
  s.setParameter(parameter);
  return s;
}

// A model with every chunk kind the format has, two levels and chunks of
// kinds the editor does not know at every level of the tree.
Model fullModel() {
  // Filled so every field can be compared after a write and read: header fields set through
  // setters, one raw byte set directly, and opaque blobs with distinct fill values.
  Model m;
  m.name = "crate.3DI";
  m.header.setName("crate");
  m.header.setMeshType(1);
  m.header.setLevelCount(2);
  m.header.setRadius(3 * 65536);
  m.header.raw[40] = 0x5A; // beyond the fields the editor reads
  m.info = textBytes("made by the test");
  m.controls = Bytes{1, 2, 3, 4};
  m.matrices = Bytes(48, 7);
  m.lights = Bytes(32, 8);
  m.occluders = Bytes(24, 9);

  UserPoint ground;
  ground.setName("Ground");
  ground.setValue(0, 65536);
  ground.setValue(1, 2 * 65536);
  ground.setValue(2, -3 * 65536);
  // Bytes past the named fields, which must be carried over unchanged; raw[28] is later read back
  // through flag().
  ground.raw[28] = 7;
  ground.raw[29] = 0xAA;
  UserPoint hatch;
  hatch.setName("Hatch");
  hatch.setValue(2, 65536);
  m.userPoints = {ground, hatch};
  // Trailing bytes after the user point records, checked again after reading.
  m.usrpExtra = {0x1234, {9, 9}};

  Material plain, glass;
  plain.setTextureReference(0);
  plain.setName("paint");
  glass.setFlags(Material::kBlended);
  // The glass texture goes through lookup entry 1, so once resolved it is texture slot 3.
  glass.setTextureReference(indirectReference(1));
  glass.setDiffuse(0.5f, 0.6f, 0.7f, 0.4f);
  m.materials = {plain, glass};
  // Entry 0: material 1; entry 1: texture slot 3; entry 2: part 0.
  m.lookup = std::vector<std::uint32_t>{1, 3, 0};

  CollisionModel c;
  record::putU32(c.header, 0, 4);
  record::putU32(c.header, 8, 2);
  c.vertices = {{256, 0, 0}, {0, -512, 0}, {0, 0, 768}, {256, 256, 256}};
  CollisionFace f0, f1;
  for (int k = 0; k < 3; ++k) f0.setVertex(k, static_cast<std::uint16_t>(k));
  // f1 repeats vertex 3, so it is skipped when collision triangles are counted.
  f1.setVertex(0, 3);
  f1.setVertex(1, 3);
  f1.setVertex(2, 1);
  f1.raw[10] = 0x77;
  c.faces = {f0, f1};
  c.normals = Bytes(12, 1);
  c.planes = Bytes(32, 2);
  c.volumes = Bytes(24, 3);
  c.objects = Bytes(16, 4);
  // Values for the cxlt table, which hasCxlt marks as present.
  c.cxlt = {{65536, -65536, 32768}, {0, 0, 131072}};
  c.hasCxlt = true;
  // Chunks of unknown kinds are placed here, in the level, in the render data and at the top, and
  // must come back as raw chunks.
  c.extras = {chunk("CZZZ", {5, 6})};
  m.collision = std::move(c);

  // Level 0: tangent layout, a list and a strip whose material is indirect.
  Level& l0 = m.levels[0];
  // Four positions and seven indices: a list on indices 0 to 2, then a strip 0, 1, 2, 3 starting
  // at index 3.
  setTriangles(l0, 0x10, {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}, {1, 3, 2}}, {0, 1, 2, 0, 1, 2, 3});
  // The strip's material is lookup entry 0, which names the blended glass material.
  l0.groups = {group(0, 0, 3, false), group(indirectReference(0), 3, 4, true)};
  // The parameter 12.7 reads back as 12, so only its whole part is kept.
  l0.subObjects = {part(1, 1, 12.7f)};
  Animation spin;
  spin.setKind(2);
  spin.setSubObjectReference(indirectReference(2));
  l0.animations = {spin};
  l0.extras = {chunk("RZZZ", {1})};
  // Level 1: plain layout, one triangle; its still animations stay as stored.
  Level& l1 = m.levels[1];
  setTriangles(l1, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  l1.groups = {group(0, 0, 3, false)};
  l1.subObjects = {part(1, 0)};
  // An eight-byte head then one zeroed animation record, kept as a raw PANM chunk; reading keeps
  // no animations from it.
  Bytes still(8 + Animation::kSize, 0);
  still[0] = 1;
  l1.extras = {chunk("PANM", still)};

  m.hasRenderData = true;
  m.renderExtras = {chunk("DZZZ", {2, 2})};
  m.extras = {chunk("ZZZZ", {3}), chunk("ZCON", chunk("ZKID", {4}), true)};
  // finishModel checks the geometry and fills derived fields such as firstGroup; this model must
  // pass with no error.
  EXPECT_EQ(finishModel(m), ModelError::None);
  return m;
}

// Writes, reads and writes again; byte-equal output shows every chunk, unknown ones included,
// survives.
TEST(ModelFile, EveryChunkKindWritesAndReadsBackUnchanged) {
  const Model original = fullModel();
  const auto first = writeModelFile(original);
  ASSERT_TRUE(first);
  Model read;
  read.name = "crate.3DI";
  ASSERT_EQ(readModel(*first, read), ModelError::None);
  const auto second = writeModelFile(read);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second); // nothing lost, nothing changed

  // Mesh type 1 reads back as Segmented.
  EXPECT_EQ(read.mesh, MeshKind::Segmented);
  EXPECT_EQ(read.levelCount, 2);
  EXPECT_EQ(read.radius, 3 * 65536);
  EXPECT_EQ(read.header.name(), "crate");
  EXPECT_EQ(read.header.raw[40], 0x5A);
  EXPECT_EQ(read.info, original.info);
  EXPECT_EQ(read.occluders, original.occluders);

  ASSERT_EQ(read.userPoints.size(), 2u);
  EXPECT_EQ(read.userPointCount, 2u);
  EXPECT_EQ(read.userPoints[0].name(), "Ground");
  EXPECT_EQ(read.userPoints[0].x(), 65536);
  EXPECT_EQ(read.userPoints[0].y(), 2 * 65536);
  EXPECT_EQ(read.userPoints[0].z(), -3 * 65536);
  EXPECT_EQ(read.userPoints[0].flag(), 7);
  EXPECT_EQ(read.usrpExtra.trailing, (Bytes{9, 9}));

  // References: direct, and through the lookup table.
  ASSERT_EQ(read.materials.size(), 2u);
  EXPECT_EQ(read.materials[0].texture, 0);
  EXPECT_EQ(read.materials[1].texture, 3);
  EXPECT_TRUE(read.blendedPass); // the strip's material is blended

  const Level& l0 = read.levels[0];
  EXPECT_TRUE(l0.present);
  // The 0x10 layout gives a 64-byte vertex, matching the layout table test below.
  EXPECT_EQ(l0.stride, 64u);
  ASSERT_EQ(l0.groups.size(), 2u);
  EXPECT_EQ(l0.groups[0].type, PrimitiveType::TriangleList);
  EXPECT_EQ(l0.groups[0].indexCount, 3u);
  // The direct reference 0 resolves to material 0; the strip's indirect reference goes through
  // lookup entry 0 to material 1.
  EXPECT_EQ(l0.groups[0].material, 0);
  EXPECT_EQ(l0.groups[1].type, PrimitiveType::TriangleStrip);
  EXPECT_EQ(l0.groups[1].indexCount, 4u); // two triangles of a strip: four indices
  EXPECT_EQ(l0.groups[1].material, 1);
  ASSERT_EQ(l0.subObjects.size(), 1u);
  EXPECT_EQ(l0.subObjects[0].groupCount(), 2u);
  EXPECT_EQ(l0.subObjects[0].parameter, 12);
  EXPECT_EQ(l0.subObjects[0].placement(9), 0xDEADBEEFu);
  ASSERT_EQ(l0.animations.size(), 1u);
  // The indirect sub-object reference resolves through lookup entry 2 to part 0.
  EXPECT_EQ(l0.animations[0].subObject, 0);
  // Vertex 3's colour is the setTriangles base value plus 3.
  EXPECT_EQ(l0.colour(3), 0xFF102033u);
  EXPECT_TRUE(read.levels[1].present);
  EXPECT_TRUE(read.levels[1].animations.empty()); // all still: not kept as animations
  // Level 2 was never written, so it is not present.
  EXPECT_FALSE(read.levels[2].present);
  // Vertices 4 + 3 = 7 over the two levels; primitives are 3 on level 0 (1 from the list, 2 from
  // the strip) plus 1 on level 1.
  EXPECT_EQ(read.vertexTotal, 7u);
  EXPECT_EQ(read.primitiveTotal, 4u);

  ASSERT_TRUE(read.collision);
  const CollisionModel& c = *read.collision;
  ASSERT_EQ(c.vertices.size(), 4u);
  const Vec3 p = c.vertices[1].position(); // (a, b, c) = (0, -512, 0): 2 m to the right
  EXPECT_FLOAT_EQ(p.x, 2.0f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  ASSERT_EQ(c.faces.size(), 2u);
  EXPECT_EQ(c.faces[1].raw[10], 0x77);
  ASSERT_EQ(c.cxlt.size(), 2u);
  EXPECT_EQ(c.cxlt[0].x, 65536);
  EXPECT_EQ(c.cxlt[0].z, 32768);
  int triangles = 0;
  forEachCollisionTriangle(c, [&](int, int, int) { ++triangles; });
  EXPECT_EQ(triangles, 1); // the face with two equal corners is no triangle

  // The box is in the map's frame: x right, y forward, z up.
  ASSERT_TRUE(read.bounds.valid);
  // These maxima match level 0's largest stored coordinates with y and z swapped: 1, 3, 2 become
  // 1, 2, 3.
  EXPECT_FLOAT_EQ(read.bounds.max.x, 1.0f);
  EXPECT_FLOAT_EQ(read.bounds.max.y, 2.0f);
  EXPECT_FLOAT_EQ(read.bounds.max.z, 3.0f);
}

// Each case gives layout flags, the vertex size, and the size of the VERT chunk's head before its
// records.
TEST(ModelFile, VertexLayoutsPlaceTheirRecordsWhereTheyBelong) {
  const struct {
    std::uint32_t flags;
    std::size_t stride, headerSize;
  } cases[] = {{0, 40, 36}, {0x10, 64, 36}, {0x04, 64, 36}, {0x40, 56, 24}, {0x54, 80, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Model m;
    m.header.setMeshType(c.flags & kVertexExtended ? 2 : 1);
    m.header.setLevelCount(1);
    setTriangles(m.levels[0], c.flags, {{1.5f, 2.5f, 3.5f}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    PrimitiveGroup g = group(0, 0, 3, false);
    m.levels[0].groups = {g};
    m.levels[0].subObjects = {part(1, 0)};
    ASSERT_EQ(finishModel(m), ModelError::None);
    const auto bytes = writeModelFile(m);
    ASSERT_TRUE(bytes);

    ChunkFile file;
    ASSERT_EQ(readChunkFile(*bytes, k3diFileTag, file), ChunkError::None);
    // Walks RDTA, then RLOD, then VERT in the parsed tree; a missing chunk gives a negative index,
    // caught by the ASSERT_GE below.
    const int rlod = file.find(file.find(-1, chunkTag("RDTA")), chunkTag("RLOD"));
    const int vert = file.find(rlod, chunkTag("VERT"));
    ASSERT_GE(vert, 0);
    const auto data = file.node(vert).data;
    // Head plus three records, e.g. 24 + 3 * 56 = 192 bytes for flags 0x40.
    ASSERT_EQ(data.size(), c.headerSize + 3 * c.stride);
    float x = 0;
    // The first float of the first record is vertex 0's x, 1.5.
    std::memcpy(&x, data.data() + c.headerSize, 4);
    EXPECT_EQ(x, 1.5f);
    // Offset 8 of the third record holds that vertex's third coordinate, which setTriangles set to
    // 1.
    std::memcpy(&x, data.data() + c.headerSize + 2 * c.stride + 8, 4);
    EXPECT_EQ(x, 1.0f); // the third vertex's forward value

    Model read;
    ASSERT_EQ(readModel(*bytes, read), ModelError::None);
    EXPECT_EQ(read.levels[0].stride, c.stride);
    // Reading back restores z = 3.5 for vertex 0 in every layout.
    EXPECT_FLOAT_EQ(read.levels[0].position(0).z, 3.5f);
  }
}

// Collects the corners forEachTriangle visits, in visiting order.
std::vector<std::array<std::uint32_t, 3>> triangles(const Level& level, const PrimitiveGroup& g) {
  std::vector<std::array<std::uint32_t, 3>> out;
  forEachTriangle(level, g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    out.push_back({a, b, c});
  });
  return out;
}

TEST(ModelTriangles, ListsAndStripsWithDegenerateWindows) {
  using Tris = std::vector<std::array<std::uint32_t, 3>>;
  // Each case gives the mesh kind, list or strip, the indices, the count stored for that kind, the
  // base vertex, and the triangles expected.
  const struct {
    const char* what;
    bool skinned;
    bool strip;
    std::vector<std::uint16_t> indices;
    std::uint16_t stored; // index count (skinned) or triangle count (segmented)
    std::uint32_t base;
    Tris expected;
  } cases[] = {
      {"strip: odd windows turned", true, true, {0, 1, 2, 3}, 4, 0, {{0, 1, 2}, {2, 1, 3}}},
      {"strip: joined bands skip their degenerate windows",
       true,
       true,
       {0, 1, 2, 2, 3, 3, 4, 5},
       8,
       0,
       {{0, 1, 2}, {4, 3, 5}}},
      {"strip: a shared apex", true, true, {0, 1, 0, 2, 0, 3}, 6, 0, {{0, 1, 2}, {0, 2, 3}}},
      {"list: every three, nothing skipped",
       true,
       false,
       {0, 1, 2, 1, 1, 3},
       6,
       0,
       {{0, 1, 2}, {1, 1, 3}}},
      {"segmented strip: triangles + 2 indices",
       false,
       true,
       {0, 1, 2, 3, 4, 5},
       2,
       0,
       {{0, 1, 2}, {2, 1, 3}}},
      {"segmented list: 3 indices a triangle", false, false, {0, 1, 2, 3, 4, 5}, 1, 0, {{0, 1, 2}}},
      {"base vertex added", true, false, {0, 1, 2}, 3, 3, {{3, 4, 5}}},
  };
  // In the joined-bands case the windows are 012, 122, 223, 233, 334, 345; the four with a
  // repeated index are skipped and the sixth, odd, is turned to 4, 3, 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m;
    m.header.setMeshType(c.skinned ? 2 : 1);
    m.header.setLevelCount(1);
    Level& level = m.levels[0];
    // Six plain-layout vertices, enough for every index the cases use.
    ASSERT_TRUE(level.setVertexLayout(0, 6));
    ASSERT_TRUE(level.indices.assign(std::span(c.indices), kModelPoolOwner));
    PrimitiveGroup g;
    g.setStrip(c.strip);
    // Only the count for the case's mesh kind is set; the other stays zero.
    g.setStoredIndexCount(c.skinned ? c.stored : 0);
    g.setStoredTriangleCount(c.skinned ? 0 : c.stored);
    g.setBaseVertex(c.base);
    level.groups = {g};
    level.subObjects = {part(1, 0)};
    level.present = true;
    ASSERT_EQ(finishModel(m), ModelError::None);
    EXPECT_EQ(triangles(level, level.groups[0]), c.expected);
    // triangleCount must agree with the triangles actually visited, degenerate windows left out.
    EXPECT_EQ(level.triangleCount(), c.expected.size());
  }
}

// Three identical groups split between two parts: mesh type 2 draws only the first part's single
// group, mesh type 1 all three.
TEST(ModelTriangles, SkinnedModelsDrawOnlyTheirFirstPart) {
  for (std::uint32_t mesh : {1u, 2u}) {
    Model m;
    m.header.setMeshType(mesh);
    m.header.setLevelCount(1);
    setTriangles(m.levels[0], 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    PrimitiveGroup g = group(0, 0, 3, false);
    m.levels[0].groups = {g, g, g};
    m.levels[0].subObjects = {part(1, 0), part(1, 1)};
    ASSERT_EQ(finishModel(m), ModelError::None);
    int drawn = 0;
    forEachDrawnTriangle(m, 0, [&](std::uint32_t, std::uint32_t, std::uint32_t) { ++drawn; });
    EXPECT_EQ(drawn, mesh == 2 ? 1 : 3) << "mesh type " << mesh;
    // The second part starts at group 1 after finishModel, for both mesh types.
    EXPECT_EQ(m.levels[0].subObjects[1].firstGroup, 1u);
  }
}

// Each case damages a valid model in one way and checks what finishModel reports.
TEST(ModelFile, DamagedGeometryIsRefused) {
  const struct {
    const char* what;
    void (*damage)(Model&);
    ModelError expected;
  } cases[] = {
      {"group past the indices", [](Model& m) { m.levels[0].groups[1].setFirstIndex(5); },
       ModelError::Unknown},
      {"index past the vertices", [](Model& m) { m.levels[0].indices[6] = 4; },
       ModelError::Unknown},
      {"base vertex past the vertices", [](Model& m) { m.levels[0].groups[0].setBaseVertex(2); },
       ModelError::Unknown},
      {"parts with more groups than the level",
       [](Model& m) { m.levels[0].subObjects[0].setRanges(2, 1); }, ModelError::Unknown},
      {"face past the collision vertices", [](Model& m) { m.collision->faces[0].setVertex(2, 4); },
       ModelError::Unknown},
      {"groups drawing the same indices over and over",
       [](Model& m) { m.levels[0].groups.assign(20000, m.levels[0].groups[1]); },
       ModelError::Unknown},
      {"mesh type 3", [](Model& m) { m.header.setMeshType(3); }, ModelError::MeshType},
      {"a huge stored level count is held to four", [](Model& m) { m.header.setLevelCount(99); },
       ModelError::None},
  };
  // Worked bounds: group 1 from index 5 needs four indices, past the seven stored; index 4 or base
  // vertex 2 on 0, 1, 2 reaches vertex 4 of four; a face corner of 4 exceeds four collision
  // vertices.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = fullModel();
    c.damage(m);
    EXPECT_EQ(finishModel(m), c.expected);
    // Only the level-count case passes; its stored 99 is held to kMaxModelLevels.
    if (c.expected != ModelError::None) continue;
    EXPECT_EQ(m.levelCount, kMaxModelLevels);
    // Written and read again, the levels the file lacks stay empty.
    Model read;
    ASSERT_EQ(readModel(*writeModelFile(m), read), ModelError::None);
    EXPECT_FALSE(read.levels[3].present);
  }
}

// The header's count is kept as read, while usableLevels counts only the two levels present.
TEST(ModelFile, HeaderSaysThreeLevelsButTwoAreStored) {
  Model m = fullModel();
  m.header.setLevelCount(3);
  Model read;
  ASSERT_EQ(readModel(*writeModelFile(m), read), ModelError::None);
  EXPECT_EQ(read.levelCount, 3);
  EXPECT_TRUE(read.levels[0].present);
  EXPECT_TRUE(read.levels[1].present);
  EXPECT_FALSE(read.levels[2].present);
  EXPECT_EQ(read.levels[2].vertexCount, 0u);
  EXPECT_TRUE(read.levels[2].groups.empty());
  EXPECT_EQ(read.usableLevels(), 2);
}

// The version is patched in bytes 4 and 5 of an otherwise valid file; 0x103 and above load.
TEST(ModelFile, VersionsBelow0x103AreRefused) {
  const auto good = *writeModelFile(fullModel());
  for (const auto& [version, expected] :
       {std::pair{0x102, ModelError::Version}, std::pair{0x103, ModelError::None},
        std::pair{0x200, ModelError::None}}) {
    Bytes bytes = good;
    bytes[4] = static_cast<std::uint8_t>(version);
    bytes[5] = static_cast<std::uint8_t>(version >> 8);
    Model m;
    EXPECT_EQ(readModel(bytes, m), expected) << std::hex << version;
  }
  EXPECT_EQ(modelErrorLogLine(ModelError::Version), "Error:  incorrect version number\n");
}

// 2000 empty chunks parse into 2000 nodes, and 2001 fail with an allocation error, so the node
// limit falls at exactly 2000.
TEST(ChunkContainer, TwoThousandChunksAndNotOneMore) {
  for (const auto& [count, expected] :
       {std::pair{2000, ChunkError::None}, std::pair{2001, ChunkError::Allocation}}) {
    Bytes sequence;
    for (int i = 0; i < count; ++i) {
      const Bytes c = chunk("FILL", {});
      sequence.insert(sequence.end(), c.begin(), c.end());
    }
    ChunkFile file;
    EXPECT_EQ(readChunkFile(chunkFile(sequence), k3diFileTag, file), expected) << count;
    if (expected == ChunkError::None) {
      EXPECT_EQ(file.nodes.size(), 2000u);
    }
  }
}

TEST(ChunkContainer, DamagedFilesAreRefusedWithTheirReason) {
  const Bytes good = *writeModelFile(fullModel());
  // Five bytes short, so the last chunk claims more than remains.
  Bytes truncated(good.begin(), good.end() - 5);
  Bytes wrongTag = good;
  // Byte 3 is the last character of the file tag.
  wrongTag[3] = '2';
  // A container that claims 4 bytes but whose child claims 8.
  Bytes childTooLarge = chunkFile(chunk("BOXX", chunk("KIDX", Bytes(8, 0)), true));
  // BOXX's size word becomes 12 and the root's 20, so the root covers BOXX's 8 + 12 bytes while
  // KIDX's header plus its 8 bytes need 16.
  writeU32(childTooLarge.data() + 16 + 4, kChunkContainerBit | 12u);
  writeU32(childTooLarge.data() + 12, kChunkContainerBit | 20u);
  // A whole chunk followed by four stray bytes, too few for another eight-byte header.
  Bytes partialHeader = chunkFile(join({chunk("GOOD", {1, 2, 3, 4}), Bytes{1, 2, 3, 4}}));
  // A table whose count needs more records than its chunk holds.
  Bytes bigCount =
      chunkFile(join({chunk("GHDR", fullModel().header.raw),
                      chunk("USRP", join({Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, Bytes(48, 0)}))}));
  // In bigCount the USRP chunk's leading 0xFF bytes give a record count far beyond what its 56
  // bytes can hold.
  const struct {
    const char* what;
    Bytes bytes;
    ModelError expected;
  } cases[] = {
      {"truncated chunk", truncated, ModelError::Allocation},
      {"shorter than a header", Bytes{'3', 'D', 'I', '3', 3}, ModelError::Allocation},
      {"not a 3DI file", wrongTag, ModelError::NotA3di},
      {"child larger than its parent", childTooLarge, ModelError::Unknown},
      {"partial chunk header", partialHeader, ModelError::Unknown},
      {"count beyond its chunk", bigCount, ModelError::Unknown},
      {"no header chunk", chunkFile(chunk("INFO", {1})), ModelError::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m;
    m.name = "x.3DI";
    EXPECT_EQ(readModel(c.bytes, m), c.expected);
    // The name set before reading survives a failed read.
    EXPECT_EQ(m.name, "x.3DI");
    EXPECT_EQ(m.levelCount, 0); // left empty
  }
  EXPECT_EQ(modelErrorLogLine(ModelError::Allocation), "Error:  load allocation error\n");
  EXPECT_EQ(modelErrorLogLine(ModelError::NotA3di), "Error:  not a 3DI file\n");
  EXPECT_EQ(modelErrorLogLine(ModelError::Unknown), "Error:  unknown error\n");
}

// Collects the text passed to the hardware log sink by the user point test that installs it.
std::vector<std::string> g_hardwareLines;

TEST(ModelUserPoints, FoundByNameWithoutRegardToCase) {
  Model m = fullModel();
  for (const char* name : {"Ground", "ground", "GROUND"}) {
    const UserPoint* p = findUserPoint(m, name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->z(), -3 * 65536);
  }
  ASSERT_NE(findUserPoint(m, "hatch"), nullptr);
  // Names must match in full: a prefix or a longer name finds nothing.
  EXPECT_EQ(findUserPoint(m, "Groun"), nullptr);
  EXPECT_EQ(findUserPoint(m, "Grounds"), nullptr);
}

TEST(ModelUserPoints, ACountWithoutAListIsReportedOnceAndCleared) {
  setHardwareLogSink([](std::string_view text) { g_hardwareLines.emplace_back(text); });
  Model m = fullModel();
  m.userPoints.clear();
  // A count with an empty list: the first lookup logs two lines and zeroes the count, so the
  // second logs nothing.
  m.userPointCount = 0x1C;
  EXPECT_EQ(findUserPoint(m, "Ground"), nullptr);
  EXPECT_EQ(m.userPointCount, 0u);
  EXPECT_EQ(findUserPoint(m, "Ground"), nullptr);
  setHardwareLogSink(nullptr);
  EXPECT_EQ(
      g_hardwareLines,
      (std::vector<std::string>{
          "modelgpm_FindUserpointByName: userpoint count while list pointer NULL\n",
          "  gitem->name:crate.3DI  gitem->numuserpts:0000001C  while looking for Ground\n"}));
}

} // namespace
} // namespace kav::gamedata
