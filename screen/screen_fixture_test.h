// A Screen on a fake platform, shared by the screen tests: a remote ANSI caller with
// colours whose bytes the transport records, and the local screen shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "screen/screen.h"
#include "testing/temp_dir.h"

namespace ak {

// Test texts write the escape character as '$'.
inline std::string Esc(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '$') c = '\x1b';
  return out;
}

// An 80-column row of blanks with texts placed at 1-based columns.
inline std::string Row80(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::string row(80, ' ');
  for (const auto& [col, text] : parts) row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    transport.Open();
    cs.LocalMode = 0;
    cs.LocalDisplay = -1;
    cs.AnsiMode = -1;
    cs.ColorMode = -1;
    cs.CursorRow = 1;
    cs.CursorCol = 1;
  }

  std::string Sent() const { return transport.All(); }
  void ClearSent() {
    transport.Flush();
    transport.sent.clear();
  }
  VirtualScreen& vs() { return console.screen(); }

  // Expects `text` on the local screen from row, col, every cell in `attr`.
  void ExpectCells(int row, int col, std::string_view text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const Cell& cell = vs().At(row, col + static_cast<int>(i));
      EXPECT_EQ(cell.ch, static_cast<uint8_t>(text[i])) << "row " << row << " col " << col + i;
      EXPECT_EQ(cell.attr, attr) << "row " << row << " col " << col + i << " char '" << text[i]
                                 << "'";
    }
  }

  testing::TempDir dir;
  FakeClock clock{DateTime{2026, 12, 12, 14, 5, 9}};
  ScriptedRandom random;
  Console console;
  Files files{dir.path()};
  FakeTransport transport;
  Platform platform{clock, random, console, files, &transport};
  CallerState cs;
  Screen screen{cs, platform};
};

}  // namespace ak
