/*
 * Serializes a Model into 3DI chunk bytes through a ChunkWriter. It writes the top-level data
 * chunks, then a CDTA block for collision, then an RDTA block holding one RLOD per level. Each
 * block writes its kept raw chunks after its known ones. Counted tables are rebuilt from their
 * records plus the kept second word and trailing bytes. The writer's ok() flag decides whether the
 * finished bytes are returned.
 */
#include "gamedata/model_writer.h"

#include "gamedata/byte_io.h"

namespace kav::gamedata {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendU32(Bytes& out, std::uint32_t v) {
  std::uint8_t b[4];
  writeU32(b, v);
  out.insert(out.end(), b, b + 4);
}

// A counted table: count, the kept word, the records, the kept trailing bytes.
template <class Rec>
Bytes table(const std::vector<Rec>& records, std::size_t recordSize, const TableExtra& extra) {
  Bytes out;
  out.reserve(8 + records.size() * recordSize + extra.trailing.size());
  appendU32(out, static_cast<std::uint32_t>(records.size()));
  appendU32(out, extra.word4);
  for (const Rec& r : records)
    out.insert(out.end(), r.raw.begin(), r.raw.begin() + static_cast<std::ptrdiff_t>(recordSize));
  append(out, extra.trailing);
  return out;
}

// A chunk that has no data is left out entirely rather than written empty.
void optionalData(ChunkWriter& w, const char (&tag)[5], const std::optional<Bytes>& data) {
  if (data) w.data(chunkTag(tag), *data);
}

void writeCollision(ChunkWriter& w, const CollisionModel& c) {
  w.begin(chunkTag("CDTA"));
  if (!c.header.empty()) w.data(chunkTag("CMDL"), c.header);
  Bytes cvrt;
  cvrt.reserve(6 * c.vertices.size() + c.cvrtTrailing.size());
  for (const CollisionVertex& v : c.vertices)
    for (std::int16_t x : {v.a, v.b, v.c}) {
      cvrt.push_back(static_cast<std::uint8_t>(x));
      cvrt.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(x) >> 8));
    }
  append(cvrt, c.cvrtTrailing);
  w.data(chunkTag("CVRT"), cvrt);
  optionalData(w, "CNRM", c.normals);
  Bytes cfac;
  for (const CollisionFace& f : c.faces) append(cfac, f.raw);
  append(cfac, c.cfacTrailing);
  w.data(chunkTag("CFAC"), cfac);
  optionalData(w, "BPLN", c.planes);
  optionalData(w, "BVOL", c.volumes);
  optionalData(w, "COBJ", c.objects);
  // CXLT is written when the source had the chunk, even with no points, or when points exist. Each
  // point is three 32-bit words, so the body is 8 + 12 × points + trailing bytes.
  if (c.hasCxlt || !c.cxlt.empty()) {
    Bytes cxlt;
    appendU32(cxlt, static_cast<std::uint32_t>(c.cxlt.size()));
    appendU32(cxlt, c.cxltExtra.word4);
    for (const FixedPoint3& p : c.cxlt)
      for (std::int32_t v : {p.x, p.y, p.z}) appendU32(cxlt, static_cast<std::uint32_t>(v));
    append(cxlt, c.cxltExtra.trailing);
    w.data(chunkTag("CXLT"), cxlt);
  }
  for (const Bytes& extra : c.extras) w.raw(extra);
  w.end();
}

