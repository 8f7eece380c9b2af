// The sample game's 3D models: a low-poly model for every graphic, husk and
// husk final the sample catalog names, shaped like what it is (tanks with
// turrets and barrels, wheeled vehicles, a helicopter with rotors, boats,
// houses with pitched roofs, towers, fences, crates, trees, people), in real
// sizes, plus the marker models of the 3D view. Also the particle-effect files.
//
// Sizes are metres; x is right, y forward, z up. Vehicles have their origin at
// the middle of the hull, so their "Ground" point lies below it; buildings and
// everything else stand on their origin.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "gamedata/def_reader.h"
#include "gamedata/model_writer.h"
#include "gamedata/scramble.h"
#include "platform/files.h"
#include "gamedata/image_writer.h"
#include "tools/mesh_builder.h"
#include "tools/sample_pictures.h"
#include "tools/sample_game.h"

namespace kav::tools {
namespace {

using T = Transform;

// --- colours (0xAARRGGBB) ---
constexpr std::uint32_t kOlive = 0xFF4B5320, kDarkOlive = 0xFF363D18, kDesert = 0xFFB39B6E;
constexpr std::uint32_t kTyre = 0xFF1C1C1C, kMetal = 0xFF5A5F66, kDarkMetal = 0xFF33373B;
constexpr std::uint32_t kGlass = 0xA08CB4D2, kLamp = 0xC0FFE8A0, kWhite = 0xFFE6E6E2;
constexpr std::uint32_t kRed = 0xFFB02020, kBlue = 0xFF2446B4, kYellow = 0xFFE0C020;
constexpr std::uint32_t kWood = 0xFF8B5A2B, kDarkWood = 0xFF5C3A1E, kConcrete = 0xFF9A9A92;
constexpr std::uint32_t kPlaster = 0xFFD8CFC0, kSandstone = 0xFFD9C29A, kBrick = 0xFFA0522D;
constexpr std::uint32_t kRoofRed = 0xFF8E2F22, kRoofGrey = 0xFF5E6064, kWindow = 0xFF2A3440;
constexpr std::uint32_t kLeaf = 0xFF3F7A2A, kDarkLeaf = 0xFF2C5A1E, kPalmLeaf = 0xFF5A8E34;
constexpr std::uint32_t kBark = 0xFF6B4A2E, kSkin = 0xFFD2A07C, kSkinDark = 0xFF8D5A3B;
constexpr std::uint32_t kCanvas = 0xFF7A7350, kOrange = 0xFFE07020, kBlack = 0xFF202020;
constexpr std::uint32_t kChrome = 0xFFB0B4B8, kMaroon = 0xFF7A1F2B, kCream = 0xFFE9E0C8;
constexpr std::uint32_t kRubber = 0xFF50545A, kSand = 0xFFC8B27E, kRust = 0xFF7C4A2A;
constexpr std::uint32_t kFlame = 0xC0F07818, kFlameCore = 0xC0FFD040, kSmoke = 0x80707070;
constexpr std::uint32_t kDust = 0x70C8B48C;

// Shorthand for an inline Vec3, so the many corner and point lists below stay short.
Vec3 v(float x, float y, float z) {
  return {x, y, z};
}

// --- shared parts ---------------------------------------------------------
// A wheel on the x axis: centre, radius, width. Coarse levels get a block.
void wheel(MeshBuilder& m, Vec3 c, float r, float w, std::uint32_t colour = kTyre) {
  // Levels 2 and up trade the round tyre for a box centred on c: the width w along x and the full
  // diameter 2r along y and z. Level 1 keeps the cylinder but drops the hub.
  if (m.level() >= 2) {
    m.box(v(c.x - w / 2, c.y - r, c.z - r), v(c.x + w / 2, c.y + r, c.z + r), colour);
    return;
  }
  // The cylinder starts at the inner-left face, c.x - w/2. The 90° turn about y lays its axis
  // along x, so the tyre spans the wheel's width. The 12 sides pass through m.sides first.
  m.push(T::translate(c.x - w / 2, c.y, c.z) * T::rotateY(90));
  m.cylinder(v(0, 0, 0), r, w, m.sides(12), colour);
  m.pop();
  if (m.level() == 0) { // the hub
    // The hub sits on the outward face. For a left wheel (c.x < 0) it is pushed past the left face
    // by its own 0.02 thickness. For a right wheel it starts at the right face, c.x + w/2.
    m.push(T::translate(c.x + (c.x < 0 ? -w / 2 - 0.02f : w / 2), c.y, c.z) * T::rotateY(90));
    m.cylinder(v(0, 0, 0), r * 0.45f, 0.02f, 8, kMetal);
    m.pop();
  }
}

// A tube along +y from `from`.
void tubeY(MeshBuilder& m, Vec3 from, float r, float length, std::uint32_t colour, int sides = 8) {
  // The cylinder is anchored at the far end, from.y + length. The 90° turn about x then lays its
  // axis back along y, so the tube covers from.y to from.y + length. That is why each caller's
  // muzzle or tip point sits at from.y + length.
  m.push(T::translate(from.x, from.y + length, from.z) * T::rotateX(90));
  m.cylinder(v(0, 0, 0), r, length, m.sides(sides), colour);
  m.pop();
}

// A tube along +x from `from`.
void tubeX(MeshBuilder& m, Vec3 from, float r, float length, std::uint32_t colour, int sides = 8) {
  // The 90° turn about y lays the cylinder's axis along +x, so here the tube starts at `from` and
  // runs length metres toward +x.
  m.push(T::translate(from.x, from.y, from.z) * T::rotateY(90));
  m.cylinder(v(0, 0, 0), r, length, m.sides(sides), colour);
  m.pop();
}

// A thin bar between two points (posts, struts, lattice members).
void bar(MeshBuilder& m, Vec3 a, Vec3 b, float half, std::uint32_t colour) {
  // Both ends get the same axis-aligned square section of side 2 × half in the xy plane. This
  // suits near-vertical links such as legs, posts and forks. For a horizontal link the square
  // would lie flat and leave no thickness, which is why beam exists.
  const Vec3 k[8] = {{a.x - half, a.y - half, a.z}, {a.x + half, a.y - half, a.z},
                     {a.x + half, a.y + half, a.z}, {a.x - half, a.y + half, a.z},
                     {b.x - half, b.y - half, b.z}, {b.x + half, b.y - half, b.z},
                     {b.x + half, b.y + half, b.z}, {b.x - half, b.y + half, b.z}};
  m.hexahedron(k, colour);
}

// A horizontal bar between two points at one height.
void beam(MeshBuilder& m, Vec3 a, Vec3 b, float half, std::uint32_t colour) {
  // Only the xy direction matters here. The section is offset sideways from it, and the z
  // thickness comes from ±half. Both ends should share one height.
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  // Two points with the same x and y give a zero length. They are skipped rather than divided by
  // zero.
  if (len <= 0) return;
  // (nx, ny) is the unit normal of the xy direction, scaled by half. Example: a = (0,0), b =
  // (2,0), half 0.04 gives len 2, nx = 0, ny = 0.04, so the beam is 0.08 wide in y.
  const float nx = -dy / len * half, ny = dx / len * half;
  const Vec3 k[8] = {{a.x - nx, a.y - ny, a.z - half}, {a.x + nx, a.y + ny, a.z - half},
                     {b.x + nx, b.y + ny, b.z - half}, {b.x - nx, b.y - ny, b.z - half},
                     {a.x - nx, a.y - ny, a.z + half}, {a.x + nx, a.y + ny, a.z + half},
                     {b.x + nx, b.y + ny, b.z + half}, {b.x - nx, b.y - ny, b.z + half}};
  m.hexahedron(k, colour);
}

// A window or door drawn on a wall: a thin dark box just outside the wall
// face at y (facing +y when `front`, else -y) or x.
void windowY(MeshBuilder& m, float x, float y, float z, float w, float h, bool front,
             std::uint32_t colour = kWindow) {
  // The 4 cm depth sits outside the wall face. For a front wall at y = 4 it spans 4..4.04; for a
  // back wall at y = -4 (front false) it spans -4.04..-4. The min and max keep the box's first
  // corner the lower one in both cases.
  const float d = front ? 0.04f : -0.04f;
  m.box(v(x - w / 2, std::min(y, y + d), z), v(x + w / 2, std::max(y, y + d), z + h), colour);
}
void windowX(MeshBuilder& m, float x, float y, float z, float w, float h, bool right,
             std::uint32_t colour = kWindow) {
  // Same as windowY, but on a side wall. The w width runs along y and the 4 cm depth along x,
  // outward to +x when `right`, else to -x.
  const float d = right ? 0.04f : -0.04f;
  m.box(v(std::min(x, x + d), y - w / 2, z), v(std::max(x, x + d), y + w / 2, z + h), colour);
}

// --- vehicles ----------------------------------------------------------------
void humvee(MeshBuilder& m, bool tow) {
  // Everything is drawn 0.9 m higher in local space and shifted down, so the model's origin is
  // mid-hull. The wheels (radius 0.46, centre z 0.46) touch local z 0, where the Ground point
  // sits. Every push in these builders is matched by a pop before return.
  m.push(T::translate(0, 0, -0.9f));
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Driver", v(-0.45f, 0.1f, 1.4f));
  m.collisionBox(v(-1.1f, -2.3f, 0.35f), v(1.1f, 2.3f, 1.9f));
  m.cxlt(v(-1.35f, 0.1f, 0.9f));
  m.cxlt(v(1.35f, 0.1f, 0.9f));
  m.cxlt(v(0, -2.6f, 0.9f));
  m.box(v(-1.08f, -2.3f, 0.45f), v(1.08f, 2.3f, 1.15f), kDesert);
  m.wedge(v(-1.0f, 0.6f, 1.15f), v(1.0f, 2.3f, 1.35f), 0.3f, 0, kDesert);
  m.wedge(v(-1.0f, -1.5f, 1.15f), v(1.0f, 0.6f, 1.9f), 0.25f, 0.05f, kDesert);
  // The windscreen and side glass exist only at levels 0 and 1. Level 2 shows the bare body.
  if (m.level() < 2) {
    m.panel(v(-0.9f, 0.63f, 1.22f), v(0.9f, 0.63f, 1.22f), v(0.9f, 0.37f, 1.84f),
            v(-0.9f, 0.37f, 1.84f), kGlass);
    windowX(m, 1.0f, -0.3f, 1.25f, 1.2f, 0.5f, true, kGlass);
    windowX(m, -1.0f, -0.3f, 1.25f, 1.2f, 0.5f, false, kGlass);
  }
  // Four wheels: two axles at y -1.5 and 1.55, both sides at x ±0.95.
  for (float x : {-0.95f, 0.95f})
    for (float y : {-1.5f, 1.55f}) wheel(m, v(x, y, 0.46f), 0.46f, 0.36f);
  // Grille, headlamps and the rear bumper are level-0 detail only.
  if (m.level() == 0) {
    m.box(v(-0.7f, 2.3f, 0.6f), v(0.7f, 2.36f, 1.1f), kDarkMetal); // grille
    for (float x : {-0.8f, 0.8f}) m.box(v(x - 0.1f, 2.3f, 1.0f), v(x + 0.1f, 2.38f, 1.12f), kLamp);
    m.box(v(-1.1f, -2.3f, 0.3f), v(1.1f, -2.2f, 0.45f), kDarkMetal); // bumper
  }
  // Only the TOW variant starts a second part for the launcher. Everything after part() belongs to
  // it until the pop, so the launcher can turn apart from the hull.
  if (tow) {
    m.part(); // the launcher turns on its own
    m.cylinder(v(0, -0.5f, 1.9f), 0.35f, 0.25f, m.sides(10), kDesert);
    m.box(v(-0.3f, -0.8f, 2.15f), v(0.3f, 0.2f, 2.5f), kDesert);
    tubeY(m, v(0.0f, -0.6f, 2.6f), 0.12f, 1.8f, kDarkOlive);
    // The Launcher point sits at the tube's end. The tube starts at y -0.6 and runs 1.8 m, so it
    // ends at y 1.2, which matches this point.
    m.userPoint("Launcher", v(0, 1.2f, 2.6f));
  }
  m.pop();
}

void tank(MeshBuilder& m, float hullLength, float hullWidth, float barrelLength, bool roundTurret,
          std::uint32_t colour) {
  // Half length and half width drive every hull coordinate. For the M1A1 (7.9 × 3.66) they are hl
  // = 3.95 and hw = 1.83.
  const float hl = hullLength / 2, hw = hullWidth / 2;
  // The hull is lifted 1.1 m in local space, so the origin is mid-hull and the Ground point lies
  // at the track bottom.
  m.push(T::translate(0, 0, -1.1f));
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Driver", v(0, hl - 1.0f, 1.6f));
  m.collisionBox(v(-hw, -hl, 0), v(hw, hl, 1.7f));
  // A second, smaller collision box covers the turret. It is inset 0.3 m from each side, starts
  // 1.2 m behind the bow's back end, and rises from 1.7 to 2.6 m.
  m.collisionBox(v(-hw + 0.3f, -hl + 1.2f, 1.7f), v(hw - 0.3f, 1.2f, 2.6f));
  m.cxlt(v(0.7f, -0.8f, 2.9f));
  m.cxlt(v(0, hl - 1.0f, 1.8f));
  // Tracks and hull.
  for (float s : {-1.0f, 1.0f}) {
    // Each side's track runs from hw - 0.62 inward to hw outward. s flips the sign for the left
    // side, so min and max reorder the corners. For the M1A1's left track that is -1.83..-1.21.
    const float inner = s * (hw - 0.62f), outer = s * hw;
    m.wedge(v(std::min(inner, outer), -hl, 0), v(std::max(inner, outer), hl, 0.95f), 0.35f, 0.3f,
            kDarkMetal);
    // Seven road wheels per side at level 0 only. They are spaced evenly so the first and last sit
    // 0.75 m from the hull ends. M1A1: spacing (7.9 - 1.5)/6 ≈ 1.067, centres from y -3.2 to 3.2.
    if (m.level() == 0)
      for (int k = 0; k < 7; ++k)
        wheel(m, v(s * (hw + 0.03f), -hl + 0.75f + k * (hullLength - 1.5f) / 6, 0.38f), 0.33f,
              0.08f, kMetal);
  }
  // The hull body sits between the tracks, 0.6 m in from each side. The sloped wedge above it
  // spans the full width over the tracks.
  m.box(v(-hw + 0.6f, -hl + 0.1f, 0.4f), v(hw - 0.6f, hl - 0.1f, 1.25f), colour);
  m.wedge(v(-hw, -hl + 0.05f, 0.95f), v(hw, hl, 1.7f), 1.1f, 0.15f, colour);
  if (m.level() == 0) {
    for (float x : {-hw + 0.3f, hw - 0.3f})
      m.box(v(x - 0.1f, hl - 0.25f, 1.2f), v(x + 0.1f, hl, 1.35f), kLamp);
    m.box(v(-0.4f, -hl - 0.05f, 1.1f), v(0.4f, -hl, 1.5f), kDarkMetal); // exhaust grille
  }
  // Turret, gun and cupola turn together.
  m.part();
  // The T-72 style gets a flattened sphere turret with 6 rings at level 0 and 4 otherwise. The
  // other style gets a wedge, plus a rear bustle box above level 2.
  if (roundTurret) {
    m.sphere(v(0, -0.4f, 1.7f), v(1.55f, 1.7f, 0.62f), m.sides(14), m.level() == 0 ? 6 : 4, colour);
  } else {
    m.wedge(v(-1.7f, -2.4f, 1.7f), v(1.7f, 1.3f, 2.55f), 0.8f, 0.1f, colour);
    if (m.level() < 2) m.box(v(-1.4f, -3.1f, 1.8f), v(1.4f, -2.4f, 2.5f), colour); // bustle
  }
  m.box(v(-0.35f, 1.0f, 1.85f), v(0.35f, 1.6f, 2.35f), colour); // mantlet
  // The barrel is drawn thinner (0.1 m) at level 0, where the bore evacuator adds bulk. It is
  // thicker (0.14 m) at coarse levels so it stays visible.
  tubeY(m, v(0, 1.6f, 2.1f), m.level() == 0 ? 0.1f : 0.14f, barrelLength, colour, 10);
  if (m.level() == 0) {
    // The cupola sits on the turret top. That is 2.25 for the round turret (sphere centre 1.7 plus
    // 0.62 half-height is about 2.32) and 2.55 for the flat wedge turret.
    m.cylinder(v(0.7f, -0.8f, roundTurret ? 2.25f : 2.55f), 0.35f, 0.3f, 10, colour);
    // The evacuator starts 55% of the way along the barrel. For the M1A1's 5.3 m barrel it runs
    // from y 4.515 to 5.115.
    tubeY(m, v(0, 1.6f + barrelLength * 0.55f, 2.1f), 0.16f, 0.6f, colour, 10); // evacuator
  }
  // The Muzzle point is the barrel tip: the mantlet face at y 1.6 plus the barrel length. It is
  // 6.9 for the M1A1 and 6.6 for the T-72.
  m.userPoint("Muzzle", v(0, 1.6f + barrelLength, 2.1f));
  m.pop();
}

void btr80(MeshBuilder& m) {
  // The origin is 1.2 m above the hull bottom, matching the wheel radius plus the wedge base.
  m.push(T::translate(0, 0, -1.2f));
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-1.45f, -3.8f, 0.4f), v(1.45f, 3.8f, 2.05f));
  m.cxlt(v(-1.6f, -0.5f, 1.0f));
  m.cxlt(v(1.6f, -0.5f, 1.0f));
  const std::uint32_t green = 0xFF556B2F;
  m.wedge(v(-1.4f, -3.8f, 0.55f), v(1.4f, 3.8f, 1.3f), 0, 0.3f, green);
  m.wedge(v(-1.45f, -3.7f, 1.3f), v(1.45f, 3.8f, 2.05f), 1.3f, 0.2f, green);
  // Eight wheels, four axles per side, each touching local z 0.
  for (float x : {-1.25f, 1.25f})
    for (float y : {-2.6f, -1.25f, 0.75f, 2.1f}) wheel(m, v(x, y, 0.55f), 0.55f, 0.4f);
  if (m.level() == 0)
    for (float x : {-0.6f, 0.6f})
      m.box(v(x - 0.25f, 2.6f, 1.5f), v(x + 0.25f, 2.65f, 1.75f), kWindow);
  // The small turret and its thin gun form their own part, separate from the hull.
  m.part();
  // The extra 0.4 argument is passed through to the cylinder as the helicopter boom and lamp pole
  // do. Its effect is not shown here.
  m.cylinder(v(0, 0.9f, 2.05f), 0.55f, 0.45f, m.sides(12), green, 0.4f);
  tubeY(m, v(0, 1.2f, 2.3f), 0.05f, 1.9f, kDarkMetal, 6);
  m.pop();
}

