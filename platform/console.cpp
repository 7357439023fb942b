/*
 * Implements the virtual screen's byte interpreter and the console's notice and scripted-key
 * paths. Write runs a three-state parser (plain, after ESC, inside CSI); parameter bytes collect
 * in params_ until a final byte hands them to RunSequence, which parses them with SplitParams and
 * ParamOr and dispatches cursor moves, erases and SGR. Glyphs go through PutGlyph, which wraps
 * after column 80 and calls LineFeed, which scrolls only rows top_..bottom_. Changes set dirty_
 * for the front end. Notice keeps each line and writes it to the notice descriptor, and ReadKey
 * drains the scripted key queue.
 */
#include "platform/console.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace ak {

namespace {

// Parser states.
constexpr int kPlain = 0;
constexpr int kAfterEsc = 1;
constexpr int kInCsi = 2;

// A sequence longer than this is garbage; its parameters stop growing but it is still
// swallowed up to its final byte.
constexpr size_t kMaxParams = 64;

// ANSI colour number -> PC colour number.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Numbers of a parameter string "1;33;40"; an empty field is -1 (meaning "default").
std::vector<int> SplitParams(const std::string& p) {
  std::vector<int> out;
  int cur = -1;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      // A digit after an empty field starts it from zero, so "1;33;40" yields {1,33,40} and ";5"
      // yields {-1,5}.
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      // Capping at 9999 keeps a long run of digits from overflowing int; cursor positions are
      // clamped to the grid anyway.
      if (cur > 9999) cur = 9999;
    } else if (c == ';') {
      out.push_back(cur);
      cur = -1;
    }
  }
  // The last field is pushed after the loop, so an empty string gives {-1} and v[0] always exists
  // for the J and K cases.
  out.push_back(cur);
  return out;
}

// Zero and the empty -1 both fall back to def, so ESC[0A moves one row exactly like ESC[A.
int ParamOr(const std::vector<int>& v, size_t i, int def) {
  return (i < v.size() && v[i] > 0) ? v[i] : def;
}

}  // namespace

// Cells start as blanks in light grey (0x07), while the current attribute starts as bright white
// (0x0F).
VirtualScreen::VirtualScreen() { cells_.fill(Cell{}); }

// Every cursor move goes through this clamp, so ESC[99;99H lands on 25,80 and relative moves never
// leave the grid.
void VirtualScreen::SetCursor(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
}

// bottom is clamped to at least top, so the window never inverts: SetWindow(5, 2) gives rows 5..5.
void VirtualScreen::SetWindow(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  bottom_ = std::clamp(bottom, top_, kRows);
}

// Writes outside the grid are dropped; the cursor is never touched here.
void VirtualScreen::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[(row - 1) * kCols + (col - 1)] = Cell{ch, attr};
  dirty_ = true;
}

// Outside the grid a shared blank default cell is returned instead of reading past the array.
const Cell& VirtualScreen::At(int row, int col) const {
  static const Cell kOutside{};
  if (row < 1 || row > kRows || col < 1 || col > kCols) return kOutside;
  return cells_[(row - 1) * kCols + (col - 1)];
}

// Rows are clipped to 1..25; an inverted range clears nothing but still marks the screen dirty.
void VirtualScreen::ClearRows(int top, int bottom, uint8_t attr) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kRows);
  for (int r = top; r <= bottom; ++r)
    for (int c = 1; c <= kCols; ++c) cells_[(r - 1) * kCols + (c - 1)] = Cell{' ', attr};
  dirty_ = true;
}

std::string VirtualScreen::RowText(int row) const {
  std::string s;
  s.reserve(kCols);
  for (int c = 1; c <= kCols; ++c) s.push_back(static_cast<char>(At(row, c).ch));
  return s;
}

// Shifts rows top_+1..bottom_ up one row and blanks bottom_ in the current attribute; rows outside
// the window, such as the status line, stay. It relies on top_ <= bottom_, which SetWindow keeps.
void VirtualScreen::ScrollUp() {
  auto first = cells_.begin() + (top_ - 1) * kCols;
  auto last = cells_.begin() + bottom_ * kCols;
  std::move(first + kCols, last, first);
  std::fill(last - kCols, last, Cell{' ', attr_});
  dirty_ = true;
}

