#pragma once
// Two pages for the autosave and the crash rescue without an editor around
// them: documents, optional tile managers, a program folder and the pages'
// own files, all set by the test.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/maptile.h"
#include "mission/document.h"
#include "mission/fixed_text.h"
#include "mission/mis_format.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"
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

// The mission name inside a saved copy, which tells copies apart; nothing
// when the file is missing or does not read.
inline std::optional<std::string> missionNameIn(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  auto document = std::make_unique<mission::MissionDocument>();
  if (!mission::parseMission(*document, readFile(path), mission::PageRole::Other, nullptr))
    return std::nullopt;
  return std::string(mission::textOf(document->general.name));
}

// The fake platform, two pages, and a sandbox as the working directory with
// a "maps" folder for missions and a "prog" folder as the program's folder.
class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.enter();
    std::filesystem::create_directories(sandbox / "maps");
    std::filesystem::create_directories(sandbox / "prog");
    pages.folder = (sandbox / "prog").string() + "/";
  }
  std::string mapPath(std::string_view name) const { return (sandbox / "maps" / name).string(); }

  Sandbox sandbox;
  FakePlatform fake;
  TestPages pages;
};

} // namespace kav::test
