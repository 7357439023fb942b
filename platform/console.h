// The sysop's local screen and keyboard. The screen is a virtual 80 x 25 grid of CP437 cells
// that interprets what the door writes the way a DOS console with an ANSI driver does; rows
// 1-23 are the scrolling text window, rows 24-25 the status line. A front end (ncurses) may
// paint the grid and supply keys; without one the console is headless and keys come from a
// script.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ak {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class VirtualScreen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  VirtualScreen();

  // Interprets text with ANSI sequences: ESC[r;cH / f, A B C D, s u, J (2J clears the window
  // and homes), K, m (0 1 5 7 30-37 40-47), ?25h/l; CR, LF, BS, BEL, FF; other bytes are
  // glyphs written at the cursor with the current attribute. Partial sequences carry over
  // to the next call.
  void Write(std::string_view bytes);

  // Cursor, 1-based.
  int row() const { return row_; }
  int col() const { return col_; }
  void SetCursor(int row, int col);
  bool cursor_visible() const { return cursor_visible_; }
  void SetCursorVisible(bool v) { cursor_visible_ = v; }

  // Scrolling text window (rows top..bottom, 1-based). Normally 1..23; the status line code
  // widens it to 1..25 while it draws.
  void SetWindow(int top, int bottom);
  int window_top() const { return top_; }
  int window_bottom() const { return bottom_; }

  uint8_t attr() const { return attr_; }
  void SetAttr(uint8_t a) { attr_ = a; }

  // Direct cell access (BIOS-style writes that do not move the cursor).
  void Put(int row, int col, uint8_t ch, uint8_t attr);
  const Cell& At(int row, int col) const;
  // Fills rows top..bottom with blanks in `attr`.
  void ClearRows(int top, int bottom, uint8_t attr);

  // The characters of a row as bytes (80 of them), for tests.
  std::string RowText(int row) const;
  // Bells rung since construction.
  int bells() const { return bells_; }

  // Changes since the front end last painted.
  bool dirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

 private:
  void PutGlyph(uint8_t ch);
  void LineFeed();
  void ScrollUp();
  void ApplySgr();
  void RunSequence(char final);

  std::array<Cell, kCols * kRows> cells_;
  int row_ = 1, col_ = 1;
  int saved_row_ = 1, saved_col_ = 1;
  int top_ = 1, bottom_ = 23;
  uint8_t attr_ = 0x0F;
  bool cursor_visible_ = true;
  bool dirty_ = true;
  int bells_ = 0;
  // Escape-sequence parser state.
  int esc_state_ = 0;
  std::string params_;
};

// PC key codes: a plain character is its code; an extended key is scan code * 256.
enum KeyCodes : int {
  kKeyUp = 0x4800, kKeyDown = 0x5000, kKeyLeft = 0x4B00, kKeyRight = 0x4D00,
  kKeyHome = 0x4700, kKeyF1 = 0x3B00, kKeyF2 = 0x3C00, kKeyF3 = 0x3D00, kKeyF4 = 0x3E00,
  kKeyF5 = 0x3F00, kKeyF6 = 0x4000, kKeyF7 = 0x4100, kKeyF8 = 0x4200, kKeyF9 = 0x4300,
  kKeyF10 = 0x4400, kKeyAltX = 0x2D00, kKeyAltN = 0x3100, kKeyEsc = 0x001B,
  kKeyEnd = 0x4F00, kKeyPageUp = 0x4900, kKeyPageDown = 0x5100, kKeyInsert = 0x5200,
  kKeyDelete = 0x5300,
};

class Console {
 public:
  virtual ~Console() = default;
  VirtualScreen& screen() { return screen_; }

  // Local keyboard, without waiting: a key code, or -1 when none is waiting.
  virtual int ReadKey();
  virtual bool KeyWaiting() { return !keys_.empty(); }
  // Descriptor to poll for local keys; -1 when there is no keyboard.
  virtual int KeyFd() const { return -1; }
  // Shows the grid to the sysop (no-op when headless).
  virtual void Paint() {}
  // Runs the sysop's shell on the local terminal and comes back; false when impossible.
  virtual bool RunShell() { return false; }
  // Leaves the local terminal as it was found (idempotent).
  virtual void Restore() {}
  // True when a sysop terminal is attached.
  virtual bool HasTerminal() const { return false; }

  // A line for the sysop that must not get lost with no screen to show it on: written to
  // the notice descriptor (the program's standard error, which BBSes log) when one is set,
  // and kept for tests.
  void Notice(const std::string& line);
  void SetNoticeFd(int fd, std::string prefix) {
    notice_fd_ = fd;
    notice_prefix_ = std::move(prefix);
  }
  const std::vector<std::string>& notices() const { return notices_; }

  // Scripted keys for tests and headless runs.
  void PushKey(int code) { keys_.push_back(code); }
  void PushText(std::string_view text) {
    for (unsigned char c : text) keys_.push_back(c);
  }

 protected:
  VirtualScreen screen_;
  std::deque<int> keys_;

 private:
  int notice_fd_ = -1;
  std::string notice_prefix_;
  std::vector<std::string> notices_;
};

}  // namespace ak
