/*
 * Holds the constant tables that define mission event rows and reads them to name codes, list
 * choices and describe rows. Trigger rows have categories and conditions; action rows have types
 * and subtypes. For each row the tables give the variables it uses, the value list that fills each
 * one, and its display text. Every lookup scans a table in order, so the first matching row wins
 * and row order matters. Labels resolve through the "Triggers" section of the editor text table or
 * as fixed text. fillList builds chooser entries from numeric ranges, named lists or the mission
 * document, while describeTrigger and describeAction pick a text row and hand it to describeWith;
 * AI-change actions nest the subtype's text through aiText.
 */
#include "mission/event_vocabulary.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <initializer_list>
#include <optional>
#include <unordered_map>

#include "mission/document.h"
#include "mission/services.h"
#include "text/sound_names.h"
#include "text/text_util.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

// Section of the editor text table in which every Label key, the NULL text and most inline texts
// are looked up.
constexpr std::string_view kTriggers = "Triggers";
constexpr int kAny = INT_MIN; // a table row that matches every condition or subtype

// --- table building blocks ---

constexpr Label K(std::string_view key) {
  // Builds a label resolved by key; Label::text looks it up in kTriggers, and fill uses the key's
  // entry as a format.
  return {key, {}};
}
// Builds a label shown as written; fill treats the fixed text itself as the format whenever the
// key is empty.
constexpr Label F(std::string_view fixed) {
  return {{}, fixed};
}

// A small set of codes; empty matches every code.
struct CodeSet {
  // Only the first `count` entries mean anything; the constructor fills them in list order and the
  // list must hold at most eight codes.
  std::array<int, 8> codes{};
  int count = 0;
  constexpr CodeSet() = default;
  constexpr CodeSet(std::initializer_list<int> list) {
    for (int c : list) codes[static_cast<std::size_t>(count++)] = c;
  }
  // Linear scan of the stored codes. An empty set matches everything, which is how
  // ActionVariablesRow's default `subtypes` means any subtype. Example: CodeSet{3, 12, 13,
  // 21}.matches(12) is true and matches(4) is false.
  constexpr bool matches(int code) const {
    if (count == 0) return true;
    for (int i = 0; i < count; ++i)
      if (codes[static_cast<std::size_t>(i)] == code) return true;
    return false;
  }
};

// A code as it is stored in a row, paired with its label; lookups by code use the first entry with
// that code.
struct CodeName {
  int code;
  Label label;
  // False keeps the code nameable when a file holds it, but offeredOf leaves it out of the lists
  // the editor offers.
  bool offered = true;
};

// Pairs a variable's label with the value list that fills its chooser; fillList later turns the
// list into entries.
constexpr VariableUse V(Label label, ValueList list) {
  return {label, list};
}
using VL = ValueList;

// --- categories and conditions ---

constexpr CodeName kOnlyNull[] = {{0, K("NULL")}};

constexpr CodeName kGroupConditions[] = {
    {0, K("NULL")},           {1, K("SAW_GROUP")},
    {2, K("TARGETED_GROUP")}, {13, K("SHOT_GROUP")},
    {3, K("CONDITION_RED")},  {14, K("CONDITION_YELLOW")},
    {4, K("ALL_DESTROYED")},  {5, K("ANY_ALIVE")},
    {6, K("LOST_X_UNITS")},   {7, K("REACHED_WAYPOINT")},
    {9, K("ALL_INTACT")},     {10, K("AREA_TRIGGER")},
    {11, K("HOLDS_ITEM")},    {12, K("HAS_X_UNITS")},
    {16, K("SAW_SINGLE")},    {15, K("TARGETED_SINGLE")},
    {17, K("SHOT_SINGLE")},
};

// Uses the same codes as the group list with per-item keys, plus 42..45, which have fixed labels
// instead of Triggers keys.
constexpr CodeName kSingleConditions[] = {
    {0, K("NULL")},           {1, K("SAW_GROUP")},
    {2, K("TARGETED_GROUP")}, {13, K("SHOT_GROUP")},
    {3, K("CONDITION_RED")},  {14, K("CONDITION_YELLOW")},
    {4, K("DEAD")},           {5, K("ALIVE")},
    {6, K("LOST_X_HP")},      {7, K("REACHED_WAYPOINT")},
    {9, K("FULL_HP")},        {10, K("AREA_TRIGGER")},
    {11, K("HOLDS_ITEM")},    {12, K("HAS_X_HP")},
    {16, K("SAW_SINGLE")},    {15, K("TARGETED_SINGLE")},
    {17, K("SHOT_SINGLE")},   {42, F("On Top of SSN")},
    {43, F("Near SSN")},      {44, F("Has LOS to SSN")},
    {45, F("Sees SSN")},
};

// Comparison codes for the MISSION_VARIABLE category; kTriggerTexts shows a negated comparison as
// its complement, so a negated LESS_THAN reads as MISVAR_IS_GTE.
constexpr CodeName kMissionVariableConditions[] = {
    {0, K("NULL")},         {1, K("EQUALS")},          {2, K("LESS_THAN")},
    {3, K("GREATER_THAN")}, {4, K("LESS_THAN_EQUAL")}, {5, K("GREATER_THAN_EQUAL")},
};

// Codes 1 and 2 are named but not offered, so offeredConditions(kCategoryTeammates) yields {0, 3}.
constexpr CodeName kTeammateConditions[] = {
    {0, K("NULL")},
    {3, K("TEAMMATE_EVAC")},
    {1, K("TEAMMATE_ENABLED"), false},
    {2, K("TEAMMATE_MEDIC"), false},
};

// Player tests; codes 38..41 carry fixed labels and take an item as their only variable in
// kTriggerVariables.
constexpr CodeName kPlayerConditions[] = {
    {0, K("NULL")},
    {18, K("PLAYER_BERSERK_TEST")},
    {19, K("PLAYER_1STPERSON_TEST")},
    {20, K("PLAYER_3RDPERSON_TEST")},
    {21, K("PLAYER_COCKPITVIEW_TEST")},
    {34, K("PLAYER_DLGDONE_TEST")},
    {35, K("PLAYER_DLGFINISHED_TEST")},
    {36, K("PLAYER_AWOL_TEST")},
    {37, K("PLAYER_SATCHEL_TEST")},
    {38, F("Attached To SSN")},
    {39, F("Standing On SSN")},
    {40, F("Driving SSN")},
    {41, F("On Gun SSN")},
};

// `usesConditions` false makes triggerVariables treat the condition as 0. `conditions` is still
// set, to kOnlyNull, so offeredConditions and conditionLabel still have a list to read.
struct Category {
  int code;
  Label label;
  bool usesConditions;
  std::span<const CodeName> conditions;
};

constexpr Category kCategories[] = {
    {kCategoryNull, K("NULL"), false, kOnlyNull},
    {kCategoryGroup, K("GROUP"), true, kGroupConditions},
    {kCategorySingle, K("SINGLE"), true, kSingleConditions},
    {kCategoryEvent, K("EVENT"), false, kOnlyNull},
    {kCategoryMissionVariable, K("MISSION_VARIABLE"), true, kMissionVariableConditions},
    {kCategorySecondTime, K("SECOND_TIME"), false, kOnlyNull},
    {kCategoryTeammates, K("TEAMMATES"), true, kTeammateConditions},
    {kCategoryPlayer, K("PLAYER"), true, kPlayerConditions},
};

// --- action types and subtypes ---

constexpr CodeName kActionTypes[] = {
    {0, K("NULL")},
    {1, K("REDIRECT_GROUP_TO")},
    {2, K("KILL_GROUP")},
    {3, K("CHANGE_GROUP_AI")},
    {4, K("VAPORIZE_GROUP")},
    {5, K("MISVAR_CHANGE")},
    {6, K("OUTPUT_TEXT")},
    {7, K("PLAY_WAVLIST")},
    {8, K("BLUE_WIN")},
    {9, K("RED_WIN")},
    {10, K("GREEN_WIN")},
    {11, K("GROUP_VELOCITY")},
    {12, K("AREA_AI_RED")},
    {13, K("AREA_AI_BLUE")},
    {14, K("SUB_GOAL_WON")},
    {15, K("SUB_GOAL_LOST")},
    {16, K("CHANGE_GTEAM_ACTION")},
    {17, K("CHANGE_GROUP_ACTION")},
    {18, K("GROUP_TELEPORT_ACTION")},
    {19, K("REDIRECT_SINGLE_TO")},
    {20, K("KILL_SINGLE")},
    {21, K("CHANGE_SINGLE_AI")},
    {22, K("VAPORIZE_SINGLE")},
    {23, K("SINGLE_VELOCITY")},
    {24, K("CHANGE_STEAM_ACTION")},
    {25, K("SINGLE_CHANGE_GROUP")},
    {26, K("SINGLE_TELEPORT_ACTION")},
    {27, K("PARTICLE_EFFECT_ACTION")},
    {30, K("GROUP_OPEN_DOOR_ACTION")},
    {31, K("GROUP_CLOSE_DOOR_ACTION")},
    {32, K("GROUP_RESET_HASVISITED")},
    {33, K("SINGLE_RESET_HASVISITED")},
    {34, K("RESET_EVENT")},
    {35, K("SHOW_WIN_SUBGOAL")},
    {36, K("SHOW_LOSE_SUBGOAL")},
    {37, K("ATTACH_TO_EMPLACED")},
    {38, K("SET_LIGHT_STATE")},
    {39, K("TEAMMATES")},
    {40, K("SHOW_WAYPOINTS")},
    {41, K("EXECUTE_WAC")},
    {42, K("SSN_TARGET_SSN_PRI")},
    {43, K("SSN_TARGET_SSN_EXC")},
    {44, K("SSN_TARGET_GROUP_PRI")},
    {45, K("SSN_TARGET_GROUP_EXC")},
    {46, K("GROUP_TARGET_SSN_PRI")},
    {47, K("GROUP_TARGET_SSN_EXC")},
    {48, K("GROUP_TARGET_GROUP_PRI")},
    {49, K("GROUP_TARGET_GROUP_EXC")},
};

