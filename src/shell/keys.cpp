/*
 * Maps key presses to editor actions. KeyState records, per key code masked to 0..255, how often
 * the key was pressed, whether it is down and the modifiers of its last press. The constant table
 * kKeys gives each listed key four bindings, chosen by Ctrl and Shift. keyBinding finds a key's
 * row, and KeyHandler::run carries the binding out: it sends a command number to the dispatcher,
 * changes the view or records an edit of the selection. keyDown always updates the state table
 * first and consults the key table only when the 3D view does not take the key.
 */
#include "shell/keys.h"

#include <algorithm>

#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/mouse_tools.h"
#include "shell/view_commands.h"

namespace kav::shell {
namespace {

// The empty binding (None, value 0), for modifier combinations that do nothing.
constexpr KeyBinding kNone{};
constexpr KeyBinding command(int n) {
  return {KeyAction::Command, n};
}
constexpr KeyBinding act(KeyAction a, int value = 0) {
  return {a, value};
}
// A row whose four modifier combinations share one binding.
constexpr KeyRow all(int key, KeyBinding b) {
  return {key, b, b, b, b};
}

constexpr KeyRow kKeys[] = {
    {vk::Return, command(cmd::EditItemAttributes), kNone, command(cmd::EditItemAttributes),
     command(cmd::EditItemAttributes)},
    all(vk::Space, act(KeyAction::Redraw)),
    all(vk::Prior, act(KeyAction::ZoomIn)),
    all(vk::numpad(9), act(KeyAction::ZoomIn)),
    all(vk::Add, act(KeyAction::ZoomIn)),
    all(vk::Next, act(KeyAction::ZoomOut)),
    all(vk::numpad(3), act(KeyAction::ZoomOut)),
    all(vk::Subtract, act(KeyAction::ZoomOut)),
    all(vk::Insert, command(cmd::InsertMode)),
    all(vk::Delete, command(cmd::Delete)),
    {vk::letter('A'), command(cmd::UnhideAll), command(cmd::SaveAs), command(cmd::UnhideAll),
     command(cmd::SaveAs)},
    {vk::letter('C'), act(KeyAction::CentreOnSelection), command(cmd::Copy),
     act(KeyAction::CentreOnSelection), command(cmd::Copy)},
    // Keys reach this table only while the 3D view is hidden, so toggling it
    // shows it.
    all(vk::letter('D'), command(cmd::Toggle3DView)),
    {vk::letter('E'), kNone, command(cmd::Events), kNone, command(cmd::Events)},
    {vk::letter('G'), command(cmd::SelectThisGroup), command(cmd::Groups),
     command(cmd::DeselectThisGroup), command(cmd::SnapToGridSel)},
    {vk::letter('I'), kNone, command(cmd::GeneralInformation), kNone,
     command(cmd::GeneralInformation)},
    {vk::letter('L'), kNone, command(cmd::LayerNames), kNone, command(cmd::LayerNames)},
    {vk::letter('P'), kNone, command(cmd::TeleportTargets), kNone, command(cmd::TeleportTargets)},
    {vk::letter('Q'), kNone, kNone, kNone, act(KeyAction::LaunchGame)},
    {vk::letter('R'), act(KeyAction::ResetZoomAndCamera), act(KeyAction::CameraToOrigin),
     act(KeyAction::Redraw), act(KeyAction::CameraToOrigin)},
    {vk::letter('S'), command(cmd::HideSelected), command(cmd::SaveAndExport),
     command(cmd::HideUnselected), command(cmd::SaveAndExport)},
    {vk::letter('T'), command(cmd::SelectThisType), command(cmd::AreaTriggers),
     command(cmd::DeselectThisType), command(cmd::SnapToTerrain)},
    all(vk::letter('U'), command(cmd::DeselectAll)),
    {vk::letter('V'), kNone, command(cmd::Paste), kNone, command(cmd::PasteRandomFacing)},
    {vk::letter('W'), command(cmd::SelectThisWaypointList), command(cmd::Waypoints),
     command(cmd::DeselectThisWaypointList), command(cmd::SnapToWater)},
    {vk::letter('X'), kNone, command(cmd::Cut), kNone, command(cmd::Cut)},
    {vk::letter('Y'), kNone, command(cmd::Redo), kNone, command(cmd::Redo)},
    {vk::letter('Z'), act(KeyAction::ResetZoom), command(cmd::Undo), act(KeyAction::ResetZoom),
     command(cmd::Undo)},
    // Moving, turning, pitching and rolling the selection (recorded for undo).
    {vk::Left, act(KeyAction::MoveX, -256), act(KeyAction::MoveX, -65536),
     act(KeyAction::Turn, -1), act(KeyAction::Turn, -30)},
    {vk::Right, act(KeyAction::MoveX, 256), act(KeyAction::MoveX, 65536), act(KeyAction::Turn, 1),
     act(KeyAction::Turn, 30)},
    {vk::Up, act(KeyAction::MoveY, 256), act(KeyAction::MoveY, 65536), act(KeyAction::MoveZ, 256),
     act(KeyAction::MoveZ, 65536)},
    {vk::Down, act(KeyAction::MoveY, -256), act(KeyAction::MoveY, -65536),
     act(KeyAction::MoveZ, -256), act(KeyAction::MoveZ, -65536)},
    {vk::OemPlus, act(KeyAction::Pitch, 1), act(KeyAction::Pitch, 30), act(KeyAction::Roll, 1),
     act(KeyAction::Roll, 30)},
    {vk::OemMinus, act(KeyAction::Pitch, -1), act(KeyAction::Pitch, -30), act(KeyAction::Roll, -1),
     act(KeyAction::Roll, -30)},
    all(vk::letter('M'), act(KeyAction::MoveAtFocus)),
    all(vk::numpad(2), act(KeyAction::CameraStep, kStepYMinus)),
    all(vk::numpad(8), act(KeyAction::CameraStep, kStepYPlus)),
    all(vk::numpad(4), act(KeyAction::CameraStep, kStepXMinus)),
    all(vk::numpad(6), act(KeyAction::CameraStep, kStepXPlus)),
    all(vk::function(1), command(cmd::MapMode0)),
    all(vk::function(2), command(cmd::MapMode1)),
    all(vk::function(3), command(cmd::MapMode2)),
    all(vk::function(5), command(cmd::TileCodeFirst)),
    all(vk::function(6), command(cmd::TileCodeFirst + 1)),
    all(vk::function(7), command(cmd::TileCodeFirst + 2)),
    all(vk::function(8), command(cmd::TileCodeFirst + 3)),
    all(vk::function(9), command(cmd::TileCodeLast)),
};

} // namespace

// Each press increments the count and replaces the stored modifiers, so they reflect only the
// latest press. Codes that differ by a multiple of 0x100 share one entry.
void KeyState::press(int key, bool ctrl, bool shift) {
  KeyStateEntry& e = m_keys[index(key)];
  ++e.pressCount;
  e.down = true;
  e.modifiers = (ctrl ? kModCtrl : 0) | (shift ? kModShift : 0);
}

// Only the down flag clears; the press count and the last press's modifiers stay for the tools to
// read.
void KeyState::release(int key) {
  m_keys[index(key)].down = false;
}

std::span<const KeyRow> keyTable() {
  return kKeys;
}

// Ctrl+Shift is tested before Ctrl or Shift alone, so each combination reads exactly one column:
// Ctrl+Shift+S gives SaveAndExport and Shift+S gives HideUnselected. A key without a row gives
// None.
KeyBinding keyBinding(int key, bool ctrl, bool shift) {
  auto row = std::find_if(std::begin(kKeys), std::end(kKeys),
                          [key](const KeyRow& r) { return r.key == key; });
  if (row == std::end(kKeys)) return kNone;
  if (ctrl && shift) return row->ctrlShift;
  if (ctrl) return row->ctrl;
  if (shift) return row->shift;
  return row->plain;
}

// The press is counted before the 3D view is asked, so the state table sees every key, even one
// the view takes.
void KeyHandler::keyDown(int key, bool ctrl, bool shift) {
  m_app.keys().press(key, ctrl, shift);
  if (m_app.routeKeyTo3DView(key, true, ctrl, shift)) return;
  run(keyBinding(key, ctrl, shift));
}

// A release always clears the state and goes to the 3D view without modifiers; whether the view
// used it is not checked.
void KeyHandler::keyUp(int key) {
  m_app.keys().release(key);
  m_app.routeKeyTo3DView(key, false, false, false);
}

// Commands, the game launch, redraws and recorded edits return at once; only view operations fall
// through to the repaint check below.
void KeyHandler::run(KeyBinding binding) {
  bool changed = false;
  switch (binding.action) {
  case KeyAction::None: return;
  case KeyAction::Command: m_dispatcher.dispatch(binding.value); return;
  case KeyAction::LaunchGame: m_app.launchGame(); return;
  case KeyAction::Redraw: m_app.redraw(); return;
  case KeyAction::ZoomIn: changed = zoomMap(m_app, ZoomStep::In); break;
  case KeyAction::ZoomOut: changed = zoomMap(m_app, ZoomStep::Out); break;
  case KeyAction::ResetZoomAndCamera: changed = resetZoom(m_app) && cameraToOrigin(m_app); break;
  case KeyAction::CameraToOrigin: changed = cameraToOrigin(m_app); break;
  case KeyAction::ResetZoom: changed = resetZoom(m_app); break;
  case KeyAction::CentreOnSelection: changed = centreOnSelection(m_app); break;
  case KeyAction::CameraStep: changed = stepCamera(m_app, binding.value); break;
  // The step goes on a single axis, with the other two at zero.
  case KeyAction::MoveX: recordMove(m_app, binding.value, 0, 0, true); return;
  case KeyAction::MoveY: recordMove(m_app, 0, binding.value, 0, true); return;
  case KeyAction::MoveZ: recordMove(m_app, 0, 0, binding.value, true); return;
  case KeyAction::Turn: recordTurn(m_app, binding.value); return;
  case KeyAction::Pitch: recordPitch(m_app, binding.value); return;
  case KeyAction::Roll: recordRoll(m_app, binding.value); return;
  case KeyAction::MoveAtFocus: m_app.mouseTools().startMove(true); return;
  }
  // A view operation that changed nothing skips the repaint; without a main window host only the
  // map is redrawn.
  if (!changed) return;
  // The centre panel shows the camera and the scale.
  m_app.redraw();
  if (MainWindowHost* host = m_app.host()) host->repaintPanels();
}

} // namespace kav::shell
