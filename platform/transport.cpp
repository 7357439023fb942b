#include "platform/transport.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/signals.h"

namespace ak {
namespace {

std::vector<Transport*>& OpenTransports() {
  static std::vector<Transport*> list;
  return list;
}

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void PlainSleep(double seconds) {
  timespec req{};
  req.tv_sec = static_cast<time_t>(seconds);
  req.tv_nsec = static_cast<long>((seconds - static_cast<double>(req.tv_sec)) * 1e9);
  while (nanosleep(&req, &req) == -1 && errno == EINTR) {
    if (HangupSignalled()) return;
  }
}

}  // namespace

void PauseWatchingOpenTransports(double seconds, int also_fd,
                                 const std::function<void()>& also_ready) {
  if (seconds <= 0) return;
  const double end = MonotonicSeconds() + seconds;
  // Transports whose wake-up was looked into and did not end the call (the carrier-loss
  // event was off, or the end of the input is still behind unread bytes): watching them
  // again would turn the pause into a busy loop.
  std::vector<Transport*> settled;
  for (;;) {
    if (HangupSignalled()) return;
    double left = end - MonotonicSeconds();
    if (left <= 0) return;

    std::vector<pollfd> fds;
    std::vector<Transport*> owners;  // the transport of each entry; null for the others
    if (also_fd >= 0) {
      fds.push_back(pollfd{also_fd, POLLIN, 0});
      owners.push_back(nullptr);
    }
    for (Transport* t : OpenTransports()) {
      if (std::find(settled.begin(), settled.end(), t) != settled.end()) continue;
      // No POLLIN: typed keys wait for the next read. A closed peer still shows as POLLHUP
      // (pty, pipe), POLLRDHUP (socket) or POLLERR (a pipe whose reader left).
      for (int fd : {t->WaitFd(), t->SeparateOutFd()}) {
        if (fd < 0) continue;
        fds.push_back(pollfd{fd, POLLRDHUP, 0});
        owners.push_back(t);
      }
    }
    if (fds.empty()) {
      PlainSleep(left);
      return;
    }
    if (int wake = HangupWakeFd(); wake >= 0) {
      fds.push_back(pollfd{wake, POLLIN, 0});
      owners.push_back(nullptr);
    }
    int ms = static_cast<int>(std::ceil(left * 1000));
    int ready = poll(fds.data(), fds.size(), ms);
    if (ready < 0 && errno != EINTR) {
      PlainSleep(left);  // cannot watch: at least keep the pause
      return;
    }
    if (ready <= 0) continue;  // time up or a signal: the loop head decides
    if (also_fd >= 0 && fds[0].revents != 0 && also_ready) also_ready();
    for (size_t i = 0; i < fds.size(); ++i) {
      Transport* t = owners[i];
      if (fds[i].revents == 0 || t == nullptr) continue;
      if (std::find(settled.begin(), settled.end(), t) != settled.end()) continue;
      settled.push_back(t);
      // Reads what is there; finding the end raises the carrier-loss event, whose handler
      // normally ends the program from here.
      t->CharWaiting();
    }
  }
}

void RegisterOpenTransport(Transport* t) {
  auto& list = OpenTransports();
  if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
}

void UnregisterOpenTransport(Transport* t) {
  auto& list = OpenTransports();
  list.erase(std::remove(list.begin(), list.end(), t), list.end());
}

void FlushOpenTransports() {
  // Copy: a flush that finds the caller gone does not change the list, but stay safe.
  std::vector<Transport*> list = OpenTransports();
  for (Transport* t : list) t->Flush();
}

}  // namespace ak