void helicopter(MeshBuilder& m) {
  // The origin is 1.5 m above the wheel bottoms: the gear wheels (radius 0.35, centre z 0.35)
  // reach local z 0.
  m.push(T::translate(0, 0, -1.5f));
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Pilot", v(-0.4f, 3.6f, 1.6f));
  m.collisionBox(v(-1.2f, -3.2f, 0.4f), v(1.2f, 4.8f, 2.5f));
  // The second collision box covers the tail boom back to the fin, y -10.6, and higher, to 3.4 m.
  m.collisionBox(v(-0.5f, -10.6f, 1.4f), v(0.5f, -3.2f, 3.4f));
  m.cxlt(v(-1.4f, 0.5f, 1.0f));
  m.cxlt(v(1.4f, 0.5f, 1.0f));
  const std::uint32_t body = 0xFF3E4437;
  m.box(v(-1.1f, -3.2f, 0.5f), v(1.1f, 2.8f, 2.4f), body);
  m.wedge(v(-1.0f, 2.8f, 0.6f), v(1.0f, 4.9f, 2.2f), 1.2f, 0, body);
  m.box(v(-0.7f, -2.0f, 2.4f), v(0.7f, 1.2f, 2.85f), body); // engine housing
  // Anchored at the cabin's back wall (y -3.2). The 90° turn about x runs the 7.3 m boom aft to
  // about y -10.5, inside the tail collision box.
  m.push(T::translate(0, -3.2f, 1.85f) * T::rotateX(90));
  m.cylinder(v(0, 0, 0), 0.75f, 7.3f, m.sides(10), body, 0.28f); // tail boom, narrowing aft
  m.pop();
  // The fin is a flat panel in the x = 0 plane. The horizontal stabiliser below it lies in the z =
  // 1.9 plane across x ±1.6.
  m.panel(v(0, -10.2f, 2.0f), v(0, -9.2f, 2.0f), v(0, -9.8f, 3.6f), v(0, -10.6f, 3.6f),
          body); // fin
  m.panel(v(-1.6f, -9.6f, 1.9f), v(1.6f, -9.6f, 1.9f), v(1.6f, -8.8f, 1.9f), v(-1.6f, -8.8f, 1.9f),
          body);
  if (m.level() < 2) {
    m.panel(v(-0.95f, 3.9f, 1.45f), v(0.95f, 3.9f, 1.45f), v(0.8f, 3.2f, 2.15f),
            v(-0.8f, 3.2f, 2.15f), kGlass);
    windowX(m, 1.1f, 2.2f, 1.3f, 1.0f, 0.7f, true, kGlass);
    windowX(m, -1.1f, 2.2f, 1.3f, 1.0f, 0.7f, false, kGlass);
    windowX(m, 1.1f, 0.2f, 1.0f, 1.6f, 1.0f, true, kWindow); // cabin door
  }
  // Each side gets a strut from x ±1.04 at z 0.8 down to the wheel centre at x ±1.3, z 0.35.
  for (float x : {-1.3f, 1.3f}) {
    bar(m, v(x * 0.8f, 1.8f, 0.8f), v(x, 1.8f, 0.35f), 0.05f, kDarkMetal);
    wheel(m, v(x, 1.8f, 0.35f), 0.35f, 0.2f);
  }
  // A small tail wheel under the boom, its centre at z 0.9.
  wheel(m, v(0, -8.4f, 0.9f), 0.18f, 0.1f);
  // Main rotor: hub and four blades, spinning.
  m.part();
  // The hub and blades after this part() call form the main rotor part, animated with the values
  // given. Geometry drawn after the next part() no longer belongs to it.
  m.animate(1, 27.0f);
  m.cylinder(v(0, 0, 2.85f), 0.25f, 0.5f, m.sides(10), kDarkMetal);
  // Four blades, 90° apart, starting at 45°. Each runs from 0.2 m to 8.2 m out from the hub, 3.3 m
  // up.
  for (int k = 0; k < 4; ++k) {
    m.push(T::translate(0, 0, 3.3f) * T::rotateZ(45.0f + 90.0f * k));
    m.box(v(-0.27f, 0.2f, -0.04f), v(0.27f, 8.2f, 0.04f), kBlack);
    m.pop();
  }
  // Tail rotor.
  m.part();
  // The tail rotor is its own part with its own animation value. It turns in the x plane at the
  // fin's side (x 0.4, y -10.1).
  m.animate(1, 120.0f);
  for (int k = 0; k < 4; ++k) {
    // Each tail blade turns about x, the rotor's axis, and runs 0.05..1.65 m from the centre.
    m.push(T::translate(0.4f, -10.1f, 3.0f) * T::rotateX(90.0f * k + 45));
    m.box(v(-0.03f, -0.12f, 0.05f), v(0.03f, 0.12f, 1.65f), kBlack);
    m.pop();
  }
  m.pop();
}

void zodiac(MeshBuilder& m) {
  // Raised only 0.3 m: the hull is shallow and the pontoons float at z 0.27.
  m.push(T::translate(0, 0, -0.3f));
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-0.95f, -2.2f, 0), v(0.95f, 2.2f, 0.6f));
  m.cxlt(v(0, -1.0f, 0.6f));
  // Each pontoon is a rubber tube from y -2.1 that runs 3.4 m to y 1.3. A cone nose then starts
  // exactly there.
  for (float x : {-0.7f, 0.7f}) {
    tubeY(m, v(x, -2.1f, 0.27f), 0.25f, 3.4f, kRubber, 10);
    m.push(T::translate(x, 1.3f, 0.27f) * T::rotateX(-90));
    m.cone(v(0, 0, 0), 0.25f, 0.8f, m.sides(10), kRubber);
    m.pop();
  }
  m.box(v(-0.6f, -2.0f, 0.05f), v(0.6f, 1.6f, 0.15f), kDarkMetal); // floor
  m.box(v(-0.45f, 0.2f, 0.15f), v(0.45f, 0.5f, 0.45f), kRubber);   // thwart
  m.box(v(-0.25f, -2.5f, 0.3f), v(0.25f, -2.05f, 0.9f), kBlack);   // outboard motor
  // At level 0 a thin shaft drops below the motor to z -0.3, below the hull's local bottom.
  if (m.level() == 0) m.box(v(-0.05f, -2.35f, -0.3f), v(0.05f, -2.25f, 0.3f), kDarkMetal);
  m.pop();
}

void fishingBoat(MeshBuilder& m) {
  m.push(T::translate(0, 0, -0.5f));
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-1.6f, -4.6f, -0.2f), v(1.6f, 4.6f, 3.7f));
  m.cxlt(v(0, -4.0f, 1.8f));
  // The hull is one hexahedron. The first four corners are the keel, narrow at the stern and
  // narrower toward the bow. The last four are the gunwale: wide at the stern, nearly pointed at
  // the bow, and higher there (1.7 vs 1.5).
  const Vec3 hull[8] = {{-0.8f, -4.4f, -0.2f}, {0.8f, -4.4f, -0.2f}, {0.3f, 3.6f, -0.2f},
                        {-0.3f, 3.6f, -0.2f},  {-1.5f, -4.6f, 1.5f}, {1.5f, -4.6f, 1.5f},
                        {0.2f, 4.6f, 1.7f},    {-0.2f, 4.6f, 1.7f}};
  m.hexahedron(hull, kWhite);
  m.box(v(-1.45f, -4.5f, 1.3f), v(1.45f, -3.0f, 1.55f), kDarkWood);
  m.box(v(-1.0f, -1.2f, 1.55f), v(1.0f, 1.2f, 3.6f), kCream); // wheelhouse
  if (m.level() < 2) {
    windowY(m, 0, 1.2f, 2.6f, 1.6f, 0.7f, true, kGlass);
    windowX(m, 1.0f, 0, 2.6f, 1.6f, 0.6f, true, kGlass);
    windowX(m, -1.0f, 0, 2.6f, 1.6f, 0.6f, false, kGlass);
  }
  m.box(v(-1.1f, -1.3f, 3.6f), v(1.1f, 1.3f, 3.75f), kRoofGrey);
  // The 5 m mast starts at deck height 1.6. The level-0 spar crosses it at z 5.0.
  m.cylinder(v(0, 2.4f, 1.6f), 0.08f, 5.0f, m.sides(8), kWood);
  if (m.level() == 0) m.box(v(-0.9f, 2.3f, 5.0f), v(0.9f, 2.5f, 5.08f), kWood); // spar
  m.pop();
}

