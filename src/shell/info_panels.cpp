/*
 * Produces the text lines and picture of the item panel's tabs and the center panel's caption, and
 * answers presses on those panels. itemPanelPaint first filters the current page's selection down
 * to live item indexes. It then lists the selection (tile tab), describes the focus item line by
 * line (info tab) or loads its picture (thumbnail tab). A Pen collects each line with its position
 * as painting goes down the panel. Presses do not act directly: they post a command to the main
 * window host, and they refuse while a zoom drag or another tool is under way.
 */
#include "shell/info_panels.h"

#include <cstdio>
#include <cstring>

#include "gamedata/model.h"
#include "gamedata/model_registry.h"
#include "mission/document_models.h"
#include "mission/services.h"
#include "platform/paths.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/mouse_tools.h"
#include "shell/tile_tool.h"
#include "text/textbin.h"

namespace kav::shell {
namespace {

// Reads a fixed-size char field that may lack a terminator: the text stops at the first NUL or
// after N characters, so a full field never reads past its array.
template <std::size_t N>
std::string field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// The panel's pen: where the next line goes.
class Pen {
 public:
  Pen(ItemPanelPaint& out, LayoutUnit unit) : m_out(out), m_unit(unit) {}
  void draw(std::string text) { m_out.lines.push_back({m_x, m_y, std::move(text)}); }
  void nextLine() { m_y += m_unit.lineHeight; }
  void down(int pixels) { m_y += pixels; }
  // The indent is one character width, and turning it off returns to the left edge, so indents do
  // not nest.
  void indent(bool on) { m_x = on ? m_unit.charWidth : 0; }
  const LayoutUnit& unit() const { return m_unit; }

