#include "tools/fuzz_seeds.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include <stdlib.h>

#include "gamedata/bfc1.h"
#include "gamedata/cpt.h"
#include "gamedata/def_reader.h"
#include "gamedata/image_writer.h"
#include "gamedata/maptile.h"
#include "gamedata/model_writer.h"
#include "gamedata/pff_writer.h"
#include "gamedata/scramble.h"
#include "mission/bms_export.h"
#include "mission/bms_import.h"
#include "mission/document.h"
#include "mission/mis_format.h"
#include "mission/services.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "shell/preferences.h"
#include "text/table_source.h"
#include "tools/map_colours.h"
#include "tools/mesh_builder.h"
#include "tools/ostara_writer.h"

namespace kav::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// A text with CR LF line ends, as the game's definition files have them.
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// --- definition files and catalogs ---

constexpr std::string_view kItemsDef = R"(begin Rifleman
  type person
  id 103001
  graphic soldier1
  husk soldier1_dead
  shadow soldier.tga
  sid rifleman.iai
  subtype infantry LFP
  attrib: GOOD BASE
  default_aip patrol.aip
  max_attack_dist 120
  hp 100 2
end
begin Truck
  type vehicle
  id 101001
  graphic truck
  subtype wheeled
  attrib: EVIL VehicleSpawn
  acceleration 3
  turn_rate 90
  axle_dist 2.5
  scale 1.25
  shot1 engine.wav
end
begin Waypoint
  type marker
  id 106005
  graphic waypoint
end
)";

constexpr std::string_view kWeaponDef = R"(weapon WPN_M4AUTO
  loadout_selectable 1
  loadout_subclasses 1
  weapon_class primary
  loadout_menu_textid WPN_M4AUTO
END
weapon WPN_M4AUTO_GL
  loadout_selectable 1
END
weapon WPN_colt45
  loadout_selectable 1
  weapon_class secondary
END
weapon WPN_KNIFE
END
)";

// --- missions ---

// Places map tiles and keeps map colours, so that the mission written holds
// both as the editor writes them.
class SeedHooks : public mission::PageHooks {
 public:
  int placeTile(int picture, std::int32_t, std::int32_t, int, int) override {
    return picture < gamedata::kMaxTilePictures ? m_next++ : -1;
  }
  void releaseMapColours(const mission::MissionDocument& d) override { colours.release(d); }
  bool readMapColourKey(mission::MissionDocument& d, std::string_view key,
                        std::string_view value) override {
    return colours.readKey(d, key, value);
  }
  void writeMapColourKeys(const mission::MissionDocument& d, std::string& out) override {
    colours.writeKeys(d, out);
  }
  void fillMapColourExtension(const mission::MissionDocument& d,
                              std::span<std::uint8_t, 28> extension) override {
    colours.fillExtension(d, extension);
  }
  MapColourTable colours;

 private:
  int m_next = 0;
};

