// The caller's byte stream: the serial communications library of the door. Real transports
// (serial device, standard input/output, inherited socket) live beside this interface.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace ak {

class Transport {
 public:
  virtual ~Transport() = default;

  // SerialOpen: true when the port could be opened.
  virtual bool Open() = 0;
  // SerialClose: flushes what is buffered, hands the device back as it was.
  virtual void Close() = 0;
  // SerialSendString: bytes are buffered and leave on Flush(); nothing happens while closed.
  virtual void Send(std::string_view bytes) = 0;
  virtual void Flush() = 0;
  // SerialCharWaiting / SerialReadChar (-1 when nothing is waiting).
  virtual bool CharWaiting() = 0;
  virtual int ReadChar() = 0;
  // SerialFlushInput.
  virtual void FlushInput() = 0;
  // SerialCarrierLost: true once the caller is gone.
  virtual bool CarrierLost() = 0;
  // Descriptor to wait on with poll() for caller input; -1 when there is none.
  virtual int WaitFd() const { return -1; }
  // A descriptor that becomes readable when SIGHUP or SIGTERM arrived (platform/signals.h);
  // -1 when there is none. Poll it beside WaitFd() so a hang-up wakes the wait at once.
  // Poll only when CharWaiting() is false: input may already sit in the transport's buffer.
  virtual int WakeFd() const { return -1; }
  // The output descriptor when it is not WaitFd() (standard output beside standard input);
  // -1 otherwise. A pause watches it, with WaitFd(), for the caller's departure.
  virtual int SeparateOutFd() const { return -1; }
  // True once output could not be sent for the send limit (SetSendLimit): the caller stopped
  // reading. CarrierLost() is then true as well; the door ends the call as a keyboard timeout.
  virtual bool SendStalled() const { return false; }
  // The longest a Send or Flush waits for a caller who takes no output (seconds; 0 = no
  // limit). Past it the transport counts as gone and stops sending.
  virtual void SetSendLimit(double seconds) { (void)seconds; }
  // True for a serial line, where an idle port reset may close and reopen the device.
  virtual bool IsSerial() const { return false; }
  virtual bool IsOpen() const = 0;

  // CarrierLossEvent. The handler is called at the end of the Send, Flush or CharWaiting call
  // that found the carrier gone (or the output stalled), on the calling (main) thread, once: raising it disables the
  // event until it is enabled again. The handler may throw (the door ends the program).
  void SetCarrierLossHandler(std::function<void()> handler) { loss_handler_ = std::move(handler); }
  void EnableCarrierLossEvent(bool on) { loss_enabled_ = on; }
  bool CarrierLossEventEnabled() const { return loss_enabled_; }

 protected:
  void RaiseCarrierLoss() {
    if (!loss_enabled_ || !loss_handler_) return;
    loss_enabled_ = false;
    loss_handler_();
  }

 private:
  std::function<void()> loss_handler_;
  bool loss_enabled_ = false;
};

// Output waiting in the buffers of the open real transports leaves before the program
// sleeps (called by SystemClock::Sleep).
void FlushOpenTransports();
// Waits `seconds` (a pause of the program) while watching the open real transports for a
// hang-up: a closed connection raises that transport's carrier-loss event at once (which
// may end the program), and a SIGHUP or SIGTERM ends the wait early. Typed input does not
// end it; it stays waiting for the next read. `also_ready` runs whenever `also_fd` (when not
// -1) becomes readable during the wait.
void PauseWatchingOpenTransports(double seconds, int also_fd = -1,
                                 const std::function<void()>& also_ready = {});
// Open real transports put themselves on that list while they are open.
void RegisterOpenTransport(Transport* t);
void UnregisterOpenTransport(Transport* t);

// Records every byte sent and feeds scripted input. Carrier drops when told, or when the
// script runs dry and drop_when_empty is set.
class FakeTransport : public Transport {
 public:
  bool Open() override { open_ = open_result; return open_; }
  void Close() override { Flush(); open_ = false; ++closes; }
  void Send(std::string_view bytes) override {
    if (open_) pending_.append(bytes);
    if (!carrier) RaiseCarrierLoss();
  }
  void Flush() override { sent.append(pending_); pending_.clear(); ++flushes; }
  bool CharWaiting() override {
    if (!carrier) {
      RaiseCarrierLoss();
      return false;
    }
    return !input.empty();
  }
  int ReadChar() override {
    if (input.empty()) {
      if (drop_when_empty) carrier = false;
      return -1;
    }
    unsigned char c = input.front();
    input.pop_front();
    return c;
  }
  void FlushInput() override { input.clear(); }
  bool CarrierLost() override { return !carrier; }
  bool IsOpen() const override { return open_; }
  bool SendStalled() const override { return stalled; }
  void SetSendLimit(double seconds) override { send_limit = seconds; }

  void Feed(std::string_view bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
  // What was sent and flushed plus what is still buffered.
  std::string All() const { return sent + pending_; }

  std::string sent;
  std::deque<unsigned char> input;
  bool carrier = true;
  bool drop_when_empty = false;
  bool stalled = false;   // with carrier false: the caller stopped taking output
  double send_limit = 0;  // as the door set it
  bool open_result = true;
  int closes = 0;
  int flushes = 0;

 private:
  bool open_ = false;
  std::string pending_;
};

}  // namespace ak
