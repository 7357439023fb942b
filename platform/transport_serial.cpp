#include "platform/transport_serial.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ak {

std::unique_ptr<SerialTransport> SerialTransport::Inherited(int fd) {
  auto t = std::make_unique<SerialTransport>("");
  t->inherited_fd_ = fd;
  return t;
}

bool SerialTransport::Acquire(int& in_fd, int& out_fd) {
  if (inherited_fd_ >= 0) {
    if (fcntl(inherited_fd_, F_GETFL) == -1) return false;
    fd_ = inherited_fd_;
  } else {
    if (device_.empty()) return false;
    fd_ = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
  }
  have_termios_ = tcgetattr(fd_, &saved_) == 0;
  if (have_termios_) {
    termios t = saved_;
    MakeRaw(t);
    t.c_iflag |= IXON | IXOFF;
    t.c_cflag |= CRTSCTS;
    t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // see Release
    tcsetattr(fd_, TCSANOW, &t);
  }
  int lines = TIOCM_DTR;
  ioctl(fd_, TIOCMBIS, &lines);  // fails harmlessly on a device without modem lines
  int status = 0;
  if (ioctl(fd_, TIOCMGET, &status) == 0 && (status & TIOCM_CAR) != 0) watch_dcd_ = true;
  in_fd = out_fd = fd_;
  return true;
}

void SerialTransport::Release() {
  if (fd_ < 0) return;
  if (have_termios_) {
    // Linux drops DTR when the last descriptor of a port with HUPCL closes, and a modem
    // hangs up on the caller: at the idle reset and on the way back to the BBS. The port
    // goes back as it was found, but without that flag.
    termios back = saved_;
    back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    tcsetattr(fd_, TCSANOW, &back);
  }
  if (fd_ != inherited_fd_) close(fd_);
  fd_ = -1;
}

bool SerialTransport::ModemCarrierDown() {
  if (!watch_dcd_ || fd_ < 0) return false;
  int status = 0;
  if (ioctl(fd_, TIOCMGET, &status) != 0) return false;
  return (status & TIOCM_CAR) == 0;
}

}  // namespace ak
