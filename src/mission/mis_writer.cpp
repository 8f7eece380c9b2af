// The MIS writer: the whole file is built in memory (one pass over the
// document, numbers formatted without the C library's locale-dependent
// printf), then written through a temporary file that replaces the target.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "mission/catalogs.h"
#include "mission/mis_format.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

// Every helper appends this pair itself, and the text goes to the file as bytes, so each line ends
// in CR LF on every platform.
constexpr std::string_view kEol = "\r\n";
// The briefing is split into brief lines of at most this many characters. For example, a
// 250-character briefing gives lines of 100, 100 and 50.
constexpr std::size_t kBriefChunk = 100;

// Appends to the file text. Every helper writes whole pieces; key lines are
// "  key value" with the line end added by the caller's helper.
class Out {
 public:
  // Only a reference to the caller's string is kept, so that string must outlive the Out;
  // formatMission keeps both in one scope.
  explicit Out(std::string& text) : m_text(text) {}

  void raw(std::string_view s) { m_text.append(s); }
  void eol() { m_text.append(kEol); }
  void line(std::string_view s) {
    m_text.append(s);
    m_text.append(kEol);
  }
  // Twenty-four characters hold any 64-bit value, since INT64_MIN is 20 characters with its sign,
  // so to_chars cannot run out of room here.
  void num(std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_text.append(buf, static_cast<std::size_t>(r.ptr - buf));
  }
  // printf's "%0*d": the sign first, then zeros up to `width` characters.
  void padded(std::int32_t v, int width) {
    // The sign counts toward the width. For example, 930 at width 4 gives "0930", and -5 at width
    // 4 gives "-" and then "5" padded to 3, which is "-005".
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
    if (!digits.empty() && digits.front() == '-') {
      m_text.push_back('-');
      digits.remove_prefix(1);
      --width;
    }
    for (int i = static_cast<int>(digits.size()); i < width; ++i) m_text.push_back('0');
    m_text.append(digits);
  }
  // printf's "%.*f" in the C locale, whatever locale the process runs in.
  void fixed(double v, int precision) {
    char buf[64];
    // For example, a zoom of 0.01 at precision 6 gives "0.010000".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc{}) { // only for magnitudes far beyond any view or zoom
      r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
    }
    m_text.append(buf, static_cast<std::size_t>(r.ptr - buf));
  }
  // A text value. A line break inside a value would end its line and leave the
  // rest to be read as a key, so line breaks are written as blanks.
  void text(std::string_view s) {
    // Only '\n' is replaced, one blank for each, so the value keeps its length; a string with none
    // is appended unchanged without the loop.
    if (s.find('\n') == std::string_view::npos) {
      m_text.append(s);
      return;
    }
    for (char c : s) m_text.push_back(c == '\n' ? ' ' : c);
  }

  // "  key N"
  void intKey(std::string_view keyWithBlanks, std::int64_t v) {
    raw(keyWithBlanks);
    num(v);
    eol();
  }
  // "  key \"text\""
  void quotedKey(std::string_view keyWithBlanks, std::string_view s) {
    raw(keyWithBlanks);
    m_text.push_back('"');
    text(s);
    m_text.push_back('"');
    eol();
  }
  // "  key text" (no quotes)
  void plainKey(std::string_view keyWithBlanks, std::string_view s) {
    raw(keyWithBlanks);
    text(s);
    eol();
  }
  // Values follow the key, separated by single blanks, with none at the end. For example, wind {3,
  // -2} gives "  wind 3 -2". T must convert to std::int64_t.
  template <typename T> void intsKey(std::string_view keyWithBlanks, const T* values, int n) {
    raw(keyWithBlanks);
    for (int i = 0; i < n; ++i) {
      if (i > 0) m_text.push_back(' ');
      num(values[i]);
    }
    eol();
  }
  // A zero value leaves out the whole line, key included.
  void nonZero(std::string_view keyWithBlanks, std::int64_t v) {
    if (v != 0) intKey(keyWithBlanks, v);
  }

  // Lets code outside this class, such as the page hooks, append straight into the same text at
  // the current point.
  std::string& buffer() { return m_text; }

 private:
  std::string& m_text;
};

