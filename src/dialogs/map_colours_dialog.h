#pragma once
// The Map Colours dialog: which of the five environment lighting colours the
// mission replaces, with what, and whether the horizon follows the fog. The
// fog row is the General Information dialog's fog colour: the dialog reads it
// from that dialog's fields and hands it back there on OK (it reaches the
// document with that dialog's own OK). Fog and horizon are shown at the
// strength players see and stored halved.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "tools/map_colours.h"

namespace kav::mission {
class MissionDocument;
}

namespace kav::dialogs {

// Rows 0..4 are the colours of tools::MapColour; row 5 is the fog.
inline constexpr int kFogRow = 5;
inline constexpr int kColourRows = 6;
// The order the rows are shown in.
inline constexpr std::array<int, kColourRows> kColourRowOrder = {kFogRow, tools::kHorizonColour, tools::kSunColour,
                                                                 tools::kSkyColour, tools::kGroundColour,
                                                                 tools::kLightningColour};

struct ColourRow {
  bool ticked = false;
  std::array<int, 3> rgb{}; // as shown, 0..255
};

// The fog colour of the General Information dialog, as its fields hold it.
struct FogColourFields {
  bool& on;
  std::array<std::int64_t, 3>& rgb;
};

class MapColoursDialog final : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "MAPCOLOURS";

  MapColoursDialog(tools::MapColourTable& table, const mission::MissionDocument& document, FogColourFields fog,
                   std::function<void()> markModified);
  std::string_view resourceName() const override { return kResource; }

  static std::string rowLabel(int row);
  const ColourRow& row(int n) const { return m_rows[static_cast<std::size_t>(n)]; }
  bool horizonSameAsFog() const { return m_sameAsFog; }
  // The horizon row's tick, fields and Pick button follow the fog while the
  // horizon is tied to it.
  bool rowEnabled(int n) const { return n != tools::kHorizonColour || !m_sameAsFog; }
  // The swatch colour, 0xRRGGBB.
  std::uint32_t swatch(int n) const;

  // A typed channel (limited to 0..255).
  void setChannel(int n, int channel, std::int64_t value);
  void setTicked(int n, bool on);
  void setHorizonSameAsFog(bool on);
  // A colour the chooser gave (0xRRGGBB): into the row's fields, row ticked.
  void pick(int n, std::uint32_t rgb);

  int ok();
  int cancel() { return platform::kDialogCancel; }

 private:
  void mirror();

  tools::MapColourTable& m_table;
  const mission::MissionDocument& m_document;
  FogColourFields m_fog;
  std::function<void()> m_markModified;
  std::array<ColourRow, kColourRows> m_rows{};
  bool m_sameAsFog = true;
};

} // namespace kav::dialogs
