/*
 * Runs the Insert Item dialog, then places its choice into the current page's document.
 * InsertItemModel fills its list from either the page's insert list (the utility class) or the
 * item catalog, which it filters by class, subtypes, sound and hidden flags. It keeps a cursor row
 * and writes the chosen entry back into the shared InsertSettings on accept. insertAt opens that
 * model through the host, then inserts one item at the clicked world position, or repeats random
 * drops inside a dragged rectangle or oval. It finally prunes the selection and reports the change
 * once.
 */
#include "shell/insert_item.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "gamedata/image.h"
#include "gamedata/model.h"
#include "gamedata/model_registry.h"
#include "mission/item_catalog.h"
#include "mission/map_tiles.h"
#include "platform/paths.h"
#include "shell/application.h"
#include "shell/editing.h"
#include "shell/mouse_tools.h"
#include "shell/page_models.h"

namespace kav::shell {
namespace {

// Case-insensitive ordering: each byte is widened to unsigned char before tolower, so bytes above
// 127 never reach it as negative values; "Rock" and "rock" compare equal.
bool lessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// Keeps the low 32 bits of a 64-bit value as two's complement, so sums past the int32 range wrap;
// 0x80000000 becomes -2147483648.
std::int32_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

} // namespace

std::span<const TypeFilterEntry> insertTypeFilters() {
  return dialogs::itemTypeFilters();
}

// The drop count is copied so the dialog edits its own value, which reaches the settings only
// through accept in area mode. `cancelled` is cleared so a Cancel from an earlier opening does not
// carry over.
InsertItemModel::InsertItemModel(Application& app, InsertSettings& settings)
    : m_app(app), m_settings(settings), m_dropCount(settings.dropCount) {
  m_settings.cancelled = false;
  refill();
}

void InsertItemModel::setTypeFilter(int typeClass) {
  m_settings.typeFilter = typeClass;
  refill();
}

std::vector<std::string> InsertItemModel::subtypeNames() const {
  return m_app.itemCatalog().subtypes().names();
}

bool InsertItemModel::subtypeSelected(int position) const {
  const auto& s = m_settings.subtypeSelection;
  return std::find(s.begin(), s.end(), position) != s.end();
}

// The position is removed first, so selecting it twice leaves one entry and deselecting removes
// it. It is appended again only when it lies in [0, kMaxSubtypes) and the list is not full; other
// positions are dropped silently.
void InsertItemModel::setSubtypeSelected(int position, bool selected) {
  auto& s = m_settings.subtypeSelection;
  std::erase(s, position);
  if (selected && position >= 0 && position < mission::kMaxSubtypes &&
      s.size() < static_cast<std::size_t>(mission::kMaxSubtypes))
    s.push_back(position);
  refill();
}

void InsertItemModel::clearSubtypes() {
  m_settings.subtypeSelection.clear();
  refill();
}

void InsertItemModel::setExcludeSubtypes(bool on) {
  m_settings.excludeSubtypes = on;
  refill();
}

void InsertItemModel::refill() {
  m_entries.clear();
  const Page& page = m_app.currentPage();
  // The utility class offers the page's insert list by position instead of the catalog.
  if (m_settings.typeFilter == mission::kClassUtility) {
    for (std::size_t i = 0; i < page.insertList.size(); ++i)
      m_entries.push_back({page.insertList[i].name, static_cast<int>(i)});
  } else {
    const mission::ItemCatalog& catalog = m_app.itemCatalog();
    mission::SubtypeSet wanted{};
    for (int bit : m_settings.subtypeSelection) mission::addSubtype(wanted, bit);
    const auto records = catalog.records();
    for (std::size_t i = 0; i < records.size(); ++i) {
      const mission::CatalogRecord& r = records[i];
      // Records of class 0 are never offered, whatever the filter.
      if (r.type_class == 0) continue;
      if (m_settings.typeFilter != 0 && m_settings.typeFilter != r.type_class) continue;
      if (!m_app.showSounds() && mission::hasAmbientSound(r.subtypes)) continue;
      // A record stays when the subset test differs from excludeSubtypes: without exclusion its
      // subtypes must include every selected one, with exclusion they must not.
      if (mission::isSubsetOf(wanted, r.subtypes) == m_settings.excludeSubtypes) continue;
      if (!m_app.options().showAll && (r.attrib & mission::kAttribHidden)) continue;
      // Name and graphic are fixed arrays that may fill their size without a terminator, so
      // strnlen bounds each copy.
      const std::string name(r.name, strnlen(r.name, sizeof r.name));
      const std::string graphic(r.graphic, strnlen(r.graphic, sizeof r.graphic));
      // The graphic comes first so the sort groups entries by graphic; accept takes the name back
      // out from after the tab.
      m_entries.push_back({graphic.empty() ? name : graphic + "\t" + name, static_cast<int>(i)});
    }
  }
  // The sort is stable, so texts equal but for case keep their catalog or insert-list order.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const InsertListEntry& a, const InsertListEntry& b) {
                     return lessNoCase(a.text, b.text);
                   });
  // The cursor returns to the row holding the remembered choice; when that row is gone it falls to
  // row 0, and an empty list leaves -1.
  const int keep = m_settings.typeFilter == mission::kClassUtility ? m_settings.chosenPosition
                                                                   : m_settings.chosenIndex;
  m_cursor = m_entries.empty() ? -1 : std::max(rowOf(keep), 0);
}

