#pragma once
// The records of a mission document: plain, fixed-size and trivially copyable,
// so that a document is reset as one block and items travel between documents
// (clipboard, undo stack) by plain assignment. Text fields are NUL-terminated
// and written only through setText (mission/fixed_text.h). Field names follow
// the keys of the mission text format.

#include <array>
#include <cstdint>
#include <type_traits>

namespace kav::mission {

// --- capacities and numbering ---
inline constexpr int kMaxItems = 49152;          // items 0..49,151
inline constexpr int kMaxEvents = 1024;          // events 0..1,023
inline constexpr int kEventRows = 20;            // triggers and actions per event
inline constexpr int kRowLength = 8;             // ints per trigger or action row
inline constexpr int kWaypointListSlots = 256;   // lists 1..255, 0 = none
inline constexpr int kWaypointMembers = 64;      // recorded markers per list
inline constexpr int kGroupSlots = 64;           // groups 1..63, 0 = none
inline constexpr int kTeleportTargetSlots = 256; // targets 1..255, 0 = none
inline constexpr int kWavListSlots = 32;         // 0..31, shown as 1..32
inline constexpr int kLayerSlots = 32;           // layers 0..31
inline constexpr int kAreaTriggerSlots = 100;    // area triggers 1..99, 0 = none
inline constexpr int kWeaponSlots = 128;         // weapon availability entries
inline constexpr int kMaxAreaEffects = 255;      // area effects built by the binary export

// --- item types and classes with a special role ---
inline constexpr int kTypeWaypoint = 6005;       // waypoint marker
inline constexpr int kTypeAreaTrigger = 6013;    // area-trigger point
inline constexpr int kTypeTeleportTarget = 6088; // teleport-target marker

inline constexpr int kClassVehicle = 1;
inline constexpr int kClassDecoration = 2;
inline constexpr int kClassPerson = 3;
inline constexpr int kClassMarker = 4;
inline constexpr int kClassBuilding = 5;
inline constexpr int kClassObject = 6;
inline constexpr int kClassEffect = 8;
inline constexpr int kClassFoliage = 9;
inline constexpr int kClassPowerup = 10;
// The editor's own items: type_id 0..2 a ruler, 3 and above a map tile showing
// picture type_id - 3. They have no catalog record.
inline constexpr int kClassUtility = 101;
inline constexpr int kFirstMapTileType = 3;

// Weapon availability values.
inline constexpr int kWeaponAlwaysOff = 0;
inline constexpr int kWeaponAlwaysOn = 1;
inline constexpr int kWeaponArmoryOnly = 2;

// --- event rows ---
// Elements of a trigger: 0 flags, 1 category, 2 condition, 3..6 variables 1..4.
// Elements of an action: 1 type, 2 subtype, 3..6 variables 1..4.
using Trigger = std::array<std::int32_t, kRowLength>;
using Action = std::array<std::int32_t, kRowLength>;
inline constexpr int kRowCode = 1;    // trigger category / action type
inline constexpr int kRowSubcode = 2; // trigger condition / action subtype
inline constexpr int kRowVar1 = 3;    // variable n is element kRowVar1 + n - 1
inline constexpr int kTriggerGroup = 1;
inline constexpr int kTriggerSingle = 2;
inline constexpr int kTriggerEvent = 3; // variable 1 holds an event index
inline constexpr int kTriggerPlayer = 7;
inline constexpr int kActionResetEvent = 34; // variable 1 holds an event index

struct GeneralInformation {
  char name[80];
  char designer[80];
  char path[256];   // the mission's MIS file; empty for a mission never saved
  char terrain[16]; // without extension
  char cnv_file[16];
  char tt_file[16];
  std::int32_t terrain_color;
  std::int32_t attrib; // mission attribute bits
  std::int32_t visible_if;
  std::int32_t notvisible_if;
  std::int32_t arty;
  std::int32_t water_level; // half metres
  std::int32_t water_color;
  std::int32_t murk;
  std::int32_t fog_level;
  std::int32_t fog_color;
  std::int32_t weather_type;
  char default_primary[64]; // weapon names
  char default_secondary[64];
  char default_accessory[64];
  std::int32_t weapon_availability[kWeaponSlots]; // by weapon catalog index
  std::int32_t wind[2];                           // speed, direction
  std::int32_t hidden_layers;                     // bit n: layer n hidden on the map (view state)
  std::int32_t current_layer;                     // layer of newly placed items (view state)
  std::int32_t lowest_elev;
  std::int32_t wp_names_blue[8];
  std::int32_t wp_names_red[8];
  std::int32_t time_limit;
  std::int32_t tank_loadout;
  std::int8_t subgoals_win[8]; // win condition codes
  std::int8_t subgoals_lose[8];
  char sunset[16];         // environment name, without extension
  std::int32_t start_time; // hhmm
  std::int32_t minutes_per_day;
  char loadoutfile[16]; // without extension
  char terrain_tile_tga[16];
  char environment_name[64];   // display name of the environment (derived)
  std::int32_t gen_def_val[4]; // extra_val1..4 of newly placed items
  std::int8_t hardwin;
  std::int8_t hardlose;
  std::int16_t win_scores[8];
  std::int16_t lose_scores[8];
  std::int8_t player_type;
  std::int32_t max_saves;
  std::int32_t bonus_expiration;
  float map_zoom;
  char briefing[256];       // line breaks kept as '\n'
  std::int32_t item_count;  // live items, 0..kMaxItems
  std::int32_t event_count; // live events, 0..kMaxEvents

