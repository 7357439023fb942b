// /STDIO: the caller is on standard input and output, connected by the BBS (a socket, a
// pipe or a pty). A terminal is put in raw mode while open and handed back as it was.
// Nothing from this stream ever counts as a sysop key.
#pragma once

#include <termios.h>

#include "platform/transport_stream.h"

namespace ak {

class StdioTransport : public StreamTransport {
 public:
  explicit StdioTransport(int in_fd = 0, int out_fd = 1) : in_(in_fd), out_(out_fd) {}
  ~StdioTransport() override { Close(); }

 protected:
  bool Acquire(int& in_fd, int& out_fd) override;
  void Release() override;

 private:
  int in_, out_;
  bool have_termios_ = false;
  termios saved_{};
};

}  // namespace ak