void pickup(MeshBuilder& m, bool gun) {
  // Lifted 0.8 m so the 0.38 m wheels touch local z 0 at the Ground point.
  m.push(T::translate(0, 0, -0.8f));
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-0.95f, -2.6f, 0.3f), v(0.95f, 2.6f, 1.8f));
  m.cxlt(v(-1.2f, 0.5f, 0.8f));
  m.cxlt(v(1.2f, 0.5f, 0.8f));
  const std::uint32_t paint = 0xFFC9C3B0;
  m.box(v(-0.95f, -2.6f, 0.45f), v(0.95f, 2.6f, 0.95f), paint);
  m.wedge(v(-0.92f, 1.4f, 0.95f), v(0.92f, 2.6f, 1.1f), 0.2f, 0, paint);       // hood
  m.wedge(v(-0.92f, -0.2f, 0.95f), v(0.92f, 1.4f, 1.8f), 0.45f, 0.05f, paint); // cab
  // Three bed walls (left, right, tailgate) enclose the open bed from y -2.6 to the cab at -0.2.
  m.box(v(-0.95f, -2.6f, 0.95f), v(-0.85f, -0.2f, 1.3f), paint);               // bed walls
  m.box(v(0.85f, -2.6f, 0.95f), v(0.95f, -0.2f, 1.3f), paint);
  m.box(v(-0.95f, -2.6f, 0.95f), v(0.95f, -2.5f, 1.3f), paint);
  if (m.level() < 2)
    m.panel(v(-0.85f, 1.42f, 1.0f), v(0.85f, 1.42f, 1.0f), v(0.85f, 0.98f, 1.75f),
            v(-0.85f, 0.98f, 1.75f), kGlass);
  for (float x : {-0.82f, 0.82f})
    for (float y : {-1.6f, 1.65f}) wheel(m, v(x, y, 0.38f), 0.38f, 0.26f);
  // Only the technical adds the gun as its own part, mounted on a post in the bed at y -1.4.
  if (gun) {
    m.part(); // the mounted gun swings round
    bar(m, v(0, -1.4f, 0.95f), v(0, -1.4f, 1.9f), 0.05f, kDarkMetal);
    m.box(v(-0.12f, -1.7f, 1.9f), v(0.12f, -1.0f, 2.1f), kDarkMetal);
    // The barrel starts at the receiver's front (y -1.0) and runs 1.1 m forward.
    tubeY(m, v(0, -1.0f, 2.0f), 0.03f, 1.1f, kBlack, 6);
    if (m.level() == 0)
      m.box(v(-0.35f, -1.55f, 1.95f), v(0.35f, -1.5f, 2.4f), kDarkMetal); // shield
  }
  m.pop();
}

void sedan(MeshBuilder& m) {
  m.push(T::translate(0, 0, -0.6f));
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-0.9f, -2.25f, 0.2f), v(0.9f, 2.25f, 1.45f));
  m.cxlt(v(-1.1f, 0.2f, 0.7f));
  m.cxlt(v(1.1f, 0.2f, 0.7f));
  // Two stacked wedges: a low body, then a narrower cabin.
  m.wedge(v(-0.9f, -2.25f, 0.3f), v(0.9f, 2.25f, 0.9f), 0.15f, 0.1f, kMaroon);
  m.wedge(v(-0.82f, -1.3f, 0.9f), v(0.82f, 0.9f, 1.45f), 0.5f, 0.45f, kMaroon);
  if (m.level() < 2) {
    m.panel(v(-0.75f, 0.92f, 0.93f), v(0.75f, 0.92f, 0.93f), v(0.75f, 0.42f, 1.42f),
            v(-0.75f, 0.42f, 1.42f), kGlass);
    windowX(m, 0.82f, -0.2f, 0.98f, 1.3f, 0.38f, true, kGlass);
    windowX(m, -0.82f, -0.2f, 0.98f, 1.3f, 0.38f, false, kGlass);
  }
  for (float x : {-0.78f, 0.78f})
    for (float y : {-1.4f, 1.35f}) wheel(m, v(x, y, 0.32f), 0.32f, 0.22f);
  if (m.level() == 0) {
    for (float x : {-0.6f, 0.6f})
      m.box(v(x - 0.15f, 2.25f, 0.65f), v(x + 0.15f, 2.3f, 0.78f), kLamp);
    m.box(v(-0.9f, 2.2f, 0.3f), v(0.9f, 2.3f, 0.42f), kChrome);
  }
  m.pop();
}

void cargoTruck(MeshBuilder& m) {
  m.push(T::translate(0, 0, -1.0f));
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-1.25f, -3.75f, 0.4f), v(1.25f, 3.75f, 3.2f));
  m.cxlt(v(-1.45f, 2.8f, 1.2f));
  m.cxlt(v(1.45f, 2.8f, 1.2f));
  m.box(v(-0.9f, -3.7f, 0.6f), v(0.9f, 3.7f, 1.0f), kDarkMetal); // chassis
  m.wedge(v(-1.2f, 2.1f, 0.9f), v(1.2f, 3.75f, 3.0f), 0.25f, 0, kCream);
  // The canvas box covers the load bed from the tail up to y 1.95, just behind the cab wedge at
  // 2.1.
  m.box(v(-1.25f, -3.75f, 1.1f), v(1.25f, 1.95f, 3.2f), kCanvas);
  if (m.level() < 2) {
    m.panel(v(-1.1f, 3.72f, 2.0f), v(1.1f, 3.72f, 2.0f), v(1.05f, 3.52f, 2.85f),
            v(-1.05f, 3.52f, 2.85f), kGlass);
    windowX(m, 1.2f, 2.9f, 2.0f, 0.8f, 0.7f, true, kGlass);
    windowX(m, -1.2f, 2.9f, 2.0f, 0.8f, 0.7f, false, kGlass);
  }
  // Three axles: a rear pair at -2.7 and -1.5, and one front at 2.8.
  for (float x : {-1.05f, 1.05f})
    for (float y : {-2.7f, -1.5f, 2.8f}) wheel(m, v(x, y, 0.5f), 0.5f, 0.35f);
  m.pop();
}

void dirtBike(MeshBuilder& m) {
  m.push(T::translate(0, 0, -0.5f));
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-0.4f, -1.05f, 0), v(0.4f, 1.05f, 1.2f));
  m.cxlt(v(-0.6f, -0.2f, 0.6f)); // where the rider gets off
  // The front and rear wheels are narrow (0.1 and 0.12 wide) with radius 0.34, both touching local
  // z 0.
  wheel(m, v(0, 0.72f, 0.34f), 0.34f, 0.1f);
  wheel(m, v(0, -0.68f, 0.34f), 0.34f, 0.12f);
  const std::uint32_t paint = 0xFFE05A10;
  // The swingarm runs from the rear axle up to the engine.
  bar(m, v(0, -0.68f, 0.34f), v(0, -0.1f, 0.55f), 0.05f, kDarkMetal);
  m.box(v(-0.15f, -0.3f, 0.35f), v(0.15f, 0.3f, 0.62f), kMetal);                   // engine
  m.wedge(v(-0.16f, 0.0f, 0.7f), v(0.16f, 0.55f, 0.92f), 0.1f, 0.05f, paint);      // tank
  m.box(v(-0.13f, -0.75f, 0.8f), v(0.13f, 0.05f, 0.9f), kBlack);                   // seat
  // The fork runs from the front axle up to the handlebar. The bar is 0.76 wide, centred on x 0
  // (from -0.38).
  bar(m, v(0, 0.72f, 0.34f), v(0, 0.55f, 1.05f), 0.035f, kChrome);                 // fork
  tubeX(m, v(-0.38f, 0.55f, 1.05f), 0.02f, 0.76f, kBlack, 6);                      // handlebar
  if (m.level() == 0) m.box(v(-0.12f, 0.6f, 0.78f), v(0.12f, 0.72f, 0.9f), paint); // number plate
  m.pop();
}

// --- people ----------------------------------------------------------------
enum class Headgear { Helmet, Cap, Wrap, Hair, Hood };
// The look of one person model: shirt, trouser and skin colours, the headgear kind and its colour,
// and whether a rifle and a vest are drawn.
struct Outfit {
  std::uint32_t shirt, trousers, skin;
  Headgear head;
  std::uint32_t headColour;
  bool rifle;
  bool vest;
};

// A person standing, about 1.8 m, arms at the sides; one part, bones 0 hips,
// 1 spine, 2 head, 3 and 4 the arms, 5 and 6 the legs.
void person(MeshBuilder& m, const Outfit& o) {
  // There is no push here: a person stands on its origin, and the Head point is at 1.64 m.
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Head", v(0, 0, 1.64f));
  // Geometry after each bone() call is grouped with that bone, following the numbering in the
  // comment above. Here that is the left leg and shoe (bone 5), then the right (6).
  m.bone(5);
  m.box(v(-0.2f, -0.1f, 0.1f), v(-0.03f, 0.1f, 0.86f), o.trousers);
  m.box(v(-0.21f, -0.12f, 0), v(-0.02f, 0.16f, 0.12f), kBlack);
  m.bone(6);
  m.box(v(0.03f, -0.1f, 0.1f), v(0.2f, 0.1f, 0.86f), o.trousers);
  m.box(v(0.02f, -0.12f, 0), v(0.21f, 0.16f, 0.12f), kBlack);
  m.bone(0);
  m.box(v(-0.21f, -0.12f, 0.8f), v(0.21f, 0.12f, 0.99f), o.trousers);
  m.bone(1);
  m.box(v(-0.23f, -0.13f, 0.99f), v(0.23f, 0.13f, 1.5f), o.shirt);
  // The vest is level-0 detail. It is a slightly larger box over the chest, from 1.08 to 1.44 m.
  if (o.vest && m.level() == 0) m.box(v(-0.25f, -0.15f, 1.08f), v(0.25f, 0.15f, 1.44f), kDarkOlive);
  m.box(v(-0.05f, -0.05f, 1.5f), v(0.05f, 0.05f, 1.55f), o.skin);
  m.bone(3);
  m.box(v(-0.36f, -0.07f, 0.86f), v(-0.24f, 0.07f, 1.48f), o.shirt);
  m.box(v(-0.35f, -0.05f, 0.76f), v(-0.25f, 0.05f, 0.86f), o.skin);
  m.bone(4);
  m.box(v(0.24f, -0.07f, 0.86f), v(0.36f, 0.07f, 1.48f), o.shirt);
  m.box(v(0.25f, -0.05f, 0.76f), v(0.35f, 0.05f, 0.86f), o.skin);
  // The rifle is drawn while bone 4 (the right arm, x > 0) is current, so it goes with that arm.
  // The Weapon point is the rifle's front end, y 0.62.
  if (o.rifle) {
    m.box(v(0.33f, -0.1f, 0.82f), v(0.37f, 0.62f, 0.92f), kBlack);
    m.userPoint("Weapon", v(0.35f, 0.62f, 0.87f));
  }
  m.bone(2);
  // At level 0 the head is a sphere; at coarser levels it is a box of about the same size.
  if (m.level() == 0)
    m.sphere(v(0, 0.01f, 1.65f), v(0.11f, 0.12f, 0.13f), 10, 6, o.skin);
  else
    m.box(v(-0.1f, -0.1f, 1.54f), v(0.1f, 0.12f, 1.77f), o.skin);
  // The headgear shapes sit over the head. Helmet, wrap and hair are flattened spheres of slightly
  // different size and height; the cap is a crown box plus a peak to the front (+y); the hood is
  // one box enclosing the head.
  switch (o.head) {
  case Headgear::Helmet:
    m.sphere(v(0, 0, 1.71f), v(0.145f, 0.155f, 0.1f), m.sides(10), 4, o.headColour);
    break;
  case Headgear::Cap:
    m.box(v(-0.12f, -0.12f, 1.72f), v(0.12f, 0.12f, 1.79f), o.headColour);
    m.box(v(-0.1f, 0.1f, 1.72f), v(0.1f, 0.22f, 1.74f), o.headColour);
    break;
  case Headgear::Wrap:
    m.sphere(v(0, -0.01f, 1.69f), v(0.13f, 0.14f, 0.12f), m.sides(10), 4, o.headColour);
    break;
  case Headgear::Hair:
    m.sphere(v(0, -0.02f, 1.7f), v(0.12f, 0.125f, 0.1f), m.sides(10), 4, o.headColour);
    break;
  case Headgear::Hood: m.box(v(-0.13f, -0.14f, 1.52f), v(0.13f, 0.1f, 1.8f), o.headColour); break;
  }
}

