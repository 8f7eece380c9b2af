/*
 * Reads terrain definition (.trn) files into a TerrainDefinition and loads the maps they name into
 * a Terrain. applyLine matches each definition line by keyword, then completeSectorTable fills the
 * sector table out to the full grid. loadTerrain clears the terrain, reads the definition, copies
 * the sector layout, loads the colour map, decodes the height grid, loads the detail maps and
 * derives the first-order map, reporting progress between steps. A failed definition or height
 * grid leaves the terrain cleared. groundHeight interpolates a height at a world position from the
 * layout and the height grid.
 */
#include "gamedata/terrain.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gamedata/cpt.h"
#include "gamedata/def_reader.h"
#include "gamedata/file_manager.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kav::gamedata {
namespace {

// Like the C library's atoi (leading blanks, a sign, digits up to the first
// non-digit; a non-number is 0), without its undefined overflow: values beyond
// 32 bits are clamped.
std::int32_t toInt(std::string_view s) {
  // strtoll needs a NUL-terminated string, hence the copy. Example: '  -7x' gives -7, and
  // '99999999999' gives INT32_MAX.
  std::string text(s);
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A non-finite result, such as the one from 'inf', becomes 0, so callers never convert infinity or
// NaN.
double toReal(std::string_view s) {
  std::string text(s);
  const double v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// A real as 16.16 fixed point, clamped to what 32 bits hold.
std::int32_t toFixed(std::string_view s) {
  // Example: '1.5' gives 98304 and '-0.25' gives -16384; truncation is toward zero.
  const double v = std::trunc(toReal(s) * 65536.0);
  return static_cast<std::int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
}

// Keeps the low 32 bits as two's complement: 2^31 becomes INT32_MIN and 2^32 becomes 0.
std::int32_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

std::string cut(std::string_view s, std::size_t length) {
  return std::string(s.substr(0, length));
}

// A map file name: the default extension is added when the name has no dot.
std::string mapFile(std::string_view s, std::string_view ext) {
  std::string name(s);
  // The extension is added only when the name has no dot anywhere, and an empty extension adds
  // nothing. Example: 'hills' with 'tga' gives 'hills.tga', which is then cut to kMapFileLength.
  if (!ext.empty() && name.find('.') == std::string::npos) name += "." + std::string(ext);
  return cut(name, kMapFileLength);
}

bool keyIs(std::string_view key, std::string_view name) {
  return platform::equalsNoCase(key, name);
}

std::uint8_t materialOf(std::string_view word) {
  struct Entry {
    const char* word;
    std::uint8_t material;
  };
  static constexpr Entry kMaterials[] = {
      {"dirt", kMaterialDirt},     {"grass", kMaterialGrass}, {"snow", kMaterialSnow},
      {"cement", kMaterialCement}, {"sand", kMaterialSand},   {"packed_dirt", kMaterialPackedDirt}};
  // Words are matched without case; any word not in the table gives kMaterialOther.
  for (const Entry& e : kMaterials)
    if (keyIs(word, e.word)) return e.material;
  return kMaterialOther;
}

// Applies one tokenised line: t[0] is the keyword, matched without case, and the first table entry
// or branch that matches handles it. A keyword nothing matches changes nothing.
void applyLine(const LineTokens& t, TerrainDefinition& d) {
  const std::string_view key = t[0];
  auto is = [&](std::string_view name) { return keyIs(key, name); };

  // Integer fields.
  struct IntField {
    const char* key;
    std::int32_t TerrainDefinition::*field;
  };
  static constexpr IntField kInts[] = {
      {"saturation", &TerrainDefinition::saturation},
      {"gamma", &TerrainDefinition::gamma},
      {"sun_slope", &TerrainDefinition::sunSlope},
      {"sky_height", &TerrainDefinition::skyHeight},
      {"fog_level", &TerrainDefinition::fogLevel},
      {"scale_bits", &TerrainDefinition::scaleBits},
      {"polytrn_wrapx", &TerrainDefinition::wrapX},
      {"polytrn_wrapy", &TerrainDefinition::wrapY},
      {"polytrn_scale", &TerrainDefinition::heightScale},
  };
  for (const IntField& f : kInts)
    if (is(f.key)) {
      d.*(f.field) = toInt(t[1]);
      return;
    }

  // Map file names with their default extensions.
  struct FileField {
    const char* key;
    std::string TerrainDefinition::*field;
    const char* ext;
  };
  static constexpr FileField kFiles[] = {
      {"color_map", &TerrainDefinition::colorMap, "tga"},
      {"detail_color", &TerrainDefinition::detailColor, "tga"},
      {"elev_map", &TerrainDefinition::elevMap, "pcx"},
      {"detail_map", &TerrainDefinition::detailMap, "pcx"},
      {"detail_elev", &TerrainDefinition::detailElev, "pcx"},
      {"detail_shade", &TerrainDefinition::detailShade, "pcx"},
      {"sky_map", &TerrainDefinition::skyMap, "pcx"},
      {"sky_palette", &TerrainDefinition::skyPalette, "pcx"},
      {"water_map", &TerrainDefinition::waterMap, "pcx"},
      {"water_palette", &TerrainDefinition::waterPalette, "pcx"},
      {"char_data", &TerrainDefinition::charData, "txt"},
      {"moon_sun_object", &TerrainDefinition::moonSunObject, "3do"},
      {"star_field", &TerrainDefinition::starField, "sky"},
      {"polytrn_colormap", &TerrainDefinition::colorMap, ""},
      {"polytrn_detailmap", &TerrainDefinition::detailMap, ""},
      {"polytrn_depthmap", &TerrainDefinition::elevMap, ""},
  };
  // The polytrn_ map keys write the same fields as color_map, detail_map and elev_map but add no
  // extension, so whichever of the two lines comes later in the file wins.
  for (const FileField& f : kFiles)
    if (is(f.key)) {
      d.*(f.field) = mapFile(t[1], f.ext);
      return;
    }

  if (is("terrain_name")) {
    d.name = cut(t[1], kTerrainNameLength);
  } else if (is("terrain_creator")) {
    d.creator = cut(t[1], kTerrainCreatorLength);
  } else if (is("water_height")) {
    d.waterHeightValue = toInt(t[1]);
    // Keeps the line's value, plus a copy multiplied by 32768 and wrapped to 32 bits: water_height
    // 2 gives 65536.
    d.waterHeight = wrap32(std::int64_t{d.waterHeightValue} * 32768);
  } else if (is("water_opacity")) {
    d.waterOpacity = toFixed(t[1]);
  } else if (is("horizon")) {
    d.horizon = toFixed(t[1]);
  } else if (is("camouflage")) {
    // Any other colour word leaves the previous camouflage in place.
    if (keyIs(t[1], "green"))
      d.camouflage = kCamoGreen;
    else if (keyIs(t[1], "brown"))
      d.camouflage = kCamoBrown;
    else if (keyIs(t[1], "white"))
      d.camouflage = kCamoWhite;
  } else if (is("filter")) {
    for (int i = 0; i < 3; ++i) d.filter[static_cast<std::size_t>(i)] = toInt(t[i + 1]);
  } else if (is("fog_color")) {
    // Packs the three values as red × 65536 + green × 256 + blue: 10 20 30 gives 660510.
    d.fogColor =
        wrap32(std::int64_t{toInt(t[1])} * 65536 + std::int64_t{toInt(t[2])} * 256 + toInt(t[3]));
  } else if (is("turbidity")) {
    // Only the first turbidity value is read as a real and truncated, so '2.9' gives 2; the other
    // two are read as integers.
    const double first = std::trunc(toReal(t[1]));
    d.turbidity[0] =
        static_cast<std::int32_t>(std::clamp(first, double{INT32_MIN}, double{INT32_MAX}));
    d.turbidity[1] = toInt(t[2]);
    d.turbidity[2] = toInt(t[3]);
  } else if (is("type")) {
    // A ground type needs exactly the keyword and four values. Types beyond kMaxGroundTypes are
    // dropped.
    if (t.count != 5 || d.groundTypeCount >= kMaxGroundTypes) return;
    GroundType& g = d.groundTypes[static_cast<std::size_t>(d.groundTypeCount++)];
    g.red = static_cast<std::uint8_t>(toInt(t[1]));
    g.green = static_cast<std::uint8_t>(toInt(t[2]));
    g.blue = static_cast<std::uint8_t>(toInt(t[3]));
    g.material = materialOf(t[4]);
  } else if (is("polytrn_polydata")) {
    d.depthData = cut(t[1], kPolyFileLength);
  } else if (is("polytrn_tilestrip")) {
    d.tileStrip = cut(t[1], kPolyFileLength);
  } else if (is("polytrn_tileinfo")) {
    d.tileInfo = cut(t[1], kPolyFileLength);
  } else if (is("polytrn_sectorcount")) {
    // Clamped to 0..kSectorGrid so a polytrn_sectors row never writes past the row array.
    d.sectorCount = std::clamp(toInt(t[1]), 0, kSectorGrid);
  } else if (is("polytrn_sectors")) {
    if (d.sectorRows >= kSectorGrid) return;
    // Each polytrn_sectors line fills the next row with as many columns as sectorCount holds at
    // that moment, so the count line must come first. Rows beyond kSectorGrid are ignored.
    auto& row = d.sectors[static_cast<std::size_t>(d.sectorRows++)];
    for (int c = 0; c < d.sectorCount; ++c) row[static_cast<std::size_t>(c)] = toInt(t[c + 1]);
  } else if (is("polytrn_origin")) {
    d.originX = toInt(t[1]);
    d.originY = toInt(t[2]);
  }
}

// Copies only the overlapping part, row by row: the source advances by the image's width, the
// destination by kMapSize.
void fillFrom(std::vector<std::uint32_t>& map, const Image& image) {
  // Maps of another size are cut to (or left black beyond) the 1024 × 1024 grid.
  const int w = std::min<int>(image.width, kMapSize);
  const int h = std::min<int>(image.height, kMapSize);
  for (int y = 0; y < h; ++y)
    std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * image.width, w,
                map.data() + static_cast<std::size_t>(y) * kMapSize);
}

std::string_view extensionOf(std::string_view name) {
  const std::string_view file = platform::fileNamePart(name);
  const std::size_t dot = file.rfind('.');
  // The extension keeps its dot ('.tga') and is empty when the file-name part has none, so a dot
  // in a directory name does not count.
  return dot == std::string_view::npos ? std::string_view() : file.substr(dot);
}

// When neither the JPEG nor a .tga or .pcx file loads, the colour map is left untouched, which is
// all zero after loadTerrain's clear. A name with any other extension is not tried.
void loadColorMap(Terrain& terrain, const TerrainDefinition& d) {
  Image image;
  // A 1024 × 1024 JPEG of the same name comes first.
  if (importJpeg(image, platform::setExtension(d.colorMap, "jpg"), kMapSize, kMapSize) ==
      kImportOk) {
    fillFrom(terrain.colorMap, image);
    return;
  }
  const std::string_view ext = extensionOf(d.colorMap);
  int rc = kImportUnsupported;
  if (platform::equalsNoCase(ext, ".tga"))
    rc = importTga32(image, d.colorMap);
  else if (platform::equalsNoCase(ext, ".pcx"))
    rc = importPcx32(image, d.colorMap);
  if (rc == kImportOk) fillFrom(terrain.colorMap, image);
}

// Keeps the image and a copy of each pixel passed through modulateByAlpha. Returns false for a
// non-.tga name or a failed import, which loadTerrain records as an incomplete map set.
bool loadDetailColor(Terrain& terrain, const TerrainDefinition& d) {
  if (!platform::equalsNoCase(extensionOf(d.detailColor), ".tga")) return false;
  Image image;
  // Detail colour images beyond 1024 × 1024 pixels are not supported.
  if (importTga32(image, d.detailColor) != kImportOk || image.pixelCount > kMapCells) return false;
  terrain.detailColorModulated.resize(image.pixels.size());
  std::transform(image.pixels.begin(), image.pixels.end(), terrain.detailColorModulated.begin(),
                 modulateByAlpha);
  terrain.detailColor = std::move(image);
  return true;
}

bool loadDetailMap(Terrain& terrain, const TerrainDefinition& d) {
  if (!platform::equalsNoCase(extensionOf(d.detailMap), ".pcx")) return false;
  Image image;
  // Only the palette indexes and the palette are used; the index rows are copied the same way
  // fillFrom copies pixels.
  if (importIndexedPcx(image, d.detailMap) != kImportOk) return false;
  const int w = std::min<int>(image.width, kMapSize);
  const int h = std::min<int>(image.height, kMapSize);
  for (int y = 0; y < h; ++y)
    std::copy_n(image.indexes.data() + static_cast<std::size_t>(y) * image.width, w,
                terrain.detailMap.data() + static_cast<std::size_t>(y) * kMapSize);
  // Unpacks each of the 256 palette entries from its low 24 bits into red, green and blue bytes,
  // 768 bytes in all.
  for (std::size_t i = 0; i < 256; ++i) {
    terrain.detailPalette[i * 3] = static_cast<std::uint8_t>(image.palette[i] >> 16);
    terrain.detailPalette[i * 3 + 1] = static_cast<std::uint8_t>(image.palette[i] >> 8);
    terrain.detailPalette[i * 3 + 2] = static_cast<std::uint8_t>(image.palette[i]);
  }
  return true;
}

} // namespace

// --- definition ---

void parseTerrainDefinition(std::string_view text, TerrainDefinition& out) {
  // The reader works on a byte vector, hence the copy. The result is reset first, so no field of a
  // previous definition survives.
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  out = TerrainDefinition{};
  readDefinitionBytes(
      bytes,
      [&](const LineTokens& tokens, int) {
        if (!tokens.empty()) applyLine(tokens, out);
        return 0;
      },
      std::nullopt);
  completeSectorTable(out);
}

int readTerrainDefinition(std::string_view name, TerrainDefinition& out) {
  out = TerrainDefinition{};
  // The name is read with the .trn extension set. Any nonzero result counts as a missing
  // definition, and the sector table is then not completed.
  const int rc = readDefinitionFile(
      platform::setExtension(name, "trn"),
      [&](const LineTokens& tokens, int) {
        if (!tokens.empty()) applyLine(tokens, out);
        return 0;
      },
      std::nullopt);
  if (rc != 0) return kTerrainDefinitionMissing;
  completeSectorTable(out);
  return kTerrainDefinitionOk;
}

// Fills the columns past sectorCount in each given row, then the rows past sectorRows. With
// wrapping, the given ones repeat in turn; without it, the last one repeats. Example: a row a,b,c
// with count 3 becomes a,b,c,a,b,c,… with wrapX and a,b,c,c,c,… without it.
void completeSectorTable(TerrainDefinition& d) {
  const int count = std::clamp(d.sectorCount, 0, kSectorGrid);
  const int rows = std::clamp(d.sectorRows, 0, kSectorGrid);
  // A count of 0 leaves the table as read.
  if (count != 0) {
    for (int r = 0; r < rows; ++r) {
      auto& row = d.sectors[static_cast<std::size_t>(r)];
      for (int c = count; c < kSectorGrid; ++c)
        row[static_cast<std::size_t>(c)] =
            row[static_cast<std::size_t>(d.wrapX ? c % count : count - 1)];
    }
    // Without any row there is nothing to repeat: the table stays without ground.
    if (rows > 0)
      for (int r = rows; r < kSectorGrid; ++r)
        d.sectors[static_cast<std::size_t>(r)] =
            d.sectors[static_cast<std::size_t>(d.wrapY ? r % rows : rows - 1)];
  }
  // groundHeight ANDs each sector index with these masks. A mask of 0 never flags an index, so the
  // index wraps; -16 flags any index outside 0..15, which is then clamped to the edge.
  d.sectorMaskX = d.wrapX ? 0 : -16;
  d.sectorMaskY = d.wrapY ? 0 : -16;
}

// --- maps ---

Terrain::Terrain()
    : colorMap(kMapCells, 0), heights(kMapCells, 0), firstOrder(kMapCells, 0),
      detailMap(kMapCells, 0) {}

// Returns every map to zero without shrinking the fixed-size grids; the swap also releases the
// modulated detail colours' memory.
void Terrain::clear() {
  std::fill(colorMap.begin(), colorMap.end(), 0u);
  std::fill(heights.begin(), heights.end(), 0);
  std::fill(firstOrder.begin(), firstOrder.end(), 0u);
  std::fill(detailMap.begin(), detailMap.end(), std::uint8_t{0});
  detailPalette.fill(0);
  detailColor.clear();
  std::vector<std::uint32_t>().swap(detailColorModulated);
  mapsComplete = false;
  waterLevel = 0;
  layout = SectorLayout{};
  depthDataName.clear();
  tileStripName.clear();
  tileInfoName.clear();
  definition = TerrainDefinition{};
  terrainName.clear();
}

std::int32_t Terrain::groundHeight(std::int32_t x, std::int32_t y) const {
  return gamedata::groundHeight(layout, heights.data(), x, y);
}

std::int32_t groundHeight(const SectorLayout& layout, const std::int32_t* grid, std::int32_t x,
                          std::int32_t y) {
  // -y without overflow at the most negative position.
  const std::int32_t ny = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(y));
  // A sector index is the coordinate shifted down by kSectorShift, relative to the layout's
  // origin, computed in 64 bits so the subtraction cannot overflow.
  std::int64_t sx = std::int64_t{x >> kSectorShift} - layout.originX;
  std::int64_t sy = std::int64_t{ny >> kSectorShift} - layout.originY;
  // Outside the table: the nearest edge sector, or around again when wrapping.
  if (sx & layout.maskX)
    sx = sx < 0 ? 0 : kSectorGrid - 1;
  else
    sx &= kSectorGrid - 1;
  if (sy & layout.maskY)
    sy = sy < 0 ? 0 : kSectorGrid - 1;
  else
    sy &= kSectorGrid - 1;
  const std::int32_t v = layout.sectors[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)];
  // A sector value of 0 has no ground and gives height 0; any other value selects the quarter of
  // the height grid the sector samples.
  if (v == 0) return 0;

  constexpr std::uint32_t kSector = 1u << kSectorShift;
  std::uint32_t lx = static_cast<std::uint32_t>(x) & (kSector - 1);
  std::uint32_t ly = static_cast<std::uint32_t>(ny) & (kSector - 1);
  // Value 1 uses the grid position as is. Bit 0 of value − 1 moves ly on by one sector span and
  // bit 1 moves lx on, so value 4 moves both.
  const std::uint32_t quarter = static_cast<std::uint32_t>(v) - 1u;
  if (quarter & 1u) ly += kSector;
  if (quarter & 2u) lx += kSector;

  // The bits of lx and ly above the low 16 pick the grid cell, wrapped to the map; the low 16 bits
  // are the fraction within it. The neighbour cells c1 and r1 wrap around as well.
  const std::uint32_t c = (lx >> 16) & (kMapSize - 1);
  const std::uint32_t r = (ly >> 16) & (kMapSize - 1);
  const std::uint32_t fx = lx & 0xFFFFu;
  const std::uint32_t fy = ly & 0xFFFFu;
  const std::uint32_t c1 = (c + 1) & (kMapSize - 1);
  const std::uint32_t r1 = (r + 1) & (kMapSize - 1);
  const std::int32_t* row0 = grid + static_cast<std::size_t>(r) * kMapSize;
  const std::int32_t* row1 = grid + static_cast<std::size_t>(r1) * kMapSize;
  // Heights are multiplied by 128 here, and the weighted sum is multiplied by heightScale / 128 at
  // the end.
  const std::uint32_t h00 = static_cast<std::uint32_t>(row0[c]) * 128u;
  const std::uint32_t h01 = static_cast<std::uint32_t>(row0[c1]) * 128u;
  const std::uint32_t h10 = static_cast<std::uint32_t>(row1[c]) * 128u;
  const std::uint32_t h11 = static_cast<std::uint32_t>(row1[c1]) * 128u;

  // Bilinear weights in units of 1/65536: at fx = fy = 32768, p is 16384 and each of the four
  // weights is 16384.
  const std::uint32_t p = (fx * fy) >> 16;
  const std::uint32_t w00 = 65536u - fx - fy + p;
  const std::uint32_t w01 = fx - p;
  const std::uint32_t w10 = fy - p;
  const std::uint32_t w11 = p;
  // Σ w × h / 65536 exactly in 32 bits: the weights sum to 65536, so the low
  // halves' products fit before their shift, and the high halves need none.
  const std::uint32_t low =
      w00 * (h00 & 0xFFFFu) + w01 * (h01 & 0xFFFFu) + w10 * (h10 & 0xFFFFu) + w11 * (h11 & 0xFFFFu);
  const std::uint32_t high =
      w00 * (h00 >> 16) + w01 * (h01 >> 16) + w10 * (h10 >> 16) + w11 * (h11 >> 16);
  const std::uint32_t s = high + (low >> 16);
  return wrap32(static_cast<std::int64_t>(s) * layout.heightScale / 128);
}

