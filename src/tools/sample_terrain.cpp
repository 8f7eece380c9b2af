// The sample game's terrains: "ridge" (a 1024 × 1024 height field with hills, a
// valley and a lake, its JPEG colour map, detail map, detail colour and a tile
// strip of 32 pictures) and "flatland" (no ground at all, for tests), plus two
// environments. The maps are computed here, deterministically; only the text
// files come from data/sample/terrain/.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "gamedata/bfc1.h"
#include "gamedata/cpt.h"
#include "gamedata/def_reader.h"
#include "gamedata/image_writer.h"
#include "gamedata/scramble.h"
#include "platform/files.h"
#include "tools/sample_game.h"

namespace kav::tools {
namespace {

constexpr int kSize = 1024;
constexpr double kTau = 2 * std::numbers::pi;
constexpr double kWaterMetres = 20.0; // water_height 40 (half metres) in ridge.trn

bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// A small integer hash for texture noise: the same picture on every build.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// A value in [-1, 1] from the hash.
double noise(int x, int y, std::uint32_t seed) {
  return static_cast<double>(
             hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) & 0xFFFF) /
             32767.5 -
         1.0;
}

std::uint32_t rgb(double r, double g, double b, double a = 255) {
  auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

struct Colour {
  double r, g, b;
};
Colour mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// --- the ridge height field (metres), periodic over the map so that the
// wrapping sector table joins without a seam ---

// Distance on the unit circle (the map wraps).
double wrapDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 1.0 - d);
}

double bump(double u, double v, double cu, double cv, double sigma) {
  const double du = wrapDistance(u, cu), dv = wrapDistance(v, cv);
  return std::exp(-(du * du + dv * dv) / (2 * sigma * sigma));
}

double ridgeHeight(double u, double v) {
  double h = 42.0;
  h += 9.0 * std::sin(kTau * 2 * u) * std::cos(kTau * v);
  h += 6.0 * std::sin(kTau * (3 * u + 2 * v) + 0.7);
  h += 2.5 * std::sin(kTau * (7 * u - 5 * v) + 1.3);
  // Hills along the northern ridge and in the east.
  h += 60.0 * bump(u, v, 0.72, 0.22, 0.08);
  h += 45.0 * bump(u, v, 0.18, 0.78, 0.07);
  h += 30.0 * bump(u, v, 0.86, 0.80, 0.06);
  // A valley running north to south with a bend.
  const double centre = 0.5 + 0.07 * std::sin(kTau * v);
  const double du = wrapDistance(u, centre);
  h -= 20.0 * std::exp(-(du * du) / (2 * 0.045 * 0.045));
  // The lake, well below the water surface.
  h -= 34.0 * bump(u, v, 0.30, 0.42, 0.065);
  return std::clamp(h, 1.0, 200.0);
}

struct HeightField {
  std::vector<double> metres;        // kSize², row 0 the northern edge
  std::vector<std::uint16_t> stored; // what the depth file holds: metres × 256
  double at(int r, int c) const {
    return metres[static_cast<std::size_t>((r + kSize) % kSize) * kSize +
                  static_cast<std::size_t>((c + kSize) % kSize)];
  }
  // Rise per metre to the steepest neighbour.
  double slope(int r, int c) const {
    const double dx = (at(r, c + 1) - at(r, c - 1)) / 2;
    const double dy = (at(r + 1, c) - at(r - 1, c)) / 2;
    return std::sqrt(dx * dx + dy * dy);
  }
};

HeightField makeHeights() {
  HeightField f;
  f.metres.resize(static_cast<std::size_t>(kSize) * kSize);
  f.stored.resize(f.metres.size());
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * kSize + c;
      f.metres[i] = ridgeHeight((c + 0.5) / kSize, (r + 0.5) / kSize);
      f.stored[i] = static_cast<std::uint16_t>(std::lround(f.metres[i] * 256.0));
    }
  return f;
}

std::vector<std::uint8_t> makeCpt(const HeightField& f) {
  std::vector<std::vector<std::uint8_t>> chunks;
  std::vector<std::uint8_t> cdep = gamedata::encodeCdepChunk(f.stored, kSize, kSize);
  // A row spanning more than 15 bits cannot be a CDEP row; the raw form holds anything.
  chunks.push_back(cdep.empty() ? gamedata::encodeDpthChunk(f.stored) : std::move(cdep));
  return gamedata::buildCptFile(chunks);
}

// --- the colour map: by height and slope ---