// AI changes shared by action types 3, 12, 13 and 21 through kSubtypeLists. The order is the
// offered order, which is why 22, 44 and 31 sit out of numeric order.
constexpr CodeName kAiSubtypes[] = {
    {0, K("NULL")},
    {2, K("GUARDER")},
    {5, K("RED_ALERT")},
    {22, K("YELLOW_ALERT")},
    {6, K("GREEN_ALERT")},
    {8, K("ACCURACY")},
    {15, K("BLIND")},
    {16, K("BERSERK")},
    {17, K("CLIMBER")},
    {21, K("COWARD")},
    {26, K("DRIVESKILL")},
    {27, K("AIMSKILL")},
    {28, K("AISETSTATE")},
    {29, K("COMBATSPEED")},
    {30, K("PATROLSPEED")},
    {44, K("TARGETSSN")},
    {32, K("AIUSEWPZ")},
    {33, K("AICLEARWPZ")},
    {34, K("PLAYPARTANIM")},
    {40, K("AINODEPATH")},
    {41, K("ATTACKDISTANCE")},
    {42, K("ENGAGEDISTANCE")},
    {43, K("INDESTRUCTABLE")},
    {31, K("FIND_AND_USE")},
    {45, K("STARTFIRING")},
    {46, K("FIRING_ANGLE")},
};

// Subtypes of MISVAR_CHANGE (type 5); kActionVariables gives 1..3 a value and 4..5 only the
// variable number.
constexpr CodeName kVariableSubtypes[] = {
    {0, K("NULL")},         {1, K("SET_VARIABLE")},       {2, K("ADD_VARIABLE")},
    {3, K("SUB_VARIABLE")}, {4, K("INCREMENT_VARIABLE")}, {5, K("DECREMENT_VARIABLE")},
};

// Subtype 1 is named but not offered; describeAction still has a text for it.
constexpr CodeName kTeammateSubtypes[] = {
    {0, K("NULL")},
    {2, K("TEAMMATE_CALL_EVAC_TT")},
    {3, K("TEAMMATE_CALL_EVAC_AT")},
    {1, K("TEAMMATE_CALL_MEDIC"), false},
};

// Maps a set of action types to their subtype list. subtypesOf, typeUsesSubtypes and
// offeredSubtypes all take the first entry whose types match.
struct SubtypeList {
  CodeSet types;
  std::span<const CodeName> subtypes;
};

// The four AI-change types share one list; every type missing here has no subtypes and falls back
// to kOnlyNull.
constexpr SubtypeList kSubtypeLists[] = {
    {{3, 12, 13, 21}, kAiSubtypes},
    {{5}, kVariableSubtypes},
    {{39}, kTeammateSubtypes},
};

// --- trigger variables ---

struct TriggerVariablesRow {
  // Matched against the category and against the condition, which is already forced to 0 for
  // categories without a condition list.
  int category;
  CodeSet conditions;
  // Unlisted trailing entries stay value-initialised, so a row naming one variable leaves slots 2
  // and 3 empty.
  std::array<VariableUse, 3> vars;
};

// The first row matching both category and condition wins. Pairs with no row, such as SECOND_TIME,
// TEAMMATES or player tests 18..21, return no variables. The EVENT row lists condition 0, which
// always matches because EVENT has no condition list.
constexpr TriggerVariablesRow kTriggerVariables[] = {
    {kCategoryGroup, {1, 2, 13}, {V(K("GROUP1"), VL::Groups), V(K("GROUP2"), VL::Groups)}},
    {kCategoryGroup, {3, 4, 5, 9, 14}, {V(K("GROUP1"), VL::Groups)}},
    {kCategoryGroup, {6, 12}, {V(K("GROUP1"), VL::Groups), V(K("NUM_UNITS"), VL::Range0To128)}},
    {kCategoryGroup,
     {7},
     {V(K("GROUP1"), VL::Groups), V(K("WAYPOINT_LIST"), VL::WaypointLists),
      V(K("WAYPOINT_NUMBER"), VL::WaypointNumbers)}},
    {kCategoryGroup, {10}, {V(K("GROUP"), VL::Groups), V(K("AREA"), VL::AreaTriggers)}},
    {kCategoryGroup, {11}, {V(K("GROUP"), VL::Groups), V(K("ITEM_GROUP"), VL::Groups)}},
    {kCategoryGroup, {15, 16, 17}, {V(K("GROUP1"), VL::Groups), V(K("SINGLE2"), VL::Items)}},
    {kCategorySingle, {1, 2, 13}, {V(K("SINGLE1"), VL::Items), V(K("GROUP2"), VL::Groups)}},
    {kCategorySingle, {3, 14}, {V(K("SINGLE1"), VL::Items)}},
    {kCategorySingle, {4, 5, 9}, {V(K("SINGLE1"), VL::ItemsAndPlayer)}},
    {kCategorySingle,
     {6, 12},
     {V(K("SINGLE1"), VL::ItemsAndPlayer), V(K("NUM_HITS"), VL::Range0To5000)}},
    {kCategorySingle,
     {7},
     {V(K("SINGLE1"), VL::ItemsAndPlayer), V(K("WAYPOINT_LIST"), VL::WaypointLists),
      V(K("WAYPOINT_NUMBER"), VL::WaypointNumbers)}},
    {kCategorySingle, {10}, {V(K("SINGLE"), VL::ItemsAndPlayer), V(K("AREA"), VL::AreaTriggers)}},
    {kCategorySingle, {11}, {V(K("SINGLE"), VL::ItemsAndPlayer), V(K("ITEM_GROUP"), VL::Groups)}},
    {kCategorySingle,
     {15, 16, 17},
     {V(K("SINGLE1"), VL::ItemsAndPlayer), V(K("SINGLE2"), VL::ItemsAndPlayer)}},
    {kCategorySingle,
     {42},
     {V(K("SINGLE"), VL::ItemsAndPlayer), V(K("SINGLE"), VL::ItemsAndPlayer)}},
    {kCategorySingle,
     {43, 44, 45},
     {V(K("SINGLE"), VL::ItemsAndPlayer), V(K("SINGLE"), VL::ItemsAndPlayer),
      V(F("Distance"), VL::Range0To999)}},
    {kCategoryEvent, {0}, {V(K("EVENT_NUMBER_STRING"), VL::Events)}},
    {kCategoryMissionVariable,
     {1, 2, 3, 4, 5},
     {V(K("VARIABLE_NUMBER_STRING"), VL::Range0To255), V(K("VALUE"), VL::RangePlusMinus10000)}},
    {kCategoryPlayer, {34, 35}, {V(K("WAV_LIST_NUMBER"), VL::SoundNames)}},
    {kCategoryPlayer, {36}, {V(K("TIME_SEC"), VL::Range0To999)}},
    {kCategoryPlayer, {37}, {V(K("AREA"), VL::AreaTriggers)}},
    {kCategoryPlayer, {38}, {V(F("Player Attached to SSN"), VL::Items)}},
    {kCategoryPlayer, {39}, {V(F("Player On SSN"), VL::Items)}},
    {kCategoryPlayer, {40}, {V(F("Player Drive SSN"), VL::Items)}},
    {kCategoryPlayer, {41}, {V(F("Player OnGun SSN"), VL::Items)}},
};

// --- action variables ---

// Rows are tried in order; the first whose type, subtype and variable-2 range
// match gives the variables. `ai`: variables 2..4 come from the AI subtype.
struct ActionVariablesRow {
  // Action types this row applies to; never empty in the table, so each row is tied to specific
  // types.
  CodeSet types;
  CodeSet subtypes = {}; // empty: any subtype
  // Inclusive bounds on variable 2; the defaults admit every int, so only the redirect rows narrow
  // them.
  int var2Min = INT_MIN;
  int var2Max = INT_MAX;
  // Variables 1..4 in slot order; AI rows overwrite slots 2..4 from kAiVariables.
  std::array<VariableUse, 4> vars{};
  bool ai = false;
};

