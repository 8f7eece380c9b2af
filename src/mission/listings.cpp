/*
 * Turns a mission document into plain-text listings and writes them to disk. Each listing is first
 * built as a string, by numberedListText, eventText, allEventsText or assetListingText. It is then
 * passed to writeTextFile, which adds carriage returns and writes atomically. The write functions
 * take a path, and the print functions first ask the user for one through a save prompt. Headers
 * carry the mission path and a DateStamp. Most lines come from the text table through
 * displayFormat, and the rest from fixed formats through fixedFormat.
 */
#include "mission/listings.h"

#include <algorithm>
#include <ctime>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mission/document.h"
#include "mission/services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "text/format.h"
#include "text/text_util.h"
#include "text/textbin.h"

namespace kav::mission {
namespace {

std::string fixedFormat(std::string_view format, std::initializer_list<text::FormatArg> args) {
  // A format the checker rejects yields an empty string, so that line is left out of the listing
  // rather than failing the write.
  return text::formatChecked(format, args).value_or(std::string());
}

// The header of a list: a text-table format, or (teleport targets) a fixed one.
std::string listHeader(NumberedList list, const MissionDocument& doc, const DateStamp& d) {
  const std::string path(textOf(doc.general.path));
  // Groups, area triggers and waypoints take their header from the "File I/O" text table, while
  // teleport targets use the fixed format. An enum value outside the four cases gives an empty
  // header.
  switch (list) {
  case NumberedList::Groups:
    return text::displayFormat("File I/O", "GROUP_LIST_HEADER",
                               {path, d.month, d.day, d.year, d.hour, d.minute});
  case NumberedList::TeleportTargets:
    return fixedFormat("//Group List for %s, saved on %i/%i/%i, %i:%2i\n",
                       {path, d.month, d.day, d.year, d.hour, d.minute});
  case NumberedList::AreaTriggers:
    return text::displayFormat("File I/O", "AREATRIGGER_LIST_HEADER",
                               {path, d.month, d.day, d.year, d.hour, d.minute});
  case NumberedList::Waypoints:
    return text::displayFormat("File I/O", "WAYPOINT_LIST_HEADER",
                               {path, d.month, d.day, d.year, d.hour, d.minute});
  }
  return {};
}

// Collects names in the order first met, each once without regard to case.
class NameList {
 public:
  void add(std::string_view name) {
    if (name.empty()) return;
    // Duplicates are found through the lowercased name, but the first spelling met is kept: "Tank"
    // then "TANK" lists only "Tank".
    if (m_seen.insert(text::lowerCopy(name)).second) m_names.emplace_back(name);
  }
  const std::vector<std::string>& names() const { return m_names; }

 private:
  std::vector<std::string> m_names;
  std::unordered_set<std::string> m_seen;
};

std::optional<std::string> askForTextFile() {
  platform::FilePromptRequest request;
  request.save = true;
  request.filterDescription = text::displayText("File I/O", "TEXT_FILE_FILTER_DES");
  request.filterPattern = text::displayText("File I/O", "TEXT_FILE_FILTER_EXT");
  // "*.txt" proposes the extension "txt" for a name typed without one.
  const std::string_view pattern = request.filterPattern;
  // Only a single pattern of the form "*.ext" gives a default: "*.txt" gives "txt", and
  // "*.txt;*.log" gives none.
  if (pattern.size() > 2 && pattern.substr(0, 2) == "*." &&
      pattern.find(';') == std::string_view::npos)
    request.defaultExtension = std::string(pattern.substr(2));
  // Has no value when the prompt gives no path, and the print functions then return false without
  // writing.
  return platform::host().filePrompt(request);
}

} // namespace

DateStamp localDateStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a struct owned by the caller, and on failure the stamp is the default one.
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and the +1900.
  if (!localtime_r(&now, &local)) return {};
  return {local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min};
}