// --- buildings ----------------------------------------------------------------
void smallHouse(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Door", v(0, 4.6f, 0));
  // A husk stands only as high as its broken walls, so its collision box is 2.4 m rather than the
  // 5.4 m to the roof ridge.
  m.collisionBox(v(-5, -4, 0), v(5, 4, m.husk() ? 2.4f : 5.4f));
  m.cxlt(v(0, 4.3f, 1.0f));
  // The destroyed house keeps its walls and adds a jagged strip on the left half, up to 2.9 m.
  // Roof slabs lie tilted inside. Each slab's position and angle come from k, so the result is the
  // same every run.
  if (m.husk()) {
    // Standing walls, no roof, the rubble of it inside.
    m.box(v(-5, -4, 0), v(5, 4, 2.2f), kPlaster);
    m.box(v(-5, -4, 2.2f), v(-1, 4, 2.9f), kPlaster);
    for (int k = 0; k < 4; ++k) {
      m.push(T::translate(-2.5f + 1.8f * k, -1.0f + 0.6f * (k % 2), 2.2f) * T::rotateZ(25.0f * k) *
             T::rotateX(12));
      m.box(v(-1.2f, -0.8f, 0), v(1.2f, 0.8f, 0.35f), kRoofRed);
      m.pop();
    }
    // The doorway is drawn black on the husk, where the intact house has a dark wooden door.
    windowY(m, 0, 4.0f, 0, 1.2f, 2.1f, true, kBlack);
    return;
  }
  m.box(v(-5, -4, 0), v(5, 4, 3.0f), kPlaster);
  // The roof rests on the wall top at 3.0 and rises 2.4 m; 0.4 is passed as the other roof value.
  // A chimney at level 0 reaches 6.2, just above the 5.4 ridge.
  m.gableRoof(v(-5, -4, 3.0f), v(5, 4, 3.0f), 2.4f, 0.4f, kRoofRed);
  if (m.level() < 2) {
    windowY(m, 0, 4.0f, 0, 1.2f, 2.1f, true, kDarkWood);
    for (float x : {-3.0f, 3.0f}) windowY(m, x, 4.0f, 1.1f, 1.4f, 1.2f, true);
    for (float x : {-3.0f, 0.0f, 3.0f}) windowY(m, x, -4.0f, 1.1f, 1.4f, 1.2f, false);
    for (float y : {-1.5f, 1.5f}) {
      windowX(m, 5.0f, y, 1.1f, 1.2f, 1.2f, true);
      windowX(m, -5.0f, y, 1.1f, 1.2f, 1.2f, false);
    }
  }
  if (m.level() == 0) {
    m.box(v(2.4f, -2.0f, 4.0f), v(3.1f, -1.3f, 6.2f), kBrick); // chimney
    m.box(v(-1.0f, 4.0f, 0), v(1.0f, 5.0f, 0.15f), kConcrete); // step
  }
}

void largeHouse(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Door", v(0, 5.6f, 0));
  // As with the small house, the husk's collision box stops at its broken wall height (4.0)
  // instead of the roof top (9.2).
  m.collisionBox(v(-7, -5, 0), v(7, 5, m.husk() ? 4.0f : 9.2f));
  m.cxlt(v(0, 5.3f, 1.0f));
  m.cxlt(v(-7.3f, 0, 1.0f));
  // The wall height differs for husks. It also limits the window rows below.
  const float wallTop = m.husk() ? 4.2f : 6.0f;
  m.box(v(-7, -5, 0), v(7, 5, wallTop), kBrick);
  if (!m.husk()) {
    m.gableRoof(v(-7, -5, 6.0f), v(7, 5, 6.0f), 3.2f, 0.5f, kRoofGrey);
  } else {
    // The husk's roof is a single slab, tilted 18° about y and shifted toward +x, as if half
    // fallen in.
    m.push(T::translate(2.0f, 0, 4.2f) * T::rotateY(-18));
    m.box(v(-4, -5, 0), v(4, 5, 0.3f), kRoofGrey);
    m.pop();
  }
  if (m.level() < 2) {
    windowY(m, 0, 5.0f, 0, 1.4f, 2.3f, true, kDarkWood);
    for (float z : {1.0f, 3.9f}) {
      // A row is drawn only if it starts at least 1 m below the wall top. Intact (6.0): rows at
      // 1.0 and 3.9 both fit. Husk (4.2): 3.9 > 3.2, so only the ground row is drawn.
      if (z > wallTop - 1.0f) break;
      for (float x : {-5.0f, -2.5f, 2.5f, 5.0f}) windowY(m, x, 5.0f, z, 1.2f, 1.4f, true);
      for (float x : {-5.0f, -2.5f, 0.0f, 2.5f, 5.0f}) windowY(m, x, -5.0f, z, 1.2f, 1.4f, false);
      for (float y : {-2.5f, 2.5f}) {
        windowX(m, 7.0f, y, z, 1.2f, 1.4f, true);
        windowX(m, -7.0f, y, z, 1.2f, 1.4f, false);
      }
    }
  }
  if (m.level() == 0)
    m.box(v(-7.05f, -5.05f, 2.9f), v(7.05f, 5.05f, 3.1f), kConcrete); // floor band
}

void barracks(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Door", v(-6, 4.6f, 0));
  // The husk's collision height matches its 2.6 m walls; intact, it reaches the 4.8 m ridge.
  m.collisionBox(v(-12, -4, 0), v(12, 4, m.husk() ? 2.6f : 4.8f));
  m.cxlt(v(-6, 4.3f, 1.0f));
  m.cxlt(v(6, 4.3f, 1.0f));
  m.box(v(-12, -4, 0), v(12, 4, m.husk() ? 2.6f : 3.2f), 0xFF8C8A6E);
  if (!m.husk())
    m.gableRoof(v(-12, -4, 3.2f), v(12, 4, 3.2f), 1.6f, 0.3f, kRoofGrey);
  else
    for (int k = 0; k < 5; ++k) {
      m.push(T::translate(-9.0f + 4.5f * k, 0, 2.6f) * T::rotateX(k % 2 ? 14.0f : -10.0f));
      m.box(v(-2.0f, -3.5f, 0), v(2.0f, 3.5f, 0.12f), kRoofGrey);
      m.pop();
    }
  if (m.level() < 2) {
    for (float x : {-6.0f, 6.0f}) windowY(m, x, 4.0f, 0, 1.2f, 2.1f, true, kDarkWood);
    // Windows every 2.5 m along both long walls, x from -10 to 10, at 1.2 m height.
    for (float x = -10.0f; x <= 10.0f; x += 2.5f) {
      if (std::abs(std::abs(x) - 6.0f) < 1.0f) continue;
      windowY(m, x, 4.0f, 1.2f, 1.0f, 1.0f, true);
      windowY(m, x, -4.0f, 1.2f, 1.0f, 1.0f, false);
    }
  }
}

void bunker(MeshBuilder& m, float half, float height) {
  // Dug in: its "Ground" point is above the base.
  m.userPoint("Ground", v(0, 0, height * 0.36f));
  m.collisionBox(v(-half, -half, 0), v(half, half, height));
  // The cxlt point is set just outside the rear wall at Ground height plus 0.5 m, by the door
  // drawn below.
  m.cxlt(v(0, -half - 0.3f, height * 0.36f + 0.5f));
  // The top face is 66% of the base half-size, making sloped walls. With half 3 the top spans
  // ±1.98.
  const float top = half * 0.66f;
  const Vec3 body[8] = {{-half, -half, 0},  {half, -half, 0},     {half, half, 0},
                        {-half, half, 0},   {-top, -top, height}, {top, -top, height},
                        {top, top, height}, {-top, top, height}};
  m.hexahedron(body, kConcrete);
  if (m.level() < 2) {
    // The firing slit is on the +y face, set inward to follow the slope. The door is on the -y
    // face.
    m.box(v(-half * 0.5f, half * 0.78f, height * 0.55f),
          v(half * 0.5f, half * 0.86f, height * 0.7f), kBlack); // firing slit
    m.box(v(-0.6f, -half - 0.05f, 0), v(0.6f, -half + 0.35f, height * 0.55f), kDarkMetal); // door
  }
  // Level-0 sandbag blocks sit at the two rear corners (+y).
  if (m.level() == 0)
    for (float s : {-1.0f, 1.0f})
      m.box(v(s * half - 0.3f, half - 0.3f, 0), v(s * half + 0.3f, half + 0.3f, 0.6f), kSand);
}

void radioTower(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Top", v(0, 0, 31.0f));
  // A husk's collision stops at the 10 m stump. The hut has its own box either way.
  m.collisionBox(v(-1.6f, -1.6f, 0), v(1.6f, 1.6f, m.husk() ? 10.0f : 30.0f));
  m.collisionBox(v(2.0f, -1.5f, 0), v(5.0f, 1.5f, 2.5f));
  m.cxlt(v(3.5f, -1.8f, 1.0f));
  m.box(v(2.0f, -1.5f, 0), v(5.0f, 1.5f, 2.5f), kConcrete); // the hut
  if (m.level() < 2) windowY(m, 3.5f, -1.5f, 0, 0.9f, 2.0f, false, kDarkMetal);
  const float height = m.husk() ? 10.0f : 30.0f;
  // The leg half-spread narrows linearly from 1.5 at the base to 0.4 at 30 m. leg(10) ≈ 1.133 is
  // the stump's top; leg(28) ≈ 0.473.
  auto leg = [](float z) { return 1.5f - 1.1f * z / 30.0f; };
  const std::uint32_t steel = m.husk() ? kRust : 0xFFB8BCC0;
  // At level 2 and up the whole lattice becomes one tapered solid from the base square to
  // leg(height).
  if (m.level() >= 2) {
    const float t = leg(height);
    const Vec3 k[8] = {{-1.5f, -1.5f, 0}, {1.5f, -1.5f, 0}, {1.5f, 1.5f, 0}, {-1.5f, 1.5f, 0},
                       {-t, -t, height},  {t, -t, height},  {t, t, height},  {-t, t, height}};
    m.hexahedron(k, steel);
  } else {
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f})
        bar(m, v(sx * leg(0), sy * leg(0), 0), v(sx * leg(height), sy * leg(height), height), 0.08f,
            steel);
    // At level 0 a square ring of beams goes every 2.5 m, at level 1 every 5 m. For the intact 30
    // m mast at level 0 that is 11 rings, z 2.5 to 27.5. The loop stops before the top.
    const float step = m.level() == 0 ? 2.5f : 5.0f;
    for (float z = step; z < height; z += step) {
      const float a = leg(z);
      beam(m, v(-a, -a, z), v(a, -a, z), 0.04f, steel);
      beam(m, v(a, -a, z), v(a, a, z), 0.04f, steel);
      beam(m, v(a, a, z), v(-a, a, z), 0.04f, steel);
      beam(m, v(-a, a, z), v(-a, -a, z), 0.04f, steel);
    }
  }
  // Only the intact mast carries the 4 m antenna and a red ball at 34.1 m. The Top point is set at
  // 31 m either way.
  if (!m.husk()) {
    m.cylinder(v(0, 0, 30.0f), 0.06f, 4.0f, m.sides(6), kWhite);
    m.sphere(v(0, 0, 34.1f), v(0.15f, 0.15f, 0.15f), m.sides(8), 4, kRed);
  } else {
    // The top of the mast lies beside the stump.
    m.push(T::translate(-1.0f, 2.0f, 0.4f) * T::rotateZ(30) * T::rotateY(88));
    // The fallen piece has the lattice's own taper for the part missing from the stump, z 10 to
    // 28, and is 18 m long. It is laid nearly flat (88° about y) beside the base.
    const float a = leg(10), b = leg(28);
    const Vec3 k[8] = {{-a, -a, 0},  {a, -a, 0},  {a, a, 0},  {-a, a, 0},
                       {-b, -b, 18}, {b, -b, 18}, {b, b, 18}, {-b, b, 18}};
    m.hexahedron(k, steel);
    m.pop();
  }
}

void warehouse(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Door", v(0, 10.6f, 0));
  m.collisionBox(v(-15, -10, 0), v(15, 10, 10.5f));
  m.cxlt(v(0, 10.3f, 1.0f));
  // The walls are 8 m. The roof rises 2.5 m to 10.5, the collision height.
  m.box(v(-15, -10, 0), v(15, 10, 8.0f), 0xFF9EA3A6);
  m.gableRoof(v(-15, -10, 8.0f), v(15, 10, 8.0f), 2.5f, 0.3f, kRoofGrey);
  if (m.level() < 2) {
    // The large front door is 8 m wide and 6 m high on the +y wall, beside a personnel door at x
    // -10.
    windowY(m, 0, 10.0f, 0, 8.0f, 6.0f, true, kDarkMetal);
    windowY(m, -10.0f, 10.0f, 0, 1.0f, 2.1f, true, kDarkMetal);
    for (float x : {-10.0f, -5.0f, 5.0f, 10.0f}) windowY(m, x, -10.0f, 5.5f, 2.5f, 1.2f, false);
  }
  if (m.level() == 0)
    for (float x : {-12.0f, 12.0f})
      m.box(v(x - 1.5f, 10.0f, 0), v(x + 1.5f, 12.0f, 1.2f), kConcrete); // loading docks
}

void hangar(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Door", v(0, 12.5f, 0));
  m.collisionBox(v(-8, -12, 0), v(8, 12, 8));
  m.cxlt(v(0, 12.3f, 1.0f));
  // A half cylinder lying along y.
  m.push(T::translate(0, 12, 0) * T::rotateX(90));
  // The hangar is half a cylinder (the 180 is passed with the -1), radius 8 and 24 m long. It is
  // anchored at y 12 and turned to run back to y -12, matching the collision box.
  m.cylinder(v(0, 0, 0), 8.0f, 24.0f, m.sides(16), 0xFF7E8468, -1, 180);
  m.pop();
  if (m.level() < 2) {
    windowY(m, 0, 12.0f, 0, 9.0f, 5.5f, true, kDarkMetal);
    windowY(m, 4.5f, -12.0f, 0, 1.0f, 2.1f, false, kDarkMetal);
  }
}

