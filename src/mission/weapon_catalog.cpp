#include "mission/weapon_catalog.h"

#include <algorithm>

#include "gamedata/def_reader.h"
#include "gamedata/def_values.h"
#include "gamedata/file_manager.h"
#include "gamedata/scramble.h"
#include "mission/fixed_text.h"
#include "text/text_util.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

using gamedata::definitionInt;
using gamedata::LineTokens;
using text::equalsIgnoringCase;

constexpr std::string_view kClassWords[] = {"accessory", "primary", "secondary", "grenade"};

struct FilterWord {
  std::string_view word;
  std::uint32_t bit;
};
constexpr FilterWord kFilterWords[] = {{"cqb", kCharFilterCqb},
                                       {"medic", kCharFilterMedic},
                                       {"sniper", kCharFilterSniper},
                                       {"gunner", kCharFilterGunner}};

// The reading state of weapon.def.
class Reader {
 public:
  Reader(std::array<WeaponRecord, kWeaponCatalogSlots>& slots, int& count,
         const text::TextTable* gameTable)
      : m_slots(slots), m_count(count), m_gameTable(gameTable) {}

  void line(const LineTokens& t) {
    const std::string_view key = t[0];
    if (!m_open) {
      if (equalsIgnoringCase(key, "weapon") && m_count < kWeaponCatalogSlots) {
        WeaponRecord& r = slot();
        r = WeaponRecord{};
        setText(r.name, t[1]);
        m_open = true;
        m_inAction = false;
        m_drop = false;
        m_hasText = false;
      }
      return;
    }
    if (m_inAction) {
      if (equalsIgnoringCase(key, "END")) m_inAction = false;
      return;
    }
    if (equalsIgnoringCase(key, "action")) {
      m_inAction = true;
      return;
    }
    if (equalsIgnoringCase(key, "END")) {
      close();
      return;
    }
    // A subclass takes nothing from its own lines but its name.
    if (m_countdown > 0) return;
    WeaponRecord& r = slot();
    if (equalsIgnoringCase(key, "charfilter")) {
      for (const FilterWord& f : kFilterWords)
        if (equalsIgnoringCase(t[1], f.word)) r.charfilter |= f.bit;
    } else if (equalsIgnoringCase(key, "loadout_menu_textid")) {
      r.display_text = weaponDisplayText(m_gameTable, t[1], r.nameView());
      m_hasText = true;
    } else if (equalsIgnoringCase(key, "loadout_selectable")) {
      r.loadout_selectable = definitionInt(t[1]);
    } else if (equalsIgnoringCase(key, "loadout_subclasses")) {
      // A negative count would keep the countdown from ever restarting.
      r.loadout_subclasses = std::max(0, definitionInt(t[1]));
    } else if (equalsIgnoringCase(key, "weapon_class")) {
      for (std::size_t i = 0; i < std::size(kClassWords); ++i)
        if (equalsIgnoringCase(t[1], kClassWords[i])) r.weapon_class = static_cast<int>(i);
    } else if (equalsIgnoringCase(key, "category")) {
      if (definitionInt(t[1]) == kDroppedWeaponCategory) m_drop = true;
    }
  }

  // The end of the file: a definition still open takes no slot.
  void finish() {
    if (m_open) slot() = WeaponRecord{};
    m_open = false;
  }

 private:
  WeaponRecord& slot() { return m_slots[static_cast<std::size_t>(m_count)]; }

  void close() {
    WeaponRecord& r = slot();
    m_open = false;
    if (m_drop) {
      r = WeaponRecord{};
      return;
    }
    // Lists never show an empty text, so a weapon without a text key is shown
    // by its name as if its key were missing.
    if (!m_hasText) r.display_text = weaponDisplayText(nullptr, {}, r.nameView());
    ++m_count;
    if (m_countdown == 0)
      m_countdown = r.loadout_subclasses;
    else
      --m_countdown;
  }

  std::array<WeaponRecord, kWeaponCatalogSlots>& m_slots;
  int& m_count;
  const text::TextTable* m_gameTable;
  bool m_open = false;
  bool m_inAction = false;
  bool m_drop = false;
  bool m_hasText = false;
  int m_countdown = 0;
};

} // namespace

std::string_view WeaponRecord::nameView() const {
  return textOf(name);
}

void WeaponCatalog::clear() {
  for (WeaponRecord& r : m_slots) r = WeaponRecord{};
  setText(m_slots[0].name, "None");
  m_count = 1;
  m_selectable = 0;
}

bool WeaponCatalog::load(const text::TextTable* gameTable, std::string_view fileName) {
  const auto file = gamedata::loadFile(fileName);
  if (!file) {
    clear();
    return false;
  }
  loadBytes(*file, gameTable);
  return true;
}

void WeaponCatalog::loadBytes(std::span<const std::uint8_t> file,
                              const text::TextTable* gameTable) {
  clear();
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  Reader reader(m_slots, m_count, gameTable);
  gamedata::readDefinitionBytes(
      bytes,
      [&](const LineTokens& t, int) {
        if (t.empty())
          reader.finish();
        else
          reader.line(t);
        return 0;
      },
      gamedata::kGameDefinitionKey);
  // Counted over the kept weapons, so a dropped or unfinished definition and a
  // repeated key cannot leave the count out of step with the slots.
  for (int i = 1; i < m_count; ++i)
    if (m_slots[static_cast<std::size_t>(i)].loadout_selectable != 0) ++m_selectable;
}

const WeaponRecord* WeaponCatalog::record(int index) const {
  return index >= 0 && index < m_count ? &m_slots[static_cast<std::size_t>(index)] : nullptr;
}

int WeaponCatalog::indexOfName(std::string_view name) const {
  for (int i = 0; i < m_count; ++i)
    if (equalsIgnoringCase(m_slots[static_cast<std::size_t>(i)].nameView(), name)) return i;
  return -1;
}

int WeaponCatalog::subclassCount(int index) const {
  const WeaponRecord* r = record(index);
  if (!r) return 0;
  return std::min(r->loadout_subclasses, m_count - 1 - index);
}

WeaponCatalog::WeaponList WeaponCatalog::fillWeaponList(int weaponClass,
                                                        std::string_view currentName) const {
  WeaponList list;
  for (int i = 0; i < m_count; ++i) {
    const WeaponRecord& r = m_slots[static_cast<std::size_t>(i)];
    if (r.loadout_selectable == 0 || r.weapon_class != weaponClass) continue;
    if (list.selected < 0 && equalsIgnoringCase(r.nameView(), currentName))
      list.selected = static_cast<int>(list.entries.size());
    list.entries.push_back({r.display_text, i});
  }
  if (list.selected < 0 && !list.entries.empty()) list.selected = 0;
  return list;
}

std::string weaponDisplayText(const text::TextTable* gameTable, std::string_view key,
                              std::string_view name) {
  if (!key.empty()) {
    if (const char* t = text::findEntry(gameTable, "WepDes", key)) return t;
    if (const char* t = text::findEntry(text::editorTable(), "Weapons", key)) return t;
  }
  // Without a text of its own (subclasses rarely have one) a weapon shows its
  // name without the "WPN_" prefix rather than a failure text, so that every
  // entry of a loadout list can be told apart. A name of four characters or
  // fewer would show as nothing; it stands whole.
  return std::string(name.size() > 4 ? name.substr(4) : name);
}

std::string_view weaponClassWord(int weaponClass) {
  return weaponClass >= 0 && weaponClass < static_cast<int>(std::size(kClassWords))
             ? kClassWords[static_cast<std::size_t>(weaponClass)]
             : std::string_view();
}

} // namespace kav::mission