void VirtualScreen::LineFeed() {
  // Only a feed on the window's last row scrolls; above it the cursor moves down, and below the
  // window (row 24) it moves to 25 without scrolling.
  if (row_ == bottom_) {
    ScrollUp();
  } else if (row_ < kRows) {
    ++row_;
  }
  // On row 25 below the window there is nowhere to go; the cursor stays.
}

// Writing column 80 wraps at once: a glyph at (23,80) scrolls the window and leaves the cursor at
// (23,1).
void VirtualScreen::PutGlyph(uint8_t ch) {
  Put(row_, col_, ch, attr_);
  if (col_ < kCols) {
    ++col_;
  } else {
    col_ = 1;
    LineFeed();
  }
}

// Parameters apply left to right, so in "0;5;31;44" the reset comes first and the result is
// 0x80|0x04|0x10 = 0x94. Bits 0-2 hold the foreground, 3 brightness, 4-6 the background, 7 blink.
void VirtualScreen::ApplySgr() {
  std::vector<int> v = SplitParams(params_);
  for (int p : v) {
    // An empty field (-1) and 0 both reset, so a bare ESC[m returns to light grey on black.
    if (p <= 0) {
      attr_ = 0x07;
    } else if (p == 1) {
      attr_ |= 0x08;
    } else if (p == 5) {
      attr_ |= 0x80;
    } else if (p == 7) {
      // Reverse: swap the colour numbers, keeping brightness and blink where they are.
      uint8_t fg = attr_ & 0x07, bg = (attr_ >> 4) & 0x07;
      // For 0x1E (bright brown on blue) this gives 0x69: blue on brown, with the bright bit kept.
      attr_ = static_cast<uint8_t>((attr_ & 0x88) | (fg << 4) | bg);
    } else if (p == 22) {
      attr_ &= static_cast<uint8_t>(~0x08);
    } else if (p == 25) {
      attr_ &= static_cast<uint8_t>(~0x80);
    } else if (p >= 30 && p <= 37) {
      // ANSI numbers colours red-first and the PC blue-first, so kAnsiToPc swaps them: 31 (red)
      // becomes 4.
      attr_ = static_cast<uint8_t>((attr_ & ~0x07) | kAnsiToPc[p - 30]);
    } else if (p == 39) {
      attr_ = static_cast<uint8_t>((attr_ & ~0x07) | 0x07);
    } else if (p >= 40 && p <= 47) {
      attr_ = static_cast<uint8_t>((attr_ & ~0x70) | (kAnsiToPc[p - 40] << 4));
    } else if (p == 49) {
      attr_ &= static_cast<uint8_t>(~0x70);
    }
    // Anything else is ignored.
  }
}

void VirtualScreen::RunSequence(char final) {
  // Only ?25 is acted on: h shows the cursor and l hides it.
  if (!params_.empty() && params_[0] == '?') {
    if (params_ == "?25") {
      if (final == 'h') cursor_visible_ = true;
      if (final == 'l') cursor_visible_ = false;
    }
    return;  // other private modes are swallowed
  }
  if (!params_.empty() && (params_[0] < '0' || params_[0] > ';')) return;  // "=7h" and such
  std::vector<int> v = SplitParams(params_);
  switch (final) {
    case 'H':
    case 'f':
      // A missing or zero row or column means 1, so ESC[H homes and ESC[;5H goes to row 1, column
      // 5.
      SetCursor(ParamOr(v, 0, 1), ParamOr(v, 1, 1));
      break;
    case 'A': SetCursor(row_ - ParamOr(v, 0, 1), col_); break;
    case 'B': SetCursor(row_ + ParamOr(v, 0, 1), col_); break;
    case 'C': SetCursor(row_, col_ + ParamOr(v, 0, 1)); break;
    case 'D': SetCursor(row_, col_ - ParamOr(v, 0, 1)); break;
    case 's':
      saved_row_ = row_;
      saved_col_ = col_;
      break;
    // The saved position starts at 1,1, so ESC[u before any ESC[s homes the cursor.
    case 'u': SetCursor(saved_row_, saved_col_); break;
    case 'J': {
      int mode = v[0] < 0 ? 0 : v[0];
      // Mode 2 clears only the window and homes to its top, leaving the status rows; mode 0 erases
      // from the cursor to the window's end and mode 1 from the window's top to the cursor, both
      // including the cursor cell.
      if (mode == 2) {
        ClearRows(top_, bottom_, attr_);
        SetCursor(top_, 1);
      } else if (mode == 0) {
        for (int c = col_; c <= kCols; ++c) Put(row_, c, ' ', attr_);
        if (row_ + 1 <= bottom_) ClearRows(row_ + 1, bottom_, attr_);
      } else if (mode == 1) {
        if (row_ - 1 >= top_) ClearRows(top_, row_ - 1, attr_);
        for (int c = 1; c <= col_; ++c) Put(row_, c, ' ', attr_);
      }
      break;
    }
    case 'K': {
      int mode = v[0] < 0 ? 0 : v[0];
      // Mode 0 erases from the cursor to column 80, 1 from column 1 to the cursor, 2 the whole
      // row; other modes do nothing, and the cursor never moves.
      int from = mode == 0 ? col_ : 1;
      int to = mode == 1 ? col_ : kCols;
      if (mode <= 2)
        for (int c = from; c <= to; ++c) Put(row_, c, ' ', attr_);
      break;
    }
    case 'm': ApplySgr(); break;
    default: break;  // 6n (position report) and the unknown are swallowed
  }
  // Set for every sequence that reaches the switch, known or not.
  dirty_ = true;
}