  bool operator==(const GeneralInformation&) const = default;
};

struct Item {
  std::int32_t type_id;
  std::int32_t id; // the item's SSN: >= 1, unique in the document
  std::int32_t item_class;
  char name[64];            // as the mission file gave it
  std::int32_t position[3]; // x, y, z in 16.16; z above the ground
  std::int32_t facing[4];   // heading, (random heading of a paste), pitch, roll
  std::int32_t team;
  std::int32_t map_symbol;
  std::int32_t bmsi_attributes;
  std::int32_t nolessthan;
  std::int32_t nomorethan;
  std::int32_t name_index;
  std::int32_t weapon_type;
  std::int32_t sweapon_type;
  std::int32_t group_id;    // Group number, 0 = none
  std::int32_t waypoint_id; // WaypointList number, 0 = none
  std::int32_t wpnumber;    // order in the list; teleport target / area trigger number
  std::int32_t wpdistance;
  std::int32_t alert_state;
  std::int32_t obliqueness;
  std::int32_t movetimer;
  std::int32_t crouchtimer;
  std::int32_t shoottimer;
  std::int32_t attention;
  std::int32_t advancetimer;
  std::int32_t waccuracy1;
  std::int32_t waccuracy2;
  std::int32_t perception2;
  std::int32_t perfectionist2;
  std::int32_t max_attack_distance;
  std::int32_t edistances[2]; // engagement distances, minimum then maximum
  char bumper[4];
  std::int32_t camo_type;
  std::int32_t speed;
  std::int32_t ai;
  std::int32_t advance;
  std::int32_t formation;
  std::int32_t icon_value;
  std::int32_t ammo_50_cal;
  std::int32_t ammo_tow;
  std::int32_t ammo_stinger;
  std::int32_t ammo_grenade;
  std::int32_t delay;
  std::int32_t smoke_time;
  char name_override[4];
  std::int8_t blink_parent_a;
  std::int8_t blink_parent_b;
  std::int8_t blink_group_a; // 1..126
  std::int8_t blink_group_b;
  std::int8_t grenades;
  std::int8_t wpgoal[4];
  std::int32_t attributes;    // item attribute bits
  std::int32_t catalog_index; // index of the catalog record of type_id
  std::int32_t hidden;        // 1 while hidden by the hide commands; never saved
  std::int32_t layer;         // Layer number 0..31
  char loadoutfile[16];
  std::int32_t group_rel;
  std::int32_t ttoolindex;
  // For a map tile: extra_val[0] low byte is the tile code, extra_val[1] the
  // index of its placed-tile record.
  std::int32_t extra_val[5];
  std::int32_t extra_valmode;
  char extra_mlink[12];
  // A height above the ground like z; for a ruler the packed length, for a map
  // tile its picture index.
  std::int32_t extra_bheight;
  char ai_textfile[20];
  char gen_string[36];
  std::int32_t mission_critical;
  std::int32_t height_lock;    // nonzero: height-locked
  std::int32_t wp_adv_trigger; // event that advances a waypoint, -1 = none
  std::int32_t next_ssn;
  std::int32_t lfp_group;
  std::int32_t color_override;
  std::int8_t team_budget;

