// The pages as the autosave and the crash rescue see them, and the autosave's
// start-up, menu entry and timer.

#include "mission/fixed_text.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/mission_files.h"
#include "tools/crash_rescue.h"

namespace kav::shell {
namespace {

class PageCopies final : public tools::PageSource {
 public:
  // The program folder is looked up once: it may create the user's data
  // folder, which a crash must not have to do.
  explicit PageCopies(Application& app) : m_app(app), m_folder(platform::host().programFolder()) {}

  mission::MissionDocument* document(int page) override {
    return page == 0 || page == 1 ? m_app.page(page).document.get() : nullptr;
  }
  const gamedata::TileManager* tiles(int page) override {
    return page == 0 || page == 1 ? m_app.page(page).tiles.get() : nullptr;
  }
  mission::MisView view() override { return misView(m_app); }
  std::string programFolder() override { return m_folder; }
  std::vector<std::string> ownFiles() override {
    std::vector<std::string> files;
    for (int i = 0; i < 2; ++i) {
      const Page& page = m_app.page(i);
      const std::string_view path = mission::textOf(page.document->general.path);
      if (!path.empty()) files.push_back(platform::toNativeSeparators(path));
      if (!page.tileFileName.empty())
        files.push_back(
            platform::toNativeSeparators(platform::setExtension(page.tileFileName, "til")));
    }
    return files;
  }

 private:
  Application& m_app;
  std::string m_folder;
};

} // namespace

void Application::attachAutosave() {
  if (!m_pageCopies) m_pageCopies = std::make_unique<PageCopies>(*this);
  if (!m_autosave) m_autosave = std::make_unique<tools::Autosave>(*m_pageCopies);
  m_autosave->readSwitch();
  if (m_host) {
    m_host->insertMenuCommand("&File", tools::kAutosaveMenuPosition, cmd::AutosaveToggle,
                              tools::kAutosaveMenuText);
    m_host->setMenuChecked(cmd::AutosaveToggle, m_autosave->on());
  }
  tools::installCrashRescue(*m_pageCopies);
  platform::host().startTimer(kAutosaveTimerId, kAutosavePeriodMs, [this] { m_autosave->tick(); });
}

void Application::toggleAutosave() {
  if (!m_autosave) return;
  const bool on = m_autosave->toggle();
  if (m_host) m_host->setMenuChecked(cmd::AutosaveToggle, on);
}

} // namespace kav::shell
