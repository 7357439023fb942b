/*
 * Tests the CP437 tables, the text dump of a virtual screen and the key mappings, then runs a real
 * CursesConsole on a pseudo-terminal. In that last test a forked child opens the console, paints,
 * and gathers keys until it has five or five seconds pass. It then restores the terminal and
 * reports the keys, and whether its termios modes came back, through a pipe. The parent plays the
 * terminal: it reads what was painted, types keys and shrinks the window.
 */
#include "platform/curses_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace ak {
namespace {

TEST(Cp437, GlyphsAreTheUsualOnesAndAllDistinct) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(0x18), U'\u2191');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0x80), U'\u00C7');
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'\u2591');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(Cp437ToUnicode(0xDB), U'\u2588');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'\u25A0');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  std::set<char32_t> seen;
  for (int c = 1; c < 256; ++c) seen.insert(Cp437ToUnicode(static_cast<unsigned char>(c)));
  EXPECT_EQ(seen.size(), 255u);  // no glyph twice (0 shows as the blank of 32)
}

TEST(Cp437, AsciiStandInsKeepBoxesReadable) {
  EXPECT_EQ(Cp437ToAscii(0xC9), '+');
  EXPECT_EQ(Cp437ToAscii(0xCD), '-');
  EXPECT_EQ(Cp437ToAscii(0xBA), '|');
  EXPECT_EQ(Cp437ToAscii(0xDB), '#');
  EXPECT_EQ(Cp437ToAscii('z'), 'z');
}

TEST(Cp437, LastScreenAsTextForTheTerminalsOwnScreen) {
  VirtualScreen v;
  v.Put(1, 1, 0xC9, 0x1E);  // yellow on blue
  v.Put(1, 2, 'a', 0x1E);
  v.Put(1, 3, ' ', 0x17);   // a blank on the same background takes the set foreground
  v.Put(1, 4, 'b', 0x8C);   // blinking bright red on black
  v.Put(3, 2, 'c', 0x07);
  v.Put(3, 80, ' ', 0x07);  // trailing blanks on black are dropped
  v.Put(5, 1, ' ', 0x07);   // so are blank rows at the end
  // Traced: 0x1E has bright bit 0x08 ("1;"), foreground 6 and background 1, which map to 33 and
  // 44; the blank with 0x17 shares background 0x10, so no new SGR is sent; 0x8C adds blink ("5;")
  // with 31;40. Row 2 is empty, so it is just the reset, and row 3 starts with cell 1 drawn as a
  // blank in 0x07.
  EXPECT_EQ(ScreenAsText(v, 23, true),
            "\x1b[0;1;33;44m\u2554a \x1b[0;1;5;31;40mb\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0;37;40m c\x1b[0m\r\n");
  // Without Unicode, 0xC9 falls in the line-drawing range and becomes '+'.
  EXPECT_EQ(ScreenAsText(v, 1, false), "\x1b[0;1;33;44m+a \x1b[0;1;5;31;40mb\x1b[0m\r\n");
  // Every row trims to nothing, so the last row counts down to 0 and no row is written.
  EXPECT_EQ(ScreenAsText(VirtualScreen(), 23, true), "");
}

TEST(CursesKeys, BecomePcKeyCodes) {
  EXPECT_EQ(PcKeyFromCurses(KEY_UP), kKeyUp);
  EXPECT_EQ(PcKeyFromCurses(KEY_DOWN), kKeyDown);
  EXPECT_EQ(PcKeyFromCurses(KEY_LEFT), kKeyLeft);
  EXPECT_EQ(PcKeyFromCurses(KEY_RIGHT), kKeyRight);
  EXPECT_EQ(PcKeyFromCurses(KEY_HOME), kKeyHome);
  EXPECT_EQ(PcKeyFromCurses(KEY_F(3)), kKeyF3);
  EXPECT_EQ(PcKeyFromCurses(KEY_F(8)), kKeyF8);
  EXPECT_EQ(PcKeyFromCurses(KEY_F(10)), kKeyF10);
  // Only F1 to F10 have PC codes.
  EXPECT_EQ(PcKeyFromCurses(KEY_F(11)), -1);
  EXPECT_EQ(PcKeyFromCurses(127), 8);
  EXPECT_EQ(PcKeyFromCurses(KEY_BACKSPACE), 8);
  // '\r' is not in the switch; it passes through as a byte below 256, which is already 13.
  EXPECT_EQ(PcKeyFromCurses('\r'), 13);
  EXPECT_EQ(PcKeyFromCurses('\n'), 13);
  EXPECT_EQ(PcKeyFromCurses(27), kKeyEsc);
  EXPECT_EQ(PcKeyFromCurses('x'), 'x');
  // What a terminal sends when it ignores the keypad mode.
  EXPECT_EQ(PcKeyFromEscapeSequence("A"), kKeyUp);
  EXPECT_EQ(PcKeyFromEscapeSequence("H"), kKeyHome);
  EXPECT_EQ(PcKeyFromEscapeSequence("R"), kKeyF3);
  EXPECT_EQ(PcKeyFromEscapeSequence("21~"), kKeyF10);
  EXPECT_EQ(PcKeyFromEscapeSequence("19~"), kKeyF8);
  // Sequences the mapping does not know, and one with a parameter before the final byte, give -1.
  EXPECT_EQ(PcKeyFromEscapeSequence("23~"), -1);
  EXPECT_EQ(PcKeyFromEscapeSequence("1;5A"), -1);
}

