/*
 * Holds the helpers the drop-file readers share: a timed wait that a key press cuts short, the two
 * local failure screens built on it, and the HH:MM and MM-DD-YY texts cut from the clock's full
 * time and date strings. ShowSystemFileError returns after its wait so that the caller can go on
 * to its error report. PcboardSysUnreadable ends the program itself by throwing ProgramExit(0).
 * LogonNow sets both logon fields from one clock reading.
 */
#include "dropfiles/drop_common.h"

#include "dropfiles/caller_state.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace ak {

const char* const kCallInfoSpeeds[6] = {"2400", "300", "1200", "9600", "19200", "LOCAL"};

void WaitSecondsOrKey(Platform& p, int seconds) {
  // The clock is polled every 50 ms; a pressed key is also read, so it is consumed here and not
  // seen as caller input later.
  const double step = 0.05;
  double end = p.clock.Monotonic() + seconds;
  while (p.clock.Monotonic() < end) {
    if (p.console.KeyWaiting()) {
      p.console.ReadKey();
      return;
    }
    p.clock.Sleep(step);
  }
}

void ShowSystemFileError(Screen& s) {
  Platform& p = s.platform();
  VirtualScreen& v = p.console.screen();
  v.ClearRows(1, VirtualScreen::kRows, 0x07);
  v.SetCursor(1, 1);
  v.Write("\a");
  v.SetCursor(19, 20);
  // The old attribute is restored so that later writes to the local screen are not bright red.
  uint8_t old = v.attr();
  v.SetAttr(0x0C);  // bright red on black
  v.Write("Error reading System File!!");
  v.SetAttr(old);
  p.console.Paint();
  WaitSecondsOrKey(p, 4);
}

void PcboardSysUnreadable(Screen& s) {
  Platform& p = s.platform();
  VirtualScreen& v = p.console.screen();
  v.Write("\a");
  v.Write("Error reading PCBOARD.SYS\r\n");
  p.console.Paint();
  WaitSecondsOrKey(p, 4);
  throw ProgramExit(0);
}

std::string NowHHMM(Clock& clock) { return TimeHHMMSS(clock.Now()).substr(0, 5); }

std::string TodayMMDDYY(Clock& clock) {
  std::string d = DateMMDDYYYY(clock.Now());  // MM-DD-YYYY
  // Characters 0..5 keep "MM-DD-" and characters 8..9 keep the last two year digits, dropping the
  // century.
  return d.substr(0, 6) + d.substr(8, 2);
}

void LogonNow(Screen& s) {
  CallerState& cs = s.cs();
  cs.LogonTime = NowHHMM(s.platform().clock);
  // LogonMinute is derived from the text just set, so the two fields always agree.
  cs.LogonMinute = MinuteOfDay(cs.LogonTime);
}

}  // namespace ak
