#pragma once
// The BMS binary mission: the layout the game loads, shared by the exporter,
// the importer and the tests' structural reader. Little-endian throughout;
// strings are NUL-padded to their field, and a string as long as its field
// (or longer) keeps only the field's width and then has no NUL.
//
// File layout, in order:
//   header                       kHeaderSize bytes
//   default loadout list         header u16 at kLoadoutLength bytes
//   weapon availability list     header u16 at kAvailabilityLength bytes (0: absent)
//   item records, four sections  kItemRecordSize each; counts at kSectionCounts
//   waypoint lists 0..127        kBaseWaypointLists x kWaypointRecordSize
//   groups 0..63                 kGroupRecords x kGroupRecordSize
//   sound lists 0..31            kSoundRecords x kSoundRecordSize
//   area triggers                kAreaTriggerRecordSize each; u16 count at kAreaTriggerCount
//   event counts                 u32 events, u32 trigger rows, u32 action rows
//   events                       kEventRecordSize each
//   trigger rows, action rows    kRowSize each
//   area effects                 u32 count, then kAreaEffectRecordSize each
//   extra waypoint lists         "ZELX", u32 1, u32 128, lists 128..255
//   embedded mission (optional)  "ZELK" header, compressed MIS text, compressed .til

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace kav::mission::bms {

inline constexpr std::uint8_t kMagic[4] = {'B', 'M', 'S', 0x13};
inline constexpr std::size_t kHeaderSize = 616;

// Header offsets (widths in the comments; i32 unless said otherwise).
namespace header {
inline constexpr std::size_t kMagic = 0x000;       // 4 bytes
inline constexpr std::size_t kName = 0x004;        // char[32]
inline constexpr std::size_t kDesigner = 0x024;    // char[32]
inline constexpr std::size_t kTerrain = 0x044;     // char[16]
inline constexpr std::size_t kCnvFile = 0x054;     // char[16]
inline constexpr std::size_t kTtFile = 0x064;      // char[16]
inline constexpr std::size_t kLoadoutFile = 0x074; // char[16]
inline constexpr std::size_t kTerrainColor = 0x084;
inline constexpr std::size_t kAttrib = 0x088;
inline constexpr std::size_t kVisibleIf = 0x08C;
inline constexpr std::size_t kNotVisibleIf = 0x090;
inline constexpr std::size_t kArty = 0x094;
inline constexpr std::size_t kWaterLevel = 0x098;
inline constexpr std::size_t kFogLevel = 0x09C;
inline constexpr std::size_t kFogColor = 0x0A0;
inline constexpr std::size_t kSectionCounts = 0x0A4; // i32[4]: sections 1..4
inline constexpr std::size_t kEventCount = 0x0B4;
inline constexpr std::size_t kWeatherType = 0x0B8;
inline constexpr std::size_t kSubgoalsWin = 0x0BC;  // u8[8]
inline constexpr std::size_t kSubgoalsLose = 0x0C4; // u8[8]
inline constexpr std::size_t kSunset = 0x0DC;       // char[32]
inline constexpr std::size_t kWaterRed = 0x0F6;     // u8: water_color bits 16..23
inline constexpr std::size_t kWaterGreen = 0x0F7;   // u8: bits 8..15
inline constexpr std::size_t kWaterBlue = 0x0F8;    // u8: bits 0..7
inline constexpr std::size_t kMurk = 0x0F9;         // u8
inline constexpr std::size_t kWindSpeed = 0x0FC;
inline constexpr std::size_t kWindDirection = 0x100;
inline constexpr std::size_t kHardWin = 0x106;            // u8
inline constexpr std::size_t kHardLose = 0x107;           // u8
inline constexpr std::size_t kGenDefVal = 0x108;          // i32[4]
inline constexpr std::size_t kTerrainTileTga = 0x118;     // char[16]
inline constexpr std::size_t kBriefing = 0x128;           // char[256]
inline constexpr std::size_t kCriticalCount = 0x229;      // u8: mission-critical items, modulo 256
inline constexpr std::size_t kPlayerType = 0x22A;         // u8
inline constexpr std::size_t kMaxSaves = 0x22B;           // u8
inline constexpr std::size_t kWinScores = 0x22C;          // i8[8]: score / 100
inline constexpr std::size_t kLoseScores = 0x234;         // i8[8]
inline constexpr std::size_t kMapZoom = 0x23C;            // f32
inline constexpr std::size_t kAreaTriggerCount = 0x240;   // u16
inline constexpr std::size_t kLoadoutLength = 0x242;      // u16
inline constexpr std::size_t kBonusExpiration = 0x244;    // u16
inline constexpr std::size_t kAvailabilityLength = 0x246; // u16 (0: list absent)
inline constexpr std::size_t kStartTime = 0x248;          // u16: 8.8 fixed-point hours
inline constexpr std::size_t kMinutesPerDay = 0x24A;      // u16
inline constexpr std::size_t kMapColourExtension = 0x24C; // 28 bytes
inline constexpr std::size_t kMapColourExtensionSize = 28;
} // namespace header

// Item record offsets.
inline constexpr std::size_t kItemRecordSize = 172;
namespace item {
inline constexpr std::size_t kTypeId = 0x00;
inline constexpr std::size_t kNameIndex = 0x04;
inline constexpr std::size_t kId = 0x08;
inline constexpr std::size_t kBmsiAttributes = 0x0C; // u32
inline constexpr std::size_t kPosition = 0x10;       // i32[3], z absolute
inline constexpr std::size_t kWpDistance = 0x1C;
inline constexpr std::size_t kPerception2 = 0x20;
inline constexpr std::size_t kPerfectionist2 = 0x24;
inline constexpr std::size_t kEdistances = 0x28; // i32[2]
inline constexpr std::size_t kWpNumber = 0x30;
inline constexpr std::size_t kWaccuracy2 = 0x34;   // u16
inline constexpr std::size_t kWaccuracy1 = 0x36;   // u16, never above waccuracy2
inline constexpr std::size_t kHeading = 0x38;      // i16, modulo 360
inline constexpr std::size_t kPitch = 0x3A;        // i16, modulo 360
inline constexpr std::size_t kRoll = 0x3C;         // i16, modulo 360
inline constexpr std::size_t kMoveTimer = 0x3E;    // u16
inline constexpr std::size_t kCrouchTimer = 0x40;  // u16
inline constexpr std::size_t kShootTimer = 0x42;   // u16
inline constexpr std::size_t kWpAdvTrigger = 0x44; // u16 (-1: 0xFFFF)
inline constexpr std::size_t kAttention = 0x46;    // u16
inline constexpr std::size_t kAlertState = 0x48;   // u8
inline constexpr std::size_t kTeam = 0x49;
inline constexpr std::size_t kNoMoreThan = 0x4A;
inline constexpr std::size_t kNoLessThan = 0x4B;
inline constexpr std::size_t kWeaponType = 0x4C;
inline constexpr std::size_t kSweaponType = 0x4D;
inline constexpr std::size_t kGroupId = 0x4E;
inline constexpr std::size_t kWaypointId = 0x4F;
inline constexpr std::size_t kObliqueness = 0x50;
inline constexpr std::size_t kMapSymbol = 0x51;
inline constexpr std::size_t kBlinkParentA = 0x54;
inline constexpr std::size_t kBlinkParentB = 0x55;
inline constexpr std::size_t kBlinkGroupB = 0x56;
inline constexpr std::size_t kBlinkGroupA = 0x57;
inline constexpr std::size_t kGroupRel = 0x58;
inline constexpr std::size_t kAdvanceTimer = 0x5C;
inline constexpr std::size_t kTtoolIndex = 0x60;
inline constexpr std::size_t kWpGoal = 0x64;          // u8[4]
inline constexpr std::size_t kIaiName = 0x68;         // char[8], no NUL when 8 long
inline constexpr std::size_t kAiTextfile = 0x70;      // char[8], likewise
inline constexpr std::size_t kGenString = 0x78;       // char[32], at most 31 characters
inline constexpr std::size_t kGrenades = 0x98;        // u8
inline constexpr std::size_t kMissionCritical = 0x9A; // u8
inline constexpr std::size_t kLfpGroup = 0x9B;        // u8
inline constexpr std::size_t kMaxAttackDistance = 0x9C;
inline constexpr std::size_t kNextSsn = 0xA0;
inline constexpr std::size_t kColorOverride = 0xA4; // u8
inline constexpr std::size_t kTeamBudget = 0xA5;    // u8
} // namespace item

inline constexpr int kItemSections = 4;

// Waypoint list record: i32 attrib, i32 member count, i32[32] section-3 positions.
inline constexpr std::size_t kWaypointRecordSize = 136;
inline constexpr int kWaypointPositions = 32;
inline constexpr int kBaseWaypointLists = 128; // lists 0..127 in the base part

// Group record: u32 flags, u32 0, i32 commander, i32 10, 16 zero bytes.
inline constexpr std::size_t kGroupRecordSize = 32;
inline constexpr int kGroupRecords = 64;
inline constexpr std::int32_t kGroupFixedValue = 10;

// Sound list record: 4 zero bytes, char[16] file name.
inline constexpr std::size_t kSoundRecordSize = 20;
inline constexpr int kSoundRecords = 32;
inline constexpr std::size_t kSoundFileNameSize = 16;

// Area trigger record: i32 number, min x, max x, min y, max y, min z, max z, attrib.
inline constexpr std::size_t kAreaTriggerRecordSize = 32;

// Event counts: u32 events, u32 trigger rows, u32 action rows.
inline constexpr std::size_t kEventCountsSize = 12;
// Event record: u32 attrib, u32 first trigger, u32 first action, u16 0,
// u16 reset x 64, u16 0, u16 delay x 64, u8 0, u8 triggers, u8 actions, u8 0.
inline constexpr std::size_t kEventRecordSize = 24;
inline constexpr int kEventTimeScale = 64;
namespace event {
inline constexpr std::size_t kAttrib = 0;
inline constexpr std::size_t kFirstTrigger = 4;
inline constexpr std::size_t kFirstAction = 8;
inline constexpr std::size_t kResetValue = 14;   // u16
inline constexpr std::size_t kDelayValue = 18;   // u16
inline constexpr std::size_t kTriggerCount = 21; // u8
inline constexpr std::size_t kActionCount = 22;  // u8
} // namespace event
// Trigger and action rows: eight i32, element 1 with its two top bits cleared.
inline constexpr std::size_t kRowSize = 32;
inline constexpr std::uint32_t kRowCodeMask = 0x3FFFFFFF;

// Area effects: u32 count, then records of min x, min y, min z, max x, max y,
// max z, kind, value, second value (all i32).
inline constexpr std::size_t kAreaEffectRecordSize = 36;
// An effect whose z extent is below half a unit covers every height.
inline constexpr std::int32_t kFlatEffectExtent = 0x8000;
inline constexpr std::int32_t kFullHeightTop = 0x40000000;

// The extra waypoint lists block: lists 128..255.
inline constexpr std::uint8_t kExtraListsMagic[4] = {'Z', 'E', 'L', 'X'};
inline constexpr std::uint32_t kExtraListsVersion = 1;
inline constexpr std::uint32_t kExtraListsCount = 128;
inline constexpr std::size_t kExtraListsBlockSize = 12 + kExtraListsCount * kWaypointRecordSize;

// The embedded mission block.
inline constexpr std::uint8_t kEmbeddedMagic[4] = {'Z', 'E', 'L', 'K'};
inline constexpr std::uint32_t kEmbeddedVersion = 1;
inline constexpr std::size_t kEmbeddedHeaderSize = 28;
namespace embedded {
inline constexpr std::size_t kVersion = 4;
inline constexpr std::size_t kFormat = 8;     // compression code (0x0104 or 0x0102)
inline constexpr std::size_t kMisSize = 12;   // MIS text, uncompressed
inline constexpr std::size_t kMisPacked = 16; // MIS text, compressed
inline constexpr std::size_t kTilSize = 20;   // tile file, uncompressed (0: none)
inline constexpr std::size_t kTilPacked = 24; // tile file, compressed
} // namespace embedded

// --- little-endian access ---

inline void putU8(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
}
inline void putU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void putI32(std::uint8_t* p, std::int32_t v) {
  putU32(p, static_cast<std::uint32_t>(v));
}
inline void putF32(std::uint8_t* p, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  putU32(p, bits);
}
// Copies `text` into a field of `width` bytes: cut to the width, the rest
// zero (so a text of `width` characters or more has no NUL).
inline void putText(std::uint8_t* p, std::size_t width, std::string_view text) {
  const std::size_t n = text.size() < width ? text.size() : width;
  if (n > 0) std::memcpy(p, text.data(), n);
  std::memset(p + n, 0, width - n);
}

inline std::uint16_t getU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t getU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t getI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(getU32(p));
}
inline float getF32(const std::uint8_t* p) {
  const std::uint32_t bits = getU32(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
// The text of a field of `width` bytes (up to its first NUL, or the whole field).
inline std::string_view getText(const std::uint8_t* p, std::size_t width) {
  const void* end = std::memchr(p, 0, width);
  return {reinterpret_cast<const char*>(p),
          end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - p) : width};
}

} // namespace kav::mission::bms
