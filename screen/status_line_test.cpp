/*
 * Tests the local status and key-legend rows drawn on rows 24 and 25 of the virtual screen, the
 * fatal error report, and the error-text and log-line helpers. Each test sets fields of the
 * fixture's `cs` caller state and calls a screen method. It then reads back cells, attributes, the
 * window and the cursor from `vs()`, bytes sent to the remote from `Sent()`, the error log through
 * `dir`, and notices from `console`.
 */
#include <string>

#include "platform/errors.h"
#include "screen/screen_fixture_test.h"

namespace ak {
namespace {

// Attribute bytes hold the background colour in the high nibble and the foreground in the low one,
// as on PC text screens.
constexpr uint8_t kBlackOnWhite = 0x70;
constexpr uint8_t kYellowOnRed = 0x4E;

// A caller on node 7 who logged on at 13:50 and entered the door at 14:00 with 60 minutes;
// the clock says 14:05:09.
class StatusLineTest : public ScreenTest {
 protected:
  // LogonMinute and DoorStartMinute are minutes since midnight and match the LogonTime text and
  // the 14:00 entry. CursorRow and CursorCol give the caller's cursor position, which each redraw
  // must put back.
  StatusLineTest() {
    cs.NodeNumber = 7;
    cs.BaudRate = "38400";
    cs.ErrorCorrecting = 1;
    cs.UserName = "JOHN DOE";
    cs.ProgramName = "Asphalt Kings";
    cs.ProgramVersion = " v1.2";
    cs.LogonTime = "13:50";
    cs.LogonMinute = 13 * 60 + 50;
    cs.DoorStartMinute = 14 * 60;
    cs.TimeLeftAtEntry = 60;
    cs.LastCallDate = "12-01-26";
    cs.SecurityLevel = 110;
    cs.TimesOn = 5;
    cs.Uploads = 3;
    cs.Downloads = 12;
    cs.DropFileType = 3;
    cs.PrinterOn = -1;
    cs.PageBell = 0;
    cs.CallerAlarm = -1;
    cs.CursorRow = 6;
    cs.CursorCol = 9;
  }

  // Checks a whole status row: its 80 characters, black on white except `colouredUpTo`
  // leading cells in yellow on red.
  void ExpectStatusRow(int row, const std::string& text, int colouredUpTo = 0) {
    // RowText gives the row's characters. The loop then checks the attribute of all 80 cells, so
    // stray colour anywhere on the row fails.
    EXPECT_EQ(vs().RowText(row), text);
    for (int c = 1; c <= 80; ++c)
      EXPECT_EQ(vs().At(row, c).attr, c <= colouredUpTo ? kYellowOnRed : kBlackOnWhite)
          << "row " << row << " col " << c;
  }