// Waypoint lists 123..125 lead to an item, 126 and 127 to a group or the
// player; every other list is an ordinary one, whose waypoint can be chosen.
constexpr ActionVariablesRow kActionVariables[] = {
    {.types = {1},
     .var2Min = 123,
     .var2Max = 125,
     .vars = {V(K("GROUP"), VL::Groups), V(K("SINGLE_LIST"), VL::WaypointLists),
              V(K("SINGLE"), VL::Items)}},
    {.types = {1}, .var2Min = 126, .var2Max = 127, .vars = {V(K("GROUP"), VL::Groups)}},
    {.types = {1},
     .vars = {V(K("GROUP"), VL::Groups), V(K("WAYPOINT_LIST"), VL::WaypointLists),
              V(K("WAYPOINT_NUMBER"), VL::Nearest)}},
    {.types = {19},
     .var2Min = 123,
     .var2Max = 125,
     .vars = {V(K("SINGLE"), VL::Items), V(K("WAYPOINT_LIST"), VL::WaypointLists),
              V(K("SINGLE"), VL::Items)}},
    {.types = {19},
     .var2Min = 126,
     .var2Max = 127,
     .vars = {V(K("SINGLE"), VL::Items), V(K("WAYPOINT_LIST"), VL::WaypointLists)}},
    {.types = {19},
     .vars = {V(K("SINGLE"), VL::Items), V(K("WAYPOINT_LIST"), VL::WaypointLists),
              V(K("WAYPOINT_NUMBER"), VL::Nearest)}},
    {.types = {2, 4, 30, 31, 32}, .vars = {V(K("GROUP"), VL::Groups)}},
    {.types = {3}, .vars = {V(K("GROUP"), VL::Groups)}, .ai = true},
    {.types = {5},
     .subtypes = {1, 2, 3},
     .vars = {V(K("MISSION_VARIABLE"), VL::Range0To255), V(K("VALUE"), VL::RangePlusMinus10000)}},
    {.types = {5}, .subtypes = {4, 5}, .vars = {V(K("MISSION_VARIABLE"), VL::Range0To255)}},
    {.types = {6}, .vars = {V(K("TEXT_ID"), VL::Range0To999)}},
    {.types = {7},
     .vars = {V(K("WAV_LIST_NUMBER"), VL::SoundNames), V(K("PLAY_AFTER_END"), VL::Range0To1)}},
    {.types = {11}, .vars = {V(K("GROUP"), VL::Groups), V(K("VELOCITY_KPH"), VL::Range0To100)}},
    {.types = {12, 13}, .vars = {V(K("AREA_ID"), VL::AreaTriggers)}, .ai = true},
    {.types = {14}, .vars = {V(K("SUB_GOAL_NUMBER"), VL::WinConditions)}},
    {.types = {15}, .vars = {V(K("SUB_GOAL_NUMBER"), VL::LoseConditions)}},
    {.types = {16}, .vars = {V(K("GROUP"), VL::Groups), V(K("TEAM"), VL::Teams)}},
    {.types = {17, 48, 49}, .vars = {V(K("GROUP"), VL::Groups), V(K("GROUP"), VL::Groups)}},
    {.types = {18},
     .vars = {V(K("GROUP"), VL::Groups), V(K("TELEPORT_TARGET_NUM"), VL::TeleportTargets)}},
    {.types = {20}, .vars = {V(K("SINGLE"), VL::ItemsAndPlayer)}},
    {.types = {21}, .vars = {V(K("SINGLE"), VL::ItemsAndPlayer)}, .ai = true},
    {.types = {22}, .vars = {V(K("SINGLE"), VL::ItemsPlayerMarkers)}},
    {.types = {23}, .vars = {V(K("SINGLE"), VL::Items), V(K("VELOCITY_KPH"), VL::Range0To100)}},
    {.types = {24}, .vars = {V(K("SINGLE"), VL::Items), V(K("TEAM"), VL::Teams)}},
    {.types = {25}, .vars = {V(K("SINGLE"), VL::Items), V(K("GROUP"), VL::Groups)}},
    {.types = {26},
     .vars = {V(K("SINGLE"), VL::ItemsPlayerMarkers),
              V(K("TELEPORT_TARGET_NUM"), VL::TeleportTargets)}},
    {.types = {27}, .vars = {V(K("TELEPORT_TARGET_NUM"), VL::TeleportTargets)}},
    {.types = {33, 37}, .vars = {V(K("SINGLE"), VL::Items)}},
    {.types = {34}, .vars = {V(K("EVENT_NUMBER_STRING"), VL::Events)}},
    {.types = {35},
     .vars = {V(K("SUB_GOAL_NUMBER"), VL::WinConditions), V(K("VARIABLE_STATUS"), VL::Range0To1)}},
    {.types = {36},
     .vars = {V(K("SUB_GOAL_NUMBER"), VL::LoseConditions), V(K("VARIABLE_STATUS"), VL::Range0To1)}},
    {.types = {38},
     .vars = {V(K("VARIABLE_NUMBER_STRING"), VL::Range0To999),
              V(K("VARIABLE_STATUS"), VL::Range0To1)}},
    {.types = {39},
     .subtypes = {1, 2},
     .vars = {V(K("TEAMMATES"), VL::Teammates), V(K("TELEPORT_TARGET_NUM"), VL::TeleportTargets)}},
    {.types = {39},
     .subtypes = {3},
     .vars = {V(K("TEAMMATES"), VL::Teammates), V(K("AREA"), VL::AreaTriggers)}},
    {.types = {40}, .vars = {V(K("SHOW_WAYPOINTS"), VL::Range0To1)}},
    {.types = {42, 43}, .vars = {V(K("PERSON"), VL::Persons), V(K("SINGLE"), VL::ItemsAndPlayer)}},
    {.types = {44, 45}, .vars = {V(K("PERSON"), VL::Persons), V(K("GROUP"), VL::Groups)}},
    {.types = {46, 47}, .vars = {V(K("GROUP"), VL::Groups), V(K("SINGLE"), VL::ItemsAndPlayer)}},
};

// Variables 2..4 of the AI changes (types 3, 12, 13, 21), by subtype.
struct AiVariablesRow {
  // AI subtypes sharing these variables, e.g. 26 and 27 both take one skill value.
  CodeSet subtypes;
  // Written into slots 2..4 of the action's variables, all three at once, empty ones included.
  std::array<VariableUse, 3> vars;
};

// Subtypes with no row here (0, 5, 6, 22, 32, 33) keep whatever the base action row set in slots
// 2..4. For type 3 that leaves them empty.
constexpr AiVariablesRow kAiVariables[] = {
    {{2}, {V(K("GUARD_BIT"), VL::Range0To1)}},
    {{8}, {V(K("ACCURACY_100"), VL::Range0To100)}},
    {{15}, {V(K("BLIND_BIT"), VL::Range0To1)}},
    {{16}, {V(K("BERSERK_BIT"), VL::Range0To1)}},
    {{17}, {V(K("CLIMBER_BIT"), VL::Range0To1)}},
    {{21}, {V(K("COWARD_BIT"), VL::Range0To1)}},
    {{26, 27}, {V(K("SKILL"), VL::Skills)}},
    {{28}, {V(K("AISTATE"), VL::AiStates)}},
    {{29, 30}, {V(K("SPEEDKMH"), VL::Range0To999)}},
    {{31, 44}, {V(K("TARGETSSN"), VL::ItemsAndPlayer)}},
    {{34},
     {V(K("ANIMNUM"), VL::Range0To999), V(K("ANIMPLAYTYPE"), VL::AnimationPlayTypes),
      V(K("ANIMTIME"), VL::Times)}},
    {{40}, {V(K("AINODEPATH_BIT"), VL::Range0To1)}},
    {{43}, {V(K("INDESTRUCTABLE_BIT"), VL::Range0To1)}},
    {{45}, {V(K("STARTFIRING_BIT"), VL::Range0To1)}},
    {{41}, {V(K("ATTACKDISTANCE_VALUE"), VL::Range0To999)}},
    {{42},
     {V(K("ENGAGEDISTANCE_MINVALUE"), VL::Range0To999),
      V(K("ENGAGEDISTANCE_MAXVALUE"), VL::Range0To999)}},
    {{46}, {V(K("FIRING_ANGLE"), VL::Range0ToMinus359)}},
};

// --- fixed value lists ---

struct NamedValue {
  // Key looked up in the owning NamedList's section for display; `value` is what the row stores.
  std::string_view key;
  int value;
};

// Team values used by both the chooser and V1TeamColour; the colour mapping in describeWith is
// separate from these keys.
constexpr NamedValue kTeams[] = {{"NEUTRALTEAM", 0}, {"GOODTEAM", 1}, {"EVILTEAM", 2}};
// Skill levels; namedText shows FSMPOOR for any value outside 0..4.
constexpr NamedValue kSkills[] = {
    {"FSMPOOR", 0}, {"FSMFAIR", 1}, {"FSMAVG", 2}, {"FSMGOOD", 3}, {"FSMACE", 4}};
// AI states start at 1, so a stored 0 falls back to the first entry, FSMFORMATION.
constexpr NamedValue kAiStates[] = {
    {"FSMFORMATION", 1}, {"FSMRTB", 2}, {"FSMPRETTY", 3}, {"FSMLAND", 4}, {"FSMFOLLOWWP", 5}};
// Play types include -1; namedText matches by value, so table order only matters for the fallback.
constexpr NamedValue kPlayTypes[] = {{"FSMANIMPLAY", 1}, {"FSMANIMSTOP", 0}, {"FSMANIMREV", -1}};
// Also read directly by HudV1V2, which leaves the name empty for a value outside 0..15.
constexpr NamedValue kHudItems[] = {
    {"ALTITUDE_AGL", 0},     {"ALTITUDE_ASL", 1},    {"SIHLOUETTE", 2},     {"COMPASS", 3},
    {"COMPASS_LOLLYPOP", 4}, {"COMPASS_WPKARAT", 5}, {"TARGETCAM", 6},      {"RADAR", 7},
    {"RADAR_CIRCLES", 8},    {"RADAR_TRIANGLES", 9}, {"RADAR_CROSSES", 10}, {"RADAR_SQUARES", 11},
    {"RADAR_BLUES", 12},     {"RADAR_REDS", 13},     {"FARPKARAT", 14},     {"RADAR_FARP", 15},
};

// A fixed list whose entries are shown from text section `section` and stored by value.
struct NamedList {
  ValueList list;
  std::string_view section;
  std::span<const NamedValue> entries;
};

// fillList lists the entries in table order. namedList returns kNamedLists[0] (Teams) for a list
// not here.
constexpr NamedList kNamedLists[] = {
    {VL::Teams, "Teams", kTeams},     {VL::Skills, "Fsm", kSkills},
    {VL::AiStates, "Fsm", kAiStates}, {VL::AnimationPlayTypes, "Fsm", kPlayTypes},
    {VL::HudItems, "Hud", kHudItems},
};

// Values from `first` to `last` inclusive, stepping by `step`. `last` must be reachable exactly,
// because appendNumbered stops only on equality.
struct RangeList {
  ValueList list;
  int first;
  int last;
  int step;
  // Printf-style format passed to the checked formatter with one int; "%5d" pads to width five.
  std::string_view format;
};

// Example: Range0ToMinus359 yields 0, -1, ..., -359, i.e. 360 entries; RangePlusMinus10000 yields
// 20001.
constexpr RangeList kRanges[] = {
    {VL::Range0To1, 0, 1, 1, "%i"},
    {VL::Range0To100, 0, 100, 1, "%i"},
    {VL::Range0To128, 0, 128, 1, "%i"},
    {VL::Range0To255, 0, 255, 1, "%i"},
    {VL::Range0To999, 0, 999, 1, "%i"},
    {VL::Range0To5000, 0, 5000, 1, "%i"},
    {VL::Range0ToMinus359, 0, -359, -1, "%d"},
    {VL::RangePlusMinus10000, -10000, 10000, 1, "%5d"},
};

// Times in 16.16 seconds, 1/256 of a second apart, shown in seconds.
constexpr int kTimeStep = 256;
// 327424 = 65536 * 5 - 256, so the Times list runs 0..1279 in steps of 256: 1280 entries, the last
// shown as 4.9961 seconds.
constexpr int kTimeLast = 327424;

// --- descriptions ---

// The variables a description passes, in order.
enum class Args : std::uint8_t {
  // The key is filled with no arguments.
  None,
  V1,
  V1V2,
  V1V2V3,
  // Used where the text puts the distance (variable 3) before the second item, as in condition 43.
  V1V3V2,
  // Swapped order, used by TEAMMATE_MEDIC_ASSIST.
  V2V1,
  SoundV1,        // the name in slot V1 of the sound-name table
  SoundV1Plays,   // ... then PLAYS_AFTER_END when V2 is 1
  V1Ai,           // V1, then the AI text of the subtype
  V1WinCritical,  // V1, then MISSION_CRITICAL when bit V1-1 of hardwin is set
  V1LoseCritical, // the same with hardlose
  V1TeamColour,   // V1; the colour of team V2 is appended to the text
  V1OnOff,        // V1, then ON or OFF ("Dialog Message") for V2
  // AI texts (variables 2..4 of the action)
  V2,
  V2V3,
  // Shows the Fsm skill name for variable 2, falling back to the first skill for unknown values.
  SkillV2,
  StateV2,
  PlayTypeV3V2,
  PlayTypeV3V2Time, // ... then V4 / 65536 seconds
  // The HUD item named by variable 1, then variable 2 as a number.
  HudV1V2,
};

