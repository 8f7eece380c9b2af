#pragma once
// The event vocabulary: what the eight integers of a trigger or action row mean.
// Trigger categories and their conditions, action types and their subtypes,
// which of the four variables each combination uses (its label and its list of
// values), the value lists themselves, and the one-line descriptions shown in
// the event lists and printouts.
//
// Everything here is read from constant tables (event_vocabulary.cpp); the
// events editor builds its combo boxes from the same answers. Every visible
// word comes from the editor's text table (section "Triggers" unless a table
// says otherwise); a few conditions and labels are named by fixed texts.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mission/records.h"

namespace kav::text {
class TextTable;
struct SoundNameTable;
} // namespace kav::text

namespace kav::mission {

class MissionDocument;

// --- codes ---
// Trigger categories (element 1 of a trigger row).
inline constexpr int kCategoryNull = 0;
inline constexpr int kCategoryGroup = 1;
inline constexpr int kCategorySingle = 2;
inline constexpr int kCategoryEvent = 3;
inline constexpr int kCategoryMissionVariable = 4;
inline constexpr int kCategorySecondTime = 5;
inline constexpr int kCategoryTeammates = 6;
inline constexpr int kCategoryPlayer = 7;

// Trigger flags (element 0).
inline constexpr std::int32_t kTriggerNegate = 0x1;
inline constexpr std::int32_t kTriggerOr = 0x2;
inline constexpr std::int32_t kTriggerXor = 0x4;

// The value that stands for the player where a list offers "PLAYER".
inline constexpr int kPlayerSsn = 10000;

// A name or label: a key of section "Triggers", or a fixed text when `key` is
// empty. An empty label (both empty) marks an unused variable.
struct Label {
  std::string_view key;
  std::string_view fixed;

  bool empty() const { return key.empty() && fixed.empty(); }
  // The text to show; an empty label shows the NULL text.
  std::string text() const;
};

// --- names ---
std::string categoryName(int category);                 // "??? UNKNOWN Trigger (%d)" when unknown
std::string conditionName(int category, int condition); // "??? UNKNOWN Trigger Condition (%d)"
std::string actionTypeName(int type);                   // "??? UNKNOWN Action (%d)"
std::string subtypeName(int type, int subtype);         // "??? UNKNOWN SubAction (%d)"

// The label behind each name: empty when the code has no name.
Label categoryLabel(int category);
Label conditionLabel(int category, int condition);
Label actionTypeLabel(int type);
Label subtypeLabel(int type, int subtype);

// --- what the editor offers, in the order it offers it ---
std::span<const int> offeredCategories();
std::span<const int> offeredConditions(int category); // {0} for categories without a list
std::span<const int> offeredActionTypes();            // 0..49 without 28 and 29
std::span<const int> offeredSubtypes(int type);       // {0} for types without a list

// True for the categories whose condition list applies, and for the action
// types whose subtype list applies.
bool categoryUsesConditions(int category);
bool typeUsesSubtypes(int type);

// --- variables ---
enum class ValueList : std::uint8_t {
  None,
  Groups,
  WaypointLists,
  WaypointNumbers,
  Nearest,
  AreaTriggers,
  Items,
  ItemsAndPlayer,
  ItemsPlayerMarkers,
  Persons,
  Teammates,
  Events,
  WinConditions,
  LoseConditions,
  TeleportTargets,
  SoundNames,
  Teams,
  Skills,
  AiStates,
  AnimationPlayTypes,
  HudItems,
  Times,
  Range0To1,
  Range0To100,
  Range0To128,
  Range0To255,
  Range0To999,
  Range0To5000,
  Range0ToMinus359,
  RangePlusMinus10000,
};

struct VariableUse {
  Label label;
  ValueList list = ValueList::None;
  bool used() const { return list != ValueList::None; }
};

struct RowVariables {
  std::array<VariableUse, 4> variables; // variables 1..4
  bool codeListUsed = false;            // the condition (or subtype) list applies
};

// Variables of a trigger of this category and condition; variable 4 is never used.
RowVariables triggerVariables(int category, int condition);
// Variables of an action row. It takes the whole row because types 1 and 19
// depend on variable 2 (the waypoint list).
RowVariables actionVariables(const Action& row);

// --- value lists ---
// The page a list or a description reads: its document, its mission text table
// (win and lose conditions) and its sound-name table. Null tables read as
// missing: no condition texts, the initial sound names.
struct PageContext {
  const MissionDocument& document;
  const text::TextTable* missionTable = nullptr;
  const text::SoundNameTable* soundNames = nullptr;
};

struct ListEntry {
  std::string text;
  std::int32_t value = 0;
  bool operator==(const ListEntry&) const = default;
};

// The entries of a list, in the order the editor fills them. Item-based lists
// read the document's live items and their catalog names (mission::catalog()).
std::vector<ListEntry> fillList(ValueList list, const PageContext& page);

// --- descriptions ---
// One line for a trigger row; unless `last`, the connector of its flags
// ("Trigger Logic": OR, XOR or AND) follows.
std::string describeTrigger(const Trigger& row, bool last, const PageContext& page);
// One line for an action row.
std::string describeAction(const Action& row, const PageContext& page);

// Row `row` of live event `event` of the page's document ("" when either is
// outside the live range); a trigger is last when it is the event's final row.
std::string describeTrigger(const PageContext& page, int event, int row);
std::string describeAction(const PageContext& page, int event, int row);

} // namespace kav::mission