// Strings of n characters or fewer come back whole. For example, "ABCDEFGHIJ" cut to 8 gives
// "ABCDEFGH".
std::string_view cut(std::string_view s, std::size_t n) {
  return s.substr(0, std::min(s.size(), n));
}

// The sum is taken in unsigned arithmetic, so overflow wraps modulo 2^32 rather than being signed
// overflow. For example, INT32_MAX plus 1 gives INT32_MIN.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The date is month/day/year with no zero padding. Minutes below 10 take a leading blank, not a
// zero, so 14:05 is written "14: 5". The three line ends close the header line and leave two empty
// lines.
void writeHeader(Out& o, const std::tm& t) {
  o.raw("// mission metafile, saved on ");
  o.num(t.tm_mon + 1);
  o.raw("/");
  o.num(t.tm_mday);
  o.raw("/");
  o.num(t.tm_year + 1900);
  o.raw(", ");
  o.num(t.tm_hour);
  o.raw(":");
  if (t.tm_min >= 0 && t.tm_min < 10) o.raw(" ");
  o.num(t.tm_min);
  o.eol();
  o.eol();
  o.eol();
}

// Keys are written in one fixed order. num_items and num_events come from the document's counts,
// not from stored fields, so they match what the later sections write.
void writeGeneral(Out& o, const MissionDocument& d, const MisView& view) {
  const GeneralInformation& g = d.general;
  o.line("begin general_information");
  o.intKey("  file_version ", 2);
  o.quotedKey("  name ", textOf(g.name));
  o.quotedKey("  designer ", textOf(g.designer));
  o.plainKey("  terrain ", textOf(g.terrain));
  o.plainKey("  cnv_file ", textOf(g.cnv_file));
  o.plainKey("  tt_file ", textOf(g.tt_file));
  o.intKey("  terrain_color ", g.terrain_color);
  o.intKey("  attrib ", g.attrib);
  o.intKey("  visible_if ", g.visible_if);
  o.intKey("  notvisible_if ", g.notvisible_if);
  o.intKey("  arty ", g.arty);
  o.intKey("  water_level ", g.water_level);
  o.intKey("  water_color ", g.water_color);
  o.intKey("  murk ", g.murk);
  o.intKey("  fog_level ", g.fog_level);
  o.intKey("  fog_color ", g.fog_color);
  o.intKey("  weather_type ", g.weather_type);
  // The hook writes into the same buffer, so its colour keys land exactly between weather_type and
  // lowest_elev.
  pageHooks().writeMapColourKeys(d, o.buffer());
  o.intKey("  lowest_elev ", g.lowest_elev);
  o.intKey("  num_items ", d.itemCount());
  o.intKey("  num_events ", d.eventCount());
  o.plainKey("  sunset ", textOf(g.sunset));
  o.raw("  start_time ");
  // For example, a start time of 930 is written "0930".
  o.padded(g.start_time, 4);
  o.eol();
  o.raw("  minutes_per_day ");
  o.padded(g.minutes_per_day, 4);
  o.eol();
  o.intKey("  viewx ", view.x);
  o.intKey("  viewy ", view.y);
  o.intKey("  viewz ", view.z);
  o.raw("  viewzoom ");
  // The view zoom takes six decimals (0.5 gives "0.500000"); map_zoom below takes two.
  o.fixed(view.zoom, 6);
  o.eol();
  o.intKey("  gen_def_val1 ", g.gen_def_val[0]);
  o.intKey("  gen_def_val2 ", g.gen_def_val[1]);
  o.intKey("  gen_def_val3 ", g.gen_def_val[2]);
  o.intKey("  gen_def_val4 ", g.gen_def_val[3]);
  o.intKey("  hardwin ", g.hardwin);
  o.intKey("  hardlose ", g.hardlose);
  // Each of these arrays is written with exactly 8 values, and wind with 2.
  o.intsKey("  subgoals_win ", g.subgoals_win, 8);
  o.intsKey("  subgoals_lose ", g.subgoals_lose, 8);
  o.intsKey("  win_scores ", g.win_scores, 8);
  o.intsKey("  lose_scores ", g.lose_scores, 8);
  o.plainKey("  terrain_tile_tga ", textOf(g.terrain_tile_tga));
  o.intsKey("  wind ", g.wind, 2);
  o.intsKey("  wp_names_blue ", g.wp_names_blue, 8);
  o.intsKey("  wp_names_red ", g.wp_names_red, 8);
  o.intKey("  player_type ", g.player_type);
  o.intKey("  max_saves ", g.max_saves);
  o.raw("  map_zoom ");
  o.fixed(g.map_zoom, 2);
  o.eol();
  o.intKey("  bonus_expiration ", g.bonus_expiration);
  // The extra blanks after default_primary line its value up with the two keys below it.
  o.plainKey("  default_primary   ", textOf(g.default_primary));
  o.plainKey("  default_secondary ", textOf(g.default_secondary));
  o.plainKey("  default_accessory ", textOf(g.default_accessory));
  o.line("end general_information");
  o.eol();
}

