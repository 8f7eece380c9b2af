/*
 * Holds the fixed colour table and the two lookups into it, by index and by name.
 */
#include "mapview/palette.h"

namespace kav::mapview {

const std::array<PaletteEntry, kPaletteSize> kPalette = {{
    {0xFF8F00, "ORANGE"},     {0x000000, "BLACK"},     {0xFFFF00, "YELLOW"},
    {0xFF0000, "RED"},        {0x00FF00, "GREEN"},     {0x0000FF, "BLUE"},
    {0x8F8F8F, "GRAY"},       {0xDCDCDC, "LTGRAY"},    {0x8F008F, "PURPLE"},
    {0x00FFFF, "CYAN"},       {0xBB7106, "BROWN"},     {0x009186, "AQUA"},
    {0xB2006A, "INDIGO"},     {0xF4AC35, "TAN"},       {0x008F8F, "TEAL"},
    {0x8F0000, "DARKRED"},    {0xFFFFFF, "WHITE"},     {0x8F8FFF, "VIOLET"},
    {0xFF008F, "PINK"},       {0xFF00FF, "MAGENTA"},   {0x00008F, "DARKBLUE"},
    {0x008F00, "DARKGREEN"},  {0xA07B00, "DARKYELLOW"},
}};

std::uint32_t paletteColour(std::int32_t index) {
  // Negative and too-large indexes both fall back to white rather than reading past the table.
  if (index < 0 || index >= kPaletteSize) return kWhite;
  return kPalette[static_cast<std::size_t>(index)].colour;
}

int paletteIndex(std::string_view name) {
  // A linear search over the table; an unknown name yields 0, the orange entry, just as that
  // entry's own name does.
  for (int i = 0; i < kPaletteSize; ++i)
    if (kPalette[static_cast<std::size_t>(i)].name == name) return i;
  return 0;
}

} // namespace kav::mapview
