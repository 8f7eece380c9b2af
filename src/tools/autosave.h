#pragma once
// Autosave: every five minutes a copy of each page that holds items is written
// beside its mission file, the three newest kept ("_autosave1" the newest).
// The crash rescue writes its crash copies with the same save pass. Copies go
// through the MIS writer and the tile manager's ".til" writer; a pass never
// changes a document's path or its page's modified flag, and never replaces or
// moves a page's own mission or tile file.
//
// Names: the base of a page is its mission path without the extension, or,
// for a mission never saved, the program's folder and "Kav_untitled_page1" or
// "Kav_untitled_page2"; a copy is base + part + number + extension, the number
// left out when it is 0 ("D:\maps\hill.mis" gives "D:\maps\hill_autosave1.mis"
// and "D:\maps\hill_crash.mis").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mission/mis_format.h"

namespace kav::gamedata {
class TileManager;
}
namespace kav::platform {
class FixedText;
}

namespace kav::tools {

inline constexpr std::string_view kAutosaveSettingKey = "Software/ZEL/Kavpro/Autosave";
inline constexpr std::string_view kAutosaveMenuText = "&Autosave every 5 minutes";
// Where the entry goes in the File menu: after the binary-mission import.
inline constexpr int kAutosaveMenuPosition = 3;
inline constexpr int kAutosaveCopies = 3;
inline constexpr std::string_view kAutosavePart = "_autosave";
inline constexpr std::string_view kCrashPart = "_crash";
inline constexpr std::string_view kUntitledName = "Kav_untitled_page";
// A mission path longer than this gives no base, and a program folder must be
// shorter: a name cut to fit would be another file's.
inline constexpr std::size_t kMaxBasePath = 480;

// What a save pass needs of the two pages.
class PageSource {
 public:
  virtual ~PageSource() = default;
  // The document of page 0 or 1 (null when there is none).
  virtual mission::MissionDocument* document(int page) = 0;
  // The page's tile manager, or null when it has none.
  virtual const gamedata::TileManager* tiles(int page) = 0;
  // The map view as mission files carry it.
  virtual mission::MisView view() = 0;
  // Where copies of a mission never saved go, ending with "/" ("" for the
  // working directory).
  virtual std::string programFolder() = 0;
  // The files no copy may replace or move: the pages' own mission and tile
  // files.
  virtual std::vector<std::string> ownFiles() = 0;
};

// The base of page `page`'s copies (signal-safe: fixed buffers only). False,
// with `out` empty, when the page gets no base.
bool copyBase(platform::FixedText& out, const char* documentPath, const char* programFolder,
              int page);
std::optional<std::string> copyBase(std::string_view documentPath, std::string_view programFolder,
                                    int page);
// base + part + number (left out when 0) + extension.
std::string copyName(std::string_view base, std::string_view part, int number,
                     std::string_view extension);

// Called after each page's mission copy was written or tried (the crash
// rescue's checks of itself hang here).
using AfterPage = void (*)(int page);

// One save pass over both pages: pages without items or without a base are
// skipped; when rotating, copies 1 and 2 move up to 2 and 3 (".mis" and
// ".til"); then the mission goes to base + part + number + ".mis" and the
// page's placed tiles to the same name with ".til" (an old one is deleted
// when there are none). The number of pages saved; -1 when pages were tried
// and none could be saved; 0 when no page had items. `firstPath` gets the
// first copy written.
int savePass(PageSource& pages, std::string_view part, int number, bool rotate,
             std::string* firstPath = nullptr, AfterPage afterPage = nullptr);

// A stored setting text read as a 32-bit number (decimal, as the store writes
// numbers); nothing for any other text.
std::optional<std::int64_t> storedNumber(std::string_view text);

// The autosave switch of the per-user settings store: off only when the value
// is stored as a number and is 0.
bool readAutosaveSwitch();
// Stores 1 or 0; false when the store cannot be written.
bool storeAutosaveSwitch(bool on);

// The switch of one editor run and the timer's pass.
class Autosave {
 public:
  explicit Autosave(PageSource& pages) : m_pages(pages) {}

  // Reads the switch from the settings store (once, at start-up).
  void readSwitch() { m_on = readAutosaveSwitch(); }
  bool on() const { return m_on; }
  // Flips the switch and stores it; when the store cannot be written the new
  // state holds for this run only. Returns the new state.
  bool toggle();
  // Timer 1: while the switch is on, no crash rescue runs and no command waits
  // for the user in a modal box, the save pass with "_autosave", number 1,
  // rotating. Its result; 0 when nothing ran.
  int tick();

 private:
  PageSource& m_pages;
  bool m_on = true;
};

} // namespace kav::tools