// Any value other than the two named constants, an unknown one included, is written as ALWAYS_ON.
std::string_view availabilityWord(std::int32_t value) {
  switch (value) {
  case kWeaponAlwaysOff: return "ALWAYS_OFF";
  case kWeaponArmoryOnly: return "ARMORY_ONLY";
  default: return "ALWAYS_ON"; // also what an unknown value reads back as
  }
}

// The loop stops at the smaller of the catalogue size and kWeaponSlots, so index i stays inside
// weapon_availability. Entry i of that array belongs to catalogue record i. Records that are
// missing or not loadout-selectable write no line.
void writeWeapons(Out& o, const MissionDocument& d) {
  o.line("begin weapon_availability");
  o.eol();
  const WeaponCatalog& weapons = weaponCatalog();
  const int count = std::min(weapons.count(), kWeaponSlots);
  for (int i = 0; i < count; ++i) {
    const WeaponRecord* weapon = weapons.record(i);
    if (!weapon || weapon->loadout_selectable == 0) continue;
    const std::string_view name = weapon->nameView();
    o.raw("  ");
    o.text(name);
    // Names are padded with blanks to 20 columns. "WPN_M60" (7 characters) gets 13 blanks; names
    // of 20 or more get none and run straight into the word.
    for (std::size_t n = name.size(); n < 20; ++n) o.raw(" ");
    o.line(availabilityWord(d.general.weapon_availability[i]));
  }
  o.line("end weapon_availability");
  o.eol();
}

void writeBriefing(Out& o, const MissionDocument& d) {
  const std::string_view briefing = textOf(d.general.briefing);
  // An empty briefing writes no section at all.
  if (briefing.empty()) return;
  o.line("begin briefing");
  o.eol();
  // Chunks are cut by character count, so a cut may fall inside a word. Each chunk is wrapped in
  // its own quotes.
  for (std::size_t at = 0; at < briefing.size(); at += kBriefChunk) {
    o.raw("  brief \"");
    for (char c : briefing.substr(at, kBriefChunk)) {
      // Line breaks inside the briefing are stored as '|' so that each brief value stays on one
      // line.
      const char out[1] = {c == '\n' ? '|' : c};
      o.raw(std::string_view(out, 1));
    }
    o.line("\"");
  }
  // Unlike the other sections, this end marker has no blank between "end" and the word.
  o.line("endbriefing");
  o.eol();
}

// Writes "begin word N", for example "begin group 3".
void sectionLine(Out& o, std::string_view word, int number) {
  o.raw("begin ");
  o.raw(word);
  o.raw(" ");
  o.num(number);
  o.eol();
}

