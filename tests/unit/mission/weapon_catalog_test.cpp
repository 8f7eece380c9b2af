// The weapon catalog: the grammar of weapon.def (nested action blocks,
// subclasses, dropped categories), the 128-slot limit, display texts from the
// two text tables, the lookups and the weapon lists of the dialogs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamedata/def_reader.h"
#include "gamedata/file_manager.h"
#include "gamedata/pff_writer.h"
#include "gamedata/scramble.h"
#include "mission/weapon_catalog.h"
#include "support/sandbox.h"
#include "text/table_source.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

// Ends every line with CR LF, as in the definition files the catalog reads.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Builds a text table by parsing source text, writing it to bytes and parsing those bytes back;
// each failing step reports its reason.
std::unique_ptr<text::TextTable> table(std::string_view source) {
  std::string why;
  auto parsed = text::parseTableSource(source, &why);
  EXPECT_TRUE(parsed) << why;
  auto bytes = text::writeTable(*parsed, &why);
  EXPECT_TRUE(bytes) << why;
  return text::TextTable::parse(*bytes);
}

// Hands the text straight to loadBytes, so these tests touch no files or archives.
void loadText(WeaponCatalog& catalog, const std::string& text,
              const text::TextTable* gameTable = nullptr) {
  catalog.loadBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                    gameTable);
}

// Names in slot order, slot 0 ("None") included.
std::vector<std::string> names(const WeaponCatalog& catalog) {
  std::vector<std::string> out;
  for (int i = 0; i < catalog.count(); ++i) out.emplace_back(catalog.record(i)->nameView());
  return out;
}

TEST(WeaponCatalog, SubclassesKeepTheirNamesButNotTheirKeys) {
  WeaponCatalog catalog;
  loadText(catalog, crlf({
                        "weapon WPN_M4AUTO",
                        "  weapon_class primary",
                        "  loadout_selectable 1",
                        "  loadout_subclasses 2",
                        "END",
                        "weapon WPN_M4_M203", // subclass 1: its keys are ignored...
                        "  weapon_class secondary",
                        "  loadout_selectable 1",
                        "  loadout_subclasses 5",
                        "  category 11", // ...the drop mark too
                        "  action fire",
                        "  END",
                        "END",
                        "weapon WPN_M4_SCOPE", // subclass 2
                        "  charfilter sniper",
                        "END",
                        "weapon WPN_colt45", // an ordinary weapon again
                        "  weapon_class secondary",
                        "  loadout_selectable 1",
                        "END",
                    }));
  // A weapon with loadout_subclasses 2 claims the next two definitions as its subclasses. They
  // keep their own slots and names.
  EXPECT_EQ(names(catalog), (std::vector<std::string>{"None", "WPN_M4AUTO", "WPN_M4_M203",
                                                      "WPN_M4_SCOPE", "WPN_colt45"}));
  // WPN_M4AUTO and WPN_colt45 are counted; the subclass's loadout_selectable 1 is not.
  EXPECT_EQ(catalog.selectableCount(), 2);
  const WeaponRecord& sub = *catalog.record(2);
  // Whatever a subclass states, it becomes an accessory with no selectable flag, no subclasses and
  // no character filter.
  EXPECT_EQ(sub.weapon_class, kWeaponAccessory);
  EXPECT_EQ(sub.loadout_selectable, 0);
  EXPECT_EQ(sub.loadout_subclasses, 0);
  EXPECT_EQ(catalog.record(3)->charfilter, 0u);
  EXPECT_EQ(catalog.record(4)->weapon_class, kWeaponSecondary);
  // Counts are asked by slot: slot 1 owns two subclasses, slot 4 none.
  EXPECT_EQ(catalog.subclassCount(1), 2);
  EXPECT_EQ(catalog.subclassCount(4), 0);
}

