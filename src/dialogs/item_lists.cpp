/*
 * Gives the item-choosing dialogs three things: a fixed table of class filters, a scaled preview
 * of a catalog record's PCX graphic, and a check that a record carries a set of subtypes. The
 * preview imports the picture named after the record's graphic and samples it, nearest pixel, at
 * the requested width, with a height that follows the picture's proportions.
 */
#include "dialogs/item_lists.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gamedata/image.h"
#include "platform/paths.h"

namespace kav::dialogs {
namespace {

// The list runs in the order shown, and the class numbers are not contiguous: 7 and 8 are absent
// and the last entry is 101.
constexpr TypeFilterEntry kTypeFilters[] = {
    {0, "All"},     {1, "Vehicles"}, {2, "Decorations"}, {3, "People"},    {4, "Markers"},
    {5, "Buildings"}, {6, "Objects"}, {9, "Foliage"},    {10, "PowerUps"}, {101, "Utilities"},
};

} // namespace

std::span<const TypeFilterEntry> itemTypeFilters() {
  return kTypeFilters;
}

PreviewPicture graphicPreview(const mission::CatalogRecord& record, int width) {
  PreviewPicture out;
  // An empty graphic name or a width of zero or less gives an empty picture.
  if (record.graphic[0] == '\0' || width <= 0) return out;
  // The graphic array may be filled to its end with no terminator, so strnlen bounds the copy.
  const std::string graphic(record.graphic, strnlen(record.graphic, sizeof record.graphic));
  gamedata::Image image;
  if (gamedata::importPcx32(image, platform::setExtension(graphic, "pcx")) != gamedata::kImportOk ||
      image.width == 0 || image.height == 0 || image.pixels.empty())
    return out;
  out.width = width;
  // The height keeps the proportions and is at least one row. For example, a 400x300 picture at
  // width 200 gives 300*200/400 = 150 rows.
  out.height = std::max(1, image.height * width / image.width);
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Each output pixel takes the nearest source pixel. When 400 columns shrink to 200, output
      // column 1 reads source column 1*400/200 = 2.
      const int sx = x * image.width / out.width, sy = y * image.height / out.height;
      out.pixels[static_cast<std::size_t>(y * out.width + x)] =
          image.pixels[static_cast<std::size_t>(sy * image.width + sx)];
    }
  return out;
}

// An empty `positions` gives true.
bool hasEverySubtype(const mission::CatalogRecord& record, std::span<const int> positions) {
  return std::all_of(positions.begin(), positions.end(),
                     [&](int bit) { return mission::hasSubtype(record.subtypes, bit); });
}

} // namespace kav::dialogs
