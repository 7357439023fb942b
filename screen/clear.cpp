// Clearing the caller's and the sysop's screens, keeping the tracked cursor in step with
// what was sent.
#include <algorithm>
#include <string>

#include "screen/screen.h"

namespace ak {

namespace {

// Colours of the blinking and bright ranges fold back onto the eight backgrounds.
int16_t BackgroundOf(int16_t colour) {
  if (colour > 31) return 0;
  if (colour >= 24) return static_cast<int16_t>(colour - 24);
  if (colour >= 16) return static_cast<int16_t>(colour - 16);
  if (colour >= 8) return static_cast<int16_t>(colour - 8);
  return colour;
}

// The common part of ClearToLineEnd and ClearSpan: `erase` is shown locally at row, col and
// sent to the caller once the caller's cursor stands there.
void ErasePart(Screen& s, int16_t row, int16_t col, const std::string& erase) {
  CallerState& cs = s.cs();
  if (cs.LocalDisplay == -1) {
    VirtualScreen& vs = s.platform().console.screen();
    vs.SetCursor(row, col);
    vs.Write(erase);
    // The line break only ends the local line; at the window's last row it must not scroll
    // the sysop's text away from where the caller still sees it.
    if (vs.row() < vs.window_bottom()) {
      vs.Write("\r\n");
    } else {
      vs.Write("\r");
    }
  }
  if (cs.LocalMode == 0) {
    s.DisplayText(std::string_view(), 0, 0, 0, 0, row, col, 0, 0, 0, 0);
    s.SendToCaller(erase);
  }
  s.DisplayText(std::string_view(), 0, 0, 0, 0, cs.CursorRow, cs.CursorCol, 0, 0, 0, 0);
  s.platform().console.screen().SetCursor(cs.CursorRow, cs.CursorCol);
}

}  // namespace

void Screen::ClearScreen(int16_t& colour) {
  cs_.CursorRow = 1;
  cs_.CursorCol = 1;
  colour = BackgroundOf(colour);
  const ColorCodes seq = BuildColorCodes(15, colour);
  const std::string clear = seq.fg + seq.bg + "\x1b[2J";

  SendToCaller(cs_.AnsiMode == -1 ? std::string_view(clear) : std::string_view("\f"));

  if (cs_.LocalDisplay == -1) {
    VirtualScreen& vs = p_.console.screen();
    vs.SetCursor(1, 1);
    if (cs_.AnsiMode == -1) {
      vs.Write(clear);
    } else {
      vs.ClearRows(1, 23, vs.attr());
    }
    RefreshStatusLine();
  }
}

void Screen::ClearToLineEnd(int16_t row, int16_t col, int16_t bg) {
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  const ColorCodes seq = BuildColorCodes(15, bg);
  ErasePart(*this, row, col, seq.fg + seq.bg + "\x1b[0K");
}

void Screen::ClearSpan(int16_t row, int16_t col, int16_t width, int16_t bg) {
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  // A span never reaches column 80; a negative width is no span at all.
  if (col + width > 80 || width < 0) return;
  const ColorCodes seq = BuildColorCodes(15, bg);
  ErasePart(*this, row, col, seq.fg + seq.bg + std::string(static_cast<size_t>(width), ' '));
}

void ProperCaseName(std::string& name) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  bool afterLetter = false;
  for (char& c : name) {
    if (isLetter(c)) {
      if (afterLetter) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      } else if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      }
      afterLetter = true;
    } else {
      afterLetter = false;
    }
  }
  auto endsWith = [&](std::string_view s) {
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  };
  if (!(endsWith(" Ii") || endsWith(" Iii") || endsWith(" Iv"))) return;
  if (std::count(name.begin(), name.end(), ' ') < 2) return;
  for (size_t i = name.rfind(' ') + 1; i < name.size(); ++i)
    if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
}

}  // namespace ak