TEST(WeaponCatalog, DroppedCategoryAndOddCountsLeaveTheCountsInStep) {
  WeaponCatalog catalog;
  loadText(catalog, crlf({
                        "weapon WPN_A",
                        "loadout_selectable 1",
                        "END",
                        "weapon WPN_MOUNTED", // category 11: dropped, slot reused
                        "loadout_selectable 1",
                        "category 11",
                        "END",
                        "weapon WPN_B",
                        "loadout_selectable 1",
                        "loadout_selectable 2",  // counted once
                        "loadout_subclasses -3", // read as none
                        "END",
                        "weapon WPN_C",
                        "weapon_class grenade",
                        "END",
                        "weapon WPN_TAIL", // never ended: takes no slot
                        "loadout_selectable 1",
                    }));
  // WPN_B takes slot 2, the slot the dropped WPN_MOUNTED had held.
  EXPECT_EQ(names(catalog), (std::vector<std::string>{"None", "WPN_A", "WPN_B", "WPN_C"}));
  EXPECT_EQ(catalog.count(), 4);
  // WPN_A and WPN_B: a weapon is counted once however many times it says loadout_selectable.
  EXPECT_EQ(catalog.selectableCount(), 2);
  EXPECT_EQ(catalog.record(2)->loadout_subclasses, 0);
  EXPECT_EQ(catalog.record(3)->weapon_class, kWeaponGrenade); // not a subclass of WPN_B
  EXPECT_EQ(catalog.indexOfName("WPN_MOUNTED"), -1);
  EXPECT_EQ(catalog.indexOfName("WPN_TAIL"), -1);
  // A subclass count past the catalog's end is held within it.
  loadText(catalog, crlf({"weapon W", "loadout_subclasses 9", "END", "weapon X", "END"}));
  EXPECT_EQ(catalog.subclassCount(1), 1);
}

TEST(WeaponCatalog, GrammarKeywordsAndActionBlocks) {
  WeaponCatalog catalog;
  // Keywords match in any letter case. A key before any weapon line and a stray END change
  // nothing.
  loadText(catalog, crlf({
                        "loadout_selectable 1", // outside a definition: ignored
                        "END",
                        "Weapon WPN_X",
                        "  ACTION fire",
                        "    weapon_class grenade", // inside an action: ignored
                        "    action nested",        // the first END closes the action
                        "  end",
                        "  Weapon_Class Secondary",
                        "  CharFilter MEDIC",
                        "  charfilter gunner",
                        "  charfilter pilot",
                        "  LOADOUT_SELECTABLE 3",
                        "End",
                    }));
  // Slot 0 plus WPN_X; the nested action did not end the weapon early.
  ASSERT_EQ(catalog.count(), 2);
  const WeaponRecord& x = *catalog.record(1);
  EXPECT_EQ(x.weapon_class, kWeaponSecondary);
  // MEDIC and gunner each add a bit; pilot adds none here.
  EXPECT_EQ(x.charfilter, kCharFilterMedic | kCharFilterGunner);
  // The stated number is stored as it is, yet counts as one selectable weapon below.
  EXPECT_EQ(x.loadout_selectable, 3);
  EXPECT_EQ(catalog.selectableCount(), 1);
}

TEST(WeaponCatalog, HoldsAt128SlotsAndIgnoresTheSurplus) {
  std::vector<std::string> lines;
  // Each weapon ends its action block and then itself, so all 130 definitions are complete; only
  // the slot limit stops them.
  for (int i = 1; i <= 130; ++i) {
    lines.push_back("weapon WPN_" + std::to_string(i));
    lines.push_back("loadout_selectable 1");
    lines.push_back("action a");
    lines.push_back("END");
    lines.push_back("END");
  }
  WeaponCatalog catalog;
  loadText(catalog, crlf(lines));
  // Slot 0 holds "None", so 127 weapons fit and WPN_128 onwards are dropped.
  EXPECT_EQ(catalog.count(), kWeaponCatalogSlots);
  EXPECT_EQ(catalog.selectableCount(), 127);
  EXPECT_EQ(catalog.record(127)->nameView(), "WPN_127");
  EXPECT_EQ(catalog.indexOfName("WPN_128"), -1);
}