// A small mission with one of most things a mission file holds (the hooks
// must be the current page hooks: they place its tiles and keep its colours).
void buildSmallMission(mission::MissionDocument& d, SeedHooks& hooks) {
  mission::GeneralInformation& g = d.general;
  mission::setText(g.name, "Seed, with \"quotes\"");
  mission::setText(g.designer, "Kav");
  mission::setText(g.terrain, "ridge");
  mission::setText(g.sunset, "dusk");
  mission::setText(g.briefing, "Take the ridge.\nHold it; wait.");
  g.attrib = 0x104;
  g.fog_color = 0x302010;
  g.wind[0] = 7;
  g.wind[1] = 270;
  g.wp_names_blue[0] = 2;
  g.subgoals_win[1] = 3;
  g.win_scores[0] = -250;

  const int person = d.addItem(1000, 5 << 16, 6 << 16, 0);
  d.items[static_cast<std::size_t>(person)].group_id = 3;
  d.items[static_cast<std::size_t>(person)].waccuracy1 = 90;
  d.items[static_cast<std::size_t>(person)].waccuracy2 = 80;
  d.items[static_cast<std::size_t>(person)].facing[0] = 45;
  for (int k = 0; k < 3; ++k) {
    const int wp = d.addItem(mission::kTypeWaypoint, k << 16, 0, 0);
    mission::Item& it = d.items[static_cast<std::size_t>(wp)];
    it.waypoint_id = 4;
    it.wpnumber = k;
    it.wp_adv_trigger = k == 1 ? 0 : -1;
  }
  for (int k = 0; k < 2; ++k) {
    const int point = d.addItem(mission::kTypeAreaTrigger, k << 18, k << 18, 0);
    d.items[static_cast<std::size_t>(point)].extra_valmode = 0x22;
    d.items[static_cast<std::size_t>(point)].waypoint_id = 2;
  }
  const int locked = d.addItem(2000, 9 << 16, 9 << 16, 1 << 16);
  d.items[static_cast<std::size_t>(locked)].height_lock = 1;
  for (int type : {0, 7, 300}) { // a ruler, a map tile, a tile no record can name
    mission::Item it{};
    it.type_id = type;
    it.item_class = mission::kClassUtility;
    it.position[0] = 3 << 16;
    it.extra_val[0] = 4;
    it.extra_val[1] = -1;
    d.addCopiedItem(it, true);
  }
  mission::setText(d.groups[3].description, "Alpha");
  d.groups[3].commander = 1;
  mission::setText(d.waypoints[4].description, "Patrol");
  mission::setText(d.area_triggers[2].description, "Gate");
  mission::setText(d.teleport_targets[1].description, "Drop");
  mission::setText(d.wav_lists[1].description, "Radio");
  mission::setText(d.wav_lists[1].file_name, "radio.wav");
  mission::setText(d.layers[1].description, "Roads");

  mission::Event e{};
  mission::setText(e.name, "Start");
  e.attrib = 1;
  e.reset_value = 30;
  e.trigger_count = 2;
  e.triggers[0] = {0, 1, 7, 3, 4, 1, 0, 0};
  e.triggers[1] = {1, 3, 1, 0, 0, 0, 0, 0};
  e.action_count = 1;
  e.actions[0] = {0, 34, 1, 0, 0, 0, 0, 0};
  d.appendEvent(e);
  d.appendEvent(e);

  MapColourRecord* colours = hooks.colours.recordOf(d, true);
  colours->flags = 0x09;
  colours->colours = {0xFF8000, 0x102030, 0, 0x404040, 0xFFFFFF};
  colours->horizonSameAsFog = true;
}

std::string smallMission() {
  SeedHooks hooks;
  mission::ScopedServices services(nullptr, nullptr, &hooks);
  auto doc = std::make_unique<mission::MissionDocument>();
  buildSmallMission(*doc, hooks);
  std::string text = mission::formatMission(*doc, mission::MisView{1, 2, 3, 0.5f}, std::tm{});
  // Older keys and sections the writer no longer produces, which the reader
  // still takes.
  text += crlf("begin wind 1\n  name \"Gust\"\n  start 10\n  stop 20\n  heading 90\n"
               "  speed 5\nend wind\n\nbegin wind 2\n  name \"Calm\"\nend wind\n");
  return text;
}

// The mission cut into smaller files, each with the general information (the
// counts the other sections need): a fuzzer's inputs keep the size of its
// seeds, and a smaller input runs faster.
std::vector<std::pair<std::string, std::string>> missionParts(const std::string& text) {
  std::string general;
  std::map<std::string, std::string> bySection;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A top-level section runs from its "begin" line to the next one.
    std::size_t next = text.find("\nbegin ", pos + 1);
    next = next == std::string::npos ? text.size() : next + 1;
    const std::string chunk = text.substr(pos, next - pos);
    pos = next;
    const std::size_t at = chunk.find("begin ");
    if (at != 0) {
      general += chunk; // the header comment
      continue;
    }
    std::string word = chunk.substr(6, chunk.find_first_of(" \r\n", 6) - 6);
    if (word == "general_information") {
      general += chunk;
      continue;
    }
    if (word == "areatrig" || word == "waypoint" || word == "group" || word == "teleport_target" ||
        word == "wav_list" || word == "layer")
      word = "lists";
    if (word == "weapon_availability" || word == "briefing" || word == "wind") word = "general";
    bySection[word] += chunk;
  }
  std::vector<std::pair<std::string, std::string>> parts;
  for (const auto& [word, chunks] : bySection) parts.emplace_back(word + ".mis", general + chunks);
  return parts;
}

// --- binary missions ---

