// Date and time of day, and sleeping. Tests use FakeClock, which moves only when told or
// when the program sleeps.
#pragma once

#include <cstdint>

namespace ak {

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  // Seconds on a clock that never jumps (for poll timeouts and idle measurement).
  virtual double Monotonic() = 0;
  // A real sleep; never a busy wait.
  virtual void Sleep(double seconds) = 0;

  int32_t SecondsOfDay();
};

class SystemClock : public Clock {
 public:
  DateTime Now() override;
  double Monotonic() override;
  void Sleep(double seconds) override;
};

class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = {2026, 12, 12, 14, 0, 0}) : now_(start) {}
  DateTime Now() override { return now_; }
  double Monotonic() override { return mono_; }
  void Sleep(double seconds) override { Advance(seconds); }
  void Set(DateTime t) { now_ = t; }
  // Moves the clock forward, rolling over midnight into the next day.
  void Advance(double seconds);

 private:
  DateTime now_;
  double mono_ = 0;
  double fraction_ = 0;
};

}  // namespace ak
