// The MIS reader on any bytes: it must never crash or store past a field or a
// slot, and whatever it accepts must come out of the writer as a file that
// reads back (the writer never produces a file the reader refuses), and the
// integrity check runs over it. Run with
// the dictionary fuzz/mis_reader.dict to reach the keys quickly.

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "gamedata/maptile.h"
#include "mission/catalogs.h"
#include "mission/integrity_check.h"
#include "mission/mis_format.h"
#include "mission/services.h"
#include "platform/console_platform.h"
#include "tools/map_colours.h"

namespace {

using namespace kav::mission;

// A small catalog: the special markers, a few classes, names for type
// resolution (one without a graphic).
class Catalog : public ItemCatalogSource {
 public:
  Catalog() {
    const struct {
      int type, cls;
      const char *name, *iai;
    } records[] = {{kTypeWaypoint, kClassMarker, "Waypoint", "wp"},
                   {kTypeAreaTrigger, kClassMarker, "Area Point", ""},
                   {kTypeTeleportTarget, kClassMarker, "Teleport", ""},
                   {1000, kClassPerson, "Rifleman", "soldier_long_name"},
                   {2000, kClassVehicle, "Truck", "truck"},
                   {5005, kClassBuilding, "Bunker", ""}};
    for (const auto& r : records) {
      CatalogItemDefaults d;
      d.catalogIndex = static_cast<int>(m_records.size()) + 1;
      d.typeClass = r.cls;
      d.attributeFlags = static_cast<std::uint32_t>(r.type % 4);
      m_records[r.type] = {d, r.name, r.iai};
    }
  }
  int indexOfId(int typeId) const override {
    auto it = m_records.find(typeId);
    return it == m_records.end() ? 0 : it->second.defaults.catalogIndex;
  }
  std::optional<CatalogItemDefaults> itemDefaults(int typeId) const override {
    auto it = m_records.find(typeId);
    if (it == m_records.end()) return std::nullopt;
    return it->second.defaults;
  }
  std::optional<Names> namesOfId(int typeId) const override {
    auto it = m_records.find(typeId);
    if (it == m_records.end()) return std::nullopt;
    return Names{it->second.name, it->second.iai};
  }
  int idOfName(std::string_view name) const override {
    for (const auto& [id, r] : m_records)
      if (r.name == name && id != 5005) return id;
    return 0;
  }

 private:
  struct Record {
    CatalogItemDefaults defaults;
    std::string name, iai;
  };
  std::map<int, Record> m_records;
};

class Terrain : public TerrainSource {
 public:
  std::int32_t groundHeight(const MissionDocument&, std::int32_t x, std::int32_t y) const override {
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(x) ^ static_cast<std::uint32_t>(y)) & 0xFFFFFu);
  }
  std::string firstEnvironmentFile() override { return "day.env"; }
  void loadEnvironment(MissionDocument&) override {}
};

// A tile manager that fills up, so that refused tiles are dropped too (and
// pictures beyond what a record can name stay unplaced), and the map colours
// as the editor keeps them.
class Pages : public PageHooks {
 public:
  int placed = 0;
  kav::tools::MapColourTable colours;
  int placeTile(int picture, std::int32_t, std::int32_t, int, int) override {
    if (picture < 0 || picture > 255) return -1;
    return placed < 64 ? placed++ : kav::gamedata::kTileTableFull;
  }
  void releaseMapColours(const MissionDocument& d) override { colours.release(d); }
  bool readMapColourKey(MissionDocument& d, std::string_view key, std::string_view value) override {
    return colours.readKey(d, key, value);
  }
  void writeMapColourKeys(const MissionDocument& d, std::string& out) override {
    colours.writeKeys(d, out);
  }
};

constexpr std::string_view kWeaponDef = "weapon WPN_M4AUTO\r\n loadout_selectable 1\r\nEND\r\n"
                                        "weapon WPN_colt45\r\n loadout_selectable 1\r\nEND\r\n"
                                        "weapon WPN_KNIFE\r\nEND\r\n"
                                        "weapon WPN_AT4\r\n loadout_selectable 1\r\nEND\r\n";

struct Setup {
  Catalog catalog;
  GameCatalogs catalogs;
  Terrain terrain;
  Pages pages;
  std::ostringstream sink;
  kav::platform::ConsolePlatform platform{sink};
  kav::platform::ScopedPlatform scope{platform};
  ScopedServices services{&catalog, &terrain, &pages};
  std::unique_ptr<MissionDocument> doc = std::make_unique<MissionDocument>();

  Setup() {
    catalogs.weapons.loadBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(kWeaponDef.data()), kWeaponDef.size()),
        nullptr);
    setGameCatalogs(&catalogs);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup* setup = new Setup;
  MissionDocument& doc = *setup->doc;
  setup->pages.placed = 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MisView view;
  MisError error;
  if (!parseMission(doc, text, PageRole::Current, &view, &error)) return 0;
  finishLoadedMission(doc, "fuzz.mis");
  // The integrity check reads whatever a mission file can hold.
  (void)checkMission(doc, setup->catalogs.items);

  // What was read is written and must read back.
  const std::string written = formatMission(doc, view, std::tm{});
  setup->pages.placed = 0;
  if (!parseMission(doc, written, PageRole::Current, &view, &error)) {
    std::fprintf(stderr, "the writer's output does not read back: line %d: %s\n", error.line,
                 error.reason.c_str());
    std::abort();
  }
  return 0;
}
