#pragma once
// Command numbers: the one interface between menus, controls, keys, panels and the
// dispatcher. The numbers are fixed.

namespace kav::shell::cmd {

// File
inline constexpr int Clear = 134;
inline constexpr int Open = 135;
inline constexpr int SaveAs = 136;
inline constexpr int ExportBinary = 207;
inline constexpr int SaveAndExport = 40027;
inline constexpr int SaveAndExportStats = 40028;
inline constexpr int Exit = 137;
inline constexpr int RecentFirst = 32782;
inline constexpr int RecentLast = 32791;
// Edit
inline constexpr int Redo = 40015;
inline constexpr int Undo = 40014;
inline constexpr int Cut = 160;
inline constexpr int Copy = 107;
inline constexpr int Paste = 161;
inline constexpr int PasteRandomFacing = 120;
inline constexpr int Delete = 162;
inline constexpr int InsertMode = 163;
inline constexpr int AreaTriggers = 40004;
inline constexpr int Briefing = 40007;
inline constexpr int Events = 224;
inline constexpr int GeneralInformation = 185;
inline constexpr int GlobalReplace = 40025;
inline constexpr int Groups = 225;
inline constexpr int LayerNames = 231;
inline constexpr int PlayerWaypointNames = 232;
inline constexpr int TeleportTargets = 121;
inline constexpr int Waypoints = 223;
inline constexpr int WeaponLoadouts = 40026;
// View
inline constexpr int ViewByLayer = 40010;
inline constexpr int ViewByType = 218;
inline constexpr int ViewBySide = 219;
inline constexpr int ShowSounds = 122;
inline constexpr int SearchItems = 40022;
// Tools
inline constexpr int TileTool = 242;
inline constexpr int OpenMissionScr = 40018;
inline constexpr int OpenMissionWac = 40020;
inline constexpr int RunVoxmk = 40016;
inline constexpr int RunStrforge = 40017;
inline constexpr int IntegrityCheck = 123;
inline constexpr int CleanupSsns = 40023;
inline constexpr int FlipMpSides = 40029;
// Page, Info
inline constexpr int Page1 = 165;
inline constexpr int Page2 = 166;
inline constexpr int About = 40006;
// Removed from the main menu when the window is created, never offered.
inline constexpr int WrapObjects = 40005;
inline constexpr int CharacterMapSave = 40003;

// Context menus
inline constexpr int DepthPixelMode = 40019;
inline constexpr int UnhideAll = 186;
inline constexpr int EditItemAttributes = 170;
inline constexpr int Move = 184;
inline constexpr int NumericMove = 125;
inline constexpr int GroupRotate = 40008;
inline constexpr int HideSelected = 187;
inline constexpr int HideUnselected = 188;
inline constexpr int SelectThisType = 226;
inline constexpr int SelectThisGroup = 236;
inline constexpr int SelectThisBlinkGroup = 237;
inline constexpr int SelectThisWaypointList = 238;
inline constexpr int DeselectThisType = 239;
inline constexpr int DeselectThisGroup = 99;
inline constexpr int DeselectThisWaypointList = 40070;
inline constexpr int SnapToGridSel = 40001;
inline constexpr int SnapToTerrain = 40068;
inline constexpr int SnapToWater = 119;

// Without a menu item
inline constexpr int MapMode0 = 101;
inline constexpr int MapMode1 = 102;
inline constexpr int MapMode2 = 103;
inline constexpr int MapMode3 = 105; // check mark only
inline constexpr int ToggleSnapToGrid = 111;
inline constexpr int GetCenter = 115;
inline constexpr int DeselectAll = 144;
inline constexpr int ToggleGridVisible = 145;
inline constexpr int GridBigger = 146;
inline constexpr int GridSmaller = 147;
inline constexpr int VisibleLayers = 230;
inline constexpr int TileCodeFirst = 32768;
inline constexpr int TileCodeLast = 32772;
inline constexpr int TileToolToggle = 32773;
inline constexpr int TileToolFileFirst = 32775;
inline constexpr int TileToolFileLast = 32777;
inline constexpr int Toggle3DView = 32778;
inline constexpr int TileListPick1 = 32780;
inline constexpr int TileListPick2 = 32781;

// View-flag toggles (each flips one bit of the view flags)
inline constexpr int ToggleVehicles = 148;
inline constexpr int TogglePeople = 149;
inline constexpr int ToggleObjects = 150;
inline constexpr int ToggleDecorations = 151;
inline constexpr int ToggleBuildings = 152;
inline constexpr int ToggleMarkers = 153;
inline constexpr int ToggleTeamBlue = 154;
inline constexpr int ToggleTeamRed = 155;
inline constexpr int ToggleTeamGreen = 217;
inline constexpr int ToggleTeam3 = 220;
inline constexpr int ToggleTeam4 = 221;
inline constexpr int ToggleFovCones = 228;
inline constexpr int ToggleAreaTriggers = 229;
inline constexpr int ToggleAbsoluteMode = 235;
inline constexpr int ToggleFoliage = 240;
inline constexpr int ToggleTiles = 241;
inline constexpr int ToggleWpDist = 243;
inline constexpr int ToggleVehSpawnCircle = 244;
inline constexpr int ToggleWater = 1045;

// The importers' File menu entries
inline constexpr int ImportBinary = 40900;
inline constexpr int ImportOstara = 40902;
// The auxiliary tools' own commands, inserted into the menus at start-up.
inline constexpr int CheckWacScript = 40903; // Tools: "Check &WAC Script..."
// The wav list editor (an Edit menu entry added at start-up).
inline constexpr int WavLists = 40911;
// Autosave (a File menu entry that the autosave adds at start-up)
inline constexpr int AutosaveToggle = 40901;
// AI Link (a File menu entry right before "E&xit")
inline constexpr int AiLinkToggle = 40910;

} // namespace kav::shell::cmd
