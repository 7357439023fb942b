/*
 * Turns HH:MM text into a minute of the day and keeps the caller's time counters in CallerState
 * current. RecomputeTimeLeft takes the current minute, adds a day when it lies before the door's
 * start, and derives the other counters from it.
 */
#include "dropfiles/caller_state.h"

#include "platform/clock.h"
#include "platform/number.h"

namespace ak {

int16_t MinuteOfDay(const std::string& hhmm) {
  std::string first = hhmm.substr(0, 2);
  std::string last = hhmm.size() >= 2 ? hhmm.substr(hhmm.size() - 2) : hhmm;
  return static_cast<int16_t>(ToInt16(first) * 60 + ToInt16(last));
}

void RecomputeTimeLeft(CallerState& cs, Clock& clock) {
  DateTime t = clock.Now();
  int now = t.hour * 60 + t.minute;
  // A door started at 23:58 (1438) and read at 00:10 (10) gives 1450.
  if (now < cs.DoorStartMinute) now += 1440;
  cs.NowMinute = static_cast<int16_t>(now);
  cs.MinutesInDoor = static_cast<int16_t>(now - cs.DoorStartMinute);
  int on = now - cs.LogonMinute;
  if (on < 0) on += 1440;
  cs.MinutesOn = static_cast<int16_t>(on);
  int left = cs.TimeLeftAtEntry - cs.SysopTimeAdjust - cs.MinutesInDoor;
  cs.TimeLeft = static_cast<int16_t>(left < 1 ? 0 : left);
}

}  // namespace ak
