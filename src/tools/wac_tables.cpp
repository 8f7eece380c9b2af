// The WAC checker's knowledge tables.

#include "tools/wac_tables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kav::tools::wac {
namespace {

using P = Param;
// Fills the unused slots of commands with fewer than four values.
constexpr P N = P::Null;

// The readable names of the Param kinds, in enum order. paramName indexes this array by the enum
// value, so the two must stay aligned.
constexpr std::string_view kParamNames[kParamKinds] = {
    "null",  "value",    "number",   "red",      "green",  "blue",      "distance",
    "heading", "seconds", "hour",    "meters",   "ssn",    "group",     "team",
    "area",  "target",   "wplist",   "text",     "filename", "soundset", "texttoken",
    "face",  "fx",       "ammo",     "anim",     "cheat",  "ifname",    "variable",
};

// Flag shorthands for the table below. X adds kMayCrashServer to the host-player flag, and HC adds
// half scale to colour, so colour checks can tell full-range commands from 0-127 ones.
constexpr std::uint16_t T = kTextCommand;
constexpr std::uint16_t H = kHostPlayer;
constexpr std::uint16_t X = kHostPlayer | kMayCrashServer;
constexpr std::uint16_t C = kColour;
constexpr std::uint16_t HC = kColour | kHalfColour;
constexpr std::uint16_t PF = kPlayerFlag;
constexpr std::uint16_t SV = kSetsVariable;

// c0 to c4 fill the unused parameter slots with Null and record how many values the command takes.
// For example, c3("SSNnearSSN", Ssn, Ssn, Distance) stores a count of 3 with a Null fourth slot.
constexpr Command c0(std::string_view name, std::uint16_t flags = 0, std::string_view note = {}) {
  return {name, {N, N, N, N}, 0, flags, note};
}
constexpr Command c1(std::string_view name, P a, std::uint16_t flags = 0,
                     std::string_view note = {}) {
  return {name, {a, N, N, N}, 1, flags, note};
}
constexpr Command c2(std::string_view name, P a, P b, std::uint16_t flags = 0,
                     std::string_view note = {}) {
  return {name, {a, b, N, N}, 2, flags, note};
}
constexpr Command c3(std::string_view name, P a, P b, P c, std::uint16_t flags = 0,
                     std::string_view note = {}) {
  return {name, {a, b, c, N}, 3, flags, note};
}
constexpr Command c4(std::string_view name, P a, P b, P c, P d, std::uint16_t flags = 0,
                     std::string_view note = {}) {
  return {name, {a, b, c, d}, 4, flags, note};
}

// A command's position here is its index. wordTable stores it for lookupWord, and suggestionNames
// lists names in this order. Names keep their script spelling, but every lookup lowers them first.
// The trailing text, where given, is a fixed note about the command's behaviour in the game.
constexpr Command kCommands[kCommandCount] = {
    c1("elapse", P::Seconds),
    c0("never"),
    c0("previous"),
    c1("chain", P::Seconds),
    c1("past", P::Seconds),
    c1("before", P::Seconds),
    c1("ontick", P::Seconds),
    c1("groupdead", P::Number),
    c1("groupalive", P::Number),
    c1("dooropen", P::Number),
    c1("SSNcritical", P::Ssn),
    c1("SSNexists", P::Ssn),
    c1("SSNdead", P::Ssn),
    c1("SSNalive", P::Ssn),
    c1("SSNwounded", P::Ssn),
    c1("SSNride", P::Ssn),
    c2("SSNonSSN", P::Ssn, P::Ssn),
    c3("SSNnearSSN", P::Ssn, P::Ssn, P::Distance),
    c3("SSNlosSSN", P::Ssn, P::Ssn, P::Distance),
    c3("SSNseesSSN", P::Ssn, P::Ssn, P::Distance),
    c2("SSNarea", P::Ssn, P::Area),
    c2("SSNarea3D", P::Ssn, P::Area),
    c2("SSNloc", P::Ssn, P::Number),
    c4("SSNLeadSSN2SSN", P::Ssn, P::Ssn, P::Ssn, P::Distance),
    c1("reset", P::IfName),
    c1("Gkill", P::Group),
    c1("Gremove", P::Group),
    c3("Gsetaccuracy", P::Number, P::Number, P::Number),
    c2("GtoWP", P::Number, P::WpList),
    c1("kill", P::Number),
    c1("remove", P::Number),
    c2("teleport", P::Number, P::Target),
    c2("GroupMin", P::Number, P::Distance),
    c2("GroupMax", P::Number, P::Distance),
    c2("GroupAtt", P::Number, P::Distance),
    c2("GroupSpawn", P::Number, P::Number),
    c2("GroupHP", P::Number, P::Number),
    c1("opendoors", P::Number),
    c1("closedoors", P::Number),
    c1("text", P::Text, T),
    c1("wave", P::FileName, T),
    c1("hideSSN", P::Ssn),
    c1("unhideSSN", P::Ssn),
    c1("disableSSN", P::Ssn),
    c1("enableSSN", P::Ssn),
    c1("holdSSN", P::Ssn),
    c1("unholdSSN", P::Ssn),
    c3("setaccuracy", P::Ssn, P::Number, P::Number),
    c2("SSNtoWP", P::Ssn, P::WpList),
    c1("killSSN", P::Ssn),
    c1("removeSSN", P::Ssn),
    c2("teleSSN", P::Ssn, P::Target),
    c3("SSNwave", P::Ssn, P::FileName, P::Distance, T),
    c2("SSNradio", P::Ssn, P::FileName, T),
    c2("SS2SSN", P::SoundSet, P::Ssn),
    c2("SSNanim", P::Ssn, P::Anim),
    c2("SSNMin", P::Ssn, P::Distance),
    c2("SSNMax", P::Ssn, P::Distance),
    c2("SSNAtt", P::Ssn, P::Distance),
    c2("SSNSpawn", P::Ssn, P::Number),
    c2("SSNHP", P::Ssn, P::Number),
    c2("SSNADDHP", P::Ssn, P::Number),
    c2("ssn2ssn", P::Ssn, P::Ssn),
    c1("ssnrelease", P::Ssn),
    c2("ssnface", P::Ssn, P::Face, 0, "ssnface does nothing: Tideline has no face files."),
    c2("ssnturn", P::Ssn, P::Heading),
    c2("ssnguard", P::Ssn, P::Number),
    c2("ssnname", P::Ssn, P::TextToken),
    c2("ssnpspd", P::Ssn, P::Number),
    c2("ssncspd", P::Ssn, P::Number),
    c1("ssnuse", P::Ssn),
    c2("set", P::Variable, P::Value, SV),
    c2("add", P::Variable, P::Value, SV),
    c2("sub", P::Variable, P::Value, SV),
    c1("inc", P::Variable, SV),
    c1("dec", P::Variable, SV),
    c1("store", P::Variable, SV),
    c1("load", P::Value),
    c1("TOD", P::Hour),
    c1("targetfx", P::Target),
    c2("ammo2tgt", P::Ammo, P::Target),
    c2("fx2tgt", P::Fx, P::Target),
    c2("ammoarea", P::Ammo, P::Area),
    c2("sound2tgt", P::SoundSet, P::Target),
    c0("flash"),
    c0("farflash"),
    c1("quake", P::Number),
    c1("win", P::Team),
    c1("lose", P::Team),
    c1("music", P::Number, 0, "music does nothing in Tideline."),
    c1("skyspeed", P::Number),
    c1("skyheight", P::Number),
    c1("fogtype", P::Number),
    c1("fogdist", P::Distance),
    c2("movefog", P::Distance, P::Seconds),
    c2("rain", P::Number, P::Seconds),
    c2("snow", P::Number, P::Seconds),
    c2("overcast", P::Number, P::Seconds),
    c0("Help"),
    c2("text#", P::Text, P::Number),
    c1("consol", P::Text, T),
    c2("consol#", P::Text, P::Number),
    c3("sound", P::SoundSet, P::Distance, P::Heading, 0,
       "sound dropped the joining player in the live test. Don't use it in multiplayer."),
    c1("forceanim", P::Anim),
    c1("tele", P::Ssn, H),
    c0("fall", X),
    c1("fov", P::Number, 0,
       "fov had no effect in 4 live tries (20, 40, 120; seated and on foot). Don't use it."),
    c1("squadevent", P::Number, 0, "squadevent is always false in Tideline."),
    c1("random", P::Number),
    c0("outside", H),
    c1("location", P::Number, H),
    c1("area", P::Area, H),
    c1("area3D", P::Area, H),
    c0("waveready", H),
    c1("weaponfired", P::Number, H),
    c1("event", P::Number),
    c1("meride", P::Ssn, H),
    c1("meattached", P::Ssn, H),
    c1("medrive", P::Ssn, H),
    c1("meongun", P::Ssn, H),
    c1("ammorain", P::Ammo, X),
    c1("fxrain", P::Fx, X),
    c3("lightning", P::Red, P::Green, P::Blue, C),
    c1("face", P::Face, 0, "face does nothing: Tideline has no face files."),
    c1("anim", P::Anim, H),
    c2("sunfade", P::Number, P::Seconds, 0, "sunfade does nothing in Tideline."),
    c3("gain", P::Red, P::Green, P::Blue),
    c0("squadclear", 0, "squadclear does nothing in Tideline."),
    c2("blockfire", P::Number, P::Number, H),
    c1("colorfade", P::Number, C),
    c3("sun", P::Red, P::Green, P::Blue, C),
    c3("sky", P::Red, P::Green, P::Blue, C),
    c3("ground", P::Red, P::Green, P::Blue, C),
    c3("floor", P::Red, P::Green, P::Blue, C),
    c3("ceiling", P::Red, P::Green, P::Blue, C),
    c3("cloud", P::Red, P::Green, P::Blue, C),
    c3("fogcolor", P::Red, P::Green, P::Blue, HC),
    c3("fog", P::Red, P::Green, P::Blue, HC),
    c3("skyfogcolor", P::Red, P::Green, P::Blue, HC),
    c3("skyfog", P::Red, P::Green, P::Blue, HC),
    c4("crash", P::Red, P::Green, P::Blue, P::Green, 0,
       "crash is an old copy of skyfogcolor; use skyfogcolor."),
    c2("eq", P::Number, P::Number),
    c2("ne", P::Number, P::Number),
    c2("lt", P::Number, P::Number),
    c2("gt", P::Number, P::Number),
    c2("le", P::Number, P::Number),
    c2("ge", P::Number, P::Number),
    c1("true", P::Number),
    c1("false", P::Number),
    c1("onptick", P::Seconds),
    c1("ptext", P::Text, T),
    c1("pwave", P::FileName, T),
    c1("pconsol", P::Text, T),
    c0("pisgold", 0, "pisgold is always false in Tideline."),
    c2("AddExp", P::Ssn, P::Number),
    c1("IsPSPallteam", P::Number),
    c1("dropflare", P::Ssn),
    c3("ammo2ssn", P::Ammo, P::Ssn, P::Ssn),
    c2("fx2ssn", P::Fx, P::Ssn),
    c1("piskills", P::Number),
    c0("ppunt"),
    c0("pkillpunt"),
    c1("pisvar", P::Number, PF),
    c1("psetvar", P::Number, PF),
    c1("pisteam", P::Team),
};

// Position equals the Keyword enum value, since keywordName indexes by the cast. AND and OR also
// appear among the operators, where isAndLike and isOrLike treat them like && and ||.
constexpr std::string_view kKeywords[kKeywordCount] = {
    "IF",   "THEN",  "ELSE",  "ELSEIF", "ENDIF", "END", "ENTER", "LEAVE", "DOSEQ", "DORND",
    "NEXT", "GLOOP", "PLOOP", "VAR",    "CHEAT", "RUN", "NOT",   "AND",   "OR",
};

// Position equals the Op enum value, as operatorText indexes by it. The order is not fully sorted,
// so this array is never binary-searched.
constexpr std::string_view kOperators[kOperatorCount] = {
    "!=", "%", "*", "&&", "+", "/", "-", "<", "<=", "<>", ">", "==", ">=", "AND", "^", "OR",
    "||", "~=",
};

// The values a script can read by name. They share wordTable with commands and keywords, so a new
// entry must not reuse a name already there.
constexpr std::string_view kNamedValues[kNamedValueCount] = {
    "result",   "ticks",      "GameOver",   "WinVar",         "LoseVar", "SquadSSN",
    "SquadWho", "night",      "seatbelt",   "wind",           "breathtime", "fallmps",
    "accuracyspread", "autogain", "health", "mana",           "bluekills", "greenkills",
    "humans",   "RND",        "Player",     "Item",           "auto",    "CurTOD",
};

// The built-in groups, spelled with the G_ prefix that GLOOP needs. They also go into wordTable as
// Group words.
constexpr std::string_view kGroups[] = {
    "G_humans", "G_blueplayers", "G_redplayers", "G_ai", "G_blueai", "G_redai", "G_emptygroup",
};

constexpr std::string_view kFaces[] = {
    "NORMAL", "HAPPY", "SAD", "SMIRK", "ANGRY", "SURPRISE", "DISGUST", "FEAR", "AGGRESSIVE",
};

// The effect, ammunition and sound-set names the compiler accepts.
constexpr std::string_view kFx[] = {
    "EXPLOSION",   "EXPLOSION_SMALL", "EXPLOSION_LARGE", "AIRBURST",     "SMOKE",
    "SMOKE_WHITE", "SMOKE_BLACK",     "SMOKE_RED",       "SMOKE_GREEN",  "SMOKE_YELLOW",
    "FIRE",        "FIRE_SMALL",      "FIRE_LARGE",      "SPARKS",       "DUST",
    "DIRT",        "SPLASH",          "WATER_SPRAY",     "FLARE_RED",    "FLARE_GREEN",
    "FLARE_WHITE", "TRACERS",         "MUZZLE_FLASH",    "STEAM",        "BLOOD",
    "DEBRIS",      "NAPALM",          "SHOCKWAVE",
};
constexpr std::string_view kAmmo[] = {
    "AMMO_556",      "AMMO_762",        "AMMO_9MM",        "AMMO_45",        "AMMO_50CAL",
    "AMMO_12GA",     "GRENADE_FRAG",    "GRENADE_SMOKE",   "GRENADE_40MM",   "MORTAR_60MM",
    "MORTAR_81MM",   "MORTAR_120MM",    "ARTILLERY_105MM", "ARTILLERY_155MM", "ROCKET_66MM",
    "ROCKET_84MM",   "ROCKET_RPG",      "MISSILE_AT",      "MISSILE_AA",     "BOMB_250",
    "BOMB_500",      "CLUSTER",         "SATCHEL",         "CLAYMORE",
};
constexpr std::string_view kSoundSets[] = {
    "GUNFIRE_NEAR", "GUNFIRE_FAR",  "BATTLE_DISTANT", "ARTILLERY_DISTANT", "HELICOPTER",
    "JET_FLYBY",    "SIREN",        "ALARM",          "RADIO_CHATTER",     "DOGS",
    "CROWD",        "WIND",         "SURF",           "THUNDER",           "ENGINE_TRUCK",
    "ENGINE_TANK",  "CHURCH_BELL",  "BIRDS",          "INSECTS",           "RAIN",
};

// Pairs an error text the game prints with a plain explanation for the user.
struct Explanation {
  std::string_view game;
  std::string_view text;
};
// Matched by exact, case-sensitive text in explanationOf, so each game string must be spelled as
// the game prints it. The "about 18 KB" entry matches kCompileBufferBytes, 18432 = 18 × 1024.
constexpr Explanation kExplanations[] = {
    {"Missing END", "An IF / loop / DOSEQ opened here is never closed (ENDIF or END missing)."},
    {"Unexpected END", "ENDIF/END with nothing open to close: one too many?"},
    {"END inside IF", "ENDIF before the IF's THEN."},
    {"THEN without IF", "THEN with no IF before it."},
    {"Unknown SSN", "No object with this SSN on the map."},
    {"Unknown Group", "Not a script group: the built-in ones are G_humans, G_blueplayers, "
                      "G_redplayers, G_ai, G_blueai, G_redai, G_emptygroup."},
    {"Unknown ANIM", "Not one of the game's animation names."},
    {"Unknown FACE", "Not a face name (NORMAL, HAPPY, SAD, SMIRK, ANGRY, SURPRISE, DISGUST, FEAR, "
                     "AGGRESSIVE)."},
    {"Wrong Parameter",
     "Wrong kind of value here (for example a time like 9:00 where a distance belongs)."},
    {"V# too big", "V variables go from V0 to V255."},
    {"G# too big", "G variables go from G0 to G255."},
    {"Open Paren", "A '(' is never closed."},
    {"Unexpected )", "A ')' with no '(' before it."},
    {"Unexpected IF", "IF in the middle of another IF's condition: a THEN is missing before it."},
    {"Unexpected ELSE", "ELSE in an IF's condition: a THEN is missing before it."},
    {"ELSE without THEN/ENTER/LEAVE",
     "ELSE in the wrong place (a second ELSE, or no IF ... THEN before it)."},
    {"NEXT without DO", "NEXT outside a DOSEQ/DORND."},
    {"[ifname] without IF", "A [name] must come straight after IF."},
    {"IF Name already used", "Two IFs with the same [name]."},
    {"Variable Name already used", "That name is already a variable, IF name or value."},
    {"Variable not set", "'=' with nothing after it to store."},
    {"Unable to run file", "RUN: that file can't be found next to the script."},
    {"Can't run files inside blocks", "RUN only works outside IF blocks and loops."},
    {"No LOOP Nesting!", "A PLOOP/GLOOP inside another one is not allowed."},
    {"Over Compile Buffersize",
     "The script is too big (about 18 KB compiled): the rest of the file is dropped."},
};

// Changes only A-Z. Any other byte, including non-ASCII bytes, passes through unchanged, so
// matching is case-insensitive for ASCII letters alone.
char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

// Longer than any name in the tables: such a word is found in none of them.
constexpr std::size_t kLongestName = 40;

// A sorted table of lowered names with a payload each.
template <typename Payload>
class NameTable {
 public:
  // Appends without sorting. seal must run after the last add and before any find, since find's
  // lower_bound needs sorted entries.
  void add(std::string_view name, Payload payload) { m_entries.push_back({lowered(name), payload}); }
  void seal() {
    // Sorts by lowered name. Stability keeps entries with the same name in the order they were
    // added.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  const Payload* find(std::string_view word) const {
    // An empty word, or one too long for the buffer, is reported as not found straight away.
    if (word.empty() || word.size() > kLongestName) return nullptr;
    char buf[kLongestName];
    for (std::size_t i = 0; i < word.size(); ++i) buf[i] = lowerAscii(word[i]);
    const std::string_view key(buf, word.size());
    // lower_bound lands on the first entry with this name, so with duplicates the one added first
    // is returned.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const auto& e, std::string_view k) { return e.first < k; });
    if (it == m_entries.end() || it->first != key) return nullptr;
    return &it->second;
  }

