// Pieces shared by the drop-file readers and writers: the error trap, the local failure
// screens and the time-of-day texts the formats use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "screen/screen.h"

namespace ak {

// Runs `body`; a run-time error inside it ends the program through the fatal-error report
// with `lineCode` as the line. Program ends (ProgramExit) pass through untouched.
template <typename Body>
void WithErrorTrap(Screen& s, int16_t lineCode, Body&& body) {
  try {
    body();
  } catch (const RuntimeError& e) {
    s.ReportFatalError(lineCode, static_cast<int16_t>(e.number()), e.what());
  }
}

// Waits up to `seconds`, returning early (and taking the key) when the sysop presses one.
void WaitSecondsOrKey(Platform& p, int seconds);

// The missing-drop-file screen: local screen cleared, bell, "Error reading System File!!"
// in bright red at row 19, column 20, then a 4-second wait that a key cuts short.
void ShowSystemFileError(Screen& s);

// The short-PCBOARD.SYS end: bell, "Error reading PCBOARD.SYS" on the local screen, a
// 4-second wait that a key cuts short, then the program ends (exit code 0).
[[noreturn]] void PcboardSysUnreadable(Screen& s);

// The current time as HH:MM and today's date as MM-DD-YY.
std::string NowHHMM(Clock& clock);
std::string TodayMMDDYY(Clock& clock);

// CALLINFO.BBS line 2: the speed each code 0..5 stands for.
extern const char* const kCallInfoSpeeds[6];

// Sets LogonTime to the current time and LogonMinute from it.
void LogonNow(Screen& s);

}  // namespace ak
