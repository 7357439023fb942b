// Screen output: the colour-code text printer, clearing, the sysop status line and the
// fatal-error report. Everything printed to the caller and mirrored locally goes through
// here, keeping one tracked cursor (CursorRow, CursorCol) for both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/caller_state.h"
#include "platform/platform.h"

namespace ak {

struct ColorCodes {
  std::string fg;  // ESC + "[1;37;"
  std::string bg;  // "40m"
};

class Screen {
 public:
  Screen(CallerState& cs, Platform& platform) : cs_(cs), p_(platform) {}
  virtual ~Screen() = default;

  CallerState& cs() { return cs_; }
  Platform& platform() { return p_; }

  // Text is the caller's variable: Case conversion is written back into it.
  void DisplayText(std::string& text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
                   int16_t row, int16_t col, int16_t newline, int16_t centre, int16_t caseMode,
                   int16_t codes);
  // For texts that are not a variable of the caller's.
  void DisplayText(std::string_view text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
                   int16_t row, int16_t col, int16_t newline, int16_t centre, int16_t caseMode,
                   int16_t codes);
  ColorCodes BuildColorCodes(int16_t fg, int16_t bg) const;
  void NewLines(int16_t count);

  void ClearScreen(int16_t& colour);
  // For a colour that is not a variable of the caller's (an int, so that an int16_t variable
  // picks the overload above without ambiguity).
  void ClearScreen(int colour = 0) {
    int16_t c = static_cast<int16_t>(colour);
    ClearScreen(c);
  }
  void ClearToLineEnd(int16_t row, int16_t col, int16_t bg);
  void ClearSpan(int16_t row, int16_t col, int16_t width, int16_t bg);

  void RefreshStatusLine();
  void ToggleKeyLegend();
  // Does not return: throws ProgramExit after the report and the log line. `detail` names
  // what failed ("punks.dat: File not found"); it is shown under the error and logged.
  // During start-up the report also goes to the console's notice line and the exit status
  // is kExitCannotServe; once the call runs it is 0.
  [[noreturn]] void ReportFatalError(int16_t lineCode, int16_t errorNumber,
                                     const std::string& detail = "");
  // A start-up failure outside the error table: `text` goes to the error log and the notice
  // line (the local screen is the caller's to draw).
  void LogStartupFailure(const std::string& text);
  void SetStartingUp(bool on) { starting_up_ = on; }
  bool starting_up() const { return starting_up_; }

  // Sends bytes to the caller when LocalMode is 0 and a stream is open (the text is already
  // in the caller's form); for a UTF-8 caller (/UTF8) the CP437 glyphs go as UTF-8.
  virtual void SendToCaller(std::string_view bytes);
  // Writes bytes to the local screen through its ANSI interpretation.
  void WriteLocal(std::string_view bytes);

 protected:
  CallerState& cs_;
  Platform& p_;
  bool starting_up_ = false;
};

void ProperCaseName(std::string& name);
// The error table's text ("Undefined error" for numbers it does not list).
const char* ErrorText(int number);
// A number the way the console prints it: sign or blank, digits, a trailing blank.
std::string ConsoleNumber(long value);
// "MM-DD-YYYY" and "HH:MM:SS" of a time.
std::string DateMMDDYYYY(const DateTime& t);
std::string TimeHHMMSS(const DateTime& t);
// The PLIGHT.ERR line (with CR LF) for an error number at a line code; `detail`, when given,
// follows in parentheses.
std::string ErrorLogLine(int errorNumber, int lineCode, const DateTime& t,
                         const std::string& detail = "");
// The PLIGHT.ERR line (with CR LF) for a start-up failure that has no error number.
std::string StartupLogLine(const std::string& text, const DateTime& t);
// The line ExitDoor appends for a run-time error still pending at exit (with CR LF).
std::string ExitDoorLogLine(int errorNumber, int lineNumber, const DateTime& t);

}  // namespace ak
