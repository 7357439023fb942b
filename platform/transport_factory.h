// Which transport carries the caller, from the switches of the (upper-cased) command tail:
//   (none)       serial device: COMn is /dev/ttyS(n-1); ASPHALT_DEVICE names another device
//   /STDIO       standard input and output; /TELNET adds telnet handling
//   /SOCKET:n    inherited socket descriptor n, with telnet handling unless /RAW is given
// The switches are found anywhere in the tail like the kit's other switches; one counts only
// where it ends (a blank, the end, or a character that cannot continue a word or a path), so
// a directory such as /home/raw/ in the configuration path is not mistaken for /RAW.
#pragma once

#include <memory>
#include <string>

#include "platform/transport.h"

namespace ak {

enum class TransportKind { kSerial, kStdio, kSocket };

struct TransportOptions {
  TransportKind kind = TransportKind::kSerial;
  int socket_fd = -1;   // /SOCKET:n; -1 when n is missing
  int serial_fd = -1;   // an open serial line passed down by the BBS (kSerial); -1: by name
  bool telnet = false;  // telnet handling on the stream
};

// True when `word` occurs in `tail` at a place where it ends as a switch.
bool HasSwitch(const std::string& tail, const std::string& word);
TransportOptions ParseTransportOptions(const std::string& upper_tail);

// The serial device for port `com_port`: `device_env` (ASPHALT_DEVICE) when set and not
// empty, else /dev/ttyS(n-1); empty when there is none (port below 1).
std::string SerialDevicePath(int com_port, const char* device_env);

// A closed transport of the chosen kind.
std::unique_ptr<Transport> MakeTransport(const TransportOptions& options,
                                         const std::string& serial_device);

}  // namespace ak