// Which of two keys a row uses.
enum class Choice : std::uint8_t { Always, V3IsMinus1, V1NonZero, V2NonZero, V3AndV4NonZero };

// One text choice: a label, the arguments taken from the row and an optional fallback key.
struct Text {
  // Resolved by fill: a Triggers key when set, else the fixed text as a format.
  Label key;
  // None passes no arguments, so a key whose text has placeholders is filled with none.
  Args args = Args::None;
  // When the table lacks `key`, this one stands in (a table from before the key existed).
  Label fallback = {};
};

// One trigger text pair; describeTrigger uses `negative` when the row's negate flag is set.
struct TriggerText {
  int category;
  int condition; // kAny: every condition of the category
  Text positive;
  Text negative;
};

constexpr TriggerText kTriggerTexts[] = {
    {kCategoryNull, kAny, {K("NULL")}, {K("NULL")}},
    {kCategoryGroup, 0, {K("GROUP-NULL")}, {K("GROUP-NULL")}},
    {kCategoryGroup,
     1,
     {K("GROUP_SEES_GROUP"), Args::V1V2},
     {K("GROUP_NOT_SEES_GROUP"), Args::V1V2}},
    {kCategoryGroup,
     2,
     {K("GROUP_HAS_TARGETED_GROUP"), Args::V1V2},
     {K("GROUP_HAS_NOT_TARGETED_GROUP"), Args::V1V2}},
    {kCategoryGroup,
     3,
     {K("GROUP_AT_RED_ALERT"), Args::V1},
     {K("GROUP_NOT_AT_RED_ALERT"), Args::V1}},
    {kCategoryGroup, 4, {K("GROUP_DESTROYED"), Args::V1}, {K("GROUP_NOT_DESTROYED"), Args::V1}},
    {kCategoryGroup, 5, {K("GROUP_ALIVE"), Args::V1}, {K("GROUP_NOT_ALIVE"), Args::V1}},
    {kCategoryGroup,
     6,
     {K("GROUP_HAS_LOST_MORE_UNITS"), Args::V1V2},
     {K("GROUP_HAS_NOT_LOST_MORE_UNITS"), Args::V1V2}},
    {kCategoryGroup,
     7,
     {K("GROUP_AT_WAYPOINT"), Args::V1V2V3},
     {K("GROUP_NOT_AT_WAYPOINT"), Args::V1V2V3}},
    {kCategoryGroup, 9, {K("GROUP_INTACT"), Args::V1}, {K("GROUP_NOT_INTACT"), Args::V1}},
    {kCategoryGroup,
     10,
     {K("GROUP_IS_WITHIN_AREA"), Args::V1V2},
     {K("GROUP_IS_NOT_WITHIN_AREA"), Args::V1V2}},
    {kCategoryGroup,
     11,
     {K("GROUP_HOLDING_GROUP"), Args::V1V2},
     {K("GROUP_NOT_HOLDING_GROUP"), Args::V1V2}},
    {kCategoryGroup,
     12,
     {K("GROUP_HAS_MORE_UNITS"), Args::V1V2},
     {K("GROUP_LESS_THAN"), Args::V1V2}},
    {kCategoryGroup,
     13,
     {K("GROUP_HAS_SHOT_GROUP"), Args::V1V2},
     {K("GROUP_HAS_NOT_SHOT_GROUP"), Args::V1V2}},
    {kCategoryGroup,
     14,
     {K("GROUP_AT_YELLOW_ALERT"), Args::V1},
     {K("GROUP_NOT_AT_YELLOW_ALERT"), Args::V1}},
    {kCategoryGroup,
     15,
     {K("GROUP_HAS_TARGETED_SINGLE"), Args::V1V2},
     {K("GROUP_HAS_NOT_TARGETED_SINGLE"), Args::V1V2}},
    {kCategoryGroup,
     16,
     {K("GROUP_SEES_SINGLE"), Args::V1V2},
     {K("GROUP_NOT_SEES_SINGLE"), Args::V1V2}},
    {kCategoryGroup,
     17,
     {K("GROUP_HAS_SHOT_SINGLE"), Args::V1V2},
     {K("GROUP_HAS_NOT_SHOT_SINGLE"), Args::V1V2}},
    {kCategorySingle, 0, {K("GROUP-NULL")}, {K("GROUP-NULL")}},
    {kCategorySingle,
     1,
     {K("SINGLE_SEES_GROUP"), Args::V1V2},
     {K("SINGLE_NOT_SEES_GROUP"), Args::V1V2}},
    {kCategorySingle,
     2,
     {K("SINGLE_HAS_TARGETED_GROUP"), Args::V1V2},
     {K("SINGLE_HAS_NOT_TARGETED_GROUP"), Args::V1V2}},
    {kCategorySingle,
     3,
     {K("SINGLE_AT_RED_ALERT"), Args::V1},
     {K("SINGLE_NOT_AT_RED_ALERT"), Args::V1}},
    {kCategorySingle, 4, {K("SINGLE_DESTROYED"), Args::V1}, {K("SINGLE_NOT_DESTROYED"), Args::V1}},
    {kCategorySingle, 5, {K("SINGLE_ALIVE"), Args::V1}, {K("SINGLE_NOT_ALIVE"), Args::V1}},
    {kCategorySingle,
     6,
     {K("SINGLE_HAS_LOST_MORE_UNITS"), Args::V1V2},
     {K("SINGLE_HAS_NOT_LOST_MORE_UNITS"), Args::V1V2}},
    {kCategorySingle,
     7,
     {K("SINGLE_AT_WAYPOINT"), Args::V1V2V3},
     {K("SINGLE_NOT_AT_WAYPOINT"), Args::V1V2V3}},
    {kCategorySingle, 9, {K("SINGLE_INTACT"), Args::V1}, {K("SINGLE_NOT_INTACT"), Args::V1}},
    {kCategorySingle,
     10,
     {K("SINGLE_IS_WITHIN_AREA"), Args::V1V2},
     {K("SINGLE_IS_NOT_WITHIN_AREA"), Args::V1V2}},
    {kCategorySingle,
     11,
     {K("SINGLE_HOLDING_GROUP"), Args::V1V2},
     {K("SINGLE_NOT_HOLDING_GROUP"), Args::V1V2}},
    {kCategorySingle,
     12,
     {K("SINGLE_HAS_MORE_UNITS"), Args::V1V2},
     {K("SINGLE_LESS_THAN"), Args::V1V2}},
    {kCategorySingle,
     13,
     {K("SINGLE_HAS_SHOT_GROUP"), Args::V1V2},
     {K("SINGLE_HAS_NOT_SHOT_GROUP"), Args::V1V2}},
    {kCategorySingle,
     14,
     {K("SINGLE_AT_YELLOW_ALERT"), Args::V1},
     {K("SINGLE_NOT_AT_YELLOW_ALERT"), Args::V1}},
    {kCategorySingle,
     15,
     {K("SINGLE_HAS_TARGETED_SINGLE"), Args::V1V2},
     {K("SINGLE_HAS_NOT_TARGETED_SINGLE"), Args::V1V2}},
    {kCategorySingle,
     16,
     {K("SINGLE_SEES_SINGLE"), Args::V1V2},
     {K("SINGLE_NOT_SEES_SINGLE"), Args::V1V2}},
    // A single that shot a single has texts of its own: the group's texts would
    // print "Group N" for what is one item. Tables without the own keys still
    // get the group's, which at least name the condition.
    {kCategorySingle,
     17,
     {K("SINGLE_HAS_SHOT_SINGLE"), Args::V1V2, K("GROUP_HAS_SHOT_SINGLE")},
     {K("SINGLE_HAS_NOT_SHOT_SINGLE"), Args::V1V2, K("GROUP_HAS_NOT_SHOT_SINGLE")}},
    {kCategorySingle,
     42,
     {F("SSN %d on top of SSN %d"), Args::V1V2},
     {F("SSN %d not on top of SSN %d"), Args::V1V2}},
    {kCategorySingle,
     43,
     {F("SSN %d is within %dm from SSN %d"), Args::V1V3V2},
     {F("SSN %d is farther than %dm from SSN %d"), Args::V1V3V2}},
    {kCategorySingle,
     44,
     {F("SSN %d has LOS to SSN %d and is within %dm"), Args::V1V2V3},
     {F("SSN %d has no LOS to SSN %d or is farther than %dm"), Args::V1V2V3}},
    {kCategorySingle,
     45,
     {F("SSN %d sees SSN %d and is within %dm"), Args::V1V2V3},
     {F("SSN %d doesn't see SSN %d or is farther than %dm"), Args::V1V2V3}},
    {kCategoryEvent, kAny, {K("EVENT_TRIGGERED"), Args::V1}, {K("EVENT_NOT_TRIGGERED"), Args::V1}},
    {kCategoryMissionVariable, 0, {K("MISVAR-NULL")}, {K("MISVAR-NULL")}},
    {kCategoryMissionVariable,
     1,
     {K("MISVAR_IS_EQUAL"), Args::V1V2},
     {K("MISVAR_IS_NOT_EQUAL"), Args::V1V2}},
    {kCategoryMissionVariable,
     2,
     {K("MISVAR_IS_LT"), Args::V1V2},
     {K("MISVAR_IS_GTE"), Args::V1V2}},
    {kCategoryMissionVariable,
     3,
     {K("MISVAR_IS_GT"), Args::V1V2},
     {K("MISVAR_IS_LTE"), Args::V1V2}},
    {kCategoryMissionVariable,
     4,
     {K("MISVAR_IS_LTE"), Args::V1V2},
     {K("MISVAR_IS_GT"), Args::V1V2}},
    {kCategoryMissionVariable,
     5,
     {K("MISVAR_IS_GTE"), Args::V1V2},
     {K("MISVAR_IS_LT"), Args::V1V2}},
    {kCategorySecondTime, kAny, {K("SECOND_TIME_THROUGH")}, {K("NOT_SECOND_TIME_THROUGH")}},
    {kCategoryTeammates, 0, {K("TEAMMATE-NULL")}, {K("TEAMMATE-NULL")}},
    {kCategoryTeammates, 1, {K("TEAMMATE_IS_ENABLED")}, {K("TEAMMATE_IS_DISABLED")}},
    {kCategoryTeammates, 2, {K("TEAMMATE_MEDIC_ASSISTING")}, {K("TEAMMATE_MEDIC_ASSISTING_NOT")}},
    {kCategoryTeammates, 3, {K("TEAMMATE_EVACUATING")}, {K("TEAMMATE_EVACUATING_NOT")}},
    {kCategoryPlayer, 0, {K("PLAYER-NULL")}, {K("PLAYER-NULL")}},
    {kCategoryPlayer, 18, {K("PLAYER_BERSERK")}, {K("PLAYER_BERSERK_NOT")}},
    {kCategoryPlayer, 19, {K("PLAYER_1STPERSON")}, {K("PLAYER_1STPERSON_NOT")}},
    {kCategoryPlayer, 20, {K("PLAYER_3RDPERSON")}, {K("PLAYER_3RDPERSON_NOT")}},
    {kCategoryPlayer, 21, {K("PLAYER_COCKPITVIEW")}, {K("PLAYER_COCKPITVIEW_NOT")}},
    {kCategoryPlayer,
     34,
     {K("PLAYER_DLGDONE"), Args::SoundV1},
     {K("PLAYER_DLGDONE_NOT"), Args::SoundV1}},
    {kCategoryPlayer,
     35,
     {K("PLAYER_DLGFINISHED"), Args::SoundV1},
     {K("PLAYER_DLGFINISHED_NOT"), Args::SoundV1}},
    {kCategoryPlayer, 36, {K("PLAYER_AWOL"), Args::V1}, {K("PLAYER_AWOL_NOT"), Args::V1}},
    {kCategoryPlayer, 37, {K("PLAYER_SATCHEL"), Args::V1}, {K("PLAYER_SATCHEL_NOT"), Args::V1}},
    {kCategoryPlayer,
     38,
     {F("Player Attached to SSN %d"), Args::V1},
     {F("Player Not Attached to SSN %d"), Args::V1}},
    {kCategoryPlayer, 39, {F("Player On SSN %d"), Args::V1}, {F("Player Not On SSN %d"), Args::V1}},
    {kCategoryPlayer,
     40,
     {F("Player Driving SSN %d"), Args::V1},
     {F("Player Not Driving SSN %d"), Args::V1}},
    {kCategoryPlayer,
     41,
     {F("Player On Gun (SSN %d)"), Args::V1},
     {F("Player Not On Gun (SSN %d)"), Args::V1}},
};

