/*
 * Reads items.def into one memory-pool block of CatalogRecord values and answers lookups over it.
 * loadBytes runs the definition reader twice over copies of the same bytes. The first pass counts
 * the "end" lines to size the block. The second lets a Filler write each key line into the record
 * at its cursor, which moves on at every "end". The Filler also feeds the SubtypeRegistry, whose
 * positions become the records' subtype bits, and the present marks. After filling, an id map
 * keeps the first index of each type_id, and every by-id lookup goes through it.
 */
#include "mission/item_catalog.h"

#include <cstring>
#include <limits>

#include "gamedata/def_reader.h"
#include "gamedata/def_values.h"
#include "gamedata/file_manager.h"
#include "gamedata/memory_pool.h"
#include "gamedata/scramble.h"
#include "mission/fixed_text.h"
#include "mission/records.h"
#include "platform/paths.h"
#include "text/text_util.h"

namespace kav::mission {
namespace {

using gamedata::definitionFixed;
using gamedata::definitionInt;
using gamedata::LineTokens;
using text::equalsIgnoringCase;

// Order matters: position n is subtype bit n, so these must line up with kSubtypeLfp (0) through
// kSubtypeSoundNight (4).
constexpr const char* kInitialSubtypes[] = {"LFP", "Sound, Dawn", "Sound, Day", "Sound, Dusk",
                                            "Sound, Night"};
// Owner name given to the memory pool together with the record block.
constexpr std::string_view kPoolOwner = "Item Defs";

struct ClassWord {
  std::string_view word;
  int typeClass;
};
// Read both ways: the "type" key maps a word to its class, and typeClassWord maps a class back to
// the first word listed for it.
constexpr ClassWord kClassWords[] = {
    {"vehicle", kClassVehicle}, {"decoration", kClassDecoration}, {"person", kClassPerson},
    {"marker", kClassMarker},   {"building", kClassBuilding},     {"object", kClassObject},
    {"effect", kClassEffect},   {"foliage", kClassFoliage},       {"powerup", kClassPowerup},
};

struct FlagWord {
  std::string_view word;
  std::uint32_t flags;
};
// Matched without regard to case, and the first entry wins. "NoTool" sets two bits at once, so it
// both hides the record (hidden()) and carries the NoCTool bit. Words not found here are tried
// next by the chain in flagWord.
constexpr FlagWord kFlagWords[] = {
    {"good", kAttribGood},
    {"evil", kAttribEvil},
    {"aidata", kAttribAiData},
    {"fo", kAttribFo},
    {"movecb", kAttribMoveCb},
    {"powerup", kAttribPowerup},
    {"flesh", kAttribFlesh},
    {"NoAK", kAttribNoAk},
    {"NoTool", kAttribHidden | kAttribNoCTool},
    {"snap", kAttribSnap},
    {"pfoil", kAttribPfoil},
    {"train", kAttribTrain},
    {"S&D", kAttribSearchDestroy},
    {"NoCTool", kAttribNoCTool},
};

// The sound keys: each sets its text and the subtype of its time of day.
struct SoundKey {
  std::string_view key;
  bool loop; // soundloop_N, else a one-shot
  int slot;  // 0 dawn .. 3 night
};
// slot indexes both the record's text arrays and kSoundSubtypes, so "duskshot" writes shots[2] and
// adds subtype bit 3 (Sound, Dusk).
constexpr SoundKey kSoundKeys[] = {
    {"soundloop_1", true, 0}, {"soundloop_2", true, 1}, {"soundloop_3", true, 2},
    {"soundloop_4", true, 3}, {"dawnshot", false, 0},   {"dayshot", false, 1},
    {"duskshot", false, 2},   {"nightshot", false, 3},
};
constexpr int kSoundSubtypes[] = {kSubtypeSoundDawn, kSubtypeSoundDay, kSubtypeSoundDusk,
                                  kSubtypeSoundNight};

// The stored form of default_aip and sid: the extension replaced by `ext` and
// then cut off, so a name never keeps an extension ("guard.txt" -> "guard").
std::string withoutExtension(std::string_view value, std::string_view ext) {
  std::string named = platform::setExtension(value, ext);
  // Drops the dot and the extension that setExtension put on: "guard.txt" with "aip" becomes
  // "guard.aip" (9 characters), minus 4 characters, giving "guard".
  named.resize(named.size() - ext.size() - 1);
  return named;
}

// turn_rate in degrees -> 1024ths of a turn, in the game's 32-bit steps:
// (value x 65536 / 360, truncated toward zero) / 64 rounded down.
std::int32_t turnRate(std::int32_t degrees) {
  // The multiply is done unsigned so that a large value wraps modulo 2^32 instead of overflowing
  // as a signed value. Example: 90 degrees gives 5,898,240, then / 360 gives 16,384, then >> 6
  // gives 256, a quarter of 1024.
  const auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(degrees) * 65536u);
  // The / truncates toward zero and the >> rounds down: -1 degree gives -65,536, then / 360 gives
  // -182, then >> 6 gives -3.
  return (scaled / 360) >> 6;
}

// Writes parsed lines into consecutive records. m_cursor is the record being filled and moves on
// at each "end", so a key line before "begin" already lands in the record that "begin" will name.
// Records must be zeroed beforehand, which makes origin_level start at kOriginBase and every unset
// text field empty.
class Filler {
 public:
  Filler(CatalogRecord* records, int capacity, SubtypeRegistry& subtypes, std::uint32_t& present)
      : m_records(records), m_capacity(capacity), m_subtypes(subtypes), m_present(present) {}