std::vector<std::uint32_t> makeColourMap(const HeightField& f) {
  const Colour lakeBed{92, 96, 78}, sand{190, 176, 132}, meadow{84, 124, 56}, upland{104, 116, 64},
      heath{122, 118, 90}, rock{128, 120, 108};
  std::vector<std::uint32_t> out(f.metres.size());
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      const double h = f.at(r, c);
      Colour col;
      if (h < kWaterMetres)
        col = mix(lakeBed, Colour{60, 70, 66}, (kWaterMetres - h) / 12.0);
      else if (h < kWaterMetres + 2.0)
        col = sand;
      else if (h < 55.0)
        col = mix(meadow, upland, (h - 22.0) / 33.0);
      else
        col = mix(upland, heath, (h - 55.0) / 30.0);
      col = mix(col, rock, (f.slope(r, c) - 0.22) * 4.0);
      const double grain = 7.0 * noise(c, r, 11) + 5.0 * noise(c >> 3, r >> 3, 12);
      out[static_cast<std::size_t>(r) * kSize + c] =
          rgb(col.r + grain, col.g + grain, col.b + grain * 0.6);
    }
  return out;
}

// --- the detail map: one palette entry per kind of ground, in two shades ---

std::vector<std::uint8_t> makeDetailMap(const HeightField& f,
                                        std::array<std::uint32_t, 256>& palette) {
  const std::array<std::uint32_t, 6> kinds = {0x4A5040, 0xBEB084, 0x547C38,
                                              0x68743E, 0x7A6A4E, 0x807868};
  palette.fill(0);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    palette[k] = kinds[k];
    palette[k + 8] = kinds[k] - 0x0C0C0C; // the darker shade
  }
  std::vector<std::uint8_t> out(f.metres.size());
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      const double h = f.at(r, c);
      int kind = h < kWaterMetres ? 0 : h < kWaterMetres + 2 ? 1 : h < 55 ? 2 : 3;
      if (f.slope(r, c) > 0.4)
        kind = 5;
      else if (f.slope(r, c) > 0.25)
        kind = 4;
      const bool dark =
          (hash(static_cast<std::uint32_t>(c >> 4), static_cast<std::uint32_t>(r >> 4), 21) & 3) ==
          0;
      out[static_cast<std::size_t>(r) * kSize + c] =
          static_cast<std::uint8_t>(kind + (dark ? 8 : 0));
    }
  return out;
}

// --- the detail colour: a tileable 256 × 256 grain with alpha ---

std::vector<std::uint32_t> makeDetailColour(int size) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size;
      const double wave = std::sin(kTau * (5 * u + 3 * v)) * std::cos(kTau * (2 * u - 7 * v));
      const double grain = 0.6 * wave + 0.4 * noise(x & (size - 1), y & (size - 1), 31);
      const double g = 128 + 60 * grain;
      out[static_cast<std::size_t>(y) * size + x] = rgb(g * 1.05, g, g * 0.85, 150 + 90 * grain);
    }
  return out;
}

// --- the tile strip: 8 × 4 pictures of 64 × 64 ---
// Band 0 roads, band 1 fields, band 2 rocks, band 3 tracks and patches. Ground
// that the tile leaves as it is has alpha 0.

constexpr Colour kAsphalt{72, 72, 76}, kShoulder{150, 140, 118}, kLine{230, 226, 210},
    kDirt{128, 104, 72}, kWheat{204, 182, 96}, kCrop{72, 132, 52}, kSoil{112, 82, 56},
    kMeadow{98, 138, 68}, kHedge{42, 82, 36}, kStone{132, 128, 122}, kSand{200, 186, 140},
    kWood{128, 92, 58}, kCement{168, 166, 160};

struct Pixel {
  Colour c{0, 0, 0};
  double alpha = 0;
};

// A shaded disk (boulder) centred at (cx, cy).
bool boulder(double x, double y, double cx, double cy, double radius, Pixel& p) {
  const double dx = (x - cx) / radius, dy = (y - cy) / radius;
  const double d2 = dx * dx + dy * dy;
  if (d2 > 1.0) return false;
  const double nz = std::sqrt(1.0 - d2);
  const double light = std::clamp(-0.5 * dx - 0.6 * dy + 0.62 * nz, 0.0, 1.0);
  const double v = 0.55 + 0.55 * light;
  p.c = {kStone.r * v, kStone.g * v, kStone.b * v};
  p.alpha = 255;
  return true;
}

// Distance from (x, y) to a road centre line of the picture.
double roadDistance(int picture, double x, double y) {
  const double ns = std::fabs(x - 32), ew = std::fabs(y - 32);
  switch (picture) {
  case 0: return ns;
  case 1: return ew;
  case 2: return std::fabs(std::hypot(x - 64, y - 64) - 32); // south to east
  case 3: return std::fabs(std::hypot(x, y - 64) - 32);      // south to west
  case 4: return std::min(ns, x >= 32 ? ew : 1e9);           // T to the east
  case 5: return std::min(ns, ew);                           // crossroads
  case 6: return y < 36 ? ns : std::hypot(x - 32, y - 36);   // dead end
  default: return 1e9;
  }
}

