/*
 * Draws the editor's tool button pictures and list backgrounds into 0xRRGGBB pixel blocks, encodes
 * each as a 24-bit PCX into the game's archive, and renders a shaded thumbnail of a model. Each
 * button starts as a Canvas filled with the face colour, gets the figure for its kind, offset one
 * pixel when pressed, then the bevel, and its block is moved out. The thumbnail walks level 0's
 * drawn triangles twice: first to find the projected bounds that fit the image, then to rasterise
 * them flat-shaded against a per-pixel depth buffer.
 */
#include "tools/sample_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "gamedata/image_writer.h"
#include "gamedata/model.h"
#include "tools/sample_game.h"

namespace kav::tools {
namespace {

constexpr std::uint32_t kFace = 0xD8D4CC, kFaceDown = 0xB4B0A8, kLight = 0xFFFFFF,
                        kShadow = 0x6C6A64, kInk = 0x203050, kAccent = 0x2E6FD0;

// A small drawing surface for the button pictures.
class Canvas {
 public:
  // The pixel count is computed in size_t rather than int, and every pixel starts as the fill
  // colour.
  Canvas(int w, int h, std::uint32_t fill) : block{w, h, std::vector<std::uint32_t>(std::size_t(w) * h, fill)} {}

  // Every drawing call ends here, and out-of-range points are dropped, so shapes may run past the
  // edges.
  void set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < block.width && y < block.height)
      block.pixels[std::size_t(y) * block.width + x] = c;
  }
  // Both corners are inclusive; if x1 < x0 or y1 < y0, nothing is drawn.
  void fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, c);
  }
  // A disc of radius r: thick strokes.
  void dot(double x, double y, double r, std::uint32_t c) {
    // Tests integer pixel positions against the exact centre: r = 1.1 at (5, 5) gives a five-pixel
    // plus, since (4, 4) lies 1.41 away.
    for (int py = int(std::floor(y - r)); py <= int(std::ceil(y + r)); ++py)
      for (int px = int(std::floor(x - r)); px <= int(std::ceil(x + r)); ++px)
        if ((px - x) * (px - x) + (py - y) * (py - y) <= r * r) set(px, py, c);
  }
  void line(double x0, double y0, double x1, double y1, double r, std::uint32_t c) {
    // Twice the longer axis span plus one keeps dots at most half a pixel apart: from (0, 0) to
    // (10, 3) that is 21 steps, and a zero-length line still gets one.
    const int steps = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, c);
    }
  }
  void triangle(double ax, double ay, double bx, double by, double cx, double cy, std::uint32_t c) {
    const int x0 = int(std::floor(std::min({ax, bx, cx}))), x1 = int(std::ceil(std::max({ax, bx, cx})));
    const int y0 = int(std::floor(std::min({ay, by, cy}))), y1 = int(std::ceil(std::max({ay, by, cy})));
    const auto edge = [](double px, double py, double qx, double qy, double x, double y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double sx = x + 0.5, sy = y + 0.5;
        const double e0 = edge(ax, ay, bx, by, sx, sy), e1 = edge(bx, by, cx, cy, sx, sy),
                     e2 = edge(cx, cy, ax, ay, sx, sy);
        // Sampling pixel centres and accepting all-non-negative or all-non-positive edge values
        // fills the triangle in either winding.
        if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) set(x, y, c);
      }
  }
  // The raised (up) or sunken (down) edge of a button.
  void bevel(bool down) {
    const int w = block.width, h = block.height;
    // Up buttons are light at top-left and dark at bottom-right; down buttons swap these. The
    // bottom and right rows are drawn last, so those two corners take the br colour.
    const std::uint32_t tl = down ? kShadow : kLight, br = down ? kLight : kShadow;
    fill(0, 0, w - 1, 0, tl);
    fill(0, 0, 0, h - 1, tl);
    fill(0, h - 1, w - 1, h - 1, br);
    fill(w - 1, 0, w - 1, h - 1, br);
  }
  gamedata::PixelBlock block;
};

