/*
 * Builds the Map Colours rows from the document's colour record and the caller's fog fields, lets
 * edits change them, and writes them back on OK. The constructor loads each record colour (grey
 * 0x80 channels when there is no record) and converts fog and horizon to shown strength with
 * tools::shownChannel. mirror() copies the fog row onto the horizon row while the horizon is tied,
 * and every fog edit calls it. ok() mirrors once more, turns halved rows back with storedChannel,
 * rebuilds the record's tick mask and colours, then returns the fog to the caller's fields and
 * calls the modified callback.
 */
#include "dialogs/map_colours_dialog.h"

#include <algorithm>

namespace kav::dialogs {
namespace {

// Fog and horizon are drawn at double strength by the game.
bool halved(int n) { return n == kFogRow || n == tools::kHorizonColour; }

// Typed and fog values may be far out of range, so they are clamped as 64-bit values before
// narrowing: -5 gives 0, 300 gives 255.
int limitChannel(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, 255)); }

// Splits 0xRRGGBB into {R, G, B}, ignoring any top byte: 0x336699 gives {0x33, 0x66, 0x99}.
std::array<int, 3> channelsOf(std::uint32_t rgb) {
  return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
}

} // namespace

MapColoursDialog::MapColoursDialog(tools::MapColourTable& table, const mission::MissionDocument& document,
                                   FogColourFields fog, std::function<void()> markModified)
    : m_table(table), m_document(document), m_fog(fog), m_markModified(std::move(markModified)) {
  const tools::MapColourRecord* record = table.find(document);
  for (int n = 0; n < tools::kMapColourCount; ++n) {
    ColourRow& row = m_rows[static_cast<std::size_t>(n)];
    // A null record leaves every row unticked at mid grey, and the horizon tied to the fog.
    if (!record) {
      row.rgb = {0x80, 0x80, 0x80};
      continue;
    }
    // Bit n of the record's flags is row n's tick.
    row.ticked = (record->flags >> n & 1) != 0;
    row.rgb = channelsOf(static_cast<std::uint32_t>(record->colours[static_cast<std::size_t>(n)]));
    if (halved(n))
      for (int& c : row.rgb) c = tools::shownChannel(c);
  }
  // The fog row comes from the General Information fields, not the record; its channels are
  // clamped first, then converted to shown strength.
  ColourRow& fogRow = m_rows[kFogRow];
  fogRow.ticked = fog.on;
  for (std::size_t c = 0; c < 3; ++c) fogRow.rgb[c] = tools::shownChannel(limitChannel(fog.rgb[c]));
  m_sameAsFog = record ? record->horizonSameAsFog : true;
  // Called last so a tied horizon starts as an exact copy of the finished fog row.
  mirror();
}

std::string MapColoursDialog::rowLabel(int row) {
  static constexpr const char* kLabels[kColourRows] = {"Sun / moon light", "Sky light (above)", "Ground light (below)",
                                                       "Horizon (fog band)", "Lightning flash", "Fog (distance haze)"};
  // Labels are indexed by row number, not by kColourRowOrder; any other row gives an empty label.
  return row >= 0 && row < kColourRows ? kLabels[row] : "";
}

// Packs the shown channels back into 0xRRGGBB, the inverse of channelsOf.
std::uint32_t MapColoursDialog::swatch(int n) const {
  const ColourRow& r = row(n);
  return static_cast<std::uint32_t>(r.rgb[0]) << 16 | static_cast<std::uint32_t>(r.rgb[1]) << 8 |
         static_cast<std::uint32_t>(r.rgb[2]);
}

// Copies the whole fog row, tick included. Since rowEnabled blocks direct horizon edits while
// tied, the two rows stay equal.
void MapColoursDialog::mirror() {
  if (!m_sameAsFog) return;
  m_rows[tools::kHorizonColour] = m_rows[kFogRow];
}

void MapColoursDialog::setChannel(int n, int channel, std::int64_t value) {
  // Out-of-range rows or channels, and the horizon while tied, are ignored without notice.
  if (n < 0 || n >= kColourRows || channel < 0 || channel > 2 || !rowEnabled(n)) return;
  m_rows[static_cast<std::size_t>(n)].rgb[static_cast<std::size_t>(channel)] = limitChannel(value);
  if (n == kFogRow) mirror();
}

void MapColoursDialog::setTicked(int n, bool on) {
  if (n < 0 || n >= kColourRows || !rowEnabled(n)) return;
  m_rows[static_cast<std::size_t>(n)].ticked = on;
  if (n == kFogRow) mirror();
}

// Tying copies the fog at once; untying leaves the horizon holding the fog's last values as its
// own.
void MapColoursDialog::setHorizonSameAsFog(bool on) {
  m_sameAsFog = on;
  mirror();
}

void MapColoursDialog::pick(int n, std::uint32_t rgb) {
  if (n < 0 || n >= kColourRows || !rowEnabled(n)) return;
  ColourRow& r = m_rows[static_cast<std::size_t>(n)];
  r.rgb = channelsOf(rgb);
  r.ticked = true;
  if (n == kFogRow) mirror();
}

int MapColoursDialog::ok() {
  // Ensures a tied horizon is stored as exactly the fog colour.
  mirror();
  auto stored = [](int n, const ColourRow& r) {
    std::array<int, 3> c = r.rgb;
    if (halved(n))
      for (int& v : c) v = tools::storedChannel(v);
    return c;
  };
  // With all record slots taken only the fog goes back.
  if (tools::MapColourRecord* record = m_table.recordOf(m_document, true)) {
    // The mask is rebuilt from zero, so an unticked row clears its bit.
    record->flags = 0;
    for (int n = 0; n < tools::kMapColourCount; ++n) {
      const ColourRow& r = m_rows[static_cast<std::size_t>(n)];
      if (r.ticked) record->flags |= 1 << n;
      const std::array<int, 3> c = stored(n, r);
      // Stored as 0xRRGGBB, with fog and horizon already halved back.
      record->colours[static_cast<std::size_t>(n)] = c[0] << 16 | c[1] << 8 | c[2];
    }
    record->horizonSameAsFog = m_sameAsFog;
  }
  // The fog always goes back to the caller's fields, even when no record slot was free.
  const ColourRow& fog = m_rows[kFogRow];
  m_fog.on = fog.ticked;
  const std::array<int, 3> c = stored(kFogRow, fog);
  for (std::size_t i = 0; i < 3; ++i) m_fog.rgb[i] = c[i];
  // The modified callback is optional; an empty one is skipped.
  if (m_markModified) m_markModified();
  return platform::kDialogOk;
}

} // namespace kav::dialogs
