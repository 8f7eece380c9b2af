// kavtool catalog items|weapons [--json]: the game directory's item and weapon
// catalogs as the editor loads them, one record per line.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "gamedata/file_manager.h"
#include "kavtool/commands.h"
#include "mission/fixed_text.h"
#include "mission/item_catalog.h"
#include "mission/weapon_catalog.h"
#include "text/textbin.h"

namespace kav::tool {
namespace {

using Json = nlohmann::ordered_json;
using mission::textOf;

// The game archives of the working directory, mounted for one command.
class MountedGame {
 public:
  // Mounts the startup archives on construction and unmounts them on destruction, so the archives
  // last exactly as long as the command's scope. Copying is deleted so the unmount runs only once.
  MountedGame() { gamedata::mountStartupArchives(""); }
  ~MountedGame() { gamedata::unmountAll(); }
  MountedGame(const MountedGame&) = delete;
  MountedGame& operator=(const MountedGame&) = delete;
};

// The editor's text table for one command; the previous one comes back after.
class EditorTexts {
 public:
  // Members are initialised in declaration order, so the previous table is captured before
  // kavtext.bin is loaded and installed. The destructor restores it before m_table releases the
  // loaded table.
  EditorTexts() : m_previous(text::editorTable()), m_table(text::loadTable("kavtext.bin")) {
    text::setEditorTable(m_table.get());
  }
  ~EditorTexts() { text::setEditorTable(m_previous); }
  EditorTexts(const EditorTexts&) = delete;
  EditorTexts& operator=(const EditorTexts&) = delete;