void gasStation(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Door", v(0, 1.5f, 0));
  m.collisionBox(v(-4, -5, 0), v(4, 1, 3.5f));
  m.collisionBox(v(-5, 1.5f, 0), v(5, 8.5f, 5.0f));
  m.cxlt(v(0, 1.3f, 1.0f));
  // The shop box is shorter for the husk (2.8 m vs 3.5). Its window turns black instead of glass.
  m.box(v(-4, -5, 0), v(4, 1, m.husk() ? 2.8f : 3.5f), kCream);
  if (m.level() < 2) {
    windowY(m, -1.5f, 1.0f, 0.8f, 3.0f, 1.8f, true, m.husk() ? kBlack : kGlass);
    windowY(m, 2.0f, 1.0f, 0, 1.0f, 2.1f, true, kDarkMetal);
  }
  // Four canopy posts. On the husk the back pair (y 8) is cut to 2.5 m, and the canopy below is
  // tilted to rest on them.
  for (float x : {-4.5f, 4.5f})
    for (float y : {2.0f, 8.0f})
      m.cylinder(v(x, y, 0), 0.15f, m.husk() && y > 5 ? 2.5f : 4.5f, m.sides(8), kWhite);
  if (!m.husk()) {
    m.box(v(-5, 1.5f, 4.5f), v(5, 8.5f, 5.0f), kRed);
  } else {
    // The husk's canopy slab is tilted 14° about x, its centre at y 5. It dips from the intact
    // 4.5..5 m height.
    m.push(T::translate(0, 5.0f, 3.2f) * T::rotateX(-14));
    m.box(v(-5, -3.5f, 0), v(5, 3.5f, 0.35f), kRed);
    m.pop();
  }
  // Two pumps under the canopy at x ±1.5. At level 0 each has a white panel on its +y face.
  for (float x : {-1.5f, 1.5f}) {
    m.box(v(x - 0.3f, 4.7f, 0), v(x + 0.3f, 5.3f, 1.6f), kRed);
    if (m.level() == 0) m.box(v(x - 0.2f, 5.3f, 1.0f), v(x + 0.2f, 5.35f, 1.4f), kWhite);
  }
  if (m.level() == 0 && !m.husk()) {
    m.cylinder(v(6.0f, 9.0f, 0), 0.1f, 6.0f, 6, kMetal);
    m.box(v(5.0f, 8.95f, 5.0f), v(7.0f, 9.05f, 6.4f), kYellow);
  }
}

void watchtower(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Lookout", v(0, 0, 7.8f));
  m.collisionBox(v(-1.6f, -1.6f, 0), v(1.6f, 1.6f, 9.4f));
  m.cxlt(v(0, -1.8f, 6.4f));
  // The four legs lean inward from ±1.5 at the ground to ±1.2 at the 6 m deck.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      bar(m, v(sx * 1.5f, sy * 1.5f, 0), v(sx * 1.2f, sy * 1.2f, 6.0f), 0.1f, kWood);
  if (m.level() == 0) {
    for (float z : {2.0f, 4.0f}) {
      beam(m, v(-1.4f, -1.4f, z), v(1.4f, -1.4f, z), 0.05f, kWood);
      beam(m, v(-1.4f, 1.4f, z), v(1.4f, 1.4f, z), 0.05f, kWood);
    }
    for (float x : {-0.25f, 0.25f})
      bar(m, v(x, -2.0f, 0), v(x, -1.5f, 6.0f), 0.03f, kWood); // ladder
  }
  // The deck slab, then four 1 m walls around its edge, leaving the inside open.
  m.box(v(-1.5f, -1.5f, 6.0f), v(1.5f, 1.5f, 6.2f), kWood);
  m.box(v(-1.5f, -1.5f, 6.2f), v(1.5f, -1.4f, 7.2f), kWood);
  m.box(v(-1.5f, 1.4f, 6.2f), v(1.5f, 1.5f, 7.2f), kWood);
  m.box(v(-1.5f, -1.4f, 6.2f), v(-1.4f, 1.4f, 7.2f), kWood);
  m.box(v(1.4f, -1.4f, 6.2f), v(1.5f, 1.4f, 7.2f), kWood);
  // Four corner posts carry the pyramid roof from 7.2 to 8.3 m. The roof overhangs to ±1.8 and
  // peaks 1.1 m higher.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      bar(m, v(sx * 1.4f, sy * 1.4f, 7.2f), v(sx * 1.4f, sy * 1.4f, 8.3f), 0.05f, kWood);
  m.pyramid(v(-1.8f, -1.8f, 8.3f), v(1.8f, 1.8f, 8.3f), 1.1f, kRoofGrey);
}

void villa(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.userPoint("Door", v(0, 8.6f, 0));
  m.collisionBox(v(-8, -6, 0), v(8, 6, 7.2f));
  m.collisionBox(v(-9, 6, 0), v(9, 11, 2.0f));
  m.cxlt(v(0, 6.3f, 1.0f));
  // Two stacked sandstone blocks, each capped by a slightly wider cream slab. The upper storey is
  // set back toward -x and -y.
  m.box(v(-8, -6, 0), v(8, 6, 3.5f), kSandstone);
  m.box(v(-8.1f, -6.1f, 3.5f), v(8.1f, 6.1f, 3.7f), kCream); // roof slab
  m.box(v(-5, -4, 3.7f), v(3, 3, 6.7f), kSandstone);
  m.box(v(-5.1f, -4.1f, 6.7f), v(3.1f, 3.1f, 7.0f), kCream);
  if (m.level() < 2) {
    // Parapets round the flat roofs.
    m.box(v(-8, -6, 3.7f), v(8, -5.85f, 4.5f), kSandstone);
    m.box(v(-8, 5.85f, 3.7f), v(8, 6, 4.5f), kSandstone);
    m.box(v(-8, -5.85f, 3.7f), v(-7.85f, 5.85f, 4.5f), kSandstone);
    m.box(v(7.85f, -5.85f, 3.7f), v(8, 5.85f, 4.5f), kSandstone);
    windowY(m, 0, 6.0f, 0, 1.6f, 2.4f, true, kDarkWood);
    for (float x : {-5.5f, -3.0f, 3.0f, 5.5f}) windowY(m, x, 6.0f, 1.0f, 1.2f, 1.6f, true);
    for (float x : {-3.5f, -1.0f, 1.5f}) windowY(m, x, 3.0f, 4.6f, 1.2f, 1.5f, true, kGlass);
  }
  // The courtyard wall with its gate.
  m.box(v(-9, 10.8f, 0), v(-1.5f, 11.1f, 2.0f), kSandstone);
  // The courtyard walls enclose y 6..11 in front of the door. The front wall has a 3 m gap at x
  // ±1.5, closed by a metal gate at level 0.
  m.box(v(1.5f, 10.8f, 0), v(9, 11.1f, 2.0f), kSandstone);
  m.box(v(-9, 6.0f, 0), v(-8.7f, 10.8f, 2.0f), kSandstone);
  m.box(v(8.7f, 6.0f, 0), v(9, 10.8f, 2.0f), kSandstone);
  if (m.level() == 0) {
    m.box(v(-1.5f, 10.9f, 0), v(1.5f, 11.0f, 1.8f), kDarkMetal); // gate
    m.cylinder(v(5.5f, 8.5f, 0), 0.8f, 0.5f, 12, kConcrete);     // fountain
  }
}

// --- decorations and objects ----------------------------------------------------
void fence(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // Posts every 2.5 m from -5 to 5, five in all. The 5.01 bound keeps the post at 5.0 even if the
  // float sum lands a little over.
  for (float x = -5.0f; x <= 5.01f; x += 2.5f) {
    if (m.level() == 0)
      m.cylinder(v(x, 0, 0), 0.06f, 1.3f, 6, kWood);
    else
      m.box(v(x - 0.06f, -0.06f, 0), v(x + 0.06f, 0.06f, 1.3f), kWood);
  }
  // Two rails run the full 10 m length at 0.35 and 0.95 m height.
  for (float z : {0.35f, 0.95f}) m.box(v(-5.0f, -0.03f, z), v(5.0f, 0.03f, z + 0.12f), kWood);
}

void sandbags(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // Three rows of bags at z 0.11, 0.32 and 0.53. Odd rows shift 0.3 m and hold one bag fewer. Row
  // 0: five bags at x -1.2..1.2; row 1: four at -0.9..0.9; row 2: five again.
  for (int row = 0; row < 3; ++row) {
    const float z = 0.11f + row * 0.21f;
    const float shift = row % 2 ? 0.3f : 0.0f;
    for (int k = 0; k < 5 - row % 2; ++k) {
      const float x = -1.2f + shift + 0.6f * k;
      if (m.level() == 0)
        m.sphere(v(x, 0, z), v(0.31f, 0.19f, 0.12f), 8, 4, kSand);
      else
        m.box(v(x - 0.3f, -0.18f, z - 0.11f), v(x + 0.3f, 0.18f, z + 0.11f), kSand);
    }
  }
}

void barrels(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // Three drums, each with its own position and colour. Two use shared colours, one a literal
  // colour.
  const struct {
    float x, y;
    std::uint32_t colour;
  } kBarrels[] = {{-0.35f, 0, 0xFF2C5A8A}, {0.35f, 0.1f, kRust}, {0, -0.55f, kOlive}};
  for (const auto& b : kBarrels) {
    m.cylinder(v(b.x, b.y, 0), 0.29f, 0.88f, m.sides(12), b.colour);
    if (m.level() == 0)
      for (float z : {0.29f, 0.58f})
        m.cylinder(v(b.x, b.y, z), 0.3f, 0.03f, 12, kDarkMetal, -1, 360, false);
  }
}

void crates(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  const struct {
    float x, y, z, turn;
  } kCrates[] = {{-0.65f, 0, 0, 0}, {0.65f, 0.1f, 0, 8}, {0, 0.05f, 1.2f, -12}};
  for (const auto& c : kCrates) {
    m.push(T::translate(c.x, c.y, c.z) * T::rotateZ(c.turn));
    m.box(v(-0.6f, -0.6f, 0), v(0.6f, 0.6f, 1.2f), kWood);
    if (m.level() == 0) {
      m.box(v(-0.62f, -0.62f, 0.0f), v(0.62f, 0.62f, 0.08f), kDarkWood);
      m.box(v(-0.62f, -0.62f, 1.12f), v(0.62f, 0.62f, 1.2f), kDarkWood);
    }
    m.pop();
  }
}

void rubble(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // Eight chunks placed round the origin on an ellipse, 2 wide in x and 1.6 in y, at three radii
  // (0.4, 0.65, 0.9 by k % 3). Every chunk's tilt and turn comes from k, so the pile is the same
  // every run.
  for (int k = 0; k < 8; ++k) {
    const float a = 45.0f * k + 10.0f;
    const float r = 0.4f + 0.25f * (k % 3);
    m.push(T::translate(r * std::cos(a) * 2, r * std::sin(a) * 1.6f, 0) * T::rotateZ(a * 1.7f) *
           T::rotateX(static_cast<float>((k * 37) % 25) - 12));
    // Chunks with k % 3 == 0 (k = 0, 3, 6) are brick, the rest concrete. Odd k are 0.1 m taller.
    m.box(v(-0.5f, -0.35f, -0.1f), v(0.5f, 0.35f, 0.25f + 0.1f * (k % 2)),
          k % 3 ? kConcrete : kBrick);
    m.pop();
  }
}

void streetLamp(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // The Light point sits under the lamp head at the end of the 1.3 m arm.
  m.userPoint("Light", v(0, 1.2f, 5.8f));
  // The 6 m pole, passed 0.06 as the cylinder's last value, then an arm along +y and the lamp
  // housing at its end.
  m.cylinder(v(0, 0, 0), 0.09f, 6.0f, m.sides(8), kDarkMetal, 0.06f);
  m.box(v(-0.05f, 0, 5.9f), v(0.05f, 1.3f, 6.0f), kDarkMetal);
  m.box(v(-0.2f, 0.95f, 5.75f), v(0.2f, 1.45f, 5.9f), kDarkMetal);
  if (m.level() == 0) m.box(v(-0.17f, 1.0f, 5.7f), v(0.17f, 1.4f, 5.75f), kLamp);
}

void tent(MeshBuilder& m, std::optional<std::uint32_t> team) {
  m.userPoint("Ground", v(0, 0, 0));
  // A team tent uses the team colour for its cloth and registers it with setTeamColour. The plain
  // tent uses canvas and sets no team colour.
  const std::uint32_t cloth = team ? *team : kCanvas;
  if (team) m.setTeamColour(*team);
  // The ridge tent is a gable roof standing directly on the ground, 2 m high, passed 0 for the
  // other roof value.
  m.gableRoof(v(-1.6f, -2.1f, 0), v(1.6f, 2.1f, 0), 2.0f, 0, cloth);
  if (m.level() == 0) {
    // The door flap is a panel whose last two corners coincide at the apex (0, 2.12, 1.3). That
    // leaves a triangle on the +y end.
    m.panel(v(-0.5f, 2.12f, 0), v(0.5f, 2.12f, 0), v(0, 2.12f, 1.3f), v(0, 2.12f, 1.3f), kBlack);
    for (float y : {-2.1f, 2.1f}) m.cylinder(v(0, y, 0), 0.03f, 2.05f, 6, kWood);
  }
}

void signpost(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.05f, -0.05f, 0), v(0.05f, 0.05f, 2.6f), kWood);
  m.box(v(-0.65f, 0.05f, 1.8f), v(0.65f, 0.09f, 2.4f), kWhite);
  if (m.level() == 0) m.box(v(-0.6f, 0.09f, 1.85f), v(0.6f, 0.1f, 2.35f), 0xFF1E5A32);
}

void ammoBox(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.3f, -0.15f, 0), v(0.3f, 0.15f, 0.26f), kOlive);
  m.box(v(-0.31f, -0.16f, 0.26f), v(0.31f, 0.16f, 0.3f), kDarkOlive);
  if (m.level() == 0) m.box(v(-0.08f, -0.02f, 0.3f), v(0.08f, 0.02f, 0.34f), kDarkMetal);
}