// A 5 × 7 glyph set for the few letters the pictures carry.
const std::array<const char*, 7>* glyph(char c) {
  // Rows run top to bottom, and '#' marks a set pixel.
  static const std::array<const char*, 7> R = {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
  static const std::array<const char*, 7> S = {".####", "#....", "#....", ".###.", "....#", "....#", "####."};
  static const std::array<const char*, 7> T = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
  switch (c) {
  case 'R': return &R;
  case 'S': return &S;
  case 'T': return &T;
  default: return nullptr;
  }
}

void text(Canvas& c, int x, int y, const char* s, std::uint32_t colour) {
  // Each character takes a 6-pixel cell: 5 columns and a gap. Characters without a glyph leave the
  // cell blank, so "RST" is 17 pixels wide.
  for (; *s; ++s, x += 6)
    if (const auto* g = glyph(*s))
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if ((*g)[std::size_t(row)][col] == '#') c.set(x + col, y + row, colour);
}

// A three-quarter circle with an arrowhead: clockwise or not.
void turnArrow(Canvas& c, double cx, double cy, double r, bool clockwise) {
  const double pi = 3.14159265358979;
  // Screen angles grow clockwise (y points down). The gap is at the top right.
  const double from = -pi / 2 + 0.5, to = from + 1.5 * pi;
  // With r = 5.5, the 270° arc is about 26 pixels long, so 61 dots of radius 1.1 sit about 0.43
  // pixels apart and form a solid stroke.
  const int steps = 60;
  for (int i = 0; i <= steps; ++i) {
    const double a = from + (to - from) * i / steps;
    c.dot(cx + r * std::cos(a), cy + r * std::sin(a), 1.1, kInk);
  }
  // The head sits at the end the arrow runs to, pointing along the arc.
  const double end = clockwise ? to : from;
  const double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
  const double dir = clockwise ? 1 : -1;
  // (-sin, cos) is the direction of growing angle, which is clockwise on screen; it is negated for
  // the counter-clockwise head at `from`.
  const double tx = -std::sin(end) * dir, ty = std::cos(end) * dir; // tangent
  const double nx = std::cos(end), ny = std::sin(end);               // outward
  // The tip is 4.5 along the tangent; the base corners lie 3.5 either side of the circle and 1.5
  // back.
  c.triangle(ex + tx * 4.5, ey + ty * 4.5, ex + nx * 3.5 - tx * 1.5, ey + ny * 3.5 - ty * 1.5,
             ex - nx * 3.5 - tx * 1.5, ey - ny * 3.5 - ty * 1.5, kAccent);
}

// Kinds outside 0–5 get only the face and the bevel.
gamedata::PixelBlock button(int w, int h, bool down, int kind) {
  Canvas c(w, h, down ? kFaceDown : kFace);
  const double o = down ? 1 : 0; // a pressed face moves down and right
  // For 32 × 20 the centre is (16, 10), or (17, 11) pressed.
  const double cx = w / 2.0 + o, cy = h / 2.0 + o;
  switch (kind) {
  case 0: turnArrow(c, cx - 0.5, cy - 0.5, 5.5, false); break;
  case 1: turnArrow(c, cx - 0.5, cy - 0.5, 5.5, true); break;
  case 2: // mirror left-right
    // A dotted divider on every other row, starting at row 3, or 4 when pressed.
    for (int y = 3; y < h - 3; y += 2) c.set(int(cx), y + int(o), kInk);
    c.triangle(cx - 2, cy - 5, cx - 2, cy + 5, cx - 10, cy, kAccent);
    c.triangle(cx + 2, cy - 5, cx + 2, cy + 5, cx + 10, cy, kInk);
    break;
  case 3: // mirror top-bottom
    for (int x = 6; x < w - 6; x += 2) c.set(x + int(o), int(cy), kInk);
    c.triangle(cx - 6, cy - 2, cx + 6, cy - 2, cx, cy - 8, kAccent);
    c.triangle(cx - 6, cy + 2, cx + 6, cy + 2, cx, cy + 8, kInk);
    break;
  case 4: text(c, int(cx) - 8, int(cy) - 3, "RST", kInk); break;
  case 5: { // the floating palette: a small window of coloured tiles
    // A 27 × 15 box with a 3-row title bar. The six 7 × 4 tiles step 8 across and 5 down, so tile
    // 5 ends at left + 24, top + 13, inside the border.
    const int left = int(cx) - 13, top = int(cy) - 7;
    c.fill(left, top, left + 26, top + 14, kShadow);
    c.fill(left + 1, top + 1, left + 25, top + 3, kAccent);
    const std::uint32_t tiles[] = {0x6A9A3C, 0xB58A4A, 0x8C8C8C, 0x3C7AB0, 0xC8B070, 0x507040};
    for (int i = 0; i < 6; ++i) {
      const int x = left + 2 + (i % 3) * 8, y = top + 5 + (i / 3) * 5;
      c.fill(x, y, x + 6, y + 3, tiles[i]);
    }
    break;
  }
  }
  // The bevel goes last, so nothing near the edge covers the border.
  c.bevel(down);
  return std::move(c.block);
}

gamedata::PixelBlock listBackground(bool down) {
  const int w = 192, h = 68;
  Canvas c(w, h, 0);
  for (int y = 0; y < h; ++y) {
    // Up: grey from 236 at the top down to 220 at row 67, with blue 6 lower. Down: red 150→128 and
    // green 190→174 over a fixed blue of 240.
    const int shade = 236 - y / 4;
    const std::uint32_t colour =
        down ? (std::uint32_t(150 - y / 3) << 16) | (std::uint32_t(190 - y / 4) << 8) | 240u
             : (std::uint32_t(shade) << 16) | (std::uint32_t(shade) << 8) | std::uint32_t(shade - 6);
    c.fill(0, y, w - 1, y, colour);
  }
  // The bottom row is replaced by a shadow line.
  c.fill(0, h - 1, w - 1, h - 1, kShadow);
  return std::move(c.block);
}

void addPcx(std::vector<gamedata::PffInput>& archive, const std::string& name,
            const gamedata::PixelBlock& picture) {
  archive.push_back({name, gamedata::encodePcx24(picture.pixels, picture.width, picture.height), false});
}

} // namespace

