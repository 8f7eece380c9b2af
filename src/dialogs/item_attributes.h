#pragma once
// The Item Attributes dialog: the stored fields of the selected items. It shows
// the values of the focus item (the last selected) and on OK writes every value
// the designer changed into all selected items, leaving the others alone even
// where the items differ. Which controls are usable depends on each selected
// item's class and, for markers, its type.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mission/document.h"
#include "mission/edit_ops.h"
#include "mission/event_vocabulary.h"
#include "platform/platform.h"

namespace kav::mission {
class ItemCatalog;
struct CatalogRecord;
}

namespace kav::dialogs {

// Every control whose use depends on the selection.
enum class AttrControl : int {
  Layer, LfpGroup, NextSsn, SpinColour, TypeButton,
  X, Y, Z, AbsoluteHeight, HeightLock,
  Heading, Pitch, Roll,
  LessThan, MoreThan, Multiplayer,
  AiTextFile, Group, Team, AlertState, Accuracy1, Accuracy2, AdvanceTimer, MoveTimer,
  MaxAttackDistance, MaxDistance, MinDistance, MissionCritical, NameIndex, Budget,
  List, Number, Distance, WaypointName, AdvanceTrigger, NavigationWaypoint,
  // The AI attribute boxes, in the order of kAttributeBits.
  Blind, Guard, Berserk, FlyingOrganic, Coward, Hovering, AdvancedAmmo, Indestructable,
  Reflective, NoShadow,
  // Fields of particular kinds (hidden unless the kind shows them).
  Effect, ShineBox, Length, AreaEffects,
  Count
};
inline constexpr int kAttrControlCount = static_cast<int>(AttrControl::Count);

// The bmsi_attributes bits of the AI attribute boxes, in AttrControl order.
inline constexpr std::array<int, 10> kAttributeBits = {0, 1, 11, 14, 16, 17, 18, 21, 23, 24};
inline constexpr int kRemoveLessBit = 4, kRemoveMoreBit = 5, kRemoveMultiplayerBit = 6,
                     kNavigationBit = 22;

// The area-trigger effect slots, in the order the dialog shows them: health,
// mana, music (first), music (second), reverb, mission link.
enum AreaEffectSlot { kHealthRate, kManaRate, kMusic1, kMusic2, kReverb, kMissionLink };
inline constexpr int kAreaEffectSlots = 6;
// Their extra_valmode bits.
inline constexpr std::array<int, kAreaEffectSlots> kAreaEffectBits = {1, 2, 5, 6, 4, 3};

// A position component as the dialog shows it: whole metres and 1/65536 m.
struct Metres {
  std::int32_t metres = 0;   // -32768..32767
  std::int32_t fraction = 0; // 0..65535
  bool operator==(const Metres&) const = default;
};
Metres splitFixed(std::int32_t value);
// Metres shifted left by 16 or-ed with the low 16 bits of the fraction
// (metres limited to the 16 bits they have).
std::int32_t joinFixed(const Metres& m);

// Real numbers of the AI variables: truncated toward zero, limited to 32 bits.
std::int32_t truncateReal(double value);
// The spawns/waypoint pause: truncated, then the remainder of division by 256
// with the sign kept.
std::int32_t pauseValue(double value);

// The values of every control.
struct AttributeFields {
  int layer = 0;     // 0..31; -1 none chosen (a stored value the list lacks)
  std::int64_t lfpGroup = 0;
  std::int64_t nextSsn = 0;
  int spinColour = 0; // entry index of spinColourEntries()
  Metres x, y, z;
  bool absoluteHeight = false;
  bool heightLock = false;
  std::int32_t heading = 0, pitch = 0, roll = 0;
  bool lessThan = false, moreThan = false, multiplayer = false;
  std::int32_t lessCount = 0, moreCount = 0;
  int aiTextFile = 0; // entry index
  int group = 0;      // 0..63
  int team = 0;       // 0..4
  int alertState = 0; // 0..2
  double accuracy1 = 0, accuracy2 = 0, advanceTimer = 0, moveTimer = 0;
  std::int32_t maxAttackDistance = 0, maxDistance = 0, minDistance = 0;
  bool missionCritical = false;
  std::int32_t nameIndex = 0;
  std::int32_t budget = 0; // -128..127
  int list = 0;            // entry index of listEntries()
  std::int32_t number = 0;
  std::int32_t distance = 0;
  int waypointName = 0;    // entry index
  int advanceTrigger = 0;  // entry index
  bool navigationWaypoint = false;
  std::array<bool, kAttributeBits.size()> attributes{};
  int effect = 0;          // entry index
  Metres shineHeight, shineElevation, length;
  std::array<bool, kAreaEffectSlots> effectOn{};
  std::array<std::int64_t, 5> effectValue{}; // health, mana, music 1, music 2, reverb
  std::string missionLink;                   // at most 8 characters
};

// What the dialog needs of the editor around it.
struct AttributeServices {
  const mission::ItemCatalog* catalog = nullptr;
  // The ground height (16.16) at x, y; none: 0.
  std::function<std::int32_t(std::int32_t x, std::int32_t y)> groundHeight;
  // The editor-wide absolute-height mode, and how the dialog changes it (the
  // map is redrawn there).
  bool absoluteMode = false;
  std::function<void(bool)> setAbsoluteMode;
  // The Insert Item dialog: the chosen catalog index, given the class filter
  // and the catalog index to show first.
  std::function<std::optional<int>(int typeClass, int catalogIndex)> chooseType;
  // The recorded set-placement operation over the selection (one undo step).
  std::function<void(const mission::Placement&, int mask, bool absolute)> place;
  // The AI text files the data search finds, without extension.
  std::vector<std::string> aiTextFiles;
  // The particle effect names, without the leading "NULL".
  std::vector<std::string> effectNames;
  // The texts of the player waypoint names (STRWPNAME000, ...).
  std::vector<std::string> waypointNames;
  // Whether a selected item's model reaches below height 0 (the geometry
  // check after OK); unset checks nothing.
  std::function<bool(const mission::Item&)> belowZero;
};

class ItemAttributesDialog final : public platform::DialogModel {
 public:
  static constexpr std::string_view kResource = "ITEMATTRIB";

