// The sample missions: a small hand-made one that shows every kind of record,
// and a large generated one with a full item table. Both are built through the
// document API with the installed catalogs (names and classes come from the
// sample items.def) and written by the MIS writer.

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "mission/bms_format.h"
#include "mission/catalogs.h"
#include "mission/document.h"
#include "mission/mis_format.h"
#include "platform/files.h"
#include "text/textbin.h"
#include "tools/sample_game.h"

namespace kav::tools {
namespace {

using namespace mission;

constexpr std::int32_t kMetre = 65536;
// The sample game's terrain and environment.
constexpr const char* kSampleTerrain = "ridge";
constexpr const char* kSampleEnvironment = "dawn";

// Mission type ids of the sample items.def (its ids are 100,000 higher).
namespace type {
constexpr int kHmmwv = 1001, kBtr80 = 1010, kTechnical = 1012, kCargoTruck = 1021, kZodiac = 1005;
constexpr int kRifleman = 3001, kGunner = 3002, kSniper = 3003, kMedic = 3004, kOfficer = 3005;
constexpr int kInsurgent = 3010, kInsurgentRpg = 3011, kInsurgentSniper = 3012,
              kMilitiaLeader = 3013, kCivilian = 3020;
constexpr int kStartPlayer = 6001;
constexpr int kHouse = 5001, kBunker = 5004, kRadioTower = 5005, kWatchtower = 5009;
constexpr int kFence = 2001, kSandbags = 2002, kCrates = 2004;
constexpr int kAmmoBox = 4001, kFieldRadio = 4002;
constexpr int kFire = 8001;
constexpr int kPalm = 9001, kBush = 9006;
constexpr int kHealthPack = 7001;
} // namespace type

std::int32_t metres(double m) {
  return static_cast<std::int32_t>(m * kMetre);
}

Item& itemAt(MissionDocument& doc, int index) {
  return doc.items[static_cast<std::size_t>(index)];
}

// Places a map tile (picture `picture`, whole metres) as the tile tool does.
int addMapTile(MissionDocument& doc, int picture, int xMetres, int yMetres, int code, int layer) {
  const int index = doc.addItem(kFirstMapTileType + picture, xMetres * kMetre, yMetres * kMetre, 0);
  if (index < 0) return index;
  Item& tile = itemAt(doc, index);
  tile.item_class = kClassUtility;
  tile.catalog_index = 0;
  tile.extra_val[0] = code;
  tile.extra_bheight = picture;
  tile.layer = layer;
  tile.extra_val[1] =
      pageHooks().placeTile(picture, tile.position[0], tile.position[1], code, layer);
  return index;
}

Trigger trigger(int flags, int category, int condition, int v1, int v2 = 0, int v3 = 0,
                int v4 = 0) {
  return {flags, category, condition, v1, v2, v3, v4, 0};
}

Action action(int type, int subtype, int v1 = 0, int v2 = 0, int v3 = 0, int v4 = 0) {
  return {0, type, subtype, v1, v2, v3, v4, 0};
}

Event makeEvent(std::string_view name, std::initializer_list<Trigger> triggers,
                std::initializer_list<Action> actions) {
  Event e{};
  setText(e.name, name);
  for (const Trigger& t : triggers) e.triggers[static_cast<std::size_t>(e.trigger_count++)] = t;
  for (const Action& a : actions) e.actions[static_cast<std::size_t>(e.action_count++)] = a;
  return e;
}

// A small deterministic generator (xorshift32).
class Random {
 public:
  explicit Random(std::uint32_t seed) : m_state(seed) {}
  std::uint32_t next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t m_state;
};

void setWeapon(MissionDocument& doc, std::string_view name, int value) {
  const int index = weaponCatalog().indexOfName(name);
  if (index >= 0 && index < kWeaponSlots) doc.general.weapon_availability[index] = value;
}

} // namespace

void buildSmallSampleMission(MissionDocument& doc) {
  doc.reset(PageRole::Other);
  GeneralInformation& g = doc.general;
  setText(g.name, "Harbour Raid");
  setText(g.designer, "Kav sample");
  setText(g.terrain, kSampleTerrain);
  setText(g.sunset, kSampleEnvironment);
  g.start_time = 630;
  g.minutes_per_day = 1440;
  g.water_level = 4;
  g.water_color = 0x204060;
  g.fog_level = 300;
  g.fog_color = 0x808890;
  g.wind[0] = 5;
  g.wind[1] = 270;
  g.player_type = 1;
  g.map_zoom = 0.75f;
  g.subgoals_win[0] = 1;
  g.subgoals_win[1] = 2;
  g.subgoals_lose[0] = 1;
  g.win_scores[0] = 100;
  g.win_scores[1] = 50;
  g.lose_scores[0] = -100;
  setText(g.default_primary, "WPN_M4AUTO");
  setText(g.default_secondary, "WPN_colt45");
  setText(g.default_accessory, "WPN_AT4");
  setWeapon(doc, "WPN_M82", kWeaponArmoryOnly);
  setWeapon(doc, "WPN_JAVELIN", kWeaponAlwaysOff);
  setWeapon(doc, "WPN_SATCHEL_CHARGE", kWeaponArmoryOnly);
  setText(g.briefing, "Alpha squad lands on the beach at dawn.\n"
                      "Take the harbour gate, silence the radio tower and hold the pier.\n"
                      "The officer must survive. Civilians are in the old town.");

  // Lists and their descriptions.
  setText(doc.groups[3].description, "Alpha squad");
  doc.groups[3].color = 9;
  setText(doc.groups[4].description, "Harbour insurgents");
  doc.groups[4].attrib = 1;
  doc.groups[4].color = 3;
  setText(doc.groups[5].description, "Vehicle crews");
  setText(doc.waypoints[1].description, "Gate patrol");
  doc.waypoints[1].color = 3;
  setText(doc.waypoints[2].description, "Pier sweep");
  doc.waypoints[2].attrib = 1; // no loop
  setText(doc.area_triggers[1].description, "Harbour gate");
  doc.area_triggers[1].color = 4;
  setText(doc.area_triggers[2].description, "Pier");
  setText(doc.teleport_targets[1].description, "Beach landing");
  setText(doc.layers[0].description, "Ground");
  setText(doc.layers[1].description, "Alpha squad");
  setText(doc.layers[2].description, "Insurgents");
  setText(doc.layers[3].description, "Map tiles");
  setText(doc.wav_lists[0].description, "Radio chatter");
  setText(doc.wav_lists[0].file_name, "radio_chatter.wav");

  // Alpha squad: the officer leads, the rest follow.
  const int officer = doc.addItem(type::kOfficer, metres(100), metres(120), 0);
  itemAt(doc, officer).mission_critical = 1;
  doc.groups[3].commander = itemAt(doc, officer).id;
  int n = 0;
  for (int t : {type::kOfficer, type::kRifleman, type::kGunner, type::kSniper, type::kMedic}) {
    const int i =
        t == type::kOfficer ? officer : doc.addItem(t, metres(100 + 2 * n), metres(118 - 2 * n), 0);
    Item& it = itemAt(doc, i);
    it.group_id = 3;
    it.layer = 1;
    it.facing[0] = 45;
    it.weapon_type = 1;
    it.sweapon_type = 11;
    it.grenades = 2;
    ++n;
  }
  doc.addItem(type::kStartPlayer, metres(98), metres(116), 0);
  const int zodiac = doc.addItem(type::kZodiac, metres(90), metres(105), 0);
  itemAt(doc, zodiac).group_id = 5;

  // The insurgents patrol the gate on list 1; two more sweep the pier on list 2.
  int patrol = 0;
  for (int t :
       {type::kInsurgent, type::kInsurgentRpg, type::kInsurgentSniper, type::kMilitiaLeader}) {
    const int i = doc.addItem(t, metres(300 + 5 * patrol), metres(400), 0);
    Item& it = itemAt(doc, i);
    it.group_id = 4;
    it.layer = 2;
    it.waypoint_id = patrol < 2 ? 1 : 2;
    it.facing[0] = 180;
    it.alert_state = 1;
    it.waccuracy1 = 60;
    it.waccuracy2 = 75;
    ++patrol;
  }
  const int gateWaypoints[][2] = {{300, 380}, {340, 380}, {340, 420}, {300, 420}};
  for (int k = 0; k < 4; ++k) {
    const int i =
        doc.addItem(kTypeWaypoint, metres(gateWaypoints[k][0]), metres(gateWaypoints[k][1]), 0);
    itemAt(doc, i).waypoint_id = 1;
    itemAt(doc, i).wpnumber = k;
    itemAt(doc, i).layer = 2;
  }
  for (int k = 0; k < 3; ++k) {
    const int i = doc.addItem(kTypeWaypoint, metres(420 + 15 * k), metres(460), 0);
    itemAt(doc, i).waypoint_id = 2;
    itemAt(doc, i).wpnumber = 2 - k; // listed in reverse: the recount orders them
    itemAt(doc, i).wp_adv_trigger = k == 2 ? 1 : -1;
  }

  // Vehicles: a technical with the insurgents, a BTR at the gate, a truck and a
  // HMMWV for the squad.
  const int technical = doc.addItem(type::kTechnical, metres(320), metres(430), 0);
  itemAt(doc, technical).group_id = 4;
  itemAt(doc, technical).facing[0] = 270;
  const int btr = doc.addItem(type::kBtr80, metres(330), metres(370), 0);
  itemAt(doc, btr).group_id = 5;
  itemAt(doc, btr).team = 2;
  doc.addItem(type::kCargoTruck, metres(250), metres(300), 0);
  const int hmmwv = doc.addItem(type::kHmmwv, metres(140), metres(150), 0);
  itemAt(doc, hmmwv).nolessthan = 2;

  // The town: buildings, one of them height-locked on the cliff, and clutter.
  doc.addItem(type::kHouse, metres(360), metres(500), 0);
  doc.addItem(type::kHouse, metres(380), metres(505), 0);
  const int tower = doc.addItem(type::kRadioTower, metres(400), metres(520), 0);
  itemAt(doc, tower).mission_critical = 1;
  const int bunker = doc.addItem(type::kBunker, metres(200), metres(260), metres(12));
  itemAt(doc, bunker).height_lock = 1;
  itemAt(doc, bunker).facing[0] = 90;
  doc.addItem(type::kWatchtower, metres(310), metres(360), 0);
  for (int k = 0; k < 6; ++k) doc.addItem(type::kFence, metres(290 + 8 * k), metres(365), 0);
  doc.addItem(type::kSandbags, metres(325), metres(372), 0);
  doc.addItem(type::kCrates, metres(440), metres(470), 0);
  doc.addItem(type::kAmmoBox, metres(105), metres(125), 0);
  doc.addItem(type::kFieldRadio, metres(402), metres(518), 0);
  doc.addItem(type::kFire, metres(335), metres(372), 0);
  for (int k = 0; k < 5; ++k) doc.addItem(type::kPalm, metres(60 + 9 * k), metres(90 + 4 * k), 0);
  doc.addItem(type::kBush, metres(120), metres(140), 0);
  doc.addItem(type::kHealthPack, metres(110), metres(128), 0);
  for (int k = 0; k < 3; ++k)
    itemAt(doc, doc.addItem(type::kCivilian, metres(370 + 4 * k), metres(510), 0)).team = 0;

  // Area triggers 1 (the gate, four corners) and 2 (the pier, two points).
  const int gate[][2] = {{290, 360}, {350, 360}, {350, 380}, {290, 380}};
  for (const auto& p : gate)
    itemAt(doc, doc.addItem(kTypeAreaTrigger, metres(p[0]), metres(p[1]), 0)).wpnumber = 1;
  for (int k = 0; k < 2; ++k)
    itemAt(doc, doc.addItem(kTypeAreaTrigger, metres(430 + 30 * k), metres(480), 0)).wpnumber = 2;
  // The teleport target on the beach.
  itemAt(doc, doc.addItem(kTypeTeleportTarget, metres(85), metres(100), 0)).wpnumber = 1;

  // A ruler across the gate and a strip of map tiles along the shore.
  const int ruler = doc.addItem(1, metres(290), metres(355), 0);
  itemAt(doc, ruler).item_class = kClassUtility;
  itemAt(doc, ruler).extra_bheight = 10 * kMetre;
  for (int k = 0; k < 6; ++k) addMapTile(doc, k % 3, 64 + 32 * k, 64, k % 2, 3);

  // Events: the gate alarm, the victory, the officer, and a repeating alarm.
  const int officerSsn = itemAt(doc, officer).id;
  doc.appendEvent(makeEvent("Alpha at the gate", {trigger(0, 1, 10, 3, 1)},
                            {action(3, 5, 4), action(7, 0, 0)}));
  doc.appendEvent(
      makeEvent("Insurgents down", {trigger(0, 1, 4, 4)}, {action(14, 0, 1), action(8, 0)}));
  doc.appendEvent(makeEvent("Officer lost", {trigger(0, 2, 4, officerSsn)}, {action(9, 0)}));
  Event alarm =
      makeEvent("Alarm again", {trigger(0, 3, 0, 0), trigger(2, 1, 5, 4)}, {action(34, 0, 0)});
  alarm.delay_value = 30;
  alarm.reset_value = 1;
  doc.appendEvent(alarm);
}

void buildLargeSampleMission(MissionDocument& doc) {
  doc.reset(PageRole::Other);
  GeneralInformation& g = doc.general;
  setText(g.name, "Large generated mission");
  setText(g.designer, "Kav sample generator");
  setText(g.terrain, kSampleTerrain);
  setText(g.sunset, kSampleEnvironment);
  setText(g.briefing, "Every slot of the item table is in use.");
  // A game type that takes thousands of vehicles: the mission passes the
  // integrity check as it stands.
  g.attrib = static_cast<std::int32_t>(0x00800000u);
  for (int n = 1; n < kGroupSlots; ++n)
    setText(doc.groups[static_cast<std::size_t>(n)].description, "Group " + std::to_string(n));
  for (int n = 1; n <= 200; ++n)
    setText(doc.waypoints[static_cast<std::size_t>(n)].description, "Route " + std::to_string(n));
  for (int n = 1; n < kAreaTriggerSlots; ++n)
    setText(doc.area_triggers[static_cast<std::size_t>(n)].description,
            "Zone " + std::to_string(n));
  for (int n = 0; n < kLayerSlots; ++n)
    setText(doc.layers[static_cast<std::size_t>(n)].description, "Layer " + std::to_string(n));

  static constexpr std::array kTypes = {
      type::kRifleman,     type::kGunner,    type::kSniper,     type::kMedic, type::kInsurgent,
      type::kInsurgentRpg, type::kCivilian,  type::kHmmwv,      type::kBtr80, type::kCargoTruck,
      type::kHouse,        type::kBunker,    type::kWatchtower, type::kFence, type::kSandbags,
      type::kCrates,       type::kAmmoBox,   type::kFieldRadio, type::kFire,  type::kPalm,
      type::kBush,         type::kHealthPack};

  // The slots are filled directly: adding items one by one looks for the next
  // SSN over every item each time, which is quadratic in a table this full.
  Random random(0x4B415631u);
  Item fresh{};
  int index = 0;
  auto next = [&](int typeId, std::int32_t x, std::int32_t y) -> Item& {
    Item& it = itemAt(doc, index);
    if (fresh.type_id != typeId) {
      fresh = Item{};
      fresh.type_id = typeId;
      applyItemDefaults(fresh);
    }
    it = fresh;
    it.id = index + 1;
    it.position[0] = x;
    it.position[1] = y;
    ++index;
    return it;
  };

  // 2,048 map tiles on a 32 x 64 grid of 32-metre cells.
  for (int k = 0; k < 2048; ++k) {
    Item& tile = next(kFirstMapTileType + k % 16, (k % 32) * 32 * kMetre, (k / 32) * 32 * kMetre);
    tile.item_class = kClassUtility;
    tile.catalog_index = 0;
    tile.extra_val[0] = k % 4;
    tile.extra_bheight = k % 16;
    tile.extra_val[1] =
        pageHooks().placeTile(k % 16, tile.position[0], tile.position[1], tile.extra_val[0], 0);
  }
  // 200 waypoint lists of 32 markers, as many as a binary mission holds.
  for (int list = 1; list <= 200; ++list)
    for (int k = 0; k < bms::kWaypointPositions; ++k) {
      Item& wp = next(kTypeWaypoint, metres(list * 10 + k), metres(2000 + k * 3));
      wp.waypoint_id = list;
      wp.wpnumber = k;
      wp.layer = list % kLayerSlots;
    }
  // 99 area triggers of four points, 255 teleport targets.
  for (int n = 1; n < kAreaTriggerSlots; ++n)
    for (int k = 0; k < 4; ++k)
      next(kTypeAreaTrigger, metres(n * 20 + (k & 1) * 10), metres(3000 + (k >> 1) * 10)).wpnumber =
          n;
  for (int n = 1; n < kTeleportTargetSlots; ++n)
    next(kTypeTeleportTarget, metres(n * 12), metres(3500)).wpnumber = n;

  // Everything else: people, vehicles, buildings and clutter all over the map.
  while (index < kMaxItems) {
    const int t = kTypes[static_cast<std::size_t>(random.below(static_cast<int>(kTypes.size())))];
    Item& it = next(t, random.below(4096) * kMetre + random.below(kMetre),
                    random.below(4096) * kMetre + random.below(kMetre));
    it.position[2] = random.below(4) == 0 ? random.below(8) * kMetre : 0;
    it.extra_bheight = it.position[2];
    it.facing[0] = random.below(360);
    if (random.below(8) == 0) it.facing[2] = random.below(30) - 15;
    it.layer = random.below(kLayerSlots);
    if (random.below(3) == 0) it.group_id = 1 + random.below(kGroupSlots - 1);
    if (random.below(50) == 0) it.height_lock = 1;
    if (random.below(10) == 0) it.waypoint_id = 1 + random.below(200);
    if (random.below(20) == 0) it.mission_critical = 1;
    it.waccuracy1 = 50 + random.below(51);
    it.waccuracy2 = it.waccuracy1 + random.below(100 - it.waccuracy1 + 1);
  }
  doc.general.item_count = index;
  doc.useItemSlots(index);

  // 512 events of four triggers and four actions each.
  for (int e = 0; e < 512; ++e) {
    Event ev{};
    setText(ev.name, "Event " + std::to_string(e));
    ev.trigger_count = ev.action_count = 4;
    for (int r = 0; r < 4; ++r) {
      ev.triggers[static_cast<std::size_t>(r)] =
          trigger(r == 0 ? 0 : 1, 1 + random.below(2), random.below(14), 1 + random.below(63),
                  random.below(kGroupSlots)); // an SSN or a group, both defined
      ev.actions[static_cast<std::size_t>(r)] =
          action(1 + random.below(27), random.below(6), random.below(64), random.below(64),
                 random.below(1000));
    }
    if (e % 7 == 0) ev.delay_value = e;
    doc.appendEvent(ev);
  }
}

namespace {

// The generator has no tile manager: it hands out placed-tile records in order,
// as a fresh one does when the mission is opened.
class GeneratorPages : public PageHooks {
 public:
  int placeTile(int, std::int32_t, std::int32_t, int, int) override { return m_next++; }

