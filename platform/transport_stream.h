// What the three real transports share: a caller on one or two descriptors, output gathered
// in a buffer and written on Flush (or when the buffer grows large), input taken in without
// waiting, the carrier judged by hang-up (end of file, POLLHUP, EIO, EPIPE, ECONNRESET, a
// SIGHUP or SIGTERM) plus whatever the subclass knows (the DCD line of a serial port), and
// the telnet protocol when it is switched on.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include <termios.h>

#include "platform/telnet_codec.h"
#include "platform/transport.h"

namespace ak {

class StreamTransport : public Transport {
 public:
  ~StreamTransport() override;

  bool Open() override;
  void Close() override;
  void Send(std::string_view bytes) override;
  void Flush() override;
  bool CharWaiting() override;
  int ReadChar() override;
  void FlushInput() override;
  bool CarrierLost() override;
  int WaitFd() const override { return open_ ? in_fd_ : -1; }
  int WakeFd() const override;
  int SeparateOutFd() const override { return open_ && out_fd_ != in_fd_ ? out_fd_ : -1; }
  bool SendStalled() const override { return stalled_; }
  void SetSendLimit(double seconds) override { send_limit_ = seconds > 0 ? seconds : 0; }
  bool IsOpen() const override { return open_; }

  // Telnet handling from the next Open on.
  void SetTelnet(bool on) { telnet_wanted_ = on; }
  bool telnet() const { return telnet_wanted_; }

  // The longest Close waits for a peer that does not take the last output.
  static constexpr double kCloseFlushSeconds = 5.0;

 protected:
  // Gets the descriptors (in_fd may equal out_fd); false when the stream cannot be had.
  virtual bool Acquire(int& in_fd, int& out_fd) = 0;
  // Hands the descriptors back as Acquire found them.
  virtual void Release() = 0;
  // True when a modem line says the caller is gone (serial ports only).
  virtual bool ModemCarrierDown() { return false; }

  // Raw 8-bit mode on a terminal: no echo, no line editing, no signals, no output
  // processing; the line speed stays as it was.
  static void MakeRaw(termios& t);

 private:
  void Pump();
  void Take(const char* bytes, size_t n);
  // Writes out_; waits for the descriptor when it is full, until `deadline` (a monotonic
  // time; 0 = none) or a hang-up. With `wait` false, writes only what goes at once. Without
  // a deadline, a wait in which not one byte leaves for the send limit marks the caller gone.
  void WriteOut(bool wait, double deadline);
  void CheckHangup();
  void MarkLost();

  bool open_ = false;
  bool lost_ = false;
  bool stalled_ = false;
  double send_limit_ = 0;
  bool telnet_wanted_ = false;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int in_flags_ = -1;
  int out_flags_ = -1;
  std::string out_;
  std::deque<unsigned char> in_;
  std::unique_ptr<TelnetCodec> telnet_;
};

}  // namespace ak
