#pragma once
// The AI Link: an outside program on the same machine drives the editor with
// short text requests over the local message channel (platform/local_link.h).
// While the link is on, a 25 ms timer on the user-interface thread handles at
// most one request per tick, so every request runs between the editor's own
// messages and edits the current page with the same operations as the mouse.
//
// Wire format: a request is tokens separated by spaces (trailing CR and LF
// ignored; only the first 15 characters of a token count). Every request but
// `ping` begins with a freshness stamp "@MS", MS being CLOCK_MONOTONIC in
// milliseconds wrapped to 32 bits; it is refused as stale unless the editor's
// clock minus the stamp (unsigned 32-bit) is at most 3000. Replies are "ok",
// "ok" and values, "ok posted" or "err " and a reason.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_link.h"

namespace kav::mission {
class MissionDocument;
}

namespace kav::tools::ailink {

inline constexpr int kTimerId = 51;
inline constexpr int kPeriodMs = 25;
inline constexpr std::uint32_t kFreshMs = 3000; // a stamp this old still counts
inline constexpr std::size_t kTokenMax = 15;    // characters of a token that count

inline constexpr std::string_view kMenuText = "AI &Link";
inline constexpr std::string_view kCaption = "Kavpro";
inline constexpr std::string_view kInUseText = "AI Link is already on in another copy of Kav.";
// When the socket cannot be made for another reason: the reason follows.
inline constexpr std::string_view kCannotOpenText = "AI Link could not be switched on: ";

// The commands a request queues for the main window: they run after the
// reply has been sent.
enum class Posted { Delete, Undo, Redo, Save, SaveAndExport };

// What the link asks of the editor. The shell implements it over the current
// page; its edits are the recorded operations where the editor has them.
class LinkHost {
 public:
  virtual ~LinkHost() = default;

  // --- state ---
  virtual int processId() = 0;
  // The current page's number as the editor counts pages (0 or 1).
  virtual int currentPage() = 0;
  virtual mission::MissionDocument& document() = 0; // the current page's
  virtual bool modified() = 0;
  // A modal box, prompt or dialog is waiting, a popup menu is open, the main
  // window is disabled, or the Export Log is open.
  virtual bool busy() = 0;
  // Ends the open "Export Log" window as its OK button does; false when
  // there is none.
  virtual bool closeExportLog() = 0;

  // --- edits of the current page ---
  // Clears the selection, then selects item `index`.
  virtual void selectAlone(int index) = 0;
  // Moves the selection by (dx, dy, dz): one undo step.
  virtual void moveSelection(std::int32_t dx, std::int32_t dy, std::int32_t dz) = 0;
  // Turns the selection by `degrees` (clockwise seen from above): one undo step.
  virtual void turnSelection(int degrees) = 0;
  // Creates an item of catalog type `typeId` so that its model's "Ground"
  // point (when it has one) stands at (x, y, z), with heading `heading`;
  // its SSN, or nothing when no item was created.
  virtual std::optional<int> addItem(std::int32_t typeId, std::int32_t x, std::int32_t y,
                                     std::int32_t z, std::int32_t heading) = 0;
  virtual void redraw() = 0;
  // Queues a command for the main window.
  virtual void post(Posted command) = 0;
};

struct Outcome {
  std::string reply;
  std::optional<Posted> posted; // queued once the reply is out
};

// Handles one request (as read, at most 511 bytes) at the editor's clock
// `nowMs`: the reply, and the command to queue.
Outcome handleRequest(std::string_view request, std::uint32_t nowMs, LinkHost& host);

// The link of one editor: on or off, the channel and the timer.
class AiLink {
 public:
  explicit AiLink(LinkHost& host) : m_host(host) {}
  ~AiLink();
  AiLink(const AiLink&) = delete;
  AiLink& operator=(const AiLink&) = delete;

  // Opens the channel at platform::linkPath() and starts the timer. When the
  // channel cannot be opened the user is told (another editor has it, or
  // why not) and the link stays off. True when on.
  bool switchOn();
  // Stops the timer and closes the channel.
  void switchOff();
  // The menu entry: on when off and off when on; the new state.
  bool toggle();
  bool on() const { return m_server.isOpen(); }

  // One timer tick: at most one request read, handled and answered; a
  // posted command is queued after the reply.
  void tick();

  const platform::LinkServer& server() const { return m_server; }

 private:
  LinkHost& m_host;
  platform::LinkServer m_server;
  bool m_inTick = false;
};

} // namespace kav::tools::ailink