 private:
  ItemPanelPaint& m_out;
  LayoutUnit m_unit;
  // Starts at the panel's top-left, and y only grows, so each line lands below the one before.
  int m_x = 0, m_y = 0;
};

std::string sel(std::string_view key) {
  return text::displayText("Kav Selection", key);
}

std::string selFormat(std::string_view key, std::initializer_list<text::FormatArg> args) {
  return text::displayFormat("Kav Selection", key, args);
}

// A whole-metres-and-fraction pair of a 16.16 value (arithmetic shift, as the
// game prints it).
int metres(std::int64_t v) {
  // Example: 0x00028000 gives 2 metres with fraction 0x8000 (half a metre); -0x8000 gives -1 with
  // fraction 0x8000, as the shift rounds toward minus infinity.
  return static_cast<int>(v >> 16);
}
int fraction(std::int64_t v) {
  // Always 0..65535, in 1/65536 of a metre.
  return static_cast<int>(v & 0xFFFF);
}

template <typename... Args>
std::string printed(const char* format, Args... args) {
  // snprintf cuts longer output at 599 characters and still terminates the buffer.
  char buffer[600];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Precondition: the selection is non-empty and holds only live indexes, as itemPanelPaint ensures.
// The focus is its last entry.
void paintInfo(Application& app, const std::vector<int>& selection, Pen& pen) {
  const mission::MissionDocument& doc = app.document();
  const int focus = selection.back();
  const mission::Item& item = doc.items[static_cast<std::size_t>(focus)];
  const LayoutUnit u = pen.unit();

  pen.draw(selFormat("SELECTED_NUM", {static_cast<int>(selection.size())}));
  // A gap of one and a half lines separates the count from the item details.
  pen.down(u.lineHeight + u.lineHeight / 2);
  pen.draw(selFormat("ITEM_NUM", {focus}));
  pen.nextLine();
  pen.indent(true);

  // Map tiles and rulers stop after their name and a single value line.
  if (item.isMapTile()) {
    pen.draw(selFormat("NAME-S", {"Terrain Tile"}));
    pen.nextLine();
    // The tile index is the type id less 2, e.g. type 7 prints as Index: 5.
    pen.draw(printed("Index: %d", item.type_id - 2));
    return;
  }
  if (item.isRuler()) {
    pen.draw(selFormat("NAME-S", {sel("RULER")}));
    pen.nextLine();
    // The ruler's length is held in extra_bheight as a 16.16 value.
    pen.draw(selFormat("LENGTH-D-D", {metres(item.extra_bheight), fraction(item.extra_bheight)}));
    return;
  }

  // Without a catalog record the graphic and name print empty, and the sounds and dimensions are
  // skipped.
  const mission::CatalogRecord* record = app.itemCatalog().recordOfId(item.type_id);
  const std::string graphic = record ? field(record->graphic) : std::string();
  const std::string name = record ? field(record->name) : std::string();
  pen.draw(printed("Name: %s - %s", graphic.c_str(), name.c_str()));
  pen.nextLine();
  pen.draw(selFormat("SSN#", {item.id}));
  pen.nextLine();
  pen.draw(selFormat("ITEM_TYPE", {item.item_class}));
  pen.nextLine();
  pen.draw(selFormat("FACING", {item.facing[0], item.facing[2], item.facing[3]}));
  pen.nextLine();
  pen.draw(selFormat("ITEM_WAYPOINT", {item.waypoint_id, item.wpnumber}));
  const char* axes[] = {"ITEM_X_POS", "ITEM_Y_POS", "ITEM_Z_POS"};
  for (int a = 0; a < 3; ++a) {
    pen.nextLine();
    pen.draw(selFormat(axes[a], {metres(item.position[a]), fraction(item.position[a])}));
  }

  // The ground under the item, and the item's height above sea level.
  const std::int64_t ground =
      mission::terrain().groundHeight(doc, item.position[0], item.position[1]);
  // The item's z is relative to the ground, so its height above sea level is their sum. Example:
  // ground 10.0 and z 2.5 print 12.5.
  const std::int64_t absolute = ground + item.position[2];
  pen.indent(false);
  pen.nextLine();
  pen.draw(selFormat("AZ-D-5D", {metres(absolute), fraction(absolute)}));
  pen.down(u.lineHeight / 2 + u.lineHeight);

  const int group = item.group_id;
  // Group ids outside the slots, such as -1, print with an empty description.
  const std::string groupText = group >= 0 && group < mission::kGroupSlots
                                    ? field(doc.groups[static_cast<std::size_t>(group)].description)
                                    : std::string();
  pen.draw(printed("Group: %i - %s", group, groupText.c_str()));
  pen.nextLine();
  const int layer = item.layer;
  const std::string layerText = layer >= 0 && layer < mission::kLayerSlots
                                    ? field(doc.layers[static_cast<std::size_t>(layer)].description)
                                    : std::string();
  // Layers are stored from 0 but shown from 1: layer 0 prints as Layer: 1.
  pen.draw(printed("Layer: %i - %s", layer + 1, layerText.c_str()));

  // Shots and sound loops for dawn, day, dusk and night are listed only while the sounds display
  // is on.
  if (record && app.showSounds()) {
    struct Sound {
      const char* format;
      const char* value;
      std::size_t size;
    };
    const Sound sounds[] = {
        {"S, Dawn: %s", record->shots[0], sizeof record->shots[0]},
        {"L, Dawn: %s", record->soundloops[0], sizeof record->soundloops[0]},
        {"S, Day  : %s", record->shots[1], sizeof record->shots[1]},
        {"L, Day  : %s", record->soundloops[1], sizeof record->soundloops[1]},
        {"S, Dusk: %s", record->shots[2], sizeof record->shots[2]},
        {"L, Dusk: %s", record->soundloops[2], sizeof record->soundloops[2]},
        {"S, Night: %s", record->shots[3], sizeof record->shots[3]},
        {"L, Night: %s", record->soundloops[3], sizeof record->soundloops[3]},
    };
    for (const Sound& s : sounds) {
      // strnlen bounds each read by the field's size. Empty slots are skipped, so only the sounds
      // that are set take a line.
      const std::string value(s.value, strnlen(s.value, s.size));
      if (value.empty()) continue;
      pen.nextLine();
      pen.draw(printed(s.format, value.c_str()));
    }
  }

  // Only a cached model of slot 0 with valid bounds adds the dimensions block.
  const gamedata::Model* model =
      record ? mission::cachedModel(*record, 0, gamedata::modelRegistry()) : nullptr;
  if (model && model->bounds.valid) {
    pen.down(u.lineHeight + u.lineHeight / 2);
    pen.draw(sel("DIMENSIONS"));
    pen.indent(true);
    const gamedata::Bounds& b = model->bounds;
    pen.nextLine();
    // Length, width and height are the model's extents along x, y and z.
    pen.draw(selFormat("LEN-3F", {static_cast<double>(b.max.x - b.min.x)}));
    pen.nextLine();
    pen.draw(selFormat("WTH-3F", {static_cast<double>(b.max.y - b.min.y)}));
    pen.nextLine();
    pen.draw(selFormat("HGT-3F", {static_cast<double>(b.max.z - b.min.z)}));
  }

  pen.indent(false);
  pen.down(u.lineHeight + u.lineHeight / 2);
  pen.draw(sel("MAP"));
  pen.indent(true);
  pen.nextLine();
  // The map elevation is the ground alone, unlike the absolute height above, which adds the item's
  // z.
  pen.draw(selFormat("ELEV-D-D", {metres(ground), fraction(ground)}));
}

// A map tile's picture comes from the page's tile set when one is loaded; without one it falls
// through to the catalog. Utility items, unknown types and records without a graphic give an empty
// picture. Other graphics load as .pcx files, scaled to the thumbnail width.
gamedata::PixelBlock thumbnailOf(Application& app, int focus) {
  const Page& page = app.currentPage();
  const mission::Item& item = app.document().items[static_cast<std::size_t>(focus)];
  if (page.tiles && item.isMapTile())
    return gamedata::tilePicture(*page.tiles, item.type_id - mission::kFirstMapTileType);
  const mission::CatalogRecord* record = app.itemCatalog().recordOfId(item.type_id);
  if (item.isUtility() || !record) return {};
  const std::string graphic = field(record->graphic);
  if (graphic.empty()) return {};
  return gamedata::scaleToWidth(gamedata::loadPicture(platform::setExtension(graphic, "pcx")),
                                kThumbnailWidth);
}

void paintBlock(Application& app, const std::vector<int>& selection, Pen& pen) {
  const Page& page = app.currentPage();
  // With tiles loaded, the tile tab shows only a count, or its no-tiles text for an empty
  // selection, not names.
  if (page.tiles) {
    pen.draw(selection.empty() ? sel("NO_TILES")
                               : selFormat("SELECTED_NUM", {static_cast<int>(selection.size())}));
    return;
  }
  const mission::MissionDocument& doc = app.document();
  for (int index : selection) {
    const mission::Item& item = doc.items[static_cast<std::size_t>(index)];
    std::string text;
    // Items of unknown type get an empty line, so each selected index still takes one line.
    if (item.isMapTile())
      text = sel("CHAR_TILE");
    else if (item.isRuler())
      text = sel("RULER");
    else if (const mission::CatalogRecord* record = app.itemCatalog().recordOfId(item.type_id))
      text = field(record->name);
    pen.draw(std::move(text));
    pen.nextLine();
  }
}

} // namespace

// Camera coordinates are divided by 256 for display, e.g. cameraX 2560 shows as 10.0.
std::string centerInfoText(const Application& app) {
  const mapview::ViewState& view = app.view();
  return text::displayFormat("Center Info", "TQ_CENTER_POS",
                             {view.cameraX / 256.0, view.cameraY / 256.0});
}

std::vector<int> liveSelection(const Application& app) {
  // The const_cast only lets currentPage be called. The page is only read.
  const Page& page = const_cast<Application&>(app).currentPage();
  const int count = page.document->itemCount();
  std::vector<int> out;
  out.reserve(page.selection.size());
  // Indexes outside the document are dropped and the order is kept, so the panels never index past
  // the items. The last live entry serves as the focus.
  for (int index : page.selection)
    if (index >= 0 && index < count) out.push_back(index);
  return out;
}

ItemPanelPaint itemPanelPaint(Application& app, int tab, LayoutUnit unit) {
  ItemPanelPaint out;
  Pen pen(out, unit);
  const std::vector<int> selection = liveSelection(app);
  // The tile tab comes before the empty check. With tiles it has its own empty text; without tiles
  // an empty selection shows nothing.
  if (tab == kTileTab) {
    paintBlock(app, selection, pen);
    return out;
  }
  if (selection.empty()) {
    pen.draw(sel("NO_ITEMS"));
    return out;
  }
  if (tab == kInfoTab) {
    paintInfo(app, selection, pen);
  } else if (tab == kThumbnailTab) {
    // The thumbnail shows the focus item, placed one pixel from the left.
    out.picture = thumbnailOf(app, selection.back());
    out.pictureX = 1;
  }
  return out;
}

std::vector<std::string> itemPanelTexts(Application& app, int tab, LayoutUnit unit) {
  std::vector<std::string> out;
  // The positions are dropped: only each line's text is returned.
  for (PanelLine& line : itemPanelPaint(app, tab, unit).lines) out.push_back(std::move(line.text));
  return out;
}

bool tileToolShown(const Application& app) {
  return app.tilerMode();
}

bool centerPanelPressed(Application& app) {
  // While a zoom drag is in progress the press is ignored and false is returned.
  if (app.mouseTools().zoomDragging()) return false;
  MainWindowHost* host = app.host();
  if (!host) return false;
  host->postCommand(cmd::GetCenter);
  return true;
}

bool itemPanelPressed(Application& app) {
  MouseTools& tools = app.mouseTools();
  // The press opens the attribute editor only with no active tool, no zoom drag and tiler mode
  // off.
  if (tools.tool() != MouseTool::Idle || tools.zoomDragging() || app.tilerMode()) return false;
  MainWindowHost* host = app.host();
  if (!host) return false;
  host->postCommand(cmd::EditItemAttributes);
  return true;
}

void tabChanged(Application& app) {
  // The mode is brought in line with the new tab before the map and panels are redrawn.
  app.alignWithTilerMode();
  app.redraw();
  if (MainWindowHost* host = app.host()) host->repaintPanels();
}

} // namespace kav::shell