int InsertItemModel::rowOf(int data) const {
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].data == data) return static_cast<int>(i);
  return -1;
}

// Out-of-range rows are ignored. A catalog index is remembered at once so that a refill after a
// filter change keeps the cursor on it; a utility position is stored only by accept.
void InsertItemModel::setCursor(int row) {
  if (row < 0 || row >= static_cast<int>(m_entries.size())) return;
  m_cursor = row;
  if (m_settings.typeFilter != mission::kClassUtility)
    m_settings.chosenIndex = m_entries[static_cast<std::size_t>(row)].data;
}

PreviewPicture InsertItemModel::preview() const {
  PreviewPicture out;
  if (m_cursor < 0) return out;
  const int data = m_entries[static_cast<std::size_t>(m_cursor)].data;
  const Page& page = m_app.currentPage();
  if (m_settings.typeFilter == mission::kClassUtility) {
    // A page without tiles, or utility positions 0 to 2, gives no picture.
    if (!page.tiles || data <= 2) return out;
    const std::size_t entry = static_cast<std::size_t>(data);
    // An in-range entry's value names the tile picture; it is copied as one kTileSize square.
    const int picture = entry < page.insertList.size() ? page.insertList[entry].value : data - 3;
    const std::uint32_t* pixels = page.tiles->picture(picture);
    if (!pixels) return out;
    out.width = out.height = gamedata::kTileSize;
    out.pixels.assign(pixels, pixels + gamedata::kTilePixels);
    return out;
  }
  const mission::CatalogRecord* record = m_app.itemCatalog().record(data);
  return record ? dialogs::graphicPreview(*record, kPreviewWidth) : out;
}

// Click and drop insertions remember separate random-facing choices; areaMode picks which one the
// box shows and edits.
bool InsertItemModel::randomFacing() const {
  return m_settings.areaMode ? m_settings.dropRandomFacing : m_settings.randomFacing;
}

void InsertItemModel::setRandomFacing(bool on) {
  (m_settings.areaMode ? m_settings.dropRandomFacing : m_settings.randomFacing) = on;
}

// An empty list ends like Cancel.
bool InsertItemModel::accept() {
  if (m_cursor < 0) {
    m_settings.cancelled = true;
    return false;
  }
  // The page is marked modified on OK, before any insertion is attempted.
  m_app.currentPage().modified = true;
  const InsertListEntry& e = m_entries[static_cast<std::size_t>(m_cursor)];
  // The entry's own position in the insert list, whatever order the texts sort in.
  m_settings.chosenPosition = e.data;
  // For catalog entries, chosenIndex takes the catalog index and chosenPosition is overwritten
  // with the sorted row.
  if (m_settings.typeFilter != mission::kClassUtility) {
    m_settings.chosenIndex = e.data;
    m_settings.chosenPosition = m_cursor;
  }
  // The name is the text after the first tab, or the whole text, cut to 99 characters:
  // "rock\trock_03" gives "rock_03".
  const std::size_t tab = e.text.find('\t');
  m_settings.chosenName = tab == std::string::npos ? e.text : e.text.substr(tab + 1);
  if (m_settings.chosenName.size() > 99) m_settings.chosenName.resize(99);
  // Only a drag keeps the edited drop count; a click leaves the stored count as it was.
  if (m_settings.areaMode) m_settings.dropCount = m_dropCount;
  m_settings.cancelled = false;
  return true;
}

// --- the insertion ---

