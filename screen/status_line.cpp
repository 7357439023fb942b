// The sysop's two status rows (24 and 25 of the local screen), the function-key legend that
// can replace them, the error texts and the fatal-error report.
#include <cstdio>
#include <string>

#include "platform/errors.h"
#include "platform/machine.h"
#include "screen/screen.h"

namespace ak {

namespace {

constexpr uint8_t kBlackOnWhite = 0x70;
constexpr uint8_t kYellowOnRed = 0x4E;
constexpr uint8_t kBrightWhiteOnBlack = 0x0F;

// Writes text cell by cell from a column of one row, like a cursor that never wraps: what
// would fall beyond column 80 is left out.
struct RowWriter {
  VirtualScreen& vs;
  int row;
  int col;
  uint8_t attr;

  RowWriter& At(int c) {
    col = c;
    return *this;
  }
  RowWriter& Attr(uint8_t a) {
    attr = a;
    return *this;
  }
  RowWriter& Text(std::string_view s) {
    for (char ch : s) vs.Put(row, col++, static_cast<uint8_t>(ch), attr);
    return *this;
  }
};

int FloorDiv2(int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

// A number right-aligned in a field of `width`; a longer number is written whole.
std::string RightAligned(long n, size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// The digits of n with a comma between thousands.
std::string WithThousands(long n) {
  std::string digits = std::to_string(n);
  if (n < 0) digits.erase(0, 1);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return n < 0 ? "-" + out : out;
}

std::string TimesOnText(int16_t n) {
  if (n > 999) return WithThousands(n);
  if (n > 9) return std::to_string(n);
  return ConsoleNumber(n);
}

// Minutes in the status line: the last digit always stands in column 73.
void WriteMinutes(RowWriter& w, int16_t minutes) {
  if (minutes > 999) {
    w.At(70).Text(RightAligned(minutes, 4));
  } else {
    w.At(71).Text(RightAligned(minutes, 3));
  }
}

std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Starts a status-row drawing: both rows blank in black on white and the node number in
// yellow on red at row 24, column 1. Returns a writer standing after the node number.
RowWriter BeginStatusRows(VirtualScreen& vs, const CallerState& cs) {
  vs.SetCursorVisible(false);
  vs.SetWindow(1, 25);
  vs.ClearRows(24, 25, kBlackOnWhite);
  RowWriter w{vs, 24, 1, kYellowOnRed};
  w.Text(std::to_string(cs.NodeNumber));
  if (cs.NodeNumber < 10) w.Text(" ");
  return w.Attr(kBlackOnWhite);
}

void EndStatusRows(VirtualScreen& vs, const CallerState& cs) {
  vs.SetWindow(1, 23);
  vs.SetAttr(kBrightWhiteOnBlack);
  vs.SetCursor(cs.CursorRow, cs.CursorCol);
  vs.SetCursorVisible(true);
}

}  // namespace

void Screen::RefreshStatusLine() {
  RecomputeTimeLeft(cs_, p_.clock);
  if (cs_.LocalDisplay != -1) return;
  cs_.HelpLineShown = 0;
  VirtualScreen& vs = p_.console.screen();
  RowWriter top = BeginStatusRows(vs, cs_);

  top.Text("(").Text(cs_.BaudRate);
  if (cs_.LocalMode == 0 && cs_.ErrorCorrecting != 0) top.Text("E");
  top.Text(") ").Text(cs_.UserName);

  const std::string title = cs_.ProgramName + cs_.ProgramVersion;
  int titleCol = FloorDiv2(79 - static_cast<int>(title.size()));
  // A name too long for the centred title pushes it along.
  if (top.col > titleCol) titleCol = top.col + 2;
  top.At(titleCol).Text(title);

  WriteMinutes(top, cs_.MinutesOn);
  if (cs_.DropFileType == 1 || cs_.DropFileType == 2) {
    top.At(74).Attr(PackAttribute(16, 7)).Text(cs_.SysopFlag).Attr(kBlackOnWhite);
  }
  top.At(75).Text(cs_.LogonTime);

  RowWriter bottom{vs, 25, 1, kBlackOnWhite};
  bottom.Text(cs_.AnsiMode == -1 ? "G" : "A");
  bottom.At(3).Text("(" + cs_.LastCallDate + ")  ");
  // The number in "Sec(...)" has no source; it is always 0.
  bottom.At(15).Text("Sec(0)=" + std::to_string(cs_.SecurityLevel));
  bottom.At(27).Text("Times On=" + TimesOnText(cs_.TimesOn) + "  Up:Dn=" +
                     std::to_string(cs_.Uploads) + ":" + std::to_string(cs_.Downloads));
  bottom.At(60).Text("HOME=Help");
  WriteMinutes(bottom, cs_.TimeLeft);
  const DateTime now = p_.clock.Now();
  bottom.At(75).Text(TwoDigits(now.hour) + ":" + TwoDigits(now.minute));

  EndStatusRows(vs, cs_);
}

void Screen::ToggleKeyLegend() {
  if (cs_.HelpLineShown == 1) {
    cs_.HelpLineShown = 0;
    if (cs_.LocalDisplay == -1) RefreshStatusLine();
    return;
  }
  cs_.HelpLineShown = 1;
  if (cs_.LocalDisplay != -1) return;

  VirtualScreen& vs = p_.console.screen();
  RowWriter top = BeginStatusRows(vs, cs_);
  // The arrows are characters 24-27 of the PC character set.
  const std::string up(1, '\x18'), down(1, '\x19'), right(1, '\x1a'), left(1, '\x1b');
  if (cs_.DropFileType == 1 || cs_.DropFileType == 2) {
    top.Text("ALT-N = NEXT   ALT-X = DOS    " + up + " = Time+   " + down + " = Time-   " +
             right + " = Level+   " + left + " = Level-");
  } else {
    top.Text(" " + up + " = Add Time     " + down + " = Subtract Time     " + right +
             " = Add Level     " + left + " = Subtract Level ");
  }
  RowWriter bottom{vs, 25, 1, kBlackOnWhite};
  bottom.Text("  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat");
  auto yesNo = [](int16_t flag) { return flag == -1 ? "Y" : "N"; };
  bottom.At(12).Text(yesNo(cs_.PrinterOn));
  bottom.At(24).Text(yesNo(cs_.PageBell));
  bottom.At(47).Text(yesNo(cs_.CallerAlarm));

  EndStatusRows(vs, cs_);
}

void Screen::ReportFatalError(int16_t lineCode, int16_t errorNumber, const std::string& detail) {
  const std::string text = ErrorText(errorNumber);
  VirtualScreen& vs = p_.console.screen();
  vs.SetWindow(1, 23);
  vs.ClearRows(1, 25, kBrightWhiteOnBlack);
  vs.SetCursor(1, 1);
  vs.Write("\a");
  DrawBigText(vs, "ERROR!", "#", 8, 20, 207);
  vs.SetCursor(20, 20);
  vs.SetAttr(PackAttribute(28, 0));
  vs.Write(text);
  vs.SetAttr(kBrightWhiteOnBlack);
  vs.Write("  Aborting.......\r\n");
  if (!detail.empty()) {
    // A long path starts at the left edge so that it stays readable.
    vs.SetCursor(22, detail.size() <= 60 ? 20 : 1);
    vs.Write(detail);
  }
  p_.console.Paint();
  if (starting_up_) {
    p_.console.Notice(text + " (error " + std::to_string(errorNumber) + ", line " +
                      std::to_string(lineCode) + ")" + (detail.empty() ? "" : ": " + detail));
  }

  const double start = p_.clock.Monotonic();
  while (p_.clock.Monotonic() - start < 2.0 && !p_.console.KeyWaiting()) p_.clock.Sleep(0.05);

  try {
    p_.files.Append("PLIGHT.ERR", ErrorLogLine(errorNumber, lineCode, p_.clock.Now(), detail));
  } catch (const RuntimeError&) {
    // The log cannot be written (disk full, no permission): the report on the screen has
    // been shown and the program ends all the same.
  }
  throw ProgramExit(starting_up_ ? kExitCannotServe : 0);
}

void Screen::LogStartupFailure(const std::string& text) {
  p_.console.Notice(text);
  try {
    p_.files.Append("PLIGHT.ERR", StartupLogLine(text, p_.clock.Now()));
  } catch (const RuntimeError&) {
    // As above: the notice has been given.
  }
}

const char* ErrorText(int number) {
  switch (number) {
    case 1: return "NEXT without FOR";
    case 2: return "Syntax Error";
    case 3: return "RETURN without GOSUB";
    case 4: return "Out of DATA";
    case 5: return "Illegal Function Call";
    case 6: return "Overflow";
    case 7: return "Out of Memory";
    case 9: return "Subscript out of range";
    case 10: return "Duplicate Definition";
    case 11: return "Division by Zero";
    case 13: return "Type Mismatch";
    case 14: return "Out of String Space";
    case 24: return "Device Timeout";
    case 26: return "FOR without NEXT";
    case 29: return "WHILE without WEND";
    case 30: return "WEND without WHILE";
    case 50: return "FIELD overflow";
    case 52: return "Bad File Number";
    case 53: return "File not found";
    case 54: return "Bad File Mode";
    case 55: return "File already OPEN";
    case 57: return "Device I/O Error";
    case 58: return "File Already Exists";
    case 61: return "Disk Full";
    case 62: return "Input Past End";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Undefined error";
  }
}

std::string ConsoleNumber(long value) {
  std::string s = std::to_string(value);
  if (value >= 0) s.insert(0, " ");
  return s + " ";
}

std::string DateMMDDYYYY(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string TimeHHMMSS(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string ErrorLogLine(int errorNumber, int lineCode, const DateTime& t,
                         const std::string& detail) {
  return "Porchlight: ERROR # " + ConsoleNumber(errorNumber) + " in Line" +
         ConsoleNumber(lineCode) + " ON " + DateMMDDYYYY(t) + " AT " + TimeHHMMSS(t) +
         (detail.empty() ? "" : " (" + detail + ")") + "\r\n";
}

std::string StartupLogLine(const std::string& text, const DateTime& t) {
  return "Porchlight: " + text + " ON " + DateMMDDYYYY(t) + " AT " + TimeHHMMSS(t) + "\r\n";
}

std::string ExitDoorLogLine(int errorNumber, int lineNumber, const DateTime& t) {
  return "Porchlight: ERROR # " + ConsoleNumber(errorNumber) + " AT LINE " +
         ConsoleNumber(lineNumber) + " ON " + DateMMDDYYYY(t) + " AT " + TimeHHMMSS(t) +
         "\r\n";
}

}  // namespace ak
