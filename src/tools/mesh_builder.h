#pragma once
// Low-poly meshes from simple solids (boxes, cylinders, cones, spheres, roofs),
// turned into 3DI models: the sample game's models are built with it.
//
// Shapes are given in metres in the map's frame (x right, y forward, z up),
// under a stack of transforms. Every shape becomes one primitive group of one
// colour: boxes, caps and roofs are triangle lists, the sides of cylinders and
// cones and whole spheres are triangle strips (spheres join their bands with
// degenerate windows). Triangles wind counter-clockwise seen from outside.
// Groups are gathered into parts (sub-objects); a translucent colour (alpha
// below 255) puts its group into the part's second range.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/model.h"

namespace kav::tools {

using gamedata::Vec3;

// An affine transform (3 × 4, column vectors).
struct Transform {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  static Transform translate(float x, float y, float z);
  static Transform rotateX(float degrees);
  static Transform rotateY(float degrees);
  static Transform rotateZ(float degrees);
  static Transform scale(float x, float y, float z);
  Transform operator*(const Transform& o) const;
  Vec3 point(Vec3 p) const;
  Vec3 direction(Vec3 d) const;
};

// Colours are 0xAARRGGBB.
inline constexpr std::uint32_t kOpaque = 0xFF000000u;

class MeshBuilder {
 public:
  // `level` 0 is the finest; recipes leave out detail at higher levels.
  // `husk` 1 and 2 build the destroyed and the burnt-out forms.
  MeshBuilder(int level, int husk) : m_level(level), m_husk(husk) { part(); }

  int level() const { return m_level; }
  int husk() const { return m_husk; }
  // Sides of round shapes at this level (at least 4).
  int sides(int finest) const;

  // Starts a new part; following shapes belong to it.
  void part();
  void push(const Transform& t);
  void pop();
  // The bone of the following vertices (skinned models).
  void bone(int index) { m_bone = index; }

  void box(Vec3 min, Vec3 max, std::uint32_t colour);
  // Six faces between eight corners: bottom (z-) x-y-, x+y-, x+y+, x-y+, then the top.
  void hexahedron(const Vec3 (&corners)[8], std::uint32_t colour);
  // A box whose top face is narrower by `inset` at the front (+y) and back (-y).
  void wedge(Vec3 min, Vec3 max, float frontInset, float backInset, std::uint32_t colour);
  // A cylinder (or a frustum up to radius `topRadius`; 0 gives a cone) standing
  // on `base` along +z; `sweep` below 360 leaves an open arc.
  void cylinder(Vec3 base, float radius, float height, int sides, std::uint32_t colour,
                float topRadius = -1, float sweep = 360, bool caps = true);
  void cone(Vec3 base, float radius, float height, int sides, std::uint32_t colour) {
    cylinder(base, radius, height, sides, colour, 0);
  }
  // An ellipsoid as one strip.
  void sphere(Vec3 centre, Vec3 radii, int slices, int stacks, std::uint32_t colour);
  // A gable roof over the rectangle min..max (at min.z), ridge along y at
  // min.z + height, overhanging by `overhang`.
  void gableRoof(Vec3 min, Vec3 max, float height, float overhang, std::uint32_t colour);
  // A four-sided pyramid over the rectangle, apex at min.z + height.
  void pyramid(Vec3 min, Vec3 max, float height, std::uint32_t colour);
  // A thin two-sided quad (flags, blades, signs): corners in order.
  void panel(Vec3 a, Vec3 b, Vec3 c, Vec3 d, std::uint32_t colour);

  // Level 0 only: named points, collision boxes and CXLT points, in the
  // current frame.
  void userPoint(const std::string& name, Vec3 p);
  void collisionBox(Vec3 min, Vec3 max);
  void cxlt(Vec3 p);
  // Marks the colour as the team colour (drawn through an indirect material
  // reference).
  void setTeamColour(std::uint32_t colour) { m_teamColour = colour; }
  // The current part spins (main and tail rotors) or waves (flags): an
  // animation record for it.
  void animate(std::uint32_t kind, float rate);

  struct Vertex {
    Vec3 p, n;
    float u = 0, v = 0;
    std::uint32_t colour = 0;
    std::uint8_t bone = 0;
  };
  struct Group {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    bool strip = false;
    std::uint32_t colour = 0;
  };
  struct Part {
    std::vector<Group> groups;
    std::optional<std::pair<std::uint32_t, float>> animation;
  };
  struct NamedPoint {
    std::string name;
    Vec3 p;
  };

  const std::vector<Part>& parts() const { return m_parts; }
  const std::vector<NamedPoint>& userPoints() const { return m_points; }
  const std::vector<std::pair<Vec3, Vec3>>& collisionBoxes() const { return m_collision; }
  const std::vector<Vec3>& cxltPoints() const { return m_cxlt; }
  std::optional<std::uint32_t> teamColour() const { return m_teamColour; }

 private:
  Transform current() const { return m_stack.empty() ? Transform{} : m_stack.back(); }
  std::uint32_t shade(std::uint32_t colour) const;
  Group& group(std::uint32_t colour, bool strip);
  std::uint16_t vertex(Group& g, Vec3 p, Vec3 n, float u, float v);
  void triangle(Group& g, Vec3 a, Vec3 b, Vec3 c);
  void quad(Group& g, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside);

  int m_level;
  int m_husk;
  int m_bone = 0;
  std::vector<Transform> m_stack;
  std::vector<Part> m_parts;
  std::vector<NamedPoint> m_points;
  std::vector<std::pair<Vec3, Vec3>> m_collision;
  std::vector<Vec3> m_cxlt;
  std::optional<std::uint32_t> m_teamColour;
};

// What a model is made of: its recipe and how it is stored.
struct ModelRecipe {
  std::function<void(MeshBuilder&)> build;
  int levels = 1;                // 1..3 levels of detail
  bool skinned = false;          // people
  std::uint32_t vertexFlags = 0; // kVertexExtended / kVertexTangents
  int husk = 0;                  // 0 intact, 1 destroyed, 2 burnt out
  std::string info;              // the INFO text
  bool controls = false;         // CTRL and MTRX chunks (vehicles with moving parts)
  bool lights = false;           // LGHT chunk
  bool occluder = false;         // OCCL chunk (buildings)
};

// Builds the model `name` (its GHDR name is the name cut to 15 characters).
// Nothing when a level cannot be held (more than 65,535 vertices in a group).
std::optional<gamedata::Model> buildModel(const std::string& name, const ModelRecipe& recipe,
                                          std::string* error = nullptr);

} // namespace kav::tools