  bool operator==(const Item&) const = default;

  bool isUtility() const { return item_class == kClassUtility; }
  bool isMapTile() const { return isUtility() && type_id >= kFirstMapTileType; }
  bool isRuler() const { return isUtility() && type_id >= 0 && type_id < kFirstMapTileType; }
};

struct WaypointList {
  char description[256];
  std::int32_t attrib; // bit 0: no loop
  std::int32_t color;
  std::int32_t member_count;              // derived
  std::int32_t members[kWaypointMembers]; // derived: item indices
  bool operator==(const WaypointList&) const = default;
};

struct Group {
  char description[256];
  std::int32_t attrib;
  std::int32_t color;
  std::int32_t commander;
  std::int32_t member_count; // derived
  bool operator==(const Group&) const = default;
};

struct TeleportTarget {
  char description[256];
  std::int32_t member_count; // derived
  bool operator==(const TeleportTarget&) const = default;
};

struct WavList {
  char description[256];
  char file_name[40];
  bool operator==(const WavList&) const = default;
};

struct Layer {
  char description[256];
  std::int32_t color; // palette index
  bool operator==(const Layer&) const = default;
};

// Bounds of an area trigger, in this order.
enum AreaBound { kMinX, kMaxY, kMaxX, kMinY, kMaxZ, kMinZ };

struct AreaTrigger {
  char description[256];
  std::int32_t attrib;
  std::int32_t color;
  std::int32_t used;        // derived: the trigger's own number when it has a point
  std::int32_t first_point; // derived: item index of the point with the smallest x
  std::int32_t bounds[6];   // derived, see AreaBound
  bool operator==(const AreaTrigger&) const = default;
};

// One effect of an area trigger as the binary export builds it from the
// trigger's first point (kinds 1..6: the effect bits of its extra_valmode).
struct AreaEffect {
  std::int32_t min[3]; // smallest x, y, z
  std::int32_t max[3]; // largest x, y, z
  std::int32_t kind;
  std::int32_t value;
  std::int32_t second_value;
  bool operator==(const AreaEffect&) const = default;
};

struct Event {
  char name[64];
  std::int32_t attrib;
  std::int32_t reset_value;
  std::int32_t delay_value;
  std::int32_t trigger_count; // 0..kEventRows
  std::int32_t action_count;  // 0..kEventRows
  std::array<Trigger, kEventRows> triggers;
  std::array<Action, kEventRows> actions;
  bool operator==(const Event&) const = default;
};

// A wind zone of the mission file; read, never written.
struct WindZone {
  char name[24];
  std::int32_t start;
  std::int32_t stop;
  std::int16_t heading;
  std::int16_t speed;
  bool operator==(const WindZone&) const = default;
};

static_assert(std::is_trivially_copyable_v<GeneralInformation>);
static_assert(std::is_trivially_copyable_v<Item>);
static_assert(std::is_trivially_copyable_v<Event>);
static_assert(std::is_trivially_copyable_v<WaypointList>);
static_assert(std::is_trivially_copyable_v<AreaTrigger>);
static_assert(std::is_trivially_copyable_v<AreaEffect>);

} // namespace kav::mission