  // After any redraw of the bottom rows, the scrolling window must again be rows 1 to 23 and the
  // cursor must be visible at the caller's saved position with attribute 0x0F. Nothing may have
  // gone to the remote line, because the status rows are drawn for the local screen only.
  void ExpectRestored() {
    EXPECT_EQ(vs().window_top(), 1);
    EXPECT_EQ(vs().window_bottom(), 23);
    EXPECT_TRUE(vs().cursor_visible());
    EXPECT_EQ(vs().row(), cs.CursorRow);
    EXPECT_EQ(vs().col(), cs.CursorCol);
    EXPECT_EQ(vs().attr(), 0x0F);
    EXPECT_EQ(Sent(), "");
  }
};

TEST_F(StatusLineTest, TypicalCaller) {
  cs.HelpLineShown = 1;
  screen.RefreshStatusLine();

  // 15 minutes on is 14:05 minus the 13:50 logon. 55 left is the 60 at entry minus the 5 minutes
  // since the 14:00 door start. The refresh also clears HelpLineShown, which replaces the key
  // legend.
  EXPECT_EQ(cs.MinutesOn, 15);
  EXPECT_EQ(cs.TimeLeft, 55);
  EXPECT_EQ(cs.HelpLineShown, 0);
  // Only the node number's first two cells are yellow on red. The 'E' after the baud rate goes
  // with ErrorCorrecting, and columns 71 and 75 carry minutes on (right-aligned in three cells)
  // and the logon time.
  ExpectStatusRow(24,
                  Row80({{1, "7 (38400E) JOHN DOE"}, {30, "Asphalt Kings v1.2"}, {71, " 15"},
                         {75, "13:50"}}),
                  2);
  // Row 25 ends with time left and the current time. A one-digit 'Times On' count is padded to
  // three characters.
  ExpectStatusRow(25, Row80({{1, "G"},
                             {3, "(12-01-26)"},
                             {15, "Sec(0)=110"},
                             {27, "Times On= 5   Up:Dn=3:12"},
                             {60, "HOME=Help"},
                             {71, " 55"},
                             {75, "14:05"}}));
  ExpectRestored();
}

TEST_F(StatusLineTest, HighNodeLongNameAndWideNumbers) {
  cs.NodeNumber = 12;
  cs.LocalMode = 1;  // no error-correction mark for a local caller
  cs.UserName = std::string(30, 'N');
  cs.TimeLeftAtEntry = 1005;
  cs.LogonMinute = 21 * 60 + 26;  // yesterday evening: 999 minutes on
  cs.TimesOn = 12345;
  cs.AnsiMode = 0;
  screen.RefreshStatusLine();

  // Logon at 21:26 (minute 1286) is later than 14:05 (minute 845), so the difference wraps a day:
  // 845 - 1286 + 1440 = 999. Time left is 1005 - 5 = 1000, which has four digits and so starts a
  // column earlier, at 70.
  EXPECT_EQ(cs.MinutesOn, 999);
  EXPECT_EQ(cs.TimeLeft, 1000);
  // The name ends in column 40, past the centred title's column 30: the title starts at 43.
  ExpectStatusRow(24,
                  Row80({{1, "12(38400) " + std::string(30, 'N')},
                         {43, "Asphalt Kings v1.2"},
                         {71, "999"},
                         {75, "13:50"}}),
                  2);
  // The first cell shows 'A' here, where AnsiMode is 0, instead of the typical caller's 'G'.
  ExpectStatusRow(25, Row80({{1, "A"},
                             {3, "(12-01-26)"},
                             {15, "Sec(0)=110"},
                             {27, "Times On=12,345  Up:Dn=3:12"},
                             {60, "HOME=Help"},
                             {70, "1000"},
                             {75, "14:05"}}));
  ExpectRestored();
}

TEST_F(StatusLineTest, TimesOnFormats) {
  const struct {
    int16_t n;
    const char* text;
  } cases[] = {{0, " 0 "}, {5, " 5 "}, {10, "10"}, {123, "123"}, {1000, "1,000"},
               {9999, "9,999"}, {10000, "10,000"}, {32767, "32,767"}};
  for (const auto& c : cases) {
    cs.TimesOn = c.n;
    screen.RefreshStatusLine();
    std::string expected = std::string("Times On=") + c.text + "  Up:Dn=3:12";
    // Index 26 of the row text is column 27, where 'Times On=' starts.
    EXPECT_EQ(vs().RowText(25).substr(26, expected.size()), expected);
  }
}

TEST_F(StatusLineTest, SysopFlagBlinksForPcboardFiles) {
  cs.DropFileType = 1;
  cs.SysopFlag = "S";
  screen.RefreshStatusLine();
  // With DropFileType 1 the sysop flag sits in column 74, just before the logon time, in attribute
  // 0xF0 (its high bit makes it blink). The time's first digit keeps the row colour.
  EXPECT_EQ(vs().At(24, 74), (Cell{'S', 0xF0}));
  EXPECT_EQ(vs().At(24, 75), (Cell{'1', kBlackOnWhite}));
}

TEST_F(StatusLineTest, NoLocalDisplayOnlyRecomputesTheTime) {
  cs.LocalDisplay = 0;
  screen.RefreshStatusLine();
  // With LocalDisplay 0, time left is still recomputed to 55, but row 24 stays blank in the plain
  // 0x07 attribute, so nothing is drawn.
  EXPECT_EQ(cs.TimeLeft, 55);
  EXPECT_EQ(vs().RowText(24), std::string(80, ' '));
  EXPECT_EQ(vs().At(24, 1).attr, 0x07);
}

TEST_F(StatusLineTest, KeyLegendsAndTheirToggles) {
  const std::string legendRow25 =
      "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat";

  // The first press with DropFileType 3 puts the arrow-key sysop controls after the node number on
  // row 24 and the function-key legend on row 25. PrinterOn and CallerAlarm at -1 show [Y];
  // PageBell at 0 shows [N].
  screen.ToggleKeyLegend();
  EXPECT_EQ(cs.HelpLineShown, 1);
  ExpectStatusRow(24,
                  Row80({{1, "7  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level"
                             "     \x1b = Subtract Level "}}),
                  2);
  ExpectStatusRow(25, Row80({{1, legendRow25}}));
  ExpectRestored();

  // Pressed again: the status line comes back.
  screen.ToggleKeyLegend();
  EXPECT_EQ(cs.HelpLineShown, 0);
  EXPECT_EQ(vs().RowText(25).substr(59, 9), "HOME=Help");

  // DropFileType 2 selects the other row-24 legend, and the marks follow the flags: -1 shows Y and
  // 0 shows N. The two-digit node 10 fills both coloured cells, with no space after it.
  cs.DropFileType = 2;
  cs.NodeNumber = 10;
  cs.PrinterOn = 0;
  cs.PageBell = -1;
  cs.CallerAlarm = 0;
  screen.ToggleKeyLegend();
  ExpectStatusRow(24,
                  Row80({{1, "10ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   "
                             "\x1a = Level+   \x1b = Level-"}}),
                  2);
  ExpectStatusRow(25, Row80({{1, "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]  F8=Dump  "
                                 "F9=Display  F10=Chat"}}));
  ExpectRestored();
}

TEST_F(StatusLineTest, LegendWithoutLocalDisplayOnlyFlips) {
  cs.LocalDisplay = 0;
  // Without a local display, the toggle still flips HelpLineShown both ways but never draws.
  screen.ToggleKeyLegend();
  EXPECT_EQ(cs.HelpLineShown, 1);
  screen.ToggleKeyLegend();
  EXPECT_EQ(cs.HelpLineShown, 0);
  EXPECT_EQ(vs().RowText(24), std::string(80, ' '));
}

TEST_F(StatusLineTest, FatalErrorReportsLocallyLogsAndEnds) {
  screen.RefreshStatusLine();
  try {
    // ReportFatalError never returns. It throws ProgramExit, here with code 0 because the program
    // is not starting up.
    screen.ReportFatalError(30, 53);
    FAIL() << "ReportFatalError returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 0);
  }
  // The report waited its two seconds.
  EXPECT_EQ(dir.Read("PLIGHT.ERR"),
            "Porchlight: ERROR #  53  in Line 30  ON 12-12-2026 AT 14:05:11\r\n");
  // The report goes only to the local screen and the log, and rings the bell once.
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(vs().bells(), 1);
  // Error 53's text starts at column 20 of row 20. Its 14 characters end at column 33, so the
  // aborting text follows at column 34.
  ExpectCells(20, 20, "File not found", 0x8C);
  ExpectCells(20, 34, "  Aborting.......", 0x0F);
  EXPECT_EQ(vs().row(), 21);
  EXPECT_EQ(vs().col(), 1);
  // Big letters in rows 8-15, columns 20-67, blinking bright white on red; the rest clear.
  int inked = 0;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = vs().At(r, c);
      bool inBig = r >= 8 && r <= 15 && c >= 20 && c <= 67;
      // Row 20, columns 20 to 50, holds the two texts (14 + 17 characters from column 20), so
      // those cells are left out of the blank-screen check.
      if (r == 20 && c >= 20 && c < 51) continue;
      if (cell.ch == '#') {
        EXPECT_TRUE(inBig) << r << "," << c;
        EXPECT_EQ(cell.attr, 0xCF);
        ++inked;
      } else {
        EXPECT_EQ(cell.ch, ' ') << r << "," << c;
      }
    }
  EXPECT_GT(inked, 6 * 8);
}

// What failed is shown under the error and logged after the time; during start-up the
// sysop's notice line gets it too and the exit status tells the BBS.
TEST_F(StatusLineTest, FatalErrorNamesWhatFailed) {
  const struct {
    bool starting;
    std::string detail;
    int column;  // where the detail starts on row 22
    int code;
  } cases[] = {{false, "punks.dat: File not found", 20, 0},
               {true, "/srv/bbs/node1/" + std::string(60, 'd') + "/DOOR.SYS: file not found", 1,
                kExitCannotServe}};
  for (const auto& c : cases) {
    // The log is emptied before each case, so the line checked is the one just written.
    dir.Write("PLIGHT.ERR", "");
    screen.SetStartingUp(c.starting);
    try {
      screen.ReportFatalError(1400, 53, c.detail);
      FAIL() << "ReportFatalError returned";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code(), c.code);
    }
    const std::string log = dir.Read("PLIGHT.ERR");
    // The logged line ends with ' (detail)' and CRLF: two characters before the detail and three
    // after, hence the 5.
    EXPECT_EQ(log.substr(log.size() - c.detail.size() - 5), " (" + c.detail + ")\r\n");
    // The detail starts at column 20 when it fits. The 100-character path starts at column 1 and
    // is cut to 80 characters, the 81 - column cells left on the row.
    ExpectCells(22, c.column, c.detail.substr(0, 81 - c.column), 0x0F);
    if (c.starting) {
      EXPECT_EQ(console.notices().back(), "File not found (error 53, line 1400): " + c.detail);
    } else {
      EXPECT_TRUE(console.notices().empty()) << "once the call runs the screen is enough";
    }
  }
}