// The parser state lives in esc_state_ and params_, so a sequence cut between two calls resumes in
// the next one.
void VirtualScreen::Write(std::string_view bytes) {
  for (unsigned char b : bytes) {
    if (esc_state_ == kAfterEsc) {
      if (b == '[') {
        esc_state_ = kInCsi;
        params_.clear();
        continue;
      }
      esc_state_ = kPlain;  // a lone ESC is dropped; the byte after it is taken as usual
    } else if (esc_state_ == kInCsi) {
      // Bytes 0x20-0x3F are parameter and intermediate bytes; 0x40-0x7E end the sequence.
      if (b >= 0x20 && b <= 0x3F) {
        // Bytes past kMaxParams are dropped, but the sequence is still consumed, so a 500-digit
        // parameter still ends at its final byte.
        if (params_.size() < kMaxParams) params_.push_back(static_cast<char>(b));
        continue;
      }
      if (b >= 0x40 && b <= 0x7E) {
        esc_state_ = kPlain;
        RunSequence(static_cast<char>(b));
        continue;
      }
      // A control byte breaks the sequence off and is taken as usual.
      esc_state_ = kPlain;
    }
    switch (b) {
      case 0x1B: esc_state_ = kAfterEsc; break;
      // CR never changes the row and LF keeps the column, so a new line at column 1 needs both.
      case '\r': col_ = 1; break;
      case '\n': LineFeed(); break;
      // Backspace only moves left; the cell keeps its glyph.
      case '\b':
        if (col_ > 1) --col_;
        break;
      case 0x07: ++bells_; break;
      // A form feed acts like ESC[2J: it clears the window and homes to its top.
      case '\f':
        ClearRows(top_, bottom_, attr_);
        SetCursor(top_, 1);
        break;
      case '\t':
        // At least one blank is written, stopping at the next column of the form 8k+1: from column
        // 1 eight blanks land the cursor on 9. At column 80 the blank wraps to column 1, which
        // ends the loop.
        do PutGlyph(' ');
        while (col_ != 1 && (col_ - 1) % 8 != 0);
        break;
      default: PutGlyph(b); break;
    }
    dirty_ = true;
  }
}

// The line is kept before any write, so notices() has it even with no descriptor set or a failed
// write.
void Console::Notice(const std::string& line) {
  notices_.push_back(line);
  if (notice_fd_ < 0) return;
  std::string text = notice_prefix_ + line + "\n";
  size_t done = 0;
  // write may take only part of the text, so the loop resumes from where the last write stopped.
  while (done < text.size()) {
    ssize_t n = write(notice_fd_, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nowhere to say it: the error log still has it
    done += static_cast<size_t>(n);
  }
}

// Keys come back in the order they were pushed; -1 on an empty queue.
int Console::ReadKey() {
  if (keys_.empty()) return -1;
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace ak
