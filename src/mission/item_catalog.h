#pragma once
// The item catalog: the game's items.def in memory, one CatalogRecord per
// definition, with the subtype registry its records' subtype bits refer to.
//
// items.def is a definition file (gamedata/def_reader.h, read with the game's
// key). A definition is "begin NAME", key lines, "end"; keywords match without
// regard to case, and lines outside a block apply to the record the next
// "begin" names. Loading counts the "end" lines first, allocates max(1,000,
// count + 50) cleared records from the memory pool (owner "Item Defs"), then
// fills them: the first definition is index 0, which every lookup by index also
// uses for "not found".

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "mission/services.h"

namespace kav::mission {

// --- the subtype registry ---
inline constexpr int kMaxSubtypes = 128;
inline constexpr std::size_t kSubtypeNameSize = 64; // at most 63 characters
// The five names the registry starts with, at these bits.
inline constexpr int kSubtypeLfp = 0;
inline constexpr int kSubtypeSoundDawn = 1;
inline constexpr int kSubtypeSoundDay = 2;
inline constexpr int kSubtypeSoundDusk = 3;
inline constexpr int kSubtypeSoundNight = 4;

// A record's subtypes: bit n is registry entry n.
using SubtypeSet = std::array<std::uint32_t, 4>;

inline bool hasSubtype(const SubtypeSet& set, int bit) {
  return bit >= 0 && bit < kMaxSubtypes &&
         (set[static_cast<std::size_t>(bit) / 32] >> (bit % 32) & 1u) != 0;
}
inline void addSubtype(SubtypeSet& set, int bit) {
  if (bit >= 0 && bit < kMaxSubtypes) set[static_cast<std::size_t>(bit) / 32] |= 1u << (bit % 32);
}
// True when every bit of `part` is set in `whole` (the map's item filter).
inline bool isSubsetOf(const SubtypeSet& part, const SubtypeSet& whole) {
  for (std::size_t i = 0; i < part.size(); ++i)
    if ((part[i] & ~whole[i]) != 0) return false;
  return true;
}
// True when the set holds any of the four ambient-sound subtypes.
inline bool hasAmbientSound(const SubtypeSet& set) {
  return hasSubtype(set, kSubtypeSoundDawn) || hasSubtype(set, kSubtypeSoundDay) ||
         hasSubtype(set, kSubtypeSoundDusk) || hasSubtype(set, kSubtypeSoundNight);
}

// The editor-wide table of subtype names; a name's position is its bit.
class SubtypeRegistry {
 public:
  SubtypeRegistry() { reset(); }
  // Back to the five initial names: "LFP", "Sound, Dawn", "Sound, Day",
  // "Sound, Dusk", "Sound, Night".
  void reset();
  // The position of the name (cut to 63 characters; an existing entry is found
  // without regard to case), appended when new; -1 when 128 are registered.
  int registerName(std::string_view name);
  // The position of a registered name, or -1.
  int find(std::string_view name) const;
  int count() const { return static_cast<int>(m_names.size()); }
  // The name at a position ("" outside the table).
  std::string_view name(int bit) const;
  const std::vector<std::string>& names() const { return m_names; }

 private:
  std::vector<std::string> m_names;
};

// --- attribute flags (the words after "attrib:") ---
inline constexpr std::uint32_t kAttribGood = kCatalogGood;    // 0x01
inline constexpr std::uint32_t kAttribEvil = kCatalogEvil;    // 0x02
inline constexpr std::uint32_t kAttribAiData = 0x04;          // aidata
inline constexpr std::uint32_t kAttribFo = 0x08;              // fo
inline constexpr std::uint32_t kAttribMoveCb = 0x10;          // movecb
inline constexpr std::uint32_t kAttribPowerup = 0x20;         // powerup
inline constexpr std::uint32_t kAttribFlesh = 0x40;           // flesh
inline constexpr std::uint32_t kAttribNoAk = 0x80;            // NoAK
inline constexpr std::uint32_t kAttribHidden = 0x100;         // NoTool (with 0x2000)
inline constexpr std::uint32_t kAttribSnap = 0x200;           // snap
inline constexpr std::uint32_t kAttribPfoil = 0x400;          // pfoil
inline constexpr std::uint32_t kAttribTrain = 0x800;          // train
inline constexpr std::uint32_t kAttribSearchDestroy = 0x1000; // S&D
inline constexpr std::uint32_t kAttribNoCTool = 0x2000;       // NoCTool
// The second flag set holds only VehicleSpawn.
inline constexpr std::uint32_t kAttrib2VehicleSpawn = 0x04;

// Origin levels (attrib: BASE / MOD) and their bits in the subtype-present set.
inline constexpr int kOriginBase = 0;
inline constexpr int kOriginMod = 5;
inline constexpr std::uint32_t kPresentBase = 1u << 0;
inline constexpr std::uint32_t kPresentMod = 1u << 30;

// Text field sizes (a field of N bytes holds N - 1 characters).
inline constexpr std::size_t kCatalogNameSize = 64;

// One definition of items.def. Plain and trivially copyable: the catalog is one
// cleared block. Field names follow the keys of items.def.
struct CatalogRecord {
  char name[kCatalogNameSize]; // begin
  std::int32_t id;             // id - 100000: the type_id of mission items
  SubtypeSet subtypes;         // subtype, attrib: LFP, the sound keys
  std::uint32_t attrib;        // attribute flags (kAttrib...)
  std::int32_t origin_level;   // kOriginBase or kOriginMod
  std::int32_t type_class;     // type: the item class (kClass...)
  char graphic[16];            // the 3D model
  char husk[16];               // the destroyed model
  char huskfinal[16];          // the model after the husk
  char shadow[32];             // cut at its first "."
  char anim_def[32];
  std::int32_t model_cache[3]; // filled by the model loader
  char ai_function[32];
  char move_function[40];
  std::int16_t hp;                  // hp, first value
  std::int32_t hp2;                 // hp, second value
  std::int32_t scale;               // 16.16
  std::int32_t soundloop;           // 1 when the key is present
  char soundloops[4][32];           // soundloop_1..soundloop_4 (dawn, day, dusk, night)
  char shots[4][32];                // dawnshot, dayshot, duskshot, nightshot
  std::int32_t motion_a;            // acceleration x 1024, or phrase_set
  std::int32_t motion_b;            // turn_rate in 1024ths of a turn, or face_set
  std::int32_t axle_dist;           // 16.16
  char iai_name[32];                // sid, without extension
  char default_aip[32];             // without extension
  std::int32_t random_size;         // number of numbered variants
  std::int32_t max_attack_dist;     // 16 unless given
  std::int32_t max_engagement_dist; // 320 unless given
  std::int32_t min_engagement_dist; // 16 unless given
  std::int32_t fire_timer;          // 10 unless given
  std::uint32_t attrib2;            // second flag set (kAttrib2VehicleSpawn)

