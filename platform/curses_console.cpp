#include "platform/curses_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ak {

namespace {

// PC colour number -> curses colour number.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kEscDelayMs = 25;

// What the fatal-signal and exit hooks need, set up while the console is open. The signal
// handler uses only these plain buffers, tcsetattr and write.
CursesConsole* g_open = nullptr;
termios g_saved_termios;
bool g_have_termios = false;
char g_reset[256];
size_t g_reset_len = 0;
volatile std::sig_atomic_t g_restored = 1;
bool g_atexit_done = false;

constexpr int kFatalSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL,  SIGABRT};

void AppendReset(const char* cap) {
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  size_t n = std::strlen(cap);
  if (g_reset_len + n >= sizeof g_reset) return;
  std::memcpy(g_reset + g_reset_len, cap, n);
  g_reset_len += n;
}

// Puts the terminal back without curses (safe in a signal handler).
void RawRestore() {
  if (g_restored) return;
  g_restored = 1;
  if (g_reset_len > 0) {
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, g_reset, g_reset_len);
  }
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_termios);
}

extern "C" void OnFatalSignal(int sig) {
  RawRestore();
  // The handler was installed to run once (SA_RESETHAND): the default action follows.
  raise(sig);
}

extern "C" void RestoreAtExit() {
  if (g_open != nullptr) g_open->Restore();
}

// Fatal signals nobody else handles get a handler that gives the terminal back first.
void InstallFatalSignalHooks() {
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
}

bool LocaleIsUtf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

}  // namespace

char Cp437ToAscii(unsigned char c) {
  if (c >= 32 && c < 127) return static_cast<char>(c);
  if (c == 0 || c == 255) return ' ';
  if (c == 0xB3 || c == 0xBA) return '|';
  if (c == 0xC4 || c == 0xCD) return '-';
  if (c >= 0xB4 && c <= 0xDA) return '+';  // the other line-drawing pieces
  if ((c >= 0xB0 && c <= 0xB2) || (c >= 0xDB && c <= 0xDF) || c == 0xFE) return '#';
  if (c >= 0x18 && c <= 0x1B) return "^v><"[c - 0x18];
  return '?';
}