void fieldRadio(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.15f, -0.08f, 0), v(0.15f, 0.08f, 0.38f), kDarkOlive);
  m.cylinder(v(0.1f, 0, 0.38f), 0.008f, 1.1f, 4, kBlack);
  if (m.level() == 0)
    for (float x : {-0.08f, 0.0f}) m.cylinder(v(x, 0, 0.38f), 0.015f, 0.02f, 6, kBlack);
}

void laptop(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.17f, -0.12f, 0), v(0.17f, 0.12f, 0.025f), kDarkMetal);
  // The lid stands open on its hinge at the back, leaning back a little.
  m.push(T::translate(0, -0.115f, 0.025f) * T::rotateX(15));
  m.box(v(-0.17f, -0.005f, 0), v(0.17f, 0.005f, 0.24f), kDarkMetal);
  if (m.level() == 0) m.box(v(-0.15f, 0.005f, 0.02f), v(0.15f, 0.008f, 0.22f), 0xFF3C6EB4);
  m.pop();
}

void demoCharge(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.13f, -0.05f, 0), v(0.13f, 0.05f, 0.06f), kSand);
  m.box(v(-0.04f, -0.03f, 0.06f), v(0.04f, 0.03f, 0.1f), kDarkMetal);
  if (m.level() == 0) tubeY(m, v(0.02f, 0.03f, 0.08f), 0.004f, 0.3f, kRed, 4);
}

void door(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-0.5f, -0.04f, 0), v(0.5f, 0.04f, 2.1f));
  m.box(v(-0.5f, -0.04f, 0), v(0.5f, 0.04f, 2.1f), kWood);
  if (m.level() == 0) {
    m.box(v(-0.58f, -0.06f, 0), v(-0.5f, 0.06f, 2.18f), kDarkWood);
    m.box(v(0.5f, -0.06f, 0), v(0.58f, 0.06f, 2.18f), kDarkWood);
    m.box(v(-0.58f, -0.06f, 2.1f), v(0.58f, 0.06f, 2.18f), kDarkWood);
    m.sphere(v(0.38f, 0.07f, 1.0f), v(0.035f, 0.035f, 0.035f), 6, 3, kChrome);
  }
}

void lfpPole(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.3f, -0.3f, 0), v(0.3f, 0.3f, 0.3f), kConcrete);
  m.cylinder(v(0, 0, 0.3f), 0.06f, 4.7f, m.sides(8), kMetal);
  m.sphere(v(0, 0, 5.1f), v(0.15f, 0.15f, 0.15f), m.sides(8), 4, kOrange);
}

void vehiclePad(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-4, -4, 0), v(4, 4, 0.1f), kConcrete);
  m.box(v(-1.6f, -2, 0.1f), v(-1.1f, 2, 0.11f), kWhite);
  m.box(v(1.1f, -2, 0.1f), v(1.6f, 2, 0.11f), kWhite);
  m.box(v(-1.1f, -0.25f, 0.1f), v(1.1f, 0.25f, 0.11f), kWhite);
}

void flag(MeshBuilder& m, std::uint32_t team) {
  m.userPoint("Ground", v(0, 0, 0));
  // The team colour is set for the whole model. The cloth is also drawn in it.
  m.setTeamColour(team);
  m.cylinder(v(0, 0, 0), 0.05f, 4.5f, m.sides(8), kChrome);
  // The cloth is its own animated part. It hangs from the pole top at 3.6..4.4 m and extends 1.2 m
  // along +x.
  m.part();
  m.animate(2, 1.5f); // the cloth waves
  m.panel(v(0.05f, 0, 3.6f), v(1.25f, 0, 3.6f), v(1.25f, 0, 4.4f), v(0.05f, 0, 4.4f), team);
}

void cache(MeshBuilder& m, std::uint32_t team) {
  m.userPoint("Ground", v(0, 0, 0));
  m.setTeamColour(team);
  m.collisionBox(v(-1.3f, -0.8f, 0), v(1.3f, 0.8f, 1.3f));
  // Two olive boxes side by side, under a team-coloured wedge cover.
  for (float x : {-0.65f, 0.65f}) m.box(v(x - 0.6f, -0.6f, 0), v(x + 0.6f, 0.6f, 0.8f), kOlive);
  m.wedge(v(-1.35f, -0.75f, 0.8f), v(1.35f, 0.75f, 1.3f), 0.5f, 0.5f, team);
}

void trainCar(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.collisionBox(v(-1.5f, -7.2f, 0.3f), v(1.5f, 7.2f, 4.4f));
  m.cxlt(v(1.7f, 0, 1.5f));
  // The body sits 1.2..4.2 m up, on a frame and two bogies. Each bogie has four wheels at x
  // ±1.1625 and axles 0.8 m either side of y ±5.
  m.box(v(-1.5f, -7.0f, 1.2f), v(1.5f, 7.0f, 4.2f), kRust);
  m.gableRoof(v(-1.5f, -7.0f, 4.2f), v(1.5f, 7.0f, 4.2f), 0.25f, 0.05f, kDarkMetal);
  m.box(v(-1.2f, -7.2f, 0.9f), v(1.2f, 7.2f, 1.2f), kDarkMetal);
  for (float y : {-5.0f, 5.0f}) {
    m.box(v(-1.1f, y - 1.2f, 0.35f), v(1.1f, y + 1.2f, 0.9f), kDarkMetal);
    for (float x : {-0.75f, 0.75f})
      for (float dy : {-0.8f, 0.8f}) wheel(m, v(x * 1.55f, y + dy, 0.45f), 0.45f, 0.12f, kMetal);
  }
  if (m.level() < 2)
    for (float x : {-1.5f, 1.5f}) windowX(m, x, 0, 1.3f, 2.4f, 2.6f, x > 0, kDarkWood);
}

// --- effects ----------------------------------------------------------------------
void fire(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // Three logs, 0.15 m apart in y (-0.15, 0, 0.15), lie across x.
  for (int k = 0; k < 3; ++k)
    m.box(v(-0.6f, -0.08f + 0.15f * (k - 1), 0), v(0.6f, 0.08f + 0.15f * (k - 1), 0.15f),
          kDarkWood);
  // The flames form one animated part over the logs: a large cone and two smaller ones, one in the
  // core colour.
  m.part();
  m.animate(3, 6.0f);
  m.cone(v(0, 0, 0.1f), 0.55f, 1.6f, m.sides(10), kFlame);
  m.cone(v(0.25f, 0.1f, 0.1f), 0.3f, 1.0f, m.sides(8), kFlame);
  m.cone(v(-0.2f, -0.15f, 0.1f), 0.3f, 0.9f, m.sides(8), kFlameCore);
}

void smoke(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // Smoke and dust have no part() call, so their animate applies to the model's first part, which
  // holds all their geometry.
  m.animate(4, 0.8f);
  for (int k = 0; k < 4; ++k) {
    // Four puffs rise and drift. Each is larger and higher than the last: radius 0.8, 1.35, 1.9,
    // 2.45 at heights 1.0, 3.6, 6.2, 8.8, and 0.3 m further out in x each step.
    const float r = 0.8f + 0.55f * k;
    m.sphere(v(0.3f * k, 0.15f * k, 1.0f + 2.6f * k), v(r, r, r * 0.8f), m.sides(10),
             m.level() ? 3 : 5, kSmoke);
  }
}

void explosion(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.animate(3, 12.0f);
  // An outer fireball (6 rings at level 0, else 4) and an inner core, both centred 2.5 m up.
  m.sphere(v(0, 0, 2.5f), v(2.6f, 2.6f, 2.3f), m.sides(12), m.level() ? 4 : 6, kFlame);
  m.sphere(v(0, 0, 2.5f), v(1.5f, 1.5f, 1.4f), m.sides(10), 4, kFlameCore);
  if (m.level() == 0)
    for (int k = 0; k < 6; ++k) {
      // At level 0, six spikes fan out from the fireball centre. Each is turned 60° further round
      // z and tipped 50° off vertical, starting 1.8 m out.
      m.push(T::translate(0, 0, 2.5f) * T::rotateZ(60.0f * k) * T::rotateX(50));
      m.cone(v(0, 0, 1.8f), 0.4f, 2.2f, 6, kFlame);
      m.pop();
    }
}

void dust(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.animate(4, 0.5f);
  m.sphere(v(0, 0, 0.6f), v(3.0f, 2.4f, 0.8f), m.sides(12), 4, kDust);
  m.sphere(v(1.6f, 0.8f, 0.9f), v(1.8f, 1.6f, 0.9f), m.sides(10), 4, kDust);
  m.sphere(v(-1.5f, -0.6f, 0.8f), v(1.6f, 1.4f, 0.7f), m.sides(10), 4, kDust);
}

// --- foliage -----------------------------------------------------------------------
void palm(MeshBuilder& m, float height, float lean, int fronds, float turn) {
  m.userPoint("Ground", v(0, 0, 0));
  // The turn spins the whole tree about its base, so the four palm recipes lean different ways
  // from the same code.
  m.push(T::rotateZ(turn));
  // A trunk that bends as it rises: segments, each leaning a little more.
  const int segments = m.level() == 0 ? 5 : 2;
  // `at` is where the next trunk segment starts. After the loop it is the crown's position.
  Vec3 at{0, 0, 0};
  float r = 0.22f;
  // The trunk is 5 segments at level 0 and 2 otherwise. Each lean grows linearly to the full lean
  // at the top. palm1 (9 m, 14°) at level 0: 1.8 m segments tilted 2.8°, 5.6°, 8.4°, 11.2° and
  // 14°.
  for (int s = 0; s < segments; ++s) {
    const float h = height / segments;
    const float tilt = lean * static_cast<float>(s + 1) / segments;
    m.push(T::translate(at.x, at.y, at.z) * T::rotateX(-tilt));
    // Each segment is drawn 2% longer than its step, so the joints overlap instead of leaving gaps
    // between tilted pieces.
    m.cylinder(v(0, 0, 0), r, h * 1.02f, m.sides(8), kBark, r * 0.9f);
    m.pop();
    // The tilt is converted from degrees for sin and cos. The next segment starts h along the
    // tilted axis: forward in y by h·sin and up in z by h·cos.
    const float rad = tilt * 3.14159265f / 180.0f;
    at = {at.x, at.y + h * std::sin(rad), at.z + h * std::cos(rad)};
    // The trunk radius shrinks by a tenth per segment: 0.22, 0.198, 0.178 and so on.
    r *= 0.9f;
  }
  // The crown: fronds radiating and drooping.
  const int count = m.level() == 0 ? fronds : std::max(4, fronds - 3);
  // Coarse levels use three fronds fewer, but never fewer than four. palm3's 7 fronds become 4;
  // palm4's 10 become 7.
  for (int k = 0; k < count; ++k) {
    // Fronds are spread evenly round the crown, offset 13° and tipped 20°. Each is a four-corner
    // leaf whose tip ends 1 m below its base.
    m.push(T::translate(at.x, at.y, at.z) * T::rotateZ(360.0f * k / count + 13) * T::rotateX(-20));
    m.panel(v(0, 0, 0), v(0.45f, 1.6f, 0.25f), v(0, 3.6f, -1.0f), v(-0.45f, 1.6f, 0.25f),
            kPalmLeaf);
    m.pop();
  }
  // At level 0, three small nut spheres hang just under the crown, spaced 2.1 radians apart.
  if (m.level() == 0)
    for (int k = 0; k < 3; ++k)
      m.sphere(v(at.x + 0.2f * std::cos(2.1f * k), at.y + 0.2f * std::sin(2.1f * k), at.z - 0.25f),
               v(0.12f, 0.12f, 0.14f), 6, 3, kBark);
  m.pop();
}

void pine(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // The 14 m trunk narrows toward the top. The 0.08 is passed as the cylinder's last value, as the
  // other tree trunks do.
  m.cylinder(v(0, 0, 0), 0.3f, 14.0f, m.sides(8), kBark, 0.08f);
  // Each tier is {radius, base height, cone height}. The tiers get narrower and higher, and each
  // overlaps the one below: the first spans 2..7 m, the last 10.8..14.4 m.
  const float tiers[][3] = {
      {3.6f, 2.0f, 5.0f}, {2.9f, 5.0f, 4.5f}, {2.1f, 8.0f, 4.0f}, {1.3f, 10.8f, 3.6f}};
  for (const auto& t : tiers) m.cone(v(0, 0, t[1]), t[0], t[2], m.sides(10), kDarkLeaf);
}

void bush(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.sphere(v(0, 0, 0.6f), v(0.9f, 0.8f, 0.65f), m.sides(10), m.level() ? 3 : 5, kLeaf);
  m.sphere(v(0.55f, 0.3f, 0.5f), v(0.6f, 0.55f, 0.5f), m.sides(8), m.level() ? 3 : 4, kDarkLeaf);
  if (m.level() == 0) m.sphere(v(-0.5f, -0.25f, 0.45f), v(0.55f, 0.5f, 0.45f), 8, 4, kLeaf);
}

void grass(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // Level 0 uses 9 blades, coarse levels 4. Each is placed by k at radius 0.1..0.25, with height
  // and colour varied by k.
  const int blades = m.level() == 0 ? 9 : 4;
  for (int k = 0; k < blades; ++k) {
    const float a = 40.0f * k;
    const float r = 0.1f + 0.05f * (k % 4);
    m.push(T::translate(r * std::cos(a), r * std::sin(a), 0) * T::rotateZ(a) *
           T::rotateX(static_cast<float>(k % 3) * 8 - 8));
    m.cone(v(0, 0, 0), 0.04f, 0.5f + 0.08f * (k % 3), 4, k % 2 ? kLeaf : kPalmLeaf);
    m.pop();
  }
}