 private:
  std::vector<std::pair<std::string, Payload>> m_entries;
};

const NameTable<WordInfo>& wordTable() {
  // Built once, on first call. Each entry records its kind and its index in its own source array.
  static const NameTable<WordInfo> table = [] {
    NameTable<WordInfo> t;
    // Keywords first: a stable sort keeps them ahead of a command of the same name.
    for (int i = 0; i < kKeywordCount; ++i) t.add(kKeywords[i], {WordInfo::Kind::Keyword, i});
    for (int i = 0; i < kCommandCount; ++i)
      t.add(kCommands[i].name, {WordInfo::Kind::Command, i});
    for (int i = 0; i < kNamedValueCount; ++i)
      t.add(kNamedValues[i], {WordInfo::Kind::NamedValue, i});
    for (int i = 0; i < static_cast<int>(std::size(kGroups)); ++i)
      t.add(kGroups[i], {WordInfo::Kind::Group, i});
    t.seal();
    return t;
  }();
  return table;
}

// Builds a sealed membership table in which each name maps to true, so find tells only whether a
// name is present.
NameTable<bool> setOf(std::span<const std::string_view> names) {
  NameTable<bool> t;
  for (std::string_view n : names) t.add(n, true);
  t.seal();
  return t;
}

std::vector<std::string_view> buildAnimationNames() {
  // The string_views returned below point into these strings, so the static must outlive them.
  // animationNames calls this builder once and caches its result.
  static std::vector<std::string> owned; // the names built from patterns
  std::vector<std::string> names = {
      "RESET",          "WALK_FORWARD",   "WALK_FORWARDRIGHT", "WALK_RIGHT", "WALK_BACKRIGHT",
      "WALK_BACK",      "WALK_BACKLEFT",  "WALK_LEFT",         "WALK_FORWARDLEFT", "RUN_2",
      "RUN_3"};
  const char* directions8[] = {"FORWARD", "FORWARDRIGHT", "RIGHT", "BACKRIGHT",
                               "BACK",    "BACKLEFT",     "LEFT",  "FORWARDLEFT"};
  // Adds the eight directions for crouch and prone walking, e.g. WALK_CROUCH_BACKLEFT, for 16
  // names.
  for (const char* prefix : {"WALK_CROUCH_", "WALK_PRONE_"})
    for (const char* d : directions8) names.push_back(std::string(prefix) + d);
  for (const char* n :
       {"WASH_IDLE",     "WASH_WALK",   "WASH_RUN",         "JUMP_START",   "JUMP_LOOP",
        "CLIMB_IDLE",    "CLIMB_UP",    "CLIMB_DOWN",       "CLIMB_TOP",    "SWIM_IDLE",
        "SWIM_FORWARD",  "SWIM_LEFT",   "SWIM_RIGHT",       "SWIM_BACK",    "ROLL_LEFT",
        "ROLL_RIGHT",    "IDLE",        "IDLE_2",           "IDLE_CROUCH",  "IDLE_MORTAR",
        "PARACHUTE",     "IDLE_PRONE",  "IDLE_3",           "KNIFE",        "PISTOL",
        "GRENADE",       "STINGER",     "DESIGNATOR",       "DESIGNATOR_SCOPED", "P90",
        "P90_SCOPED",    "MP7",         "MP7_SCOPED",       "JAVELIN",      "JAVELIN_SCOPED",
        "KNIFE_ATTACK",  "GRENADE_ATTACK", "BINOCULARS",    "RELOAD",       "RELOAD2",
        "EMPLACED"})
    names.push_back(n);
  // Adds EMPLACED_2 through EMPLACED_9. Plain EMPLACED comes from the list above.
  for (int i = 2; i <= 9; ++i) names.push_back("EMPLACED_" + std::to_string(i));
  names.push_back("SIT");
  // Adds SIT_1 to SIT_30 after plain SIT.
  for (int i = 1; i <= 30; ++i) names.push_back("SIT_" + std::to_string(i));
  for (const char* n : {"SIT_24_STOP", "SIT_24_BACK", "SIT_24_LEFT", "SIT_24_RIGHT", "BURN",
                        "BURN_2", "BURN_3", "BURN_4"})
    names.push_back(n);
  for (int i = 1; i <= 10; ++i) names.push_back("EMOTE_" + std::to_string(i));
  names.push_back("IDLE_LOOK");
  names.push_back("IDLE_2_LOOK");
  // Adds IDLE_4 to IDLE_12. IDLE_2 and IDLE_3 are already in the fixed list above.
  for (int i = 4; i <= 12; ++i) names.push_back("IDLE_" + std::to_string(i));
  for (const char* n :
       {"HOVER",        "DRAGGER_IDLE", "DRAGGER_WALK", "DRAGGEE",      "GUARD",
        "GUARD_LOOK",   "GUARD_ATTACK", "GUARD_COVER",  "GUARD_LEAVE",  "WOUNDED_WALK",
        "WOUNDED_RUN",  "STOP",         "JOG_FORWARD",  "RUN_FORWARD",  "HOLD_ROPE",
        "POST_ATTACK",  "PRE_ATTACK",   "OUT_OF_GROUND", "SWIM_ATTACK", "ATTACK",
        "ATTACK_2",     "ATTACK_3",     "ATTACK_4",     "GRENADE_1R",   "GRENADE_2R",
        "GRENADE_1L",   "GRENADE_2L",   "COVER_IDLE",   "COVER_RUN",    "COVER_ATTACK",
        "COVER_ATTACK_2", "RUN_ATTACK", "RUN_AWAY",     "RUN2CROUCH",   "RUNL2CROUCH",
        "RUNR2CROUCH",  "RUN2PRONE",    "DEATH_FIRE",   "DEATH_PUNGI",  "DEATH_DROWN"})
    names.push_back(n);
  for (const char* d : {"FORWARD", "RIGHT", "BACK", "LEFT"})
    names.push_back(std::string("DEATH_GRENADE_") + d);
  // Adds one name per body part and direction, 15 × 4 = 60 names, e.g. DEATH_BULLET_HEAD_BACK.
  for (const char* part : {"HIP", "TORSO", "HEAD", "RIGHTSHOULDER", "LEFTSHOULDER", "RIGHTARM",
                           "LEFTARM", "RIGHTHAND", "LEFTHAND", "RIGHTTHIGH", "LEFTTHIGH",
                           "RIGHTCALF", "LEFTCALF", "RIGHTFOOT", "LEFTFOOT"})
    for (const char* d : {"_FORWARD", "_RIGHT", "_BACK", "_LEFT"})
      names.push_back(std::string("DEATH_BULLET_") + part + d);
  for (const char* n : {"WPN_RESET", "WPN_IDLE", "WPN_EMPTY_IDLE", "WPN_FIRE", "WPN_RECOIL",
                        "WPN_RELOAD", "WPN_EMPTY", "WPN_SWITCHTO", "WPN_SWITCHFROM",
                        "WPN_SWITCHRANK", "WPN_SCOPEUP", "WPN_SCOPEDOWN"})
    names.push_back(n);
  owned = std::move(names);
  return std::vector<std::string_view>(owned.begin(), owned.end());
}

} // namespace

