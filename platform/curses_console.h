// The sysop's local terminal: an ncurses front end that paints the 80 x 25 virtual screen
// (CP437 shown as the matching Unicode glyphs, the 16 PC colours, blink) and turns the
// terminal's keys into PC key codes. The terminal is handed back as it was found however the
// program ends: Restore(), the destructor, exit() and the fatal signals all restore it.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"  // Cp437ToUnicode, for the glyphs painted
#include "platform/terminal_keys.h"  // PcKeyFromEscapeSequence, for keys curses does not know

namespace ak {

class CursesConsole : public Console {
 public:
  // Takes over the terminal on standard input and output; null when either is not a
  // terminal or curses cannot start there. Only one can be open at a time.
  static std::unique_ptr<CursesConsole> Open();
  ~CursesConsole() override;
  CursesConsole(const CursesConsole&) = delete;
  CursesConsole& operator=(const CursesConsole&) = delete;

  int ReadKey() override;
  bool KeyWaiting() override;
  int KeyFd() const override;
  void Paint() override;
  // $SHELL, else /bin/sh, with the terminal in the state it had before Open; the door waits
  // for it. False when neither could be started.
  bool RunShell() override;
  void Restore() override;
  bool HasTerminal() const override { return active_; }

 private:
  CursesConsole() = default;
  // Moves every key that curses can give without waiting into the key queue.
  void Drain();
  void SetUpColours();
  int ColourPair(uint8_t attr, bool& bold) const;

  bool active_ = false;
  bool unicode_ = true;
  bool repaint_all_ = true;
  int colour_mode_ = 0;  // 0 none, 8 or 16 colours
};

// The stand-in for a CP437 byte on a terminal that cannot show Unicode.
char Cp437ToAscii(unsigned char c);
// Rows 1 to `lastRow` of the screen as text for a terminal's own screen: colours as SGR
// sequences, glyphs in UTF-8 (or their ASCII stand-ins), each row without its trailing blanks
// and ended by a colour reset and CR LF; blank rows at the end are left out.
std::string ScreenAsText(const VirtualScreen& screen, int lastRow, bool unicode);
// A curses key code (or byte) as a PC key code: a character code, or scan code * 256 for an
// extended key; -1 for keys the door has no use for. Esc + x and Esc + n (the terminal's
// Alt-X and Alt-N) are put together by the console itself.
int PcKeyFromCurses(int ch);

}  // namespace ak
