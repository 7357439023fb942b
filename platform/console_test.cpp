/*
 * Tests the virtual screen's ANSI interpretation and the console's scripted keys by writing byte
 * strings and reading back cells, cursor, attribute and window. Trimmed drops trailing blanks so
 * rows compare as short strings. The cases cover the start state, SGR colours, cursor moves and
 * clamping, window-limited clearing and scrolling, wrapping, control bytes, sequences split across
 * writes or unknown, high CP437 bytes, and key order.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

namespace ak {
namespace {

std::string Trimmed(const VirtualScreen& s, int row) {
  std::string t = s.RowText(row);
  // On an all-blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
  // empty.
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(VirtualScreenTest, StartsBlankWithBrightWhiteCurrentAttribute) {
  VirtualScreen s;
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
  // The two attributes differ: 0x0F is what the next glyph gets, 0x07 is what every cell starts
  // with.
  EXPECT_EQ(s.attr(), 0x0F);
  EXPECT_EQ(s.At(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(s.At(25, 80), (Cell{' ', 0x07}));
  EXPECT_EQ(s.window_top(), 1);
  EXPECT_EQ(s.window_bottom(), 23);
  EXPECT_TRUE(s.cursor_visible());
}

TEST(VirtualScreenTest, PositionsAndColoursCells) {
  VirtualScreen s;
  // The leading ESC[0m sets 0x07, so A and b do not take the starting 0x0F.
  s.Write("\x1b[0m\x1b[5;10HAb\x1b[1;33;40mC\x1b[0;5;31;44mD\x1b[7;12fE");
  EXPECT_EQ(s.At(5, 10), (Cell{'A', 0x07}));
  EXPECT_EQ(s.At(5, 11), (Cell{'b', 0x07}));
  EXPECT_EQ(s.At(5, 12), (Cell{'C', 0x0E}));  // bright brown = yellow
  EXPECT_EQ(s.At(5, 13), (Cell{'D', 0x94}));  // blink, red on blue
  // E keeps D's attribute, since f only moves the cursor.
  EXPECT_EQ(s.At(7, 12), (Cell{'E', 0x94}));
  EXPECT_EQ(s.row(), 7);
  EXPECT_EQ(s.col(), 13);
}

TEST(VirtualScreenTest, SgrColourTable) {
  // ANSI order black red green yellow blue magenta cyan white -> PC colour numbers.
  const uint8_t pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < 8; ++i) {
    VirtualScreen s;
    // Pairs foreground i with background 7-i: i = 1 gives red 4 on cyan 3, 0x34.
    s.Write("\x1b[0;3" + std::to_string(i) + ";4" + std::to_string(7 - i) + "m");
    EXPECT_EQ(s.attr(), pc[i] | (pc[7 - i] << 4)) << i;
    s.Write("\x1b[1m");
    EXPECT_EQ(s.attr(), pc[i] | 8 | (pc[7 - i] << 4)) << i;
  }
  VirtualScreen s;
  // A bare ESC[m undoes bold, blink and both colours.
  s.Write("\x1b[1;5;32;41m\x1b[m");
  EXPECT_EQ(s.attr(), 0x07);
}

TEST(VirtualScreenTest, CursorMovesClampAndSaveRestore) {
  VirtualScreen s;
  // From row 10, up 3 gives 7; ESC[B without a count then moves one row.
  s.Write("\x1b[10;10H\x1b[3A");
  EXPECT_EQ(s.row(), 7);
  s.Write("\x1b[B");
  EXPECT_EQ(s.row(), 8);
  s.Write("\x1b[5C");
  EXPECT_EQ(s.col(), 15);
  s.Write("\x1b[2D");
  EXPECT_EQ(s.col(), 13);
  // 99;99 is clamped to the grid corner, 25,80.
  s.Write("\x1b[s\x1b[99;99H");
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.col(), 80);
  s.Write("\x1b[u");
  EXPECT_EQ(s.row(), 8);
  EXPECT_EQ(s.col(), 13);
  // Large counts clamp at 1 rather than wrapping.
  s.Write("\x1b[50A\x1b[50D");
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
  s.Write("\x1b[H");
  EXPECT_EQ(s.row(), 1);
}

TEST(VirtualScreenTest, ClearScreenClearsOnlyTheWindowAndHomes) {
  VirtualScreen s;
  s.Put(24, 1, 'S', 0x70);
  s.Put(25, 80, 'T', 0x70);
  // The marks on rows 24-25 must survive the clear; after ESC[0;44m the current attribute is 0x07
  // with background 1, 0x17, which the cleared cells take.
  s.Write("\x1b[3;3Hxyz\x1b[0;44m\x1b[2J");
  EXPECT_EQ(s.At(3, 3), (Cell{' ', 0x17}));
  EXPECT_EQ(s.At(23, 80), (Cell{' ', 0x17}));
  EXPECT_EQ(s.At(24, 1), (Cell{'S', 0x70}));
  EXPECT_EQ(s.At(25, 80), (Cell{'T', 0x70}));
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);

  s.Write("\x1b[0m\x1b[4;4Hq\f");
  EXPECT_EQ(s.At(4, 4).ch, ' ');
  EXPECT_EQ(s.At(24, 1).ch, 'S');
  EXPECT_EQ(s.row(), 1);
}

TEST(VirtualScreenTest, EraseInLineAndDisplay) {
  VirtualScreen s;
  s.Write("\x1b[0m");
  for (int r = 1; r <= 23; ++r) s.Write("\x1b[" + std::to_string(r) + ";1H" + std::string(80, '#'));
  // At column 40, K keeps columns 1-39, 1K blanks 1-40 including the cursor cell, and 2K blanks
  // the whole row.
  s.Write("\x1b[5;40H\x1b[K");
  EXPECT_EQ(Trimmed(s, 5), std::string(39, '#'));
  s.Write("\x1b[6;40H\x1b[1K");
  EXPECT_EQ(s.RowText(6), std::string(40, ' ') + std::string(40, '#'));
  s.Write("\x1b[7;40H\x1b[2K");
  EXPECT_EQ(Trimmed(s, 7), "");
  // J from (20,11) blanks row 20 from column 11 on and rows 21-23, leaving row 19 whole.
  s.Write("\x1b[20;11H\x1b[J");
  EXPECT_EQ(Trimmed(s, 20), std::string(10, '#'));
  EXPECT_EQ(Trimmed(s, 23), "");
  EXPECT_EQ(Trimmed(s, 19), std::string(80, '#'));
}

TEST(VirtualScreenTest, ControlCharacters) {
  VirtualScreen s;
  // CR returns to column 1 so X overwrites a; LF goes to row 2 at column 2, where y lands, and two
  // backspaces put Z at column 1.
  s.Write("abc\rX\ny\b\bZ\a\a");
  EXPECT_EQ(Trimmed(s, 1), "Xbc");
  EXPECT_EQ(Trimmed(s, 2), "Zy");  // LF keeps the column, BS does not erase
  EXPECT_EQ(s.bells(), 2);
  s.Write("\r\x1b[?25l");
  EXPECT_FALSE(s.cursor_visible());
  // 6n, a position request, is swallowed without moving the cursor or writing anything.
  s.Write("\x1b[?25h\x1b[6n");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.col(), 1);
  // From column 1 a tab reaches column 9, where T lands.
  s.Write("\tT");
  EXPECT_EQ(s.At(2, 9).ch, 'T');
}

TEST(VirtualScreenTest, WrapsAfterColumn80) {
  VirtualScreen s;
  // b fills column 80 and the cursor wraps at once, so c lands at row 3, column 1.
  s.Write("\x1b[2;79Habc");
  EXPECT_EQ(s.At(2, 79).ch, 'a');
  EXPECT_EQ(s.At(2, 80).ch, 'b');
  EXPECT_EQ(s.At(3, 1).ch, 'c');
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.col(), 2);
}

TEST(VirtualScreenTest, ScrollsWithinTheWindowOnly) {
  VirtualScreen s;
  s.Write("\x1b[0m");
  for (int r = 1; r <= 23; ++r) s.Write("\x1b[" + std::to_string(r) + ";1HL" + std::to_string(r));
  s.Put(24, 1, 'S', 0x70);
  s.Put(25, 1, 'T', 0x70);
  // A line feed on row 23 scrolls rows 1-23 up: L1 leaves, L23 moves to row 22, and the new row 23
  // is blanked in bright red on green, 0x2C.
  s.Write("\x1b[23;1H\x1b[1;31;42m\nnew");
  EXPECT_EQ(Trimmed(s, 1), "L2");
  EXPECT_EQ(Trimmed(s, 22), "L23");
  EXPECT_EQ(Trimmed(s, 23), "new");
  EXPECT_EQ(s.At(23, 80).attr, 0x2C);  // the new row takes the current attribute
  EXPECT_EQ(s.At(24, 1), (Cell{'S', 0x70}));
  EXPECT_EQ(s.At(25, 1), (Cell{'T', 0x70}));

  // Writing past (23,80) wraps and scrolls too.
  s.Write("\x1b[23;80HQ");
  EXPECT_EQ(s.At(22, 80).ch, 'Q');
  EXPECT_EQ(s.row(), 23);
  EXPECT_EQ(s.col(), 1);

  // Below the window a line feed does not scroll it.
  s.Write("\x1b[24;5H\n\n\n");
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(Trimmed(s, 1), "L3");
  EXPECT_EQ(s.At(24, 1).ch, 'S');
}

TEST(VirtualScreenTest, WidenedWindowScrollsAllRows) {
  VirtualScreen s;
  // With the window widened to 25 rows, a line feed on row 25 scrolls the status row up too.
  s.SetWindow(1, 25);
  s.Put(25, 1, 'T', 0x70);
  s.Write("\x1b[25;1H\n");
  EXPECT_EQ(s.At(24, 1), (Cell{'T', 0x70}));
  s.SetWindow(1, 23);
  EXPECT_EQ(s.window_bottom(), 23);
}

TEST(VirtualScreenTest, SequencesSplitAcrossWritesAndUnknownOnesSwallowed) {
  VirtualScreen s;
  // The ESC, the bracket and the digits arrive in separate writes and must still form ESC[10;20H.
  s.Write("\x1b");
  s.Write("[1");
  s.Write("0;2");
  // ESC[=7h, an unknown final z and the private ESC[?7l print nothing, so A, B and C stay
  // adjacent; the trailing ESC carries into the next write's [32m.
  s.Write("0HA\x1b[=7h\x1b[1;2;3zB\x1b[?7lC\x1b");
  s.Write("[32mD");
  EXPECT_EQ(s.At(10, 20).ch, 'A');
  EXPECT_EQ(Trimmed(s, 10).substr(19), "ABCD");
  // D got SGR 32, green, which is PC colour 2.
  EXPECT_EQ(s.At(10, 23).attr & 0x07, 2);
  // A runaway sequence is still swallowed up to its final byte.
  s.Write("\x1b[" + std::string(500, '1') + "mE");
  EXPECT_EQ(s.At(10, 24).ch, 'E');
}

TEST(VirtualScreenTest, HighBytesAreGlyphs) {
  VirtualScreen s;
  // High CP437 bytes are stored as they are, one cell each.
  s.Write("\xdb\xb0\xcd");
  EXPECT_EQ(s.At(1, 1).ch, 0xDB);
  EXPECT_EQ(s.At(1, 2).ch, 0xB0);
  EXPECT_EQ(s.At(1, 3).ch, 0xCD);
}

TEST(ConsoleTest, ScriptedKeysComeBackInOrder) {
  Console c;
  EXPECT_EQ(c.ReadKey(), -1);
  // PushText pushes each byte as its code and PushKey a full key code; both share one queue in
  // push order.
  c.PushText("a");
  c.PushKey(kKeyF10);
  EXPECT_TRUE(c.KeyWaiting());
  EXPECT_EQ(c.ReadKey(), 'a');
  EXPECT_EQ(c.ReadKey(), kKeyF10);
  EXPECT_EQ(c.ReadKey(), -1);
  EXPECT_FALSE(c.KeyWaiting());
}

}  // namespace
}  // namespace ak
