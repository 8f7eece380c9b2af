#pragma once
// The local message channel of the AI Link: a Unix-domain SOCK_SEQPACKET
// socket, so that one send is one message on both sides (one request, one
// reply), like a pipe in message mode. Only the user who runs the editor may
// use it: the socket is private (0600, its own directory 0700 where the editor
// makes one) and every peer's credentials are checked before anything is read.
//
// Clients stamp their requests with CLOCK_MONOTONIC in milliseconds, wrapped
// to 32 bits (`linkClockMs`), the clock the editor's tick reads too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kav::platform {

// The longest request read; the rest of a longer message is discarded.
inline constexpr std::size_t kLinkRequestMax = 511;
// The largest reply a client accepts.
inline constexpr std::size_t kLinkReplyMax = 4096;
// The socket's name in its directory.
inline constexpr std::string_view kLinkSocketName = "Kavpro-link";

// Where the link lives: $KAV_AILINK_PATH when set, else
// $XDG_RUNTIME_DIR/Kavpro-link, else /tmp/kav-<uid>/Kavpro-link.
std::string linkPath();

// CLOCK_MONOTONIC in milliseconds, wrapped to 32 bits.
std::uint32_t linkClockMs();

enum class LinkOpenStatus {
  Ok,
  InUse,  // another live editor owns the link
  Failed, // the socket could not be made (detail says why)
};

struct LinkOpenResult {
  LinkOpenStatus status = LinkOpenStatus::Failed;
  std::string detail; // for Failed: what went wrong, with the path
};

// The editor's side. Never blocks: a tick that finds nothing returns at once.
class LinkServer {
 public:
  LinkServer() = default;
  ~LinkServer();
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  // Makes the socket at `path`. Ownership is a lock held on "<path>.lock" for
  // as long as the link is open: while another editor holds it the link is in
  // use; otherwise a socket file left at the path (a crashed editor's) is
  // replaced. Anything else at the path (a file, a link) is left alone and the
  // open fails. When the path's directory is missing and it is the editor's
  // own /tmp/kav-<uid>, it is made with mode 0700; such a directory that is
  // not the user's own or is open to others is refused.
  LinkOpenResult open(const std::string& path);
  // Closes the client, the socket (its file is removed while it is still the
  // one this server made) and the lock.
  void close();
  bool isOpen() const { return m_listen >= 0; }
  const std::string& path() const { return m_path; }

  // One step: takes a waiting client when none is connected (a peer of
  // another user is disconnected before anything is read), then reads at most
  // one message of at most kLinkRequestMax bytes. Nothing when no message was
  // waiting; a client that has gone is disconnected so the next can come.
  std::optional<std::string> receive();
  // Sends `text` as one message to the connected client; false when there is
  // none or it cannot take the message now (the reply is dropped, never
  // waited for).
  bool reply(std::string_view text);

  bool clientConnected() const { return m_client >= 0; }
  // Peers refused because they belong to another user.
  int refusedPeers() const { return m_refused; }

 private:
  void dropClient();

  int m_listen = -1;
  int m_client = -1;
  int m_lock = -1;
  std::string m_path;
  dev_t m_device = 0; // the socket file this server made
  ino_t m_inode = 0;
  int m_refused = 0;
};

enum class LinkRequestStatus {
  Ok,
  NoEditor, // nothing listens at the path
  Failed,   // the request could not be sent, or no reply came in time
};

struct LinkRequestResult {
  LinkRequestStatus status = LinkRequestStatus::Failed;
  std::string reply;  // for Ok
  std::string detail; // otherwise: why
};

// The client's side: connects, sends `request` as one message and waits up
// to `timeoutMs` for the one reply.
LinkRequestResult linkRequest(const std::string& path, std::string_view request, int timeoutMs);

} // namespace kav::platform