  void line(const LineTokens& t) {
    const std::string_view key = t[0];
    // At the end of a definition, a record still at kOriginBase marks BASE as present. Since
    // records start zeroed, any definition without "attrib: MOD" does so, not only those that say
    // BASE.
    if (equalsIgnoringCase(key, "end")) {
      if (CatalogRecord* r = current(); r && r->origin_level == kOriginBase)
        m_present |= kPresentBase;
      ++m_cursor;
      return;
    }
    CatalogRecord* r = current();
    // Past the last allocated record, lines are dropped, while "end" still moves the cursor on.
    if (!r) return;
    // "begin" resets the four distance and timer defaults. Values for these keys given before
    // "begin" are overwritten, and values given after it are kept.
    if (equalsIgnoringCase(key, "begin")) {
      setText(r->name, t[1]);
      r->max_attack_dist = 16;
      r->max_engagement_dist = 320;
      r->min_engagement_dist = 16;
      r->fire_timer = 10;
    } else if (equalsIgnoringCase(key, "type")) {
      // A word not in kClassWords leaves type_class as it was, which is 0 in a fresh record.
      for (const ClassWord& w : kClassWords)
        if (equalsIgnoringCase(t[1], w.word)) r->type_class = w.typeClass;
    } else if (equalsIgnoringCase(key, "subtype")) {
      // Each further token is registered. Once 128 names exist, registerName gives -1, which
      // addSubtype ignores, so the name is lost for this record without any error.
      for (int i = 1; i < t.count; ++i) addSubtype(r->subtypes, m_subtypes.registerName(t[i]));
    } else if (equalsIgnoringCase(key, "id")) {
      // Computed in 64 bits, then narrowed: 100042 becomes type_id 42.
      r->id = static_cast<std::int32_t>(std::int64_t{definitionInt(t[1])} - kItemsDefIdOffset);
    } else if (equalsIgnoringCase(key, "graphic")) {
      setText(r->graphic, t[1]);
    } else if (equalsIgnoringCase(key, "husk")) {
      setText(r->husk, t[1]);
    } else if (equalsIgnoringCase(key, "huskfinal")) {
      setText(r->huskfinal, t[1]);
    } else if (equalsIgnoringCase(key, "anim_def")) {
      setText(r->anim_def, t[1]);
    } else if (equalsIgnoringCase(key, "ai_function")) {
      setText(r->ai_function, t[1]);
    } else if (equalsIgnoringCase(key, "move_function")) {
      setText(r->move_function, t[1]);
    } else if (equalsIgnoringCase(key, "shadow")) {
      const std::string_view v = t[1];
      // find gives npos when there is no dot, and substr then keeps the whole value: "tree.tga"
      // becomes "tree", and "tree" stays "tree".
      setText(r->shadow, v.substr(0, v.find('.')));
    } else if (equalsIgnoringCase(key, "acceleration")) {
      // acceleration and phrase_set share motion_a, just as turn_rate and face_set share motion_b,
      // so whichever key comes later in the definition is kept. Example: acceleration 3 stores
      // 3,072.
      r->motion_a =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(definitionInt(t[1])) * 1024u);
    } else if (equalsIgnoringCase(key, "turn_rate")) {
      r->motion_b = turnRate(definitionInt(t[1]));
    } else if (equalsIgnoringCase(key, "phrase_set")) {
      r->motion_a = definitionInt(t[1]);
    } else if (equalsIgnoringCase(key, "face_set")) {
      r->motion_b = definitionInt(t[1]);
    } else if (equalsIgnoringCase(key, "axle_dist")) {
      r->axle_dist = definitionFixed(t[1]);
    } else if (equalsIgnoringCase(key, "scale")) {
      r->scale = definitionFixed(t[1]);
    } else if (equalsIgnoringCase(key, "hp")) {
      r->hp = static_cast<std::int16_t>(definitionInt(t[1]));
      // hp is narrowed to 16 bits. The second value is optional, and without it hp2 keeps its
      // earlier value.
      if (t.count > 2) r->hp2 = definitionInt(t[2]);
    } else if (equalsIgnoringCase(key, "attrib:")) {
      // Every word after "attrib:" is applied, and unknown words are skipped.
      for (int i = 1; i < t.count; ++i) flagWord(*r, t[i]);
    } else if (equalsIgnoringCase(key, "default_aip")) {
      setText(r->default_aip, withoutExtension(t[1], "aip"));
    } else if (equalsIgnoringCase(key, "sid")) {
      setText(r->iai_name, withoutExtension(t[1], "iai"));
    } else if (equalsIgnoringCase(key, "random_size")) {
      r->random_size = definitionInt(t[1]);
    } else if (equalsIgnoringCase(key, "soundloop")) {
      // Only the presence of the bare key counts; its value is not read.
      r->soundloop = 1;
    } else if (equalsIgnoringCase(key, "max_attack_dist")) {
      r->max_attack_dist = definitionInt(t[1]);
    } else if (equalsIgnoringCase(key, "max_engagement_dist")) {
      r->max_engagement_dist = definitionInt(t[1]);
    } else if (equalsIgnoringCase(key, "min_engagement_dist")) {
      r->min_engagement_dist = definitionInt(t[1]);
    } else if (equalsIgnoringCase(key, "fire_timer")) {
      r->fire_timer = definitionInt(t[1]);
    } else {
      // Any other key is either a sound key or ignored. A sound key both stores its text and adds
      // the subtype of its time of day, so hasAmbientSound holds for any record with a sound.
      for (const SoundKey& s : kSoundKeys) {
        if (!equalsIgnoringCase(key, s.key)) continue;
        const auto slot = static_cast<std::size_t>(s.slot);
        setText(s.loop ? r->soundloops[slot] : r->shots[slot], t[1]);
        addSubtype(r->subtypes, kSoundSubtypes[slot]);
      }
    }
  }

