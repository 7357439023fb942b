// /SOCKET:n: an inherited, already connected socket (what BBS software passes to native
// doors). Telnet is handled unless the BBS handles it itself (/RAW). The descriptor stays
// open at Close: it belongs to the process that passed it, and Open may be called again.
#pragma once

#include "platform/transport_stream.h"

namespace ak {

class SocketTransport : public StreamTransport {
 public:
  explicit SocketTransport(int fd, bool telnet = true) : fd_(fd) { SetTelnet(telnet); }
  ~SocketTransport() override { Close(); }

  int fd() const { return fd_; }

 protected:
  bool Acquire(int& in_fd, int& out_fd) override;
  void Release() override {}

 private:
  int fd_;
};

}  // namespace ak
