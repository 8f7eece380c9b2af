#include <charconv>
#include <ostream>

#include "kavtool/commands.h"
#include "platform/local_link.h"

namespace kav::tool {

// One AI Link request to a running editor: the words are joined by spaces,
// stamped with the link clock (CLOCK_MONOTONIC in ms, 32 bits) unless
// --no-stamp, and the editor's reply is printed. Exit 0 for an "ok" reply,
// 2 for an "err" reply, 1 when no reply came.
int cmdAiLink(Context& ctx, std::span<const std::string> argv) {
  Args args(argv);
  const bool noStamp = args.flag("--no-stamp");
  const std::string path = args.option("--path").value_or(platform::linkPath());
  int timeoutMs = 5000;
  if (auto text = args.option("--timeout")) {
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), timeoutMs);
    if (ec != std::errc() || end != text->data() + text->size() || timeoutMs <= 0)
      return fail(ctx, "--timeout wants a positive number of milliseconds");
  }
  if (auto bad = args.unknownOption()) return fail(ctx, "unknown option " + *bad);
  const auto words = args.positionals();
  if (words.empty())
    return fail(ctx, "usage: kavtool ailink REQUEST... [--no-stamp] [--path SOCKET] [--timeout MS]");
  std::string request = noStamp ? std::string() : "@" + std::to_string(platform::linkClockMs());
  for (const std::string& word : words) {
    if (!request.empty()) request += ' ';
    request += word;
  }
  const platform::LinkRequestResult result = platform::linkRequest(path, request, timeoutMs);
  if (result.status != platform::LinkRequestStatus::Ok) return fail(ctx, result.detail);
  ctx.out << result.reply << '\n';
  return result.reply.rfind("ok", 0) == 0 ? 0 : 2;
}

} // namespace kav::tool