std::string numberedListText(NumberedList list, const MissionDocument& doc,
                             const DateStamp& stamp) {
  std::string out = listHeader(list, doc, stamp);
  switch (list) {
  case NumberedList::Groups:
    // Slot 0 of each list is never listed, since every loop starts at 1. Groups and teleport
    // targets appear only with a description. Area triggers also appear when used, and waypoint
    // lists also when they have members, with the count in parentheses: "  7 - Patrol (4)".
    for (int n = 1; n < kGroupSlots; ++n) {
      const Group& g = doc.groups[static_cast<std::size_t>(n)];
      if (!textEmpty(g.description))
        out += fixedFormat("%2i - %s\n", {n, std::string(textOf(g.description))});
    }
    break;
  case NumberedList::TeleportTargets:
    for (int n = 1; n < kTeleportTargetSlots; ++n) {
      const TeleportTarget& t = doc.teleport_targets[static_cast<std::size_t>(n)];
      if (!textEmpty(t.description))
        out += fixedFormat("%2i - %s\n", {n, std::string(textOf(t.description))});
    }
    break;
  case NumberedList::AreaTriggers:
    for (int n = 1; n < kAreaTriggerSlots; ++n) {
      const AreaTrigger& a = doc.area_triggers[static_cast<std::size_t>(n)];
      if (a.used != 0 || !textEmpty(a.description))
        out += fixedFormat("%3i - %s\n", {n, std::string(textOf(a.description))});
    }
    break;
  case NumberedList::Waypoints:
    for (int n = 1; n < kWaypointListSlots; ++n) {
      const WaypointList& w = doc.waypoints[static_cast<std::size_t>(n)];
      if (w.member_count != 0 || !textEmpty(w.description))
        out +=
            fixedFormat("%3i - %s (%i)\n", {n, std::string(textOf(w.description)), w.member_count});
    }
    break;
  }
  return out;
}

std::string eventBody(const PageContext& page, int event) {
  const MissionDocument& doc = page.document;
  // An event number out of range gives an empty body; allEventsText only passes valid numbers.
  if (event < 0 || event >= doc.eventCount()) return {};
  const Event& e = doc.events[static_cast<std::size_t>(event)];
  std::string out =
      text::displayFormat("Write Event", "EVENT_NUMBER", {event, std::string(textOf(e.name))});
  // Attribute bit 0x1 adds the reset line with reset_value, 0x2 the pre-mission line and 0x4 the
  // post-mission line. A delay line appears only for a nonzero delay.
  if (e.attrib & 0x1) out += text::displayFormat("Write Event", "RESET_AFTER", {e.reset_value});
  if (e.delay_value != 0) out += text::displayFormat("Write Event", "DELAY_EVENT", {e.delay_value});
  if (e.attrib & 0x2) out += text::displayFormat("Write Event", "PRE_MISSION_EVENT", {});
  if (e.attrib & 0x4) out += text::displayFormat("Write Event", "POST_MISSION_EVENT", {});
  // A damaged count never reads past the 20 rows.
  const int triggers = std::clamp(e.trigger_count, 0, kEventRows);
  const int actions = std::clamp(e.action_count, 0, kEventRows);
  if (triggers != 0) {
    out += text::displayFormat("Write Event", "TRIGGERS", {});
    // Each row is indented by four spaces. The describe functions are given the page context and
    // the event and row numbers, not the row itself.
    for (int r = 0; r < triggers; ++r) out += "    " + describeTrigger(page, event, r) + "\n";
  }
  if (actions != 0) {
    out += text::displayFormat("Write Event", "ACTIONS", {});
    for (int r = 0; r < actions; ++r) out += "    " + describeAction(page, event, r) + "\n";
  }
  return out;
}

std::optional<std::string> eventText(const PageContext& page, int event, const DateStamp& d) {
  const MissionDocument& doc = page.document;
  // Returning nullopt here rather than an empty string lets writeEvent refuse to create a file for
  // a bad event number.
  if (event < 0 || event >= doc.eventCount()) return std::nullopt;
  const std::string path(textOf(doc.general.path));
  return text::displayFormat("Write Event", "EVENT_HEADER",
                             {event, path, d.month, d.day, d.year, d.hour, d.minute}) +
         eventBody(page, event);
}

std::string allEventsText(const PageContext& page, const DateStamp& d) {
  const MissionDocument& doc = page.document;
  const std::string path(textOf(doc.general.path));
  std::string out = text::displayFormat("Write Event", "EVENT_LIST_HEADER",
                                        {path, d.month, d.day, d.year, d.hour, d.minute});
  // Every event is listed, and each body is followed by a blank line.
  for (int e = 0; e < doc.eventCount(); ++e) out += eventBody(page, e) + "\n";
  return out;
}