// No range check is made, so the value must be a valid Param.
std::string_view paramName(Param kind) {
  return kParamNames[static_cast<int>(kind)];
}

std::span<const Command> commands() {
  return kCommands;
}

std::string_view keywordName(Keyword k) {
  return kKeywords[static_cast<int>(k)];
}

std::string_view operatorText(Op op) {
  return kOperators[static_cast<int>(op)];
}

// True only for the six value-producing operators: %, *, +, /, - and ^. Comparison and logic
// operators give false.
bool isArithmetic(Op op) {
  switch (op) {
  case Op::Modulo:
  case Op::Multiply:
  case Op::Plus:
  case Op::Divide:
  case Op::Minus:
  case Op::Xor: return true;
  default: return false;
  }
}
// Modulo counts as division because both divide by their right-hand value.
bool isDivision(Op op) {
  return op == Op::Divide || op == Op::Modulo;
}
bool isAndLike(Op op) {
  return op == Op::And || op == Op::AndAnd;
}
bool isOrLike(Op op) {
  return op == Op::Or || op == Op::OrOr;
}

std::span<const std::string_view> namedValues() {
  return kNamedValues;
}
std::span<const std::string_view> builtinGroups() {
  return kGroups;
}
std::span<const std::string_view> faceNames() {
  return kFaces;
}
std::span<const std::string_view> animationNames() {
  // Built on first call and cached, so every caller sees the same views into buildAnimationNames'
  // strings.
  static const std::vector<std::string_view> names = buildAnimationNames();
  return names;
}
std::span<const std::string_view> fxNames() {
  return kFx;
}
std::span<const std::string_view> ammoNames() {
  return kAmmo;
}
std::span<const std::string_view> soundSetNames() {
  return kSoundSets;
}

