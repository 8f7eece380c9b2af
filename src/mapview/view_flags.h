#pragma once
// The view flags of the map (ViewState::viewFlags): display switches whose bits
// 1..15 also filter item classes and bits 16..20 teams.

#include <cstdint>

namespace kav::mapview {

inline constexpr std::uint32_t kFlagVehicles = 1u << 1;
inline constexpr std::uint32_t kFlagDecorations = 1u << 2;
inline constexpr std::uint32_t kFlagPeople = 1u << 3;
inline constexpr std::uint32_t kFlagMarkers = 1u << 4;  // also waypoint and next-SSN links
inline constexpr std::uint32_t kFlagBuildings = 1u << 5;
inline constexpr std::uint32_t kFlagObjects = 1u << 6;
inline constexpr std::uint32_t kFlagFoliage = 1u << 9;
inline constexpr std::uint32_t kFlagWater = 1u << 10;   // water tint; class 10 items
inline constexpr std::uint32_t kFlagFovCones = 1u << 11; // view cones; arrowheads on links
inline constexpr std::uint32_t kFlagTileShow = 1u << 12;
inline constexpr std::uint32_t kFlagWpDist = 1u << 13;
inline constexpr std::uint32_t kFlagVehSpawnCircle = 1u << 14;
inline constexpr std::uint32_t kFlagTeamGreen = 1u << 16;
inline constexpr std::uint32_t kFlagTeamBlue = 1u << 17;
inline constexpr std::uint32_t kFlagTeamRed = 1u << 18;
inline constexpr std::uint32_t kFlagTeam3 = 1u << 19;
inline constexpr std::uint32_t kFlagTeam4 = 1u << 20;
inline constexpr std::uint32_t kFlagAreaTriggers = 1u << 21;
inline constexpr std::uint32_t kFlagAbsoluteMode = 1u << 23;

} // namespace kav::mapview