// A folder of its own for the export, which writes files (the mission and its
// log) and is removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kav-seeds-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// The small mission exported as the game's binary mission, with the embedded
// mission block; nothing when the export fails.
std::optional<Bytes> exportedSmallMission() {
  ScratchFolder scratch;
  if (scratch.path().empty()) return std::nullopt;
  SeedHooks hooks;
  mission::ScopedServices services(nullptr, nullptr, &hooks);
  auto doc = std::make_unique<mission::MissionDocument>();
  buildSmallMission(*doc, hooks);
  const std::vector<gamedata::PlacedTile> tiles = {{0x30000, 0x50000, 3, 4, 0},
                                                   {0, 0, 7, 1, 2}};
  mission::BmsExportOptions options;
  options.showLog = false;
  options.view = mission::MisView{1, 2, 3, 0.5f};
  options.savedAt = std::tm{};
  options.tiles = tiles;
  const std::string path = (scratch.path() / "seed.bms").string();
  if (!mission::exportBinaryMission(*doc, path, options)) return std::nullopt;
  return platform::readWholeFile(path);
}

// --- Ostara projects ---

std::string ostaraProject() {
  OstaraWriter w;
  w.value("MISSION_NAME", "Dock &amp; pier")
      .value("DESIGNER_NAME", "Kav")
      .value("MAP_TYPE", "tdm")
      .value("MAP_ATTRIB", "SP_RESPAWN")
      .terrain({{"TERRAIN_FILE", "ridge.trn"},
                {"ENVIRONMENT_FILE", "dusk.env"},
                {"WATER_LEVEL", "12.5"},
                {"FOG_DISTANCE", "800"},
                {"FOG_COLOR", "0x302010"},
                {"TIME_OF_DAY", "0x000E8000"},
                {"TIME_OF_DAY_RATE", "1"}})
      .tiles("desert", {"3 10 20 0", "7 -5 4 90"})
      .object("STATIC", {{"TYPE_ID", "2"}, {"ID", "1"}, {"X", "10"}, {"Y", "2"}, {"Z", "20"},
                         {"THETA", "270"}, {"ABSOLUTE", "TRUE"}})
      .object("AI", {{"TYPE_ID", "3"}, {"ID", "2"}, {"X", "-4.5"}, {"Z", "7"}, {"TEAM", "2"},
                     {"LFP_GROUP", "1"}, {"AIP", "sniper.aip"}, {"ATTRIBUTES", "BLIND HOVER"},
                     {"ACCURACY1", "60"}, {"FIRE_TIMER", "3"}, {"MAX_ATTACK", "200"}})
      .object("MARKER", {{"TYPE_ID", "5"}, {"ID", "3"}, {"X", "1"}, {"Z", "1"}})
      .object("MARKER", {{"TYPE_ID", "5"}, {"ID", "4"}, {"X", "9"}, {"Z", "1"}})
      .object("SND_MARKER", {{"TYPE_ID", "7"}, {"ID", "5"}, {"RADIUS", "2.5"}})
      .group(1, "Alpha", "2")
      .waypointList(1, "Patrol", "3 4", "LOOP")
      .raw("  <EVENTS><!-- not converted --></EVENTS>\r\n");
  return w.text();
}

// --- WAC scripts ---

constexpr std::string_view kScript = R"(// A harbour raid.
VAR alarm
RUN other.wac
IF [gate] SSNarea(1, 1) THEN
  alarm = 1
  text("Alpha is at the gate!")
  GtoWP(4, 1)
ELSE IF alarm == 1 AND groupdead(4) THEN
  reset(gate)
ENDIF
\\ not a comment
IF SSNded(1) OR V2 > 10 / V3 THEN
  lose(1)
ENDIF
PLOOP
  IF SSNarea(player, 2) THEN
    ptext("Pier reached.")
  ENDIF
END
IF elapse(2) THEN
  DOSEQ
    text("Dawn.")
  NEXT
    TOD(6:30)
  END
ENDIF
)";

// --- text tables ---

