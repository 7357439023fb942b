// The sysop's chat and shell, and redrawing the caller's screen after either.
#include <array>
#include <string>

#include "kit/door.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace ak {

namespace {

constexpr int kMinutesPerDay = 1440;

std::string HourMinute(const DateTime& t) { return TimeHHMMSS(t).substr(0, 5); }

// What a chat or the shell takes from the prompt it interrupts and gives back afterwards.
struct Interrupted {
  std::array<Cell, 2000> screen;
  int16_t row, col;
  std::string typed;
  int16_t skipNewline;
};

Interrupted TakeOver(Door& d) {
  CallerState& cs = d.cs();
  Interrupted i;
  SaveScreen(d.platform().console.screen(), i.screen);
  i.row = cs.CursorRow;
  i.col = cs.CursorCol;
  i.typed = cs.InputResult;
  // A prompt that asked for no line end (PressEnter) must not take the chat lines' away.
  i.skipNewline = cs.SkipNewline;
  cs.SkipNewline = 0;
  return i;
}

// Once the caller has pressed Enter: the picture, the cursor and the half-typed answer.
void GiveBack(Door& d, const Interrupted& i) {
  CallerState& cs = d.cs();
  d.PressEnter();
  d.RestoreScreen(i.screen);
  cs.CursorRow = i.row;
  cs.CursorCol = i.col;
  d.DisplayText("", 15, 0, 0, 0, i.row, i.col, 0, 0, 0, 0);
  cs.InputResult = i.typed;
  cs.SkipNewline = i.skipNewline;
}

}  // namespace

void Door::SysopChat() {
  const int16_t savedDisplay = cs_.LocalDisplay;
  cs_.LocalDisplay = -1;  // the sysop always sees the chat
  const Interrupted interrupted = TakeOver(*this);

  ClearScreen(0);
  const DateTime start = p_.clock.Now();
  DisplayText("Sysop CHAT active at " + HourMinute(start), 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  const int startMinute = start.hour * 60 + start.minute;

  cs_.ChatActive = 1;
  cs_.CursorRow = 3;
  cs_.CursorCol = 1;
  for (;;) {
    p_.console.screen().SetCursor(cs_.CursorRow, cs_.CursorCol);
    if (cs_.InputResult == cs_.Esc) break;
    // One line typed by either side; the sysop's Esc returns Esc.
    InputField(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
  }

  cs_.InputResult.clear();
  NewLines(2);
  const DateTime end = p_.clock.Now();
  DisplayText("Sysop CHAT ended at " + HourMinute(end), 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  int minutes = end.hour * 60 + end.minute - startMinute;
  if (minutes < 0) minutes += kMinutesPerDay;  // the chat ran over midnight
  cs_.SysopTimeAdjust = static_cast<int16_t>(cs_.SysopTimeAdjust - minutes);
  RefreshStatusLine();

  cs_.ChatActive = 0;
  cs_.LocalDisplay = savedDisplay;
  if (savedDisplay == 0) {
    VirtualScreen& v = p_.console.screen();
    v.SetAttr(0x07);
    v.SetWindow(1, VirtualScreen::kRows);
    v.ClearRows(1, VirtualScreen::kRows, 0x07);
    v.SetCursor(1, 1);
  }

  GiveBack(*this, interrupted);
}

void Door::SysopShell() {
  const Interrupted interrupted = TakeOver(*this);

  NewLines(1);
  DisplayText("Sysop has exited to DOS ...", 12, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  NewLines(1);
  if (p_.transport != nullptr) p_.transport->Flush();

  VirtualScreen& v = p_.console.screen();
  v.SetWindow(1, VirtualScreen::kRows);
  v.ClearRows(1, VirtualScreen::kRows, 0x07);
  v.SetCursor(1, 1);
  p_.console.Paint();
  if (!p_.console.RunShell()) KitErrorTrap(0, kErrFileNotFound);
  v.ClearRows(1, VirtualScreen::kRows, 0x07);
  v.SetCursor(1, 1);

  cs_.LastKeySecond = p_.clock.SecondsOfDay();  // the shell's time is not the caller's idling

  ClearScreen(0);
  NewLines(2);
  DisplayText("I'm back. Thanks for waiting!", 11, 0, 0, 0, 0, 0, 1, 1, 0, 0);
  GiveBack(*this, interrupted);
}

void Door::RestoreScreen(const std::array<Cell, 2000>& saved) {
  ClearScreen(0);
  struct Colours {
    int fg, bg, blink;
    bool operator==(const Colours&) const = default;
  };
  auto colours = [](const Cell& c) {
    FgBg u = UnpackAttribute(c.attr);
    return u.fg > 15 ? Colours{u.fg - 16, u.bg, 1} : Colours{u.fg, u.bg, 0};
  };
  auto show = [this](const std::string& text, const Colours& c, int16_t newline) {
    DisplayText(text, static_cast<int16_t>(c.fg), static_cast<int16_t>(c.bg),
                static_cast<int16_t>(c.blink), 0, 0, 0, newline, 0, 0, 0);
  };

  std::string run;
  Colours previous = colours(saved[0]);
  previous.blink = 0;
  for (int row = 1; row <= 23; ++row) {
    Colours current = previous;
    for (int col = 1; col <= VirtualScreen::kCols; ++col) {
      const Cell& cell = saved[static_cast<size_t>((row - 1) * VirtualScreen::kCols + col - 1)];
      current = colours(cell);
      if (current == previous) {
        run += static_cast<char>(cell.ch);
      } else {
        show(run, previous, 0);
        show(std::string(1, static_cast<char>(cell.ch)), current, 0);
        run.clear();
      }
      previous = current;
    }
    show(run, current, row < 23 ? 1 : 0);
    run.clear();
  }
  // The local console wraps after column 80 the way the DOS console does, so the last cell
  // of row 23 scrolled the sysop's text window; give the sysop the saved rows back as they
  // were (the caller's terminal has rows to spare and did not scroll).
  if (cs_.LocalDisplay == -1) {
    VirtualScreen& v = p_.console.screen();
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= VirtualScreen::kCols; ++col) {
        const Cell& cell = saved[static_cast<size_t>((row - 1) * VirtualScreen::kCols + col - 1)];
        v.Put(row, col, cell.ch, cell.attr);
      }
  }
}

}  // namespace ak
