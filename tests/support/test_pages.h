#pragma once
// Two pages for the autosave and the crash rescue without an editor around
// them: documents, optional tile managers, a program folder and the pages'
// own files, all set by the test.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/maptile.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "tools/autosave.h"

namespace kav::test {

class TestPages : public tools::PageSource {
 public:
  TestPages() {
    for (auto& d : documents) d = std::make_unique<mission::MissionDocument>();
  }

  // Gives page `page` `items` items, the mission name `name` (to tell copies
  // apart) and the path `path` ("" for a mission never saved).
  void fill(int page, int items, std::string_view name, std::string_view path = {}) {
    mission::MissionDocument& d = *documents[static_cast<std::size_t>(page)];
    for (int i = 0; i < items; ++i) d.addItem(1000, i * 65536, 0, 0);
    mission::setText(d.general.name, name);
    mission::setText(d.general.path, path);
  }
  gamedata::TileManager& tileManager(int page) {
    auto& t = tileManagers[static_cast<std::size_t>(page)];
    if (!t) t = std::make_unique<gamedata::TileManager>();
    return *t;
  }

  mission::MissionDocument* document(int page) override {
    return page == 0 || page == 1 ? documents[static_cast<std::size_t>(page)].get() : nullptr;
  }
  const gamedata::TileManager* tiles(int page) override {
    return page == 0 || page == 1 ? tileManagers[static_cast<std::size_t>(page)].get() : nullptr;
  }
  mission::MisView view() override {
    if (onView) onView();
    return {};
  }
  std::string programFolder() override { return folder; }
  std::vector<std::string> ownFiles() override {
    std::vector<std::string> files = extraOwnFiles;
    for (const auto& d : documents)
      if (d->general.path[0] != '\0') files.emplace_back(mission::textOf(d->general.path));
    return files;
  }

  std::array<std::unique_ptr<mission::MissionDocument>, 2> documents;
  std::array<std::unique_ptr<gamedata::TileManager>, 2> tileManagers;
  std::string folder;
  std::vector<std::string> extraOwnFiles;
  // Runs whenever a pass asks for the view, just before it writes a mission.
  std::function<void()> onView;
};

} // namespace kav::test