// An action or AI text: `key` when the choice holds (or always), else `other`.
struct ActionText {
  // Matched with CodeSet, so {28, 29} describes both reserved types with one row.
  CodeSet codes; // action types, or AI subtypes
  // kAny rows match every subtype; types 5 and 39 instead list one row per subtype.
  int subtype;   // kAny, or the one subtype this row describes
  // Evaluated by choose against the row's variables to pick `key` or `other`.
  Choice choice;
  Text key;
  // Left empty on Always rows, because choose never returns false for them.
  Text other = {};
};

// describeAction takes the first row matching type and subtype. Types 5 and 39 with a subtype that
// has no row fall through to the unknown SubAction text. Types 28 and 29 have a text here but no
// entry in kActionTypes.
constexpr ActionText kActionTexts[] = {
    {{0}, kAny, Choice::Always, {K("NULL")}},
    {{1},
     kAny,
     Choice::V3IsMinus1,
     {K("GROUP_REDIRECT_TO"), Args::V1V2},
     {K("GROUP_REDIRECT_TO_POINT"), Args::V1V2V3}},
    {{2}, kAny, Choice::Always, {K("KILL_GROUP_X"), Args::V1}},
    {{3}, kAny, Choice::Always, {K("CHANGE_GROUP"), Args::V1Ai}},
    {{4}, kAny, Choice::Always, {K("VAPORIZE_GROUP_NUM"), Args::V1}},
    {{5}, 0, Choice::Always, {K("MISVAR-NULL")}},
    {{5}, 1, Choice::Always, {K("MISVAR_SET"), Args::V1V2}},
    {{5}, 2, Choice::Always, {K("MISVAR_ADD"), Args::V1V2}},
    {{5}, 3, Choice::Always, {K("MISVAR_SUB"), Args::V1V2}},
    {{5}, 4, Choice::Always, {K("MISVAR_INC"), Args::V1}},
    {{5}, 5, Choice::Always, {K("MISVAR_DEC"), Args::V1}},
    {{6}, kAny, Choice::Always, {K("TEXT_MESSAGE"), Args::V1}},
    {{7}, kAny, Choice::Always, {K("PLAY_WAV_FILE_LIST"), Args::SoundV1Plays}},
    {{8}, kAny, Choice::Always, {K("BLUE_WIN")}},
    {{9}, kAny, Choice::Always, {K("RED_WIN")}},
    {{10}, kAny, Choice::Always, {K("GREEN_WIN")}},
    {{11}, kAny, Choice::Always, {K("SET_GROUP_TO_SPEED"), Args::V1V2}},
    {{12}, kAny, Choice::Always, {K("CHANGE_ALL_RED_IN_AREA"), Args::V1Ai}},
    {{13}, kAny, Choice::Always, {K("CHANGE_ALL_BLUE_IN_AREA"), Args::V1Ai}},
    {{14}, kAny, Choice::Always, {K("SUB_GOAL_NUM_WON"), Args::V1WinCritical}},
    {{15}, kAny, Choice::Always, {K("SUB_GOAL_NUM_LOST"), Args::V1LoseCritical}},
    {{16}, kAny, Choice::Always, {K("CHANGE_GTEAM_STRING"), Args::V1TeamColour}},
    {{17}, kAny, Choice::Always, {K("CHANGE_GROUP_STRING"), Args::V1V2}},
    {{18}, kAny, Choice::Always, {K("GROUP_TELEPORT_STRING"), Args::V1V2}},
    {{19},
     kAny,
     Choice::V3IsMinus1,
     {K("SINGLE_REDIRECT_TO"), Args::V1V2},
     {K("SINGLE_REDIRECT_TO_POINT"), Args::V1V2V3}},
    {{20}, kAny, Choice::Always, {K("KILL_SINGLE_X"), Args::V1}},
    {{21}, kAny, Choice::Always, {K("CHANGE_SINGLE"), Args::V1Ai}},
    {{22}, kAny, Choice::Always, {K("VAPORIZE_SINGLE_NUM"), Args::V1}},
    {{23}, kAny, Choice::Always, {K("SET_SINGLE_TO_SPEED"), Args::V1V2}},
    {{24}, kAny, Choice::Always, {K("CHANGE_STEAM_STRING"), Args::V1TeamColour}},
    {{25}, kAny, Choice::Always, {K("CHANGE_SINGLE_STRING"), Args::V1V2}},
    {{26}, kAny, Choice::Always, {K("SINGLE_TELEPORT_STRING"), Args::V1V2}},
    {{27}, kAny, Choice::Always, {K("PARTICLE_EFFECT_STRING"), Args::V1}},
    {{28, 29}, kAny, Choice::Always, {K("RESERVED2")}},
    {{30}, kAny, Choice::Always, {K("GROUP_OPEN_DOOR_STRING"), Args::V1}},
    {{31}, kAny, Choice::Always, {K("GROUP_CLOSE_DOOR_STRING"), Args::V1}},
    {{32}, kAny, Choice::Always, {K("GROUP_RESET_HASVISITED_TO"), Args::V1}},
    {{33}, kAny, Choice::Always, {K("SINGLE_RESET_HASVISITED_TO"), Args::V1}},
    {{34}, kAny, Choice::Always, {K("RESET_EVENT_TO"), Args::V1}},
    {{35},
     kAny,
     Choice::V2NonZero,
     {K("SHOW_WIN_SUBGOAL_TO"), Args::V1},
     {K("HIDE_WIN_SUBGOAL_TO"), Args::V1}},
    {{36},
     kAny,
     Choice::V2NonZero,
     {K("SHOW_LOSE_SUBGOAL_TO"), Args::V1},
     {K("HIDE_LOSE_SUBGOAL_TO"), Args::V1}},
    {{37}, kAny, Choice::Always, {K("ATTACH_TO_EMPLACED_TO"), Args::V1}},
    {{38}, kAny, Choice::Always, {K("SET_LIGHT_STATE_TO"), Args::V1OnOff}},
    {{39}, 0, Choice::Always, {K("TEAMMATE-NULL")}},
    {{39}, 1, Choice::Always, {K("TEAMMATE_MEDIC_ASSIST"), Args::V2V1}},
    {{39}, 2, Choice::Always, {K("TEAMMATE_EVACUATE_TT"), Args::V1V2}},
    {{39}, 3, Choice::Always, {K("TEAMMATE_EVACUATE_AT"), Args::V1V2}},
    {{40}, kAny, Choice::V1NonZero, {K("SHOW_WAYPOINTS_TO")}, {K("HIDE_WAYPOINTS_TO")}},
    {{41}, kAny, Choice::Always, {K("EXECUTE_WAC")}},
    {{42}, kAny, Choice::Always, {K("SSN_TARGET_SSN_PRI_STR"), Args::V1V2}},
    {{43}, kAny, Choice::Always, {K("SSN_TARGET_SSN_EXC_STR"), Args::V1V2}},
    {{44}, kAny, Choice::Always, {K("SSN_TARGET_GROUP_PRI_STR"), Args::V1V2}},
    {{45}, kAny, Choice::Always, {K("SSN_TARGET_GROUP_EXC_STR"), Args::V1V2}},
    {{46}, kAny, Choice::Always, {K("GROUP_TARGET_SSN_PRI_STR"), Args::V1V2}},
    {{47}, kAny, Choice::Always, {K("GROUP_TARGET_SSN_EXC_STR"), Args::V1V2}},
    {{48}, kAny, Choice::Always, {K("GROUP_TARGET_GROUP_PRI_STR"), Args::V1V2}},
    {{49}, kAny, Choice::Always, {K("GROUP_TARGET_GROUP_EXC_STR"), Args::V1V2}},
};

