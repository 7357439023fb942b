#include "platform/transport_stdio.h"

#include <fcntl.h>
#include <unistd.h>

namespace ak {

bool StdioTransport::Acquire(int& in_fd, int& out_fd) {
  if (fcntl(in_, F_GETFL) == -1 || fcntl(out_, F_GETFL) == -1) return false;
  have_termios_ = isatty(in_) && tcgetattr(in_, &saved_) == 0;
  if (have_termios_) {
    termios t = saved_;
    MakeRaw(t);
    tcsetattr(in_, TCSANOW, &t);
  }
  in_fd = in_;
  out_fd = out_;
  return true;
}

void StdioTransport::Release() {
  // Flushed output first (Close wrote it), then the terminal back as it was.
  if (have_termios_) tcsetattr(in_, TCSADRAIN, &saved_);
  have_termios_ = false;
}

}  // namespace ak