namespace {

// A utility item (ruler or map tile) from insert-list position `position`;
// false when a map tile could not be placed.
bool insertUtility(Application& app, int position, std::int32_t x, std::int32_t y, std::int32_t z,
                   bool randomFacing, int& inserted) {
  Page& page = app.currentPage();
  mission::MissionDocument& doc = *page.document;
  if (position < 0 || static_cast<std::size_t>(position) >= page.insertList.size()) return false;
  const std::int32_t value = page.insertList[static_cast<std::size_t>(position)].value;
  int record = -1;
  // Map tiles are snapped to whole metres and added to the tile layer before the item exists, so
  // the item can record the tile's number.
  if (position >= mission::kFirstMapTileType) {
    x = mission::wholeMetres(x);
    y = mission::wholeMetres(y);
    if (!page.tiles) return false;
    record = page.tiles->addTile(value, x, y, 0, 0);
    if (record < 0) return false;
  }
  const int index = mission::createUtilityItem(doc, position, x, y, z, value);
  // When the item cannot be created, the tile just added is deleted, so no tile is left without
  // its item.
  if (index < 0) {
    if (record >= 0) page.tiles->deleteTile(record);
    return false;
  }
  mission::Item& item = doc.items[static_cast<std::size_t>(index)];
  if (record >= 0) item.extra_val[1] = record;
  // rand15() % 360 gives a heading from 0 to 359.
  if (randomFacing) item.facing[0] = app.editing().rand15() % 360;
  ++inserted;
  return true;
}

// The catalog index to insert: a record with numbered variants picks one.
int pickVariant(Application& app, InsertSettings& s) {
  const mission::ItemCatalog& catalog = app.itemCatalog();
  const mission::CatalogRecord* record = catalog.record(s.chosenIndex);
  // A missing record, or one whose random_size is 0 or less, is inserted as chosen.
  if (!record || record->random_size <= 0) return s.chosenIndex;
  std::string name = s.chosenName;
  // Everything after the last underscore becomes a two-digit number from 01 to random_size:
  // "rock_07" with random_size 5 and a draw of 7 gives 7 % 5 + 1 = 3, so "rock_03". A name without
  // an underscore gets the number appended.
  if (const std::size_t cut = name.rfind('_'); cut != std::string::npos) name.resize(cut + 1);
  char number[16];
  std::snprintf(number, sizeof number, "%02i", app.editing().rand15() % record->random_size + 1);
  name += number;
  // A variant the catalog does not hold keeps the chosen record.
  const int index = catalog.indexOfName(name);
  // The index is taken only when the found name equals the built one, ignoring case. It is written
  // into the settings, so the next drop starts from the variant picked here.
  if (const mission::CatalogRecord* found = catalog.record(index)) {
    const std::string foundName(found->name, strnlen(found->name, sizeof found->name));
    if (!lessNoCase(foundName, name) && !lessNoCase(name, foundName)) s.chosenIndex = index;
  }
  return s.chosenIndex;
}

// Adds the record chosen by pickVariant at (x, y, z) and counts it in `inserted`; false when there
// is no record or the document refuses the item.
bool insertCatalogItem(Application& app, InsertSettings& s, std::int32_t x, std::int32_t y,
                       std::int32_t z, bool randomFacing, int& inserted) {
  const int index = pickVariant(app, s);
  const mission::CatalogRecord* record = app.itemCatalog().record(index);
  if (!record) return false;
  mission::MissionDocument& doc = app.document();
  const int at = doc.addItem(record->id, x, y, z);
  if (at < 0) return false;
  // The page's models are loaded again after each addition, before the item's model is looked up
  // below.
  loadPageModels(app, app.currentPageIndex());
  mission::Item& item = doc.items[static_cast<std::size_t>(at)];
  if (randomFacing) item.facing[0] = app.editing().rand15() % 360;
  // Items stand on the ground through their model's "Ground" point.
  if (record->graphic[0] != '\0') {
    const std::string graphic(record->graphic, strnlen(record->graphic, sizeof record->graphic));
    if (gamedata::Model* model = gamedata::modelRegistry().find(graphic))
      if (const gamedata::UserPoint* p = gamedata::findUserPoint(*model, "Ground")) {
        // The Ground point is subtracted in 64 bits and wrapped: an item at z 0 whose Ground point
        // lies at z 0x8000 ends at z -0x8000.
        item.position[0] = wrap32(std::int64_t{item.position[0]} - p->x());
        item.position[1] = wrap32(std::int64_t{item.position[1]} - p->y());
        item.position[2] = wrap32(std::int64_t{item.position[2]} - p->z());
      }
  }
  ++inserted;
  return true;
}

// A random coordinate in [lo, lo + whole + fraction) by the drop formula.
std::int32_t dropCoordinate(Application& app, std::int32_t lo, std::int32_t fraction,
                            std::int32_t whole) {
  // f lies in [0, fraction) and w in [0, whole); whole is a multiple of 65536 here, so w is whole
  // metres. With lo 0, fraction 0x8000, whole 0x30000 and draws 5 and 2, f = 10 and w = 131072 %
  // 196608 = 0x20000, giving 0x2000A.
  const std::int32_t f = static_cast<std::int32_t>((2 * app.editing().rand15()) % fraction);
  const std::int32_t w = static_cast<std::int32_t>(
      (static_cast<std::int64_t>(app.editing().rand15()) * 65536 % whole));
  return wrap32(std::int64_t{lo} + f + w);
}

} // namespace

