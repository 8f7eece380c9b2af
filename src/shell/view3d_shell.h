#pragma once
// The 3D view in the editor: the View3D over the current page and the main
// window, command 32778 (the "3D View" button and key D), the "Solid 3D"
// button, and the key route that gives the view every key while it shows.
//
// The view's edits are the page's recorded operations (PageEdits: undoable on
// the map as on the view); tests may put other edits in with setEdits.

#include <memory>

#include "view3d/view3d.h"
#include "view3d/view3d_models.h"

namespace kav::shell {

class Application;

// Command of the "Solid 3D" button and its control id.
inline constexpr int kSolid3DCommand = 32779;
inline constexpr int kSolid3DControl = 32779;
// The 3D-view button's control id.
inline constexpr int k3DViewControl = 32778;

// The selection's moves, turns, pitches and rolls recorded in the current
// page's history (shell/editing.h), the commands sent to the dispatcher.
class PageEdits final : public view3d::ViewEdits {
 public:
  explicit PageEdits(Application& app) : m_app(app) {}
  void move(std::int32_t dx, std::int32_t dy, std::int32_t dz) override;
  void turn(int degrees) override;
  void pitch(int degrees) override;
  void roll(int degrees) override;
  void command(view3d::ViewCommand which) override;
  void launchGame() override;

 private:
  Application& m_app;
};

// The main window's command number of a view command.
int commandOf(view3d::ViewCommand which);

class View3DShell final : public view3d::View3DHost {
 public:
  explicit View3DShell(Application& app);
  ~View3DShell() override;

  view3d::View3D& view() { return m_view; }
  // Other edits (tests); null goes back to the page's recorded operations.
  void setEdits(view3d::ViewEdits* edits) { m_edits.target = edits ? edits : &m_direct; }

  // --- view3d::View3DHost ---
  mission::MissionDocument* document() override;
  std::vector<int>* selection() override;
  const gamedata::Terrain* terrain() override;
  const mission::ItemCatalog* catalog() override;
  const view3d::ModelSource3D* models(bool opening) override;
  bool collisionModelsShown() override;
  bool mapWaterShown() override;
  bool showWindow(bool shown) override;
  void present() override;
  void solidModeChanged(bool on) override;

 private:
  // Forwards to the installed edits (so they can change while the view lives).
  struct Forward final : view3d::ViewEdits {
    view3d::ViewEdits* target = nullptr;
    void move(std::int32_t dx, std::int32_t dy, std::int32_t dz) override { target->move(dx, dy, dz); }
    void turn(int d) override { target->turn(d); }
    void pitch(int d) override { target->pitch(d); }
    void roll(int d) override { target->roll(d); }
    void command(view3d::ViewCommand c) override { target->command(c); }
    void launchGame() override { target->launchGame(); }
  };

  Application& m_app;
  PageEdits m_direct;
  Forward m_edits;
  view3d::RegistryModels3D m_models;
  view3d::View3D m_view;
};

// Creates the view for the editor and installs its commands and key route.
std::unique_ptr<View3DShell> attach3DView(Application& app);

} // namespace kav::shell
