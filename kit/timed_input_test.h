// Test helpers for sessions in which time passes: keys and caller bytes that arrive at set
// moments of the fake clock, a caller whose terminal answers a request, and a console whose
// shell can be "run".
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "kit/door_harness.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/transport.h"

namespace ak::testing {

// Local keys that come in when the clock's monotonic time reaches their moment (seconds
// after the clock was made). Keys pushed with PushKey come first, at once.
class TimedConsole : public Console {
 public:
  explicit TimedConsole(Clock& clock) : clock_(clock) {}
  void KeyAt(double at, int key) { timed_.push_back({at, key}); }
  int ReadKey() override {
    if (!keys_.empty()) return Console::ReadKey();
    if (timed_.empty() || timed_.front().first > clock_.Monotonic()) return -1;
    int k = timed_.front().second;
    timed_.pop_front();
    return k;
  }
  bool KeyWaiting() override {
    return !keys_.empty() || (!timed_.empty() && timed_.front().first <= clock_.Monotonic());
  }
  bool RunShell() override {
    ++shells;
    if (shell) shell();
    return shell_works;
  }

  std::function<void()> shell;  // what the "shell" does (say, let time pass)
  bool shell_works = true;
  int shells = 0;

 private:
  Clock& clock_;
  std::deque<std::pair<double, int>> timed_;
};

// A caller whose bytes come in at set moments, and whose terminal may answer a request.
class TimedTransport : public FakeTransport {
 public:
  explicit TimedTransport(Clock& clock) : clock_(clock) {}
  void FeedAt(double at, std::string_view bytes) { timed_.push_back({at, std::string(bytes)}); }
  // Each time `request` is sent, `reply` comes back.
  void Answer(std::string request, std::string reply) {
    request_ = std::move(request);
    reply_ = std::move(reply);
  }
  void Send(std::string_view bytes) override {
    FakeTransport::Send(bytes);
    if (!request_.empty() && bytes.find(request_) != std::string_view::npos) Feed(reply_);
  }
  bool CharWaiting() override {
    Arrive();
    return FakeTransport::CharWaiting();
  }
  int ReadChar() override {
    Arrive();
    int c = FakeTransport::ReadChar();
    if (c >= 0 && seconds_per_char > 0) clock_.Sleep(seconds_per_char);
    return c;
  }
  bool IsSerial() const override { return serial; }

  double seconds_per_char = 0;  // a slow typist: the clock moves after each byte read
  bool serial = false;

 private:
  void Arrive() {
    while (!timed_.empty() && timed_.front().first <= clock_.Monotonic()) {
      Feed(timed_.front().second);
      timed_.pop_front();
    }
  }
  Clock& clock_;
  std::deque<std::pair<double, std::string>> timed_;
  std::string request_, reply_;
};

// A door like DoorHarness's, but on a timed console and a timed caller. It shares the
// harness's clock, files and directory.
struct TimedSession {
  explicit TimedSession(DateTime start = {2026, 12, 12, 14, 0, 0})
      : h(start), console(h.clock), transport(h.clock),
        platform{h.clock, h.random, console, h.files, nullptr}, door(platform) {}

  // A remote ANSI caller with an hour left, a five-minute keyboard timeout and the status
  // line drawn.
  void RemoteCaller() {
    h.RemoteCaller();
    door.state = h.door.state;
    transport.Open();
    platform.transport = &transport;
    CallerState& cs = door.cs();
    DateTime now = h.clock.Now();
    cs.DoorStartMinute = static_cast<int16_t>(now.hour * 60 + now.minute);
    cs.LogonMinute = cs.DoorStartMinute;
    cs.LogonTime = TimeHHMMSS(now).substr(0, 5);
    cs.KeyboardTimeout = 300;
    cs.ProgramName = "Asphalt Kings";
    cs.DropFileType = 9;  // a drop file that is not written back: ExitDoor ends at once
    door.RefreshStatusLine();
  }
  std::string Sent() { return transport.All(); }
  void ClearSent() {
    transport.Flush();
    transport.sent.clear();
  }
  CallerState& cs() { return door.cs(); }
  VirtualScreen& local() { return console.screen(); }

  DoorHarness h;
  TimedConsole console;
  TimedTransport transport;
  Platform platform;
  Door door;
};

// What a caller's 25-line ANSI terminal shows after receiving `bytes`.
inline VirtualScreen CallerView(const std::string& bytes) {
  VirtualScreen v;
  v.SetWindow(1, VirtualScreen::kRows);
  v.Write(bytes);
  return v;
}

}  // namespace ak::testing