  // Opens on `selection` of `document` (focus last). The selection must not be
  // empty.
  ItemAttributesDialog(mission::MissionDocument& document, std::vector<int> selection,
                       AttributeServices services);
  std::string_view resourceName() const override { return kResource; }

  std::string title() const;
  const mission::Item& focus() const;
  // --- the header texts ---
  std::string typeText() const;    // the class name, or ""
  std::string ssnText() const;     // "SSN: n"
  std::string graphicText() const; // "Graphic Name: ..."
  std::string typeButtonText() const;

  // --- the lists ---
  const std::vector<mission::ListEntry>& layerEntries() const { return m_layers; }
  const std::vector<mission::ListEntry>& groupEntries() const { return m_groups; }
  const std::vector<mission::ListEntry>& teamEntries() const { return m_teams; }
  const std::vector<mission::ListEntry>& alertEntries() const { return m_alerts; }
  const std::vector<mission::ListEntry>& spinColourEntries() const { return m_spinColours; }
  const std::vector<mission::ListEntry>& listEntries() const { return m_list; }
  const std::vector<mission::ListEntry>& waypointNameEntries() const { return m_wpNames; }
  const std::vector<mission::ListEntry>& advanceTriggerEntries() const { return m_advance; }
  const std::vector<mission::ListEntry>& effectEntries() const { return m_effects; }
  // AI text file entries: the text shown and the value stored.
  struct FileEntry {
    std::string text;
    std::string value;
  };
  const std::vector<FileEntry>& aiTextFileEntries() const { return m_aiFiles; }
  // The label of the list of the Waypoints group for the focus item's kind.
  enum class ListKind { WaypointLists, AreaTriggers, TeleportTargets };
  ListKind listKind() const { return m_listKind; }

  // --- the controls ---
  AttributeFields& fields() { return m_fields; }
  const AttributeFields& fields() const { return m_fields; }
  bool usable(AttrControl c) const { return m_usable[static_cast<std::size_t>(c)]; }
  bool shown(AttrControl c) const { return m_shown[static_cast<std::size_t>(c)]; }
  // The AI attribute boxes are hidden for area triggers, teleport targets,
  // shine boxes and rulers or map tiles.
  bool attributesShown() const { return m_attributesShown; }

  // The item-type button: opens the Insert Item dialog; a chosen entry becomes
  // the pending type (header, usable controls, AI text file follow it).
  bool chooseType();
  int pendingType() const { return m_pendingType; }
  // Absolute-height box: the mode changes editor-wide, and the shown Z and
  // shine-box elevation follow it.
  void setAbsoluteHeight(bool on);

  // OK: writes the changes; returns 1 (OK). Messages (a waypoint number above
  // 31, the geometry warning) go through the platform.
  int ok();
  int cancel() { return platform::kDialogCancel; }

 private:
  void fillLists();
  void showFocus();
  void applyRules();
  void allowFor(const mission::Item& item, std::array<bool, kAttrControlCount>& allow);
  std::int32_t focusGround() const;
  const mission::CatalogRecord* recordOfType(int typeId) const;
  void selectAiFileFor(const mission::CatalogRecord& record);

  mission::MissionDocument& m_document;
  std::vector<int> m_selection;
  AttributeServices m_services;
  int m_focus = 0;
  int m_pendingType = 0;
  ListKind m_listKind = ListKind::WaypointLists;
  AttributeFields m_fields;
  std::array<bool, kAttrControlCount> m_usable{};
  std::array<bool, kAttrControlCount> m_shown{};
  bool m_attributesShown = true;
  std::vector<mission::ListEntry> m_layers, m_groups, m_teams, m_alerts, m_spinColours, m_list,
      m_wpNames, m_advance, m_effects;
  std::vector<FileEntry> m_aiFiles;
};

} // namespace kav::dialogs