// Marks a cell with kFirstOrderEdge when any of its four neighbours has a different height. The
// grid wraps, so row 0's upper neighbour is the last row and column 0's left neighbour is the last
// column.
void computeFirstOrder(const std::vector<std::int32_t>& h, std::vector<std::uint32_t>& out) {
  out.resize(kMapCells);
  constexpr std::size_t n = kMapSize;
  for (std::size_t r = 0; r < n; ++r) {
    const std::int32_t* up = h.data() + ((r + n - 1) % n) * n;
    const std::int32_t* row = h.data() + r * n;
    const std::int32_t* down = h.data() + ((r + 1) % n) * n;
    std::uint32_t* o = out.data() + r * n;
    for (std::size_t c = 0; c < n; ++c) {
      const std::int32_t v = row[c];
      const bool edge =
          up[c] != v || down[c] != v || row[(c + n - 1) % n] != v || row[(c + 1) % n] != v;
      o[c] = edge ? kFirstOrderEdge : 0u;
    }
  }
}

// Scales each colour channel by alpha / 512: channel 200 with alpha 255 gives 99. The stored alpha
// is 127 XOR (a × a / 512); that product is at most 127, so the XOR equals 127 minus it. Alpha 255
// therefore gives 0, and alpha 0 gives 127.
std::uint32_t modulateByAlpha(std::uint32_t colour) {
  const std::uint32_t a = colour >> 24;
  auto scale = [a](std::uint32_t channel) {
    return std::min<std::uint32_t>(channel * a / 512, 255);
  };
  const std::uint32_t r = scale((colour >> 16) & 0xFF);
  const std::uint32_t g = scale((colour >> 8) & 0xFF);
  const std::uint32_t b = scale(colour & 0xFF);
  const std::uint32_t alpha = 127u ^ scale(a);
  return (alpha << 24) | (r << 16) | (g << 8) | b;
}