Pixel tilePixel(int picture, int x, int y) {
  Pixel p;
  const double fx = x + 0.5, fy = y + 0.5;
  const double grain = 6.0 * noise(x, y, 40u + static_cast<std::uint32_t>(picture));
  auto opaque = [&](Colour c) {
    p.c = {c.r + grain, c.g + grain, c.b + grain};
    p.alpha = 255;
  };
  auto rows = [&](Colour c, double along, double pitch) {
    const double t = std::fmod(along, pitch) / pitch;
    opaque(mix(c, Colour{c.r * 0.7, c.g * 0.7, c.b * 0.7}, t < 0.35 ? 1.0 : 0.0));
  };
  const int band = picture / 8;
  if (band == 0 && picture < 7) {
    const double d = roadDistance(picture, fx, fy);
    if (d < 10) {
      opaque(kAsphalt);
      // Dashed centre line on the straight roads.
      if ((picture <= 1) && d < 1.0 && (static_cast<int>(picture == 0 ? fy : fx) / 8) % 2 == 0)
        opaque(kLine);
    } else if (d < 13) {
      opaque(kShoulder);
    }
    return p;
  }
  switch (picture) {
  case 7: // dirt track with two ruts, north to south
    if (std::fabs(fx - 32) < 9) {
      opaque(kDirt);
      if (std::fabs(std::fabs(fx - 32) - 5) < 1.2) opaque(Colour{96, 76, 52});
    }
    break;
  case 8: rows(kWheat, fx, 6); break;
  case 9: rows(kWheat, fy, 6); break;
  case 10: rows(kCrop, fx, 8); break;
  case 11: rows(kCrop, fy, 8); break;
  case 12: rows(kSoil, fx, 5); break;
  case 13: rows(kSoil, fy, 5); break;
  case 14: opaque(mix(kMeadow, kWheat, 0.15 + 0.15 * noise(x >> 2, y >> 2, 77))); break;
  case 15: opaque(fy < 10 + 2 * std::sin(fx / 5) ? kHedge : kMeadow); break;
  case 16: boulder(fx, fy, 32, 32, 20, p); break;
  case 17:
    if (!boulder(fx, fy, 24, 26, 14, p) && !boulder(fx, fy, 42, 36, 11, p))
      boulder(fx, fy, 28, 46, 8, p);
    break;
  case 18:
    for (int k = 0; k < 12; ++k) {
      const double cx = 6 + (hash(static_cast<std::uint32_t>(k), 1, 18) % 52);
      const double cy = 6 + (hash(static_cast<std::uint32_t>(k), 2, 18) % 52);
      if (boulder(fx, fy, cx, cy, 3 + (hash(static_cast<std::uint32_t>(k), 3, 18) % 4), p)) break;
    }
    break;
  case 19: // rock slab with cracks
    if (std::fabs(fx - 32) < 26 && std::fabs(fy - 32) < 20) {
      opaque(kStone);
      if (std::fabs(fy - 32 - 8 * std::sin(fx / 9)) < 0.8) opaque(Colour{80, 78, 74});
    }
    break;
  case 20: { // gravel patch fading out at its edge
    const double d = std::hypot(fx - 32, fy - 32);
    if (d < 30) {
      opaque(mix(kStone, kDirt, 0.5 + 0.5 * noise(x, y, 20)));
      p.alpha = 255 * std::clamp((30 - d) / 6, 0.0, 1.0);
    }
    break;
  }
  case 21: // cliff edge along the north
    if (fy < 30 + 6 * std::sin(fx / 4) + 3 * noise(x >> 2, 0, 21)) opaque(mix(kStone, kHedge, 0.1));
    break;
  case 22: // rubble
    if ((hash(static_cast<std::uint32_t>(x >> 2), static_cast<std::uint32_t>(y >> 2), 22) & 7) <
            2 &&
        std::hypot(fx - 32, fy - 32) < 28)
      opaque(mix(kStone, kCement, 0.5));
    break;
  case 23: { // crater
    const double d = std::hypot(fx - 32, fy - 32);
    if (d < 26) {
      opaque(d < 18 ? Colour{70, 60, 48} : Colour{120, 100, 76});
      p.alpha = d < 22 ? 255 : 255 * (26 - d) / 4;
    }
    break;
  }
  case 24: { // sand patch
    const double d = std::hypot(fx - 32, (fy - 32) * 1.3);
    if (d < 28) {
      opaque(kSand);
      p.alpha = 255 * std::clamp((28 - d) / 8, 0.0, 1.0);
    }
    break;
  }
  case 25: { // mud puddle
    const double d = std::hypot(fx - 30, fy - 34) + 3 * std::sin(fx / 6);
    if (d < 22) opaque(d < 14 ? Colour{70, 74, 70} : Colour{96, 80, 58});
    break;
  }
  case 26: // dirt track, west to east
    if (std::fabs(fy - 32) < 9) opaque(kDirt);
    break;
  case 27: // dirt track curve, south to east
    if (std::fabs(std::hypot(fx - 64, fy - 64) - 32) < 9) opaque(kDirt);
    break;
  case 28: // wooden bridge, north to south
    if (std::fabs(fx - 32) < 14) opaque(static_cast<int>(fy) % 8 == 0 ? Colour{60, 44, 30} : kWood);
    break;
  case 29: // concrete pad
    if (std::fabs(fx - 32) < 28 && std::fabs(fy - 32) < 28)
      opaque(static_cast<int>(fx) % 16 == 0 || static_cast<int>(fy) % 16 == 0
                 ? Colour{130, 128, 124}
                 : kCement);
    break;
  case 30: // footpaths crossing
    if (std::fabs(fx - 32) < 3 || std::fabs(fy - 32) < 3) opaque(kDirt);
    break;
  case 31: // flower meadow
    opaque(kMeadow);
    if ((hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 31) & 31) == 0)
      opaque((x + y) % 2 ? Colour{220, 200, 60} : Colour{200, 80, 120});
    break;
  default: break;
  }
  return p;
}

