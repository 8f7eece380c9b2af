// The event vocabulary: names and offered codes, the variables of each row,
// the value lists, and the one-line descriptions. Most cases run on a small
// table whose texts spell out their key and arguments ("KEY(1,2)"), so that a
// case shows exactly which key was chosen and in which order the variables were
// passed; one sweep runs every code against the editor's real texts.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mission/document.h"
#include "mission/event_vocabulary.h"
#include "support/editor_texts.h"
#include "support/mission_fakes.h"
#include "text/sound_names.h"

namespace kav::mission {
namespace {

using test::FakeCatalog;

// The table mirrors the editor table's section layout. Connectors in [Trigger Logic] start with a
// space, so a described row reads "KEY(...) AND". Order matters in [Colors] and [Fsm]: index 1 of
// [Colors] gives "blue" in CHANGE_GTEAM_STRING, the first five [Fsm] texts form the skill list,
// and "formation" opens the AI state list. Keys with %s show where a nested text, such as an AI
// subtype's own key, is placed.
constexpr std::string_view kTestTexts = R"src(
[Triggers]
NULL = "none"
PLAYER = "Player"
NEAREST = "nearest"
000_NULL = "000 - none"
TARGET_SSN = "target %d (SSN %d)"
GROUP = "Group"
GROUP1 = "Group 1"
SINGLE_LIST = "Item list"
SINGLE = "Single"
TEAMMATE_ENABLED = "Teammate enabled"
PLAYS_AFTER_END = "+after"
MISSION_CRITICAL = "+critical"
GROUP_SEES_GROUP = "GROUP_SEES_GROUP(%d,%d)"
GROUP_NOT_AT_WAYPOINT = "GROUP_NOT_AT_WAYPOINT(%d,%d,%d)"
GROUP_HAS_SHOT_SINGLE = "GROUP_HAS_SHOT_SINGLE(%d,%d)"
SINGLE_HAS_SHOT_SINGLE = "SINGLE_HAS_SHOT_SINGLE(%d,%d)"
SINGLE_LESS_THAN = "SINGLE_LESS_THAN(%d,%d)"
EVENT_TRIGGERED = "EVENT_TRIGGERED(%d)"
NOT_SECOND_TIME_THROUGH = "NOT_SECOND_TIME_THROUGH"
MISVAR_IS_LT = "MISVAR_IS_LT(%d,%d)"
MISVAR_IS_GTE = "MISVAR_IS_GTE(%d,%d)"
TEAMMATE_IS_DISABLED = "TEAMMATE_IS_DISABLED"
PLAYER_DLGDONE = "PLAYER_DLGDONE(%s)"
GROUP_REDIRECT_TO = "GROUP_REDIRECT_TO(%d,%d)"
GROUP_REDIRECT_TO_POINT = "GROUP_REDIRECT_TO_POINT(%d,%d,%d)"
SINGLE_REDIRECT_TO_POINT = "SINGLE_REDIRECT_TO_POINT(%d,%d,%d)"
CHANGE_GROUP = "CHANGE_GROUP(%d,%s)"
CHANGE_SINGLE = "CHANGE_SINGLE(%d,%s)"
CHANGE_ALL_RED_IN_AREA = "CHANGE_ALL_RED_IN_AREA(%d,%s)"
MISVAR_SUB = "MISVAR_SUB(%d,%d)"
MISVAR_DEC = "MISVAR_DEC(%d)"
PLAY_WAV_FILE_LIST = "PLAY_WAV_FILE_LIST(%s,%s)"
SUB_GOAL_NUM_WON = "SUB_GOAL_NUM_WON(%d%s)"
SUB_GOAL_NUM_LOST = "SUB_GOAL_NUM_LOST(%d%s)"
CHANGE_GTEAM_STRING = "CHANGE_GTEAM_STRING(%d):"
RESERVED2 = "RESERVED2"
HIDE_WIN_SUBGOAL_TO = "HIDE_WIN_SUBGOAL_TO(%d)"
SET_LIGHT_STATE_TO = "SET_LIGHT_STATE_TO(%d,%s)"
TEAMMATE_MEDIC_ASSIST = "TEAMMATE_MEDIC_ASSIST(%d,%d)"
TEAMMATE_EVACUATE_AT = "TEAMMATE_EVACUATE_AT(%d,%d)"
HIDE_WAYPOINTS_TO = "HIDE_WAYPOINTS_TO"
GROUP_TARGET_SSN_PRI_STR = "GROUP_TARGET_SSN_PRI_STR(%d,%d)"
GUARD_OFF = "GUARD_OFF"
AIDRIVESKILL_TO = "AIDRIVESKILL_TO(%s)"
AISTATE_TO = "AISTATE_TO(%s)"
PLAYPARTANIM_TO = "PLAYPARTANIM_TO(%s,%d)"
PLAYPARTANIM_TO_S = "PLAYPARTANIM_TO_S(%s,%d,%.2f)"
ENGAGE_DISTANCE_TO = "ENGAGE_DISTANCE_TO(%d,%d)"
PLAYER_HUDFLASH_STRING = "PLAYER_HUDFLASH_STRING(%s,%d)"
TMATETOGGLE_ON = "TMATETOGGLE_ON"

[Trigger Logic]
AND = " AND"
OR = " OR"
XOR = " XOR"

[Colors]
GREEN = "green"
BLUE = "blue"
RED = "red"

[Dialog Message]
ON = "on"
OFF = "off"

[Teams]
NEUTRALTEAM = "neutral"
GOODTEAM = "good"
EVILTEAM = "evil"

[Fsm]
FSMPOOR = "poor"
FSMFAIR = "fair"
FSMAVG = "average"
FSMGOOD = "good"
FSMACE = "ace"
FSMFORMATION = "formation"
FSMRTB = "rtb"
FSMPRETTY = "pretty"
FSMLAND = "land"
FSMFOLLOWWP = "follow"
FSMANIMPLAY = "play"
FSMANIMSTOP = "stop"
FSMANIMREV = "reverse"

[Hud]
COMPASS = "compass"
RADAR = "radar"
)src";

// Catalog type numbers for the records the fixture registers. Items added with these types are
// named by the matching record in the item lists.
constexpr int kSoldier = 1000;
constexpr int kTank = 2000;
// Its record's name is "null", and the item lists leave such an item out.
constexpr int kNothing = 3000; // a record named NULL
// It has a record but is neither a waypoint nor an area trigger, so ItemsPlayerMarkers lists it a
// second time after the player.
constexpr int kFlag = 6100;    // a marker that is neither waypoint nor area point

// Each test gets an empty mission document, a catalog registered through ScopedServices, and the
// small table installed as the editor table. `previous` is declared before `table`, so it captures
// the table that was active before the constructor body replaces it. The destructor puts that
// table back.
class VocabularyTest : public ::testing::Test {
 protected:
  VocabularyTest() {
    text::setEditorTable(table.get());
    catalog.add(kSoldier, kClassPerson);
    catalog.names(kSoldier).name = "Soldier";
    catalog.add(kTank, kClassVehicle);
    catalog.names(kTank).name = "TANK";
    catalog.add(kNothing, kClassObject);
    catalog.names(kNothing).name = "null";
    catalog.add(kFlag, kClassMarker);
    catalog.names(kFlag).name = "Flag";
    // The three marker types are registered as marker records named "Marker <type>". The lists
    // therefore treat placed items of these types as waypoints, area triggers or teleport targets.
    // The area trigger list empties once its record is removed.
    for (int type : {kTypeWaypoint, kTypeAreaTrigger, kTypeTeleportTarget}) {
      catalog.add(type, kClassMarker);
      catalog.names(type).name = "Marker " + std::to_string(type);
    }
  }
  ~VocabularyTest() override { text::setEditorTable(previous); }

