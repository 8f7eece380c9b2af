/*
 * Turns code-written model recipes into game models. A MeshBuilder gathers coloured geometry into
 * parts and groups under a stack of transforms. Its shape helpers emit triangle lists or strips,
 * and for a wreck they darken colours and drop translucent shapes. buildModel runs the recipe once
 * per level of detail, each level on its own builder. fillLevel packs each level into vertex,
 * index, group and sub-object records, with materials shared across levels by colour. Only the
 * finest level supplies user points, collision boxes and cxlt points, and finishModel completes
 * the model before the occluder is added.
 */
#include "tools/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "gamedata/model_registry.h"

namespace kav::tools {
namespace {

using gamedata::record::putF32;
using gamedata::record::putU16;
using gamedata::record::putU32;

// Degrees to radians: 90 * kDegree is pi/2.
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

Vec3 add(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 sub(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 mul(Vec3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(Vec3 a) {
  return std::sqrt(dot(a, a));
}
Vec3 normalise(Vec3 a) {
  const float l = length(a);
  // A vector too short to normalise becomes straight up, which avoids a division by zero.
  return l > 1e-12f ? mul(a, 1.0f / l) : Vec3{0, 0, 1};
}
// Map frame (x right, y forward, z up) to the model's frame (right, up, forward).
Vec3 toModel(Vec3 p) {
  // Swaps y and z: the map point (1, 2, 3) becomes (1, 3, 2) in the model.
  return {p.x, p.z, p.y};
}

std::uint32_t alphaOf(std::uint32_t c) {
  return c >> 24;
}

} // namespace

// --- transforms --------------------------------------------------------------
Transform Transform::translate(float x, float y, float z) {
  Transform t;
  // Only the last column is set, so point() adds the offset after the linear part.
  t.m[0][3] = x;
  t.m[1][3] = y;
  t.m[2][3] = z;
  return t;
}

Transform Transform::rotateX(float degrees) {
  const float c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
  Transform t;
  // rotateX(90) takes (0, 1, 0) to (0, 0, 1).
  t.m[1][1] = c;
  t.m[1][2] = -s;
  t.m[2][1] = s;
  t.m[2][2] = c;
  return t;
}

Transform Transform::rotateY(float degrees) {
  const float c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
  Transform t;
  t.m[0][0] = c;
  t.m[0][2] = s;
  t.m[2][0] = -s;
  t.m[2][2] = c;
  return t;
}

Transform Transform::rotateZ(float degrees) {
  const float c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
  Transform t;
  // rotateZ(90) takes (1, 0, 0) to (0, 1, 0).
  t.m[0][0] = c;
  t.m[0][1] = -s;
  t.m[1][0] = s;
  t.m[1][1] = c;
  return t;
}

Transform Transform::scale(float x, float y, float z) {
  Transform t;
  t.m[0][0] = x;
  t.m[1][1] = y;
  t.m[2][2] = z;
  return t;
}

Transform Transform::operator*(const Transform& o) const {
  // Both matrices are treated as 4x4 with an implied last row (0, 0, 0, 1), so the product applies
  // o first and this matrix second. Its translation is this matrix's linear part times o's
  // translation, plus this translation. Example: translate(1, 0, 0) * scale(2, 2, 2) takes (1, 0,
  // 0) to (3, 0, 0).
  Transform r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float v = j == 3 ? m[i][3] : 0.0f;
      for (int k = 0; k < 3; ++k) v += m[i][k] * o.m[k][j];
      r.m[i][j] = v;
    }
  }
  return r;
}

Vec3 Transform::point(Vec3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vec3 Transform::direction(Vec3 d) const {
  // Leaves out the translation column, so normals and axes are only rotated and scaled.
  return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z,
          m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
          m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
}

// --- shapes ------------------------------------------------------------------
int MeshBuilder::sides(int finest) const {
  // Halves the finest side count per level, never below 4: 16 sides give 16, 8 and 4, and 8 sides
  // at level 2 give 2, raised to 4.
  return std::max(4, finest >> m_level);
}

void MeshBuilder::part() {
  // A new part starts only when the last one has groups, so repeated calls never pile up empty
  // parts.
  if (!m_parts.empty() && m_parts.back().groups.empty()) return;
  m_parts.emplace_back();
}

void MeshBuilder::push(const Transform& t) {
  // The new transform works inside the current frame: a shape is transformed by t first, then by
  // what current() already held.
  m_stack.push_back(current() * t);
}

void MeshBuilder::pop() {
  if (!m_stack.empty()) m_stack.pop_back();
}

std::uint32_t MeshBuilder::shade(std::uint32_t colour) const {
  if (m_husk == 0) return colour;
  // Destroyed: scorched towards black, with a little rust; burnt out: darker.
  const float keep = m_husk == 1 ? 0.32f : 0.18f;
  const int tint[3] = {m_husk == 1 ? 34 : 24, m_husk == 1 ? 26 : 20, m_husk == 1 ? 20 : 18};
  std::uint32_t out = kOpaque;
  // Each channel keeps a fraction and gains the rust tint, capped at 255, and alpha becomes
  // kOpaque. Red 200 gives 200 * 0.32 + 34 = 98 when destroyed and 200 * 0.18 + 24 = 60 when burnt
  // out.
  for (int c = 0; c < 3; ++c) {
    const int v = static_cast<int>((colour >> (16 - 8 * c)) & 0xFF);
    const int shaded = std::min(255, static_cast<int>(v * keep) + tint[c]);
    out |= static_cast<std::uint32_t>(shaded) << (16 - 8 * c);
  }
  return out;
}

MeshBuilder::Group& MeshBuilder::group(std::uint32_t colour, bool strip) {
  // Each call appends a fresh group to the last part, so a part must already exist. The returned
  // reference holds only until the part gets another group, since emplace_back may move the
  // groups.
  Part& p = m_parts.back();
  p.groups.emplace_back();
  Group& g = p.groups.back();
  g.strip = strip;
  g.colour = colour;
  return g;
}

std::uint16_t MeshBuilder::vertex(Group& g, Vec3 p, Vec3 n, float u, float v) {
  Vertex out;
  out.p = current().point(p);
  // The normal is renormalised after the transform because a scale changes its length. The
  // returned index is local to the group, and fillLevel refuses any group past 65,535 vertices.
  out.n = normalise(current().direction(n));
  out.u = u;
  out.v = v;
  out.colour = g.colour;
  out.bone = static_cast<std::uint8_t>(m_bone);
  g.vertices.push_back(out);
  return static_cast<std::uint16_t>(g.vertices.size() - 1);
}

void MeshBuilder::triangle(Group& g, Vec3 a, Vec3 b, Vec3 c) {
  // Every triangle gets three vertices of its own carrying its face normal, so edges stay sharp.
  // Texture coordinates are the local x and z divided by 4, one repeat per 4 units.
  const Vec3 n = cross(sub(b, a), sub(c, a));
  if (length(n) < 1e-9f) return; // no area: nothing to draw
  g.indices.push_back(vertex(g, a, n, a.x / 4, a.z / 4));
  g.indices.push_back(vertex(g, b, n, b.x / 4, b.z / 4));
  g.indices.push_back(vertex(g, c, n, c.x / 4, c.z / 4));
}

void MeshBuilder::quad(Group& g, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
  Vec3 n = cross(sub(b, a), sub(c, a));
  // If the first triangle has no area, the normal comes from the second.
  if (length(n) < 1e-9f) n = cross(sub(c, a), sub(d, a));
  const Vec3 mid = mul(add(add(a, b), add(c, d)), 0.25f);
  // A normal pointing toward the inside point means the corners run the wrong way round, so
  // swapping b and d turns the face outward.
  if (dot(n, sub(mid, inside)) < 0) std::swap(b, d);
  const bool first = length(cross(sub(b, a), sub(c, a))) >= 1e-9f;
  const bool second = length(cross(sub(c, a), sub(d, a))) >= 1e-9f;
  if (!first || !second) { // a corner collapsed (roof ends, pyramids): one triangle
    if (first) triangle(g, a, b, c);
    if (second) triangle(g, a, c, d);
    return;
  }
  // A flat face shares its four corners between its two triangles.
  const Vec3 normal = cross(sub(b, a), sub(c, a));
  const std::uint16_t ia = vertex(g, a, normal, a.x / 4, a.z / 4);
  const std::uint16_t ib = vertex(g, b, normal, b.x / 4, b.z / 4);
  const std::uint16_t ic = vertex(g, c, normal, c.x / 4, c.z / 4);
  const std::uint16_t id = vertex(g, d, normal, d.x / 4, d.z / 4);
  g.indices.insert(g.indices.end(), {ia, ib, ic, ia, ic, id});
}

void MeshBuilder::hexahedron(const Vec3 (&k)[8], std::uint32_t colour) {
  const std::uint32_t c = shade(colour);
  // A wreck skips every translucent colour (alpha below 0xFF) entirely.
  if (m_husk && alphaOf(colour) < 0xFF) return; // no glass left in a wreck
  Vec3 centre{};
  // The mean of the eight corners is the inside point that orients every face.
  for (const Vec3& p : k) centre = add(centre, mul(p, 1.0f / 8));
  Group& g = group(c, false);
  // Corners 0 to 3 are the bottom ring and 4 to 7 the ring above them. The six quads are the
  // bottom, the top and the four sides.
  quad(g, k[0], k[1], k[2], k[3], centre);
  quad(g, k[4], k[5], k[6], k[7], centre);
  quad(g, k[0], k[1], k[5], k[4], centre);
  quad(g, k[1], k[2], k[6], k[5], centre);
  quad(g, k[2], k[3], k[7], k[6], centre);
  quad(g, k[3], k[0], k[4], k[7], centre);
  // If every face had no area, the empty group is removed again.
  if (g.indices.empty()) m_parts.back().groups.pop_back();
}

void MeshBuilder::box(Vec3 a, Vec3 b, std::uint32_t colour) {
  const Vec3 k[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                     {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
  hexahedron(k, colour);
}

void MeshBuilder::wedge(Vec3 a, Vec3 b, float front, float back, std::uint32_t colour) {
  // The top face is pulled in by back at the low-y end and by front at the high-y end, which gives
  // sloped ends.
  const float y0 = a.y + back, y1 = b.y - front;
  const Vec3 k[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                     {a.x, y0, b.z},  {b.x, y0, b.z},  {b.x, y1, b.z},  {a.x, y1, b.z}};
  hexahedron(k, colour);
}

void MeshBuilder::gableRoof(Vec3 a, Vec3 b, float height, float overhang, std::uint32_t colour) {
  const float x0 = a.x - overhang, x1 = b.x + overhang;
  const float y0 = a.y - overhang, y1 = b.y + overhang;
  const float cx = (a.x + b.x) / 2, top = a.z + height;
  // The top corners meet in pairs on a ridge at the middle x, so the end faces collapse into
  // triangles and the long sides become the slopes. The eaves reach overhang beyond the footprint
  // on every side.
  const Vec3 k[8] = {{x0, y0, a.z}, {x1, y0, a.z}, {x1, y1, a.z}, {x0, y1, a.z},
                     {cx, y0, top}, {cx, y0, top}, {cx, y1, top}, {cx, y1, top}};
  hexahedron(k, colour);
}

void MeshBuilder::pyramid(Vec3 a, Vec3 b, float height, std::uint32_t colour) {
  const Vec3 apex{(a.x + b.x) / 2, (a.y + b.y) / 2, a.z + height};
  // All four top corners are the apex, so the top face vanishes and the sides become triangles.
  const Vec3 k[8] = {
      {a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}, apex, apex, apex, apex};
  hexahedron(k, colour);
}

void MeshBuilder::panel(Vec3 a, Vec3 b, Vec3 c, Vec3 d, std::uint32_t colour) {
  if (m_husk && alphaOf(colour) < 0xFF) return;
  Group& g = group(shade(colour), false);
  // Both windings of both triangles are added, so the panel shows from either side.
  triangle(g, a, b, c);
  triangle(g, a, c, d);
  triangle(g, a, c, b);
  triangle(g, a, d, c);
  if (g.indices.empty()) m_parts.back().groups.pop_back();
}

void MeshBuilder::cylinder(Vec3 base, float radius, float height, int n, std::uint32_t colour,
                           float topRadius, float sweep, bool caps) {
  if (m_husk && alphaOf(colour) < 0xFF) return;
  const std::uint32_t c = shade(colour);
  if (topRadius < 0) topRadius = radius;
  n = std::max(n, 3);
  auto ring = [&](int k, float r, float z) {
    // The sweep is split into n steps: a 360 sweep with n = 8 puts k = 2 at 90 degrees. k = n
    // repeats the position of k = 0 with u = 1, which closes the texture seam.
    const float t = sweep * kDegree * static_cast<float>(k) / static_cast<float>(n);
    return Vec3{base.x + r * std::cos(t), base.y + r * std::sin(t), base.z + z};
  };
  // The normal leans with the taper: radius 2, top radius 1 and height 4 give a z of 0.25 before
  // vertex() normalises it. The height floor avoids a division by zero.
  const float slope = (radius - topRadius) / std::max(height, 1e-6f);
  // The sides: one strip, top and bottom alternating; a cone shares its apex.
  Group& side = group(c, true);
  const bool apex = topRadius <= 0.0f;
  std::uint16_t apexIndex = 0;
  // A cone's strip uses one apex vertex in every top position.
  if (apex) apexIndex = vertex(side, {base.x, base.y, base.z + height}, {0, 0, 1}, 0.5f, 1);
  for (int k = 0; k <= n; ++k) {
    const float t = sweep * kDegree * static_cast<float>(k) / static_cast<float>(n);
    const Vec3 normal{std::cos(t), std::sin(t), slope};
    // Each column pairs a top and a bottom vertex. With n + 1 columns that makes 2n + 2 indices
    // and 2n triangles.
    side.indices.push_back(
        apex ? apexIndex
             : vertex(side, ring(k, topRadius, height), normal, static_cast<float>(k) / n, 1));
    side.indices.push_back(vertex(side, ring(k, radius, 0), normal, static_cast<float>(k) / n, 0));
  }
  if (!caps) return;
  // The caps: fans as lists (pie slices when the sweep is open).
  const Vec3 inside{base.x, base.y, base.z + height / 2};
  Group& cap = group(c, false);
  const Vec3 bottom{base.x, base.y, base.z};
  const Vec3 top{base.x, base.y, base.z + height};
  for (int k = 0; k < n; ++k) {
    const Vec3 a = ring(k, radius, 0), b = ring(k + 1, radius, 0);
    Vec3 nb = cross(sub(a, bottom), sub(b, bottom));
    // Each cap triangle is wound so its normal points away from the mid-height point inside.
    if (dot(nb, sub(bottom, inside)) < 0)
      triangle(cap, bottom, b, a);
    else
      triangle(cap, bottom, a, b);
    // A cone has no top cap.
    if (apex) continue;
    const Vec3 ta = ring(k, topRadius, height), tb = ring(k + 1, topRadius, height);
    Vec3 nt = cross(sub(ta, top), sub(tb, top));
    if (dot(nt, sub(top, inside)) < 0)
      triangle(cap, top, tb, ta);
    else
      triangle(cap, top, ta, tb);
  }
  if (cap.indices.empty()) m_parts.back().groups.pop_back();
}

void MeshBuilder::sphere(Vec3 centre, Vec3 r, int slices, int stacks, std::uint32_t colour) {
  if (m_husk && alphaOf(colour) < 0xFF) return;
  slices = std::max(slices, 3);
  stacks = std::max(stacks, 2);
  Group& g = group(shade(colour), true);
  auto at = [&](int stack, int slice) {
    const float phi =
        std::numbers::pi_v<float> * static_cast<float>(stack) / static_cast<float>(stacks);
    const float theta =
        2 * std::numbers::pi_v<float> * static_cast<float>(slice) / static_cast<float>(slices);
    const Vec3 unit{std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta),
                    std::cos(phi)};
    return std::pair{
        Vec3{centre.x + r.x * unit.x, centre.y + r.y * unit.y, centre.z + r.z * unit.z}, unit};
  };
  // One vertex per pole; the rings in between.
  std::vector<std::vector<std::uint16_t>> rings(static_cast<std::size_t>(stacks) + 1);
  for (int s = 0; s <= stacks; ++s) {
    // Each pole gets one vertex. The rings between get slices + 1 vertices, the last repeating the
    // first position with u = 1.
    const int count = (s == 0 || s == stacks) ? 1 : slices + 1;
    for (int k = 0; k < count; ++k) {
      auto [p, n] = at(s, k);
      rings[static_cast<std::size_t>(s)].push_back(
          vertex(g, p, n, static_cast<float>(k) / slices, static_cast<float>(s) / stacks));
    }
  }
  for (int s = 0; s < stacks; ++s) {
    const auto& upper = rings[static_cast<std::size_t>(s)];
    const auto& lower = rings[static_cast<std::size_t>(s) + 1];
    if (s > 0) {
      // Join the bands: repeat the last index and the next band's first, so the
      // windows between them have two equal indices and draw nothing.
      g.indices.push_back(g.indices.back());
      g.indices.push_back(upper[0]);
    }
    for (int k = 0; k <= slices; ++k) {
      // Clamping to a ring's last index makes every step on a pole reuse its single vertex.
      // Example: 3 slices and 2 stacks give rings of 1, 4 and 1 vertices and 8 + 2 + 8 = 18
      // indices.
      g.indices.push_back(
          upper[std::min<std::size_t>(static_cast<std::size_t>(k), upper.size() - 1)]);
      g.indices.push_back(
          lower[std::min<std::size_t>(static_cast<std::size_t>(k), lower.size() - 1)]);
    }
  }
}

void MeshBuilder::userPoint(const std::string& name, Vec3 p) {
  // User points, collision boxes and cxlt points are kept only at level 0, the level buildModel
  // reads them from.
  if (m_level == 0) m_points.push_back({name, current().point(p)});
}

void MeshBuilder::collisionBox(Vec3 a, Vec3 b) {
  if (m_level != 0) return;
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 pick b over a for x, y and z. The transformed corners are enclosed in an
    // axis-aligned box, so a rotated box grows, and the pair is stored lowest corner first.
    const Vec3 p = current().point({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  m_collision.emplace_back(lo, hi);
}

void MeshBuilder::cxlt(Vec3 p) {
  if (m_level == 0) m_cxlt.push_back(current().point(p));
}

void MeshBuilder::animate(std::uint32_t kind, float rate) {
  // Marks the last part as animated. A later call on the same part replaces its kind and rate.
  m_parts.back().animation = std::pair{kind, rate};
}

// --- the model -----------------------------------------------------------------
namespace {

using Bytes = std::vector<std::uint8_t>;

// The entries of the lookup table the sample models use: the team material,
// its texture slot, and the part the finest level animates.
constexpr std::size_t kTeamMaterialEntry = 0;
constexpr std::size_t kTeamTextureEntry = 1;
constexpr std::size_t kAnimatedPartEntry = 2;

std::int16_t collisionValue(float metres) {
  // Metres to 1/256 steps, clamped to 16 bits: 1.5 m is 384, while 200 m gives 51,200 and clamps
  // to 32,767.
  const float v = std::round(metres * 256.0f);
  return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

void putVec(std::span<std::uint8_t> raw, std::size_t offset, Vec3 v) {
  putF32(raw, offset, v.x);
  putF32(raw, offset + 4, v.y);
  putF32(raw, offset + 8, v.z);
}

Bytes textBytes(const std::string& text) {
  Bytes out(text.begin(), text.end());
  // A NUL ends the text and zeros pad it to a multiple of 4: "abc" takes 4 bytes, "abcd" takes 8.
  out.push_back(0);
  while (out.size() % 4) out.push_back(0);
  return out;
}

Bytes floats(std::initializer_list<float> values) {
  Bytes out(values.size() * 4);
  std::size_t at = 0;
  for (float v : values) {
    putF32(out, at, v);
    at += 4;
  }
  return out;
}

// One vertex into its record, by layout: position and colour, then (plain)
// normal and texture coordinates; (tangents) tangent and binormal after them;
// (extended) bone numbers and three weights before the normal.
void writeVertex(gamedata::Level& level, std::uint32_t index, const MeshBuilder::Vertex& v) {
  // Each vertex owns stride bytes at index * stride in the level's vertex block, which fillLevel
  // sized through setVertexLayout.
  std::span<std::uint8_t> rec(level.vertexData.data() + index * level.stride, level.stride);
  putVec(rec, 0, toModel(v.p));
  putU32(rec, 12, v.colour);
  std::size_t at = 16;
  if (level.vertexFlags & gamedata::kVertexExtended) {
    rec[16] = v.bone;
    // The vertex follows its one bone fully (first weight 1.0), and the normal moves to byte 32.
    putF32(rec, 20, 1.0f);
    at = 32;
  }
  putVec(rec, at, toModel(v.n));
  putF32(rec, at + 12, v.u);
  putF32(rec, at + 16, v.v);
  if (level.vertexFlags & gamedata::kVertexTangents) {
    // The tangent is fixed at the model's x axis (at + 20), and the binormal is the normal crossed
    // with it (at + 32).
    putVec(rec, at + 20, {1, 0, 0});
    putVec(rec, at + 32, normalise(cross(toModel(v.n), {1, 0, 0})));
  }
}

struct MaterialTable {
  std::map<std::uint32_t, int> byColour;
  std::vector<std::uint32_t> colours;
  int of(std::uint32_t colour) {
    // emplace leaves an existing entry alone, so a colour seen again keeps its first number and
    // numbers follow first appearance. One table serves every level, so levels share materials.
    auto [it, added] = byColour.emplace(colour, static_cast<int>(colours.size()));
    if (added) colours.push_back(colour);
    return it->second;
  }
};

bool fillLevel(gamedata::Model& model, gamedata::Level& level, const MeshBuilder& mb,
               const ModelRecipe& recipe, MaterialTable& materials, int teamMaterial,
               std::string* error) {
  std::uint32_t vertexTotal = 0;
  std::size_t indexTotal = 0;
  for (const auto& part : mb.parts())
    for (const auto& g : part.groups) {
      // Group indices are 16-bit and local to their group, so an oversized group stops the whole
      // build.
      if (g.vertices.size() > 0xFFFF) {
        if (error) *error = "a group holds more than 65,535 vertices";
        return false;
      }
      vertexTotal += static_cast<std::uint32_t>(g.vertices.size());
      indexTotal += g.indices.size();
    }
  level.present = true;
  // The whole level is sized once from the totals, before any record is written.
  if (!level.setVertexLayout(recipe.vertexFlags, vertexTotal) ||
      !level.indices.allocate(indexTotal, gamedata::kModelPoolOwner)) {
    if (error) *error = "out of memory";
    return false;
  }
  std::uint32_t nextVertex = 0;
  std::size_t nextIndex = 0;
  std::uint32_t partIndex = 0;
  for (const auto& part : mb.parts()) {
    // A part without groups makes no sub-object and takes no number, so partIndex matches the
    // sub-object count.
    if (part.groups.empty()) continue;
    // Opaque groups make the part's first range, translucent ones its second.
    std::vector<const MeshBuilder::Group*> order;
    for (const auto& g : part.groups)
      if (alphaOf(g.colour) == 0xFF) order.push_back(&g);
    // firstRange counts the opaque groups: 3 opaque groups and 1 translucent group give ranges 3
    // and 1.
    const std::uint32_t firstRange = static_cast<std::uint32_t>(order.size());
    for (const auto& g : part.groups)
      if (alphaOf(g.colour) != 0xFF) order.push_back(&g);
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MeshBuilder::Group* g : order) {
      gamedata::PrimitiveGroup rec;
      const int material = materials.of(g->colour);
      // The team colour's material is reached through lookup entry 0. Other materials are named by
      // their index.
      rec.setMaterialReference(material == teamMaterial
                                   ? gamedata::indirectReference(kTeamMaterialEntry)
                                   : static_cast<std::uint32_t>(material));
      rec.setFirstIndex(static_cast<std::uint32_t>(nextIndex));
      const auto n = static_cast<std::uint16_t>(g->indices.size());
      rec.setStoredIndexCount(n);
      // A strip of 10 indices holds 8 triangles, and a list of 12 holds 4.
      rec.setStoredTriangleCount(
          static_cast<std::uint16_t>(g->strip ? (n >= 2 ? n - 2 : 0) : n / 3));
      rec.setStrip(g->strip);
      // Each group's indices start at 0. The base vertex shifts them to the group's place in the
      // shared vertex block.
      rec.setBaseVertex(nextVertex);
      putU32(rec.raw, 20, static_cast<std::uint32_t>(g->vertices.size()));
      Vec3 glo{1e30f, 1e30f, 1e30f}, ghi{-1e30f, -1e30f, -1e30f};
      for (std::size_t v = 0; v < g->vertices.size(); ++v) {
        writeVertex(level, nextVertex + static_cast<std::uint32_t>(v), g->vertices[v]);
        const Vec3 p = toModel(g->vertices[v].p);
        glo = {std::min(glo.x, p.x), std::min(glo.y, p.y), std::min(glo.z, p.z)};
        ghi = {std::max(ghi.x, p.x), std::max(ghi.y, p.y), std::max(ghi.z, p.z)};
      }
      if (recipe.skinned) {
        // The bones the group uses (at most four here), and how many.
        std::vector<std::uint8_t> bones;
        for (const auto& v : g->vertices)
          if (std::find(bones.begin(), bones.end(), v.bone) == bones.end() && bones.size() < 16)
            bones.push_back(v.bone);
        // Byte 24 onward holds the distinct bones in first-use order and byte 40 their count. A
        // skinned group stores these instead of a bounding box.
        std::copy(bones.begin(), bones.end(), rec.raw.begin() + 24);
        rec.raw[40] = static_cast<std::uint8_t>(bones.size());
      } else {
        rec.setBoxCorner(0, glo);
        rec.setBoxCorner(1, ghi);
      }
      for (std::size_t k = 0; k < g->indices.size(); ++k)
        level.indices[nextIndex + k] = g->indices[k];
      nextIndex += g->indices.size();
      nextVertex += static_cast<std::uint32_t>(g->vertices.size());
      lo = {std::min(lo.x, glo.x), std::min(lo.y, glo.y), std::min(lo.z, glo.z)};
      hi = {std::max(hi.x, ghi.x), std::max(hi.y, ghi.y), std::max(hi.z, ghi.z)};
      level.groups.push_back(rec);
    }
    gamedata::SubObject sub;
    sub.setRanges(firstRange, static_cast<std::uint32_t>(order.size()) - firstRange);
    // Placement: pivot (the part's centre), rotation (a unit quaternion), scale,
    // parent (none) and flags.
    const float pivot[3] = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    for (int i = 0; i < 3; ++i) putF32(sub.raw, 8 + 4 * static_cast<std::size_t>(i), pivot[i]);
    // After the pivot (bytes 8 to 19) comes the rotation, so byte 32 is its last component, making
    // the identity quaternion. Byte 36 gets a scale of 1.
    putF32(sub.raw, 8 + 4 * 6, 1.0f);
    putF32(sub.raw, 8 + 4 * 7, 1.0f);
    sub.setPlacement(8, 0xFFFFFFFFu);
    // The distance this level is drawn to.
    sub.setParameter(60.0f * static_cast<float>(mb.level() + 1));
    level.subObjects.push_back(sub);
    if (part.animation) {
      gamedata::Animation anim;
      anim.setKind(part.animation->first);
      // The finest level names its moving part through the lookup table
      // (entry 2); the others name it directly.
      if (mb.level() == 0 && model.lookup) {
        anim.setSubObjectReference(gamedata::indirectReference(kAnimatedPartEntry));
        (*model.lookup)[kAnimatedPartEntry] = partIndex;
      } else {
        anim.setSubObjectReference(partIndex);
      }
      // The rate goes at byte 8 and the axis (0, 1, 0), the model's up axis after toModel, at byte
      // 12.
      putF32(anim.raw, 8, part.animation->second);
      putVec(anim.raw, 12, {0, 1, 0});
      level.animations.push_back(anim);
    }
    ++partIndex;
  }
  // Level header: 1, then this level's group and sub-object counts.
  putU32(level.rmdl, 0, 1);
  putU32(level.rmdl, 4, static_cast<std::uint32_t>(level.groups.size()));
  putU32(level.rmdl, 8, static_cast<std::uint32_t>(level.subObjects.size()));
  return true;
}

gamedata::CollisionModel collisionOf(const MeshBuilder& mb) {
  gamedata::CollisionModel c;
  Bytes normals, planes, objects;
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  // The six faces of a box by corner numbers (bit 0 x, bit 1 y, bit 2 z), as
  // two triangles each.
  static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& [a, b] : mb.collisionBoxes()) {
    // Each box adds 8 vertices and 12 faces, and the object record below names where they start.
    const auto firstVertex = static_cast<std::uint16_t>(c.vertices.size());
    const auto firstFace = static_cast<std::uint32_t>(c.faces.size());
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
      corner[i] = {i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z};
      // Stored as (a, b, c) with the point (-b, a, c) / 256.
      c.vertices.push_back(
          {collisionValue(corner[i].y), collisionValue(-corner[i].x), collisionValue(corner[i].z)});
    }
    const Vec3 centre = mul(add(a, b), 0.5f);
    for (const auto& f : kFaces) {
      for (int t = 0; t < 2; ++t) {
        // Each face's corner list is split as a fan: {0, 2, 3, 1} gives triangles 0-2-3 and 0-3-1.
        int v[3] = {f[0], f[1 + t], f[2 + t]};
        const Vec3 n =
            normalise(cross(sub(corner[v[1]], corner[v[0]]), sub(corner[v[2]], corner[v[0]])));
        gamedata::CollisionFace face;
        for (int k = 0; k < 3; ++k)
          face.setVertex(k, static_cast<std::uint16_t>(firstVertex + v[k]));
        // Each face stores its own number at byte 6.
        putU16(face.raw, 6, static_cast<std::uint16_t>(c.faces.size()));
        putU32(face.raw, 8, 1); // solid
        c.faces.push_back(face);
        for (float x : {n.x, n.y, n.z}) {
          // Normal components in 1/16384 steps, low byte first: 1.0 is 16384 and -0.5 is -8192.
          const auto s = static_cast<std::int16_t>(std::lround(x * 16384));
          normals.push_back(static_cast<std::uint8_t>(s));
          normals.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
        }
        // d = -n · corner, so every point p on the face gives n · p + d = 0.
        const Bytes plane = floats({n.x, n.y, n.z, -dot(n, corner[v[0]])});
        planes.insert(planes.end(), plane.begin(), plane.end());
      }
    }
    (void)centre;
    Bytes object(16);
    putU32(object, 0, firstFace);
    // The object holds 12 faces from firstFace and 8 vertices from firstVertex.
    putU32(object, 4, 12);
    putU32(object, 8, firstVertex);
    putU32(object, 12, 8);
    objects.insert(objects.end(), object.begin(), object.end());
    // Boxes were stored lowest corner first, so a and b widen the overall bounds directly. These
    // bounds become the six-float volume.
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
    hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
  }
  // Header: the vertex count, the face count three times, 1, and the box count.
  putU32(c.header, 0, static_cast<std::uint32_t>(c.vertices.size()));
  putU32(c.header, 4, static_cast<std::uint32_t>(c.faces.size()));
  putU32(c.header, 8, static_cast<std::uint32_t>(c.faces.size()));
  putU32(c.header, 12, static_cast<std::uint32_t>(c.faces.size()));
  putU32(c.header, 16, 1);
  putU32(c.header, 20, static_cast<std::uint32_t>(mb.collisionBoxes().size()));
  c.normals = std::move(normals);
  c.planes = std::move(planes);
  c.volumes = floats({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z});
  c.objects = std::move(objects);
  for (const Vec3& p : mb.cxltPoints())
    c.cxlt.push_back({gamedata::toFixed(p.x), gamedata::toFixed(p.y), gamedata::toFixed(p.z)});
  c.hasCxlt = true;
  return c;
}

} // namespace

std::optional<gamedata::Model> buildModel(const std::string& name, const ModelRecipe& recipe,
                                          std::string* error) {
  gamedata::Model model;
  model.name = gamedata::modelRegistryName(name);
  // One to three levels. The recipe builds each level afresh on its own builder.
  const int levels = std::clamp(recipe.levels, 1, 3);
  // What a wreck looks like: it sags and leans a little; burnt out, it is flat.
  const Transform huskPose = recipe.husk == 0 ? Transform{}
                             : recipe.husk == 1
                                 ? Transform::rotateY(4) * Transform::rotateX(-2)
                                 : Transform::rotateY(-6) * Transform::scale(1, 1, 0.6f);

  std::vector<MeshBuilder> built;
  for (int level = 0; level < levels; ++level) {
    // Each builder knows its level, so sides() coarsens and only level 0 records points and boxes.
    // The husk pose is pushed first, so every shape the recipe adds is posed with it.
    built.emplace_back(level, recipe.husk);
    built.back().push(huskPose);
    recipe.build(built.back());
  }
  const MeshBuilder& finest = built.front();

  // Materials: one per colour, the team colour (when there is one) reached
  // through the lookup table.
  MaterialTable materials;
  int teamMaterial = -1;
  bool animated = false;
  for (const auto& part : finest.parts()) animated = animated || part.animation.has_value();
  // The three lookup entries (team material, team texture, animated part) exist only when a team
  // colour or an animation needs them.
  if (finest.teamColour() || animated) model.lookup = std::vector<std::uint32_t>(3, 0);
  if (auto team = finest.teamColour()) {
    // The team colour is registered before any level, so its material is always number 0.
    teamMaterial = materials.of(*team);
    (*model.lookup)[kTeamMaterialEntry] = static_cast<std::uint32_t>(teamMaterial);
    (*model.lookup)[kTeamTextureEntry] = 0;
  }

  for (int level = 0; level < levels; ++level)
    if (!fillLevel(model, model.levels[static_cast<std::size_t>(level)],
                   built[static_cast<std::size_t>(level)], recipe, materials, teamMaterial, error))
      return std::nullopt;
  for (std::size_t i = 0; i < materials.colours.size(); ++i) {
    const std::uint32_t colour = materials.colours[i];
    gamedata::Material m;
    // The diffuse colour carries alpha, and the ambient at bytes 24 to 35 is 40% of it. An alpha
    // below 1 marks the material blended.
    const float r = ((colour >> 16) & 0xFF) / 255.0f, g = ((colour >> 8) & 0xFF) / 255.0f,
                b = (colour & 0xFF) / 255.0f, a = (colour >> 24) / 255.0f;
    m.setFlags(a < 1.0f ? gamedata::Material::kBlended : 0);
    m.setDiffuse(r, g, b, a);
    for (int k = 0; k < 3; ++k)
      putF32(m.raw, 24 + 4 * static_cast<std::size_t>(k), 0.4f * (k == 0 ? r : k == 1 ? g : b));
    putF32(m.raw, 36, 1.0f);
    putF32(m.raw, 72, 8.0f); // specular power
    char label[16];
    // Named by colour with alpha dropped: 0x80336699 is "c336699".
    std::snprintf(label, sizeof label, "c%06X", static_cast<unsigned>(colour & 0xFFFFFF));
    m.setName(label);
    if (static_cast<int>(i) == teamMaterial) {
      // Only the team material has a texture, reached through lookup entry 1.
      m.setTextureReference(gamedata::indirectReference(kTeamTextureEntry));
      m.setTextureName(0, "team.tga");
    } else {
      m.setTextureReference(gamedata::kNoReference);
    }
    model.materials.push_back(m);
  }

  // Radius: the farthest vertex of the finest level from the origin.
  float radius = 0;
  const gamedata::Level& level0 = model.levels[0];
  // The radius uses model-frame positions of level 0 only.
  for (std::uint32_t v = 0; v < level0.vertexCount; ++v) {
    const Vec3 p = level0.position(v);
    radius = std::max(radius, length(p));
  }
  // The name is cut to leave room for a terminating byte.
  model.header.setName(std::string_view(name).substr(0, gamedata::ModelHeader::kNameSize - 1));
  model.header.setMeshType(static_cast<std::uint32_t>(
      recipe.skinned ? gamedata::MeshKind::Skinned : gamedata::MeshKind::Segmented));
  model.header.setLevelCount(static_cast<std::uint32_t>(levels));
  model.header.setRadius(gamedata::toFixed(radius));

  for (const auto& point : finest.userPoints()) {
    gamedata::UserPoint u;
    u.setValue(0, gamedata::toFixed(point.p.x));
    u.setValue(1, gamedata::toFixed(point.p.y));
    u.setValue(2, gamedata::toFixed(point.p.z));
    // Positions go in as the builder stored them, in 16.16 fixed point, with no toModel swap.
    u.setValue(6, 65536); // orientation: a unit quaternion in 16.16
    u.setName(point.name);
    model.userPoints.push_back(u);
  }
  model.hasUserPointChunk = true;
  // Collision comes from the finest level's boxes, and only when there are any.
  if (!finest.collisionBoxes().empty()) model.collision = collisionOf(finest);
  if (!recipe.info.empty()) model.info = textBytes(recipe.info);
  if (recipe.controls) {
    Bytes regions(32, 0);
    putU32(regions, 0, 2);
    putU32(regions, 16, 1);
    model.controls = regions;
    // A 3x3 identity followed by a zero translation.
    model.matrices = floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  }
  if (recipe.lights) model.lights = floats({0, 1.2f, 2.0f, 1, 1, 0.9f, 30, 0});
  model.hasRenderData = true;
  // finishModel runs after every record is filled, and any error it reports ends the build.
  if (gamedata::ModelError e = gamedata::finishModel(model); e != gamedata::ModelError::None) {
    if (error) *error = std::string(gamedata::modelErrorReason(e));
    return std::nullopt;
  }
  if (recipe.occluder) {
    // The occluder sits inside the walls: the model's box, shrunk.
    const gamedata::Bounds& b = model.bounds;
    // Built from model.bounds after finishModel: x and y shrunk to 90%, and the height running
    // from 0 to 80% of the top.
    model.occluders =
        floats({b.min.x * 0.9f, b.min.y * 0.9f, 0, b.max.x * 0.9f, b.max.y * 0.9f, b.max.z * 0.8f});
  }
  return model;
}

} // namespace kav::tools
