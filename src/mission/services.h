#pragma once
// What the mission document needs from the rest of the editor, as three small
// interfaces: the item catalog, the terrain, and the page that owns a document.
// Each is installed process-wide by its owner (start-up, or a test with
// ScopedServices); until then a neutral stand-in answers: an empty catalog,
// flat ground at height 0, and pages that do nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kav::mission {

class MissionDocument;

// The fields of a catalog record that a newly placed item inherits.
struct CatalogItemDefaults {
  int catalogIndex = 0;
  int typeClass = 0;
  std::uint32_t attributeFlags = 0; // kCatalogGood, kCatalogEvil, ...
  int maxAttackDist = 16;
  int minEngagementDist = 16;
  int maxEngagementDist = 320;
  int fireTimer = 10;
  std::string defaultAip; // AI file name without extension; may be empty
};

// The names a catalog record gives its items: what the event value lists show
// and what the asset listing collects. The views stay valid until the catalog
// is loaded again.
struct CatalogItemNames {
  std::string_view name;
  std::string_view graphic;
  std::string_view husk;
  std::string_view huskfinal;
  std::string_view shadow;
  std::string_view animDef;
};

inline constexpr std::uint32_t kCatalogGood = 0x01;
inline constexpr std::uint32_t kCatalogEvil = 0x02;

class ItemCatalogSource {
 public:
  virtual ~ItemCatalogSource() = default;
  // Index of the first record with this type_id; 0 for type 101 or when no
  // record has it (0 doubles as "not found").
  virtual int indexOfId(int typeId) const = 0;
  // The record's defaults; nothing for type 101 and for an unknown id.
  virtual std::optional<CatalogItemDefaults> itemDefaults(int typeId) const = 0;

  // The names the mission file gives an item of this type: the record's name
  // and its iai name. Nothing for type 101 and for an unknown id. The views
  // stay valid while the catalog is loaded.
  struct Names {
    std::string_view name;
    std::string_view iaiName;
  };
  virtual std::optional<Names> namesOfId(int typeId) const {
    (void)typeId;
    return std::nullopt;
  }
  // The id of the first record with this name (without regard to case) and a
  // non-empty graphic; 0 when there is none.
  virtual int idOfName(std::string_view name) const {
    (void)name;
    return 0;
  }
  // The record's names; nothing for type 101 and for an unknown id.
  virtual std::optional<CatalogItemNames> itemNames(int typeId) const {
    (void)typeId;
    return std::nullopt;
  }
};

class TerrainSource {
 public:
  virtual ~TerrainSource() = default;
  // Ground height in 16.16 world units under (x, y) on the document's terrain.
  virtual std::int32_t groundHeight(const MissionDocument& document, std::int32_t x,
                                    std::int32_t y) const = 0;
  // The first file the search for "*.env" yields (with its extension), or "".
  virtual std::string firstEnvironmentFile() = 0;
  // Loads the environment named by the document's sunset and stores its display
  // name in environment_name.
  virtual void loadEnvironment(MissionDocument& document) = 0;
};

// The page side of a document: its modified flag and history, its tiles, its
// mission text table, its map colours. The document operations always act on
// the current page's flag and history, whichever document they are given.
class PageHooks {
 public:
  virtual ~PageHooks() = default;
  virtual void markCurrentPageModified() {}
  virtual void clearCurrentPageHistory() {}
  // The current page's document (for the layer of new items); nullptr when there
  // is no page, and the given document stands in.
  virtual const MissionDocument* currentPageDocument() const { return nullptr; }

  // Reset of the current page's document: release its placed tiles and tile set,
  // clear its two tile file names, cut its insert list back to the three rulers
  // and caption the third left tab "BLOCK".
  virtual void resetPageTiles(MissionDocument&) {}
  // Reset of the current page's document: load kavmssn.bin as the page's mission
  // text table when it has none (warning once per run when it cannot be loaded).
  virtual void loadDefaultMissionText(MissionDocument&) {}
  // Every reset: free the document's map-colour record.
  virtual void releaseMapColours(const MissionDocument&) {}
  // A mission was read into `document`: load the terrain its terrain field
  // names (with what the page keeps of it, such as its tile set), so that
  // ground heights and tile placement answer for it from then on.
  virtual void loadMissionTerrain(MissionDocument& document) { (void)document; }
  // The mission reader offers every key line of the general information here
  // first; true when the map colours took it (the reader then skips it).
  virtual bool readMapColourKey(MissionDocument& document, std::string_view key,
                                std::string_view value) {
    (void)document, (void)key, (void)value;
    return false;
  }
  // The mission writer asks for the map-colour lines of the general
  // information (right after weather_type): whole lines, each ending in CR LF,
  // appended to `out`; nothing when the document has no map colours.
  virtual void writeMapColourKeys(const MissionDocument& document, std::string& out) {
    (void)document, (void)out;
  }

  // The binary export asks for the 28-byte map-colour extension of its header
  // here, just before the header is written; it stays all zero when the
  // document has no map colours.
  virtual void fillMapColourExtension(const MissionDocument& document,
                                      std::span<std::uint8_t, 28> extension) {
    (void)document, (void)extension;
  }

  // Places a map tile through the current page's tile manager; the placed-tile
  // record's index, gamedata::kTileTableFull when the manager is full, or -1
  // when it was not placed for another reason (the page has no tile manager, or
  // the picture is one a record cannot name).
  virtual int placeTile(int picture, std::int32_t x, std::int32_t y, int code, int layer) {
    (void)picture, (void)x, (void)y, (void)code, (void)layer;
    return -1;
  }
  // Deletes placed-tile record `record` of the page that owns `document` (later
  // records move down by one); false when there was no such record to delete.
  virtual bool removePlacedTile(MissionDocument& document, int record) {
    (void)document, (void)record;
    return false;
  }
};

// The installed services; never null (the stand-ins answer until owners install
// theirs).
const ItemCatalogSource& catalog();
TerrainSource& terrain();
PageHooks& pageHooks();

// Installs (or, with nullptr, removes) one service.
void setCatalog(const ItemCatalogSource* source);
void setTerrain(TerrainSource* source);
void setPageHooks(PageHooks* hooks);

// Installs the given services for a scope and restores the previous ones after
// it; a null argument leaves that service as it was.
class ScopedServices {
 public:
  ScopedServices(const ItemCatalogSource* catalog, TerrainSource* terrain, PageHooks* hooks);
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  const ItemCatalogSource* m_catalog;
  TerrainSource* m_terrain;
  PageHooks* m_hooks;
};

} // namespace kav::mission