TEST(WeaponCatalog, DisplayTextsAndLookups) {
  // The same key sits in both tables so the test can show which one wins.
  auto game = table("[WepDes]\nWPN_AT4 = \"AT4 from the game\"\n");
  auto editor = table("[Weapons]\nWPN_AT4 = \"AT4 from the editor\"\nWPN_KNIFE = \"Knife\"\n");
  const text::TextTable* previous = text::editorTable();
  // The editor table is swapped in only for the load and put back at 260. The checks after that
  // still see "Knife", so texts are settled while loading.
  text::setEditorTable(editor.get());
  WeaponCatalog catalog;
  loadText(catalog,
           crlf({"weapon WPN_AT4", "loadout_menu_textid wpn_at4", "END",     // game table
                 "weapon WPN_KNIFE", "loadout_menu_textid WPN_KNIFE", "END", // editor table
                 "weapon WPN_MP7", "loadout_menu_textid WPN_NO_TEXT", "END", // neither
                 "weapon WPN_NOKEY", "END",                                  // no key at all
                 "weapon GUN", "loadout_menu_textid NONE_EITHER", "END"}),   // short name
           game.get());
  text::setEditorTable(previous);

  // The game table's [WepDes] entry answers even though the text id is written in lower case.
  EXPECT_EQ(catalog.record(1)->display_text, "AT4 from the game");
  EXPECT_EQ(catalog.record(2)->display_text, "Knife");
  // With no text found, the name minus its "WPN_" prefix is shown; a name without that prefix is
  // shown whole.
  EXPECT_EQ(catalog.record(3)->display_text, "MP7");
  EXPECT_EQ(catalog.record(4)->display_text, "NOKEY");
  EXPECT_EQ(catalog.record(5)->display_text, "GUN");
  // Without the game table the editor's text answers.
  loadText(catalog, crlf({"weapon WPN_AT4", "loadout_menu_textid WPN_AT4", "END"}));
  EXPECT_EQ(catalog.record(1)->display_text, "AT4");

  // Name lookup ignores letter case and needs the whole name; "NONE" finds slot 0.
  EXPECT_EQ(catalog.indexOfName("wpn_at4"), 1);
  EXPECT_EQ(catalog.indexOfName("NONE"), 0);
  EXPECT_EQ(catalog.indexOfName("WPN_AT"), -1);
  EXPECT_EQ(catalog.record(0)->display_text, "");
  // After the one-weapon reload, slot 2 lies past the end and gives null.
  EXPECT_EQ(catalog.record(2), nullptr);
}

TEST(WeaponCatalog, WeaponListsOfOneClass) {
  WeaponCatalog catalog;
  loadText(catalog,
           crlf({"weapon WPN_M4", "weapon_class primary", "loadout_selectable 1", "END",
                 "weapon WPN_PISTOL", "weapon_class secondary", "loadout_selectable 1", "END",
                 "weapon WPN_HIDDEN", "weapon_class primary", "END", "weapon WPN_M16",
                 "weapon_class primary", "loadout_selectable 1", "END"}));
  auto primary = catalog.fillWeaponList(kWeaponPrimary, "wpn_m16");
  // Only selectable weapons of the asked class are listed, so WPN_HIDDEN and the pistol are left
  // out.
  ASSERT_EQ(primary.entries.size(), 2u);
  EXPECT_EQ(primary.entries[0].text, "M4");
  EXPECT_EQ(primary.entries[0].slot, 1);
  // Each entry keeps its catalog slot; WPN_M16 is in slot 4.
  EXPECT_EQ(primary.entries[1].slot, 4);
  // The selection is the list position of the named weapon, found regardless of case.
  EXPECT_EQ(primary.selected, 1);
  // A weapon missing from the list selects the first entry; an empty list selects -1.
  EXPECT_EQ(catalog.fillWeaponList(kWeaponPrimary, "WPN_HIDDEN").selected, 0);
  auto grenades = catalog.fillWeaponList(kWeaponGrenade, "");
  EXPECT_TRUE(grenades.entries.empty());
  EXPECT_EQ(grenades.selected, -1);
}

TEST(WeaponCatalog, LoadsTheScrambledFileAndSurvivesItsAbsence) {
  test::Sandbox box;
  box.enter();
  // With no archive mounted, weapon.def cannot be found, and the failed load leaves only slot 0.
  gamedata::unmountAll();
  WeaponCatalog catalog;
  EXPECT_FALSE(catalog.load(nullptr));
  EXPECT_EQ(names(catalog), std::vector<std::string>{"None"});
  EXPECT_EQ(catalog.selectableCount(), 0);

  const std::string text = crlf({"weapon WPN_AT4", "loadout_selectable 1", "END"});
  std::vector<gamedata::PffInput> entries{
      {"weapon.def", gamedata::scrambleDefinitionFile(text, gamedata::kGameDefinitionKey), false}};
  // The archive holds weapon.def scrambled with the game's key, as the game ships it.
  ASSERT_TRUE(gamedata::writePff((box / "resource.pff").string(), entries));
  ASSERT_TRUE(gamedata::mountStartupArchives(""));
  EXPECT_TRUE(catalog.load(nullptr));
  // The archive is unmounted before the checks, so the catalog keeps what it read.
  gamedata::unmountAll();
  EXPECT_EQ(names(catalog), (std::vector<std::string>{"None", "WPN_AT4"}));
  EXPECT_EQ(catalog.selectableCount(), 1);
}

} // namespace
} // namespace kav::mission
