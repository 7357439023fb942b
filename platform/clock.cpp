#include "platform/clock.h"

#include <cmath>
#include <ctime>

#include "platform/transport.h"

namespace ak {

int32_t Clock::SecondsOfDay() {
  DateTime t = Now();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime SystemClock::Now() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

double SystemClock::Monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void SystemClock::Sleep(double seconds) {
  // What the caller was sent leaves before the pause, not after it.
  FlushOpenTransports();
  // A hang-up cuts the pause short, whether a signal or a closed connection tells of it: the
  // door ends the call at once instead of when the pause is over.
  PauseWatchingOpenTransports(seconds);
}

namespace {
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}
}  // namespace

void FakeClock::Advance(double seconds) {
  if (seconds <= 0) return;
  mono_ += seconds;
  fraction_ += seconds;
  long whole = static_cast<long>(std::floor(fraction_));
  fraction_ -= static_cast<double>(whole);
  long s = now_.second + whole;
  now_.second = static_cast<int>(s % 60);
  long m = now_.minute + s / 60;
  now_.minute = static_cast<int>(m % 60);
  long h = now_.hour + m / 60;
  now_.hour = static_cast<int>(h % 24);
  long days = h / 24;
  while (days-- > 0) {
    if (++now_.day > DaysInMonth(now_.year, now_.month)) {
      now_.day = 1;
      if (++now_.month > 12) {
        now_.month = 1;
        ++now_.year;
      }
    }
  }
}

}  // namespace ak