bool loadTerrain(Terrain& terrain, std::string_view terrainName,
                 const TerrainProgressFn& progress) {
  auto step = [&progress](int done) {
    if (progress) progress(done, kTerrainLoadSteps);
  };
  // mapsComplete is set only after clear, which resets it, so an empty name yields a cleared
  // terrain that counts as complete and successfully loaded.
  terrain.clear();
  terrain.mapsComplete = true;
  if (terrainName.empty()) return true;

  // 1. The definition.
  step(0);
  TerrainDefinition d;
  if (readTerrainDefinition(terrainName, d) != kTerrainDefinitionOk) {
    terrain.clear();
    return false;
  }
  // 2. Water, sectors and the polytrn names.
  terrain.layout.heightScale = d.heightScale;
  terrain.layout.maskX = d.sectorMaskX;
  terrain.layout.maskY = d.sectorMaskY;
  terrain.layout.originX = d.originX;
  terrain.layout.originY = d.originY;
  terrain.layout.sectorCount = d.sectorCount;
  terrain.layout.sectorRows = d.sectorRows;
  terrain.layout.sectors = d.sectors;
  terrain.depthDataName = d.depthData;
  terrain.tileStripName = d.tileStrip;
  terrain.tileInfoName = d.tileInfo;

  // 3. The colour map.
  step(1);
  loadColorMap(terrain, d);

  // 4. The height grid. A terrain without it cannot be used at all, so nothing
  // of it stays loaded.
  step(2);
  auto depth = loadFile(d.depthData);
  // A file shorter than 4 bytes is treated as missing; the user sees the message before false is
  // returned.
  if (!depth || depth->size() < 4) {
    terrain.clear();
    platform::showMessage("This terrain can't be loaded: its height file '" + d.depthData +
                              "' is missing from the game files.\r\n\r\nPick a different terrain.",
                          "Kavpro - terrain file missing");
    return false;
  }
  // Only an Obsolete result from decodeCpt stops the load here; other results are not checked.
  if (decodeCpt(*depth, terrain.heights) == CptResult::Obsolete) {
    terrain.clear();
    platform::showMessage("Error, obsolete poly terrain data.  Update .cpt file to latest version",
                          "Error");
    return false;
  }
  // Frees the height file's bytes before the detail images are read.
  depth.reset();

  // 5-6. Detail colour and detail map; without either the set is incomplete.
  step(3);
  // A missing detail map still gives a usable terrain; only mapsComplete turns false.
  if (!loadDetailColor(terrain, d)) terrain.mapsComplete = false;
  if (!loadDetailMap(terrain, d)) terrain.mapsComplete = false;

  // 7. First-order map; 8. water level.
  step(4);
  // Progress runs through steps 0 to 4, then reports kTerrainLoadSteps once everything is in
  // place.
  computeFirstOrder(terrain.heights, terrain.firstOrder);
  terrain.waterLevel = d.waterHeightValue;
  terrain.definition = std::move(d);
  terrain.terrainName = std::string(terrainName);
  step(kTerrainLoadSteps);
  return true;
}

} // namespace kav::gamedata
