#pragma once
// The terrain: its definition file (`.trn`), its maps and the ground-height
// query. A mission is made for one terrain; loading it reads the definition,
// fills the maps (colour map, height grid, first-order map, detail map and
// detail colour) and from then on answers the ground height at any world
// position.
//
// World units: x and y are 16.16 fixed point, 65536 being one metre and one map
// cell. The 1024 × 1024 map grid has its columns along x and its rows along the
// negated y. The world is a 16 × 16 grid of 512-metre sectors; the sector table
// says which quarter of the map grid each sector shows (0: no ground).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/image.h"

namespace kav::gamedata {

inline constexpr int kMapSize = 1024;
inline constexpr std::size_t kMapCells = static_cast<std::size_t>(kMapSize) * kMapSize;
inline constexpr int kSectorGrid = 16;
inline constexpr int kSectorShift = 25; // a sector is 2^25 units (512 m) on a side
inline constexpr int kMaxGroundTypes = 100;
inline constexpr std::int32_t kDefaultHeightScale = 128;
inline constexpr std::uint32_t kFirstOrderEdge = 0x404040;

// Field sizes of the definition record (characters, without the terminator).
inline constexpr std::size_t kTerrainNameLength = 79;
inline constexpr std::size_t kTerrainCreatorLength = 35;
inline constexpr std::size_t kMapFileLength = 15;
inline constexpr std::size_t kPolyFileLength = 255;

enum GroundMaterial : std::uint8_t {
  kMaterialOther = 0,
  kMaterialDirt = 1,
  kMaterialGrass = 2,
  kMaterialSnow = 3,
  kMaterialCement = 4,
  kMaterialSand = 5,
  kMaterialPackedDirt = 6,
};

struct GroundType {
  std::uint8_t red = 0, green = 0, blue = 0, material = 0;
  bool operator==(const GroundType&) const = default;
};

enum Camouflage : std::int32_t { kCamoBrown = 0, kCamoGreen = 1, kCamoWhite = 2 };

using SectorTable = std::array<std::array<std::int32_t, kSectorGrid>, kSectorGrid>; // [row][col]

// One terrain definition with the defaults a file starts from. Texts are cut
// to their fields' lengths.
struct TerrainDefinition {
  std::array<GroundType, kMaxGroundTypes> groundTypes{};
  int groundTypeCount = 0;
  std::string name;    // "terrain_name"
  std::string creator; // "terrain_creator"
  std::string colorMap, elevMap, detailMap, detailColor, detailElev, detailShade, charData, skyMap,
      skyPalette, waterMap, waterPalette, moonSunObject, starField;
  std::int32_t camouflage = kCamoBrown;
  std::int32_t skyHeight = 1236;
  std::int32_t sunSlope = 60;
  std::int32_t waterHeight = 0;      // the value as written × 32768
  std::int32_t waterHeightValue = 0; // the value as written (half metres)
  std::int32_t waterOpacity = 0;     // 16.16
  std::array<std::int32_t, 3> filter{};
  std::int32_t saturation = 0;
  std::int32_t gamma = 0;
  std::int32_t horizon = 65536; // 16.16
  std::array<std::int32_t, 3> turbidity{23, 8, 4};
  std::int32_t scaleBits = 0;
  std::int32_t fogColor =
      static_cast<std::int32_t>(0xc0c0c0c0u); // red × 65536 + green × 256 + blue
  std::int32_t fogLevel = 0;
  std::string depthData, tileStrip, tileInfo; // "polytrn_polydata", "_tilestrip", "_tileinfo"
  std::int32_t heightScale = kDefaultHeightScale;
  std::int32_t wrapX = 0, wrapY = 0;
  std::int32_t sectorMaskX = -16, sectorMaskY = -16; // 0 for a wrapping axis
  SectorTable sectors{};
  std::int32_t originX = 0, originY = 0; // world sector shown by table column 0 / row 0
  std::int32_t sectorCount = 0;          // columns given per sector row, 0..16
  std::int32_t sectorRows = 0;           // sector rows given, 0..16
};

// Return codes of readTerrainDefinition.
inline constexpr int kTerrainDefinitionOk = 0;
inline constexpr int kTerrainDefinitionMissing = 1;

// Reads `name` (the extension forced to "trn") as a plain text definition
// file; 1 when it is missing or cannot be read.
int readTerrainDefinition(std::string_view name, TerrainDefinition& out);
// The same over a definition's text.
void parseTerrainDefinition(std::string_view text, TerrainDefinition& out);
// Completes the sector table to 16 × 16 after a file (only when a sector count
// is given) and sets the sector masks.
void completeSectorTable(TerrainDefinition& definition);

// The part of a terrain the height query reads.
struct SectorLayout {
  std::int32_t heightScale = kDefaultHeightScale;
  std::int32_t maskX = -16, maskY = -16;
  std::int32_t originX = 0, originY = 0;
  std::int32_t sectorCount = 0, sectorRows = 0;
  SectorTable sectors{};
};

// The loaded terrain: the maps of the mission's terrain, shared by both pages.
class Terrain {
 public:
  Terrain();
  Terrain(const Terrain&) = delete;
  Terrain& operator=(const Terrain&) = delete;

