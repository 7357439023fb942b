/*
 * Works out the device path for a serial port and builds the closed transport the options ask for,
 * with a serial transport by path as the fallback.
 */
#include "platform/transport_factory.h"

#include "platform/transport_serial.h"
#include "platform/transport_socket.h"
#include "platform/transport_stdio.h"

namespace ak {

std::string SerialDevicePath(int com_port, const char* device_env) {
  if (device_env != nullptr && *device_env != '\0') return device_env;
  // Without a device name, COM1 becomes /dev/ttyS0, and a port below 1 gives an empty path.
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
  // An empty path here makes the serial transport's Open fail.
  return std::make_unique<SerialTransport>(serial_device);
}

}  // namespace ak