// The AI texts, by subtype (`codes`); `subtype` is not used here.
constexpr ActionText kAiTexts[] = {
    {{0}, kAny, Choice::Always, {K("NULL")}},
    {{2}, kAny, Choice::V2NonZero, {K("GUARD_ON")}, {K("GUARD_OFF")}},
    {{5}, kAny, Choice::Always, {K("TO_RED_ALERT")}},
    {{6}, kAny, Choice::Always, {K("TO_GREEN_ALERT")}},
    {{22}, kAny, Choice::Always, {K("TO_YELLOW_ALERT")}},
    {{8}, kAny, Choice::Always, {K("ACCURACY_TO"), Args::V2}},
    {{15}, kAny, Choice::V2NonZero, {K("BLIND_ON")}, {K("BLIND_OFF")}},
    {{16}, kAny, Choice::V2NonZero, {K("BERSERK_ON")}, {K("BERSERK_OFF")}},
    {{17}, kAny, Choice::V2NonZero, {K("CLIMBER_ON")}, {K("CLIMBER_OFF")}},
    {{21}, kAny, Choice::V2NonZero, {K("COWARD_ON")}, {K("COWARD_OFF")}},
    {{26}, kAny, Choice::Always, {K("AIDRIVESKILL_TO"), Args::SkillV2}},
    {{27}, kAny, Choice::Always, {K("AIAIMSKILL_TO"), Args::SkillV2}},
    {{28}, kAny, Choice::Always, {K("AISTATE_TO"), Args::StateV2}},
    {{29}, kAny, Choice::Always, {K("AICOMBAT_TO"), Args::V2}},
    {{30}, kAny, Choice::Always, {K("AIPATROL_TO"), Args::V2}},
    {{31}, kAny, Choice::Always, {K("FIND_AND_USE_SSN"), Args::V2}},
    {{32}, kAny, Choice::Always, {K("AIUSEWPZ_TO")}},
    {{33}, kAny, Choice::Always, {K("AICLEARWPZ_TO")}},
    {{34},
     kAny,
     Choice::V3AndV4NonZero,
     {K("PLAYPARTANIM_TO_S"), Args::PlayTypeV3V2Time},
     {K("PLAYPARTANIM_TO"), Args::PlayTypeV3V2}},
    {{40}, kAny, Choice::V2NonZero, {K("AINODEPATH_ON")}, {K("AINODEPATH_OFF")}},
    {{43}, kAny, Choice::V2NonZero, {K("INDESTRUCTABLE_ON")}, {K("INDESTRUCTABLE_OFF")}},
    {{45}, kAny, Choice::V2NonZero, {K("STARTFIRING_ON")}, {K("STARTFIRING_OFF")}},
    {{41}, kAny, Choice::Always, {K("ATTACK_DISTANCE_TO"), Args::V2}},
    {{42}, kAny, Choice::Always, {K("ENGAGE_DISTANCE_TO"), Args::V2V3}},
    {{44}, kAny, Choice::Always, {K("AITARGET_TO"), Args::V2}},
    {{46}, kAny, Choice::Always, {K("FIRING_ANGLE_TO"), Args::V2}},
    // Only files hold these; the subtype list does not name them.
    {{36}, kAny, Choice::Always, {K("PLAYER_STARTUP_STRING")}},
    {{37}, kAny, Choice::Always, {K("PLAYER_HUDFLASH_STRING"), Args::HudV1V2}},
    {{38}, kAny, Choice::Always, {K("PLAYER_CLEARINPUT_STRING")}},
    {{39}, kAny, Choice::V1NonZero, {K("TMATETOGGLE_ON")}, {K("TMATETOGGLE_OFF")}},
};

// --- lookups ---

const Category* findCategory(int code) {
  // Linear scan; null marks a category that the lookups and describeTrigger treat as unknown.
  for (const Category& c : kCategories)
    if (c.code == code) return &c;
  return nullptr;
}

// First entry with the code, or null; callers turn null into an empty Label and then into unknown
// text.
const CodeName* findCode(std::span<const CodeName> list, int code) {
  for (const CodeName& c : list)
    if (c.code == code) return &c;
  return nullptr;
}

// First subtype list whose types include `type`; any other type gets kOnlyNull, so
// subtypeLabel(type, 0) still names NULL.
std::span<const CodeName> subtypesOf(int type) {
  for (const SubtypeList& s : kSubtypeLists)
    if (s.types.matches(type)) return s.subtypes;
  return kOnlyNull;
}

// "??? UNKNOWN <what> (<code>)": a fixed text with one number, put together
// directly (the lists of a damaged mission show it for every row).
std::string unknownText(std::string_view what, int code) {
  // Fixed English text, deliberately not looked up in a text table.
  constexpr std::string_view kHead = "??? UNKNOWN ";
  // Holds the digits of any int: INT_MIN needs 11 characters. std::to_chars writes no terminator,
  // which is why the range [number, end) is appended.
  char number[16];
  const auto end = std::to_chars(number, number + sizeof number, code).ptr;
  std::string out;
  out.reserve(kHead.size() + what.size() + 3 + static_cast<std::size_t>(end - number));
  out.append(kHead).append(what).append(" (").append(number, end).push_back(')');
  return out;
}

std::string nullText() {
  // Shared text for empty choices and unknown labels: the NULL entry of the Triggers section.
  return text::displayText(kTriggers, "NULL");
}

// A fixed format filled by the checked formatter, like every other format.
std::string fixedFormat(std::string_view format, std::span<const text::FormatArg> args) {
  // A format the checked formatter rejects comes back unchanged as text rather than failing the
  // description.
  return text::formatChecked(format, args).value_or(std::string(format));
}

// An empty key selects the fixed text. A set key is formatted from the Triggers section even when
// fixed text is also present.
std::string fill(const Label& label, std::span<const text::FormatArg> args) {
  if (label.key.empty()) return fixedFormat(label.fixed, args);
  return text::displayFormatWith(kTriggers, label.key, args);
}

// Used only to decide whether a Text's fallback key replaces its main key.
bool hasTriggersKey(std::string_view key) {
  return text::findEntry(text::editorTable(), kTriggers, key) != nullptr;
}

const text::SoundNameTable& soundNamesOf(const PageContext* page) {
  // Built once on first use; function-local statics are initialised once even under concurrent
  // first calls.
  static const text::SoundNameTablePtr initial = text::newSoundNameTable();
  // The page's own sound names when it has them, else the shared initial table; a null page always
  // gets the initial one.
  return page && page->soundNames ? *page->soundNames : *initial;
}

// The text of the entry of `list` whose value is `value`; the first entry's
// when none has it.
std::string namedText(const NamedList& list, int value) {
  // Requires a non-empty list because front() is the default. Example: namedText(Skills list, 7)
  // finds no entry and shows FSMPOOR.
  const NamedValue* chosen = &list.entries.front();
  for (const NamedValue& e : list.entries)
    if (e.value == value) {
      chosen = &e;
      break;
    }
  return text::displayText(list.section, chosen->key);
}

// Falls back to the first named list, Teams, when `list` is not a named one.
const NamedList& namedList(ValueList list) {
  for (const NamedList& n : kNamedLists)
    if (n.list == list) return n;
  return kNamedLists[0];
}

// Example: bits = 0b00000100 and number 3 gives shift 2 and true; number 0 or 9 is always false.
// The byte is read as unsigned.
bool bitSet(std::int8_t bits, std::int32_t number) {
  // Condition numbers 1..8 stand for bits 0..7; anything else has no bit.
  return number >= 1 && number <= 8 &&
         (static_cast<std::uint8_t>(bits) >> static_cast<unsigned>(number - 1) & 1u) != 0;
}

// Forward declarations: describeWith calls aiText for V1Ai, and aiText calls describeWith for the
// AI text.
std::string aiText(const Action& row);
bool choose(Choice choice, const std::array<std::int32_t, kRowLength>& row);

// Fills `text` with the arguments `args` takes from `row`; `page` gives the
// sound names and the critical conditions (AI texts need neither).
std::string describeWith(const Text& text, const std::array<std::int32_t, kRowLength>& row,
                         const PageContext* page) {
  // The four variables follow kRowVar1 in the row; every case reads only the ones its Args value
  // names.
  const std::int32_t v1 = row[kRowVar1], v2 = row[kRowVar1 + 1], v3 = row[kRowVar1 + 2],
                     v4 = row[kRowVar1 + 3];
  // The fallback replaces the key only when one is set and the editor table lacks the main key.
  // Rows with no fallback skip the table lookup entirely.
  const Label& key =
      text.fallback.empty() || hasTriggersKey(text.key.key) ? text.key : text.fallback;
  // Filled per case; FormatArg values built from s1 or suffix refer to locals that stay alive
  // until fill returns.
  std::vector<text::FormatArg> a;
  std::string s1, s2, suffix; // strings the arguments point into
  switch (text.args) {
  case Args::None: break;
  case Args::V1: a = {v1}; break;
  case Args::V1V2: a = {v1, v2}; break;
  case Args::V1V2V3: a = {v1, v2, v3}; break;
  case Args::V1V3V2: a = {v1, v3, v2}; break;
  case Args::V2V1: a = {v2, v1}; break;
  // Shows the sound-name table's name for slot v1 instead of the number.
  case Args::SoundV1: a = {soundNamesOf(page).name(v1)}; break;
  case Args::SoundV1Plays:
    // Only v2 == 1 adds the text; any other value gives an empty second argument.
    s1 = v2 == 1 ? text::displayText(kTriggers, "PLAYS_AFTER_END") : "";
    a = {soundNamesOf(page).name(v1), s1};
    break;
  case Args::V1Ai:
    // The nested AI text is computed first and passed as the second argument after the group, area
    // or item number.
    s1 = aiText(row);
    a = {v1, s1};
    break;
  case Args::V1WinCritical:
  case Args::V1LoseCritical: {
    // Without a page no critical bits are known, so the MISSION_CRITICAL text is never added.
    const std::int8_t bits = !page                              ? std::int8_t{0}
                             : text.args == Args::V1WinCritical ? page->document.general.hardwin
                                                                : page->document.general.hardlose;
    s1 = bitSet(bits, v1) ? text::displayText(kTriggers, "MISSION_CRITICAL") : "";
    a = {v1, s1};
    break;
  }
  case Args::V1TeamColour:
    a = {v1};
    // The colour is appended after formatting rather than passed as an argument; a team outside
    // 0..2 adds nothing. Example: v2 = 1 appends the Colors BLUE text.
    suffix = v2 == 0   ? text::displayText("Colors", "GREEN")
             : v2 == 1 ? text::displayText("Colors", "BLUE")
             : v2 == 2 ? text::displayText("Colors", "RED")
                       : "";
    break;
  case Args::V1OnOff:
    // Any non-zero v2 counts as on.
    s1 = v2 != 0 ? text::displayText("Dialog Message", "ON")
                 : text::displayText("Dialog Message", "OFF");
    a = {v1, s1};
    break;
  case Args::V2: a = {v2}; break;
  case Args::V2V3: a = {v2, v3}; break;
  case Args::SkillV2:
    s1 = namedText(namedList(VL::Skills), v2);
    a = {s1};
    break;
  case Args::StateV2:
    s1 = namedText(namedList(VL::AiStates), v2);
    a = {s1};
    break;
  case Args::PlayTypeV3V2:
  case Args::PlayTypeV3V2Time:
    // For animation rows v2 is the animation number, v3 the play type and v4 the time. Example: v4
    // = 131072 adds 2.0 seconds for PLAYTYPE...Time.
    s1 = namedText(namedList(VL::AnimationPlayTypes), v3);
    a = {s1, v2};
    if (text.args == Args::PlayTypeV3V2Time) a.emplace_back(v4 / 65536.0);
    break;
  case Args::HudV1V2: {
    // A number outside the HUD list names no item.
    for (const NamedValue& e : kHudItems)
      if (e.value == v1) s1 = text::displayText("Hud", e.key);
    a = {s1, v2};
    break;
  }
  }
  // The suffix is added after formatting so the colour sits after the text.
  return fill(key, a) + suffix;
}

