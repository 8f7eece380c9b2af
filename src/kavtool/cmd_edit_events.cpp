// kavtool edit-event: the events editor's delete, move and copy-paste of
// whole events without a window, every event reference kept on its event.

#include <charconv>
#include <optional>
#include <ostream>

#include "kavtool/commands.h"
#include "kavtool/mission_session.h"
#include "mission/mis_format.h"

namespace kav::tool {
namespace {

// Parses the whole text as a base-10 int with std::from_chars, so "3x", " 3", "+3" or a number too
// large for int give nullopt; "-1" parses and is then refused by the range check after loading.
std::optional<int> eventNumber(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr std::string_view kUsage =
    "usage: kavtool edit-event IN.mis OUT.mis delete|up|down N | copy N BEFORE";

} // namespace

int cmdEditEvent(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto pos = args.positionals();
  // At least four positionals must exist before pos[2] is read as the operation; copy then needs
  // exactly five (the event and BEFORE), delete, up and down exactly four.
  if (pos.size() < 4) return fail(ctx, kUsage);
  const std::string& op = pos[2];
  const bool copy = op == "copy";
  if (pos.size() != (copy ? 5u : 4u) ||
      (!copy && op != "delete" && op != "up" && op != "down"))
    return fail(ctx, kUsage);
  // Every positional from the fourth on is an event number: one for delete, up and down, two for
  // copy, the event to copy and the place it goes before.
  std::vector<int> numbers;
  for (std::size_t i = 3; i < pos.size(); ++i) {
    const auto n = eventNumber(pos[i]);
    if (!n) return fail(ctx, "\"" + pos[i] + "\" is not an event number");
    numbers.push_back(*n);
  }

  MissionSession session(ctx);
  mission::MissionDocument& d = *session.document;
  std::string error;
  if (!mission::loadMission(d, pos[0], mission::PageRole::Current, nullptr, &error))
    return fail(ctx, error);
  // Every number, copy's BEFORE included, must name an existing event: with 10 events only 0 to 9
  // pass, so a copy cannot be placed after the last event.
  const int count = d.eventCount();
  for (int n : numbers)
    if (n < 0 || n >= count)
      return fail(ctx, "no event " + std::to_string(n) + " (the mission has " +
                           std::to_string(count) + " events, from 0)");

  const int n = numbers[0];
  bool done = false;
  if (op == "delete") {
    // Waypoint markers that advanced on it are reported on stderr, as the
    // editor warns about each.
    done = d.deleteEvent(n);
  } else if (op == "up") {
    if (n == 0) return fail(ctx, "event 0 cannot move up");
    done = d.swapEvents(n, n - 1);
  } else if (op == "down") {
    // With 10 events, n = 9 gives 10 >= 10 and is refused before swapEvents is called.
    if (n + 1 >= count) return fail(ctx, "the last event cannot move down");
    done = d.swapEvents(n, n + 1);
  } else {
    if (count >= mission::kMaxEvents) return fail(ctx, "the event table is full (1024 events)");
    // The event is copied out of the table before insertEvent changes it, so the pasted value is
    // the event as it stood.
    const mission::Event pasted = d.events[static_cast<std::size_t>(n)];
    done = d.insertEvent(numbers[1], pasted);
  }
  // Nothing is written when the document reports no change.
  if (!done) return fail(ctx, "the event table was not changed");
  if (!mission::saveMission(d, pos[1], mission::MisView{}, &error)) return fail(ctx, error);
  ctx.out << d.eventCount() << " events\n";
  return 0;
}

} // namespace kav::tool
