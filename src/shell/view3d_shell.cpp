/*
 * Connects the 3D view to the editor. View3DShell answers the view's host calls from the
 * Application and its main window. The view's edits go through the Forward member, which points at
 * PageEdits unless setEdits installs others. attach3DView creates the shell and installs its
 * commands and key route. These hold a raw pointer to the shell, so the returned object must live
 * as long as they can run.
 */
#include "shell/view3d_shell.h"

#include "gamedata/model_registry.h"
#include "mapview/view_flags.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"

namespace kav::shell {

int commandOf(view3d::ViewCommand which) {
  switch (which) {
  case view3d::ViewCommand::Attributes: return cmd::EditItemAttributes;
  case view3d::ViewCommand::Undo: return cmd::Undo;
  case view3d::ViewCommand::Redo: return cmd::Redo;
  case view3d::ViewCommand::SnapToTerrain: return cmd::SnapToTerrain;
  case view3d::ViewCommand::SnapToWater: return cmd::SnapToWater;
  }
  // Any other value gives 0.
  return 0;
}

// --- PageEdits -----------------------------------------------------------------

// The page's recorded operations: each marks the page, refreshes the Undo and
// Redo menu items and redraws (the map and this view). The view's arrow keys
// are key moves.
void PageEdits::move(std::int32_t dx, std::int32_t dy, std::int32_t dz) {
  // The final true marks the move as a key move.
  recordMove(m_app, dx, dy, dz, true);
}
void PageEdits::turn(int degrees) {
  recordTurn(m_app, degrees);
}
void PageEdits::pitch(int degrees) {
  recordPitch(m_app, degrees);
}
void PageEdits::roll(int degrees) {
  recordRoll(m_app, degrees);
}

void PageEdits::command(view3d::ViewCommand which) {
  // A temporary Dispatcher sends the mapped main-window command, as a menu choice would.
  Dispatcher(m_app).dispatch(commandOf(which));
}

void PageEdits::launchGame() {
  m_app.launchGame();
}

// --- View3DShell ---------------------------------------------------------------

View3DShell::View3DShell(Application& app)
    : m_app(app), m_direct(app), m_models(gamedata::modelRegistry()), m_view(*this, m_edits) {
  // m_direct and m_edits are declared before m_view, so both exist when the view receives m_edits.
  // The target is set here, before any edit can arrive.
  m_edits.target = &m_direct;
}

View3DShell::~View3DShell() = default;

mission::MissionDocument* View3DShell::document() {
  return &m_app.document();
}
std::vector<int>* View3DShell::selection() {
  return &m_app.currentPage().selection;
}
const gamedata::Terrain* View3DShell::terrain() {
  return &m_app.terrain();
}
const mission::ItemCatalog* View3DShell::catalog() {
  return &m_app.itemCatalog();
}
const view3d::ModelSource3D* View3DShell::models(bool opening) {
  // The registry is refreshed only when the view opens, not on every call.
  if (opening) m_models.refresh();
  return &m_models;
}
bool View3DShell::collisionModelsShown() {
  return m_app.collisionModelsShown();
}
bool View3DShell::mapWaterShown() {
  return (m_app.view().viewFlags & mapview::kFlagWater) != 0;
}

bool View3DShell::showWindow(bool shown) {
  MainWindowHost* host = m_app.host();
  // Without a host, hiding succeeds and showing fails.
  if (!host) return !shown;
  // If the host cannot show or hide the view, the button keeps its state.
  if (!host->show3DView(shown)) return false;
  host->setControlChecked(k3DViewControl, shown);
  if (!shown) {
    // The map shows the selection the view leaves.
    m_app.redraw();
    host->repaintPanels();
  }
  return true;
}

void View3DShell::present() {
  if (MainWindowHost* host = m_app.host()) host->present3DView();
}

void View3DShell::solidModeChanged(bool on) {
  if (MainWindowHost* host = m_app.host()) host->setControlChecked(kSolid3DControl, on);
}

std::unique_ptr<View3DShell> attach3DView(Application& app) {
  auto shell = std::make_unique<View3DShell>(app);
  View3DShell* s = shell.get();
  app.commands().install(cmd::Toggle3DView, [s] { s->view().toggle(); });
  app.commands().install(kSolid3DCommand,
                         [s] { s->view().setSolid(!s->view().settings().solid.on); });
  app.setView3DKeyRoute(
      [s](int key, bool down, bool ctrl, bool shift) { return s->view().key(key, down, ctrl, shift); });
  return shell;
}

} // namespace kav::shell