// Reads the variables straight from the row. Example: a redirect whose v3 is -1, the value of the
// NULL/NEAREST entry in the waypoint-number list, uses the text without a waypoint.
bool choose(Choice choice, const std::array<std::int32_t, kRowLength>& row) {
  switch (choice) {
  case Choice::Always: return true;
  case Choice::V3IsMinus1: return row[kRowVar1 + 2] == -1;
  case Choice::V1NonZero: return row[kRowVar1] != 0;
  case Choice::V2NonZero: return row[kRowVar1 + 1] != 0;
  case Choice::V3AndV4NonZero: return row[kRowVar1 + 2] != 0 && row[kRowVar1 + 3] != 0;
  }
  // Reached only for a value outside the enumerators.
  return true;
}

std::string aiText(const Action& row) {
  const int subtype = row[kRowSubcode];
  for (const ActionText& t : kAiTexts)
    if (t.codes.matches(subtype))
      return describeWith(choose(t.choice, row) ? t.key : t.other, row, nullptr);
  return unknownText("SubAction", subtype);
}

} // namespace

// --- labels and names ---

std::string Label::text() const {
  // A key takes precedence over fixed text; a label with neither shows the NULL text.
  if (!key.empty()) return text::displayText(kTriggers, key);
  if (!fixed.empty()) return std::string(fixed);
  return nullText();
}

// An empty Label for an unknown category; the *Name functions turn that into unknown text.
Label categoryLabel(int category) {
  const Category* c = findCategory(category);
  return c ? c->label : Label{};
}

// Empty when either the category or the condition is unknown in that category's list.
Label conditionLabel(int category, int condition) {
  const Category* c = findCategory(category);
  if (!c) return {};
  const CodeName* n = findCode(c->conditions, condition);
  return n ? n->label : Label{};
}

// Codes 28, 29 and anything from 50 up have no label here.
Label actionTypeLabel(int type) {
  const CodeName* n = findCode(kActionTypes, type);
  return n ? n->label : Label{};
}

// A type without subtypes only knows subtype 0, through kOnlyNull.
Label subtypeLabel(int type, int subtype) {
  const CodeName* n = findCode(subtypesOf(type), subtype);
  return n ? n->label : Label{};
}

std::string categoryName(int category) {
  const Label l = categoryLabel(category);
  return l.empty() ? unknownText("Trigger", category) : l.text();
}

// The unknown text shows the condition alone, not the category.
std::string conditionName(int category, int condition) {
  const Label l = conditionLabel(category, condition);
  return l.empty() ? unknownText("Trigger Condition", condition) : l.text();
}

std::string actionTypeName(int type) {
  const Label l = actionTypeLabel(type);
  return l.empty() ? unknownText("Action", type) : l.text();
}

// The unknown text shows the subtype alone, not the type.
std::string subtypeName(int type, int subtype) {
  const Label l = subtypeLabel(type, subtype);
  return l.empty() ? unknownText("SubAction", subtype) : l.text();
}

// --- offered codes ---

namespace {

// Keeps table order and drops entries whose `offered` is false.
std::vector<int> offeredOf(std::span<const CodeName> list) {
  std::vector<int> codes;
  for (const CodeName& c : list)
    if (c.offered) codes.push_back(c.code);
  return codes;
}

} // namespace

std::span<const int> offeredCategories() {
  // Every category is offered; built once on first call.
  static const std::vector<int> codes = [] {
    std::vector<int> v;
    for (const Category& c : kCategories) v.push_back(c.code);
    return v;
  }();
  return codes;
}

std::span<const int> offeredConditions(int category) {
  // Built once, index-parallel to kCategories, so index i of both arrays refers to the same
  // category.
  static const std::array<std::vector<int>, std::size(kCategories)> lists = [] {
    std::array<std::vector<int>, std::size(kCategories)> l;
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = offeredOf(kCategories[i].conditions);
    return l;
  }();
  // The fallback {0} for a category code not in the table.
  static const std::vector<int> none = offeredOf(kOnlyNull);
  for (std::size_t i = 0; i < lists.size(); ++i)
    if (kCategories[i].code == category) return lists[i];
  return none;
}

std::span<const int> offeredActionTypes() {
  static const std::vector<int> codes = offeredOf(kActionTypes);
  return codes;
}

std::span<const int> offeredSubtypes(int type) {
  // Index-parallel to kSubtypeLists and built once; the first list whose types match is returned,
  // as in subtypesOf.
  static const std::array<std::vector<int>, std::size(kSubtypeLists)> lists = [] {
    std::array<std::vector<int>, std::size(kSubtypeLists)> l;
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = offeredOf(kSubtypeLists[i].subtypes);
    return l;
  }();
  // Types without subtypes are offered only subtype 0.
  static const std::vector<int> none = offeredOf(kOnlyNull);
  for (std::size_t i = 0; i < lists.size(); ++i)
    if (kSubtypeLists[i].types.matches(type)) return lists[i];
  return none;
}

// False for unknown categories as well as for those without a condition list.
bool categoryUsesConditions(int category) {
  const Category* c = findCategory(category);
  return c && c->usesConditions;
}

// True for the types named in kSubtypeLists (3, 5, 12, 13, 21, 39).
bool typeUsesSubtypes(int type) {
  for (const SubtypeList& s : kSubtypeLists)
    if (s.types.matches(type)) return true;
  return false;
}

// --- variables ---

RowVariables triggerVariables(int category, int condition) {
  // Starts with empty variables, which is what the caller gets when no table row matches.
  RowVariables result;
  // Tells the caller whether the condition chooser applies.
  result.codeListUsed = categoryUsesConditions(category);
  // Without a condition list the condition is always 0, whatever a file stored.
  if (!result.codeListUsed) condition = 0;
  for (const TriggerVariablesRow& r : kTriggerVariables) {
    if (r.category != category || !r.conditions.matches(condition)) continue;
    // Copies three entries; the fourth slot of the result keeps its empty value.
    std::copy(r.vars.begin(), r.vars.end(), result.variables.begin());
    break;
  }
  return result;
}

// Example: type 1 with var2 = 124 matches the first row (GROUP, SINGLE_LIST, SINGLE), and var2 = 5
// the third (GROUP, WAYPOINT_LIST, WAYPOINT_NUMBER). The ranged rows must therefore stay above the
// unranged one.
RowVariables actionVariables(const Action& row) {
  const int type = row[kRowCode], subtype = row[kRowSubcode], var2 = row[kRowVar1 + 1];
  RowVariables result;
  // Computed from the type alone, before any variable row is matched.
  result.codeListUsed = typeUsesSubtypes(type);
  for (const ActionVariablesRow& r : kActionVariables) {
    if (!r.types.matches(type) || !r.subtypes.matches(subtype) || var2 < r.var2Min ||
        var2 > r.var2Max)
      continue;
    result.variables = r.vars;
    // Only the AI-change rows merge subtype variables, keeping the base row's slot 1.
    if (r.ai) {
      for (const AiVariablesRow& a : kAiVariables) {
        if (!a.subtypes.matches(subtype)) continue;
        // Overwrites all three slots. Example: type 3 with subtype 8 gives GROUP, ACCURACY_100,
        // empty, empty; subtype 34 fills ANIMNUM, ANIMPLAYTYPE and ANIMTIME.
        std::copy(a.vars.begin(), a.vars.end(), result.variables.begin() + 1);
        break;
      }
    }
    break;
  }
  return result;
}

// --- value lists ---

namespace {

// Wraps an initializer list as a span so list entries go through the same checked formatter as the
// descriptions.
std::string entryText(std::string_view format, std::initializer_list<text::FormatArg> args) {
  return fixedFormat(format, std::span<const text::FormatArg>(args.begin(), args.size()));
}

// Catalog names by type id, looked up once per type while one list is filled.
class NameCache {
 public:
  // The catalog name of `item`, or nothing when its type has no record.
  const std::string* name(const Item& item) {
    // try_emplace inserts an empty optional on first sight of a type. The catalog is asked once
    // per type, and a type without a record is cached as empty too.
    auto [it, added] = m_names.try_emplace(item.type_id);
    if (added) {
      if (auto names = catalog().itemNames(item.type_id))
        it->second = std::string(names->name);
      else
        it->second.reset();
    }
    // Pointers into an unordered_map's values stay valid when later inserts rehash, so callers may
    // keep one while others are added.
    return it->second ? &*it->second : nullptr;
  }