 private:
  // nullptr once the cursor has passed the allocated records.
  CatalogRecord* current() const { return m_cursor < m_capacity ? &m_records[m_cursor] : nullptr; }

  void flagWord(CatalogRecord& r, std::string_view word) {
    for (const FlagWord& f : kFlagWords) {
      if (equalsIgnoringCase(word, f.word)) {
        r.attrib |= f.flags;
        return;
      }
    }
    // These words are not in kFlagWords. LFP is a subtype bit rather than an attribute,
    // VehicleSpawn goes to the second flag set, and BASE or MOD set the origin level and mark it
    // present at once.
    if (equalsIgnoringCase(word, "LFP")) {
      addSubtype(r.subtypes, kSubtypeLfp);
    } else if (equalsIgnoringCase(word, "VehicleSpawn")) {
      r.attrib2 |= kAttrib2VehicleSpawn;
    } else if (equalsIgnoringCase(word, "BASE")) {
      r.origin_level = kOriginBase;
      m_present |= kPresentBase;
    } else if (equalsIgnoringCase(word, "MOD")) {
      r.origin_level = kOriginMod;
      m_present |= kPresentMod;
    }
  }

  // The block, the registry and the present marks belong to the ItemCatalog; the Filler only
  // borrows them for one load.
  CatalogRecord* m_records;
  int m_capacity;
  SubtypeRegistry& m_subtypes;
  std::uint32_t& m_present;
  int m_cursor = 0;
};

} // namespace

// --- SubtypeRegistry ---

void SubtypeRegistry::reset() {
  // Drops all registered names and restores the five fixed ones, so bits 0 to 4 keep their meaning
  // across loads.
  m_names.assign(std::begin(kInitialSubtypes), std::end(kInitialSubtypes));
}

