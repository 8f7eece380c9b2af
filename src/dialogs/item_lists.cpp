#include "dialogs/item_lists.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gamedata/picture.h"
#include "platform/paths.h"

namespace kav::dialogs {
namespace {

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
  if (record.graphic[0] == '\0' || width <= 0) return out;
  const std::string graphic(record.graphic, strnlen(record.graphic, sizeof record.graphic));
  // `width` pixels wide, the height keeping the picture's proportions.
  gamedata::PixelBlock block = gamedata::scaleToWidth(
      gamedata::loadPicture(platform::setExtension(graphic, "pcx")), width);
  if (block.empty()) return out;
  out.width = block.width;
  out.height = block.height;
  out.pixels = std::move(block.pixels);
  return out;
}

bool hasEverySubtype(const mission::CatalogRecord& record, std::span<const int> positions) {
  return std::all_of(positions.begin(), positions.end(),
                     [&](int bit) { return mission::hasSubtype(record.subtypes, bit); });
}

} // namespace kav::dialogs
