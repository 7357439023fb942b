#include "platform/transport_factory.h"

#include <cctype>
#include <climits>

#include "platform/transport_serial.h"
#include "platform/transport_socket.h"
#include "platform/transport_stdio.h"

namespace ak {
namespace {

bool ContinuesWord(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '/' || c == '\\' || c == '.' || c == '_' || c == '-' ||
         c == ':';
}

}  // namespace

bool HasSwitch(const std::string& tail, const std::string& word) {
  for (size_t at = tail.find(word); at != std::string::npos; at = tail.find(word, at + 1)) {
    size_t end = at + word.size();
    if (end >= tail.size() || !ContinuesWord(tail[end])) return true;
  }
  return false;
}

TransportOptions ParseTransportOptions(const std::string& tail) {
  TransportOptions o;
  const std::string socket_switch = "/SOCKET:";
  for (size_t at = tail.find(socket_switch); at != std::string::npos;
       at = tail.find(socket_switch, at + 1)) {
    size_t p = at + socket_switch.size();
    long n = 0;
    size_t digits = 0;
    while (p < tail.size() && std::isdigit(static_cast<unsigned char>(tail[p])) != 0) {
      if (n < INT_MAX / 10) n = n * 10 + (tail[p] - '0');
      ++p;
      ++digits;
    }
    if (p < tail.size() && ContinuesWord(tail[p])) continue;  // part of a path
    o.kind = TransportKind::kSocket;
    o.socket_fd = digits > 0 && n < INT_MAX / 10 ? static_cast<int>(n) : -1;
    o.telnet = !HasSwitch(tail, "/RAW");
    return o;
  }
  if (HasSwitch(tail, "/STDIO")) {
    o.kind = TransportKind::kStdio;
    o.telnet = HasSwitch(tail, "/TELNET");
  }
  return o;
}

std::string SerialDevicePath(int com_port, const char* device_env) {
  if (device_env != nullptr && *device_env != '\0') return device_env;
  if (com_port < 1) return "";
  return "/dev/ttyS" + std::to_string(com_port - 1);
}

std::unique_ptr<Transport> MakeTransport(const TransportOptions& o,
                                         const std::string& serial_device) {
  switch (o.kind) {
    case TransportKind::kStdio: {
      auto t = std::make_unique<StdioTransport>();
      t->SetTelnet(o.telnet);
      return t;
    }
    case TransportKind::kSocket:
      return std::make_unique<SocketTransport>(o.socket_fd, o.telnet);
    case TransportKind::kSerial:
      if (o.serial_fd >= 0) return SerialTransport::Inherited(o.serial_fd);
      break;
  }
  return std::make_unique<SerialTransport>(serial_device);
}

}  // namespace ak