// Each recount runs right before its loop, so the used and member_count tests see the document's
// current membership. Area triggers, waypoint lists, groups and teleport targets start at slot 1,
// so slot 0 of those is never written; wav lists and layers start at 0. A slot is written when it
// has members or a description.
void writeLists(Out& o, MissionDocument& d) {
  d.recountAreaTriggers();
  for (int n = 1; n < kAreaTriggerSlots; ++n) {
    const AreaTrigger& t = d.area_triggers[static_cast<std::size_t>(n)];
    if (t.used == 0 && textEmpty(t.description)) continue;
    sectionLine(o, "areatrig", n);
    o.quotedKey("  description ", textOf(t.description));
    o.nonZero("  color ", t.color);
    o.nonZero("  attrib ", t.attrib);
    o.line("end areatrig");
    o.eol();
  }
  d.recountWaypointLists();
  for (int n = 1; n < kWaypointListSlots; ++n) {
    const WaypointList& w = d.waypoints[static_cast<std::size_t>(n)];
    if (w.member_count == 0 && textEmpty(w.description)) continue;
    sectionLine(o, "waypoint", n);
    o.quotedKey("  description ", textOf(w.description));
    o.nonZero("  color ", w.color);
    o.nonZero("  attrib ", w.attrib);
    o.line("end waypoint");
    o.eol();
  }
  d.recountGroups();
  for (int n = 1; n < kGroupSlots; ++n) {
    const Group& g = d.groups[static_cast<std::size_t>(n)];
    if (g.member_count == 0 && textEmpty(g.description)) continue;
    sectionLine(o, "group", n);
    o.quotedKey("  description ", textOf(g.description));
    // Groups write attrib before color, the reverse of the two sections above.
    o.nonZero("  attrib ", g.attrib);
    o.nonZero("  color ", g.color);
    o.nonZero("  commander ", g.commander);
    o.line("end group");
    o.eol();
  }
  d.recountTeleportTargets();
  for (int n = 1; n < kTeleportTargetSlots; ++n) {
    const TeleportTarget& t = d.teleport_targets[static_cast<std::size_t>(n)];
    if (t.member_count == 0 && textEmpty(t.description)) continue;
    sectionLine(o, "teleport_target", n);
    o.quotedKey("  description ", textOf(t.description));
    o.line("end teleport_target");
    o.eol();
  }
  for (int n = 0; n < kWavListSlots; ++n) {
    const WavList& w = d.wav_lists[static_cast<std::size_t>(n)];
    if (textEmpty(w.description) && textEmpty(w.file_name)) continue;
    sectionLine(o, "wav_list", n);
    o.quotedKey("  description ", textOf(w.description));
    o.quotedKey("  file_name ", textOf(w.file_name));
    o.line("end wav_list");
    o.eol();
  }
  for (int n = 0; n < kLayerSlots; ++n) {
    const Layer& l = d.layers[static_cast<std::size_t>(n)];
    if (textEmpty(l.description)) continue;
    sectionLine(o, "layer", n);
    o.quotedKey("  description ", textOf(l.description));
    // A layer's colour is a number written inside quotes.
    o.raw("  color \"");
    o.num(l.color);
    o.line("\"");
    o.line("end layer");
    o.eol();
  }
}

// Each row starts with three blanks and then a blank before every value, so there are four blanks
// before the first value. Every index in order must be below kRowLength.
void writeRow(Out& o, const std::array<std::int32_t, kRowLength>& row, const int (&order)[8]) {
  o.raw("   ");
  for (int i : order) {
    o.raw(" ");
    o.num(row[static_cast<std::size_t>(i)]);
  }
  o.eol();
}