 private:
  const text::TextTable* m_previous;
  text::TextTablePtr m_table;
};

// Game texts need not be UTF-8; bytes that are not are shown as U+FFFD.
void printJson(std::ostream& out, const Json& record) {
  // An indent of -1 keeps each record on a single line. The replace handler avoids the exception
  // dump would otherwise throw on invalid UTF-8.
  out << record.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

std::string hex(std::uint32_t value) {
  char buffer[16];
  // The output is always ten characters plus the terminator, well within 16 bytes; for example,
  // 255 becomes 0x000000ff.
  std::snprintf(buffer, sizeof buffer, "0x%08x", value);
  return buffer;
}

Json itemJson(const mission::ItemCatalog& catalog, int index) {
  // record(index) is dereferenced unchecked, so callers pass only indexes from 0 to count() - 1.
  const mission::CatalogRecord& r = *catalog.record(index);
  // Each set bit below kMaxSubtypes becomes its name from the catalog's subtype list, in bit
  // order.
  Json subtypes = Json::array();
  for (int bit = 0; bit < mission::kMaxSubtypes; ++bit)
    if (mission::hasSubtype(r.subtypes, bit)) subtypes.push_back(catalog.subtypes().name(bit));
  Json j;
  j["index"] = index;
  j["name"] = textOf(r.name);
  j["id"] = r.id;
  j["subtypes"] = subtypes;
  j["attrib"] = r.attrib;
  j["origin_level"] = r.origin_level;
  j["type"] = r.type_class;
  j["graphic"] = textOf(r.graphic);
  j["husk"] = textOf(r.husk);
  j["huskfinal"] = textOf(r.huskfinal);
  j["shadow"] = textOf(r.shadow);
  j["anim_def"] = textOf(r.anim_def);
  j["ai_function"] = textOf(r.ai_function);
  j["move_function"] = textOf(r.move_function);
  j["hp"] = r.hp;
  j["hp2"] = r.hp2;
  j["scale"] = r.scale;
  j["soundloop"] = r.soundloop;
  // The four sound loops and the four shots are written as separate keys, paired by position with
  // the record's arrays.
  static constexpr const char* kLoops[] = {"soundloop_1", "soundloop_2", "soundloop_3",
                                           "soundloop_4"};
  static constexpr const char* kShots[] = {"dawnshot", "dayshot", "duskshot", "nightshot"};
  for (std::size_t i = 0; i < 4; ++i) j[kLoops[i]] = textOf(r.soundloops[i]);
  for (std::size_t i = 0; i < 4; ++i) j[kShots[i]] = textOf(r.shots[i]);
  // The motion pair also holds a person's phrase_set and face_set.
  j["acceleration"] = r.motion_a;
  j["turn_rate"] = r.motion_b;
  j["axle_dist"] = r.axle_dist;
  j["iai_name"] = textOf(r.iai_name);
  j["default_aip"] = textOf(r.default_aip);
  j["random_size"] = r.random_size;
  j["max_attack_dist"] = r.max_attack_dist;
  j["max_engagement_dist"] = r.max_engagement_dist;
  j["min_engagement_dist"] = r.min_engagement_dist;
  j["fire_timer"] = r.fire_timer;
  j["attrib2"] = r.attrib2;
  return j;
}

void printItem(std::ostream& out, const mission::ItemCatalog& catalog, int index) {
  const mission::CatalogRecord& r = *catalog.record(index);
  std::string subtypes;
  for (int bit = 0; bit < mission::kMaxSubtypes; ++bit) {
    if (!mission::hasSubtype(r.subtypes, bit)) continue;
    if (!subtypes.empty()) subtypes += ", ";
    subtypes += catalog.subtypes().name(bit);
  }
  // When typeClassWord gives no word, the class number is printed instead.
  std::string_view type = mission::typeClassWord(r.type_class);
  // The tab-separated columns are index, id, type, name, graphic, attrib in hex, and the subtype
  // names joined by ", ".
  out << index << '\t' << r.id << '\t' << (type.empty() ? std::to_string(r.type_class) : type)
      << '\t' << textOf(r.name) << '\t' << textOf(r.graphic) << '\t' << hex(r.attrib) << '\t'
      << subtypes << '\n';
}

int catalogItems(Context& ctx, bool json) {
  // Declared first so the archives stay mounted until the catalog has been loaded and printed.
  MountedGame game;
  // Checking for the file first separates a missing file from a failing load, which is reported
  // here as running out of memory.
  if (!gamedata::fileExists(mission::ItemCatalog::kFileName))
    return fail(ctx, "items.def is neither in the directory nor in its game archives");
  mission::ItemCatalog catalog;
  if (!catalog.load()) return fail(ctx, "items.def: the catalog does not fit into memory");
  for (int i = 0; i < catalog.count(); ++i) {
    if (json)
      printJson(ctx.out, itemJson(catalog, i));
    else
      printItem(ctx.out, catalog, i);
  }
  return 0;
}

int catalogWeapons(Context& ctx, bool json) {
  MountedGame game;
  if (!gamedata::fileExists(mission::WeaponCatalog::kFileName))
    return fail(ctx, "weapon.def is neither in the directory nor in its game archives");
  // The editor table stays installed for the whole load and listing, while the gametext.bin table
  // is handed to load directly.
  EditorTexts texts;
  text::TextTablePtr gameTable = text::loadTable("gametext.bin");
  mission::WeaponCatalog catalog;
  catalog.load(gameTable.get());
  for (int i = 0; i < catalog.count(); ++i) {
    const mission::WeaponRecord& r = *catalog.record(i);
    if (json) {
      Json j;
      j["index"] = i;
      j["name"] = r.nameView();
      j["loadout_selectable"] = r.loadout_selectable;
      j["loadout_subclasses"] = r.loadout_subclasses;
      j["display_text"] = r.display_text;
      j["weapon_class"] = r.weapon_class;
      j["character_filter"] = r.charfilter;
      printJson(ctx.out, j);
    } else {
      // The plain-text row holds the index, name, class word, both loadout values, the character
      // filter in hex, and the display text.
      ctx.out << i << '\t' << r.nameView() << '\t' << mission::weaponClassWord(r.weapon_class)
              << '\t' << r.loadout_selectable << '\t' << r.loadout_subclasses << '\t'
              << hex(r.charfilter) << '\t' << r.display_text << '\n';
    }
  }
  return 0;
}

} // namespace

int cmdCatalog(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool json = args.flag("--json");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  // --json is taken out before the unknown-option check. Only a single positional of "items" or
  // "weapons" runs a listing; none or extra words print the usage and fail.
  auto pos = args.positionals();
  if (pos.size() == 1 && pos[0] == "items") return catalogItems(ctx, json);
  if (pos.size() == 1 && pos[0] == "weapons") return catalogWeapons(ctx, json);
  return fail(ctx, "usage: kavtool catalog items|weapons [--json]");
}

} // namespace kav::tool