 private:
  // Lives only as long as the cache, i.e. one list fill.
  std::unordered_map<int, std::optional<std::string>> m_names;
};

// Items the lists can name: those with a catalog record that is not "NULL".
void appendItems(std::vector<ListEntry>& out, const MissionDocument& doc, int onlyClass) {
  // Always starts with value 0 shown as "   0 - NULL"; `onlyClass` 0 admits items of every class.
  out.push_back({entryText("%4i - %s", {0, nullText()}), 0});
  NameCache names;
  for (const Item& item : doc.liveItems()) {
    if (onlyClass != 0 && item.item_class != onlyClass) continue;
    const std::string* name = names.name(item);
    // Items without a catalog record or whose name is NULL in any case are skipped.
    if (!name || text::equalsIgnoringCase(*name, "NULL")) continue;
    out.push_back({entryText("%4i - %s", {item.id, *name}), item.id});
  }
}

// Always emits `first`. Example: (0, 31, 1) gives 32 entries; a `last` not reached by the step
// would never stop the loop.
void appendNumbered(std::vector<ListEntry>& out, std::string_view format, int first, int last,
                    int step) {
  for (int n = first;; n += step) {
    out.push_back({entryText(format, {n}), n});
    if (n == last) break;
  }
}

// Eight 1-based slots, matching bitSet's numbers 1..8. A stored code of -1 shows NULL, and a code
// without an entry in the mission table shows "[undefined]".
void appendConditions(std::vector<ListEntry>& out, const PageContext& page, bool win) {
  const std::int8_t* codes =
      win ? page.document.general.subgoals_win : page.document.general.subgoals_lose;
  const text::NumberedKeys& keys = win ? text::kWinConditions : text::kLoseConditions;
  for (int i = 1; i <= 8; ++i) {
    const int code = codes[i - 1];
    std::string name;
    if (code == -1) {
      name = nullText();
    } else {
      const char* found =
          text::findEntry(page.missionTable, keys.section, text::numberedKey(keys, code));
      name = found ? found : "[undefined]";
    }
    out.push_back({entryText("%d - %s", {i, name}), i});
  }
}

} // namespace

// Ranges are tried first, then named lists, then the document-based lists below; a list found in a
// table returns at once.
std::vector<ListEntry> fillList(ValueList list, const PageContext& page) {
  const MissionDocument& doc = page.document;
  std::vector<ListEntry> out;
  for (const RangeList& r : kRanges)
    if (r.list == list) {
      appendNumbered(out, r.format, r.first, r.last, r.step);
      return out;
    }
  for (const NamedList& n : kNamedLists)
    if (n.list == list) {
      for (const NamedValue& e : n.entries)
        out.push_back({text::displayText(n.section, e.key), e.value});
      return out;
    }

  switch (list) {
  case VL::None: break;
  case VL::Groups:
    out.push_back({nullText(), 0});
    // Slot 0 is the NULL entry, so the document's groups are listed from slot 1.
    for (int n = 1; n < kGroupSlots; ++n)
      out.push_back(
          {entryText("%2i - %s",
                     {n, std::string(textOf(doc.groups[static_cast<std::size_t>(n)].description))}),
           n});
    break;
  case VL::WaypointLists:
    out.push_back({nullText(), 0});
    for (int n = 1; n < kWaypointListSlots; ++n)
      out.push_back(
          {entryText("%2i - %s", {n, std::string(textOf(
                                         doc.waypoints[static_cast<std::size_t>(n)].description))}),
           n});
    break;
  case VL::WaypointNumbers:
  case VL::Nearest:
    // The first entry stores -1, the value choose tests for redirects. Only its text differs
    // between the two lists: NEAREST or NULL.
    out.push_back({list == VL::Nearest ? text::displayText(kTriggers, "NEAREST") : nullText(), -1});
    appendNumbered(out, "%i", 0, 31, 1);
    break;
  case VL::AreaTriggers: {
    // The markers the area-trigger recount counts, each number once.
    out.push_back({nullText(), 0});
    // A catalog index of 0 is taken to mean no area-trigger type, leaving only the NULL entry.
    const int markerIndex = catalog().indexOfId(kTypeAreaTrigger);
    std::array<bool, kAreaTriggerSlots> listed{};
    for (const Item& item : doc.liveItems()) {
      const int n = item.wpnumber;
      // Numbers outside 1..kAreaTriggerSlots-1 and repeats are skipped, so entries follow document
      // order, not number order.
      if (markerIndex == 0 || item.catalog_index != markerIndex || n < 1 ||
          n >= kAreaTriggerSlots || listed[static_cast<std::size_t>(n)])
        continue;
      listed[static_cast<std::size_t>(n)] = true;
      out.push_back(
          {entryText("%2i - %s",
                     {n, std::string(
                             textOf(doc.area_triggers[static_cast<std::size_t>(n)].description))}),
           n});
    }
    break;
  }
  case VL::Items: appendItems(out, doc, 0); break;
  case VL::ItemsAndPlayer:
  case VL::ItemsPlayerMarkers:
    appendItems(out, doc, 0);
    // The player follows the items, stored as kPlayerSsn.
    out.push_back({text::displayText(kTriggers, "PLAYER"), kPlayerSsn});
    if (list == VL::ItemsPlayerMarkers) {
      NameCache names;
      for (const Item& item : doc.liveItems()) {
        // Only ItemsPlayerMarkers adds markers, excluding waypoints and area triggers; a marker
        // without a catalog record is skipped.
        if (item.item_class != kClassMarker || item.type_id == kTypeWaypoint ||
            item.type_id == kTypeAreaTrigger)
          continue;
        if (const std::string* name = names.name(item))
          out.push_back({entryText("%4i - %s", {item.id, *name}), item.id});
      }
    }
    break;
  case VL::Persons: appendItems(out, doc, kClassPerson); break;
  case VL::Teammates: {
    // %.3i zero-pads ids to three digits, so id 7 shows as "007 - name".
    out.push_back({text::displayText(kTriggers, "000_NULL"), 0});
    NameCache names;
    for (const Item& item : doc.liveItems()) {
      if (item.item_class != kClassPerson) continue;
      if (const std::string* name = names.name(item))
        out.push_back({entryText("%.3i - %s", {item.id, *name}), item.id});
    }
    break;
  }
  case VL::Events:
    // Always kMaxEvents entries, so a trigger can refer to an event slot not yet in use.
    for (int i = 0; i < kMaxEvents; ++i) {
      // Slots past the live events are listed with an empty name.
      const std::string name =
          i < doc.eventCount() ? std::string(textOf(doc.events[static_cast<std::size_t>(i)].name))
                               : "";
      out.push_back({entryText("(%i) %s", {i, name}), i});
    }
    break;
  case VL::WinConditions: appendConditions(out, page, true); break;
  case VL::LoseConditions: appendConditions(out, page, false); break;
  case VL::TeleportTargets: {
    // Numbers 1..99 only. A number with a description is listed for every item that carries it;
    // one without is listed once, as TARGET_SSN with the first such item's id. This list has no
    // NULL entry.
    std::array<bool, kTeleportTargetSlots> listed{};
    for (const Item& item : doc.liveItems()) {
      const int n = item.wpnumber;
      if (item.type_id != kTypeTeleportTarget || n < 1 || n > 99) continue;
      const auto description =
          textOf(doc.teleport_targets[static_cast<std::size_t>(n)].description);
      if (!description.empty()) {
        out.push_back({entryText("%2i - %s", {n, std::string(description)}), n});
      } else if (!listed[static_cast<std::size_t>(n)]) {
        listed[static_cast<std::size_t>(n)] = true;
        out.push_back({text::displayFormat(kTriggers, "TARGET_SSN", {n, item.id}), n});
      }
    }
    break;
  }
  case VL::SoundNames: {
    // Every slot of the page's sound-name table, stored by slot number.
    const text::SoundNameTable& names = soundNamesOf(&page);
    for (int slot = 0; slot < text::SoundNameTable::kSlots; ++slot)
      out.push_back({names.name(slot), slot});
    break;
  }
  case VL::Times:
    // 1280 entries from 0 to kTimeLast; each stores the raw 16.16 value and shows seconds.
    for (int v = 0; v <= kTimeLast; v += kTimeStep)
      out.push_back({entryText("%2.4f seconds", {v / 65536.0}), v});
    break;
  default: break; // ranges and named lists are answered above
  }
  return out;
}

// --- descriptions ---

std::string describeTrigger(const Trigger& row, bool last, const PageContext& page) {
  // Word 0 of the row holds the flag bits: negate, OR and XOR.
  const int category = row[kRowCode], condition = row[kRowSubcode];
  const bool negate = (row[0] & kTriggerNegate) != 0;
  std::string line;
  if (!findCategory(category)) {
    line = "???";
  } else {
    const TriggerText* found = nullptr;
    for (const TriggerText& t : kTriggerTexts)
      if (t.category == category && (t.condition == kAny || t.condition == condition)) {
        found = &t;
        break;
      }
    line = found ? describeWith(negate ? found->negative : found->positive, row, &page)
                 : unknownText("Trigger Condition", condition);
  }
  // The connector belongs to this row and joins it to the next, so the last row has none. OR wins
  // over XOR when both bits are set, and no bit means AND.
  if (!last) {
    const char* connector = (row[0] & kTriggerOr) ? "OR" : (row[0] & kTriggerXor) ? "XOR" : "AND";
    line += text::displayText("Trigger Logic", connector);
  }
  return line;
}

// Example: type 3 with an unknown subtype still uses CHANGE_GROUP, and only the nested AI text
// shows the unknown subtype.
std::string describeAction(const Action& row, const PageContext& page) {
  const int type = row[kRowCode], subtype = row[kRowSubcode];
  for (const ActionText& t : kActionTexts) {
    if (!t.codes.matches(type) || (t.subtype != kAny && t.subtype != subtype)) continue;
    return describeWith(choose(t.choice, row) ? t.key : t.other, row, &page);
  }
  // Subtypes without a text, types above the known ones, and negative types.
  if (typeUsesSubtypes(type) && findCode(kActionTypes, type))
    return unknownText("SubAction", subtype);
  // Types from 50 up read as RESERVED2 with this row's variables; negative types fall through to
  // the unknown Action text.
  if (type >= 50) return describeWith({K("RESERVED2")}, row, &page);
  return unknownText("Action", type);
}

std::string describeTrigger(const PageContext& page, int event, int row) {
  const MissionDocument& doc = page.document;
  // Out-of-range indexes give an empty string rather than an error.
  if (event < 0 || event >= doc.eventCount()) return {};
  const Event& e = doc.events[static_cast<std::size_t>(event)];
  // A stored count outside 0..kEventRows is clamped before use. Example: a count of 3 makes row 2
  // the last, so it gets no connector.
  const int count = std::clamp(e.trigger_count, 0, kEventRows);
  if (row < 0 || row >= count) return {};
  return describeTrigger(e.triggers[static_cast<std::size_t>(row)], row == count - 1, page);
}

std::string describeAction(const PageContext& page, int event, int row) {
  const MissionDocument& doc = page.document;
  if (event < 0 || event >= doc.eventCount()) return {};
  const Event& e = doc.events[static_cast<std::size_t>(event)];
  // Clamped like the trigger count, so a damaged count never reads past the action rows.
  const int count = std::clamp(e.action_count, 0, kEventRows);
  if (row < 0 || row >= count) return {};
  return describeAction(e.actions[static_cast<std::size_t>(row)], page);
}

} // namespace kav::mission
