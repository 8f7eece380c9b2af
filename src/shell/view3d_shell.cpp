#include "shell/view3d_shell.h"

#include <cmath>

#include "gamedata/model_registry.h"
#include "mapview/view_flags.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/dispatcher.h"

namespace kav::shell {
namespace {

// The selection's live items that are not map tiles (the 3D view never holds
// map tiles; a stale index is skipped).
template <class Fn> void forSelected(Application& app, Fn&& fn) {
  mission::MissionDocument& doc = app.document();
  for (int index : app.currentPage().selection)
    if (index >= 0 && index < doc.itemCount() && !doc.items[static_cast<std::size_t>(index)].isMapTile())
      fn(doc.items[static_cast<std::size_t>(index)]);
}

std::int32_t addDegrees(std::int32_t angle, int degrees) {
  // The remainder keeps the sign, as the map's turns do.
  return static_cast<std::int32_t>((std::int64_t{angle} + degrees) % 360);
}

} // namespace

int commandOf(view3d::ViewCommand which) {
  switch (which) {
  case view3d::ViewCommand::Attributes: return cmd::EditItemAttributes;
  case view3d::ViewCommand::Undo: return cmd::Undo;
  case view3d::ViewCommand::Redo: return cmd::Redo;
  case view3d::ViewCommand::SnapToTerrain: return cmd::SnapToTerrain;
  case view3d::ViewCommand::SnapToWater: return cmd::SnapToWater;
  }
  return 0;
}

// --- DirectEdits ---------------------------------------------------------------

void DirectEdits::changed() {
  m_app.currentPage().modified = true;
  m_app.redraw();
  if (MainWindowHost* host = m_app.host()) host->repaintPanels();
}

void DirectEdits::move(std::int32_t dx, std::int32_t dy, std::int32_t dz) {
  if (m_app.currentPage().selection.empty()) return;
  forSelected(m_app, [&](mission::Item& item) {
    item.position[0] += dx;
    item.position[1] += dy;
    item.position[2] += dz;
  });
  changed();
}

void DirectEdits::turn(int degrees) {
  if (m_app.currentPage().selection.empty()) return;
  // About the selection's centre; a positive angle turns clockwise from above.
  std::int64_t sx = 0, sy = 0, n = 0;
  forSelected(m_app, [&](mission::Item& item) {
    sx += item.position[0];
    sy += item.position[1];
    ++n;
  });
  if (n == 0) return;
  const std::int64_t cx = sx / n, cy = sy / n;
  const double theta = -degrees * 3.14159265358979323846 / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  forSelected(m_app, [&](mission::Item& item) {
    const double u = static_cast<double>(item.position[0] - cx) / 65536.0;
    const double w = static_cast<double>(item.position[1] - cy) / 65536.0;
    item.position[0] = static_cast<std::int32_t>(cx + static_cast<std::int64_t>(65536.0 * (u * c - w * s)));
    item.position[1] = static_cast<std::int32_t>(cy + static_cast<std::int64_t>(65536.0 * (u * s + w * c)));
    item.facing[0] = addDegrees(item.facing[0], degrees);
  });
  changed();
}

void DirectEdits::pitch(int degrees) {
  if (m_app.currentPage().selection.empty()) return;
  forSelected(m_app, [&](mission::Item& item) { item.facing[2] = addDegrees(item.facing[2], degrees); });
  changed();
}

void DirectEdits::roll(int degrees) {
  if (m_app.currentPage().selection.empty()) return;
  forSelected(m_app, [&](mission::Item& item) { item.facing[3] = addDegrees(item.facing[3], degrees); });
  changed();
}

void DirectEdits::command(view3d::ViewCommand which) {
  Dispatcher(m_app).dispatch(commandOf(which));
}

void DirectEdits::launchGame() {
  m_app.launchGame();
}

// --- View3DShell ---------------------------------------------------------------

View3DShell::View3DShell(Application& app)
    : m_app(app), m_direct(app), m_models(gamedata::modelRegistry()), m_view(*this, m_edits) {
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
  if (!host) return !shown;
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