void oak(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // The trunk is 4.5 m. At level 0 two branches reach out to the side blobs.
  m.cylinder(v(0, 0, 0), 0.45f, 4.5f, m.sides(10), kBark, 0.32f);
  if (m.level() == 0) {
    bar(m, v(0.1f, 0, 3.5f), v(1.8f, 0.4f, 5.5f), 0.12f, kBark);
    bar(m, v(-0.1f, 0, 3.8f), v(-1.6f, -0.5f, 5.8f), 0.12f, kBark);
  }
  // Each blob is {x, y, z, radius}. It is drawn as a sphere squashed to 80% in height.
  const float blobs[][4] = {{0, 0, 7.0f, 3.4f},
                            {2.0f, 0.6f, 6.0f, 2.3f},
                            {-1.9f, -0.7f, 6.2f, 2.4f},
                            {0.4f, 2.0f, 6.4f, 2.1f},
                            {-0.3f, -2.0f, 6.6f, 2.2f}};
  // Coarse levels draw only the first, largest blob, centred over the trunk at 7 m with radius
  // 3.4.
  const int count = m.level() == 0 ? 5 : 1;
  for (int k = 0; k < count; ++k)
    m.sphere(v(blobs[k][0], blobs[k][1], blobs[k][2]),
             v(blobs[k][3], blobs[k][3], blobs[k][3] * 0.8f), m.sides(12), m.level() ? 4 : 5,
             k % 2 ? kDarkLeaf : kLeaf);
}

// --- power-ups ----------------------------------------------------------------------
void healthPack(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.25f, -0.18f, 0), v(0.25f, 0.18f, 0.3f), kWhite);
  // The red cross is two thin bars laid 1 cm proud of the box top.
  m.box(v(-0.04f, -0.13f, 0.3f), v(0.04f, 0.13f, 0.31f), kRed);
  m.box(v(-0.13f, -0.04f, 0.3f), v(0.13f, 0.04f, 0.31f), kRed);
}

void ammoPickup(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.25f, -0.15f, 0), v(0.25f, 0.15f, 0.22f), kOlive);
  m.box(v(-0.26f, -0.04f, 0.1f), v(0.26f, 0.04f, 0.16f), kYellow);
  if (m.level() == 0)
    for (int k = 0; k < 5; ++k)
      m.cylinder(v(-0.16f + 0.08f * k, 0, 0.22f), 0.02f, 0.12f, 6, 0xFFC8A040);
}

void armorPickup(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // The vest is one hexahedron, narrower at the shoulders (±0.2) than the hem (±0.25). Two
  // shoulder straps rise above it.
  const Vec3 vest[8] = {{-0.25f, -0.08f, 0},  {0.25f, -0.08f, 0},     {0.25f, 0.08f, 0},
                        {-0.25f, 0.08f, 0},   {-0.2f, -0.07f, 0.55f}, {0.2f, -0.07f, 0.55f},
                        {0.2f, 0.07f, 0.55f}, {-0.2f, 0.07f, 0.55f}};
  m.hexahedron(vest, 0xFF3A4A5C);
  for (float x : {-0.15f, 0.15f})
    m.box(v(x - 0.04f, -0.07f, 0.55f), v(x + 0.04f, 0.07f, 0.68f), 0xFF3A4A5C);
}

void grenadePickup(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.sphere(v(0, 0, 0.16f), v(0.13f, 0.13f, 0.16f), m.sides(10), 5, kOlive);
  m.cylinder(v(0, 0, 0.3f), 0.04f, 0.06f, 6, kMetal);
  m.box(v(0.02f, -0.02f, 0.22f), v(0.06f, 0.02f, 0.36f), kMetal);
}

// --- the 3D view's marker models ----------------------------------------------------
void markerPerson(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  for (float x : {-0.12f, 0.12f}) m.box(v(x - 0.08f, -0.08f, 0), v(x + 0.08f, 0.08f, 0.85f), kBlue);
  m.box(v(-0.22f, -0.12f, 0.85f), v(0.22f, 0.12f, 1.45f), kBlue);
  for (float x : {-0.3f, 0.3f})
    m.box(v(x - 0.06f, -0.06f, 0.8f), v(x + 0.06f, 0.06f, 1.42f), kBlue);
  m.sphere(v(0, 0, 1.6f), v(0.12f, 0.12f, 0.13f), 8, 4, kSkin);
  // A yellow bar sticks out toward +y at chest height, so the marker shows which way the placed
  // person faces.
  m.box(v(-0.05f, 0.12f, 1.1f), v(0.05f, 0.35f, 1.2f), kYellow); // which way it faces
}

void markerWaypoint(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.cylinder(v(0, 0, 0), 0.04f, 1.5f, 6, kWhite);
  m.pyramid(v(-0.3f, -0.3f, 1.8f), v(0.3f, 0.3f, 1.8f), 0.4f, kYellow);
  // The same pyramid with a negative height points down from the same base. Together they form a
  // diamond on top of the pole.
  m.pyramid(v(-0.3f, -0.3f, 1.8f), v(0.3f, 0.3f, 1.8f), -0.4f, kYellow);
}

void markerAreaTrigger(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  // The edges of a 2 m cube.
  const float h = 1.0f, t = 0.04f;
  // Twelve edges of a 2 m cube resting on the ground. For each pair (a, b) in ±1: one edge along x
  // at y = a, one along y at x = a, both at height b + 1 (0 or 2); and one vertical edge at corner
  // (a, b).
  for (float a : {-h, h})
    for (float b : {-h, h}) {
      m.box(v(-h, a - t, b + h - t), v(h, a + t, b + h + t), kOrange);
      m.box(v(a - t, -h, b + h - t), v(a + t, h, b + h + t), kOrange);
      m.box(v(a - t, b - t, 0), v(a + t, b + t, 2 * h), kOrange);
    }
}

void markerForwardArrow(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.box(v(-0.1f, -1.0f, 0.4f), v(0.1f, 0.4f, 0.6f), kRed);
  // The arrowhead is a pyramid turned -90° about x so it points along +y. Its base is at the
  // shaft's front end, y 0.4.
  m.push(T::translate(0, 0.4f, 0.5f) * T::rotateX(-90));
  m.pyramid(v(-0.35f, -0.15f, 0), v(0.35f, 0.15f, 0), 0.7f, kRed);
  m.pop();
}

void markerDownArrow(MeshBuilder& m) {
  m.userPoint("Ground", v(0, 0, 0));
  m.cylinder(v(0, 0, 1.0f), 0.08f, 1.6f, 8, kYellow);
  // The cone is turned 180° about x so it points down from z 1.0 to the ground. The shaft runs
  // from 1.0 up to 2.6 above it.
  m.push(T::translate(0, 0, 1.0f) * T::rotateX(180));
  m.cone(v(0, 0, 0), 0.3f, 1.0f, 10, kYellow);
  m.pop();
}

// --- the recipe table ----------------------------------------------------------------
using Build = std::function<void(MeshBuilder&)>;

// The shared settings for one kind of model. levels is the level count; skinned and flags feed the
// recipe's skinning and vertex flags; controls, lights and occluder copy into the recipe.
struct Kind {
  int levels;
  bool skinned;
  std::uint32_t flags;
  bool controls, lights, occluder;
};
// Vehicles get 3 levels, controls and lights. Buildings get 3 levels, the 0x10 vertex flag and the
// occluder mark. Person models are skinned with 2 levels and extended vertices. Props get 1 level,
// and kTree, also used for small objects and effects, gets 2.
constexpr Kind kVehicle{3, false, 0, true, true, false};
constexpr Kind kBuilding{3, false, 0x10, false, false, true};
constexpr Kind kPerson{2, true, gamedata::kVertexExtended, false, false, false};
constexpr Kind kProp{1, false, 0, false, false, false};
constexpr Kind kTree{2, false, 0, false, false, false};

// Builds a recipe from a kind. A husk (1 destroyed, 2 burnt out) is capped at 2 levels and never
// gets controls or lights. A vehicle husk therefore has 2 levels with neither, while occluder
// stays as the kind sets it.
ModelRecipe recipe(const Kind& k, Build build, std::string info, int husk = 0) {
  ModelRecipe r;
  r.build = std::move(build);
  r.levels = husk ? std::min(k.levels, 2) : k.levels;
  r.skinned = k.skinned;
  r.vertexFlags = k.flags;
  r.husk = husk;
  r.info = std::move(info);
  r.controls = k.controls && !husk;
  r.lights = k.lights && !husk;
  r.occluder = k.occluder;
  return r;
}

// Every person shares the person kind. The tangents option adds the same 0x10 vertex flag
// buildings carry; it is used only by the officer and the test dummy. The outfit is captured by
// value, so the lambda stays valid after this returns.
ModelRecipe personRecipe(const Outfit& o, std::string info, bool tangents = false) {
  Kind k = kPerson;
  if (tangents) k.flags |= 0x10;
  return recipe(
      k, [o](MeshBuilder& m) { person(m, o); }, std::move(info));
}

