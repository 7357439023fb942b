/*
 * Opens only when the inherited descriptor is still valid, and uses it for both directions.
 */
#include "platform/transport_socket.h"

#include <fcntl.h>

namespace ak {

bool SocketTransport::Acquire(int& in_fd, int& out_fd) {
  if (fd_ < 0 || fcntl(fd_, F_GETFL) == -1) return false;
  in_fd = out_fd = fd_;
  return true;
}

}  // namespace ak
