#pragma once
// Stand-ins for what the mission document asks of the rest of the editor: a
// small item catalog built by the test, a terrain whose ground height is a
// function the test gives, and page hooks that record every call. Install them
// with mission::ScopedServices.

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gamedata/maptile.h"
#include "mission/catalogs.h"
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

  // The names of a record: what the mission file writes (name, iai name) and
  // what the event lists and the asset listing show (name, models, shadow,
  // animation definition).
  struct RecordNames {
    std::string name = {}, iaiName = {}, graphic = {}, husk = {}, huskfinal = {}, shadow = {},
                animDef = {};
  };
  // Gives the record of `typeId` (added before) its names; a record without a
  // graphic is not found by idOfName.
  void setNames(int typeId, std::string name, std::string iaiName = {},
                std::string graphic = "model") {
    RecordNames& n = m_names[typeId] = RecordNames{};
    n.name = std::move(name);
    n.iaiName = std::move(iaiName);
    n.graphic = std::move(graphic);
  }
  // The names of the record of `typeId` (add it first); all empty until set.
  RecordNames& names(int typeId) { return m_names[typeId]; }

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
    const RecordNames& n = it->second;
    return mission::CatalogItemNames{n.name, n.graphic, n.husk, n.huskfinal, n.shadow, n.animDef};
  }
  std::optional<Names> namesOfId(int typeId) const override {
    if (!itemDefaults(typeId)) return std::nullopt;
    auto it = m_names.find(typeId);
    if (it == m_names.end()) return Names{};
    return Names{it->second.name, it->second.iaiName};
  }
  int idOfName(std::string_view name) const override {
    for (const auto& [id, n] : m_names) {
      if (n.graphic.empty() || n.name.size() != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i)
        same = std::tolower(static_cast<unsigned char>(n.name[i])) ==
               std::tolower(static_cast<unsigned char>(name[i]));
      if (same) return id;
    }
    return 0;
  }

 private:
  std::map<int, mission::CatalogItemDefaults> m_records;
  std::map<int, RecordNames> m_names;
};

// A weapon catalog read from a weapon.def that the test writes by adding
// weapons; installed (as the game catalogs) for the fake's lifetime. Slot 0 is
// "None"; each added weapon takes the next slot.
class FakeWeapons {
 public:
  FakeWeapons() { mission::setGameCatalogs(&m_catalogs); }
  ~FakeWeapons() { mission::setGameCatalogs(nullptr); }
  FakeWeapons(const FakeWeapons&) = delete;
  FakeWeapons& operator=(const FakeWeapons&) = delete;

  // Adds a weapon and returns its slot.
  int add(const std::string& name, bool selectable = true) {
    m_source +=
        "weapon " + name + "\r\n  loadout_selectable " + (selectable ? "1" : "0") + "\r\nEND\r\n";
    m_catalogs.weapons.loadBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(m_source.data()), m_source.size()),
        nullptr);
    return m_catalogs.weapons.count() - 1;
  }
  const mission::WeaponCatalog& catalog() const { return m_catalogs.weapons; }

 private:
  mission::GameCatalogs m_catalogs;
  std::string m_source;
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
  int tileCapacity = 1 << 30; // placeTile reports a full table once this many were placed
  bool hasTileManager = true;  // without one, placeTile places nothing (-1)
  std::vector<int> removedRecords;
  int placedRecordCount = 0; // records the fake tile manager holds
  std::vector<std::string> loadedTerrains;

  void markCurrentPageModified() override { ++modifiedMarks; }
  void clearCurrentPageHistory() override { ++historyClears; }
  const mission::MissionDocument* currentPageDocument() const override { return current; }
  void resetPageTiles(mission::MissionDocument& d) override { tileResets.push_back(&d); }
  void loadDefaultMissionText(mission::MissionDocument& d) override { textLoads.push_back(&d); }
  void releaseMapColours(const mission::MissionDocument& d) override {
    colourReleases.push_back(&d);
  }
  void loadMissionTerrain(mission::MissionDocument& d) override {
    loadedTerrains.emplace_back(mission::textOf(d.general.terrain));
  }
  int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) override {
    // As the page's tile manager: no manager or a picture a record cannot name
    // is not placed; a full table says so.
    if (!hasTileManager || picture < 0 || picture >= gamedata::kMaxTilePictures) return -1;
    if (static_cast<int>(placed.size()) >= tileCapacity) return gamedata::kTileTableFull;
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
