#include "platform/local_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace kav::platform {
namespace {

std::string errnoText(int error) {
  return std::strerror(error);
}

// The directory part of `path` ("." for a bare name).
std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string privateTmpDirectory() {
  return "/tmp/kav-" + std::to_string(::geteuid());
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// A directory only this user can enter: owned by them, a real directory (not
// a link to one) and closed to the group and others.
bool isPrivateDirectory(const std::string& dir, std::string& why) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    why = dir + ": " + errnoText(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = dir + " is not a directory";
    return false;
  }
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    why = dir + " is not a private directory of this user";
    return false;
  }
  return true;
}

// Makes the socket's directory when it is missing (mode 0700), and holds the
// editor's own directory in /tmp to being private: anyone may create names in
// /tmp, so a directory of that name made by another user must not be used.
bool prepareDirectory(const std::string& dir, std::string& why) {
  if (::mkdir(dir.c_str(), 0700) == 0) return isPrivateDirectory(dir, why);
  if (errno != EEXIST) {
    why = dir + ": " + errnoText(errno);
    return false;
  }
  if (dir == privateTmpDirectory()) return isPrivateDirectory(dir, why);
  return true;
}

// True when an editor answers at `path` (a socket nobody listens on refuses).
bool somebodyListens(const std::string& path) {
  sockaddr_un address;
  if (!fillAddress(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = errno;
  ::close(fd);
  // A full queue (EAGAIN) is a live editor too.
  return rc == 0 || error == EAGAIN;
}

bool peerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::geteuid();
}

} // namespace

std::string linkPath() {
  if (const char* own = std::getenv("KAV_AILINK_PATH"); own && *own) return own;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return std::string(runtime) + "/" + std::string(kLinkSocketName);
  return privateTmpDirectory() + "/" + std::string(kLinkSocketName);
}

std::uint32_t linkClockMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

LinkServer::~LinkServer() {
  close();
}

LinkOpenResult LinkServer::open(const std::string& path) {
  close();
  LinkOpenResult result;
  auto failed = [&](std::string detail) {
    close();
    result.status = LinkOpenStatus::Failed;
    result.detail = std::move(detail);
    return result;
  };
  sockaddr_un address;
  if (!fillAddress(path, address)) return failed(path + ": the path is empty or too long");
  std::string why;
  if (!prepareDirectory(directoryOf(path), why)) return failed(why);

  // The lock decides who owns the link; the kernel lets it go when its
  // holder ends, however it ends.
  const std::string lockPath = path + ".lock";
  m_lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (m_lock < 0) return failed(lockPath + ": " + errnoText(errno));
  if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error != EWOULDBLOCK) return failed(lockPath + ": " + errnoText(error));
    close();
    result.status = LinkOpenStatus::InUse;
    return result;
  }

  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return failed(path + " exists and is not a socket");
    // Left behind by an editor that ended without closing it, unless one
    // answers there after all (its lock file was removed under it).
    if (somebodyListens(path)) {
      close();
      result.status = LinkOpenStatus::InUse;
      return result;
    }
    if (::unlink(path.c_str()) != 0) return failed(path + ": " + errnoText(errno));
  } else if (errno != ENOENT) {
    return failed(path + ": " + errnoText(errno));
  }

  m_listen = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return failed("socket: " + errnoText(errno));
  if (::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return failed(path + ": " + errnoText(errno));
  m_path = path;
  // Private before anyone can connect: nothing listens until listen().
  if (::chmod(path.c_str(), 0600) != 0) return failed(path + ": " + errnoText(errno));
  if (::lstat(path.c_str(), &st) != 0) return failed(path + ": " + errnoText(errno));
  m_device = st.st_dev;
  m_inode = st.st_ino;
  if (::listen(m_listen, 4) != 0) return failed(path + ": " + errnoText(errno));
  result.status = LinkOpenStatus::Ok;
  return result;
}

void LinkServer::close() {
  dropClient();
  if (m_listen >= 0) {
    ::close(m_listen);
    m_listen = -1;
    // Only the file this server made: another editor may have replaced it.
    struct stat st {};
    if (!m_path.empty() && ::lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_device &&
        st.st_ino == m_inode)
      ::unlink(m_path.c_str());
  }
  // The lock file stays: removing it could let two editors hold "the" lock.
  if (m_lock >= 0) {
    ::close(m_lock);
    m_lock = -1;
  }
  m_path.clear();
  m_device = 0;
  m_inode = 0;
}

void LinkServer::dropClient() {
  if (m_client >= 0) ::close(m_client);
  m_client = -1;
}

std::optional<std::string> LinkServer::receive() {
  if (m_listen < 0) return std::nullopt;
  if (m_client < 0) {
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (!peerIsThisUser(fd)) {
      ::close(fd);
      ++m_refused;
      return std::nullopt;
    }
    m_client = fd;
  }
  char buffer[kLinkRequestMax + 1];
  // A longer message is cut here; a packet socket discards the rest of it.
  const ssize_t n = ::recv(m_client, buffer, kLinkRequestMax, MSG_DONTWAIT);
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) dropClient();
    return std::nullopt;
  }
  if (n == 0) {
    // The end of the connection, or an empty message: only the first lets
    // the next client in.
    pollfd p{m_client, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) dropClient();
    return std::nullopt;
  }
  return std::string(buffer, static_cast<std::size_t>(n));
}

bool LinkServer::reply(std::string_view text) {
  if (m_client < 0) return false;
  const ssize_t n = ::send(m_client, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n < 0) {
    if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) dropClient();
    return false;
  }
  return static_cast<std::size_t>(n) == text.size();
}

LinkRequestResult linkRequest(const std::string& path, std::string_view request, int timeoutMs) {
  LinkRequestResult result;
  sockaddr_un address;
  if (!fillAddress(path, address)) {
    result.detail = path + ": the path is empty or too long";
    return result;
  }
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    result.detail = "socket: " + errnoText(errno);
    return result;
  }
  auto done = [&](LinkRequestStatus status, std::string detail) {
    ::close(fd);
    result.status = status;
    result.detail = std::move(detail);
    return result;
  };
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ECONNREFUSED)
      return done(LinkRequestStatus::NoEditor, "no editor listens at " + path);
    return done(LinkRequestStatus::Failed, path + ": " + errnoText(error));
  }
  // Only an editor of this user is told anything.
  if (!peerIsThisUser(fd))
    return done(LinkRequestStatus::Failed, path + " belongs to another user");
  const ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  if (sent < 0 || static_cast<std::size_t>(sent) != request.size())
    return done(LinkRequestStatus::Failed, "sending: " + errnoText(errno));
  pollfd p{fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  if (ready <= 0)
    return done(LinkRequestStatus::Failed, "no reply within " + std::to_string(timeoutMs) + " ms");
  std::string reply(kLinkReplyMax, '\0');
  const ssize_t n = ::recv(fd, reply.data(), reply.size(), MSG_DONTWAIT);
  if (n <= 0) return done(LinkRequestStatus::Failed, "the editor closed the link");
  reply.resize(static_cast<std::size_t>(n));
  result.reply = std::move(reply);
  return done(LinkRequestStatus::Ok, {});
}

} // namespace kav::platform