std::string assetListingPath(std::string_view missionPath) {
  // The listing sits next to the mission, with the extension replaced by "ifl".
  return platform::setExtension(missionPath, "ifl");
}

std::optional<std::string> assetListingText(const MissionDocument& doc,
                                            std::string_view missionPath) {
  // A mission without a path has nowhere to put its listing.
  if (missionPath.empty()) return std::nullopt;
  // A script whose name matches the table's "NULL" text, in any case, means no script and is not
  // listed.
  const std::string nullName = text::displayText("Dialog Message", "NULL");
  NameList models, scripts, animations, shadows;
  // Catalog records by type, looked up once per type.
  std::unordered_map<int, std::optional<CatalogItemNames>> records;
  for (const Item& item : doc.liveItems()) {
    // Each type is asked of the catalog once. An unknown type is cached as nullopt, so its items
    // add only their script.
    auto [it, added] = records.try_emplace(item.type_id);
    if (added) it->second = catalog().itemNames(item.type_id);
    if (const auto& names = it->second) {
      models.add(names->graphic);
      models.add(names->husk);
      models.add(names->huskfinal);
      animations.add(names->animDef);
      shadows.add(names->shadow);
    }
    const std::string_view script = textOf(item.ai_textfile);
    if (!text::equalsIgnoringCase(script, nullName)) scripts.add(script);
  }

  std::string out =
      fixedFormat("Mission Assets: %s\n\n", {std::string(platform::fileNamePart(missionPath))});
  struct Section {
    const char* header;
    const char* line;
    const NameList& names;
  };
  // Each section prints its name count, then one line per name with the asset's extension added.
  // Sections after the first start with a blank line.
  const Section sections[] = {
      {"  3DI listing (%d)\n", "    %s.3di\n", models},
      {"\n  AIP listing (%d)\n", "    %s.aip\n", scripts},
      {"\n  ADM listing (%d)\n", "    %s.adm\n", animations},
      {"\n  TGA listing (%d)\n", "    %s.tga\n", shadows},
  };
  for (const Section& s : sections) {
    out += fixedFormat(s.header, {static_cast<int>(s.names.names().size())});
    for (const std::string& name : s.names.names()) out += fixedFormat(s.line, {name});
  }
  out += "\n\n";
  return out;
}

bool writeTextFile(const std::string& path, std::string_view text, std::string* error) {
  std::string bytes;
  // Reserves about one extra byte per 16 for the inserted carriage returns.
  bytes.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone LF becomes CRLF, and an existing CRLF is kept: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bytes.push_back('\r');
    bytes.push_back(text[i]);
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return platform::writeFileAtomic(path, std::span<const std::uint8_t>(data, bytes.size()), error);
}

bool writeNumberedList(NumberedList list, const MissionDocument& document, const std::string& path,
                       const DateStamp& stamp) {
  // No error text is passed back here; only the bool result tells of a failed write.
  return writeTextFile(path, numberedListText(list, document, stamp));
}

bool writeEvent(const PageContext& page, const std::string& path, int event,
                const DateStamp& stamp) {
  const auto text = eventText(page, event, stamp);
  return text && writeTextFile(path, *text);
}

bool writeAllEvents(const PageContext& page, const std::string& path, const DateStamp& stamp) {
  return writeTextFile(path, allEventsText(page, stamp));
}

bool writeAssetListing(const MissionDocument& document, std::string_view missionPath,
                       std::string* error) {
  const auto text = assetListingText(document, missionPath);
  return text && writeTextFile(assetListingPath(missionPath), *text, error);
}

bool printNumberedList(NumberedList list, const MissionDocument& document) {
  const auto path = askForTextFile();
  return path && writeNumberedList(list, document, *path);
}

bool printEvent(const PageContext& page, int event) {
  // The range is checked before the prompt, so a bad event number never opens a dialog.
  if (event < 0 || event >= page.document.eventCount()) return false;
  const auto path = askForTextFile();
  return path && writeEvent(page, *path, event);
}

bool printAllEvents(const PageContext& page) {
  const auto path = askForTextFile();
  return path && writeAllEvents(page, *path);
}

} // namespace kav::mission