void writeEvents(Out& o, const MissionDocument& d) {
  static constexpr int kTriggerOrder[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // An action's subtype (element 2) stands seventh in the file.
  static constexpr int kActionOrder[8] = {0, 1, 3, 4, 5, 6, 2, 7};
  // Events are numbered 0, 1, 2 and so on, in the order liveEvents returns them.
  const auto events = d.liveEvents();
  for (std::size_t n = 0; n < events.size(); ++n) {
    const Event& e = events[n];
    sectionLine(o, "event", static_cast<int>(n));
    o.quotedKey("  name ", textOf(e.name));
    o.nonZero("  attrib ", e.attrib);
    o.nonZero("  reset_value ", e.reset_value);
    o.nonZero("  delay_value ", e.delay_value);
    // The count is held to 0..kEventRows, so rows past the arrays are never read and a negative
    // count writes no block. The block opens with "  begin triggers N".
    const int triggers = std::clamp(e.trigger_count, 0, kEventRows);
    if (triggers != 0) {
      o.intKey("  begin triggers ", triggers);
      for (int r = 0; r < triggers; ++r)
        writeRow(o, e.triggers[static_cast<std::size_t>(r)], kTriggerOrder);
      o.line("  end triggers");
    }
    const int actions = std::clamp(e.action_count, 0, kEventRows);
    if (actions != 0) {
      o.intKey("  begin actions ", actions);
      for (int r = 0; r < actions; ++r)
        writeRow(o, e.actions[static_cast<std::size_t>(r)], kActionOrder);
      o.line("  end actions");
    }
    o.line("end event");
    o.eol();
  }
}

// The item is taken non-const because waccuracy1 is clamped in the document itself, below. The
// name comes from three places: utility items get a fixed name by type, catalogued types get the
// catalogue's names, and other types keep the item's own name.
void writeItem(Out& o, MissionDocument& d, Item& item, int index) {
  sectionLine(o, "item", index);
  o.intKey("  type_id ", item.type_id);

  std::string_view name, iaiName;
  if (item.isUtility()) {
    name = item.type_id < kFirstMapTileType ? "Ruler" : "MapTile";
  } else if (auto names = catalog().namesOfId(item.type_id)) {
    name = names->name;
    iaiName = names->iaiName;
  } else {
    // No record for this type: keep the name the file gave, so that a later
    // load can still resolve the type by name.
    name = textOf(item.name);
  }
  o.quotedKey("  name ", name);
  // Both names are cut to 8 characters; iai_name is empty unless the catalogue supplied one.
  o.quotedKey("  iai_name ", cut(iaiName, 8));
  o.quotedKey("  ai_textfile ", cut(textOf(item.ai_textfile), 8));
  o.intKey("  id ", item.id);

  // Height-locked items carry absolute heights in the file.
  std::int32_t z = item.position[2];
  std::int32_t bheight = item.extra_bheight;
  if (item.height_lock != 0) {
    const std::int32_t ground = terrain().groundHeight(d, item.position[0], item.position[1]);
    z = wrapAdd(z, ground);
    bheight = wrapAdd(bheight, ground);
  }
  o.raw("  position ");
  o.num(item.position[0]);
  o.raw(" ");
  o.num(item.position[1]);
  o.raw(" ");
  o.num(z);
  o.eol();
  // Facing elements 0, 2 and 3 are written; element 1 never is.
  if (item.facing[0] != 0 || item.facing[2] != 0 || item.facing[3] != 0) {
    const std::int32_t facing[3] = {item.facing[0], item.facing[2], item.facing[3]};
    o.intsKey("  facing ", facing, 3);
  }
  o.nonZero("  team ", item.team);
  o.nonZero("  map_symbol ", item.map_symbol);
  o.nonZero("  name_index ", item.name_index);
  o.nonZero("  team_budget ", item.team_budget);
  o.nonZero("  bmsi_attributes ", item.bmsi_attributes);
  o.nonZero("  nolessthan ", item.nolessthan);
  o.nonZero("  nomorethan ", item.nomorethan);
  o.nonZero("  weapon_type ", item.weapon_type);
  o.nonZero("  sweapon_type ", item.sweapon_type);
  o.nonZero("  grenades ", item.grenades);
  o.nonZero("  group_id ", item.group_id);
  o.nonZero("  group_rel ", item.group_rel);
  o.nonZero("  waypoint_id ", item.waypoint_id);
  o.nonZero("  wpnumber ", item.wpnumber);
  // Zero is written here, and only negative values are left out; wp_adv_trigger is left out only
  // when it is -1.
  if (item.wpdistance >= 0) o.intKey("  wpdistance ", item.wpdistance);
  if (item.wp_adv_trigger != -1) o.intKey("  wp_adv_trigger ", item.wp_adv_trigger);
  o.nonZero("  wpgoal0 ", item.wpgoal[0]);
  o.nonZero("  wpgoal1 ", item.wpgoal[1]);
  o.nonZero("  wpgoal2 ", item.wpgoal[2]);
  o.nonZero("  wpgoal3 ", item.wpgoal[3]);
  o.nonZero("  ttoolindex ", item.ttoolindex);
  o.nonZero("  attributes ", item.attributes);
  o.nonZero("  layer ", item.layer);
  o.nonZero("  alert_state ", item.alert_state);
  o.nonZero("  obliqueness ", item.obliqueness);
  // This clamp changes the document. For example, 80 and 60 become 60 and 60.
  if (item.waccuracy1 > item.waccuracy2) item.waccuracy1 = item.waccuracy2;
  o.nonZero("  waccuracy1 ", item.waccuracy1);
  o.nonZero("  waccuracy2 ", item.waccuracy2);
  o.nonZero("  perception2 ", item.perception2);
  o.nonZero("  perfectionist2 ", item.perfectionist2);
  o.nonZero("  movetimer ", item.movetimer);
  o.nonZero("  crouchtimer ", item.crouchtimer);
  o.nonZero("  shoottimer ", item.shoottimer);
  o.nonZero("  attention ", item.attention);
  if (item.advancetimer >= 0) o.intKey("  advancetimer ", item.advancetimer);
  if (item.max_attack_distance >= 0) o.intKey("  max_attack_distance ", item.max_attack_distance);
  if (item.edistances[0] != 0 || item.edistances[1] != 0)
    o.intsKey("  edistances ", item.edistances, 2);
  o.nonZero("  blink_group_a ", item.blink_group_a);
  o.nonZero("  blink_group_b ", item.blink_group_b);
  o.nonZero("  blink_parent_a ", item.blink_parent_a);
  o.nonZero("  blink_parent_b ", item.blink_parent_b);
  o.quotedKey("  extra_mlink ", textOf(item.extra_mlink));
  // The five extra values, extra_valmode and extra_bheight are written even when they are zero.
  o.intKey("  extra_val1 ", item.extra_val[0]);
  o.intKey("  extra_val2 ", item.extra_val[1]);
  o.intKey("  extra_val3 ", item.extra_val[2]);
  o.intKey("  extra_val4 ", item.extra_val[3]);
  o.intKey("  extra_val5 ", item.extra_val[4]);
  o.intKey("  extra_valmode ", item.extra_valmode);
  o.intKey("  extra_bheight ", bheight);
  o.quotedKey("  gen_string ", textOf(item.gen_string));
  o.nonZero("  next_ssn ", item.next_ssn);
  o.nonZero("  lfp_group ", item.lfp_group);
  o.nonZero("  mission_critical ", item.mission_critical);
  o.nonZero("  height_lock ", item.height_lock);
  o.nonZero("  color_override ", item.color_override);
  o.line("end item");
  o.eol();
}

} // namespace

