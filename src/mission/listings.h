#pragma once
// The plain-text listings written for people: the numbered lists of a mission
// (groups, teleport targets, area triggers, waypoint lists), its events, and
// at every binary export the asset files its items need. Nothing reads them
// back.
//
// Every listing is built as text first and then written in one go with CR LF
// line ends through a temporary file, so a file that cannot be created leaves
// nothing behind. The writers never change the document: the list writers use
// the derived counts and used flags as they stand (the editors recount before
// they open).

#include <optional>
#include <string>
#include <string_view>

#include "mission/event_vocabulary.h"

namespace kav::mission {

class MissionDocument;

// The time a listing is written, in the order its headers take it.
struct DateStamp {
  int month = 1; // 1..12
  int day = 1;
  int year = 1970; // with the century
  int hour = 0;
  int minute = 0;
};
DateStamp localDateStamp();

enum class NumberedList { Groups, TeleportTargets, AreaTriggers, Waypoints };

// The text of a list: its header and one line per entry, in number order.
std::string numberedListText(NumberedList list, const MissionDocument& document,
                             const DateStamp& stamp);
// The text of one event with its header; nothing when `event` is not a live
// event (the events editor passes -1 when none is selected).
std::optional<std::string> eventText(const PageContext& page, int event, const DateStamp& stamp);
// The header and every live event, one empty line after each.
std::string allEventsText(const PageContext& page, const DateStamp& stamp);
// One event without a header: its name and settings, its described triggers
// and actions.
std::string eventBody(const PageContext& page, int event);

// The asset listing's file: the mission path with the extension "ifl".
std::string assetListingPath(std::string_view missionPath);
// The asset listing of the document's live items; nothing for a mission that
// was never saved (empty path).
std::optional<std::string> assetListingText(const MissionDocument& document,
                                            std::string_view missionPath);

// --- writers: true when the file was written ---
// A file that cannot be created is left as it was.
bool writeNumberedList(NumberedList list, const MissionDocument& document, const std::string& path,
                       const DateStamp& stamp = localDateStamp());
// Writes nothing (and returns false) when `event` is not a live event.
bool writeEvent(const PageContext& page, const std::string& path, int event,
                const DateStamp& stamp = localDateStamp());
bool writeAllEvents(const PageContext& page, const std::string& path,
                    const DateStamp& stamp = localDateStamp());
// Writes the listing next to the mission file; nothing for an empty path.
bool writeAssetListing(const MissionDocument& document, std::string_view missionPath,
                       std::string* error = nullptr);

// --- printing from the editors ---
// Ask for the file with the save prompt (text files; the user confirms before
// an existing file is replaced), then write. Cancelling writes nothing; so does
// printing event -1 (no event selected), which asks nothing. True when written.
bool printNumberedList(NumberedList list, const MissionDocument& document);
bool printEvent(const PageContext& page, int event);
bool printAllEvents(const PageContext& page);

// Writes `text` as a text file: every line end becomes CR LF. A read-only file
// is not replaced; false with the reason in `error` when nothing was written.
bool writeTextFile(const std::string& path, std::string_view text, std::string* error = nullptr);

} // namespace kav::mission