void addTileToolPictures(SampleGame& game) {
  // Names are indexed by kind and must follow the order of button's switch. The palette button
  // (kind 5) is 72 wide to hold its 27-pixel window.
  const char* names[] = {"ccw", "cw", "fh", "fv", "rst", "sldop"};
  for (int kind = 0; kind < 6; ++kind) {
    const int w = kind == 5 ? 72 : 32, h = 20;
    addPcx(game.kav, std::string(names[kind]) + "_up.pcx", button(w, h, false, kind));
    addPcx(game.kav, std::string(names[kind]) + "_dn.pcx", button(w, h, true, kind));
  }
  addPcx(game.kav, "back_up.pcx", listBackground(false));
  addPcx(game.kav, "back_dn.pcx", listBackground(true));
}

gamedata::PixelBlock renderThumbnail(const gamedata::Model& model, int width, int height) {
  gamedata::PixelBlock out{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
  // A soft sky behind the model.
  for (int y = 0; y < height; ++y) {
    // Integer arithmetic: g runs from 200 at the top to just under 240, so row 0 is (170, 190,
    // 210).
    const std::uint32_t g = std::uint32_t(200 + 40 * y / std::max(1, height));
    for (int x = 0; x < width; ++x)
      out.pixels[std::size_t(y) * width + x] = ((g - 30) << 16) | ((g - 10) << 8) | std::min(255u, g + 10);
  }
  // From above and in front, turned a little: (right, up, forward) in metres.
  const double yaw = 0.6, pitch = 0.75;
  const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  struct P {
    double x, y, depth;
  };
  const auto project = [&](const gamedata::Vec3& v) {
    // Yaw turns the model about its vertical axis; pitch then tilts it. Screen y is negated so
    // that model up is screen up, and smaller depth is drawn over larger.
    const double x = v.x * cy - v.z * sy, f = v.x * sy + v.z * cy, up = v.y;
    return P{x, -(f * sp + up * cp), f * cp - up * sp};
  };
  const int level = 0;
  // The first pass only gathers the projected bounds of every vertex used by a drawn triangle.
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  gamedata::forEachDrawnTriangle(model, level, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    for (std::uint32_t v : {a, b, c}) {
      const P p = project(model.levels[level].position(v));
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  });
  // With no drawn triangles the bounds stay inverted, and only the sky is returned.
  if (minX > maxX) return out;
  // One scale for both axes leaves a 4-pixel margin on each side: a 2 × 1 extent in a 64 × 64
  // image gives min(56/2, 56/1) = 28 pixels per unit. The 1e-3 floor avoids dividing by zero.
  const double scale =
      std::min((width - 8) / std::max(maxX - minX, 1e-3), (height - 8) / std::max(maxY - minY, 1e-3));
  // Offsets that put the centre of the bounds at the image centre.
  const double ox = width / 2.0 - (minX + maxX) / 2 * scale, oy = height / 2.0 - (minY + maxY) / 2 * scale;
  std::vector<double> depth(out.pixels.size(), std::numeric_limits<double>::infinity());
  // Light from the upper left, behind the viewer.
  const double lx = -0.45, ly = 0.8, lz = -0.4;
  gamedata::forEachDrawnTriangle(model, level, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const gamedata::Level& lv = model.levels[level];
    const gamedata::Vec3 va = lv.position(a), vb = lv.position(b), vc = lv.position(c);
    const double ux = vb.x - va.x, uy = vb.y - va.y, uz = vb.z - va.z;
    const double wx = vc.x - va.x, wy = vc.y - va.y, wz = vc.z - va.z;
    double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A zero-length normal means a degenerate triangle, which has no direction to light.
    if (len < 1e-12) return;
    nx /= len, ny /= len, nz /= len;
    // abs lights both faces alike, so winding does not matter; brightness ranges from 0.4 to about
    // 1.0.
    const double light = 0.4 + 0.6 * std::abs(nx * lx + ny * ly + nz * lz);
    std::uint32_t rgb[3] = {};
    for (std::uint32_t v : {a, b, c}) {
      const std::uint32_t col = lv.colour(v);
      rgb[0] += (col >> 16) & 0xFF, rgb[1] += (col >> 8) & 0xFF, rgb[2] += col & 0xFF;
    }
    std::uint32_t shaded = 0;
    for (int k = 0; k < 3; ++k)
      shaded = (shaded << 8) | std::min(255u, std::uint32_t(rgb[k] / 3 * light));
    P p[3] = {project(va), project(vb), project(vc)};
    for (P& q : p) q.x = ox + q.x * scale, q.y = oy + q.y * scale;
    // The box is clamped to the image, so parts off screen are never visited.
    const int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
    const int x1 = std::min(width - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
    const int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
    const int y1 = std::min(height - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
    // Twice the signed screen area. Dividing by it below makes the weights positive inside for
    // either winding, and near-zero areas are skipped.
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (std::abs(area) < 1e-9) return;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double sx = x + 0.5, sy2 = y + 0.5;
        const double w0 = ((p[1].x - sx) * (p[2].y - sy2) - (p[1].y - sy2) * (p[2].x - sx)) / area;
        const double w1 = ((p[2].x - sx) * (p[0].y - sy2) - (p[2].y - sy2) * (p[0].x - sx)) / area;
        // The third weight follows from the other two summing to one.
        const double w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const double d = w0 * p[0].depth + w1 * p[1].depth + w2 * p[2].depth;
        const std::size_t at = std::size_t(y) * width + x;
        // The nearer (smaller) depth wins; on an equal depth the first triangle drawn stays.
        if (d >= depth[at]) continue;
        depth[at] = d;
        out.pixels[at] = shaded;
      }
  });
  return out;
}

} // namespace kav::tools