const std::map<std::string, ModelRecipe, std::less<>>& recipes() {
  // The table is built once, on the first call, by this lambda. It is then shared read-only by
  // every later lookup; std::less<> lets lookups use a string_view without making a std::string.
  static const std::map<std::string, ModelRecipe, std::less<>> table = [] {
    std::map<std::string, ModelRecipe, std::less<>> t;
    // Adds a vehicle and, when `husks`, its "_h" (destroyed, husk 1) and "_hf" (burnt out, husk 2)
    // variants. All three share the same build function; the husk value in the recipe marks the
    // difference.
    auto vehicle = [&](const char* name, Build b, const char* info, bool husks) {
      t[name] = recipe(kVehicle, b, info);
      if (husks) {
        t[std::string(name) + "_h"] = recipe(kVehicle, b, std::string(info) + ", destroyed", 1);
        t[std::string(name) + "_hf"] = recipe(kVehicle, b, std::string(info) + ", burnt out", 2);
      }
    };
    vehicle(
        "hmmwv", [](MeshBuilder& m) { humvee(m, false); }, "light utility vehicle", true);
    vehicle(
        "hmmwv_tow", [](MeshBuilder& m) { humvee(m, true); }, "light utility vehicle with TOW",
        false);
    vehicle(
        "m1a1", [](MeshBuilder& m) { tank(m, 7.9f, 3.66f, 5.3f, false, 0xFFB8A27A); },
        "main battle tank", true);
    vehicle(
        "t72", [](MeshBuilder& m) { tank(m, 6.9f, 3.46f, 5.0f, true, 0xFF55603A); },
        "main battle tank", true);
    vehicle("btr80", btr80, "eight-wheeled armoured carrier", true);
    vehicle("uh60", helicopter, "utility helicopter", true);
    vehicle("zodiac", zodiac, "inflatable boat", true);
    vehicle("fishboat", fishingBoat, "fishing boat", false);
    vehicle(
        "technical", [](MeshBuilder& m) { pickup(m, true); }, "pickup with mounted gun", false);
    vehicle(
        "pickup", [](MeshBuilder& m) { pickup(m, false); }, "pickup truck", true);
    vehicle("sedan", sedan, "saloon car", true);
    vehicle("truck", cargoTruck, "cargo truck", true);
    vehicle("dirtbike", dirtBike, "motorcycle", false);

    // Two uniform colours shared by the ranger outfits, used as shirt or trousers.
    const std::uint32_t woodland = 0xFF4F5A35, ranger = 0xFF6B6A48;
    t["m_ranger1"] = personRecipe({ranger, woodland, kSkin, Headgear::Helmet, kOlive, true, true},
                                  "ranger, rifleman");
    t["m_ranger2"] = personRecipe(
        {ranger, woodland, kSkinDark, Headgear::Helmet, kOlive, true, true}, "ranger, gunner");
    t["m_ranger3"] = personRecipe(
        {woodland, woodland, kSkin, Headgear::Hood, 0xFF5A6238, true, false}, "ranger, sniper");
    t["m_ranger4"] = personRecipe({ranger, woodland, kSkin, Headgear::Helmet, kWhite, false, true},
                                  "ranger, medic");
    t["m_ranger5"] =
        personRecipe({ranger, woodland, kSkinDark, Headgear::Cap, kOlive, false, false},
                     "ranger, officer", true);
    t["m_insurg1"] =
        personRecipe({0xFF6E5A44, 0xFF3C3A36, kSkinDark, Headgear::Wrap, kBlack, true, false},
                     "insurgent, rifle");
    t["m_insurg2"] =
        personRecipe({0xFF4A4F5A, 0xFF5A4A36, kSkinDark, Headgear::Wrap, 0xFF8A2A22, true, false},
                     "insurgent, RPG");
    t["m_insurg3"] =
        personRecipe({0xFF8A7A5A, 0xFF5A4A36, kSkinDark, Headgear::Wrap, 0xFFD8D0B8, true, false},
                     "insurgent, sniper");
    t["m_militia"] = personRecipe(
        {0xFF3C4A2E, 0xFF3C3A36, kSkinDark, Headgear::Cap, kBlack, true, true}, "militia leader");
    t["m_civ1"] = personRecipe(
        {0xFF3A6EA5, 0xFF2E3440, kSkin, Headgear::Hair, 0xFF3A2A1C, false, false}, "civilian");
    t["m_civ2"] = personRecipe(
        {0xFFD8D2C4, 0xFF6A5A44, kSkinDark, Headgear::Hair, kBlack, false, false}, "civilian");
    t["m_civ3"] = personRecipe(
        {0xFF9A3A3A, 0xFF3A3A3A, kSkin, Headgear::Cap, 0xFF2A4A7A, false, false}, "civilian");
    t["m_civ4"] = personRecipe(
        {0xFF5A8A4A, 0xFF4A4A5A, kSkinDark, Headgear::Wrap, kWhite, false, false}, "civilian");
    t["m_hostage"] = personRecipe(
        {kOrange, kOrange, kSkin, Headgear::Hair, 0xFF4A3A2A, false, false}, "hostage");
    t["m_journo"] = personRecipe(
        {0xFF2A4A8A, 0xFF8A7A5A, kSkin, Headgear::Cap, 0xFF2A4A8A, false, true}, "journalist");
    t["m_dummy"] =
        personRecipe({kConcrete, kConcrete, kConcrete, Headgear::Hood, kConcrete, false, false},
                     "test dummy", true);

    // Buildings get at most one husk variant, "_h" with husk 1. There is never a burnt-out "_hf"
    // one.
    auto building = [&](const char* name, Build b, const char* info, bool husk) {
      t[name] = recipe(kBuilding, b, info);
      if (husk)
        t[std::string(name) + "_h"] = recipe(kBuilding, b, std::string(info) + ", destroyed", 1);
    };
    building("house_s", smallHouse, "small house", true);
    building("house_l", largeHouse, "two-storey house", true);
    building("barracks", barracks, "barracks", true);
    building(
        "bunker", [](MeshBuilder& m) { bunker(m, 3.0f, 2.2f); }, "concrete bunker", false);
    building("radiotower", radioTower, "radio mast", true);
    building("warehouse", warehouse, "warehouse", false);
    building("hangar", hangar, "hangar", false);
    building("gasstation", gasStation, "filling station", true);
    building("watchtower", watchtower, "watchtower", false);
    building("villa", villa, "villa", false);

    // Fences, sandbags, drums, crates, tents, flags, caches and effects use the two-level kTree
    // kind, though they are not trees.
    t["fence"] = recipe(kTree, fence, "wooden fence, 10 m");
    t["sandbags"] = recipe(kTree, sandbags, "sandbag wall");
    t["barrels"] = recipe(kTree, barrels, "oil drums");
    t["crates"] = recipe(kTree, crates, "stacked crates");
    t["rubble"] = recipe(kProp, rubble, "rubble");
    // The street lamp needs its own kind: two levels like kTree, but with lights set.
    t["streetlamp"] = recipe({2, false, 0, false, true, false}, streetLamp, "street lamp");
    t["tent"] = recipe(
        kTree, [](MeshBuilder& m) { tent(m, std::nullopt); }, "ridge tent");
    t["tent_blue"] = recipe(
        kTree, [](MeshBuilder& m) { tent(m, kBlue); }, "ridge tent, blue team");
    t["tent_red"] = recipe(
        kTree, [](MeshBuilder& m) { tent(m, kRed); }, "ridge tent, red team");
    t["signpost"] = recipe(kProp, signpost, "signpost");
    t["ammobox"] = recipe(kProp, ammoBox, "ammunition box");
    t["radio"] = recipe(kProp, fieldRadio, "field radio");
    t["laptop"] = recipe(kProp, laptop, "laptop");
    t["democharge"] = recipe(kProp, demoCharge, "demolition charge");
    t["door"] = recipe(kProp, door, "door");
    t["lfp_pole"] = recipe(kProp, lfpPole, "landing point pole");
    // The landing point bunker uses the building kind, so it counts as an occluder and gets 3
    // levels, but it has no husk variant.
    t["lfp_bunker"] = recipe(
        kBuilding, [](MeshBuilder& m) { bunker(m, 2.0f, 1.8f); }, "landing point bunker");
    t["vehpad"] = recipe(kProp, vehiclePad, "vehicle pad");
    t["flag_blue"] = recipe(
        kTree, [](MeshBuilder& m) { flag(m, kBlue); }, "flag, blue team");
    t["flag_red"] = recipe(
        kTree, [](MeshBuilder& m) { flag(m, kRed); }, "flag, red team");
    t["cache_blue"] = recipe(
        kTree, [](MeshBuilder& m) { cache(m, kBlue); }, "weapons cache, blue team");
    t["cache_red"] = recipe(
        kTree, [](MeshBuilder& m) { cache(m, kRed); }, "weapons cache, red team");
    // The box car uses the vehicle kind, so it gets controls and lights, but it is added without
    // husks.
    t["traincar"] = recipe(kVehicle, trainCar, "box car");

    t["fx_fire"] = recipe(kTree, fire, "fire");
    t["fx_smoke"] = recipe(kTree, smoke, "smoke column");
    t["fx_explode"] = recipe(kTree, explosion, "explosion");
    t["fx_dust"] = recipe(kTree, dust, "dust cloud");

    t["palm1"] = recipe(
        kTree, [](MeshBuilder& m) { palm(m, 9.0f, 14.0f, 8, 0); }, "palm tree");
    t["palm2"] = recipe(
        kTree, [](MeshBuilder& m) { palm(m, 11.5f, 8.0f, 9, 70); }, "palm tree");
    t["palm3"] = recipe(
        kTree, [](MeshBuilder& m) { palm(m, 7.5f, 22.0f, 7, 160); }, "palm tree");
    t["palm4"] = recipe(
        kTree, [](MeshBuilder& m) { palm(m, 12.5f, 4.0f, 10, 250); }, "palm tree");
    t["pine"] = recipe(kTree, pine, "pine tree");
    t["bush"] = recipe(kTree, bush, "bush");
    t["grass"] = recipe(kTree, grass, "tall grass");
    t["oak"] = recipe(kTree, oak, "oak tree");

    t["pu_health"] = recipe(kProp, healthPack, "health pack");
    t["pu_ammo"] = recipe(kProp, ammoPickup, "ammunition");
    t["pu_armor"] = recipe(kProp, armorPickup, "body armour");
    t["pu_grenade"] = recipe(kProp, grenadePickup, "grenade");

    t["person"] = recipe(kProp, markerPerson, "marker: person");
    t["waypoint"] = recipe(kProp, markerWaypoint, "marker: waypoint");
    t["atrigger"] = recipe(kProp, markerAreaTrigger, "marker: area trigger");
    t["pointer1"] = recipe(kProp, markerForwardArrow, "marker: pointer");
    t["pointer2"] = recipe(kProp, markerDownArrow, "marker: pointer");
    return t;
  }();
  return table;
}

// A model for a graphic nobody wrote a recipe for: a stand-in by item type.
ModelRecipe standIn(std::string_view type, int husk) {
  // Maps an item type from the catalog to a recipe used when no recipe matches a graphic's name.
  // Types are matched exactly as written in the catalog, with no case folding.
  static const std::map<std::string, std::string, std::less<>> kByType = {
      {"vehicle", "truck"},     {"building", "house_s"}, {"person", "m_civ1"},
      {"decoration", "crates"}, {"object", "ammobox"},   {"effect", "fx_fire"},
      {"foliage", "bush"},      {"powerup", "pu_ammo"},  {"marker", "pointer2"}};
  auto it = kByType.find(type);
  // Any type not in the map, including the empty type, falls back to the down-arrow marker
  // "pointer2".
  ModelRecipe r = recipes().at(it == kByType.end() ? "pointer2" : it->second);
  // A husk name only changes non-skinned fallbacks. A person husk keeps the plain "m_civ1" recipe
  // with husk 0. Anything else is marked with the husk value and capped at 2 levels, as recipe()
  // does.
  if (husk && !r.skinned) {
    r.husk = husk;
    r.levels = std::min(r.levels, 2);
  }
  return r;
}

// The models the catalog source names: graphic, husk and husk final, with the
// item type of the record that names them first.
std::vector<std::pair<std::string, std::string>> catalogModels(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::set<std::string> seen;
  std::string type;
  std::size_t pos = 0;
  // The text is walked one line at a time. A final line with no newline still counts, because
  // `end` falls back to the text's size.
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // CRLF files are handled by dropping the trailing CR before tokenising.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const gamedata::LineTokens t = gamedata::tokenizeLine(line);
    if (t.empty()) continue;
    // Keys compare case-insensitively: "Graphic", "GRAPHIC" and "graphic" all match.
    std::string key(t[0]);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // "begin" starts a new record and forgets the previous type. A graphic named before the
    // record's type line is paired with the empty type.
    if (key == "begin") type.clear();
    if (key == "type") type = std::string(t[1]);
    // Only graphic, husk and huskfinal lines with a non-empty value name a model. All three go
    // into the same list.
    if ((key == "graphic" || key == "husk" || key == "huskfinal") && !t[1].empty()) {
      std::string name(t[1]);
      // The extension and anything after the first dot is cut, then the name is lowercased.
      // "M1A1_H.3DI" becomes "m1a1_h".
      name = name.substr(0, name.find('.'));
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      // Each name is kept once, in first-seen order. It carries the type of the first record that
      // named it; later records naming it again change nothing.
      if (seen.insert(name).second) out.emplace_back(name, type);
    }
  }
  return out;
}

bool addModel(std::vector<gamedata::PffInput>& archive, const std::string& name,
              const ModelRecipe& r, bool scramble, std::string* error, bool thumbnail = false) {
  std::string why;
  // A failed build reports the builder's reason prefixed with the model name and adds nothing to
  // the archive.
  auto model = buildModel(name, r, &why);
  if (!model) {
    if (error) *error = "model " + name + ": " + why;
    return false;
  }
  // The picture the editor shows of a catalog graphic: its model from above.
  if (thumbnail) {
    // With `thumbnail`, a 160 × 120 picture rendered from the built model is stored as
    // "<name>.pcx" ahead of the model itself. The picture is never scrambled.
    const gamedata::PixelBlock picture = renderThumbnail(*model, 160, 120);
    archive.push_back({name + ".pcx",
                       gamedata::encodePcx24(picture.pixels, picture.width, picture.height), false});
  }
  // If writing the file fails after a thumbnail was pushed, the thumbnail stays in the archive and
  // the function returns false.
  auto bytes = gamedata::writeModelFile(*model, &why);
  if (!bytes) {
    if (error) *error = "model " + name + ": " + why;
    return false;
  }
  // The model file is "<name>.3di", with the caller's scramble choice stored on the entry.
  archive.push_back({name + ".3di", std::move(*bytes), scramble});
  return true;
}

bool addSampleEffects(SampleGame& game, std::string* error) {
  const auto dir = game.sourceDir / "sample" / "effects";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // Only files ending ".ptl" are taken. The error_code overloads let a missing or unreadable
  // folder end the loop with ec set instead of throwing.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".ptl") files.push_back(it->path());
  if (ec) {
    if (error) *error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
  // Sorting by path fixes the order. Which file lands at an odd index, and so is scrambled, is
  // then the same on every run and platform.
  std::sort(files.begin(), files.end());
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto bytes = platform::readWholeFile(files[i].string());
    if (!bytes) {
      if (error) *error = "cannot read " + files[i].string();
      return false;
    }
    std::string text;
    // Line endings are made CRLF. Existing CRs are dropped and a CR is put before each LF, so
    // "a\r\nb\n" and "a\nb\n" both become "a\r\nb\r\n". A lone CR with no LF is removed.
    for (std::uint8_t c : *bytes) {
      if (c == '\r') continue;
      if (c == '\n') text += '\r';
      text += static_cast<char>(c);
    }
    // Every other file scrambled with the game's key, as the game ships some.
    std::vector<std::uint8_t> stored =
        i % 2 ? gamedata::scrambleDefinitionFile(text, gamedata::kGameDefinitionKey)
              : std::vector<std::uint8_t>(text.begin(), text.end());
    // Files at odd positions (the 2nd, 4th, …) are stored scrambled with the game's definition
    // key; the rest are stored as plain bytes.
    game.resource.push_back({files[i].filename().string(), std::move(stored), false});
  }
  return true;
}

} // namespace

bool addSampleModels(SampleGame& game, std::string* error) {
  // The catalog source is read as raw bytes and viewed as text without a copy.
  const auto source = game.sourceDir / "sample" / "items.def.txt";
  auto bytes = platform::readWholeFile(source.string());
  if (!bytes) {
    if (error) *error = "cannot read " + source.string();
    return false;
  }
  const auto names =
      catalogModels(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  // `written` records the models already put into game.resource, so the marker loop below does not
  // add them again to game.kav.
  std::set<std::string> written;
  int index = 0;
  for (const auto& [name, type] : names) {
    auto it = recipes().find(name);
    int husk = 0;
    // A "_hf" suffix means husk 2, "_h" husk 1, else 0. The length checks require something before
    // the suffix, so a bare "_hf" or "_h" counts as husk 0.
    if (name.size() > 3 && name.ends_with("_hf"))
      husk = 2;
    else if (name.size() > 2 && name.ends_with("_h"))
      husk = 1;
    // A named recipe wins; otherwise the type-based fallback is used. Occluders (buildings) at an
    // even position in the catalog list are scrambled. Every non-husk name also gets a thumbnail.
    // A failed model stops the whole run at once.
    const ModelRecipe r = it != recipes().end() ? it->second : standIn(type, husk);
    // Buildings go in with the archive's entry scrambling, like some of the game's.
    if (!addModel(game.resource, name, r, r.occluder && index % 2 == 0, error, husk == 0))
      return false;
    written.insert(name);
    ++index;
  }
  // Each marker not already written from the catalog goes into game.kav, unscrambled and without a
  // thumbnail. recipes().at throws std::out_of_range if a marker name has no recipe.
  for (const char* marker : kMarkerModels) {
    if (written.count(marker)) continue;
    if (!addModel(game.kav, marker, recipes().at(marker), false, error)) return false;
  }
  // The particle-effect files are added last; their result is this function's result.
  return addSampleEffects(game, error);
}

} // namespace kav::tools