int SubtypeRegistry::find(std::string_view name) const {
  // Cut the same way registerName cuts, so a name longer than 63 characters still finds its stored
  // prefix.
  name = name.substr(0, kSubtypeNameSize - 1);
  for (std::size_t i = 0; i < m_names.size(); ++i)
    if (equalsIgnoringCase(m_names[i], name)) return static_cast<int>(i);
  return -1;
}

int SubtypeRegistry::registerName(std::string_view name) {
  name = name.substr(0, kSubtypeNameSize - 1);
  // An existing name, in any case, keeps its first spelling and position. A full table returns -1
  // only for new names.
  if (int bit = find(name); bit >= 0) return bit;
  if (count() >= kMaxSubtypes) return -1;
  m_names.emplace_back(name);
  return count() - 1;
}

std::string_view SubtypeRegistry::name(int bit) const {
  return bit >= 0 && bit < count() ? std::string_view(m_names[static_cast<std::size_t>(bit)])
                                   : std::string_view();
}

// --- ItemCatalog ---

ItemCatalog::ItemCatalog() = default;

ItemCatalog::~ItemCatalog() {
  release();
}

void ItemCatalog::release() {
  // Leaves the registry and present marks as they are; clear() resets those as well.
  if (m_records) gamedata::memoryPool().release(m_records);
  m_records = nullptr;
  m_capacity = 0;
  m_blockCapacity = 0;
  m_touched = 0;
  m_count = 0;
  m_firstOfId.clear();
}

void ItemCatalog::clear() {
  release();
  m_subtypes.reset();
  m_present = 0;
}

bool ItemCatalog::allocate(std::size_t capacity) {
  // Refuses a capacity that does not fit in int, or whose byte size would overflow size_t.
  if (capacity > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      capacity > std::numeric_limits<std::size_t>::max() / sizeof(CatalogRecord))
    return false;
  if (m_records && capacity <= static_cast<std::size_t>(m_blockCapacity)) {
    // Loading again into a block that is large enough: only the records the
    // last load may have written are not zero.
    std::memset(static_cast<void*>(m_records), 0,
                static_cast<std::size_t>(m_touched) * sizeof(CatalogRecord));
  } else {
    // release also drops m_count and the id map, so a failed allocation leaves no records behind.
    release();
    void* block =
        gamedata::memoryPool().allocateZeroed(capacity * sizeof(CatalogRecord), kPoolOwner);
    if (!block) return false;
    m_records = static_cast<CatalogRecord*>(block);
    m_blockCapacity = static_cast<int>(capacity);
  }
  // m_capacity is what this load asked for. m_blockCapacity stays at the size of the block, which
  // may be larger after a smaller reload.
  m_capacity = static_cast<int>(capacity);
  m_touched = 0;
  return true;
}

bool ItemCatalog::load(std::string_view fileName) {
  // A missing file reads as an empty one: the catalog is then 1,000 cleared records.
  const auto file = gamedata::loadFile(fileName);
  return loadBytes(file ? std::span<const std::uint8_t>(*file) : std::span<const std::uint8_t>());
}

// Everything derived from the last load is reset before reading, so a failure below leaves no old
// names or marks behind.
bool ItemCatalog::loadBytes(std::span<const std::uint8_t> file) {
  // What the last load read goes; its record block may serve again.
  m_count = 0;
  m_firstOfId.clear();
  m_subtypes.reset();
  m_present = 0;

  // First pass: the definitions are counted by their "end" lines.
  std::uint64_t ends = 0;
  // The reader is given a copy, and the copy is refilled before the second pass, so the caller's
  // bytes are never handed to it.
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  gamedata::readDefinitionBytes(
      bytes,
      [&](const LineTokens& t, int) {
        if (equalsIgnoringCase(t[0], "end")) ++ends;
        return 0;
      },
      gamedata::kGameDefinitionKey);

  // Sized with spare room: 730 ends give max(1000, 780) = 1000 records, and 1200 ends give 1250.
  const std::uint64_t wanted = ends + kCatalogSpareRecords;
  if (!allocate(static_cast<std::size_t>(std::max<std::uint64_t>(kMinCatalogCapacity, wanted)))) {
    // clear() also resets the registry and marks, leaving the empty catalog without records that
    // load() documents for this case.
    clear();
    return false;
  }

  // Second pass over the same bytes (descrambled afresh by the reader).
  bytes.assign(file.begin(), file.end());
  Filler filler(m_records, m_capacity, m_subtypes, m_present);
  gamedata::readDefinitionBytes(
      bytes,
      [&](const LineTokens& t, int) {
        // Empty token lines are skipped here, so Filler::line can always read t[0].
        if (!t.empty()) filler.line(t);
        return 0;
      },
      gamedata::kGameDefinitionKey);
  m_count = static_cast<int>(ends);
  // The filler writes into the record after the last "end" too.
  m_touched = static_cast<int>(std::min<std::uint64_t>(ends + 1, static_cast<std::uint64_t>(m_capacity)));

  // try_emplace keeps the first index of a repeated id: if records 3 and 9 both have id 42, then
  // 42 maps to 3.
  for (int i = 0; i < m_count; ++i) m_firstOfId.try_emplace(m_records[i].id, i);
  return true;
}