int insertAt(Application& app, int px, int py, bool area, int rx, int ry) {
  InsertSettings& s = app.editing().insertSettings;
  if (area && px == rx && py == ry) area = false; // a drag of no size is a click
  const mapview::WorldPosition at = app.mouseTools().pointerToWorld(px, py);
  // areaMode is set before the dialog opens, so the model shows the drop controls and the drop
  // facing choice.
  s.areaMode = area;
  {
    InsertItemModel model(app, s);
    const int code = platform::host().runDialog(model);
    // Any answer other than OK, or a cancelled model, inserts nothing.
    if (code != platform::kDialogOk || s.cancelled) return 0;
  }
  int inserted = 0;
  const bool utility = s.typeFilter == mission::kClassUtility;
  if (!area) {
    if (utility)
      insertUtility(app, s.chosenPosition, at.x, at.y, at.z, s.randomFacing, inserted);
    else
      insertCatalogItem(app, s, at.x, at.y, at.z, s.randomFacing, inserted);
  } else {
    const mapview::WorldPosition a = app.mouseTools().pointerToWorld(px, py, false);
    const mapview::WorldPosition b = app.mouseTools().pointerToWorld(rx, ry, false);
    const std::int32_t xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
    const std::int32_t ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
    const std::int64_t cx = (std::int64_t{xmin} + xmax) >> 1, cy = (std::int64_t{ymin} + ymax) >> 1;
    const std::int64_t w = std::int64_t{xmax} - xmin, h = std::int64_t{ymax} - ymin;
    // Each extent splits into whole metres, clamped to 1 to 32767 m, and a fraction of at least 1,
    // so dropCoordinate never takes a modulo by zero. A 2.5 m width (0x28000) gives 0x20000 and
    // 0x8000; a 0.25 m width gives 0x10000 and 0x4000, so drops can spread past the drag.
    const std::int32_t wi = static_cast<std::int32_t>(std::clamp<std::int64_t>(w & ~0xFFFFll, 65536, 0x7FFF0000));
    const std::int32_t wf = static_cast<std::int32_t>(std::max<std::int64_t>(w & 0xFFFF, 1));
    const std::int32_t hi = static_cast<std::int32_t>(std::clamp<std::int64_t>(h & ~0xFFFFll, 65536, 0x7FFF0000));
    const std::int32_t hf = static_cast<std::int32_t>(std::max<std::int64_t>(h & 0xFFFF, 1));
    const double rxm = static_cast<double>(w >> 1) / 65536.0, rym = static_cast<double>(h >> 1) / 65536.0;
    // An oval of no width or height cannot be hit by the acceptance test; its
    // samples are taken as they fall.
    const bool oval = s.oval && rxm > 0 && rym > 0;
    for (unsigned n = 0; n < s.dropCount; ++n) {
      std::int32_t x = 0, y = 0;
      // Oval drops are redrawn until the point lies inside the ellipse centred on the drag (u*u +
      // v*v <= 1); after more than 10000 tries the last sample is used.
      for (int tries = 0;; ++tries) {
        x = dropCoordinate(app, xmin, wf, wi);
        y = dropCoordinate(app, ymin, hf, hi);
        if (!oval) break;
        const double u = static_cast<double>(x - cx) / 65536.0 / rxm;
        const double v = static_cast<double>(y - cy) / 65536.0 / rym;
        if (u * u + v * v <= 1.0 || tries > 10000) break;
      }
      if (utility) {
        // Utility drops stop at the first tile or item that cannot be placed and never take a
        // random facing, while catalog drops go on after a failure; every drop uses the click's
        // height at.z.
        if (!insertUtility(app, s.chosenPosition, x, y, at.z, false, inserted)) break;
      } else {
        insertCatalogItem(app, s, x, y, at.z, s.dropRandomFacing, inserted);
      }
    }
  }
  // Selection entries at or past itemCount are removed, so each kept entry names an existing item.
  app.currentPage().selection.erase(
      std::remove_if(app.currentPage().selection.begin(), app.currentPage().selection.end(),
                     [&](int i) { return i >= app.document().itemCount(); }),
      app.currentPage().selection.end());
  itemsChanged(app);
  return inserted;
}

// The handler holds `app` by reference, so the Application must outlive the mouse tools; the
// returned count is discarded.
void installInsertion(Application& app) {
  app.mouseTools().setInsertHandler(
      [&app](int px, int py, bool area, int rx, int ry) { insertAt(app, px, py, area, rx, ry); });
}

} // namespace kav::shell
