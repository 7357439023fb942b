// The transport that carries the caller, made from options the kit has already worked out
// from its command line and the drop file:
//   serial       a device: COMn is /dev/ttyS(n-1); ASPHALT_DEVICE names another device
//   stdio        standard input and output, optionally with telnet handling
//   socket       an inherited socket descriptor, with or without telnet handling
#pragma once

#include <memory>
#include <string>

#include "platform/transport.h"

namespace ak {

enum class TransportKind { kSerial, kStdio, kSocket };

struct TransportOptions {
  TransportKind kind = TransportKind::kSerial;
  int socket_fd = -1;   // kSocket: the descriptor; -1 when none was given
  int serial_fd = -1;   // an open serial line passed down by the BBS (kSerial); -1: by name
  bool telnet = false;  // telnet handling on the stream
};

// The serial device for port `com_port`: `device_env` (ASPHALT_DEVICE) when set and not
// empty, else /dev/ttyS(n-1); empty when there is none (port below 1).
std::string SerialDevicePath(int com_port, const char* device_env);

// A closed transport of the chosen kind.
std::unique_ptr<Transport> MakeTransport(const TransportOptions& options,
                                         const std::string& serial_device);

}  // namespace ak
