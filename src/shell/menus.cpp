/*
 * Holds the menus, context menus and main controls as constant tables and derives from them what
 * the window offers. The offered main menu is built once, on the first call to mainMenuOffered: it
 * copies every popup but the last, drops the Wrap Objects entry and then places each auxiliary
 * tool entry through insertToolEntry in table order. mainControls computes control rectangles from
 * the layout unit with the inclusive at() helper. controlForCommand searches one default-unit copy
 * of that list to map a command to the check box or radio button that shows its state.
 */
#include "shell/menus.h"

#include <algorithm>

#include "shell/command_ids.h"

namespace kav::shell {
namespace {

// Command 0 marks a separator, which is also why insertToolEntry never treats 0 as an anchor.
constexpr MenuEntry kSeparator{0, {}};

// Keep six entries before the separators: recent mission j goes in at 7 + j, between the two
// separators, and AI Link, placed before Exit, lands after the second separator so it shifts no
// recent entry.
constexpr MenuEntry kFileMenu[] = {
    {cmd::Clear, "&Clear"},
    {cmd::Open, "&Open"},
    {cmd::SaveAs, "Save &As\tCtrl+A"},
    {cmd::ExportBinary, "&Export Binary Mission"},
    {cmd::SaveAndExport, "&Save and Export\tCtrl+S"},
    {cmd::SaveAndExportStats, "Save and Export w/Stats"},
    kSeparator, // recent missions go in here, at 7 + j
    kSeparator,
    {cmd::Exit, "E&xit"},
};

// Teleport Targets anchors the inserted Wav File Lists entry, which goes right after it.
constexpr MenuEntry kEditMenu[] = {
    {cmd::Redo, "&Redo \tCtrl+Y"},
    {cmd::Undo, "&Undo \tCtrl+Z"},
    kSeparator,
    {cmd::Cut, "Cut\tCtrl+X"},
    {cmd::Copy, "Copy\tCtrl+C"},
    {cmd::Paste, "Paste\tCtrl+V"},
    {cmd::PasteRandomFacing, "Paste (Random Facing)\tCtrl+Shift+V"},
    {cmd::Delete, "Delete\tDel"},
    kSeparator,
    {cmd::InsertMode, "Insert Mode\tInsert"},
    kSeparator,
    {cmd::AreaTriggers, "&Area Triggers\tCtrl+T"},
    {cmd::Briefing, "&Briefing"},
    {cmd::Events, "&Events\tCtrl+E"},
    {cmd::GeneralInformation, "General &Information\tCtrl+I"},
    {cmd::GlobalReplace, "&Global Replace"},
    {cmd::Groups, "&Groups\tCtrl+G"},
    {cmd::LayerNames, "&Layer Names\tCtrl+L"},
    {cmd::PlayerWaypointNames, "Player Waypoint &Names"},
    {cmd::TeleportTargets, "Tele&port Targets\tCtrl+P"},
    {cmd::Waypoints, "&Waypoints\tCtrl+W"},
    {cmd::WeaponLoadouts, "Weapon &Loadouts"},
};

constexpr MenuEntry kViewMenu[] = {
    {cmd::ViewByLayer, "View by &Layer"}, {cmd::ViewByType, "View by &Type"},
    {cmd::ViewBySide, "View by &Side"},   kSeparator,
    {cmd::ShowSounds, "Show Sounds"},     kSeparator,
    {cmd::SearchItems, "Search &Items"},
};

// Wrap Objects is left out of the offered menu, and Check WAC Script is inserted right after open
// Mission WAC.
constexpr MenuEntry kToolsMenu[] = {
    {cmd::TileTool, "Tile Tool!"},
    kSeparator,
    {cmd::OpenMissionScr, "open Mission SCR!"},
    {cmd::OpenMissionWac, "open Mission WAC!"},
    {cmd::RunVoxmk, "run &VOXMK!"},
    {cmd::RunStrforge, "run Strforge!"},
    kSeparator,
    {cmd::IntegrityCheck, "Integrity Check..."},
    {cmd::CleanupSsns, "&Cleanup SSNs"},
    {cmd::FlipMpSides, "&Flip MP Sides"},
    {cmd::WrapObjects, "Wrap Objects"},
};

constexpr MenuEntry kPageMenu[] = {
    {cmd::Page1, "Page 1"},
    {cmd::Page2, "Page 2"},
};

constexpr MenuEntry kInfoMenu[] = {
    {cmd::About, "&About..."},
};

constexpr MenuEntry kCharacterMapMenu[] = {
    {cmd::CharacterMapSave, "&Save"},
};

// The auxiliary tools' own entries.
constexpr ToolMenuEntry kToolMenuEntries[] = {
    {{cmd::CheckWacScript, "Check &WAC Script..."}, cmd::OpenMissionWac, cmd::Exit},
    // The AI Link, just before "E&xit".
    {{cmd::AiLinkToggle, "AI &Link"}, 0, cmd::Exit},
    // The wav list editor beside the other list editors.
    {{cmd::WavLists, "Wa&v File Lists"}, cmd::TeleportTargets, 0},
};

// mainMenuOffered offers every popup but the last, so Character Map has to stay at the end of this
// table.
constexpr MenuPopup kMainMenu[] = {
    {"&File", kFileMenu},
    {"&Edit", kEditMenu},
    {"&View", kViewMenu},
    {"Tools", kToolsMenu},
    {"&Page", kPageMenu},
    {"&Info", kInfoMenu},
    {"Character Map", kCharacterMapMenu},
};

constexpr MenuEntry kMapContext[] = {
    {cmd::InsertMode, "Insert Mode\tInsert"},
    {cmd::DepthPixelMode, "Depth Pixel Mode TEXT"},
    kSeparator,
    {cmd::TileTool, "Toolbar TEXT"},
    kSeparator,
    {cmd::Paste, "Paste"},
    kSeparator,
    {cmd::UnhideAll, "Unhide All"},
    kSeparator,
    {cmd::ViewByLayer, "View by Layer"},
    {cmd::ViewByType, "View by Type"},
    {cmd::ViewBySide, "View by Side"},
    kSeparator,
    {cmd::Exit, "Exit Program"},
};

constexpr MenuEntry kItemContext[] = {
    {cmd::EditItemAttributes, "Edit Item Attributes...\tEnter"},
    kSeparator,
    {cmd::Move, "Move"},
    {cmd::NumericMove, "Numeric Move..."},
    {cmd::GroupRotate, "Group Rotate..."},
    kSeparator,
    {cmd::HideSelected, "Hide Selected\tS"},
    {cmd::HideUnselected, "Hide Unselected\tShift+S"},
    {cmd::UnhideAll, "Unhide All\tA"},
    kSeparator,
    {cmd::SelectThisType, "Select This Type\tT"},
    {cmd::SelectThisGroup, "Select This Group\tG"},
    {cmd::SelectThisWaypointList, "Select This Waypoint List\tW"},
    {cmd::DeselectThisType, "Deselect This Type\tShift+T"},
    {cmd::DeselectThisGroup, "Deselect This Group\tShift+G"},
    {cmd::DeselectThisWaypointList, "Deselect This Waypoint List\tShift+W"},
    kSeparator,
    {cmd::SnapToGridSel, "Snap to Grid\tCtrl+Shift+G"},
    {cmd::SnapToTerrain, "Snap to Terrain\tCtrl+Shift+T"},
    {cmd::SnapToWater, "Snap to Water\tCtrl+Shift+W"},
    kSeparator,
    {cmd::Delete, "Delete Selected\tDelete"},
};

// The "SHOW" box, from the top: text key, control id, command.
struct ShowRow {
  std::string_view key;
  int id;
  int command;
};
// Eighteen rows, top to bottom, one line each: the SHOW box's height of H/2 + 18H in mainControls
// is sized for exactly these, so a new row needs a taller box.
constexpr ShowRow kShowRows[] = {
    {"TILE_SHOW", 1049, cmd::ToggleTiles},
    {"FOLIAGE", 1048, cmd::ToggleFoliage},
    {"VEHICLES", 1017, cmd::ToggleVehicles},
    {"PEOPLE", 1018, cmd::TogglePeople},
    {"BUILDINGS", 1019, cmd::ToggleBuildings},
    {"OBJECTS", 1020, cmd::ToggleObjects},
    {"DECORATIONS", 1021, cmd::ToggleDecorations},
    {"MARKERS", 1022, cmd::ToggleMarkers},
    {"WP_DIST", 1050, cmd::ToggleWpDist},
    {"FOV_CONES", 1041, cmd::ToggleFovCones},
    {"AREA_TRIGGERS", 1042, cmd::ToggleAreaTriggers},
    {"WATER", 1044, cmd::ToggleWater},
    {"TEAM_BLUE", 1023, cmd::ToggleTeamBlue},
    {"TEAM_RED", 1024, cmd::ToggleTeamRed},
    {"TEAM_GREEN", 1025, cmd::ToggleTeamGreen},
    {"COLLISION_MODELS", 1026, 1026}, // the control toggles the display itself
    {"ABSOLUTE_MODE", 1028, cmd::ToggleAbsoluteMode},
    {"VEH_SPAWN_CIRCLE", 1051, cmd::ToggleVehSpawnCircle},
};

// Turns a position and size into inclusive corners: at(8, 8, 32, 28) is {8, 8, 39, 35}.
Rect at(int x, int y, int w, int h) {
  return {x, y, x + w - 1, y + h - 1};
}

} // namespace

// The static table itself, with Wrap Objects and the last popup still in it.
std::span<const MenuPopup> mainMenuResource() {
  return kMainMenu;
}

std::vector<MenuPopup> mainMenuOffered() {
  // Each popup's entries as offered: the resource's, without command 40005,
  // with the auxiliary tools' own entries inserted.
  static const std::vector<std::vector<MenuEntry>> entries = [] {
    std::vector<std::vector<MenuEntry>> popups;
    // Stops one short of the end, which drops the Character Map popup.
    for (auto p = std::begin(kMainMenu); p != std::end(kMainMenu) - 1; ++p) {
      std::vector<MenuEntry> v;
      for (const MenuEntry& e : p->entries)
        if (e.command != cmd::WrapObjects) v.push_back(e);
      popups.push_back(std::move(v));
    }
    // Tool entries are inserted in table order into lists that already hold the earlier
    // insertions, so a later entry could anchor on an earlier one.
    for (const ToolMenuEntry& t : kToolMenuEntries) insertToolEntry(popups, t);
    return popups;
  }();
  // Titles come from the table; each popup's entries are then pointed at the static lists, so the
  // spans stay valid after this call returns.
  std::vector<MenuPopup> menu(std::begin(kMainMenu), std::end(kMainMenu) - 1);
  for (std::size_t i = 0; i < menu.size(); ++i) menu[i].entries = entries[i];
  return menu;
}

// Tries the after anchor across all popups first and only then the before anchor; e.g. AI Link has
// no after anchor, so the second pass puts it just before Exit in the File popup.
void insertToolEntry(std::vector<std::vector<MenuEntry>>& popups, const ToolMenuEntry& tool) {
  for (int pass = 0; pass < 2; ++pass) {
    const int anchor = pass == 0 ? tool.after : tool.before;
    if (anchor == 0) continue; // no anchor (0 would match a separator)
    for (auto& popup : popups) {
      auto it = std::find_if(popup.begin(), popup.end(),
                             [&](const MenuEntry& e) { return e.command == anchor; });
      // Popups are searched in menu order, so the first popup holding the anchor wins.
      if (it == popup.end()) continue;
      // An after anchor inserts behind the match, a before anchor in front of it; returning at
      // once inserts the entry only once and leaves the invalidated iterator unused.
      popup.insert(pass == 0 ? it + 1 : it, tool.entry);
      return;
    }
  }
}

std::span<const MenuEntry> mapContextMenu() {
  return kMapContext;
}
std::span<const MenuEntry> itemContextMenu() {
  return kItemContext;
}

// With the default unit (W=8, H=16) the top row of buttons sits at y=8, each bh=28 pixels high.
std::vector<ControlSpec> mainControls(LayoutUnit u) {
  const int W = u.charWidth, H = u.lineHeight;
  const int bh = 7 * H / 4;
  std::vector<ControlSpec> c;
  // VIEW_3D spans x 712 to 815 at the default unit; SOLID_3D starts at 816 and is 78 pixels wide.
  c.push_back({32778, "VIEW_3D", ControlKind::ToggleButton, false, at(89 * W, H / 2, 13 * W, bh),
               cmd::Toggle3DView, false});
  // The "Solid 3D" button: right of the 3D view's, three quarters of its width.
  c.push_back({32779, "SOLID_3D", ControlKind::ToggleButton, false,
               at(102 * W, H / 2, 39 * W / 4, bh), 32779, false});
  // The three map-mode buttons sit side by side, each 4W wide; groupStart on the first opens the
  // radio group and COLOR_MAP starts checked.
  c.push_back({1001, "COLOR_MAP_BUTTON", ControlKind::PushRadio, true, at(W, H / 2, 4 * W, bh),
               cmd::MapMode0, true});
  c.push_back({1002, "DEPTH_MAP_BUTTON", ControlKind::PushRadio, false, at(5 * W, H / 2, 4 * W, bh),
               cmd::MapMode1, false});
  c.push_back({1003, "FIRST_ORDER_MAP_BUTTON", ControlKind::PushRadio, false,
               at(9 * W, H / 2, 4 * W, bh), cmd::MapMode2, false});
  // PAGE_1 opens a second radio group, so the page buttons and map-mode buttons check
  // independently.
  c.push_back({1034, "PAGE_1_BUTTON", ControlKind::PushRadio, true, at(18 * W, H / 2, 4 * W, bh),
               cmd::Page1, true});
  c.push_back({1035, "PAGE_2_BUTTON", ControlKind::PushRadio, false, at(22 * W, H / 2, 4 * W, bh),
               cmd::Page2, false});
  // Push buttons send a command but show no state, so controlForCommand skips them.
  c.push_back({1043, "LAYER_BUTTON", ControlKind::PushButton, false, at(61 * W, H / 2, 13 * W, bh),
               cmd::VisibleLayers, false});
  c.push_back({1010, "UNSELECT_ALL_BUTTON", ControlKind::PushButton, false,
               at(75 * W, H / 2, 13 * W, bh), cmd::DeselectAll, false});

  // The grid box: two check boxes on the left, GRID- and GRID+ on the right,
  // the grid-size label underneath.
  const int gy = H / 2 + 2 * H;
  // The grid box starts at gy = H/2 + 2H (40 at H=16) and is 4H tall, ending at 103 just above the
  // SHOW box at 104.
  c.push_back({1011, "GRID", ControlKind::GroupBox, false, at(W, gy, 25 * W, 4 * H), 0, false});
  // A check box height of H - 1 keeps rows one line apart without overlapping.
  c.push_back({1040, "VIEW", ControlKind::CheckBox, false, at(2 * W, gy + H, 10 * W, H - 1),
               cmd::ToggleGridVisible, true});
  c.push_back({1015, "SNAP_TO_GRID", ControlKind::CheckBox, false,
               at(2 * W, gy + 2 * H, 12 * W, H - 1), cmd::ToggleSnapToGrid, false});
  c.push_back({1013, "GRID-", ControlKind::PushButton, false, at(15 * W, gy + H, 3 * W, bh),
               cmd::GridSmaller, false});
  c.push_back({1014, "GRID+", ControlKind::PushButton, false, at(19 * W, gy + H, 3 * W, bh),
               cmd::GridBigger, false});
  c.push_back({1012, "DEFAULT_GRID_SIZE", ControlKind::Label, false,
               at(2 * W, gy + 3 * H - 2, 22 * W, H), 0, false});

  // The "SHOW" box with one check box per row.
  const int sy = H / 2 + 6 * H;
  // Height H/2 + 18H leaves a half-line header and one line for each row of kShowRows.
  c.push_back(
      {1016, "SHOW", ControlKind::GroupBox, false, at(W, sy, 25 * W, H / 2 + 18 * H), 0, false});
  int row = 0;
  for (const ShowRow& r : kShowRows) {
    // Every row starts checked except COLLISION_MODELS and ABSOLUTE_MODE.
    bool on = r.id != 1026 && r.id != 1028;
    // Row r sits at sy + H/2 + r·H; e.g. the last row, r=17, is at y 104 + 8 + 272 = 384 when
    // H=16.
    c.push_back({r.id, r.key, ControlKind::CheckBox, false,
                 at(2 * W, sy + H / 2 + row * H, 19 * W, H - 1), r.command, on});
    ++row;
  }
  return c;
}

int controlForCommand(int command) {
  // Built once with the default unit, since only ids, kinds and commands are read; the first match
  // that is not a push button wins, e.g. cmd::Page1 yields 1034.
  static const std::vector<ControlSpec> controls = mainControls(LayoutUnit{});
  for (const ControlSpec& c : controls)
    if (c.command == command && c.kind != ControlKind::PushButton) return c.id;
  return 0;
}

} // namespace kav::shell
