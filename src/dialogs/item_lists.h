#pragma once
// What the item-choosing dialogs share (Insert Item, Search Items): the type
// filter list and the preview picture of a catalog record's graphic.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "mission/item_catalog.h"

namespace kav::dialogs {

// The type filter list: the class and its label.
struct TypeFilterEntry {
  int typeClass;
  std::string_view text;
};
std::span<const TypeFilterEntry> itemTypeFilters();

// A picture for the preview (0xAARRGGBB, top row first).
struct PreviewPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool empty() const { return pixels.empty(); }
};

inline constexpr int kPreviewWidth = 200;

// The PCX picture named after the record's graphic, `width` pixels wide with
// the picture's proportions kept; empty without a graphic or a readable picture.
PreviewPicture graphicPreview(const mission::CatalogRecord& record, int width = kPreviewWidth);

// Whether a catalog record has every subtype of `positions` (registry positions).
bool hasEverySubtype(const mission::CatalogRecord& record, std::span<const int> positions);

} // namespace kav::dialogs