// The sections go out in one fixed order. writeLists recounts memberships, which is why the
// document is taken non-const. Items are numbered from 0 in the order liveItems returns them.
std::string formatMission(MissionDocument& document, const MisView& view, const std::tm& savedAt) {
  std::string text;
  // About 600 bytes per item and 400 per event leave room for the rest.
  text.reserve(16384 + static_cast<std::size_t>(document.itemCount()) * 640 +
               static_cast<std::size_t>(document.eventCount()) * 400);
  Out o(text);
  writeHeader(o, savedAt);
  writeGeneral(o, document, view);
  writeWeapons(o, document);
  writeBriefing(o, document);
  writeLists(o, document);
  writeEvents(o, document);
  const auto items = document.liveItems();
  for (std::size_t i = 0; i < items.size(); ++i)
    writeItem(o, document, items[i], static_cast<int>(i));
  return text;
}

// The read-only check comes first, so no text is built for a file that cannot be replaced. Each
// failure shows a message and, if error is non-null, stores a reason there.
bool saveMission(MissionDocument& document, const std::string& path, const MisView& view,
                 std::string* error) {
  // Exactly the file named: a file whose name differs only in case is another file.
  const std::string target = platform::toNativeSeparators(path);
  if (platform::isReadOnlyFile(target)) {
    platform::showMessage(text::displayFormat("Dialog Message", "OPENNING_READONLY", {path}));
    if (error) *error = "'" + path + "' is read-only";
    return false;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The header records local time at the moment of saving.
  localtime_r(&now, &local);
  const std::string text = formatMission(document, view, local);
  std::string why;
  if (platform::writeFileAtomic(
          target, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &why))
    return true;
  platform::showMessage(text::displayFormat("Dialog Message", "CANT_SAVE_MISSION", {path, why}),
                        text::displayText("Dialog Message", "ERROR"));
  // The same reason shown in the message goes to the caller.
  if (error) *error = std::move(why);
  return false;
}

} // namespace kav::mission