constexpr std::string_view kTableSource = R"src([Dialog Message]
EXIT = "Exit"
LIKETOSAVE-S = "Save changes to %s?"
TOO_MANY_MITEMS = "%d vehicles exceed the game's maximum of %d."
NULL = "null"
EMPTY = ""
[Triggers]
GROUP_NOT_AT_WAYPOINT = "Group %d not at waypoint %d of list %d"
PLAYPARTANIM_TO_S = "%s plays %d for %.2f s"
CHANGE_GROUP = "%3i - %s (%i)"
[Write Event]
EVENT_NUMBER = "Event %i: %s\n"
[WinConditions]
STRWINCOND000 = "Take the ridge"
STRWINCOND001 = "Hold it"
[WPNames]
STRWPNAME000 = "Alpha"
)src";

// --- sound bank ---

void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// A sound bank in the fields the editor reads: A records of 32 bytes, then B
// lists of 52 bytes (name at 4, sound count C at 28), each followed by C
// sounds of 68 bytes.
Bytes soundBank() {
  Bytes bank(28, 0);
  putU32(bank, 12, 2);
  putU32(bank, 20, 2);
  bank.resize(bank.size() + 2 * 32, 'r');
  for (std::string_view name : {"intro", "radio_chatter"}) {
    Bytes list(52, 0);
    std::copy(name.begin(), name.end(), list.begin() + 4);
    putU32(list, 28, 1);
    bank.insert(bank.end(), list.begin(), list.end());
    bank.resize(bank.size() + 68, 's');
  }
  return bank;
}

// --- compressed streams ---

// The fuzz targets read the expected size from the first two bytes: in units
// of 4 bytes for LZ77+Huffman, in bytes for LZNT1.
Bytes sizedStream(platform::CompressionFormat format, std::string_view text) {
  const std::size_t size = text.size();
  const std::size_t stored = format == platform::CompressionFormat::XpressHuffman ? size / 4 : size;
  Bytes out = {static_cast<std::uint8_t>(stored), static_cast<std::uint8_t>(stored >> 8)};
  const auto packed = platform::compress(format, bytesOf(text.substr(0, size)));
  if (packed) out.insert(out.end(), packed->begin(), packed->end());
  return out;
}

// --- provider-driven targets ---

// The targets that draw their values from the bytes get patterns of a few
// lengths (each choice they make reads a different part of the input).
Bytes pattern(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  std::uint32_t x = seed;
  for (std::uint8_t& b : out) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return out;
}

} // namespace

