#pragma once
// The map's 23 named colours. Layer, waypoint-list and area-trigger colours of
// the document are indexes into this table; the names double as keys of the
// text section "Colors".

#include <array>
#include <cstdint>
#include <string_view>

namespace kav::mapview {

struct PaletteEntry {
  std::uint32_t colour; // 0x00RRGGBB
  std::string_view name;
};

inline constexpr int kPaletteSize = 23;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

extern const std::array<PaletteEntry, kPaletteSize> kPalette;

// The colour of palette entry `index`; white for an index outside the table.
std::uint32_t paletteColour(std::int32_t index);
// The index of the entry called `name` (exact spelling); 0 when there is none.
int paletteIndex(std::string_view name);

} // namespace kav::mapview