  // Clears every map, the names and the layout (all ground gone: height 0).
  void clear();

  // The ground height under (x, y) in 16.16 metres: integer arithmetic, no
  // allocation. 0 where the sector table shows no ground.
  std::int32_t groundHeight(std::int32_t x, std::int32_t y) const;

  // --- the maps (row 0 is the northern edge) ---
  std::vector<std::uint32_t> colorMap;   // 0xAARRGGBB; black when the colour map is missing
  std::vector<std::int32_t> heights;     // twice the stored depth values
  std::vector<std::uint32_t> firstOrder; // kFirstOrderEdge where a neighbour differs, else 0
  std::vector<std::uint8_t> detailMap;   // palette indexes
  std::array<std::uint8_t, 768> detailPalette{};   // 256 × red, green, blue
  Image detailColor;                               // as read
  std::vector<std::uint32_t> detailColorModulated; // colours scaled by their alpha
  bool mapsComplete = false;   // the detail colour is a TGA and the detail map a PCX
  std::int32_t waterLevel = 0; // half metres; the surface is at waterLevel × 32768

  SectorLayout layout;
  std::string depthDataName, tileStripName, tileInfoName;

  // The definition last read by loadTerrain and the terrain name it was given.
  TerrainDefinition definition;
  std::string terrainName;

  std::int32_t heightAt(int row, int column) const {
    return heights[static_cast<std::size_t>(row & (kMapSize - 1)) * kMapSize +
                   static_cast<std::size_t>(column & (kMapSize - 1))];
  }
};

// Loads the terrain `terrainName` (a definition name without extension; empty:
// no terrain, the maps stay cleared) into `terrain`. True on success. A missing
// definition fails silently; a missing or obsolete height file is reported to
// the user (Platform message box) and fails. Missing maps leave their arrays
// cleared. `progress` is told (step, kTerrainLoadSteps) before each step and
// (kTerrainLoadSteps, kTerrainLoadSteps) once the terrain is complete.
inline constexpr int kTerrainLoadSteps = 5;
using TerrainProgressFn = std::function<void(int step, int steps)>;
bool loadTerrain(Terrain& terrain, std::string_view terrainName,
                 const TerrainProgressFn& progress = {});

// The first-order map of a height grid: kFirstOrderEdge where a cell differs
// from one of its four neighbours (indexes wrapping at the edges), else 0.
void computeFirstOrder(const std::vector<std::int32_t>& heights, std::vector<std::uint32_t>& out);

// The detail colour scaled by its alpha: each of red, green and blue becomes
// channel × alpha / 512 (saturating at 255), and the alpha byte 127 XOR
// alpha × alpha / 512.
std::uint32_t modulateByAlpha(std::uint32_t colour);

// The ground height of a layout over a height grid (what Terrain::groundHeight
// computes, usable over any grid of kMapCells heights).
std::int32_t groundHeight(const SectorLayout& layout, const std::int32_t* grid, std::int32_t x,
                          std::int32_t y);

} // namespace kav::gamedata
