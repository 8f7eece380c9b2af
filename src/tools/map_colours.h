#pragma once
// Map colours: a mission may replace five of its environment's lighting
// colours (sun or moon light, sky light, ground light, horizon band, lightning
// flash) with fixed colours of its own, and may tie the horizon to the fog
// colour. The choices live in a record per document, in a table of 8 records
// for the whole editor; they travel as extra keys of the MIS general
// information and as the 28-byte extension of the BMS header.
//
// The table does not own documents: a record names its document, and the
// document's reset frees it (PageHooks::releaseMapColours). The owner of the
// page hooks (the editor's Application, kavtool's mission session) owns one
// table and routes PageHooks::readMapColourKey / writeMapColourKeys /
// fillMapColourExtension / releaseMapColours to it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kav::mission {
class MissionDocument;
}

namespace kav::tools {

// The five colours, in record and file order.
enum MapColour : int { kSunColour, kSkyColour, kGroundColour, kHorizonColour, kLightningColour };
inline constexpr int kMapColourCount = 5;
// Flag bit n: colour n is used.
inline constexpr int kMapColourFlagMask = 0x1F;
inline constexpr int kMapColourSlots = 8;

// The MIS keys of the five colours, in order.
inline constexpr std::array<std::string_view, kMapColourCount> kMapColourKeys = {
    "zel_env_sun", "zel_env_sky", "zel_env_ground", "zel_env_horizon", "zel_env_lightning"};
inline constexpr std::string_view kMapColourFlagsKey = "zel_env_flags";
inline constexpr std::string_view kMapColourHorizonFogKey = "zel_env_horizon_fog";

// The BMS header extension (at header offset 0x24C).
inline constexpr std::size_t kMapColourExtensionSize = 28;
inline constexpr std::uint8_t kMapColourExtensionVersion = 1;
inline constexpr std::uint8_t kMapColourFogFlag = 0x20; // the mission's fog colour is on
// The general information attrib bit that switches the fog colour on.
inline constexpr std::int32_t kFogColourAttrib = 0x04;

struct MapColourRecord {
  const mission::MissionDocument* document = nullptr; // nullptr: a free slot
  int flags = 0;                                      // bit n: colour n is used
  std::array<std::int32_t, kMapColourCount> colours{}; // 0xRRGGBB; horizon at game strength
  bool horizonSameAsFog = false;                      // the horizon follows the fog colour
};

class MapColourTable {
 public:
  // The document's record; with `create`, a missing one takes the first free
  // slot (flags 0, colours 0, horizon not tied to the fog). nullptr when there
  // is none, or when all 8 slots are taken.
  MapColourRecord* recordOf(const mission::MissionDocument& document, bool create);
  const MapColourRecord* find(const mission::MissionDocument& document) const;
  // Frees the document's record (a document reset calls this).
  void release(const mission::MissionDocument& document);
  // Records in use.
  int used() const;

  // One key line of the general information: true when the key is a map-colour
  // key and was taken. A key that begins with "zel" takes or creates the
  // document's record first; with all slots taken the keys are ignored (not
  // taken, so the reader skips them as unknown general keys).
  bool readKey(const mission::MissionDocument& document, std::string_view key,
               std::string_view value);
  // The map-colour lines of the general information (CR LF ends), appended to
  // `out`; nothing unless the record uses a colour or ties the horizon to the
  // fog.
  void writeKeys(const mission::MissionDocument& document, std::string& out) const;
  // Fills the BMS header extension for the document. With the horizon tied to
  // the fog, the record itself takes the fog colour as its horizon (flag bit 3)
  // while the fog colour is on, and drops bit 3 while it is off. The block stays
  // untouched (zero) when there is nothing to say.
  void fillExtension(const mission::MissionDocument& document,
                     std::span<std::uint8_t, kMapColourExtensionSize> extension);

  // Frees every record.
  void clear() { m_records = {}; }

 private:
  std::array<MapColourRecord, kMapColourSlots> m_records{};
};

// The game draws the fog and the horizon at double strength, so their channels
// are stored halved: a channel as the dialog shows it (0..255) from the stored
// one (0..127), and back.
int shownChannel(int stored);
int storedChannel(int shown);

} // namespace kav::tools
