#pragma once
// What the events editor and the list editors need of the page they work on:
// its document and tables, its selection, the map's visibility rule and a
// redraw. The shell fills it for the current page; tests fill it by hand.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mission/document.h"
#include "mission/event_vocabulary.h"

namespace kav::dialogs {

struct EditorPage {
  mission::MissionDocument& document;
  const text::TextTable* missionTable = nullptr;
  const text::SoundNameTable* soundNames = nullptr;
  // The page's selection (item indexes, focus last); null where nothing selects.
  std::vector<int>* selection = nullptr;
  // Whether item `index` is shown on the map; unset counts every item as shown.
  std::function<bool(int index)> visible;
  // Redraws the map after a change it shows.
  std::function<void()> redraw;

  mission::PageContext context() const { return {document, missionTable, soundNames}; }
  bool isVisible(int index) const { return !visible || visible(index); }
  void redrawMap() const {
    if (redraw) redraw();
  }
};

// A number typed into a text field, read as atoi reads it (a non-number is 0).
int typedNumber(std::string_view text);

// `text` cut to at most `limit` bytes, never in the middle of a UTF-8 sequence.
std::string cutText(std::string_view text, std::size_t limit);

} // namespace kav::dialogs
