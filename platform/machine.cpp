/*
 * Small machine services, each a free function over a Clock, Files or VirtualScreen that the
 * caller passes in, with no state of their own. Names are cut at their first 0 byte before any
 * file test, and those tests answer with -1 or 0.
 */
#include "platform/machine.h"

#include "platform/clock.h"
#include "platform/files.h"

namespace ak {

namespace {

// Names come in as the DOS code built them: possibly ended by a 0 byte.
std::string UpToNul(const std::string& name) { return name.substr(0, name.find('\0')); }

}  // namespace

void WaitSeconds(Clock& clock, int16_t n) {
  // A zero or negative count returns at once without calling Sleep.
  if (n <= 0) return;
  clock.Sleep(n);
}

int16_t FileMissing(const Files& files, const std::string& name) {
  std::string n = UpToNul(name);
  if (n.empty()) return -1;
  return files.Exists(n) ? 0 : -1;
}

int16_t FileOpenable(const Files& files, const std::string& name) {
  // The cut to 79 characters happens before the 0 byte is looked for.
  std::string n = UpToNul(name.substr(0, 79));
  if (n.empty()) return 0;
  return files.CanOpenForReading(n) ? -1 : 0;
}

void DrawBigText(VirtualScreen& screen, const std::string& text, const std::string& fill,
                 int row, int col, uint8_t attr) {
  uint8_t ink = fill.empty() ? 219 : static_cast<uint8_t>(fill[0]);
  // Each glyph is 8 columns wide, so character k of text starts at col + 8k; clear bits leave the
  // screen cell as it was.
  for (int line = 0; line < 8; ++line) {
    int c = col;
    for (unsigned char ch : text) {
      uint8_t bits = FontGlyph(ch)[static_cast<size_t>(line)];
      for (int bit = 0; bit < 8; ++bit, ++c) {
        if (bits & (0x80 >> bit)) screen.Put(row + line, c, ink, attr);
      }
    }
  }
}

RowCol LocalBackspace(VirtualScreen& screen) {
  int row = screen.row(), col = screen.col();
  // At column 1 the erase wraps to the last column of the row above; at row 1, column 1 it stays
  // on that cell.
  if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = VirtualScreen::kCols;
  }
  // Like the BIOS teletype: the blank keeps the cell's colour and the cursor moves past it.
  screen.Put(row, col, ' ', screen.At(row, col).attr);
  if (col < VirtualScreen::kCols) {
    screen.SetCursor(row, col + 1);
  } else {
    screen.SetCursor(row + 1, 1);
  }
  return {row, col};
}

uint8_t PackAttribute(int fg, int bg) {
  // Foreground bit 16 becomes the blink bit 0x80: fg 17, bg 1 gives 0x80 + 0x10 + 1 = 0x91, which
  // UnpackAttribute turns back into 17 and 1.
  return static_cast<uint8_t>(((fg & 16) ? 0x80 : 0) + (bg & 15) * 16 + (fg & 15));
}

FgBg UnpackAttribute(uint8_t attr) {
  return {(attr & 15) + ((attr & 0x80) ? 16 : 0), (attr / 16) & 7};
}

void SaveScreen(const VirtualScreen& screen, std::array<Cell, 2000>& buffer) {
  size_t i = 0;
  // Cells are copied row by row, so row r, column c lands at index (r-1) * kCols + (c-1).
  for (int r = 1; r <= VirtualScreen::kRows; ++r)
    for (int c = 1; c <= VirtualScreen::kCols; ++c) buffer[i++] = screen.At(r, c);
}

DosVersionInfo DosVersion() { return {6, 22}; }

}  // namespace ak