void writeLevel(ChunkWriter& w, const Model& model, const Level& level) {
  w.begin(chunkTag("RLOD"));
  w.data(chunkTag("RMDL"), level.rmdl);

  Bytes vert = level.vertHeader;
  const std::size_t headerSize = vertexHeaderSize(level.vertexFlags);
  // The stored header is padded with zeros to the size that vertexFlags calls for. The count at
  // offset 0 and the flags at offset 8 then overwrite what it held.
  if (vert.size() < headerSize) vert.resize(headerSize, 0);
  writeU32(vert.data(), level.vertexCount);
  writeU32(vert.data() + 8, level.vertexFlags);
  append(vert, level.vertexData.span());
  append(vert, level.vertTrailing);
  w.data(chunkTag("VERT"), vert);

  Bytes indx;
  appendU32(indx, static_cast<std::uint32_t>(level.indices.size()));
  appendU32(indx, level.indxExtra.word4);
  for (std::uint16_t i : level.indices.span()) {
    indx.push_back(static_cast<std::uint8_t>(i));
    indx.push_back(static_cast<std::uint8_t>(i >> 8));
  }
  append(indx, level.indxExtra.trailing);
  w.data(chunkTag("INDX"), indx);

  // The group record size comes from the mesh type in the model header, not from the level.
  const std::size_t groupSize =
      model.header.meshType() == static_cast<std::uint32_t>(MeshKind::Skinned)
          ? PrimitiveGroup::kSkinnedSize
          : PrimitiveGroup::kSegmentedSize;
  w.data(chunkTag("STRP"), table(level.groups, groupSize, level.strpExtra));
  w.data(chunkTag("ROBJ"), table(level.subObjects, SubObject::kSize, level.robjExtra));
  // Unlike STRP and ROBJ, PANM is written only when the level has animations.
  if (!level.animations.empty())
    w.data(chunkTag("PANM"), table(level.animations, Animation::kSize, level.panmExtra));
  for (const Bytes& extra : level.extras) w.raw(extra);
  w.end();
}

} // namespace

std::optional<std::vector<std::uint8_t>> writeModelFile(const Model& model, std::string* error) {
  ChunkWriter w(k3diFileTag, model.version, model.headerWord, model.rootTag);
  optionalData(w, "INFO", model.info);
  w.data(chunkTag("GHDR"), model.header.raw);
  // The chunk flags keep empty USRP and MTRL tables in the file when they were read, so the bytes
  // round-trip.
  if (model.hasUserPointChunk || !model.userPoints.empty())
    w.data(chunkTag("USRP"), table(model.userPoints, UserPoint::kSize, model.usrpExtra));
  if (model.hasMaterialChunk || !model.materials.empty())
    w.data(chunkTag("MTRL"), table(model.materials, Material::kSize, model.mtrlExtra));
  optionalData(w, "CTRL", model.controls);
  optionalData(w, "MTRX", model.matrices);
  optionalData(w, "LGHT", model.lights);
  optionalData(w, "OCCL", model.occluders);
  if (model.lookup) {
    Bytes xref;
    appendU32(xref, static_cast<std::uint32_t>(model.lookup->size()));
    appendU32(xref, model.xrefExtra.word4);
    for (std::uint32_t v : *model.lookup) appendU32(xref, v);
    append(xref, model.xrefExtra.trailing);
    w.data(chunkTag("XREF"), xref);
  }
  if (model.collision) writeCollision(w, *model.collision);
  bool anyLevel = false;
  for (const Level& level : model.levels) anyLevel = anyLevel || level.present;
  // RDTA is written when flagged or when any level is present. The loop stops at the first absent
  // level, though, so later levels are not written.
  if (model.hasRenderData || anyLevel) {
    w.begin(chunkTag("RDTA"));
    for (const Level& level : model.levels) {
      if (!level.present) break; // levels are numbered by their order in the file
      writeLevel(w, model, level);
    }
    for (const Bytes& extra : model.renderExtras) w.raw(extra);
    w.end();
  }
  for (const Bytes& extra : model.extras) w.raw(extra);
  std::vector<std::uint8_t> bytes = w.finish();
  // A single oversized chunk fails the whole file, and no partial bytes are returned.
  if (!w.ok()) {
    if (error) *error = "a chunk is larger than 16 MiB";
    return std::nullopt;
  }
  return bytes;
}

} // namespace kav::gamedata