// A linear scan over a short list. An unlisted message returns an empty view, which callers can
// test for.
std::string_view explanationOf(std::string_view gameMessage) {
  for (const Explanation& e : kExplanations)
    if (e.game == gameMessage) return e.text;
  return {};
}

// Looks up keywords, commands, named values and groups in one table. A word found in none of them
// gives a default-built WordInfo.
WordInfo lookupWord(std::string_view word) {
  const WordInfo* info = wordTable().find(word);
  return info ? *info : WordInfo{};
}

bool isFace(std::string_view word) {
  // Each of these sets is built on its first call and kept. isAnimation's set draws on
  // animationNames, which builds the animation list if it does not exist yet.
  static const NameTable<bool> t = setOf(kFaces);
  return t.find(word) != nullptr;
}
bool isAnimation(std::string_view word) {
  static const NameTable<bool> t = setOf(animationNames());
  return t.find(word) != nullptr;
}
bool isFx(std::string_view word) {
  static const NameTable<bool> t = setOf(kFx);
  return t.find(word) != nullptr;
}
bool isAmmo(std::string_view word) {
  static const NameTable<bool> t = setOf(kAmmo);
  return t.find(word) != nullptr;
}
bool isSoundSet(std::string_view word) {
  static const NameTable<bool> t = setOf(kSoundSets);
  return t.find(word) != nullptr;
}

