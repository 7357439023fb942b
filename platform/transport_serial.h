// A caller on a serial line: COMn is /dev/ttyS(n-1), or the device the sysop names in
// ASPHALT_DEVICE (a USB adapter, a pty). Raw 8-bit mode with the line speed the BBS left,
// RTS/CTS and XON/XOFF flow control, DTR raised, the carrier taken from the DCD line, and
// the port handed back as it was found when it is closed, except that closing it never
// hangs up (HUPCL stays cleared), so the caller keeps the carrier.
#pragma once

#include <memory>
#include <string>

#include <termios.h>

#include "platform/transport_stream.h"

namespace ak {

class SerialTransport : public StreamTransport {
 public:
  explicit SerialTransport(std::string device) : device_(std::move(device)) {}
  // A line the BBS opened itself and passed down by descriptor: used as it is, its
  // settings handed back at Close, and the descriptor left open (it belongs to the BBS).
  static std::unique_ptr<SerialTransport> Inherited(int fd);
  ~SerialTransport() override { Close(); }

  bool IsSerial() const override { return true; }
  const std::string& device() const { return device_; }

 protected:
  bool Acquire(int& in_fd, int& out_fd) override;
  void Release() override;
  bool ModemCarrierDown() override;

 private:
  std::string device_;
  int inherited_fd_ = -1;
  int fd_ = -1;
  bool have_termios_ = false;
  termios saved_{};
  // DCD counts only once it has been seen raised: a line without carrier detect wired (a
  // three-wire cable, a pty) reads as "no carrier" from the start and is judged by hang-up.
  bool watch_dcd_ = false;
};

}  // namespace ak