std::string ScreenAsText(const VirtualScreen& screen, int lastRow, bool unicode) {
  // PC colour number -> ANSI colour digit.
  static constexpr char kAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  auto blank = [&](int r, int c) {
    const Cell& cell = screen.At(r, c);
    return cell.ch == ' ' && (cell.attr & 0x70) == 0;
  };
  auto rowEnd = [&](int r) {
    int end = VirtualScreen::kCols;
    while (end > 0 && blank(r, end)) --end;
    return end;
  };
  while (lastRow > 0 && rowEnd(lastRow) == 0) --lastRow;
  std::string out;
  for (int r = 1; r <= lastRow; ++r) {
    int shown = -1;  // the attribute the terminal has now; none yet on this row
    for (int c = 1, end = rowEnd(r); c <= end; ++c) {
      const Cell& cell = screen.At(r, c);
      // A blank shows only its background: it takes whatever foreground is set.
      const bool sameLook = cell.attr == shown || (cell.ch == ' ' && shown >= 0 &&
                                                   (cell.attr & 0x70) == (shown & 0x70));
      if (!sameLook) {
        shown = cell.attr;
        out += "\x1b[0;";
        if (shown & 0x08) out += "1;";
        if (shown & 0x80) out += "5;";
        out += std::string("3") + kAnsi[shown & 7] + ";4" + kAnsi[(shown >> 4) & 7] + "m";
      }
      if (unicode) {
        AppendUtf8(out, Cp437ToUnicode(cell.ch));
      } else {
        out += Cp437ToAscii(cell.ch);
      }
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

int PcKeyFromCurses(int ch) {
  switch (ch) {
    case KEY_UP: return kKeyUp;
    case KEY_DOWN: return kKeyDown;
    case KEY_LEFT: return kKeyLeft;
    case KEY_RIGHT: return kKeyRight;
    case KEY_HOME: return kKeyHome;
    case KEY_END: return kKeyEnd;
    case KEY_PPAGE: return kKeyPageUp;
    case KEY_NPAGE: return kKeyPageDown;
    case KEY_IC: return kKeyInsert;
    case KEY_DC: return kKeyDelete;
    case KEY_BACKSPACE:
    case 127: return 8;  // the terminal's Backspace key sends DEL
    case KEY_ENTER:
    case '\n': return 13;
    default: break;
  }
  if (ch >= KEY_F(1) && ch <= KEY_F(10)) return kKeyF1 + (ch - KEY_F(1)) * 0x100;
  if (ch >= 0 && ch < 256) return ch;
  return -1;
}

std::unique_ptr<CursesConsole> CursesConsole::Open() {
  if (g_open != nullptr) return nullptr;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return nullptr;

  // CP437 glyphs need a UTF-8 terminal. An unset locale (plain C) is taken as one, since
  // today's terminals are; a locale that names another character set gets ASCII stand-ins.
  std::setlocale(LC_CTYPE, "");
  bool unicode = LocaleIsUtf8();
  if (!unicode) {
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    if (now != nullptr && (std::strcmp(now, "C") == 0 || std::strcmp(now, "POSIX") == 0)) {
      unicode = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && LocaleIsUtf8();
    }
  }

  g_have_termios = tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  // Before curses starts, so that curses finds them taken and leaves them alone.
  InstallFatalSignalHooks();
  set_escdelay(kEscDelayMs);
  if (newterm(nullptr, stdout, stdin) == nullptr) return nullptr;

  std::unique_ptr<CursesConsole> c(new CursesConsole());
  c->active_ = true;
  c->unicode_ = unicode;
  g_open = c.get();
  g_reset_len = 0;
  AppendReset(tigetstr("sgr0"));
  AppendReset(tigetstr("cnorm"));
  AppendReset(tigetstr("rmkx"));
  AppendReset(tigetstr("rmcup"));
  g_restored = 0;
  if (!g_atexit_done) {
    g_atexit_done = true;
    std::atexit(RestoreAtExit);
  }

  raw();  // Ctrl-C and Ctrl-Z are keys here, not signals that would kill the door
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  c->SetUpColours();
  c->Paint();
  return c;
}

CursesConsole::~CursesConsole() {
  Restore();
  if (g_open == this) g_open = nullptr;
}

int CursesConsole::KeyFd() const { return active_ ? STDIN_FILENO : -1; }

void CursesConsole::Restore() {
  if (!active_) return;
  active_ = false;
  // Leaving the terminal's alternate screen takes the door's last screen (the goodbye, or an
  // error report) with it; it is written again on the terminal's own screen to stay in sight.
  const char* leave = tigetstr("rmcup");
  const bool alternate = leave != nullptr && leave != reinterpret_cast<const char*>(-1) && *leave;
  endwin();
  g_restored = 1;
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_termios);
  if (alternate) {
    const std::string last = ScreenAsText(screen_, 23, unicode_);
    std::fwrite(last.data(), 1, last.size(), stdout);
    std::fflush(stdout);
  }
}

void CursesConsole::SetUpColours() {
  colour_mode_ = 0;
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(1 + bg * 16 + fg),
                  static_cast<short>(kPcToCurses[fg & 7] + (fg >= 8 ? 8 : 0)), kPcToCurses[bg]);
    colour_mode_ = 16;
  } else if (COLOR_PAIRS >= 64) {
    // Pair 0 cannot be set; making it grey on black lets 64 pairs cover all 8 x 8.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg) {
        int pair = bg * 8 + (7 - fg);
        if (pair != 0) init_pair(static_cast<short>(pair), kPcToCurses[fg], kPcToCurses[bg]);
      }
    colour_mode_ = 8;
  }
}

int CursesConsole::ColourPair(uint8_t attr, bool& bold) const {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  bold = false;
  if (colour_mode_ == 16) return 1 + bg * 16 + fg;
  bold = fg >= 8;
  if (colour_mode_ == 8) return bg * 8 + (7 - (fg & 7));
  return 0;
}

