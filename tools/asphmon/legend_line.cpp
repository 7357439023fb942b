#include "tools/asphmon/legend_line.h"

#include <curses.h>

namespace ak {

void DrawLegendLine(const std::string& text) {
  constexpr int kRow = 25;  // 0-based: the line under the door's status rows
  if (stdscr == nullptr || LINES <= kRow) return;
  int y = 0, x = 0;
  getyx(stdscr, y, x);  // the door's cursor, where the paint left it
  attrset(A_REVERSE);
  mvaddnstr(kRow, 0, text.c_str(), COLS);
  attrset(A_NORMAL);
  clrtoeol();
  move(y, x);
  refresh();
}

}  // namespace ak