// Collects what arrives on `fd` for `ms` milliseconds, polling in 20 ms slices, and stops early on
// end of file or a read error.
std::string ReadFor(int fd, int ms) {
  std::string out;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// The console on a pseudo-terminal: paints CP437 as UTF-8, turns the terminal's keys into
// PC codes (Alt-X as Esc x), survives a resize to a small window, and gives the terminal
// back in the mode it had.
TEST(CursesConsoleOnPty, PaintsReadsKeysAndRestores) {
  // The child's standard output is the pseudo-terminal, so its report comes back through this pipe
  // instead.
  int results[2];
  ASSERT_EQ(pipe(results), 0);
  winsize ws{25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(results[0]);
    // Open refuses an unset or "dumb" TERM, so the child names a real terminal type.
    setenv("TERM", "xterm", 1);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    std::vector<int> keys;
    {
      std::unique_ptr<CursesConsole> c = CursesConsole::Open();
      // Exit code 3 makes the exit-status check in the parent fail.
      if (!c) _exit(3);
      c->screen().Put(1, 1, 0xC9, 0x1E);
      // 0xCD should reach the terminal as U+2550; the parent checks for it later.
      c->screen().Put(1, 2, 0xCD, 0x9C);
      c->Paint();
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (keys.size() < 5 && std::chrono::steady_clock::now() < until) {
        pollfd p{c->KeyFd(), POLLIN, 0};
        poll(&p, 1, 50);
        // ReadKey drains curses first; the loop takes a negative value as an empty queue.
        for (int k = c->ReadKey(); k >= 0; k = c->ReadKey()) keys.push_back(k);
        // After the shrink, Paint clips to the window, so this cell lies outside it and must
        // simply not break painting.
        c->screen().Put(25, 80, 'Z', 0x07);  // paint after each wake, whatever the size
        c->Paint();
      }
      // Restored explicitly so the termios check below can run; the destructor's own Restore then
      // returns at once.
      c->Restore();
    }
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    std::string report;
    for (int k : keys) report += std::to_string(k) + " ";
    report += (after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag) ? "restored"
                                                                                   : "changed";
    [[maybe_unused]] ssize_t n = write(results[1], report.data(), report.size());
    // _exit skips the atexit hooks and the test framework's teardown in the forked copy.
    _exit(0);
  }
  close(results[1]);
  std::string painted = ReadFor(master, 500);
  // Alt-X, then F10 and Up as xterm sends them, a window too small, then Esc alone.
  [[maybe_unused]] ssize_t n = write(master, "\x1bx", 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Three sequences, eleven bytes in all, expected back as F10, Up and Up.
  n = write(master, "\x1b[21~\x1bOA\x1b[A", 11);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  winsize small{10, 40, 0, 0};
  ioctl(master, TIOCSWINSZ, &small);
  // The resize reaches curses as KEY_RESIZE, which makes the next Paint redraw everything.
  kill(pid, SIGWINCH);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A lone Esc, with nothing after it, is queued as Esc; that is the fifth key, so the child
  // stops.
  n = write(master, "\x1b", 1);
  painted += ReadFor(master, 700);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  // Read only after waitpid, so the child has already written its whole report.
  std::string report = ReadFor(results[0], 200);
  close(results[0]);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(painted.find("\u2554"), std::string::npos);  // CP437 201 in UTF-8
  EXPECT_NE(painted.find("\u2550"), std::string::npos);  // CP437 205
  EXPECT_EQ(report, std::to_string(kKeyAltX) + " " + std::to_string(kKeyF10) + " " +
                        std::to_string(kKeyUp) + " " + std::to_string(kKeyUp) + " " +
                        std::to_string(kKeyEsc) + " restored");
}

}  // namespace
}  // namespace ak