void CursesConsole::Paint() {
  if (!active_) return;
  int rows = std::min(LINES, VirtualScreen::kRows);
  int cols = std::min(COLS, VirtualScreen::kCols);
  if (screen_.dirty() || repaint_all_) {
    if (repaint_all_) {
      erase();
      clearok(stdscr, TRUE);
      repaint_all_ = false;
    }
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= cols; ++c) {
        const Cell& cell = screen_.At(r, c);
        bool bold = false;
        int pair = ColourPair(cell.attr, bold);
        attr_t a = A_NORMAL;
        if (bold) a |= A_BOLD;
        if (colour_mode_ == 0 && (cell.attr & 0x70) != 0) a |= A_REVERSE;
        if (cell.attr & 0x80) a |= A_BLINK;
        wchar_t wc[2] = {unicode_ ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch))
                                  : static_cast<wchar_t>(Cp437ToAscii(cell.ch)),
                         L'\0'};
        cchar_t cc;
        setcchar(&cc, wc, a, static_cast<short>(pair), nullptr);
        // The bottom-right cell of the terminal cannot move the cursor on; the cell is
        // still written.
        mvadd_wch(r - 1, c - 1, &cc);
      }
    }
    screen_.ClearDirty();
  }
  int row = screen_.row(), col = screen_.col();
  if (screen_.cursor_visible() && row <= rows && col <= cols) {
    curs_set(1);
    move(row - 1, col - 1);
  } else {
    curs_set(0);
  }
  refresh();
}

void CursesConsole::Drain() {
  if (!active_) return;
  for (;;) {
    int ch = getch();
    if (ch == ERR) return;
    if (ch == KEY_RESIZE) {
      repaint_all_ = true;
      continue;
    }
    if (ch == 27) {
      // Terminals send Alt+letter as Esc followed by the letter.
      int next = getch();
      if (next == 'x' || next == 'X') {
        keys_.push_back(kKeyAltX);
        continue;
      }
      if (next == 'n' || next == 'N') {
        keys_.push_back(kKeyAltN);
        continue;
      }
      if (next == '[' || next == 'O') {
        // A cursor or function key in a form the terminal description does not list
        // (a terminal that ignores the keypad mode curses asked for).
        std::string seq;
        for (int c = getch(); c != ERR; c = getch()) {
          seq.push_back(static_cast<char>(c));
          if (c >= 0x40 && c <= 0x7E) break;
          if (seq.size() > 8) break;
        }
        int key = PcKeyFromEscapeSequence(seq);
        if (key >= 0) keys_.push_back(key);
        continue;
      }
      keys_.push_back(kKeyEsc);
      if (next == ERR) return;
      ch = next;
      if (ch == KEY_RESIZE) {
        repaint_all_ = true;
        continue;
      }
    }
    int key = PcKeyFromCurses(ch);
    if (key >= 0) keys_.push_back(key);
  }
}

int CursesConsole::ReadKey() {
  Drain();
  return Console::ReadKey();
}

bool CursesConsole::KeyWaiting() {
  Drain();
  return Console::KeyWaiting();
}

bool CursesConsole::RunShell() {
  if (!active_) return false;
  def_prog_mode();
  endwin();

  // Tells the door whether the child got as far as running a shell: the pipe closes on exec.
  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0) {
    reset_prog_mode();
    repaint_all_ = true;
    Paint();
    return false;
  }

  // The shell's Ctrl-C and Ctrl-Z reach every process on the terminal; the door waits
  // through them, as a program waiting for system() does.
  struct sigaction ignore {}, old_int {}, old_quit {}, old_tstp {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  sigaction(SIGTSTP, &ignore, &old_tstp);

  pid_t pid = fork();
  if (pid == 0) {
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGWINCH,
                    SIGTTIN, SIGTTOU}) {
      signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The caller's connection and the door's files stay with the door.
    int keep = status_pipe[1];
    if (keep > 3) close_range(3, static_cast<unsigned>(keep - 1), 0);
    close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
    const char* shell = std::getenv("SHELL");
    if (shell != nullptr && *shell != '\0') execl(shell, shell, static_cast<char*>(nullptr));
    execl("/bin/sh", "sh", static_cast<char*>(nullptr));
    char failed = 1;
    [[maybe_unused]] ssize_t n = write(keep, &failed, 1);
    _exit(127);
  }
  close(status_pipe[1]);
  bool started = false;
  if (pid > 0) {
    char failed = 0;
    ssize_t n;
    while ((n = read(status_pipe[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    started = n == 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(status_pipe[0]);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGTSTP, &old_tstp, nullptr);

  reset_prog_mode();
  repaint_all_ = true;
  Paint();
  return started;
}

}  // namespace ak