  // Appends an item of the given type at the origin, sets its wpnumber, and returns it as found at
  // the index addItem returns. The area and teleport lists read wpnumber as the point's number.
  Item& add(int type, int wpnumber = 0) {
    Item& item = doc->items[static_cast<std::size_t>(doc->addItem(type, 0, 0, 0))];
    item.wpnumber = wpnumber;
    return item;
  }
  // Builds a new context on every call. A test that assigns or resets missionTable later is
  // therefore described with that table, and the sound table is left out.
  PageContext page() const { return {*doc, missionTable.get(), nullptr}; }

  // Initialised before `table`, in declaration order, so it still holds the outer editor table.
  const text::TextTable* previous = text::editorTable();
  text::TextTablePtr table = test::compileTable(kTestTexts);
  text::TextTablePtr missionTable;
  FakeCatalog catalog;
  // Constructed after `catalog` and destroyed before it, so the catalog stays registered only
  // while it exists.
  ScopedServices services{&catalog, nullptr, nullptr};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();
};

// Field order: flags, category, condition, V1 to V3, then two zeroed fields. In flags, bit 1
// negates, bit 2 selects OR and bit 4 selects XOR.
Trigger trigger(std::int32_t flags, int category, int condition, std::int32_t v1 = 0,
                std::int32_t v2 = 0, std::int32_t v3 = 0) {
  return {flags, category, condition, v1, v2, v3, 0, 0};
}
// Field order: a leading zero, type, subtype, V1 to V4, then a zeroed trailing field.
Action action(int type, int subtype, std::int32_t v1 = 0, std::int32_t v2 = 0, std::int32_t v3 = 0,
              std::int32_t v4 = 0) {
  return {0, type, subtype, v1, v2, v3, v4, 0};
}

// describeTrigger picks the positive or negative key from bit 1 of flags. It fills the key's
// formats with the row's variables. A non-last row gets the connector, and when both bits are set
// the OR bit wins over XOR.
TEST_F(VocabularyTest, TriggersAreDescribedWithTheirKeyArgumentsAndConnector) {
  struct Case {
    Trigger row;
    bool last;
    const char* expected;
  };
  // The expectations show that for condition 43 the distance is V3 even though it is printed
  // second. With flags 0 the text is "within", and with flags 1 it is "farther than".
  const Case cases[] = {
      // Negated GROUP 7: the negative key, V1 V2 V3, and the AND connector.
      {trigger(1, 1, 7, 2, 5, 3), false, "GROUP_NOT_AT_WAYPOINT(2,5,3) AND"},
      {trigger(1, 1, 7, 2, 5, 3), true, "GROUP_NOT_AT_WAYPOINT(2,5,3)"},
      {trigger(2, 1, 1, 3, 4), false, "GROUP_SEES_GROUP(3,4) OR"},
      {trigger(4, 1, 1, 3, 4), false, "GROUP_SEES_GROUP(3,4) XOR"},
      {trigger(6, 1, 1, 3, 4), false, "GROUP_SEES_GROUP(3,4) OR"}, // OR before XOR
      {trigger(0, 4, 2, 7, 9), true, "MISVAR_IS_LT(7,9)"},
      {trigger(1, 4, 2, 7, 9), true, "MISVAR_IS_GTE(7,9)"},
      // Fixed formats; condition 43 takes V1, V3, V2.
      {trigger(0, 2, 43, 12, 40, 25), true, "SSN 12 is within 25m from SSN 40"},
      {trigger(1, 2, 43, 12, 40, 25), true, "SSN 12 is farther than 25m from SSN 40"},
      {trigger(1, 2, 44, 12, 40, 25), true, "SSN 12 has no LOS to SSN 40 or is farther than 25m"},
      {trigger(1, 7, 41, 7), true, "Player Not On Gun (SSN 7)"},
      {trigger(1, 2, 12, 8, 30), true, "SINGLE_LESS_THAN(8,30)"},
      {trigger(0, 2, 17, 1, 2), true, "SINGLE_HAS_SHOT_SINGLE(1,2)"},
      {trigger(0, 1, 17, 1, 2), true, "GROUP_HAS_SHOT_SINGLE(1,2)"},
      // Categories without conditions ignore the stored condition.
      {trigger(0, 3, 5, 4), true, "EVENT_TRIGGERED(4)"},
      {trigger(1, 5, 0), true, "NOT_SECOND_TIME_THROUGH"},
      {trigger(1, 6, 1), true, "TEAMMATE_IS_DISABLED"},
      // The sound name of slot V1; the initial table names the slot.
      {trigger(0, 7, 34, 2), true, "PLAYER_DLGDONE([02 undefined])"},
      {trigger(0, 7, 34, 500), true, "PLAYER_DLGDONE()"},
      // Unknown codes.
      {trigger(0, 9, 0), false, "??? AND"},
      {trigger(0, -1, 0), true, "???"},
      {trigger(0, 1, 8), true, "??? UNKNOWN Trigger Condition (8)"},
      {trigger(0, 7, 99), true, "??? UNKNOWN Trigger Condition (99)"},
  };
  // Streaming the expected text names the failing case, since the loop body is the same for all
  // cases.
  for (const Case& c : cases)
    EXPECT_EQ(describeTrigger(c.row, c.last, page()), c.expected) << c.expected;
}

// Bit 2 (0x04) is the third bit, so SUB_GOAL_NUM_WON(3) gets "+critical" while 2, 9 and -40 do
// not.
TEST_F(VocabularyTest, ActionsAreDescribedWithTheirKeyAndArguments) {
  doc->general.hardwin = 0x04; // win condition 3 is mission critical
  struct Case {
    Action row;
    const char* expected;
  };
  // For type 1, V3 = -1 selects the key without a point. Types 28, 29 and 50 give RESERVED2, while
  // -1 is unknown. Type 39 subtype 1 prints V2 before V1, whereas subtype 3 keeps the order. In
  // PLAY_WAV_FILE_LIST, V2 = 1 adds "+after" and V2 = 2 adds nothing. In CHANGE_GTEAM_STRING,
  // colour 1 is "blue" and 7 has no colour. For AI subtypes the subtype text is nested inside the
  // type's key. A skill of 99 falls back to the first skill. A time of 131072 shows as 2.00, which
  // is 131072 / 65536.
  const Case cases[] = {
      {action(1, 0, 2, 5, -1), "GROUP_REDIRECT_TO(2,5)"},
      {action(1, 0, 2, 5, 4), "GROUP_REDIRECT_TO_POINT(2,5,4)"},
      {action(19, 0, 2, 5, 0), "SINGLE_REDIRECT_TO_POINT(2,5,0)"},
      {action(28, 0), "RESERVED2"},
      {action(29, 3, 1, 1), "RESERVED2"},
      {action(50, 0), "RESERVED2"},
      {action(-1, 0), "??? UNKNOWN Action (-1)"},
      {action(5, 3, 1, 2), "MISVAR_SUB(1,2)"},
      {action(5, 5, 6), "MISVAR_DEC(6)"},
      {action(5, 9), "??? UNKNOWN SubAction (9)"},
      {action(39, 1, 11, 22), "TEAMMATE_MEDIC_ASSIST(22,11)"},
      {action(39, 3, 11, 22), "TEAMMATE_EVACUATE_AT(11,22)"},
      {action(39, 7), "??? UNKNOWN SubAction (7)"},
      {action(7, 0, 3, 1), "PLAY_WAV_FILE_LIST([03 undefined],+after)"},
      {action(7, 0, 3, 2), "PLAY_WAV_FILE_LIST([03 undefined],)"},
      {action(14, 0, 3), "SUB_GOAL_NUM_WON(3+critical)"},
      {action(14, 0, 2), "SUB_GOAL_NUM_WON(2)"},
      {action(14, 0, 9), "SUB_GOAL_NUM_WON(9)"}, // no bit 8 of a byte
      {action(14, 0, -40), "SUB_GOAL_NUM_WON(-40)"},
      {action(15, 0, 3), "SUB_GOAL_NUM_LOST(3)"},
      {action(16, 0, 4, 1), "CHANGE_GTEAM_STRING(4):blue"},
      {action(16, 0, 4, 7), "CHANGE_GTEAM_STRING(4):"},
      {action(35, 0, 2, 0), "HIDE_WIN_SUBGOAL_TO(2)"},
      {action(38, 0, 3, 5), "SET_LIGHT_STATE_TO(3,on)"},
      {action(40, 0, 0), "HIDE_WAYPOINTS_TO"},
      {action(46, 0, 8, 9), "GROUP_TARGET_SSN_PRI_STR(8,9)"},
      // AI texts.
      {action(3, 2, 4, 0), "CHANGE_GROUP(4,GUARD_OFF)"},
      {action(3, 26, 4, 3), "CHANGE_GROUP(4,AIDRIVESKILL_TO(good))"},
      {action(3, 26, 4, 99), "CHANGE_GROUP(4,AIDRIVESKILL_TO(poor))"}, // the first skill
      {action(3, 28, 4, 0), "CHANGE_GROUP(4,AISTATE_TO(formation))"},
      {action(21, 34, 5, 7, 1, 131072), "CHANGE_SINGLE(5,PLAYPARTANIM_TO_S(play,7,2.00))"},
      {action(21, 34, 5, 7, -1, 0), "CHANGE_SINGLE(5,PLAYPARTANIM_TO(reverse,7))"},
      {action(21, 42, 5, 10, 90), "CHANGE_SINGLE(5,ENGAGE_DISTANCE_TO(10,90))"},
      // Subtypes 37 and 39 read variable 1.
      {action(3, 37, 3, 5), "CHANGE_GROUP(3,PLAYER_HUDFLASH_STRING(compass,5))"},
      {action(3, 37, 99, 5), "CHANGE_GROUP(99,PLAYER_HUDFLASH_STRING(,5))"},
      {action(3, 39, 1), "CHANGE_GROUP(1,TMATETOGGLE_ON)"},
      {action(12, 3, 6), "CHANGE_ALL_RED_IN_AREA(6,??? UNKNOWN SubAction (3))"},
  };
  // Each case is described through the fixture's page, with no mission table and no sound table.
  for (const Case& c : cases) EXPECT_EQ(describeAction(c.row, page()), c.expected) << c.expected;
}

// Only the group's negative key exists in this table. A negated single condition 17 is therefore
// expected to fall back on it, still with V1 and V2 in order.
TEST_F(VocabularyTest, ASingleThatShotASingleFallsBackOnTheGroupTextOfAnOlderTable) {
  auto older = test::compileTable(R"src([Triggers]
GROUP_HAS_NOT_SHOT_SINGLE = "GROUP_HAS_NOT_SHOT_SINGLE(%d,%d)")src");
  text::setEditorTable(older.get());
  EXPECT_EQ(describeTrigger(trigger(1, 2, 17, 4, 5), true, page()),
            "GROUP_HAS_NOT_SHOT_SINGLE(4,5)");
  // `older` is destroyed when the test body ends, so the editor table is pointed back at the
  // fixture's table first.
  text::setEditorTable(table.get());
}

// This overload takes an event index and a row index, and uses the event's own counts. The last
// counted row drops its connector, and any row or event outside the document gives an empty text.
TEST_F(VocabularyTest, EventRowsAreDescribedWithTheLastRowWithoutConnector) {
  Event e{};
  e.trigger_count = 3;
  // Each trigger is an EVENT_TRIGGERED row whose V1 is its own row index, so each description
  // shows which row was read.
  for (int r = 0; r < 3; ++r) e.triggers[static_cast<std::size_t>(r)] = trigger(0, 3, 0, r);
  e.action_count = 1;
  e.actions[0] = action(40, 0, 0);
  // Becomes event 0; event 1 does not exist, so asking for it gives "".
  doc->appendEvent(e);
  EXPECT_EQ(describeTrigger(page(), 0, 0), "EVENT_TRIGGERED(0) AND");
  EXPECT_EQ(describeTrigger(page(), 0, 1), "EVENT_TRIGGERED(1) AND");
  EXPECT_EQ(describeTrigger(page(), 0, 2), "EVENT_TRIGGERED(2)");
  EXPECT_EQ(describeTrigger(page(), 0, 3), "");
  EXPECT_EQ(describeTrigger(page(), 1, 0), "");
  EXPECT_EQ(describeAction(page(), 0, 0), "HIDE_WAYPOINTS_TO");
  EXPECT_EQ(describeAction(page(), 0, -1), "");
  // A damaged count never reaches past the 20 rows.
  doc->events[0].trigger_count = 500;
  // Category 0 describes as the NULL text. With the count capped at 20, row 19 is the last row and
  // gets no connector.
  EXPECT_EQ(describeTrigger(page(), 0, 19), "none"); // an empty row, and the last
  EXPECT_EQ(describeTrigger(page(), 0, 20), "");
}

// Offered lists follow the editor's display order, not numeric order. For example, 13 follows 2,
// 14 follows 3, and 16 precedes 15. Single adds 42 to 45 to the group list. An unknown category
// still offers condition 0.
TEST_F(VocabularyTest, OfferedCodesAndNames) {
  using V = std::vector<int>;
  auto vec = [](std::span<const int> s) { return V(s.begin(), s.end()); };
  EXPECT_EQ(vec(offeredCategories()), (V{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(vec(offeredConditions(kCategoryGroup)),
            (V{0, 1, 2, 13, 3, 14, 4, 5, 6, 7, 9, 10, 11, 12, 16, 15, 17}));
  EXPECT_EQ(vec(offeredConditions(kCategorySingle)),
            (V{0, 1, 2, 13, 3, 14, 4, 5, 6, 7, 9, 10, 11, 12, 16, 15, 17, 42, 43, 44, 45}));
  EXPECT_EQ(vec(offeredConditions(kCategoryTeammates)), (V{0, 3}));
  EXPECT_EQ(vec(offeredConditions(kCategoryPlayer)),
            (V{0, 18, 19, 20, 21, 34, 35, 36, 37, 38, 39, 40, 41}));
  EXPECT_EQ(vec(offeredConditions(kCategoryEvent)), (V{0}));
  EXPECT_EQ(vec(offeredConditions(12)), (V{0}));
  EXPECT_TRUE(categoryUsesConditions(kCategoryMissionVariable));
  EXPECT_FALSE(categoryUsesConditions(kCategorySecondTime));

  // Types 0 to 49 are offered except 28 and 29, even though both still describe as RESERVED2.
  V types;
  for (int t = 0; t <= 49; ++t)
    if (t != 28 && t != 29) types.push_back(t);
  EXPECT_EQ(vec(offeredActionTypes()), types);
  EXPECT_EQ(vec(offeredSubtypes(39)), (V{0, 2, 3}));
  EXPECT_EQ(vec(offeredSubtypes(5)), (V{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(vec(offeredSubtypes(7)), (V{0}));
  // The four AI-change types share one subtype list of 26 codes, with the same first five codes
  // and last code.
  for (int t : {3, 12, 13, 21}) {
    const V ai = vec(offeredSubtypes(t));
    ASSERT_EQ(ai.size(), 26u) << t;
    EXPECT_EQ(V(ai.begin(), ai.begin() + 5), (V{0, 2, 5, 22, 6})) << t;
    EXPECT_EQ(ai.back(), 46) << t;
    EXPECT_TRUE(typeUsesSubtypes(t));
  }
  EXPECT_FALSE(typeUsesSubtypes(1));

  // Names are resolved independently of what is offered. Teammates condition 1 has a name, while
  // action type 28 and AI subtype 36 get the unknown text. Type 7 names only subtype 0.
  struct NameCase {
    std::string name;
    const char* expected;
  };
  const NameCase names[] = {
      {categoryName(1), "Group"},
      {categoryName(8), "??? UNKNOWN Trigger (8)"},
      {conditionName(kCategorySingle, 43), "Near SSN"},
      {conditionName(kCategoryPlayer, 38), "Attached To SSN"},
      {conditionName(kCategoryTeammates, 1), "Teammate enabled"}, // named, not offered
      {conditionName(kCategoryGroup, 8), "??? UNKNOWN Trigger Condition (8)"},
      {conditionName(kCategoryEvent, 0), "none"},
      {actionTypeName(28), "??? UNKNOWN Action (28)"},
      {actionTypeName(50), "??? UNKNOWN Action (50)"},
      {subtypeName(3, 36), "??? UNKNOWN SubAction (36)"},
      {subtypeName(7, 0), "none"},
      {subtypeName(7, 1), "??? UNKNOWN SubAction (1)"},
  };
  for (const NameCase& c : names) EXPECT_EQ(c.name, c.expected);
}

// triggerVariables and actionVariables give, for each of the four variables, a label and the value
// list an editor control would offer. codeListUsed is false for the event category, for action
// types 1 and 19 and for type 28.
TEST_F(VocabularyTest, VariablesOfEachRow) {
  struct Expected {
    std::string_view label; // key, or fixed text
    ValueList list;
  };
  using E4 = std::array<Expected, 4>;
  // An unused variable has an empty label and no value list.
  constexpr Expected none{"", ValueList::None};
  // A label carries either a key into the table or a fixed text. The lambda compares whichever of
  // the two is set.
  auto check = [&](const RowVariables& got, const E4& want, bool codeList, const char* what) {
    EXPECT_EQ(got.codeListUsed, codeList) << what;
    for (std::size_t i = 0; i < 4; ++i) {
      const Label& l = got.variables[i].label;
      EXPECT_EQ(l.key.empty() ? l.fixed : l.key, want[i].label) << what << " variable " << i + 1;
      EXPECT_EQ(got.variables[i].list, want[i].list) << what << " variable " << i + 1;
    }
  };
  check(triggerVariables(kCategoryGroup, 7),
        {{{"GROUP1", ValueList::Groups},
          {"WAYPOINT_LIST", ValueList::WaypointLists},
          {"WAYPOINT_NUMBER", ValueList::WaypointNumbers},
          none}},
        true, "GROUP 7");
  check(triggerVariables(kCategorySingle, 43),
        {{{"SINGLE", ValueList::ItemsAndPlayer},
          {"SINGLE", ValueList::ItemsAndPlayer},
          {"Distance", ValueList::Range0To999},
          none}},
        true, "SINGLE 43");
  check(triggerVariables(kCategoryPlayer, 40),
        {{{"Player Drive SSN", ValueList::Items}, none, none, none}}, true, "PLAYER 40");
  check(triggerVariables(kCategoryEvent, 0),
        {{{"EVENT_NUMBER_STRING", ValueList::Events}, none, none, none}}, false, "EVENT");
  check(triggerVariables(kCategoryGroup, 0), {{none, none, none, none}}, true, "GROUP 0");

  // Types 1 and 19 follow the waypoint list in variable 2.
  check(actionVariables(action(1, 0, 1, 124)),
        {{{"GROUP", ValueList::Groups},
          {"SINGLE_LIST", ValueList::WaypointLists},
          {"SINGLE", ValueList::Items},
          none}},
        false, "type 1, list 124");
  check(actionVariables(action(1, 0, 1, 5)),
        {{{"GROUP", ValueList::Groups},
          {"WAYPOINT_LIST", ValueList::WaypointLists},
          {"WAYPOINT_NUMBER", ValueList::Nearest},
          none}},
        false, "type 1, list 5");
  check(actionVariables(action(1, 0, 1, 200)),
        {{{"GROUP", ValueList::Groups},
          {"WAYPOINT_LIST", ValueList::WaypointLists},
          {"WAYPOINT_NUMBER", ValueList::Nearest},
          none}},
        false, "type 1, list 200");
  check(actionVariables(action(1, 0, 1, 126)), {{{"GROUP", ValueList::Groups}, none, none, none}},
        false, "type 1, list 126");
  check(actionVariables(action(19, 0, 1, 123)),
        {{{"SINGLE", ValueList::Items},
          {"WAYPOINT_LIST", ValueList::WaypointLists},
          {"SINGLE", ValueList::Items},
          none}},
        false, "type 19, list 123");
  check(actionVariables(action(19, 0, 1, 127)),
        {{{"SINGLE", ValueList::Items}, {"WAYPOINT_LIST", ValueList::WaypointLists}, none, none}},
        false, "type 19, list 127");
  // AI changes: variable 1 by type, 2..4 by subtype.
  check(actionVariables(action(3, 34)),
        {{{"GROUP", ValueList::Groups},
          {"ANIMNUM", ValueList::Range0To999},
          {"ANIMPLAYTYPE", ValueList::AnimationPlayTypes},
          {"ANIMTIME", ValueList::Times}}},
        true, "type 3, subtype 34");
  check(actionVariables(action(12, 46)),
        {{{"AREA_ID", ValueList::AreaTriggers},
          {"FIRING_ANGLE", ValueList::Range0ToMinus359},
          none,
          none}},
        true, "type 12, subtype 46");
  check(actionVariables(action(21, 5)), {{{"SINGLE", ValueList::ItemsAndPlayer}, none, none, none}},
        true, "type 21, subtype 5");
  check(actionVariables(action(5, 4)),
        {{{"MISSION_VARIABLE", ValueList::Range0To255}, none, none, none}}, true, "type 5, 4");
  check(actionVariables(action(5, 0)), {{none, none, none, none}}, true, "type 5, 0");
  check(actionVariables(action(39, 3)),
        {{{"TEAMMATES", ValueList::Teammates}, {"AREA", ValueList::AreaTriggers}, none, none}},
        true, "type 39, 3");
  // Type 28 is not offered, so none of its variables are used despite V1 and V2 being set.
  check(actionVariables(action(28, 0, 1, 2)), {{none, none, none, none}}, false, "type 28");

  // Labels read the table; an unused one shows the NULL text.
  const RowVariables v = actionVariables(action(1, 0, 1, 124));
  EXPECT_EQ(v.variables[0].label.text(), "Group");
  EXPECT_EQ(v.variables[1].label.text(), "Item list");
  EXPECT_EQ(v.variables[3].label.text(), "none");
  EXPECT_EQ(triggerVariables(kCategorySingle, 45).variables[2].label.text(), "Distance");
}

// The item list pads each id to four columns and starts with a "none" entry of value 0. Item 3,
// whose record is named null, and item 7, which has no record, are skipped. Markers are listed
// like any other item.
TEST_F(VocabularyTest, ItemListsNameLiveItemsByTheirCatalogRecord) {
  const int soldier = add(kSoldier).id; // 1
  const int tank = add(kTank).id;       // 2
  add(kNothing);                        // 3: its record is named NULL
  const int flag = add(kFlag).id;       // 4
  add(kTypeWaypoint);                   // 5
  add(kTypeAreaTrigger);                // 6
  add(7777);                            // 7: no record
  const int medic = add(kSoldier).id;   // 8
  EXPECT_EQ(fillList(ValueList::Items, page()),
            (std::vector<ListEntry>{{"   0 - none", 0},
                                    {"   1 - Soldier", soldier},
                                    {"   2 - TANK", tank},
                                    {"   4 - Flag", flag},
                                    {"   5 - Marker 6005", 5},
                                    {"   6 - Marker 6013", 6},
                                    {"   8 - Soldier", medic}}));
  // One more entry than Items, for the player at the end.
  const auto withPlayer = fillList(ValueList::ItemsAndPlayer, page());
  ASSERT_EQ(withPlayer.size(), 8u);
  EXPECT_EQ(withPlayer.back(), (ListEntry{"Player", kPlayerSsn}));
  // Markers other than waypoints and area points come again after the player.
  const auto withMarkers = fillList(ValueList::ItemsPlayerMarkers, page());
  ASSERT_EQ(withMarkers.size(), 9u);
  EXPECT_EQ(withMarkers.back(), (ListEntry{"   4 - Flag", flag}));
  // Only items whose record has the person class are listed, so the tank and the markers drop out.
  EXPECT_EQ(
      fillList(ValueList::Persons, page()),
      (std::vector<ListEntry>{{"   0 - none", 0}, {"   1 - Soldier", 1}, {"   8 - Soldier", 8}}));
  // Teammate entries pad the id to three digits with zeros and use a different "none" text.
  EXPECT_EQ(
      fillList(ValueList::Teammates, page()),
      (std::vector<ListEntry>{{"000 - none", 0}, {"001 - Soldier", 1}, {"008 - Soldier", 8}}));
}

// Area points are taken from area trigger markers' wpnumber. Each number is listed once, in
// ascending order, padded to two columns, with the description stored under that number. Here 0
// and 150 are left out.
TEST_F(VocabularyTest, AreaTriggerAndTeleportTargetLists) {
  setText(doc->area_triggers[3].description, "Bridge");
  for (int n : {3, 7, 3, 0, 150, 99}) add(kTypeAreaTrigger, n);
  // Without a marker record nothing is an area point.
  EXPECT_EQ(fillList(ValueList::AreaTriggers, page()),
            (std::vector<ListEntry>{{"none", 0}, {" 3 - Bridge", 3}, {" 7 - ", 7}, {"99 - ", 99}}));

  // Teleport targets have no "none" entry. A described number repeats once per marker, while an
  // undescribed one appears once as "target <number> (SSN <id>)" using the first such marker.
  setText(doc->teleport_targets[2].description, "Roof");
  const int first5 = add(kTypeTeleportTarget, 5).id;
  add(kTypeTeleportTarget, 2);
  add(kTypeTeleportTarget, 5);
  add(kTypeTeleportTarget, 2);
  add(kTypeTeleportTarget, 120); // beyond the numbers the list offers
  // A described target is listed per marker; an undescribed one once.
  EXPECT_EQ(fillList(ValueList::TeleportTargets, page()),
            (std::vector<ListEntry>{{"target 5 (SSN " + std::to_string(first5) + ")", 5},
                                    {" 2 - Roof", 2},
                                    {" 2 - Roof", 2}}));

  // Without the marker record no item counts as an area point, leaving only "none".
  catalog.remove(kTypeAreaTrigger);
  EXPECT_EQ(fillList(ValueList::AreaTriggers, page()).size(), 1u);
}

// Entry i has value i + 1 and shows the text for the code stored in slot i. Code 1 reads
// STRWINCOND001, code 0 reads STRWINCOND000, and code -1 shows the NULL text. Codes 7 and 2 have
// no key, so they show "[undefined]".
TEST_F(VocabularyTest, WinAndLoseConditionsComeFromTheMissionTable) {
  const std::int8_t codes[8] = {1, -1, 7, 0, 0, 0, 0, 2};
  std::copy(codes, codes + 8, doc->general.subgoals_win);
  std::copy(codes, codes + 8, doc->general.subgoals_lose);
  missionTable = test::compileTable(R"([WinConditions]
STRWINCOND000 = "Take the hill"
STRWINCOND001 = "Rescue the pilot"
[LoseConditions]
STRLOSECOND000 = "Squad lost"
)");
  const auto win = fillList(ValueList::WinConditions, page());
  ASSERT_EQ(win.size(), 8u);
  EXPECT_EQ(win[0], (ListEntry{"1 - Rescue the pilot", 1}));
  EXPECT_EQ(win[1], (ListEntry{"2 - none", 2}));
  EXPECT_EQ(win[2], (ListEntry{"3 - [undefined]", 3}));
  EXPECT_EQ(win[3], (ListEntry{"4 - Take the hill", 4}));
  EXPECT_EQ(win[7], (ListEntry{"8 - [undefined]", 8}));
  const auto lose = fillList(ValueList::LoseConditions, page());
  // Code 1 has no lose text; only STRLOSECOND000 exists, so slot 4's code 0 resolves.
  EXPECT_EQ(lose[0].text, "1 - [undefined]");
  EXPECT_EQ(lose[3].text, "4 - Squad lost");
  // With no mission table, every condition shows "[undefined]".
  missionTable.reset();
  EXPECT_EQ(fillList(ValueList::WinConditions, page())[3].text, "4 - [undefined]");
}

TEST_F(VocabularyTest, NumberedAndFixedLists) {
  setText(doc->waypoints[4].description, "Patrol");
  Event named{};
  setText(named.name, "Ambush");
  doc->appendEvent(Event{});
  doc->appendEvent(named);
  auto sound = text::newSoundNameTable();
  // snprintf bounds the copy to the slot's size.
  std::snprintf(sound->names[5], sizeof sound->names[5], "radio_call");
  const PageContext withSounds{*doc, nullptr, sound.get()};

  struct Case {
    ValueList list;
    std::size_t size;
    std::size_t index;
    ListEntry entry;
  };
  // Sizes include both ends of each range. Waypoint numbers and "nearest" start with value -1, and
  // entry 32 is 31. AI states start at "formation" with value 1, and reverse has value -1. Times
  // step by 256, so entry 1279 is 327424, which is 4.9961 seconds at 65536 per second. In
  // RangePlusMinus10000, entry 10005 is 5, padded to five columns.
  const Case cases[] = {
      {ValueList::Groups, 64, 1, {" 1 - All Players", 1}},
      {ValueList::Groups, 64, 63, {"63 - ", 63}},
      {ValueList::WaypointLists, 256, 4, {" 4 - Patrol", 4}},
      {ValueList::WaypointLists, 256, 0, {"none", 0}},
      {ValueList::WaypointNumbers, 33, 0, {"none", -1}},
      {ValueList::Nearest, 33, 0, {"nearest", -1}},
      {ValueList::Nearest, 33, 32, {"31", 31}},
      {ValueList::Events, 1024, 1, {"(1) Ambush", 1}},
      {ValueList::Events, 1024, 1023, {"(1023) ", 1023}},
      {ValueList::SoundNames, 128, 5, {"radio_call", 5}},
      {ValueList::SoundNames, 128, 0, {"null", 0}},
      {ValueList::Teams, 3, 2, {"evil", 2}},
      {ValueList::Skills, 5, 4, {"ace", 4}},
      {ValueList::AiStates, 5, 0, {"formation", 1}},
      {ValueList::AnimationPlayTypes, 3, 2, {"reverse", -1}},
      {ValueList::HudItems, 16, 7, {"radar", 7}},
      {ValueList::Times, 1280, 0, {"0.0000 seconds", 0}},
      {ValueList::Times, 1280, 1279, {"4.9961 seconds", 327424}},
      {ValueList::Range0To1, 2, 1, {"1", 1}},
      {ValueList::Range0To128, 129, 128, {"128", 128}},
      {ValueList::Range0To5000, 5001, 5000, {"5000", 5000}},
      {ValueList::Range0ToMinus359, 360, 359, {"-359", -359}},
      {ValueList::RangePlusMinus10000, 20001, 0, {"-10000", -10000}},
      {ValueList::RangePlusMinus10000, 20001, 10005, {"    5", 5}},
  };
  for (const Case& c : cases) {
    const auto entries = fillList(c.list, withSounds);
    // The list code is streamed as a number so a failure names the list.
    ASSERT_EQ(entries.size(), c.size) << static_cast<int>(c.list);
    EXPECT_EQ(entries[c.index], c.entry) << static_cast<int>(c.list) << " entry " << c.index;
  }
  // The None list is empty even though it is not a numbered list.
  EXPECT_TRUE(fillList(ValueList::None, page()).empty());
}

// Every code against the editor's real texts: every key that a name, label,
// list or description looks up is in the table and takes the arguments passed.
TEST(EventVocabularyTexts, EveryCodeFindsItsTextInTheEditorTable) {
  // Installs the editor's real texts for this test only.
  test::ScopedEditorTexts texts;
  FakeCatalog catalog;
  catalog.add(kSoldier, kClassPerson);
  catalog.names(kSoldier).name = "Soldier";
  ScopedServices services{&catalog, nullptr, nullptr};
  auto doc = std::make_unique<MissionDocument>();
  doc->addItem(kSoldier, 0, 0, 0);
  const PageContext page{*doc, nullptr, nullptr};
  // The sweep treats any text containing this marker as a failed lookup.
  const std::string bad = "Bad Strforge String";
  auto ok = [&](const std::string& s, const std::string& what) {
    EXPECT_EQ(s.find(bad), std::string::npos) << what << ": " << s;
  };

  // Each loop runs one step past the known codes on both sides, so unknown-code texts are looked
  // up too.
  for (int category = -1; category <= 9; ++category) {
    ok(categoryName(category), "category " + std::to_string(category));
    for (int condition = -1; condition <= 50; ++condition) {
      const std::string what =
          "trigger " + std::to_string(category) + "/" + std::to_string(condition);
      ok(conditionName(category, condition), what);
      for (std::int32_t flags : {0, 1, 2, 4})
        ok(describeTrigger(trigger(flags, category, condition, 1, 2, 3), flags == 0, page), what);
      for (const VariableUse& v : triggerVariables(category, condition).variables)
        ok(v.label.text(), what);
    }
  }
  for (int type = -1; type <= 55; ++type) {
    ok(actionTypeName(type), "type " + std::to_string(type));
    for (int subtype = -1; subtype <= 50; ++subtype) {
      const std::string what = "action " + std::to_string(type) + "/" + std::to_string(subtype);
      ok(subtypeName(type, subtype), what);
      // These values select the variable-dependent branches, such as the list numbers for types 1
      // and 19 and the -1 case.
      for (std::int32_t v : {0, 1, 124, 126, -1}) {
        const Action row = action(type, subtype, v, v, v, v);
        ok(describeAction(row, page), what);
        for (const VariableUse& use : actionVariables(row).variables) ok(use.label.text(), what);
      }
    }
  }
  // Every list after None is filled against one person item and no markers.
  for (int list = static_cast<int>(ValueList::None) + 1;
       list <= static_cast<int>(ValueList::RangePlusMinus10000); ++list) {
    const auto entries = fillList(static_cast<ValueList>(list), page);
    // Only the teleport target list has no entry of its own for "none".
    EXPECT_EQ(entries.empty(), list == static_cast<int>(ValueList::TeleportTargets)) << list;
    for (const ListEntry& e : entries) ok(e.text, "list " + std::to_string(list));
  }
}

} // namespace
} // namespace kav::mission
