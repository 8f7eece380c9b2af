// The editor as the AI Link sees it: the current page's state and the edits
// a request makes, the link's menu entry and start-up switch, and the plain
// save its `save` request posts.

#include <unistd.h>

#include "gamedata/model.h"
#include "gamedata/model_registry.h"
#include "mission/document_models.h"
#include "mission/fixed_text.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/editing.h"
#include "shell/mission_files.h"
#include "shell/page_models.h"

namespace kav::shell {
namespace {

using tools::ailink::Posted;

int commandOf(Posted command) {
  switch (command) {
  case Posted::Delete: return cmd::Delete;
  case Posted::Undo: return cmd::Undo;
  case Posted::Redo: return cmd::Redo;
  case Posted::Save: return cmd::CharacterMapSave;
  case Posted::SaveAndExport: return cmd::SaveAndExport;
  }
  return 0;
}

std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

class LinkEditor final : public tools::ailink::LinkHost {
 public:
  explicit LinkEditor(Application& app) : m_app(app) {}

  int processId() override { return static_cast<int>(::getpid()); }
  int currentPage() override { return m_app.currentPageIndex(); }
  mission::MissionDocument& document() override { return m_app.document(); }
  bool modified() override { return m_app.currentPage().modified; }
  bool busy() override {
    platform::Platform& ui = platform::host();
    return !m_app.started() || ui.waitingForUser() || ui.interfaceBusy();
  }
  bool closeExportLog() override { return platform::host().pressDialogOk("Export Log"); }

  // The redraw of the request that follows shows the new selection.
  void selectAlone(int index) override {
    selection::selectAlone(m_app.currentPage().selection, index);
  }
  // Recorded like the mouse's: one undo step each.
  void moveSelection(std::int32_t dx, std::int32_t dy, std::int32_t dz) override {
    recordMove(m_app, dx, dy, dz, false);
  }
  void turnSelection(int degrees) override { recordTurn(m_app, degrees); }

  std::optional<int> addItem(std::int32_t typeId, std::int32_t x, std::int32_t y, std::int32_t z,
                             std::int32_t heading) override {
    // Only what the catalog knows: an item of an unknown type would be saved
    // into a mission the game cannot load.
    const mission::CatalogRecord* record = m_app.itemCatalog().recordOfId(typeId);
    if (!record) return std::nullopt;
    mission::MissionDocument& document = m_app.document();
    const int index = document.addItem(typeId, x, y, z);
    if (index < 0) return std::nullopt;
    loadPageModels(m_app, m_app.currentPageIndex());
    mission::Item& item = document.items[static_cast<std::size_t>(index)];
    // The model's ground point lands on the requested place.
    if (gamedata::Model* model =
            mission::cachedModel(*record, mission::kGraphicModel, gamedata::modelRegistry()))
      if (const gamedata::UserPoint* ground = gamedata::findUserPoint(*model, "Ground")) {
        item.position[0] = wrappingAdd(item.position[0], -ground->x());
        item.position[1] = wrappingAdd(item.position[1], -ground->y());
        item.position[2] = wrappingAdd(item.position[2], -ground->z());
      }
    item.facing[0] = heading;
    // Adding an item cleared the page's history.
    refreshUndoMenu(m_app);
    return item.id;
  }

  void redraw() override { selectionChanged(m_app); }

  void post(Posted command) override {
    if (MainWindowHost* host = m_app.host()) host->postCommand(commandOf(command));
  }

 private:
  Application& m_app;
};

} // namespace

void Application::attachAiLink() {
  if (!m_aiLinkHost) m_aiLinkHost = std::make_unique<LinkEditor>(*this);
  if (!m_aiLink) m_aiLink = std::make_unique<tools::ailink::AiLink>(*m_aiLinkHost);
  m_commands.install(cmd::AiLinkToggle, [this] { toggleAiLink(); });
  // The menu's "&Save" entry that was never offered: what the link's `save`
  // posts, a plain save of the mission text.
  m_commands.install(cmd::CharacterMapSave, [this] { saveMissionText(); });
  if (m_options.aiLink) m_aiLink->switchOn();
  if (m_host) m_host->setMenuChecked(cmd::AiLinkToggle, m_aiLink->on());
}

void Application::toggleAiLink() {
  if (!m_aiLink) return;
  const bool on = m_aiLink->toggle();
  if (m_host) m_host->setMenuChecked(cmd::AiLinkToggle, on);
}

bool Application::saveMissionText() {
  Page& p = currentPage();
  const std::string path(mission::textOf(p.document->general.path));
  if (path.empty()) return saveAs();
  if (!writeMissionFile(*this, m_view.currentPage, path)) return false;
  p.modified = false;
  putRecent(path);
  return true;
}

} // namespace kav::shell
