#include "tools/ai_link.h"

#include <array>
#include <cstdio>

#include "mission/document.h"
#include "platform/platform.h"

namespace kav::tools::ailink {
namespace {

// One token of a request: its first kTokenMax characters, and whether the
// whole token is free of control characters (a NUL or any other control byte
// inside a token never makes it a command word or a number).
struct Token {
  std::string_view text;
  bool clean = true;
};

// Enough for the longest request (stamp, command, five numbers) and one more,
// which tells whether anything follows the arguments.
constexpr std::size_t kTokensKept = 8;

struct Request {
  std::array<Token, kTokensKept> tokens{};
  std::size_t count = 0; // tokens kept
  bool restClean = true; // the tokens beyond those kept are clean too
};

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

Request split(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  Request request;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(text.find(' ', at), text.size());
    Token token;
    token.text = text.substr(at, std::min(end - at, kTokenMax));
    for (std::size_t k = at; k < end; ++k)
      if (isControl(static_cast<unsigned char>(text[k]))) token.clean = false;
    if (request.count < kTokensKept)
      request.tokens[request.count++] = token;
    else if (!token.clean)
      request.restClean = false;
    at = end;
  }
  return request;
}

// "-" and decimal digits, within a signed 32-bit number.
std::optional<std::int32_t> number(const Token& token) {
  if (!token.clean) return std::nullopt;
  std::string_view s = token.text;
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0'); // at most 14 digits: no overflow
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The stamp token "@MS": fresh when the editor's clock is at most kFreshMs
// past it (unsigned 32-bit arithmetic, so a stamp ahead of the clock is as
// stale as an old one).
bool freshStamp(const Token& token, std::uint32_t nowMs) {
  if (!token.clean || token.text.size() < 2 || token.text.front() != '@') return false;
  std::uint32_t stamp = 0;
  for (char c : token.text.substr(1)) {
    if (c < '0' || c > '9') return false;
    stamp = stamp * 10u + static_cast<std::uint32_t>(c - '0'); // wraps like the sender's clock
  }
  return static_cast<std::uint32_t>(nowMs - stamp) <= kFreshMs;
}

Outcome error(std::string_view reason) {
  return {"err " + std::string(reason), std::nullopt};
}

Outcome ok() {
  return {"ok", std::nullopt};
}

Outcome posted(Posted command) {
  return {"ok posted", command};
}

std::int32_t wrappedDifference(std::int32_t to, std::int32_t from) {
  // to = from + difference in 32-bit arithmetic, whatever the distance.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

class Handler {
 public:
  Handler(const Request& request, std::size_t first, LinkHost& host)
      : m_request(request), m_first(first), m_host(host) {}

  // The numbers of the arguments, all present and valid, and nothing that
  // is not clean after them; nothing otherwise.
  template <std::size_t N>
  std::optional<std::array<std::int32_t, N>> numbers() const {
    std::array<std::int32_t, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t at = m_first + i;
      if (at >= m_request.count) return std::nullopt;
      const auto value = number(m_request.tokens[at]);
      if (!value) return std::nullopt;
      values[i] = *value;
    }
    for (std::size_t at = m_first + N; at < m_request.count; ++at)
      if (!m_request.tokens[at].clean) return std::nullopt;
    if (!m_request.restClean) return std::nullopt;
    return values;
  }

  // The index of the item with SSN `ssn` that the link may act on, or the
  // failure to reply.
  std::optional<Outcome> findItem(std::int32_t ssn, int& index) const {
    mission::MissionDocument& document = m_host.document();
    index = document.findItemById(ssn);
    if (index < 0) return error("no such id");
    if (document.items[static_cast<std::size_t>(index)].isUtility())
      return error("pseudo item");
    return std::nullopt;
  }

  Outcome ping() {
    if (!numbers<0>()) return error("bad args");
    const mission::MissionDocument& document = m_host.document();
    return {"ok " + std::to_string(m_host.processId()) + " " + std::to_string(m_host.currentPage()) +
                " " + std::to_string(document.itemCount()) + " " + (m_host.modified() ? "1" : "0"),
            std::nullopt};
  }

  Outcome closeLog() {
    if (!numbers<0>()) return error("bad args");
    return m_host.closeExportLog() ? ok() : error("no log box");
  }

  Outcome select() {
    const auto args = numbers<1>();
    if (!args) return error("bad args");
    int index = -1;
    if (auto failure = findItem((*args)[0], index)) return *failure;
    m_host.selectAlone(index);
    m_host.redraw();
    return ok();
  }

  Outcome move() {
    const auto args = numbers<4>();
    if (!args) return error("bad args");
    int index = -1;
    if (auto failure = findItem((*args)[0], index)) return *failure;
    m_host.selectAlone(index);
    const mission::Item& item = m_host.document().items[static_cast<std::size_t>(index)];
    m_host.moveSelection(wrappedDifference((*args)[1], item.position[0]),
                         wrappedDifference((*args)[2], item.position[1]),
                         wrappedDifference((*args)[3], item.position[2]));
    return ok();
  }

  Outcome turn() {
    const auto args = numbers<2>();
    if (!args) return error("bad args");
    int index = -1;
    if (auto failure = findItem((*args)[0], index)) return *failure;
    m_host.selectAlone(index);
    const mission::Item& item = m_host.document().items[static_cast<std::size_t>(index)];
    std::int64_t degrees =
        (static_cast<std::int64_t>((*args)[1]) - static_cast<std::int64_t>(item.facing[0])) % 360;
    if (degrees < 0) degrees += 360;
    if (degrees != 0)
      m_host.turnSelection(static_cast<int>(degrees));
    else
      m_host.redraw(); // the selection shows
    return ok();
  }

  Outcome add() {
    const auto args = numbers<5>();
    if (!args) return error("bad args");
    const auto& [type, x, y, z, heading] = *args;
    const std::optional<int> ssn = m_host.addItem(type, x, y, z, heading);
    if (!ssn) return error("add failed");
    m_host.redraw();
    return {"ok " + std::to_string(*ssn), std::nullopt};
  }

  Outcome remove() {
    const auto args = numbers<1>();
    if (!args) return error("bad args");
    int index = -1;
    if (auto failure = findItem((*args)[0], index)) return *failure;
    m_host.selectAlone(index);
    m_host.redraw();
    return posted(Posted::Delete);
  }

  Outcome post(Posted command) {
    if (!numbers<0>()) return error("bad args");
    return posted(command);
  }

 private:
  const Request& m_request;
  std::size_t m_first; // the first argument's token
  LinkHost& m_host;
};

} // namespace

Outcome handleRequest(std::string_view text, std::uint32_t nowMs, LinkHost& host) {
  const Request request = split(text);
  std::size_t commandAt = 0;
  if (request.count > 0 && !request.tokens[0].text.empty() && request.tokens[0].text[0] == '@') {
    if (!freshStamp(request.tokens[0], nowMs)) return error("stale");
    commandAt = 1;
  } else if (request.count == 0 || !request.tokens[0].clean || request.tokens[0].text != "ping") {
    // Only ping may come without a stamp.
    return error("stale");
  }
  if (commandAt >= request.count || !request.tokens[commandAt].clean)
    return error("unknown command");
  const std::string_view word = request.tokens[commandAt].text;
  Handler handler(request, commandAt + 1, host);
  // Answered whatever the editor is doing: they neither edit nor wait.
  if (word == "ping") return handler.ping();
  if (word == "closelog") return handler.closeLog();
  if (host.busy()) return error("busy");
  if (word == "select") return handler.select();
  if (word == "move") return handler.move();
  if (word == "turn") return handler.turn();
  if (word == "add") return handler.add();
  if (word == "delete") return handler.remove();
  if (word == "undo") return handler.post(Posted::Undo);
  if (word == "redo") return handler.post(Posted::Redo);
  if (word == "save") return handler.post(Posted::Save);
  if (word == "saveexport") return handler.post(Posted::SaveAndExport);
  return error("unknown command");
}

AiLink::~AiLink() {
  switchOff();
}

bool AiLink::switchOn() {
  if (on()) return true;
  const platform::LinkOpenResult opened = m_server.open(platform::linkPath());
  if (opened.status != platform::LinkOpenStatus::Ok) {
    platform::MessageBoxRequest box;
    box.text = opened.status == platform::LinkOpenStatus::InUse
                   ? std::string(kInUseText)
                   : std::string(kCannotOpenText) + opened.detail;
    box.caption = std::string(kCaption);
    box.icon = platform::Icon::Warning;
    // Also where a script that started the editor can read it.
    std::fprintf(stderr, "kav: %s\n", box.text.c_str());
    platform::host().messageBox(box);
    return false;
  }
  platform::host().startTimer(kTimerId, kPeriodMs, [this] { tick(); });
  return true;
}

void AiLink::switchOff() {
  if (!on()) return;
  platform::host().stopTimer(kTimerId);
  m_server.close();
}

bool AiLink::toggle() {
  if (on())
    switchOff();
  else
    switchOn();
  return on();
}

void AiLink::tick() {
  // A request that waits for the user (a box shown while it works) lets the
  // timer fire again inside it: that tick must not start another request.
  if (m_inTick || !on()) return;
  m_inTick = true;
  if (std::optional<std::string> request = m_server.receive()) {
    const auto now = static_cast<std::uint32_t>(platform::host().tickMs());
    const Outcome outcome = handleRequest(*request, now, m_host);
    m_server.reply(outcome.reply);
    if (outcome.posted) m_host.post(*outcome.posted);
  }
  m_inTick = false;
}

} // namespace kav::tools::ailink
