#include "platform/transport_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/signals.h"

namespace ak {
namespace {

// Output leaves at the latest when this much is waiting; a whole ANSI screen is a few
// kilobytes, so one screen goes in one or two writes.
constexpr size_t kFlushAt = 8192;
// Input is taken from the descriptor only while less than this is waiting in the buffer;
// a caller who floods the door is held back by the kernel, not by our memory.
constexpr size_t kInputLimit = 8192;

double MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

StreamTransport::~StreamTransport() {
  // Subclasses close in their own destructors (Release is theirs); this only covers a
  // stream left open by a subclass that did not.
  if (open_) {
    UnregisterOpenTransport(this);
    open_ = false;
  }
}

void StreamTransport::MakeRaw(termios& t) {
  speed_t in_speed = cfgetispeed(&t);
  speed_t out_speed = cfgetospeed(&t);
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, in_speed);
  cfsetospeed(&t, out_speed);
}

bool StreamTransport::Open() {
  if (open_) return true;
  int in_fd = -1, out_fd = -1;
  if (!Acquire(in_fd, out_fd)) return false;
  in_fd_ = in_fd;
  out_fd_ = out_fd;
  // Both flag words are read before either is changed: the two descriptors may share one
  // open file description (a pty on 0 and 1), and what is handed back must be the original.
  in_flags_ = fcntl(in_fd_, F_GETFL);
  out_flags_ = out_fd_ != in_fd_ ? fcntl(out_fd_, F_GETFL) : in_flags_;
  if (in_flags_ != -1) fcntl(in_fd_, F_SETFL, in_flags_ | O_NONBLOCK);
  if (out_fd_ != in_fd_ && out_flags_ != -1) fcntl(out_fd_, F_SETFL, out_flags_ | O_NONBLOCK);
  open_ = true;
  lost_ = false;
  stalled_ = false;
  out_.clear();
  in_.clear();
  telnet_ = telnet_wanted_ ? std::make_unique<TelnetCodec>() : nullptr;
  if (telnet_) telnet_->Offer(out_);  // leaves with the first flush, ahead of any output
  RegisterOpenTransport(this);
  return true;
}

void StreamTransport::Close() {
  if (!open_) return;
  WriteOut(true, MonotonicNow() + kCloseFlushSeconds);
  out_.clear();
  if (out_fd_ != in_fd_ && out_flags_ != -1) fcntl(out_fd_, F_SETFL, out_flags_);
  if (in_flags_ != -1) fcntl(in_fd_, F_SETFL, in_flags_);
  Release();
  UnregisterOpenTransport(this);
  open_ = false;
  lost_ = false;
  stalled_ = false;
  in_fd_ = out_fd_ = -1;
  in_.clear();
  telnet_.reset();
}

int StreamTransport::WakeFd() const { return HangupWakeFd(); }

void StreamTransport::MarkLost() {
  lost_ = true;
  out_.clear();
}

void StreamTransport::CheckHangup() {
  if (lost_) return;
  if (HangupSignalled() || ModemCarrierDown()) MarkLost();
}

void StreamTransport::Send(std::string_view bytes) {
  if (!open_) return;
  CheckHangup();
  if (!lost_) {
    if (telnet_) {
      telnet_->Encode(bytes, out_);
    } else {
      out_.append(bytes);
    }
    if (out_.size() >= kFlushAt) WriteOut(true, 0);
  }
  if (lost_) RaiseCarrierLoss();
}

void StreamTransport::Flush() {
  if (!open_) return;
  WriteOut(true, 0);
  if (lost_) RaiseCarrierLoss();
}

void StreamTransport::WriteOut(bool wait, double deadline) {
  size_t done = 0;
  double blocked_since = 0;  // when the wait began that has not moved a byte since
  while (done < out_.size() && !lost_) {
    ssize_t n = write(out_fd_, out_.data() + done, out_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      blocked_since = 0;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      CheckHangup();
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      // The other side asked to pause (flow control) or its buffers are full.
      if (!wait) break;
      double now = MonotonicNow();
      if (deadline > 0 && now >= deadline) break;
      double limit = deadline;
      if (deadline <= 0 && send_limit_ > 0) {
        // A caller who stopped reading (or a peer gone without a word) would otherwise hold
        // the node for good: no input wait, and so no keyboard timeout, is ever reached.
        if (blocked_since == 0) blocked_since = now;
        limit = blocked_since + send_limit_;
        if (now >= limit) {
          stalled_ = true;
          MarkLost();
          break;
        }
      }
      pollfd fds[2] = {{out_fd_, POLLOUT, 0}, {HangupWakeFd(), POLLIN, 0}};
      int timeout_ms = 1000;
      if (limit > 0) timeout_ms = std::min(timeout_ms, static_cast<int>((limit - now) * 1000) + 1);
      int r = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
      CheckHangup();
      if (r > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) MarkLost();
      continue;
    }
    // EPIPE, ECONNRESET, EIO (a pty whose other side closed), or anything else: gone.
    MarkLost();
  }
  if (lost_) {
    out_.clear();
  } else {
    out_.erase(0, done);
  }
}

void StreamTransport::Take(const char* bytes, size_t n) {
  if (!telnet_) {
    in_.insert(in_.end(), bytes, bytes + n);
    return;
  }
  std::string data, replies;
  telnet_->Decode(std::string_view(bytes, n), data, replies);
  in_.insert(in_.end(), data.begin(), data.end());
  if (!replies.empty()) {
    out_.append(replies);
    WriteOut(false, 0);
  }
}

void StreamTransport::Pump() {
  CheckHangup();
  if (lost_) return;
  for (int round = 0; round < 8 && in_.size() < kInputLimit; ++round) {
    char buf[1024];
    ssize_t n = read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      Take(buf, static_cast<size_t>(n));
      if (static_cast<size_t>(n) < sizeof buf) break;
      continue;
    }
    if (n == 0) {  // end of file
      MarkLost();
      return;
    }
    if (errno == EINTR) {
      CheckHangup();
      if (lost_) return;
      continue;
    }
    if (errno == EAGAIN) break;
    MarkLost();  // EIO, ECONNRESET, ...
    return;
  }
  if (out_fd_ != in_fd_) {
    // A separate output (a pipe) reports its reader's departure as POLLERR or POLLHUP.
    pollfd p{out_fd_, 0, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) MarkLost();
  }
}

bool StreamTransport::CharWaiting() {
  if (!open_) return false;
  // Whatever was sent before the kit looks for an answer is on its way.
  if (!out_.empty()) WriteOut(false, 0);
  if (in_.empty() || lost_) Pump();
  CheckHangup();
  if (lost_) {
    RaiseCarrierLoss();
    return false;
  }
  return !in_.empty();
}

int StreamTransport::ReadChar() {
  if (!open_) return -1;
  if (in_.empty()) Pump();
  if (in_.empty()) return -1;
  unsigned char c = in_.front();
  in_.pop_front();
  return c;
}

void StreamTransport::FlushInput() {
  if (!open_) return;
  // Take in everything the kernel holds, then drop it all.
  for (int i = 0; i < 64; ++i) {
    in_.clear();
    Pump();
    if (in_.empty() || lost_) break;
  }
  in_.clear();
}

bool StreamTransport::CarrierLost() {
  if (!open_) return false;
  if (!lost_) Pump();
  return lost_;
}

}  // namespace ak
