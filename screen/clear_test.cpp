/*
 * Exercises ClearScreen, ClearToLineEnd, ClearSpan and ProperCaseName through the ScreenTest
 * fixture, which records what is sent to the caller (Sent) and shows the local screen (vs()). Each
 * test sets caller-state fields such as AnsiMode, ColorMode, LocalMode and the tracked cursor. It
 * then checks the bytes sent, the cells and cursor of the local screen, and the tracked cursor.
 * Clears outside rows 1–23 or columns 1–80 must change nothing.
 */
#include <string>

#include "screen/screen_fixture_test.h"

namespace ak {
namespace {

class ClearTest : public ScreenTest {
 protected:
  // Caller details; the status line that ClearScreen redraws on row 24 is later expected to start
  // with '1'.
  ClearTest() {
    cs.NodeNumber = 1;
    cs.BaudRate = "38400";
    cs.UserName = "JOHN DOE";
  }
  // Fills the local text window with dots so that clearing shows.
  void FillWindow() {
    // Only rows 1–23 are filled; row 24 holds the status line.
    for (int r = 1; r <= 23; ++r)
      for (int c = 1; c <= 80; ++c) vs().Put(r, c, '.', 0x07);
  }
};

TEST_F(ClearTest, ClearScreenNormalisesTheColourToABackground) {
  const struct {
    int16_t in, out;
  } cases[] = {{0, 0}, {7, 7}, {8, 0}, {12, 4}, {15, 7}, {16, 0}, {23, 7},
               {24, 0}, {31, 7}, {32, 0}, {40, 0}, {-3, -3}};
  for (const auto& c : cases) {
    int16_t colour = c.in;
    screen.ClearScreen(colour);
    EXPECT_EQ(colour, c.out) << "colour " << c.in;
  }
}

TEST_F(ClearTest, ClearScreenForAnAnsiCaller) {
  FillWindow();
  cs.CursorRow = 9;
  cs.CursorCol = 9;
  int16_t colour = 12;
  screen.ClearScreen(colour);

  // Colour 12 becomes background 4, sent as bright white on 41, then the clear-screen sequence.
  EXPECT_EQ(Sent(), Esc("$[1;37;41m$[2J"));
  EXPECT_EQ(cs.CursorRow, 1);
  EXPECT_EQ(cs.CursorCol, 1);
  // 0x4F is background 4 in the high nibble and white 15 in the low one.
  ExpectCells(1, 1, std::string(80, ' '), 0x4F);
  ExpectCells(23, 1, std::string(80, ' '), 0x4F);
  // The status line is drawn again and the cursor waits at the top left.
  EXPECT_EQ(vs().At(24, 1).ch, '1');
  EXPECT_EQ(vs().row(), 1);
  EXPECT_EQ(vs().col(), 1);
  EXPECT_TRUE(vs().cursor_visible());
}

TEST_F(ClearTest, ClearScreenForOtherCallers) {
  cs.AnsiMode = 0;
  FillWindow();
  screen.ClearScreen(3);
  // A non-ANSI caller gets a form feed, while the local window is still blanked.
  EXPECT_EQ(Sent(), "\f");
  ExpectCells(12, 1, std::string(80, ' '), 0x0F);

  // Without colours the caller is cleared to bright white on black.
  ClearSent();
  cs.AnsiMode = -1;
  cs.ColorMode = 0;
  screen.ClearScreen(3);
  // Without colour mode, the background comes out as 40 whatever colour was passed.
  EXPECT_EQ(Sent(), Esc("$[1;37;40m$[2J"));

  // Local caller: the local screen only.
  ClearSent();
  cs.LocalMode = 1;
  FillWindow();
  screen.ClearScreen();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(vs().At(5, 5).ch, ' ');
}

TEST_F(ClearTest, ClearToLineEndForARemoteCaller) {
  vs().Write("\x1b[5;1HFirst part and the rest");
  cs.CursorRow = 2;
  cs.CursorCol = 2;
  screen.ClearToLineEnd(5, 11, 1);

  // An empty DisplayText moves the caller's cursor. The second copy returns it to the tracked
  // cursor, which is now 5;11.
  const std::string position = Esc("$[5;11f$[0;30;40m$[0m");
  EXPECT_EQ(Sent(), position + Esc("$[1;37;44m$[0K") + position);
  EXPECT_EQ(cs.CursorRow, 5);
  EXPECT_EQ(cs.CursorCol, 11);
  ExpectCells(5, 1, "First part", 0x0F);
  // Seventy blanks cover columns 11 to 80 in the new background.
  ExpectCells(5, 11, std::string(70, ' '), 0x1F);
  EXPECT_EQ(vs().row(), 5);
  EXPECT_EQ(vs().col(), 11);
}

TEST_F(ClearTest, ClearToLineEndSendsTheRawSequenceEvenWithoutAnsi) {
  cs.AnsiMode = 0;
  screen.ClearToLineEnd(5, 11, 0);
  // A non-ANSI caller gets no cursor moves, but the erase sequence is still sent.
  EXPECT_EQ(Sent(), Esc("$[1;37;40m$[0K"));
}

TEST_F(ClearTest, LocalCallerKeepsTheTrackedCursor) {
  cs.LocalMode = 1;
  cs.CursorRow = 3;
  cs.CursorCol = 7;
  vs().Write("\x1b[6;1Hxxxxxxxxxx");
  screen.ClearToLineEnd(6, 4, 0);
  screen.ClearSpan(6, 1, 2, 2);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(cs.CursorRow, 3);
  EXPECT_EQ(cs.CursorCol, 7);
  // The span's background 2 shows as 0x2F. Column 3 keeps its "x" between the span and the
  // line-end clear.
  ExpectCells(6, 1, "  ", 0x2F);
  ExpectCells(6, 3, "x", 0x0F);
  ExpectCells(6, 4, "       ", 0x0F);
  EXPECT_EQ(vs().row(), 3);
  EXPECT_EQ(vs().col(), 7);
}

TEST_F(ClearTest, ClearingTheLastWindowRowDoesNotScroll) {
  // Row 23 is the window's last row, so the erase ends with "\r" and row 22 is not scrolled away.
  vs().Write("\x1b[22;1Hkeep me\x1b[23;1Hgone");
  screen.ClearToLineEnd(23, 1, 0);
  ExpectCells(22, 1, "keep me", 0x0F);
  ExpectCells(23, 1, "    ", 0x0F);
}

TEST_F(ClearTest, ClearSpanBlanksInTheBackgroundColour) {
  vs().Write("\x1b[5;70Habcdefghijk");
  // 75 + 5 = 80 is allowed and blanks columns 75–79; column 80 keeps "k".
  screen.ClearSpan(5, 75, 5, 4);
  const std::string position = Esc("$[5;75f$[0;30;40m$[0m");
  EXPECT_EQ(Sent(), position + Esc("$[1;37;41m     ") + position);
  ExpectCells(5, 70, "abcde", 0x0F);
  ExpectCells(5, 75, "     ", 0x4F);
  ExpectCells(5, 80, "k", 0x0F);
  EXPECT_EQ(cs.CursorCol, 75);
}

TEST_F(ClearTest, OutOfRangeClearsDoNothing) {
  FillWindow();
  const struct {
    int16_t row, col;
  } outside[] = {{24, 1}, {0, 1}, {5, 0}, {5, 81}};
  for (const auto& c : outside) {
    screen.ClearToLineEnd(c.row, c.col, 1);
    screen.ClearSpan(c.row, c.col, 1, 1);
  }
  // A span may not reach column 80, nor be less than nothing.
  screen.ClearSpan(5, 75, 6, 1);
  screen.ClearSpan(5, 10, -1, 1);
  EXPECT_EQ(Sent(), "");
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(vs().RowText(r), std::string(80, '.')) << r;
  EXPECT_EQ(cs.CursorRow, 1);
  EXPECT_EQ(cs.CursorCol, 1);
}

TEST(ProperCaseNameTest, Cases) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"JOHN O'BRIEN", "John O'Brien"},
      {"mary-jane watson", "Mary-Jane Watson"},
      {"john smith iii", "John Smith III"},
      {"JOHN SMITH III", "John Smith III"},
      {"john smith Ii", "John Smith II"},
      {"ed q public iv", "Ed Q Public IV"},
      {"john iii", "John Iii"},
      {"mr t2000x", "Mr T2000X"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string name = c.in;
    ProperCaseName(name);
    EXPECT_EQ(name, c.out) << c.in;
  }
}

}  // namespace
}  // namespace ak