std::optional<NumberedVariable> numberedVariable(std::string_view word) {
  if (word.size() < 2) return std::nullopt;
  // Clearing bit 0x20 turns v and g into V and G. Any word of at least two characters starting
  // with another letter is rejected.
  const char letter = static_cast<char>(word[0] & ~0x20);
  if (letter != 'V' && letter != 'G') return std::nullopt;
  long long n = 0;
  for (std::size_t i = 1; i < word.size(); ++i) {
    // Any character that is not a digit rejects the word, so "V1a" and "V-1" are not numbered
    // variables.
    if (word[i] < '0' || word[i] > '9') return std::nullopt;
    // Caps the number at one billion, so an overlong run of digits cannot overflow. "V12" gives
    // {'V', 12}, and "g300" gives {'G', 300} with no range check here.
    n = std::min<long long>(n * 10 + (word[i] - '0'), 1'000'000'000);
  }
  return NumberedVariable{letter, n};
}

std::span<const std::string_view> suggestionNames() {
  // The order is commands in table order, then keywords, then "never" a second time. closestName
  // returns a position in this list, not in kCommands.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const Command& c : kCommands) v.push_back(c.name);
    for (std::string_view k : kKeywords) v.push_back(k);
    v.push_back("never");
    return v;
  }();
  return names;
}

} // namespace kav::tools::wac