std::vector<FuzzSeed> fuzzSeeds() {
  std::vector<FuzzSeed> seeds;
  auto add = [&](std::string target, std::string name, Bytes bytes) {
    seeds.push_back({std::move(target), std::move(name), std::move(bytes)});
  };

  // Catalogs and definition files, plain and scrambled with the game's key.
  const std::string items = crlf(kItemsDef), weapons = crlf(kWeaponDef);
  add("catalog", "items.def.txt", bytesOf(items));
  add("catalog", "items.def", gamedata::scrambleDefinitionFile(items, gamedata::kGameDefinitionKey));
  add("catalog", "weapon.def", gamedata::scrambleDefinitionFile(weapons, gamedata::kGameDefinitionKey));
  add("def_reader", "plain.def", bytesOf(items));
  add("def_reader", "scrambled.def",
      gamedata::scrambleDefinitionFile(weapons, gamedata::kGameDefinitionKey));
  add("def_reader", "quotes.def", bytesOf(crlf("name \"a, b\" c;comment\n// note\n\"\" x\n")));

  // Depth data: a CDEP chunk of a few rows, one after an unknown chunk.
  std::vector<std::uint16_t> heights(6 * 8);
  for (std::size_t i = 0; i < heights.size(); ++i)
    heights[i] = static_cast<std::uint16_t>(1000 + 37 * (i % 8) + 5 * (i / 8));
  add("cpt", "cdep.cpt", gamedata::buildCptFile({gamedata::encodeCdepChunk(heights, 6, 8)}));
  add("cpt", "skip-cdep.cpt",
      gamedata::buildCptFile({bytesOf("JUNKjunk"), gamedata::encodeCdepChunk(heights, 3, 16)}));

  // Images.
  std::array<std::uint32_t, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint32_t>(i * 0x010203u);
  Bytes indexes(8 * 6);
  std::vector<std::uint32_t> pixels(8 * 6);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    indexes[i] = static_cast<std::uint8_t>(i < 20 ? 3 : i);
    pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i < 20 ? 0x405060 : i * 0x030507u);
  }
  add("pcx", "indexed.pcx", gamedata::encodePcx8(indexes, 8, 6, palette));
  add("pcx", "planes.pcx", gamedata::encodePcx24(pixels, 8, 6));
  for (auto [layout, name] : {std::pair{gamedata::TgaLayout::Rle32, "rle32.tga"},
                              std::pair{gamedata::TgaLayout::TrueColour24, "rgb24.tga"},
                              std::pair{gamedata::TgaLayout::Mapped8, "mapped.tga"},
                              std::pair{gamedata::TgaLayout::Grey8, "grey.tga"}}) {
    if (auto tga = gamedata::encodeTga(pixels, 8, 6, layout)) add("tga", name, *tga);
  }
  if (auto tga = gamedata::encodeTga(pixels, 8, 6, gamedata::TgaLayout::Rle24))
    add("tga", "bfc1.tga", gamedata::wrapBfc1(*tga));

  // Tile files.
  const std::vector<gamedata::PlacedTile> tiles = {
      {0x30000, 0x50000, 3, 4, 0}, {-0x20000, 0x10000, 255, 7, 3}, {0, 0, 0, 1, 0}};
  add("til", "tiles.til", gamedata::encodeTil(tiles));

  // Archives: plain, scrambled and BFC1 entries.
  const std::vector<gamedata::PffInput> entries = {
      {"readme.txt", bytesOf("a loose note\r\n"), false},
      {"weapon.def", gamedata::scrambleDefinitionFile(weapons, gamedata::kGameDefinitionKey), true},
      {"strip.tga", gamedata::wrapBfc1(bytesOf(std::string(200, 'x'))), false},
  };
  if (auto pff = gamedata::buildPff(entries)) add("pff", "three.pff", *pff);

  // Text tables and their source.
  add("tablesource", "texts.txt", bytesOf(kTableSource));
  if (auto source = text::parseTableSource(kTableSource))
    if (auto table = text::writeTable(*source)) add("textbin", "texts.bin", *table);

  add("soundbank", "bank.dbf", soundBank());

  // Compressed streams of mission-like text.
  const std::string missionText = smallMission();
  const std::string_view sample = std::string_view(missionText).substr(0, 2048);
  add("xpress_huffman", "mission.xh",
      sizedStream(platform::CompressionFormat::XpressHuffman, sample));
  add("xpress_huffman", "short.xh",
      sizedStream(platform::CompressionFormat::XpressHuffman, "abcdabcdabcdabcd"));
  add("lznt1", "mission.lznt1", sizedStream(platform::CompressionFormat::Lznt1, sample));
  add("lznt1", "short.lznt1", sizedStream(platform::CompressionFormat::Lznt1, "aaaaaaaaaabcabc"));

  // Missions.
  for (const auto& [name, part] : missionParts(missionText)) add("mis_reader", name, bytesOf(part));
  add("mis_reader", "tiny.mis",
      bytesOf(crlf("begin general_information\n  num_items 1\nend general_information\n\n"
                   "begin item 0\n  type_id 1000\n  position 1 2 3\nend item\n")));

  // Binary missions: our export with its embedded mission, and the same file
  // cut before that block, which only the conversion can read.
  if (auto bms = exportedSmallMission()) {
    add("bms_import", "embedded.bms", *bms);
    if (auto sections = mission::validateBinaryMission(*bms); sections && sections->embedded)
      add("bms_import", "converted.bms", Bytes(bms->begin(), bms->begin() + static_cast<std::ptrdiff_t>(*sections->embedded)));
  }

  // Ostara projects, as text and compressed in both header versions.
  const std::string project = ostaraProject();
  add("ostara_import", "project.opj", bytesOf(project));
  add("ostara_import", "project0.opz", compressOstara(project, '0'));
  add("ostara_import", "project1.opz", compressOstara(project, '1'));

  // Models: a building with two levels, a user point, collision and CXLT
  // points; a skinned figure with its parts.
  ModelRecipe house;
  house.levels = 2;
  house.occluder = true;
  house.build = [](MeshBuilder& m) {
    m.userPoint("Ground", {0, 0, 0.5f});
    m.box({-2, -3, 0}, {2, 3, 2.5f}, 0xFF806040);
    m.gableRoof({-2, -3, 2.5f}, {2, 3, 2.5f}, 1.2f, 0.2f, 0xFF602020);
    m.collisionBox({-2, -3, 0}, {2, 3, 3.7f});
    m.cxlt({0, 3, 1});
  };
  ModelRecipe figure;
  figure.skinned = true;
  figure.build = [](MeshBuilder& m) {
    m.box({-0.2f, -0.1f, 0}, {0.2f, 0.1f, 1}, 0xFF304050);
    m.part();
    m.bone(1);
    m.sphere({0, 0, 1.6f}, {0.15f, 0.15f, 0.2f}, 5, 4, 0xFFC09070);
  };
  for (const auto& [name, recipe] : {std::pair{"house", house}, std::pair{"figure", figure}}) {
    if (auto model = buildModel(std::string(name) + ".3di", recipe))
      if (auto file = gamedata::writeModelFile(*model)) add("model", std::string(name) + ".3di", *file);
  }

  // Particle effects, plain and scrambled.
  const std::string effects = crlf(
      "[particledef]\n{\n  id = spark\n}\n[effectdef]\n{\n  id = muzzle_flash\n"
      "  particle = spark ; a comment\n}\n[effectdef]\n{\n  id = campfire\n}\n");
  add("particle_effects", "effects.ptl", bytesOf(effects));
  add("particle_effects", "scrambled.ptl",
      gamedata::scrambleDefinitionFile(effects, gamedata::kGameDefinitionKey));

  // Preferences: the start values with two recent missions.
  shell::Preferences prefs = shell::startPreferences();
  shell::putRecentPath(prefs, "/home/designer/missions/ridge.mis");
  shell::putRecentPath(prefs, "missions/harbour raid.mis");
  add("prefs", "prefs.kav", bytesOf(shell::formatPreferences(prefs, 1)));

  // The settings store: the line of what to set and look at, then the file.
  add("settings_ini", "autosave.ini",
      bytesOf("Software/ZEL/Kavpro\x01" "Autosave\x01 1 \x01Other\x01Key\n"
              "; kept\n[Software/ZEL/Kavpro]\nAutosave=0\n\n[Other]\nkey = value\n"));
  add("settings_ini", "new.ini", bytesOf("New\x01Name\x01v\x01new\x01X\n[new]\r\nx=1\r\n"));

  // WAC scripts: one with most of the language, and the game's CR-only ends.
  add("wac_engine", "script.wac", bytesOf(crlf(kScript)));
  std::string crOnly(kScript);
  std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
  add("wac_engine", "cr.wac", bytesOf(crOnly));
  add("wac_engine", "run-cycle.wac", bytesOf(crlf("RUN back.wac\nRUN self.wac\nIF SSNdead(12) THEN\n  win(1)\nENDIF\n")));

  // AI Link requests: the editor's clock (4 bytes, little-endian), then the
  // request as the socket gives it.
  const char* const requests[] = {"ping", "10000 ping", "10000 move 12 65536 131072 0",
                                  "10000 turn 12 -90\r\n", "10000 add 1001 1 2 0",
                                  "10000 select 12", "10000 save", "9000 delete"};
  int requestNumber = 0;
  for (const char* request : requests) {
    Bytes b = {0x10, 0x27, 0x00, 0x00}; // 10,000 ms
    const std::string_view text(request);
    b.insert(b.end(), text.begin(), text.end());
    add("ai_link", "request-" + std::to_string(requestNumber++), b);
  }

  // Targets that draw every choice from the bytes.
  for (std::size_t size : {64u, 256u, 1024u}) {
    add("document_ops", "pattern-" + std::to_string(size), pattern(size, 7));
    add("event_text", "pattern-" + std::to_string(size), pattern(size, 11));
    add("map_render", "pattern-" + std::to_string(size), pattern(size, 13));
    add("view3d_render", "pattern-" + std::to_string(size), pattern(size, 17));
  }
  return seeds;
}

bool writeFuzzSeeds(const std::filesystem::path& outDir, std::string* error) {
  for (const FuzzSeed& seed : fuzzSeeds()) {
    const std::filesystem::path dir = outDir / seed.target;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
      return false;
    }
    if (!platform::writeFileAtomic((dir / seed.name).string(), seed.bytes, error)) return false;
  }
  return true;
}

} // namespace kav::tools
