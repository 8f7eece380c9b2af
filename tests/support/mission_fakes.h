#pragma once
// Stand-ins for what the mission document asks of the rest of the editor: a
// small item catalog built by the test, a terrain whose ground height is a
// function the test gives, and page hooks that record every call. Install them
// with mission::ScopedServices.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mission/document.h"
#include "mission/services.h"

namespace kav::test {

class FakeCatalog : public mission::ItemCatalogSource {
 public:
  // Adds a record for `typeId` at the next catalog index (the first record gets
  // index 1, since index 0 means "not found" to the lookups).
  mission::CatalogItemDefaults& add(int typeId, int typeClass, std::uint32_t flags = 0) {
    mission::CatalogItemDefaults d;
    d.catalogIndex = static_cast<int>(m_records.size()) + 1;
    d.typeClass = typeClass;
    d.attributeFlags = flags;
    return m_records[typeId] = d;
  }
  void remove(int typeId) {
    m_records.erase(typeId);
    m_names.erase(typeId);
  }

  // The names of the record of `typeId` (add it first); all empty until set.
  struct Names {
    std::string name, graphic, husk, huskfinal, shadow, animDef;
  };
  Names& names(int typeId) { return m_names[typeId]; }

  int indexOfId(int typeId) const override {
    auto it = m_records.find(typeId);
    return it == m_records.end() || typeId == mission::kClassUtility ? 0 : it->second.catalogIndex;
  }
  std::optional<mission::CatalogItemDefaults> itemDefaults(int typeId) const override {
    auto it = m_records.find(typeId);
    if (it == m_records.end() || typeId == mission::kClassUtility) return std::nullopt;
    return it->second;
  }
  std::optional<mission::CatalogItemNames> itemNames(int typeId) const override {
    if (!itemDefaults(typeId)) return std::nullopt;
    auto it = m_names.find(typeId);
    if (it == m_names.end()) return mission::CatalogItemNames{};
    const Names& n = it->second;
    return mission::CatalogItemNames{n.name, n.graphic, n.husk, n.huskfinal, n.shadow, n.animDef};
  }

 private:
  std::map<int, mission::CatalogItemDefaults> m_records;
  std::map<int, Names> m_names;
};

class FakeTerrain : public mission::TerrainSource {
 public:
  std::function<std::int32_t(std::int32_t, std::int32_t)> height = [](std::int32_t, std::int32_t) {
    return 0;
  };
  std::string environmentFile;
  std::string environmentName; // what loading the environment names it
  mutable int heightQueries = 0;
  std::vector<std::string> loadedEnvironments;

  std::int32_t groundHeight(const mission::MissionDocument&, std::int32_t x,
                            std::int32_t y) const override {
    ++heightQueries;
    return height(x, y);
  }
  std::string firstEnvironmentFile() override { return environmentFile; }
  void loadEnvironment(mission::MissionDocument& document) override {
    loadedEnvironments.emplace_back(mission::textOf(document.general.sunset));
    mission::setText(document.general.environment_name, environmentName);
  }
};

class FakePageHooks : public mission::PageHooks {
 public:
  int modifiedMarks = 0;
  int historyClears = 0;
  const mission::MissionDocument* current = nullptr;
  std::vector<const mission::MissionDocument*> tileResets, textLoads, colourReleases;
  struct PlacedTile {
    int picture, x, y, code, layer;
  };
  std::vector<PlacedTile> placed;
  int nextHandle = 0;
  std::vector<int> removedRecords;
  int placedRecordCount = 0; // records the fake tile manager holds

  void markCurrentPageModified() override { ++modifiedMarks; }
  void clearCurrentPageHistory() override { ++historyClears; }
  const mission::MissionDocument* currentPageDocument() const override { return current; }
  void resetPageTiles(mission::MissionDocument& d) override { tileResets.push_back(&d); }
  void loadDefaultMissionText(mission::MissionDocument& d) override { textLoads.push_back(&d); }
  void releaseMapColours(const mission::MissionDocument& d) override {
    colourReleases.push_back(&d);
  }
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override {
    placed.push_back({picture, x, y, code, layer});
    return nextHandle++;
  }
  bool removePlacedTile(mission::MissionDocument&, int record) override {
    if (record < 0 || record >= placedRecordCount) return false;
    removedRecords.push_back(record);
    --placedRecordCount;
    return true;
  }
};

} // namespace kav::test
