#include "platform/monitor_server.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace ak {

namespace {

// More monitors than this on one node is a mistake or an attack; the rest are refused.
constexpr size_t kMaxMonitors = 8;

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

int64_t PeerUidOf(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
  return cred.uid;
}

// Whether a door still answers on the socket at `path`.
bool SomeoneListens(const std::string& path) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return false;
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return true;  // cannot tell: leave it alone
  int r = connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  int err = errno;
  close(probe);
  // A full backlog (EAGAIN) is a live door too; only a refusal or a missing file is stale.
  return r == 0 || (err != ECONNREFUSED && err != ENOENT);
}

// Sends what the socket takes now; the rest stays in `bytes`. False when the peer is gone.
bool SendSome(int fd, std::string& bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      bytes.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

NodeStatus WithoutIdle(NodeStatus s) {
  s.idle_seconds = 0;
  return s;
}

}  // namespace

MonitorServer::MonitorServer(std::string dir) : dir_(std::move(dir)) {
  peer_uid = PeerUidOf;
}

MonitorServer::~MonitorServer() {
  while (!clients_.empty()) Drop(clients_.size() - 1);
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    // Only the socket this door made: another door may have replaced it since.
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
      unlink(path_.c_str());
    }
  }
  if (epoll_fd_ >= 0) close(epoll_fd_);
}

bool MonitorServer::Listen(int node) {
  if (listening()) return true;
  const std::string folder = dir_ + "/" + kNodesFolder;
  path_ = dir_ + "/" + NodeSocketPath(node);
  sockaddr_un addr;
  if (!FillAddress(path_, addr)) {
    error_ = path_ + ": path too long for a socket";
    return false;
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error_ = folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    error_ = folder + ": not a folder of the door's own user";
    return false;
  }
  if ((st.st_mode & 0077) != 0 && chmod(folder.c_str(), 0700) != 0) {
    error_ = folder + ": " + std::strerror(errno);
    return false;
  }

  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  auto bindIt = [&] {
    mode_t old = umask(0177);  // the socket is born 0600
    int r = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    umask(old);
    return r == 0;
  };
  bool bound = bindIt();
  if (!bound && errno == EADDRINUSE) {
    struct stat old {};
    if (lstat(path_.c_str(), &old) == 0 && S_ISSOCK(old.st_mode) && !SomeoneListens(path_)) {
      unlink(path_.c_str());  // left by a door that died
      bound = bindIt();
    } else {
      errno = EADDRINUSE;
    }
  }
  if (!bound) {
    error_ = path_ + ": " +
             (errno == EADDRINUSE ? std::string("another door serves this node")
                                  : std::string(std::strerror(errno)));
    close(fd);
    return false;
  }
  chmod(path_.c_str(), 0600);
  struct stat mine {};
  if (listen(fd, 8) != 0 || lstat(path_.c_str(), &mine) != 0) {
    error_ = path_ + ": " + std::strerror(errno);
    close(fd);
    unlink(path_.c_str());
    return false;
  }
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  if (epoll_fd_ < 0 || epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    error_ = std::string("epoll: ") + std::strerror(errno);
    if (epoll_fd_ >= 0) close(epoll_fd_);
    epoll_fd_ = -1;
    close(fd);
    unlink(path_.c_str());
    return false;
  }
  listen_fd_ = fd;
  dev_ = mine.st_dev;
  ino_ = mine.st_ino;
  return true;
}

void MonitorServer::Accept() {
  for (;;) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: none waiting (or out of descriptors: try again next time)
    }
    ++progress_;
    std::string refusal;
    int64_t uid = peer_uid ? peer_uid(fd) : -1;
    if (uid < 0 || !MonitorPeerAllowed(static_cast<uint32_t>(uid), geteuid())) {
      refusal = "not allowed: only the door's own user may watch this node";
    } else if (clients_.size() >= kMaxMonitors) {
      refusal = "too many monitors on this node";
    }
    if (!refusal.empty()) {
      std::string msg = EncodeMessage(MonitorMessage::kRefused, refusal);
      SendSome(fd, msg);
      close(fd);
      continue;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
      close(fd);
      continue;
    }
    Client c;
    c.fd = fd;
    clients_.push_back(std::move(c));
  }
}

bool MonitorServer::ReadFrom(Client& c, std::vector<int>& keys) {
  char buf[512];
  for (;;) {
    ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      c.reader.Append(std::string_view(buf, static_cast<size_t>(n)));
      ++progress_;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    ++progress_;
    return false;  // the monitor went away (end of stream or an error)
  }
  MonitorMessage type;
  std::string payload;
  while (c.reader.Next(type, payload)) {
    if (type == MonitorMessage::kWatch) {
      c.watching = true;
    } else if (type == MonitorMessage::kKey) {
      std::optional<int> key = DecodeKey(payload);
      // The shell would run on the door's own terminal, which a monitor's sysop cannot
      // see; the display toggle would blank the picture every monitor watches.
      if (key && *key != kKeyF5 && *key != kKeyF9) keys.push_back(*key);
    }
  }
  return !c.reader.broken();
}

void MonitorServer::WatchWritable(Client& c, bool on) {
  if (c.wants_out == on) return;
  epoll_event ev{};
  ev.events = on ? (EPOLLIN | EPOLLOUT) : EPOLLIN;
  ev.data.fd = c.fd;
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, c.fd, &ev);
  c.wants_out = on;
}

bool MonitorServer::Flush(Client& c) {
  const size_t before = c.pending.size();
  if (!SendSome(c.fd, c.pending)) return false;
  if (c.pending.size() != before) ++progress_;
  WatchWritable(c, !c.pending.empty());
  return true;
}

void MonitorServer::Drop(size_t index) {
  epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, clients_[index].fd, nullptr);
  close(clients_[index].fd);
  clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
}

void MonitorServer::Serve(const VirtualScreen& screen, const std::function<NodeStatus()>& status,
                          std::vector<int>& keys) {
  if (!listening()) return;
  Accept();
  if (clients_.empty()) return;

  std::optional<NodeStatus> now;
  std::optional<ScreenPicture> picture;
  for (size_t i = 0; i < clients_.size();) {
    Client& c = clients_[i];
    if (!ReadFrom(c, keys) || !Flush(c)) {
      Drop(i);
      continue;
    }
    // Nothing new is queued behind a message the monitor has not taken: when it has, the
    // changes since its last picture go in one message, however many were skipped.
    if (c.pending.empty()) {
      if (!now) now = status();
      if (!c.has_status || !(WithoutIdle(c.told) == WithoutIdle(*now))) {
        c.pending += EncodeMessage(MonitorMessage::kStatus, EncodeStatus(*now));
        c.told = *now;
        c.has_status = true;
      }
      if (c.watching) {
        if (!picture) picture = PictureOf(screen);
        std::string changes = EncodeScreenChanges(c.has_picture ? &c.seen : nullptr, *picture);
        if (!changes.empty()) c.pending += EncodeMessage(MonitorMessage::kScreen, changes);
        c.seen = *picture;
        c.has_picture = true;
      }
      if (!Flush(c)) {
        Drop(i);
        continue;
      }
    }
    ++i;
  }
}

}  // namespace ak
