#pragma once
// The General Information dialog: the page's general information record
// (names, terrain and tile picture, player class, game type, win and lose
// conditions, global effects, saves, spin-map zoom and the terrain overrides).
// OK stores every field and reloads the terrain, the environment or the tile
// picture when their names changed; Cancel changes nothing. It also opens the
// Map Colours dialog (dialogs/map_colours_dialog.h), which hands the fog colour
// back to this dialog's fields.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mission/document.h"
#include "platform/platform.h"

namespace kav::text {
class TextTable;
}
namespace kav::tools {
class MapColourTable;
}

namespace kav::dialogs {

inline constexpr int kConditionRows = 8;
inline constexpr int kStartTimes = 96; // 0000 .. 2345 in quarter hours
inline constexpr int kMaxSavesEntries = 10;
inline constexpr int kZoomSteps = 100;

// The game types in list order, with their attrib bit (-1: none).
struct GameType {
  const char* key; // Dialog Message
  int bit;
};
inline constexpr std::array<GameType, 12> kGameTypes = {{
    {"SINGLE PLAYER", -1}, {"COOPERATIVE", 24}, {"DEATHMATCH", 25}, {"TEAM_DEATHMATCH", 29},
    {"KING_OF_THE_HILL", 26}, {"TEAM_KING_OF_THE_HILL", 30}, {"CAPTURE_THE_FLAG", 28},
    {"ATTACK_AND_DEFEND", 23}, {"SEARCH_AND_DESTROY", 31}, {"FLAGBALL", 27},
    {"ATTACK_AND_SECURE", 16}, {"CONQUER_AND_CONTROL", 17},
}};
// The attrib bits the dialog sets.
inline constexpr int kAttribWater = 0, kAttribFogLevel = 1, kAttribFogColour = 2, kAttribWeather = 3,
                     kAttribRotate = 5, kAttribRespawn = 6, kAttribNight = 20, kAttribNightVision = 22;

// The limits the dialog puts on what is typed.
std::int32_t limitMurk(std::int64_t typed);          // 0..99
std::int32_t limitFogLevel(std::int64_t typed);      // 0..2000 m as 16.16
std::int32_t limitMinutesPerDay(std::int64_t typed); // 0, else 60..7200
std::int32_t limitWindSpeed(std::int64_t typed);     // above 44: 45
// Red, green and blue as typed, each kept modulo 256.
std::int32_t packColour(const std::array<std::int64_t, 3>& rgb);
// The game-type position shown for `attrib`.
int gameTypeOf(std::int32_t attrib);

struct GeneralFields {
  std::string name, designer; // at most 77 characters each
  int terrain = -1;           // index into terrainEntries(); -1 none
  int tilePicture = -1;
  int environment = -1;
  int playerClass = 0; // 0..2: Gray Wolves, Ranger, Tenth Mountain (values 1..3)
  int gameType = 0;    // position in kGameTypes
  bool singlePlayerRespawn = false;
  int zoom = 0; // 0..100
  std::array<bool, kConditionRows> winCritical{}, loseCritical{};
  std::array<int, kConditionRows> winCondition{}, loseCondition{};
  std::array<std::int64_t, kConditionRows> winScore{}, loseScore{};
  std::array<std::int64_t, 4> globalEffects{}; // health, mana, music, reverb
  int maxSaves = 0;                            // 0..9; -1 none chosen
  std::int64_t bonusExpiration = 0;
  bool waterOn = false;
  std::int64_t waterLevel = 0;
  std::array<std::int64_t, 3> waterColour{};
  std::int64_t murk = 0;
  bool fogLevelOn = false;
  std::int64_t fogLevel = 0;
  bool fogColourOn = false;
  std::array<std::int64_t, 3> fogColour{};
  int startTime = -1; // entry index 0..95; -1 none chosen
  std::int64_t minutesPerDay = 0;
  bool night = false, nightVision = false;
  int climate = 0; // 0..2; -1 none chosen
  std::int64_t windSpeed = 0, windDirection = 0;
  bool weatherOn = false;
  int weather = 0; // 0..2; -1 none chosen
  bool rotate = false;
};

// What the dialog needs of the editor around it.
struct GeneralServices {
  // The names (without extension) the data search finds.
  std::vector<std::string> terrains;     // *.trn
  std::vector<std::string> tilePictures; // trntile*.tga
  std::vector<std::string> environments; // *.env
  // The game's text table (the win and lose condition texts); null: none.
  const text::TextTable* gameTable = nullptr;
  // Reloads after OK stored a new name: the terrain (height-locked items are
  // made absolute around it), the environment, the tile picture.
  std::function<void()> reloadTerrain;
  std::function<void()> reloadEnvironment;
  std::function<void(const std::string& picture)> reloadTilePicture;
  // Marks the page modified (OK, and the Map Colours OK).
  std::function<void()> markModified;
  // The map-colour records; null: no Map Colours button.
  tools::MapColourTable* mapColours = nullptr;
};

class GeneralInfoDialog final : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "GENERALINFO";

  GeneralInfoDialog(mission::MissionDocument& document, GeneralServices services);
  std::string_view resourceName() const override { return kResource; }

  std::string title() const;
  GeneralFields& fields() { return m_fields; }
  const GeneralFields& fields() const { return m_fields; }

  const std::vector<std::string>& terrainEntries() const { return m_services.terrains; }
  const std::vector<std::string>& tilePictureEntries() const { return m_services.tilePictures; }
  const std::vector<std::string>& environmentEntries() const { return m_services.environments; }
  const std::vector<std::string>& winConditionEntries() const { return m_winTexts; }
  const std::vector<std::string>& loseConditionEntries() const { return m_loseTexts; }
  std::vector<std::string> playerClassEntries() const;
  std::vector<std::string> gameTypeEntries() const;
  std::vector<std::string> climateEntries() const;
  std::vector<std::string> weatherEntries() const;
  static std::string startTimeText(int entry); // "%04i" of the hhmm value
  static std::int32_t startTimeValue(int entry);

  // The Map Colours button (and the relabelled fog colour box) are there when
  // the editor has map-colour records.
  bool hasMapColours() const { return m_services.mapColours != nullptr; }
  // Opens the Map Colours dialog through the platform.
  int openMapColours();

  int ok();
  int cancel() { return platform::kDialogCancel; }

 private:
  mission::MissionDocument& m_document;
  GeneralServices m_services;
  GeneralFields m_fields;
  int m_shownZoom = 0;
  std::int64_t m_shownFogLevel = 0;
  std::vector<std::string> m_winTexts, m_loseTexts;
};

} // namespace kav::dialogs
