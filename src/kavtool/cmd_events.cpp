// kavtool describe-events, print-list, print-events and assets: a mission's
// events as the event lists describe them, and the printed listings that the
// list editors, the events editor and the export write.

#include <charconv>
#include <optional>
#include <ostream>

#include "kavtool/commands.h"
#include "kavtool/mission_session.h"
#include "mission/event_vocabulary.h"
#include "mission/listings.h"
#include "mission/mis_format.h"
#include "text/sound_names.h"

namespace kav::tool {
namespace {

// A mission read as a page holds it: the document with its own texts and
// sound names next to it.
class MissionPage {
 public:
  explicit MissionPage(Context& ctx) : m_session(ctx) {}

  // Reads the mission; false with the reason reported.
  bool load(Context& ctx, const std::string& path) {
    std::string error;
    if (!mission::loadMission(document(), path, mission::PageRole::Current, nullptr, &error)) {
      fail(ctx, error.empty() ? "cannot read " + path : error);
      return false;
    }
    m_missionTable = text::loadMissionTable(mission::textOf(document().general.path));
    m_soundNames = text::loadSoundNames(mission::textOf(document().general.path));
    return true;
  }

  mission::MissionDocument& document() { return *m_session.document; }
  mission::PageContext context() { return {document(), m_missionTable.get(), m_soundNames.get()}; }

 private:
  MissionSession m_session;
  text::TextTablePtr m_missionTable;
  text::SoundNameTablePtr m_soundNames;
};

std::optional<mission::NumberedList> listKind(std::string_view name) {
  if (name == "groups") return mission::NumberedList::Groups;
  if (name == "teleport") return mission::NumberedList::TeleportTargets;
  if (name == "areatrig") return mission::NumberedList::AreaTriggers;
  if (name == "waypoints") return mission::NumberedList::Waypoints;
  return std::nullopt;
}

std::optional<int> parseNumber(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Writes `text` to `out` as a listing file (CR LF), or to stdout when no file is given.
int emit(Context& ctx, const std::optional<std::string>& out, const std::string& text) {
  if (!out) {
    ctx.out << text;
    return 0;
  }
  std::string why;
  if (!mission::writeTextFile(*out, text, &why)) return fail(ctx, why);
  return 0;
}

} // namespace

int cmdDescribeEvents(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() != 1) return fail(ctx, "usage: kavtool describe-events MISSION.mis");
  MissionPage page(ctx);
  if (!page.load(ctx, pos[0])) return 1;
  const mission::PageContext context = page.context();
  for (int e = 0; e < page.document().eventCount(); ++e)
    ctx.out << mission::eventBody(context, e) << '\n';
  return 0;
}

int cmdPrintList(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const auto out = args.option("-o");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  const auto kind = pos.size() == 2 ? listKind(pos[0]) : std::nullopt;
  if (!kind)
    return fail(
        ctx, "usage: kavtool print-list groups|teleport|areatrig|waypoints MISSION.mis [-o OUT]");
  MissionPage page(ctx);
  if (!page.load(ctx, pos[1])) return 1;
  // The list editors count their members when they open.
  page.document().recountAll();
  return emit(ctx, out,
              mission::numberedListText(*kind, page.document(), mission::localDateStamp()));
}

int cmdPrintEvents(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const auto out = args.option("-o");
  const auto eventArg = args.option("--event");
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() != 1)
    return fail(ctx, "usage: kavtool print-events MISSION.mis [-o OUT] [--event N]");
  std::optional<int> event;
  if (eventArg) {
    event = parseNumber(*eventArg);
    if (!event) return fail(ctx, "--event needs an event number, not \"" + *eventArg + "\"");
  }
  MissionPage page(ctx);
  if (!page.load(ctx, pos[0])) return 1;
  const mission::DateStamp stamp = mission::localDateStamp();
  if (!event) return emit(ctx, out, mission::allEventsText(page.context(), stamp));
  const auto text = mission::eventText(page.context(), *event, stamp);
  if (!text)
    return fail(ctx, "no event " + std::to_string(*event) + " (the mission has " +
                         std::to_string(page.document().eventCount()) + " events, from 0)");
  return emit(ctx, out, *text);
}

int cmdAssets(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  if (pos.size() != 1) return fail(ctx, "usage: kavtool assets MISSION.mis");
  MissionPage page(ctx);
  if (!page.load(ctx, pos[0])) return 1;
  // The listing goes next to the mission file as the document names it.
  const std::string missionPath(mission::textOf(page.document().general.path));
  if (missionPath.empty()) return fail(ctx, "the mission path is too long to name its listing");
  std::string why;
  if (!mission::writeAssetListing(page.document(), missionPath, &why))
    return fail(ctx, why.empty() ? "cannot write " + mission::assetListingPath(missionPath) : why);
  ctx.out << mission::assetListingPath(missionPath) << '\n';
  return 0;
}

} // namespace kav::tool