const CatalogRecord* ItemCatalog::record(int index) const {
  // Bounded by the definitions read, not by the allocated capacity, so the spare cleared records
  // are never returned.
  return index >= 0 && index < m_count ? &m_records[index] : nullptr;
}

std::span<const CatalogRecord> ItemCatalog::records() const {
  return m_records ? std::span<const CatalogRecord>(m_records, static_cast<std::size_t>(m_count))
                   : std::span<const CatalogRecord>();
}

void ItemCatalog::setModelCache(int index, int which, std::int32_t value) {
  // An out-of-range index or slot is ignored without notice.
  if (index < 0 || index >= m_count || which < 0 || which >= 3) return;
  m_records[index].model_cache[which] = value;
}

int ItemCatalog::firstIndexOfId(int typeId) const {
  // kClassUtility is never looked up, so it reads as unknown even when a record carries that id.
  if (typeId == kClassUtility) return -1;
  auto it = m_firstOfId.find(typeId);
  return it == m_firstOfId.end() ? -1 : it->second;
}

int ItemCatalog::indexOfId(int typeId) const {
  const int index = firstIndexOfId(typeId);
  return index < 0 ? 0 : index;
}

const CatalogRecord* ItemCatalog::recordOfId(int typeId) const {
  return record(firstIndexOfId(typeId));
}

std::optional<ItemCatalogSource::Names> ItemCatalog::namesOfId(int typeId) const {
  const CatalogRecord* r = recordOfId(typeId);
  if (!r) return std::nullopt;
  return Names{textOf(r->name), textOf(r->iai_name)};
}

int ItemCatalog::idOfName(std::string_view name) const {
  for (const CatalogRecord& r : records())
    if (!textEmpty(r.graphic) && equalsIgnoringCase(textOf(r.name), name)) return r.id;
  return 0;
}

int ItemCatalog::indexOfName(std::string_view name) const {
  const auto all = records();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (equalsIgnoringCase(textOf(all[i].name), name)) return static_cast<int>(i);
  return 0;
}

std::optional<CatalogItemDefaults> ItemCatalog::itemDefaults(int typeId) const {
  const int index = firstIndexOfId(typeId);
  const CatalogRecord* r = record(index);
  if (!r) return std::nullopt;
  CatalogItemDefaults d;
  d.catalogIndex = index;
  d.typeClass = r->type_class;
  d.attributeFlags = r->attrib;
  d.maxAttackDist = r->max_attack_dist;
  d.minEngagementDist = r->min_engagement_dist;
  d.maxEngagementDist = r->max_engagement_dist;
  d.fireTimer = r->fire_timer;
  // Copied into a std::string, so the default AIP name outlives a reload of the catalog.
  d.defaultAip = std::string(textOf(r->default_aip));
  return d;
}

std::optional<CatalogItemNames> ItemCatalog::itemNames(int typeId) const {
  const CatalogRecord* r = recordOfId(typeId);
  if (!r) return std::nullopt;
  return CatalogItemNames{textOf(r->name),      textOf(r->graphic), textOf(r->husk),
                          textOf(r->huskfinal), textOf(r->shadow),  textOf(r->anim_def)};
}

// Returns the first word listed for the class.
std::string_view typeClassWord(int typeClass) {
  for (const ClassWord& w : kClassWords)
    if (w.typeClass == typeClass) return w.word;
  return {};
}

} // namespace kav::mission