 private:
  int m_next = 0;
};

// The game entry `name` of one of the sample game's archives, or nullptr.
const std::vector<std::uint8_t>* entry(const std::vector<gamedata::PffInput>& archive,
                                       std::string_view name) {
  for (const gamedata::PffInput& in : archive)
    if (in.name == name) return &in.bytes;
  return nullptr;
}

// The editor's texts while the missions are built: the reset names the fixed
// waypoint lists from them.
class ScopedEditorTexts {
 public:
  explicit ScopedEditorTexts(const SampleGame& game) : m_previous(text::editorTable()) {
    if (const auto* bytes = entry(game.language, "kavtext.bin"))
      m_table = text::TextTable::parse(*bytes);
    if (m_table) text::setEditorTable(m_table.get());
  }
  ~ScopedEditorTexts() { text::setEditorTable(m_previous); }
  ScopedEditorTexts(const ScopedEditorTexts&) = delete;
  ScopedEditorTexts& operator=(const ScopedEditorTexts&) = delete;

 private:
  const text::TextTable* m_previous;
  std::unique_ptr<text::TextTable> m_table;
};

} // namespace

// The AI file a new item of a catalog type gets: its default_aip when the game
// has that file (the generator has no file manager to ask, so it looks at the
// files it is about to write).
void giveAiFiles(MissionDocument& doc, const SampleGame& game) {
  for (Item& item : doc.liveItems()) {
    const CatalogRecord* record = itemCatalog().recordOfId(item.type_id);
    if (!record || textEmpty(record->default_aip)) continue;
    const std::string file = std::string(textOf(record->default_aip)) + ".aip";
    bool found = false;
    for (const auto* archive : {&game.resource, &game.kav})
      for (const gamedata::PffInput& in : *archive)
        found = found || platform::equalsNoCase(in.name, file);
    if (found) setText(item.ai_textfile, textOf(record->default_aip));
  }
}

bool addSampleMissions(SampleGame& game, std::string* error) {
  ScopedEditorTexts texts(game);
  // The sample catalogs, read from the files the game is about to hold.
  GameCatalogs catalogs;
  const auto* items = entry(game.resource, "items.def");
  const auto* weapons = entry(game.resource, "weapon.def");
  if (!items || !weapons || !catalogs.items.loadBytes(*items)) {
    if (error) *error = "the sample missions need the sample items.def and weapon.def";
    return false;
  }
  catalogs.weapons.loadBytes(*weapons, nullptr);
  setGameCatalogs(&catalogs);
  struct Restore {
    ~Restore() { setGameCatalogs(nullptr); }
  } restore;
  struct Sample {
    const char* name;
    void (*build)(MissionDocument&);
  } const samples[] = {{kSmallSampleMission, buildSmallSampleMission},
                       {kLargeSampleMission, buildLargeSampleMission}};
  auto document = std::make_unique<MissionDocument>();
  for (const Sample& s : samples) {
    GeneratorPages pages;
    ScopedServices services(&catalogs.items, nullptr, &pages);
    s.build(*document);
    giveAiFiles(*document, game);
    // A fixed time in the header keeps the generated game the same build after build.
    std::tm savedAt{};
    savedAt.tm_year = 124;
    savedAt.tm_mday = 1;
    const std::string text = formatMission(*document, MisView{}, savedAt);
    if (text.empty()) {
      if (error) *error = std::string("cannot write ") + s.name;
      return false;
    }
    game.looseFiles.push_back({s.name, std::vector<std::uint8_t>(text.begin(), text.end())});
  }
  return true;
}

} // namespace kav::tools