std::vector<std::uint32_t> makeTileStrip(int width, int height) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  const int across = width / 64;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int picture = (y / 64) * across + x / 64;
      const Pixel p = tilePixel(picture, x % 64, y % 64);
      out[static_cast<std::size_t>(y) * width + x] = rgb(p.c.r, p.c.g, p.c.b, p.alpha);
    }
  return out;
}

// A text source with CR LF line ends, as the definition reader wants them.
std::optional<std::string> readSource(const SampleGame& game, const char* name,
                                      std::string* error) {
  const auto path = game.sourceDir / "sample" / "terrain" / name;
  auto bytes = platform::readWholeFile(path.string());
  if (!bytes) {
    fail(error, "cannot read " + path.string());
    return std::nullopt;
  }
  std::string text;
  for (std::uint8_t b : *bytes) {
    if (b == '\r') continue;
    if (b == '\n') text += '\r';
    text += static_cast<char>(b);
  }
  return text;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

} // namespace

bool addSampleTerrain(SampleGame& game, std::string* error) {
  // Text files: the two terrain definitions and the environments.
  for (const char* name : {"ridge.trn", "flatland.trn", "dawn.env"}) {
    auto text = readSource(game, name, error);
    if (!text) return false;
    game.resource.push_back({name, bytesOf(*text), false});
  }
  auto dusk = readSource(game, "dusk.env", error);
  if (!dusk) return false;
  game.resource.push_back(
      {"dusk.env", gamedata::scrambleDefinitionFile(*dusk, gamedata::kGameDefinitionKey), false});

  // Ridge: heights, colour map, detail map, detail colour, tile strip.
  const HeightField field = makeHeights();
  game.resource.push_back({"ridge.cpt", makeCpt(field), false});
  auto jpeg = gamedata::encodeJpeg(makeColourMap(field), kSize, kSize, 88);
  if (!jpeg) return fail(error, "cannot encode the ridge colour map");
  game.resource.push_back({"ridge.jpg", std::move(*jpeg), false});

  std::array<std::uint32_t, 256> palette{};
  const std::vector<std::uint8_t> detail = makeDetailMap(field, palette);
  game.resource.push_back(
      {"ridge_dm.pcx", gamedata::encodePcx8(detail, kSize, kSize, palette), false});

  constexpr int kDetailColourSize = 256;
  auto detailColour = gamedata::encodeTga(makeDetailColour(kDetailColourSize), kDetailColourSize,
                                          kDetailColourSize, gamedata::TgaLayout::Rle32);
  if (!detailColour) return fail(error, "cannot encode the ridge detail colour");
  game.resource.push_back({"ridge_dc.tga", std::move(*detailColour), false});

  constexpr int kStripWidth = 512, kStripHeight = 256;
  auto strip = gamedata::encodeTga(makeTileStrip(kStripWidth, kStripHeight), kStripWidth,
                                   kStripHeight, gamedata::TgaLayout::TrueColour32);
  if (!strip) return fail(error, "cannot encode the ridge tile strip");
  // Stored as a BFC1 block, as the game stores its larger images.
  game.resource.push_back({"ridge_ts.tga", gamedata::wrapBfc1(*strip), false});

  // Flatland: a depth file with no depth chunk (no ground anywhere).
  game.resource.push_back({"flatland.cpt", gamedata::buildCptFile({}), false});
  return true;
}

} // namespace kav::tools