  bool hidden() const { return (attrib & kAttribHidden) != 0; }
};
static_assert(std::is_trivially_copyable_v<CatalogRecord>);

// The catalog's bounds.
inline constexpr int kMinCatalogCapacity = 1000;
inline constexpr int kCatalogSpareRecords = 50;
inline constexpr int kItemsDefIdOffset = 100000; // items.def ids are type_id + 100000

class ItemCatalog final : public ItemCatalogSource {
 public:
  static constexpr std::string_view kFileName = "items.def";

  ItemCatalog();
  ~ItemCatalog() override;
  ItemCatalog(const ItemCatalog&) = delete;
  ItemCatalog& operator=(const ItemCatalog&) = delete;

  // Loads the catalog from a game file (through the file manager, with the
  // game's key). A missing file gives an empty catalog of 1,000 cleared
  // records and still succeeds; false when the records cannot be allocated, and
  // the catalog is then empty without records.
  bool load(std::string_view fileName = kFileName);
  // The same over a file already in memory (as the file manager gives it).
  bool loadBytes(std::span<const std::uint8_t> file);
  // Releases the records; the registry goes back to its five names.
  void clear();

  // The number of definitions (the "end" lines) and of allocated records.
  int count() const { return m_count; }
  int capacity() const { return m_capacity; }
  // Record `index` (0 .. count - 1), or nullptr.
  const CatalogRecord* record(int index) const;
  std::span<const CatalogRecord> records() const;
  // The model loader keeps its three models of a record here.
  void setModelCache(int index, int which, std::int32_t value);

  // Index of the first record with this type_id; 0 for type 101 and when none
  // has it.
  int indexOfId(int typeId) const override;
  // The first record with this type_id; nullptr for type 101 and when none.
  const CatalogRecord* recordOfId(int typeId) const;
  // The id of the first record of this name (without regard to case) whose
  // graphic is not empty; 0 when none.
  int idOfName(std::string_view name) const override;
  // The record's name and iai name; nothing for 101 and unknown types.
  std::optional<Names> namesOfId(int typeId) const override;
  // Index of the first record of this name (without regard to case); 0 when none.
  int indexOfName(std::string_view name) const;

  // What a new item of this type inherits; nothing for 101 and unknown types.
  std::optional<CatalogItemDefaults> itemDefaults(int typeId) const override;
  // Its name, models, shadow and animation definition; nothing for 101 and unknown types.
  std::optional<CatalogItemNames> itemNames(int typeId) const override;

  const SubtypeRegistry& subtypes() const { return m_subtypes; }
  // Editor-wide marks of the origin levels seen (kPresentBase, kPresentMod).
  std::uint32_t subtypePresent() const { return m_present; }

 private:
  bool allocate(std::size_t capacity);
  void release();
  int firstIndexOfId(int typeId) const;

  CatalogRecord* m_records = nullptr; // from the memory pool
  int m_capacity = 0;
  int m_count = 0;
  // A reload keeps the block when it is large enough, and clears only the
  // records the last load may have written.
  int m_blockCapacity = 0;
  int m_touched = 0;
  SubtypeRegistry m_subtypes;
  std::uint32_t m_present = 0;
  std::unordered_map<std::int32_t, int> m_firstOfId; // type_id -> first index
};

// The catalog words of the "type" key and of the item classes, for listings:
// "vehicle", "person", ...; "" for a class without a word.
std::string_view typeClassWord(int typeClass);

} // namespace kav::mission