TEST_F(StatusLineTest, FatalErrorWaitIsCutShortByAKeyAndLinesAppend) {
  // The log already holds a line, so the new one must be appended. The queued key ends the
  // two-second wait, which is why the logged time is the clock's own 14:05:09.
  dir.Write("PLIGHT.ERR", "earlier\r\n");
  console.PushKey('x');
  EXPECT_THROW(screen.ReportFatalError(0, 8), ProgramExit);
  EXPECT_EQ(dir.Read("PLIGHT.ERR"),
            "earlier\r\nPorchlight: ERROR #  8  in Line 0  ON 12-12-2026 AT 14:05:09\r\n");
  // Error 8 has no table entry and is shown as 'Undefined error'.
  ExpectCells(20, 20, "Undefined error", 0x8C);
}

TEST(ErrorTextTest, TableAndLogLines) {
  EXPECT_STREQ(ErrorText(53), "File not found");
  EXPECT_STREQ(ErrorText(75), "Path/File access error");
  EXPECT_STREQ(ErrorText(1), "NEXT without FOR");
  EXPECT_STREQ(ErrorText(8), "Undefined error");
  EXPECT_STREQ(ErrorText(0), "Undefined error");

  // ConsoleNumber puts a space before non-negative numbers, where a minus sign would go, and a
  // space after every number.
  EXPECT_EQ(ConsoleNumber(53), " 53 ");
  EXPECT_EQ(ConsoleNumber(0), " 0 ");
  EXPECT_EQ(ConsoleNumber(-5), "-5 ");
  const DateTime t{1995, 12, 10, 18, 2, 12};
  // The exit-door line says 'AT LINE' where ErrorLogLine says 'in Line'. Both print the DateTime's
  // second and third fields before the year.
  EXPECT_EQ(ExitDoorLogLine(53, 0, t),
            "Porchlight: ERROR #  53  AT LINE  0  ON 12-10-1995 AT 18:02:12\r\n");
  EXPECT_EQ(ErrorLogLine(53, 30, t),
            "Porchlight: ERROR #  53  in Line 30  ON 12-10-1995 AT 18:02:12\r\n");
  EXPECT_EQ(ErrorLogLine(53, 1400, t, "punks.dat: File not found"),
            "Porchlight: ERROR #  53  in Line 1400  ON 12-10-1995 AT 18:02:12 "
            "(punks.dat: File not found)\r\n");
  EXPECT_EQ(StartupLogLine("No Configuration file has been specified!", t),
            "Porchlight: No Configuration file has been specified! ON 12-10-1995 AT 18:02:12\r\n");
}

}  // namespace
}  // namespace ak
