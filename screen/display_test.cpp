/*
 * Checks DisplayText, BuildColorCodes and NewLines through the ScreenTest fixture. Each case sets
 * caller flags in cs and calls the screen. It then compares the bytes the transport recorded
 * (Sent), the local screen's cells and attributes (ExpectCells) and the tracked cursor in cs. Sent
 * holds everything sent so far, so ClearSent between calls keeps each comparison to one call's
 * bytes. The fixture starts as a remote ANSI caller with colours, mirrored locally, with the
 * cursor at 1,1.
 */
#include <string>

#include "screen/screen_fixture_test.h"

namespace ak {
namespace {

// Colour sequences as the caller receives them.
const std::string kYellow = Esc("$[1;33;40m");
// Each is the pair BuildColorCodes gives on background 0 ("40m"): kYellow for colour 14,
// kBrightWhite for 15, kWhite for 7, kBrightBlue for 9 (the '~' marker) and kRed for 4 (the '^'
// marker's 12 made dim by '*').
const std::string kBrightWhite = Esc("$[1;37;40m");
const std::string kWhite = Esc("$[0;37;40m");
const std::string kBrightBlue = Esc("$[1;34;40m");
const std::string kRed = Esc("$[0;31;40m");
const std::string kReset = Esc("$[0m");

using DisplayTextTest = ScreenTest;

TEST_F(DisplayTextTest, SegmentInItsColourThenTheCallsOwnColour) {
  screen.DisplayText("~You currently have~ ", 14, 0, 0, 0, 5, 10, 0, 0, 0, 1);

  // The part before the first marker is the call's own sequence alone, so yellow is sent and reset
  // at once before the segment, and the trailing blank gets yellow again. Column 29 is 10 plus the
  // 19 visible characters, markers excluded.
  EXPECT_EQ(Sent(), Esc("$[5;10f") + kYellow + kReset + kBrightBlue + "You currently have" +
                        kReset + kYellow + " " + kReset);
  EXPECT_EQ(cs.CursorRow, 5);
  EXPECT_EQ(cs.CursorCol, 29);
  ExpectCells(5, 10, "You currently have", 0x09);
  ExpectCells(5, 28, " ", 0x0E);
  // Nothing is written before the given column 10.
  EXPECT_EQ(vs().At(5, 9).ch, ' ');
  EXPECT_EQ(vs().attr(), 0x0F);
}

TEST_F(DisplayTextTest, EveryColourMarkerWithItsSequence) {
  struct Marker {
    char mark;
    const char* sequence;  // as the caller receives it
    uint8_t attr;          // as the local screen shows it
  };
  // attr is the marker's colour number on black, e.g. '@' selects 11, shown as 0x0B; the text is
  // green (fg 2), so every segment ends back in green.
  const Marker markers[] = {
      {'@', "$[1;36;40m", 0x0B}, {'^', "$[1;31;40m", 0x0C}, {'|', "$[1;35;40m", 0x0D},
      {'{', "$[1;33;40m", 0x0E}, {'}', "$[1;37;40m", 0x0F}, {'~', "$[1;34;40m", 0x09},
      {'`', "$[1;32;40m", 0x0A},
  };
  for (const Marker& m : markers) {
    SCOPED_TRACE(std::string(1, m.mark));
    ClearSent();
    const std::string text = std::string("A") + m.mark + "Xy" + m.mark + "B";
    screen.DisplayText(text, 2, 0, 0, 0, 5, 10, 0, 0, 0, 1);
    const std::string green = Esc("$[0;32;40m");
    EXPECT_EQ(Sent(), Esc("$[5;10f") + green + "A" + kReset + Esc(m.sequence) + "Xy" + kReset +
                          green + "B" + kReset);
    ExpectCells(5, 10, "A", 0x02);
    ExpectCells(5, 11, "Xy", m.attr);
    ExpectCells(5, 13, "B", 0x02);
  }
}

TEST_F(DisplayTextTest, PlainCallerGetsOnlyTheVisibleTextWhichStillShowsLocally) {
  // With AnsiMode 0 the caller gets only the visible text, with no position, colour or reset
  // sequences, while the local screen still writes it at the tracked 5,10.
  cs.AnsiMode = 0;
  screen.DisplayText("~You currently have~ ", 14, 0, 0, 0, 5, 10, 0, 0, 0, 1);

  EXPECT_EQ(Sent(), "You currently have ");
  EXPECT_EQ(cs.CursorCol, 29);
  ExpectCells(5, 10, "You currently have ", 0x0F);
}

TEST_F(DisplayTextTest, DimModifierAndBackToBrightWhite) {
  // Each '}' pairs with its nearest next '}', so "}}" closes one segment and opens the next; '*'
  // turns 15 into 7 (white). The visible text E, nter, -, C, hoice:, -, [ ] is 17 characters, so
  // the cursor ends at 18.
  screen.DisplayText("*}E}}nter}-*}C}}hoice:}-}[ ]}", 14, 0, 0, 0, 2, 1, 0, 0, 0, 1);

  EXPECT_EQ(Sent(), Esc("$[2;1f") + kYellow + kReset + kWhite + "E" + kReset + kYellow +
                        kReset + kBrightWhite + "nter" + kReset + kYellow + "-" + kReset +
                        kWhite + "C" + kReset + kYellow + kReset + kBrightWhite + "hoice:" +
                        kReset + kYellow + "-" + kReset + kBrightWhite + "[ ]" + kReset +
                        kYellow + kReset);
  EXPECT_EQ(cs.CursorCol, 1 + 17);
  ExpectCells(2, 1, "E", 0x07);
  ExpectCells(2, 2, "nter", 0x0F);
  ExpectCells(2, 6, "-", 0x0E);
  ExpectCells(2, 7, "C", 0x07);
  ExpectCells(2, 8, "hoice:", 0x0F);
  ExpectCells(2, 14, "-", 0x0E);
  ExpectCells(2, 15, "[ ]", 0x0F);
  EXPECT_EQ(vs().At(2, 18).ch, ' ');
}

TEST_F(DisplayTextTest, InnerSegmentEndsWithTheCallsColourNotTheOuterOne) {
  // The '}' segment spans the '^' one because the search goes on inside it; after "BIG TIME" the
  // call's yellow resumes, so " for a" is yellow though it lies within the '}' pair. 25 visible
  // characters put the cursor at 26.
  screen.DisplayText(" }hits you *^BIG TIME^ for a} ", 14, 0, 0, 0, 3, 1, 0, 0, 0, 1);

  EXPECT_EQ(Sent(), Esc("$[3;1f") + kYellow + " " + kReset + kBrightWhite + "hits you " +
                        kReset + kRed + "BIG TIME" + kReset + kYellow + " for a" + kReset +
                        kYellow + " " + kReset);
  EXPECT_EQ(cs.CursorCol, 1 + 25);
  ExpectCells(3, 1, " ", 0x0E);
  ExpectCells(3, 2, "hits you ", 0x0F);
  ExpectCells(3, 11, "BIG TIME", 0x04);
  ExpectCells(3, 19, " for a ", 0x0E);
}

TEST_F(DisplayTextTest, BlinkingSegments) {
  // A bright segment keeps its bright sequence and adds a blinking copy; a dim one blinks
  // through its own attribute digit.
  screen.DisplayText("%^hot^*%~cold~", 7, 0, 0, 0, 4, 1, 0, 0, 0, 1);

  // "%^" gives bright red 12 with blink, so MakeBlink adds a copy with 5 in place of its 1; "*%~"
  // gives 9 - 8 = 1, dim blue, whose own 0 becomes 5. Locally blink is bit 0x80: 0x8C and 0x81.
  EXPECT_EQ(Sent(), Esc("$[4;1f$[0;37;40m$[0m$[1;31;40m$[5;31;40mhot$[0m$[0;37;40m$[0m"
                        "$[5;34;40mcold$[0m$[0;37;40m$[0m"));
  ExpectCells(4, 1, "hot", 0x8C);
  ExpectCells(4, 4, "cold", 0x81);
  EXPECT_EQ(cs.CursorCol, 8);
}

TEST_F(DisplayTextTest, WholeTextBlink) {
  screen.DisplayText("Hi", 15, 0, 1, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(Sent(), Esc("$[1;1f$[1;37;40m$[5;37;40mHi$[0m"));
  ExpectCells(1, 1, "Hi", 0x8F);

  ClearSent();
  // Dim red on blue (bg 1) is a single sequence whose first digit becomes 5.
  screen.DisplayText("Lo", 4, 1, 1, 0, 2, 1, 0, 0, 0, 0);
  EXPECT_EQ(Sent(), Esc("$[2;1f$[5;31;44mLo$[0m"));

  // After a segment the call's own colour blinks again.
  ClearSent();
  // The segment itself does not blink (0x09) while 'a' and 'c' on either side do (0x8E).
  screen.DisplayText("a~b~c", 14, 0, 1, 0, 3, 1, 0, 0, 0, 1);
  EXPECT_EQ(Sent(), Esc("$[3;1f$[1;33;40m$[5;33;40ma$[0m$[1;34;40mb$[0m"
                        "$[1;33;40m$[5;33;40mc$[0m"));
  ExpectCells(3, 1, "a", 0x8E);
  ExpectCells(3, 2, "b", 0x09);
  ExpectCells(3, 3, "c", 0x8E);
}

struct LiteralCase {
  const char* text;
  int16_t codes;
  int16_t suppress;
};

// Each text prints as given, markers included, and SuppressCodes is back to 0 after the call, so a
// suppression lasts one call only.
TEST_F(DisplayTextTest, TextsThatPrintUnchanged) {
  const LiteralCase cases[] = {
      {"Only one ~ here", 1, 0},  // a marker without a partner
      {"Done 100%", 1, 0},        // a modifier before no marker
      {"~paired~ tildes", 0, 0},  // codes off
      {"{typed}", 1, 1},          // an echo of typed text
  };
  for (const LiteralCase& c : cases) {
    SCOPED_TRACE(c.text);
    ClearSent();
    cs.SuppressCodes = c.suppress;
    screen.DisplayText(c.text, 10, 0, 0, 0, 6, 1, 0, 0, 0, c.codes);
    EXPECT_EQ(Sent(), Esc("$[6;1f$[1;32;40m") + c.text + kReset);
    ExpectCells(6, 1, c.text, 0x0A);
    EXPECT_EQ(cs.SuppressCodes, 0);
  }
}

TEST_F(DisplayTextTest, ColourModeZeroSendsNoColours) {
  cs.ColorMode = 0;
  // ColorMode 0 sends the visible text, so fg 14, bg 2 and blink have no effect; the trailing
  // reset still goes out.
  screen.DisplayText("~You~ win", 14, 2, 1, 0, 7, 3, 0, 0, 0, 1);
  EXPECT_EQ(Sent(), Esc("$[7;3fYou win$[0m"));
  ExpectCells(7, 3, "You win", 0x0F);
  EXPECT_EQ(screen.BuildColorCodes(4, 3).fg + screen.BuildColorCodes(4, 3).bg,
            Esc("$[1;37;40m"));
}

TEST_F(DisplayTextTest, ColourTablesAndFallback) {
  const char* fg[16] = {"0;30", "0;34", "0;32", "0;36", "0;31", "0;35", "0;33", "0;37",
                        "1;30", "1;34", "1;32", "1;36", "1;31", "1;35", "1;33", "1;37"};
  const char* bg[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
  for (int f = 0; f < 16; ++f)
    for (int b = 0; b < 8; ++b) {
      ColorCodes c = screen.BuildColorCodes(static_cast<int16_t>(f), static_cast<int16_t>(b));
      EXPECT_EQ(c.fg + c.bg, Esc("$[") + fg[f] + ";" + bg[b] + "m");
    }
  // An fg outside 0..15 falls back to 15 and a bg outside 1..7 to 0, here -1 and 9.
  ColorCodes odd = screen.BuildColorCodes(-1, 9);
  EXPECT_EQ(odd.fg + odd.bg, Esc("$[1;37;40m"));
}

TEST_F(DisplayTextTest, PositionClampingAndCursorTracking) {
  cs.CursorCol = 12;
  // Row 30 is clamped to 23; column 0 keeps the current 12, and one character moves it to 13.
  screen.DisplayText("x", 15, 0, 0, 0, 30, 0, 0, 0, 0, 0);
  EXPECT_EQ(Sent(), Esc("$[23;12f$[1;37;40mx$[0m"));
  EXPECT_EQ(cs.CursorRow, 23);
  EXPECT_EQ(cs.CursorCol, 13);
  ExpectCells(23, 12, "x", 0x0F);

  // Current position for both; a column past the screen is the last one.
  ClearSent();
  // Row 0 keeps 23; 99 is clamped to 80, and the tracked column stays at 80 after the character.
  screen.DisplayText("y", 15, 0, 0, 0, 0, 99, 0, 0, 0, 0);
  EXPECT_EQ(Sent(), Esc("$[23;80f$[1;37;40my$[0m"));
  EXPECT_EQ(cs.CursorCol, 80);

  // A long text moves the tracked column to 80 at most.
  screen.DisplayText(std::string(100, 'z'), 15, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(cs.CursorCol, 80);
}

TEST_F(DisplayTextTest, Centring) {
  // (80 - 10) / 2 = 35 replaces the given column 3; the cursor ends at 35 + 10 = 45.
  screen.DisplayText("0123456789", 15, 0, 0, 0, 8, 3, 0, 1, 0, 0);
  EXPECT_EQ(Sent(), Esc("$[8;35f$[1;37;40m0123456789$[0m"));
  EXPECT_EQ(cs.CursorCol, 45);
  ExpectCells(8, 35, "0123456789", 0x0F);

  // Only the visible characters count.
  ClearSent();
  screen.DisplayText("~0123456789~", 15, 0, 0, 0, 9, 3, 0, 1, 0, 1);
  EXPECT_EQ(Sent().substr(0, 7), Esc("$[9;35f"));

  // Full-width texts start at column 1; longer ones are not centred.
  ClearSent();
  // 80 characters give (80 - 80) / 2 = 0, raised to 1; 81 characters skip centring and keep column
  // 3.
  screen.DisplayText(std::string(80, 'a'), 15, 0, 0, 0, 10, 3, 0, 1, 0, 0);
  EXPECT_EQ(Sent().substr(0, 7), Esc("$[10;1f"));
  ClearSent();
  screen.DisplayText(std::string(81, 'a'), 15, 0, 0, 0, 11, 3, 0, 1, 0, 0);
  EXPECT_EQ(Sent().substr(0, 7), Esc("$[11;3f"));
}

TEST_F(DisplayTextTest, CaseConversionWritesBackIntoTheCallersVariable) {
  std::string name = "Big Al 2nd";
  screen.DisplayText(name, 15, 0, 0, 0, 1, 1, 0, 0, 1, 0);
  EXPECT_EQ(name, "BIG AL 2ND");
  screen.DisplayText(name, 15, 0, 0, 0, 1, 1, 0, 0, -1, 0);
  EXPECT_EQ(name, "big al 2nd");
  // caseMode 2 is neither 1 nor -1, so the text is left as it is; digits and blanks never change
  // in any mode.
  screen.DisplayText(name, 15, 0, 0, 0, 1, 1, 0, 0, 2, 0);
  EXPECT_EQ(name, "big al 2nd");
  EXPECT_EQ(Sent(), Esc("$[1;1f$[1;37;40mBIG AL 2ND$[0m$[1;1f$[1;37;40mbig al 2nd$[0m"
                        "$[1;1f$[1;37;40mbig al 2nd$[0m"));
}

TEST_F(DisplayTextTest, BellNewLineAndLocalCaller) {
  screen.DisplayText("Hey", 15, 0, 0, 1, 4, 1, 5, 0, 0, 0);
  // The bell goes to the caller only; NewLine 5 is one line break.
  EXPECT_EQ(Sent(), Esc("$[4;1f$[1;37;40mHey$[0m\a\r\n"));
  EXPECT_EQ(vs().bells(), 0);
  EXPECT_EQ(cs.CursorRow, 5);
  EXPECT_EQ(cs.CursorCol, 1);
  // The CR LF went to the local screen too, moving its cursor to row 5, column 1.
  EXPECT_EQ(vs().row(), 5);
  EXPECT_EQ(vs().col(), 1);

  ClearSent();
  cs.LocalMode = 1;
  screen.DisplayText("Local", 15, 0, 0, 1, 6, 1, 1, 0, 0, 0);
  // LocalMode 1 sends nothing, bell included, yet the local screen still shows the text.
  EXPECT_EQ(Sent(), "");
  ExpectCells(6, 1, "Local", 0x0F);

  // No local display: the local screen is left alone.
  cs.LocalMode = 0;
  cs.LocalDisplay = 0;
  screen.DisplayText("Remote", 15, 0, 0, 0, 8, 1, 0, 0, 0, 0);
  EXPECT_EQ(Sent(), Esc("$[8;1f$[1;37;40mRemote$[0m"));
  EXPECT_EQ(vs().At(8, 1).ch, ' ');
}

TEST_F(DisplayTextTest, NothingReachesAClosedStream) {
  transport.Close();
  // A closed stream and then a null transport both stop SendToCaller before any byte; locally "y"
  // overwrites "x" at 1,1.
  screen.DisplayText("x", 15, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  platform.transport = nullptr;
  screen.DisplayText("y", 15, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(Sent(), "");
  ExpectCells(1, 1, "y", 0x0F);
}

TEST_F(DisplayTextTest, NewLinesScrollTheCallerOneLineMoreAtTheBottom) {
  screen.DisplayText("bottom", 15, 0, 0, 0, 23, 1, 0, 0, 0, 0);
  screen.DisplayText("above", 15, 0, 0, 0, 22, 1, 0, 0, 0, 0);
  ClearSent();

  // The first break moves row 22 to 23; the second finds 23 the last row, keeps it, and sends the
  // caller an extra CR LF because InputResult is not "\r", giving three.
  screen.NewLines(2);  // row 22 -> 23 -> stays 23
  EXPECT_EQ(Sent(), "\r\n\r\n\r\n");
  EXPECT_EQ(cs.CursorRow, 23);
  EXPECT_EQ(cs.CursorCol, 1);
  // The local window scrolled one line.
  ExpectCells(22, 1, "bottom", 0x0F);

  ClearSent();
  // With InputResult "\r" no extra break is sent, even at the last row.
  cs.InputResult = "\r";
  screen.NewLines(1);
  EXPECT_EQ(Sent(), "\r\n");

  ClearSent();
  cs.CursorCol = 40;
  // A count below 1 returns at once, so not even the column is reset to 1.
  screen.NewLines(0);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(cs.CursorCol, 40);
}

}  // namespace
}  // namespace ak
