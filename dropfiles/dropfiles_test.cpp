/*
 * Tests the drop-file readers and writers against fixture files in a fake BBS directory. The
 * reading tests check the caller record field by field. The write-back tests read a fixture, play
 * seven of thirty minutes with the level raised from 30 to 40, and write back. They then compare
 * the result line by line or byte by byte, and read and write once more to show the output is
 * stable. The edge-case groups cover short files, local ports, speed codes, wide numbers, bad user
 * records, missing or unwritable files and lock waits, where the program ends through
 * ProgramExit(0) with the error and line code logged to PLIGHT.ERR.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_common.h"
#include "dropfiles/drop_fixture_test.h"
#include "dropfiles/dropfiles.h"
#include "dropfiles/records.h"
#include "testing/other_node.h"

namespace ak {
namespace {

// ---- reading each format's fixture ----

TEST_F(DropTest, DoorSysFillsTheCallerRecord) {
  // Place copies the named fixture into the fake directory and returns its path; the reader takes
  // the file only from DropFilePath.
  cs.DropFilePath = Place("DOOR.SYS");
  ReadDoorSys(s);
  EXPECT_EQ(cs.DropFileType, 3);
  EXPECT_EQ(cs.ComPortText, "COM1:");
  EXPECT_EQ(cs.ComPort, 1);
  EXPECT_EQ(cs.DoorSysBaudText, "38400");
  // The speed text is kept twice: DoorSysBaudText as sent for writing back, BaudRate as the door
  // uses it (it becomes LOCAL for a local port, as a later test shows).
  EXPECT_EQ(cs.BaudRate, "38400");
  EXPECT_EQ(cs.LocalMode, 0);
  EXPECT_EQ(cs.DataBits, 8);
  EXPECT_EQ(cs.NodeNumber, 1);
  EXPECT_EQ(cs.PortSpeed, "38400");
  EXPECT_EQ(cs.LocalDisplay, -1);
  EXPECT_EQ(cs.PrinterOn, 0);
  EXPECT_EQ(cs.PageBell, -1);
  EXPECT_EQ(cs.CallerAlarm, -1);
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.Location, "PORTLAND, OR");
  EXPECT_EQ(cs.HomePhone, "503-555-1212");
  EXPECT_EQ(cs.DataPhone, "503-555-3434");
  EXPECT_EQ(cs.Password, "SECRET");
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.TimesOn, 127);
  EXPECT_EQ(cs.LastCallDate, "12-09-95");
  EXPECT_EQ(cs.SecondsLeftText, "1800");
  // The seconds line stays as text while the minutes are parsed into TimeLeftAtEntry; a later test
  // shows the seconds text is rewritten only when it was a number.
  EXPECT_EQ(cs.TimeLeftAtEntry, 30);
  EXPECT_EQ(cs.GraphicsText, "GR");
  EXPECT_EQ(cs.ColorMode, -1);
  EXPECT_EQ(cs.PageLength, 24);
  EXPECT_EQ(cs.ExpertMode, "N");
  EXPECT_EQ(cs.ConferencesText, "1,2,3,4,5");
  EXPECT_EQ(cs.Conference, "1");
  EXPECT_EQ(cs.ExpirationDate, "12-31-99");
  EXPECT_EQ(cs.UserRecord, 42);
  EXPECT_EQ(cs.Protocol, "Z");
  EXPECT_EQ(cs.Uploads, 12);
  EXPECT_EQ(cs.Downloads, 207);
  EXPECT_EQ(cs.DailyDownloadK, 150);
  EXPECT_EQ(cs.MaxDailyDownloadK, 2048);
  EXPECT_EQ(cs.BirthDate, "04-01-70");
  EXPECT_EQ(cs.MainDirectory, "C:\\BBS\\NODE1\\");
  EXPECT_EQ(cs.GeneralDirectory, "C:\\BBS\\");
  EXPECT_EQ(cs.DropSysopName, "SAM SYSOP");
  EXPECT_EQ(cs.Alias, "STREETKING");
  EXPECT_EQ(cs.EventTime, "02:30");
  EXPECT_EQ(cs.ErrorCorrecting, 1);
  EXPECT_EQ(cs.DoorSysLine39, "Y");
  EXPECT_EQ(cs.RecordLockingText, "Y");
  EXPECT_EQ(cs.DefaultColor, 7);
  EXPECT_EQ(cs.TimeCredits, 0);
  EXPECT_EQ(cs.LastNewFilesScan, "12-09-95");
  EXPECT_EQ(cs.LogonTime, "13:55");
  // 835 is 13*60+55, the minute of day of the logon time on the line above.
  EXPECT_EQ(cs.LogonMinute, 835);
  EXPECT_EQ(cs.LastCallTime, "21:40");
  EXPECT_EQ(cs.MaxDailyFiles, 9999);
  EXPECT_EQ(cs.FilesToday, 3);
  EXPECT_EQ(cs.UploadK, 1024);
  EXPECT_EQ(cs.DownloadK, 8192);
  EXPECT_EQ(cs.Comment, "Regular caller");
  EXPECT_EQ(cs.DoorsOpened, 4);
  EXPECT_EQ(cs.MessagesLeft, 25);
}

TEST_F(DropTest, CallInfoFillsTheCallerRecord) {
  cs.DropFilePath = Place("CALLINFO.BBS");
  ReadCallInfo(s);
  EXPECT_EQ(cs.DropFileType, 4);
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.BaudRate, "19200");
  EXPECT_EQ(cs.Location, "PORTLAND, OR");
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.TimeLeftAtEntry, 30);
  EXPECT_EQ(cs.GraphicsText, "COLOR");
  EXPECT_EQ(cs.ColorMode, -1);
  EXPECT_EQ(cs.Password, "SECRET");
  EXPECT_EQ(cs.UserRecord, 42);
  EXPECT_EQ(cs.MinutesOn, 5);
  // CallInfo lines with no meaning to the door are stored under their line numbers so the writer
  // can put them back unchanged.
  EXPECT_EQ(cs.CallInfoLine10, "13:55");
  EXPECT_EQ(cs.CallInfoLine11, "13:55:12");
  EXPECT_EQ(cs.LogonTime, "13:55");
  EXPECT_EQ(cs.LogonMinute, 835);
  EXPECT_EQ(cs.ConferencesText, "ABCDE");
  EXPECT_EQ(cs.FilesToday, 0);
  EXPECT_EQ(cs.MaxDailyDownloadK, 10);
  EXPECT_EQ(cs.DailyDownloadK, 150);
  EXPECT_EQ(cs.CallInfoLine16, 2048);
  EXPECT_EQ(cs.HomePhone, "503-555-1212");
  EXPECT_EQ(cs.CallInfoLine18, "12/09/95 21:40");
  EXPECT_EQ(cs.LastCallDate, "12-09-95");
  EXPECT_EQ(cs.ExpertMode, "EXPERT");
  EXPECT_EQ(cs.Protocol, "Zmodem");
  EXPECT_EQ(cs.LastNewFilesScan, "12/09/95");
  EXPECT_EQ(cs.TimesOn, 127);
  EXPECT_EQ(cs.PageLength, 24);
  EXPECT_EQ(cs.CallInfoLine24, "1412");
  EXPECT_EQ(cs.Uploads, 12);
  EXPECT_EQ(cs.Downloads, 207);
  EXPECT_EQ(cs.CallInfoLine27, "8");
  EXPECT_EQ(cs.CallInfoLine28, "REMOTE");
  EXPECT_EQ(cs.ComPortText, "COM1");
  EXPECT_EQ(cs.ComPort, 1);
  EXPECT_EQ(cs.LocalMode, 0);
  EXPECT_EQ(cs.BirthDate, "04/01/70");
  EXPECT_EQ(cs.PortSpeed, "38400");
  EXPECT_EQ(cs.CallInfoLine32, "FALSE");
  EXPECT_EQ(cs.MnpText, "MNP/V42BIS");
  // Error correction is -1 in this reader but 1 in the DOOR.SYS and SFDOORS.DAT readers; each test
  // pins its own format's value.
  EXPECT_EQ(cs.ErrorCorrecting, -1);
  EXPECT_EQ(cs.CallInfoLine34, "12/10/95 13:55");
  EXPECT_EQ(cs.NodeNumber, 1);
  EXPECT_EQ(cs.CallInfoLine36, "N");
  EXPECT_EQ(cs.LocalDisplay, -1);
}

TEST_F(DropTest, DorinfoFillsTheCallerRecord) {
  cs.DropFilePath = Place("DORINFO1.DEF");
  ReadDorinfo(s);
  EXPECT_EQ(cs.DropFileType, 6);
  EXPECT_EQ(cs.DropBbsName, "THE ASPHALT JUNGLE BBS");
  EXPECT_EQ(cs.DorinfoSysopFirst, "SAM");
  EXPECT_EQ(cs.DorinfoSysopLast, "SYSOP");
  EXPECT_EQ(cs.ComPortText, "COM2");
  EXPECT_EQ(cs.ComPort, 2);
  EXPECT_EQ(cs.LocalMode, 0);
  EXPECT_EQ(cs.DorinfoBaudLine, "19200 BAUD,N,8,1");
  EXPECT_EQ(cs.BaudRate, "19200");
  EXPECT_EQ(cs.PortSpeed, "19200");
  EXPECT_EQ(cs.RecordLockingText, "0");
  EXPECT_EQ(cs.FirstName, "JOHN");
  EXPECT_EQ(cs.LastName, "DOE");
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.Location, "PORTLAND, OR");
  EXPECT_EQ(cs.GraphicsText, "1");
  EXPECT_EQ(cs.ColorMode, -1);
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.TimeLeftAtEntry, 30);
  EXPECT_EQ(cs.DorinfoLine13, "-1");
  EXPECT_EQ(cs.NodeNumber, 1);
  EXPECT_EQ(cs.LocalDisplay, -1);
  EXPECT_EQ(cs.LogonTime, "14:00");
  // 840 is 14*60, the minute of day of the 14:00 logon time.
  EXPECT_EQ(cs.LogonMinute, 840);
  EXPECT_EQ(cs.TimesOn, 1);
  EXPECT_EQ(cs.LastCallDate, "01-01-80");
}

TEST_F(DropTest, SfDoorsFillsTheCallerRecord) {
  clock.Set({1995, 12, 10, 14, 2, 0});
  cs.DropFilePath = Place("SFDOORS.DAT");
  ReadSfDoors(s);
  EXPECT_EQ(cs.DropFileType, 7);
  EXPECT_EQ(cs.LocalDisplay, -1);
  EXPECT_EQ(cs.LastCallDate, "12-10-95");
  EXPECT_EQ(cs.TimesOn, 1);
  EXPECT_EQ(cs.UserRecord, 42);
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.Password, "SECRET");
  EXPECT_EQ(cs.FirstName, "JOHN");
  EXPECT_EQ(cs.BaudRate, "38400");
  EXPECT_EQ(cs.ComPort, 1);
  EXPECT_EQ(cs.TimeLeftAtEntry, 30);
  EXPECT_EQ(cs.SfTimeNow, 50400);
  EXPECT_EQ(cs.SfLine9, "C:\\SF\\");
  EXPECT_EQ(cs.SfAnsiText, "TRUE");
  EXPECT_EQ(cs.AnsiMode, -1);
  EXPECT_EQ(cs.ColorMode, -1);
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.Uploads, 12);
  EXPECT_EQ(cs.Downloads, 207);
  EXPECT_EQ(cs.TimeAllowed, 60);
  EXPECT_EQ(cs.SfLogonSeconds, 50100);
  EXPECT_EQ(cs.LogonTime, "13:55");
  EXPECT_EQ(cs.LogonMinute, 842);  // the current time, not line 15
  EXPECT_EQ(cs.SfTimeLimit, 3600);
  EXPECT_EQ(cs.SfLine17, "FALSE");
  EXPECT_EQ(cs.SfLine18, "FALSE");
  EXPECT_EQ(cs.SfLine19, "FALSE");
  EXPECT_EQ(cs.SfLine20, "0");
  EXPECT_EQ(cs.ErrorCorrecting, 1);
  EXPECT_EQ(cs.SfLine22, "C:\\SF\\DOWNLOAD\\");
  EXPECT_EQ(cs.SfLine23, "0");
  EXPECT_EQ(cs.NodeNumber, 1);
  EXPECT_EQ(cs.SfLine25, 0);
  EXPECT_EQ(cs.FilesToday, 3);
  EXPECT_EQ(cs.MaxDailyDownloadK, 10);
  EXPECT_EQ(cs.DailyDownloadK, 150);
  EXPECT_EQ(cs.UploadK, 1024);
  EXPECT_EQ(cs.DownloadK, 8192);
  EXPECT_EQ(cs.HomePhone, "503-555-1212");
  EXPECT_EQ(cs.Location, "PORTLAND, OR");
  EXPECT_EQ(cs.DorinfoLine13, "");
}

TEST_F(DropTest, UserInfoFillsTheCallerRecordOverDoorSys) {
  // USERINFO.DAT is read on top of a record already filled from DOOR.SYS; it overwrites only the
  // fields it carries.
  cs.DropFilePath = Place("DOOR.SYS");
  ReadDoorSys(s);
  cs.DropFilePath = Place("USERINFO.DAT");
  ReadUserInfo(s);
  EXPECT_EQ(cs.DropFileType, 8);
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.BaudRate, "38400");
  EXPECT_EQ(cs.CallInfoLine27, "8");
  EXPECT_EQ(cs.DoorSysLine39, "Y");
  EXPECT_EQ(cs.ErrorCorrecting, 1);
  EXPECT_EQ(cs.CallInfoLine11, "13:55");
  EXPECT_EQ(cs.LogonTime, "13:55");
  EXPECT_EQ(cs.LogonMinute, 835);
  EXPECT_EQ(cs.CallInfoLine10, "13:55");
  EXPECT_EQ(cs.TimeLeftAtEntry, 30);
  EXPECT_EQ(cs.UserInfoLine9, "N");
  EXPECT_EQ(cs.UserInfoLine10, 1);
  EXPECT_EQ(cs.UserInfoLine11, 0);
  EXPECT_EQ(cs.UserInfoLine12, "N");
  EXPECT_EQ(cs.UserInfoLine13, 0);
  EXPECT_EQ(cs.CallInfoLine36, "N");
  EXPECT_EQ(cs.Alias, "STREETKING");
  EXPECT_EQ(cs.UserInfoLine16, "N");
  EXPECT_EQ(cs.UserInfoLine17, 0);
  EXPECT_EQ(cs.UserInfoLine18, 0);
  EXPECT_EQ(cs.LastNewFilesScan, "12/09/95");
  // DOOR.SYS fields USERINFO.DAT does not carry stay as read.
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.ComPort, 1);
}

TEST_F(DropTest, GtUserFillsTheCallerRecord) {
  // 14:05 is ten minutes after the 13:55 logon in the file; those minutes come off the time left.
  clock.Set({1995, 12, 10, 14, 5, 0});
  // GTUSER.BBS names neither port nor node, so the values set here must survive the read.
  cs.ComPort = 2;
  cs.NodeNumber = 3;
  cs.DropFilePath = Place("GTUSER.BBS");
  ReadGtUser(s);
  EXPECT_EQ(cs.DropFileType, 9);
  EXPECT_EQ(cs.SecurityLevel, 52);
  EXPECT_EQ(cs.FirstName, "JOHN");
  EXPECT_EQ(cs.LastName, "DOE");
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.PortSpeed, "38400");
  EXPECT_EQ(cs.BaudRate, "14400");
  EXPECT_EQ(cs.ColorMode, -1);
  EXPECT_EQ(cs.LastCallDate, "12-09-95");
  EXPECT_EQ(cs.LogonTime, "13:55");
  EXPECT_EQ(cs.LogonMinute, 835);
  EXPECT_EQ(cs.TimeLeftAtEntry, 20);  // the smaller limit, 30, less the 10 minutes since logon
  EXPECT_EQ(cs.LocalDisplay, -1);
  EXPECT_EQ(cs.ComPort, 2);
  EXPECT_EQ(cs.NodeNumber, 3);
}

TEST_F(DropTest, TribbsFillsTheCallerRecord) {
  cs.DropFilePath = Place("TRIBBS.SYS");
  ReadTribbs(s);
  EXPECT_EQ(cs.DropFileType, 10);
  EXPECT_EQ(cs.UserRecord, 42);
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.FirstName, "JOHN");
  EXPECT_EQ(cs.Password, "SECRET");
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.ExpertMode, "N");
  EXPECT_EQ(cs.AnsiMode, -1);
  EXPECT_EQ(cs.TimeLeftAtEntry, 30);
  EXPECT_EQ(cs.HomePhone, "503-555-1212");
  EXPECT_EQ(cs.Location, "PORTLAND, OR");
  EXPECT_EQ(cs.BirthDate, "04/01/70");
  EXPECT_EQ(cs.NodeNumber, 1);
  EXPECT_EQ(cs.ComPort, 1);
  EXPECT_EQ(cs.BaudRate, "14400");
  EXPECT_EQ(cs.PortSpeed, "38400");
  EXPECT_EQ(cs.TribbsLine15, "N");
  EXPECT_EQ(cs.ErrorCorrecting, -1);
  EXPECT_EQ(cs.DropBbsName, "THE ASPHALT JUNGLE BBS");
  EXPECT_EQ(cs.SysopName, "SAM SYSOP");
  EXPECT_EQ(cs.SysopFirstName, "SAM");
  EXPECT_EQ(cs.SysopLastName, "SYSOP");
  EXPECT_EQ(cs.LocalDisplay, -1);
  EXPECT_EQ(cs.LogonTime, "14:00");
  EXPECT_EQ(cs.TimesOn, 1);
  EXPECT_EQ(cs.LastCallDate, "01-01-80");
}

TEST_F(DropTest, PcboardSysFillsTheCallerRecordFromItAndTheUsersFile) {
  PlacePcboard();
  cs.DropFilePath = dir / "PCBOARD.SYS";
  ReadPcboardSys(s);
  EXPECT_EQ(cs.DropFileType, 1);
  EXPECT_EQ(cs.LocalDisplay, -1);
  EXPECT_EQ(cs.PrinterOn, 0);
  EXPECT_EQ(cs.PageBell, -1);
  EXPECT_EQ(cs.CallerAlarm, 0);
  EXPECT_EQ(cs.SysopFlag, "");
  EXPECT_EQ(cs.ErrorCorrecting, 1);
  EXPECT_EQ(cs.GraphicsText, "Y");
  EXPECT_EQ(cs.ColorMode, -1);
  EXPECT_EQ(cs.NodeChatFlag, "U");
  EXPECT_EQ(cs.PortSpeed, "38400");
  EXPECT_EQ(cs.BaudRate, "14400");
  EXPECT_EQ(cs.UserRecord, 42);
  EXPECT_EQ(cs.FirstName, "JOHN");
  EXPECT_EQ(cs.Password, "SECRET");
  EXPECT_EQ(cs.LogonMinute, 835);
  EXPECT_EQ(cs.MinutesOn, 5);
  EXPECT_EQ(cs.LogonTime, "13:55");
  EXPECT_EQ(cs.TimeAllowed, 60);
  EXPECT_EQ(cs.KBytesAllowed, 2048 * 1024);
  // The conference field is kept as its raw byte, here a single NUL, not as a number.
  EXPECT_EQ(cs.Conference, std::string(1, '\0'));
  EXPECT_EQ(cs.Language, "    ");
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.TimeLeftAtEntry, 30);
  EXPECT_EQ(cs.NodeNumber, 1);
  EXPECT_EQ(cs.ComPort, 1);
  EXPECT_EQ(cs.PcbDatPath, dir / "PCBOARD.DAT");
  // The users-file path is kept with backslashes as PCBOARD.DAT names it, joined to the directory
  // path.
  EXPECT_EQ(cs.UsersFilePath, dir.path() + "\\MAIN\\USERS");
  // From record 42 of the users file.
  EXPECT_EQ(cs.Location, "PORTLAND, OR");
  EXPECT_EQ(cs.DataPhone, "503-555-3434");
  EXPECT_EQ(cs.HomePhone, "503-555-1212");
  EXPECT_EQ(cs.LastCallDate, "12-09-95");
  EXPECT_EQ(cs.ExpertMode, "N");
  EXPECT_EQ(cs.Protocol, "Z");
  EXPECT_EQ(cs.LastNewFilesScan, "951209");
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.TimesOn, 127);
  EXPECT_EQ(cs.PageLength, 24);
  EXPECT_EQ(cs.Uploads, 12);
  EXPECT_EQ(cs.Downloads, 207);
  // Fixed-width text from the users record keeps its trailing blanks here; the USERS.SYS reading
  // below gives the comment without them.
  EXPECT_EQ(cs.Comment, "Regular caller                ");
  EXPECT_EQ(cs.ElapsedField, 1234);
  EXPECT_EQ(cs.ExpirationDate, "991231");
}

TEST_F(DropTest, UsersSysTakesTheHeaderOverPcboardSys) {
  PlacePcboard();
  cs.DropFilePath = Place("pcboard/USERS-1500.SYS", "USERS.SYS");
  ReadUsersSys(s);
  EXPECT_EQ(cs.DropFileType, 2);
  EXPECT_EQ(cs.UsersHeaderVersion, 1500);
  EXPECT_EQ(cs.BaudRate, "14400");
  EXPECT_EQ(cs.TimeLeftAtEntry, 30);
  EXPECT_EQ(cs.PcbDatPath, dir / "PCBOARD.DAT");
  EXPECT_EQ(cs.Password, "SECRET");
  EXPECT_EQ(cs.MinutesOn, 0);  // not taken from PCBOARD.SYS here
  EXPECT_EQ(cs.Language, "");
  EXPECT_EQ(cs.LastNewFilesScan, "951209");
  EXPECT_EQ(cs.ExpirationDate, "991231");
  EXPECT_EQ(cs.LastCallDate, "12-09-95");
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.Location, "PORTLAND, OR");
  EXPECT_EQ(cs.DataPhone, "503-555-3434");
  EXPECT_EQ(cs.HomePhone, "503-555-1212");
  EXPECT_EQ(cs.ExpertMode, "N");
  EXPECT_EQ(cs.Protocol, "Z");
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.TimesOn, 127);
  EXPECT_EQ(cs.PageLength, 24);
  EXPECT_EQ(cs.Uploads, 12);
  EXPECT_EQ(cs.Downloads, 207);
  EXPECT_EQ(cs.UsersLong154, 153600);
  EXPECT_EQ(cs.Comment, "Regular caller");
  EXPECT_EQ(cs.ElapsedField, 1234);
  EXPECT_EQ(cs.UserInfoLine10, 1);
  EXPECT_EQ(cs.UsersLong228, 8388608);
  EXPECT_EQ(cs.UsersLong232, 1048576);
  EXPECT_EQ(cs.UsersByte236, 0);
  EXPECT_EQ(cs.UsersLong250, 512);
  EXPECT_EQ(cs.MessagesLeft, 25);
  EXPECT_EQ(cs.Alias, "STREETKING");
}

TEST_F(DropTest, UsersSysVersion1450UsesTheShortHeaderAndKeepsTheAlias) {
  PlacePcboard();
  cs.DropFilePath = Place("pcboard/USERS-1450.SYS", "USERS.SYS");
  cs.Alias = "FROM BEFORE";
  ReadUsersSys(s);
  EXPECT_EQ(cs.UsersHeaderVersion, 1450);
  EXPECT_EQ(cs.Alias, "FROM BEFORE");
  EXPECT_EQ(cs.MessagesLeft, 25);
  std::string file = ReadFixture("pcboard/USERS-1450.SYS");
  // The first 258 bytes of the 1450 file are kept verbatim in UsersHeaderImage, so the writer can
  // put the header back byte for byte.
  EXPECT_EQ(std::string(cs.UsersHeaderImage.begin(), cs.UsersHeaderImage.end()), file.substr(0, 258));
}

TEST_F(DropTest, UsersSysAliasFlagZeroEmptiesTheAlias) {
  PlacePcboard();
  std::string file = ReadFixture("pcboard/USERS-1500.SYS");
  // Byte 258 is the alias flag of the 1500 header; '0' empties the alias, while the 1450 header
  // above leaves an earlier alias alone.
  file[258] = '0';
  UseDropFile("USERS.SYS", file);
  cs.Alias = "FROM BEFORE";
  ReadUsersSys(s);
  EXPECT_EQ(cs.Alias, "");
}

TEST_F(DropTest, PcbdatVariableNamesPcboardDat) {
  PlacePcboard();
  // PCBOARD.DAT is moved away, so only the PCBDAT variable can lead the reader to it; the variable
  // is cleared again before the checks so later tests see none.
  std::string elsewhere = dir.Write("CONFIG/PCB.DAT", dir.Read("PCBOARD.DAT"));
  files.Remove("PCBOARD.DAT");
  setenv("PCBDAT", elsewhere.c_str(), 1);
  cs.DropFilePath = dir / "PCBOARD.SYS";
  ReadPcboardSys(s);
  unsetenv("PCBDAT");
  EXPECT_EQ(cs.PcbDatPath, elsewhere);
  EXPECT_EQ(cs.SecurityLevel, 30);
}

// ---- writing back after a visit ----

// Each line format read from its fixture, played for 7 of 30 minutes with the level raised
// from 30 to 40, and written back: only the named lines change.
struct WriteBackCase {
  const char* fixture;
  void (*read)(Screen&);
  void (*write)(Screen&);
  std::map<int, std::string> changed;
};

class WriteBackTest : public DropTest, public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(WriteBackTest, ChangesOnlyTheLinesTheVisitChanged) {
  const WriteBackCase& c = GetParam();
  // StartDoor fixes the minute the bookkeeping counts from; PlayFor then advances seven minutes,
  // so the 30 minutes left become 23.
  StartDoor();
  std::string original = ReadFixture(c.fixture);
  // USERINFO.DAT fills in on top of a DOOR.SYS record, so that file is read first.
  if (std::string(c.fixture) == "USERINFO.DAT") {
    cs.DropFilePath = Place("DOOR.SYS");
    ReadDoorSys(s);
  }
  cs.DropFilePath = Place(c.fixture);
  c.read(s);
  PlayFor(7);
  ASSERT_EQ(cs.TimeLeft, 23);
  c.write(s);
  const std::string written = dir.Read(c.fixture);
  // The line lists give a readable difference; the whole-string comparison then also checks the CR
  // LF line ends.
  EXPECT_EQ(Lines(written), Lines(PatchLines(original, c.changed)));
  EXPECT_EQ(written, PatchLines(original, c.changed)) << "line ends are CR LF";

  // Reading what was written and writing it again gives the same file.
  CallerState first = cs;
  // A fresh record that keeps only the path, plus a new start minute, makes the second read depend
  // on the written file alone; the 23 minutes must come back from it.
  cs = CallerState{};
  cs.DropFilePath = first.DropFilePath;
  StartDoor();
  c.read(s);
  RecomputeTimeLeft(cs, clock);
  EXPECT_EQ(cs.TimeLeftAtEntry, 23);
  EXPECT_EQ(cs.UserName, first.UserName);
  EXPECT_EQ(cs.BaudRate, first.BaudRate);
  c.write(s);
  EXPECT_EQ(dir.Read(c.fixture), written);
}

INSTANTIATE_TEST_SUITE_P(
    LineFormats, WriteBackTest,
    ::testing::Values(WriteBackCase{"DOOR.SYS", ReadDoorSys, WriteDoorSys, {{15, "40"}, {18, "1380"}, {19, "23"}}},
                      WriteBackCase{"CALLINFO.BBS", ReadCallInfo, WriteCallInfo,
                                    {{4, "40"}, {5, "23"}, {9, "12"}}},
                      WriteBackCase{"DORINFO1.DEF", ReadDorinfo, WriteDorinfo,
                                    {{11, " 40"}, {12, " 23"}}},
                      WriteBackCase{"SFDOORS.DAT", ReadSfDoors, WriteSfDoors, {{7, "23"}, {11, "40"}}},
                      WriteBackCase{"TRIBBS.SYS", ReadTribbs, WriteTribbs, {{4, "40"}, {7, "23"}}},
                      WriteBackCase{"USERINFO.DAT", ReadUserInfo, WriteUserInfo, {{8, "23"}}}),
    [](const ::testing::TestParamInfo<WriteBackCase>& info) {
      std::string n = info.param.fixture;
      return n.substr(0, n.find('.'));
    });

// Bytes of `original` replaced at offsets.
std::string PatchBytes(std::string original, const std::map<size_t, std::string>& patch) {
  // Each patch replaces exactly its own length, so the file keeps its size and later offsets stay
  // put.
  for (const auto& [offset, bytes] : patch) original.replace(offset, bytes.size(), bytes);
  return original;
}

// A 16-bit value as two bytes, low byte first.
std::string Le16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

TEST_F(DropTest, PcboardSysWriteBackChangesOnlyTheNamedBytes) {
  PlacePcboard();
  StartDoor();
  cs.DropFilePath = dir / "PCBOARD.SYS";
  ReadPcboardSys(s);
  PlayFor(7);
  WritePcboardSys(s);
  EXPECT_EQ(dir.Read("PCBOARD.SYS"),
            PatchBytes(ReadFixture("pcboard/PCBOARD.SYS"), {{54, Le16(12)}, {109, Le16(23)}}));
  EXPECT_EQ(dir.Read("MAIN/USERS"),
            PatchBytes(ReadFixture("pcboard/USERS"), {{41 * 400 + 107, std::string(1, 40)}}));

  // The rewritten files read back the same way.
  CallerState first = cs;
  cs = CallerState{};
  cs.DropFilePath = first.DropFilePath;
  StartDoor();
  ReadPcboardSys(s);
  EXPECT_EQ(cs.SecurityLevel, 40);
  EXPECT_EQ(cs.TimeLeftAtEntry, 23);
  EXPECT_EQ(cs.MinutesOn, 12);
}

class UsersSysWriteBack : public DropTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UsersSysWriteBack, ChangesOnlyTheNamedBytesOfAllThreeFiles) {
  const std::string fixture = std::string("pcboard/") + GetParam();
  const bool extended = std::string(GetParam()) == "USERS-1500.SYS";
  PlacePcboard();
  StartDoor();
  cs.DropFilePath = Place(fixture, "USERS.SYS");
  ReadUsersSys(s);
  PlayFor(7);
  // With the -5 adjustment the time left becomes 28 (offset 109 below) and the header's elapsed
  // field at 220 drops by the same 5.
  cs.SysopTimeAdjust = -5;  // the sysop also gave five minutes
  RecomputeTimeLeft(cs, clock);
  WriteUsersSys(s);

  EXPECT_EQ(dir.Read("MAIN/USERS"),
            PatchBytes(ReadFixture("pcboard/USERS"), {{41 * 400 + 107, std::string(1, 40)}}));
  EXPECT_EQ(dir.Read("PCBOARD.SYS"),
            PatchBytes(ReadFixture("pcboard/PCBOARD.SYS"), {{54, Le16(12)}, {109, Le16(28)}}));
  // In the header, byte 39 becomes 1, 134 the current time 14:07 (14:00 plus 7 minutes) padded
  // with a blank, 145 the level 40 and 220 the elapsed field less 5.
  std::map<size_t, std::string> header = {
      {39, std::string(1, 1)}, {134, "14:07 "}, {145, Le16(40)}, {220, Le16(1234 - 5)}};
  // Only the 1500 header has the alias field at 259, written as 26 bytes padded with blanks.
  if (extended) header[259] = "STREETKING                ";
  EXPECT_EQ(dir.Read("USERS.SYS"), PatchBytes(ReadFixture(fixture), header));
}

INSTANTIATE_TEST_SUITE_P(Versions, UsersSysWriteBack,
                         ::testing::Values("USERS-1450.SYS", "USERS-1500.SYS"));

// Expiry dates are set years ahead: two-digit years below 80 are this century.
TEST_F(DropTest, UsersSysExpiryYearsBelow80AreThisCentury) {
  // Years 00..79 count as 20xx and 80..99 as 19xx. "000000" writes 0, as DayNumber gives on zeros.
  // "791231", in 2079, is past what 16 bits hold and is written as 65535.
  const std::pair<const char*, int32_t> cases[] = {{"300615", DayNumber(2030, 6, 15)},
                                                   {"000101", DayNumber(2000, 1, 1)},
                                                   {"991231", DayNumber(1999, 12, 31)},
                                                   {"800101", DayNumber(1980, 1, 1)},
                                                   {"000000", 0},
                                                   {"791231", 65535}};  // the field's end
  for (const auto& [date, day] : cases) {
    SCOPED_TRACE(date);
    cs = CallerState{};
    PlacePcboard();
    StartDoor();
    cs.DropFilePath = Place("pcboard/USERS-1500.SYS", "USERS.SYS");
    ReadUsersSys(s);
    cs.ExpirationDate = date;
    Recompute();
    WriteUsersSys(s);
    // Offsets 222..223 of USERS.SYS hold the expiry as a little-endian day number.
    EXPECT_EQ(dir.Read("USERS.SYS").substr(222, 2), Le16(day));
  }
}

// ---- edge cases of the line formats ----

TEST_F(DropTest, DoorSysLocalPortMakesALocalCaller) {
  std::string text = ReadFixture("DOOR.SYS");
  UseDropFile("DOOR.SYS", PatchLines(text, {{1, "local"}}));
  ReadDoorSys(s);
  EXPECT_EQ(cs.ComPortText, "COM0:");
  EXPECT_EQ(cs.ComPort, 0);
  EXPECT_EQ(cs.BaudRate, "LOCAL");
  EXPECT_EQ(cs.DoorSysBaudText, "38400");
  EXPECT_EQ(cs.LocalMode, 1);
  WriteDoorSys(s);
  // The port line goes back as COM0:, not as the word that was read.
  EXPECT_EQ(Lines(dir.Read("DOOR.SYS"))[0], "COM0:");
}

TEST_F(DropTest, ShortDoorSysIsCompletedAndWrittenBackShort) {
  clock.Set({1995, 12, 10, 14, 3, 0});
  std::vector<std::string> all = Lines(ReadFixture("DOOR.SYS"));
  LineWriter w31, w20;
  for (int i = 0; i < 31; ++i) w31.Add(all[i]);
  for (int i = 0; i < 20; ++i) w20.Add(all[i]);

  UseDropFile("DOOR.SYS", w31.data());
  ReadDoorSys(s);
  EXPECT_EQ(cs.MaxDailyDownloadK, 2048);
  EXPECT_EQ(cs.BirthDate, "");
  EXPECT_EQ(cs.MainDirectory, "");
  EXPECT_EQ(cs.Alias, "");
  // With the logon-time line absent, the current time is used: 843 = 14*60+3.
  EXPECT_EQ(cs.LogonTime, "14:03");
  EXPECT_EQ(cs.LogonMinute, 843);
  WriteDoorSys(s);
  // Even the short files go back as 32 lines, the absent fields written empty or as 0.
  EXPECT_EQ(Lines(dir.Read("DOOR.SYS")).size(), 32u);

  cs = CallerState{};
  UseDropFile("DOOR.SYS", w20.data());
  ReadDoorSys(s);
  WriteDoorSys(s);
  std::vector<std::string> out = Lines(dir.Read("DOOR.SYS"));
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(out[19], "GR");
  EXPECT_EQ(out[20], "0");   // page length absent, written as a number
  EXPECT_EQ(out[21], "");    // expert mode absent
}

TEST_F(DropTest, DoorSysWithoutGeneralDirectoryEndsAfterLine33) {
  std::vector<std::string> all = Lines(ReadFixture("DOOR.SYS"));
  LineWriter w;
  for (int i = 0; i < 33; ++i) w.Add(all[i]);
  UseDropFile("DOOR.SYS", w.data());
  StartDoor();
  ReadDoorSys(s);
  Recompute();
  WriteDoorSys(s);
  EXPECT_EQ(dir.Read("DOOR.SYS"), w.data());
}

TEST_F(DropTest, DoorSysNormalisesWhatItRewrites) {
  UseDropFile("DOOR.SYS", PatchLines(ReadFixture("DOOR.SYS"),
                                     {{6, "y"}, {17, "12/09/1995"}, {20, "rip"}, {24, "  7"},
                                      {38, "N"}}));
  ReadDoorSys(s);
  // Rewritten fields take one form: Y and N in capitals, the date as MM-DD-YY, graphics in upper
  // case and numbers without blanks.
  EXPECT_EQ(cs.LocalDisplay, 0);  // only a capital Y is yes
  EXPECT_EQ(cs.LastCallDate, "12-09-95");
  EXPECT_EQ(cs.GraphicsText, "RIP");
  EXPECT_EQ(cs.ColorMode, -1);
  EXPECT_EQ(cs.ErrorCorrecting, 0);
  WriteDoorSys(s);
  std::vector<std::string> out = Lines(dir.Read("DOOR.SYS"));
  EXPECT_EQ(out[5], "N");
  EXPECT_EQ(out[16], "12-09-95");
  EXPECT_EQ(out[19], "RIP");
  EXPECT_EQ(out[23], "7");
  EXPECT_EQ(out[37], "N");
}

TEST_F(DropTest, LinuxLineEndsReadLikeDosOnes) {
  std::string dos = ReadFixture("DOOR.SYS");
  std::string unix_text;
  for (char c : dos)
    if (c != '\r') unix_text += c;
  UseDropFile("DOOR.SYS", unix_text);
  StartDoor();
  ReadDoorSys(s);
  Recompute();
  EXPECT_EQ(cs.UserName, "JOHN DOE");
  EXPECT_EQ(cs.MessagesLeft, 25);
  WriteDoorSys(s);
  // LF-only text reads the same, and the write uses CR LF, so the output equals the DOS fixture.
  EXPECT_EQ(dir.Read("DOOR.SYS"), dos);
}

struct SpeedCase {
  std::string line2;
  std::string baud;
  int16_t localMode;
};

TEST_F(DropTest, CallInfoSpeedCodesReadAndWriteBack) {
  // Codes 0..5 are looked up in kCallInfoSpeeds, and code 5 also sets local mode. Any other text
  // is taken as the speed with its blanks trimmed, and it goes back trimmed.
  const SpeedCase cases[] = {{"0", "2400", 0},   {"1", "300", 0},   {"2", "1200", 0},
                             {"3", "9600", 0},   {"4", "19200", 0}, {"5", "LOCAL", 1},
                             {"38400", "38400", 0}, {"14400 ", "14400", 0}};
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.line2);
    cs = CallerState{};
    UseDropFile("CALLINFO.BBS", PatchLines(ReadFixture("CALLINFO.BBS"), {{2, c.line2}}));
    ReadCallInfo(s);
    EXPECT_EQ(cs.BaudRate, c.baud);
    EXPECT_EQ(cs.LocalMode, c.localMode);
    WriteCallInfo(s);
    std::vector<std::string> out = Lines(dir.Read("CALLINFO.BBS"));
    ASSERT_EQ(out.size(), 36u);
    EXPECT_EQ(out[1], TrimBlanks(c.line2));
  }
}

TEST_F(DropTest, CallInfoLocalLineOrPortMakesALocalCaller) {
  const std::map<int, std::string> cases[] = {{{28, "local"}}, {{29, "COM0"}}, {{29, ""}}};
  for (const auto& patch : cases) {
    cs = CallerState{};
    UseDropFile("CALLINFO.BBS", PatchLines(ReadFixture("CALLINFO.BBS"), patch));
    ReadCallInfo(s);
    EXPECT_EQ(cs.BaudRate, "LOCAL");
    EXPECT_EQ(cs.LocalMode, 1);
  }
  // A port number outside 1..15 also clears the port.
  EXPECT_EQ(cs.ComPort, 0);
  WriteCallInfo(s);
  // A local caller's speed goes back as code 5, the LOCAL entry of kCallInfoSpeeds.
  EXPECT_EQ(Lines(dir.Read("CALLINFO.BBS"))[1], "5");
}

// A caller on /STDIO or a socket has the speed the BBS wrote, whatever the port line says.
TEST_F(DropTest, CallInfoSpeedGoesBackAsReadForACallerOnAStream) {
  const std::string sent = PatchLines(ReadFixture("CALLINFO.BBS"), {{29, "COM0"}});
  UseDropFile("CALLINFO.BBS", sent);
  StartDoor();
  ReadCallInfo(s);
  // StreamCaller marks a caller on /STDIO or a socket; the speed line then goes back as sent, even
  // though COM0 made the read local.
  cs.StreamCaller = 1;
  cs.LocalMode = 0;
  Recompute();
  WriteCallInfo(s);
  EXPECT_EQ(Lines(dir.Read("CALLINFO.BBS"))[1], Lines(sent)[1]);
  EXPECT_NE(Lines(sent)[1], "5");
}

TEST_F(DropTest, CallInfoShortFileKeepsOptionalFields) {
  std::vector<std::string> all = Lines(ReadFixture("CALLINFO.BBS"));
  LineWriter w;
  for (int i = 0; i < 30; ++i) w.Add(all[i]);
  cs.PortSpeed = "57600";
  UseDropFile("CALLINFO.BBS", w.data());
  ReadCallInfo(s);
  EXPECT_EQ(cs.PortSpeed, "57600");
  EXPECT_EQ(cs.ErrorCorrecting, 0);
  EXPECT_EQ(cs.NodeNumber, 1);
  UseDropFile("CALLINFO.BBS", PatchLines(ReadFixture("CALLINFO.BBS"), {{35, "0"}}));
  ReadCallInfo(s);
  EXPECT_EQ(cs.NodeNumber, 1);
  UseDropFile("CALLINFO.BBS", PatchLines(ReadFixture("CALLINFO.BBS"), {{35, "4"}}));
  ReadCallInfo(s);
  EXPECT_EQ(cs.NodeNumber, 4);
}

TEST_F(DropTest, DorinfoNodeFromTheNameAndLocalPort) {
  std::string text = PatchLines(ReadFixture("DORINFO1.DEF"), {{4, "COM0"}, {5, "0 BAUD"}, {10, " 0"}});
  // The node comes from the digit in the file name: DORINFO3.DEF gives node 3.
  cs.DropFilePath = dir.Write("DORINFO3.DEF", text);
  ReadDorinfo(s);
  EXPECT_EQ(cs.NodeNumber, 3);
  EXPECT_EQ(cs.LocalMode, 1);
  EXPECT_EQ(cs.ComPort, 0);
  EXPECT_EQ(cs.BaudRate, "LOCAL");
  EXPECT_EQ(cs.PortSpeed, "LOCAL");
  EXPECT_EQ(cs.ColorMode, 0);
  WriteDorinfo(s);
  std::vector<std::string> out = Lines(dir.Read("DORINFO3.DEF"));
  EXPECT_EQ(out[3], "COM0");
  // Port and speed lines go back in the file's own wording, COM0 and 0 BAUD.
  EXPECT_EQ(out[4], "0 BAUD");
}

TEST_F(DropTest, DorinfoSpeedWithoutParityIsTakenWhole) {
  UseDropFile("DORINFO1.DEF", PatchLines(ReadFixture("DORINFO1.DEF"), {{5, "38400"}}));
  ReadDorinfo(s);
  EXPECT_EQ(cs.BaudRate, "38400");
}

TEST_F(DropTest, DorinfoWithoutLine13WritesTwelveLinesAndNegativeNumbersUnpadded) {
  std::vector<std::string> all = Lines(ReadFixture("DORINFO1.DEF"));
  LineWriter w;
  for (int i = 0; i < 12; ++i) w.Add(all[i]);
  UseDropFile("DORINFO1.DEF", w.data());
  ReadDorinfo(s);
  cs.SecurityLevel = -1;
  WriteDorinfo(s);
  std::vector<std::string> out = Lines(dir.Read("DORINFO1.DEF"));
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[10], "-1");
  EXPECT_EQ(out[11], " 0");
}

TEST_F(DropTest, SfDoorsLogonTimeHasNoLeadingZeros) {
  UseDropFile("SFDOORS.DAT", PatchLines(ReadFixture("SFDOORS.DAT"),
                                        {{5, "0"}, {15, std::to_string(9 * 3600 + 10 * 60)},
                                         {21, "false"}, {33, "-1"}}));
  ReadSfDoors(s);
  EXPECT_EQ(cs.LogonTime, "9:10");
  EXPECT_EQ(cs.BaudRate, "LOCAL");
  EXPECT_EQ(cs.ErrorCorrecting, 0);
  EXPECT_EQ(cs.DorinfoLine13, "-1");
  UseDropFile("SFDOORS.DAT", PatchLines(ReadFixture("SFDOORS.DAT"), {{15, "300"}}));
  ReadSfDoors(s);
  EXPECT_EQ(cs.LogonTime, "0:5");
  WriteSfDoors(s);
  std::vector<std::string> out = Lines(dir.Read("SFDOORS.DAT"));
  ASSERT_EQ(out.size(), 33u);
  EXPECT_EQ(out[4], "38400");
  EXPECT_EQ(out[15], "60");
  EXPECT_EQ(out[32], "-1");
}

TEST_F(DropTest, TribbsZeroSpeedsMeanLocal) {
  // Zero on both speed lines means local, and both go back as 0.
  UseDropFile("TRIBBS.SYS", PatchLines(ReadFixture("TRIBBS.SYS"), {{13, "0"}, {14, "0"}}));
  ReadTribbs(s);
  EXPECT_EQ(cs.BaudRate, "LOCAL");
  EXPECT_EQ(cs.PortSpeed, "LOCAL");
  WriteTribbs(s);
  std::vector<std::string> out = Lines(dir.Read("TRIBBS.SYS"));
  EXPECT_EQ(out[12], "0");
  EXPECT_EQ(out[13], "0");
}

TEST_F(DropTest, GtUserSecurityFromTheFirstCharacter) {
  // The level is chosen by the first character of the line; the pairs are the expected values,
  // with '#' standing for a character that is neither letter nor digit.
  const std::pair<char, int> cases[] = {{'A', 52}, {'Z', 27}, {'0', 62}, {'9', 53},
                                        {'a', 26}, {'z', 1},  {'#', 63}};
  for (auto [c, level] : cases) {
    std::string line = ReadFixture("GTUSER.BBS");
    line[0] = c;
    UseDropFile("GTUSER.BBS", line);
    ReadGtUser(s);
    EXPECT_EQ(cs.SecurityLevel, level) << c;
  }
}

TEST_F(DropTest, GtUserLocalSpeedSemicolonNameAndDoubleBlank) {
  // The ';' name part comes out as a blank last name, and the name keeps its blanks. LOCAL and
  // MONO give local mode and no color. The time left is 28: the smaller limit, 30, less the 2
  // minutes from 13:58 to the clock's 14:00.
  UseDropFile("GTUSER.BBS", "5 JOHN ; PORTLAND LOCAL MONO  12-09-95 45 30 13:58\r\n");
  ReadGtUser(s);
  EXPECT_EQ(cs.UserName, "JOHN  ");
  EXPECT_EQ(cs.LastName, " ");
  EXPECT_EQ(cs.BaudRate, "LOCAL");
  EXPECT_EQ(cs.LocalMode, 1);
  EXPECT_EQ(cs.ColorMode, 0);
  EXPECT_EQ(cs.LastCallDate, "12-09-95");
  EXPECT_EQ(cs.TimeLeftAtEntry, 28);
}

TEST_F(DropTest, GtUserLogonBeforeMidnightCountsAcrossIt) {
  // At 00:05, a 23:50 logon lies 15 minutes back across midnight, so 60 less 15 gives 45.
  clock.Set({1995, 12, 11, 0, 5, 0});
  UseDropFile("GTUSER.BBS", "A JOHN DOE PORTLAND 2400 ANSI 12-09-95 60 60 23:50\r\n");
  ReadGtUser(s);
  EXPECT_EQ(cs.TimeLeftAtEntry, 45);
}

TEST_F(DropTest, GtUserWithTooFewFieldsIsError5) {
  UseDropFile("GTUSER.BBS", "A JOHN DOE 2400 ANSI\r\n");
  // Too few fields is run-time error 5, logged with GTUSER's line code 45; the program still ends
  // with code 0.
  EXPECT_EQ(ExitCodeOf([&] { ReadGtUser(s); }), 0);
  ExpectLogged(5, kCodeGtUser);
}

// ---- PCBoard edge cases ----

TEST_F(DropTest, PcboardSysWithoutConnectSpeedEndsQuietly) {
  PlacePcboard();
  std::string sys = ReadFixture("pcboard/PCBOARD.SYS");
  // Blanking bytes 18..22, the connect speed, ends the read without a log entry and with the local
  // screen left blank.
  sys.replace(18, 5, "     ");
  UseDropFile("PCBOARD.SYS", sys);
  EXPECT_EQ(ExitCodeOf([&] { ReadPcboardSys(s); }), 0);
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(LocalRow(1), std::string(80, ' '));
}

TEST_F(DropTest, ShortPcboardSysEndsWithItsMessage) {
  PlacePcboard();
  // 127 bytes is one short of the 128-byte record the writer rewrites (see the trailer test
  // below).
  UseDropFile("PCBOARD.SYS", ReadFixture("pcboard/PCBOARD.SYS").substr(0, 127));
  EXPECT_EQ(ExitCodeOf([&] { ReadPcboardSys(s); }), 0);
  EXPECT_EQ(LocalRow(1).substr(0, 25), "Error reading PCBOARD.SYS");
  // One bell, from PcboardSysUnreadable; no error report follows it.
  EXPECT_EQ(console.screen().bells(), 1);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(DropTest, UsersSysWithoutPcboardSysEndsWithItsMessage) {
  PlacePcboard();
  files.Remove("PCBOARD.SYS");
  cs.DropFilePath = Place("pcboard/USERS-1500.SYS", "USERS.SYS");
  // The waiting key cuts the 4-second wait short, so well under a second passes.
  console.PushKey('x');  // a key cuts the wait short
  double before = clock.Monotonic();
  EXPECT_EQ(ExitCodeOf([&] { ReadUsersSys(s); }), 0);
  EXPECT_LT(clock.Monotonic() - before, 1.0);
  EXPECT_EQ(LocalRow(1).substr(0, 25), "Error reading PCBOARD.SYS");
}

struct BadUserRecord {
  int16_t record;
  int error;
};

TEST_F(DropTest, UserRecordOutsideTheUsersFileIsReported) {
  // Below 1 cannot be read; past the end would read nothing and later grow the BBS's file.
  const BadUserRecord cases[] = {{0, 63}, {-3, 63}, {46, 62}, {32767, 62}};
  for (const BadUserRecord& c : cases) {
    SCOPED_TRACE(c.record);
    files.Remove("PLIGHT.ERR");
    PlacePcboard();
    std::string sys = ReadFixture("pcboard/PCBOARD.SYS");
    // Bytes 23..24 of PCBOARD.SYS hold the user record number as a little-endian 16-bit value:
    // below 1 gives error 63, past the 45th record error 62.
    sys.replace(23, 2, Le16(c.record));
    UseDropFile("PCBOARD.SYS", sys);
    EXPECT_EQ(ExitCodeOf([&] { ReadPcboardSys(s); }), 0);
    ExpectLogged(c.error, kCodePcboardSys);
  }
  // None of the refused records changed the users file.
  EXPECT_EQ(dir.Read("MAIN/USERS"), ReadFixture("pcboard/USERS"));
}

TEST_F(DropTest, MissingPcboardDatOrUsersFileIsFileNotFound) {
  PlacePcboard();
  files.Remove("PCBOARD.DAT");
  cs.DropFilePath = dir / "PCBOARD.SYS";
  EXPECT_EQ(ExitCodeOf([&] { ReadPcboardSys(s); }), 0);
  // A missing PCBOARD.DAT and a missing users file both log file-not-found, error 53, at PCBoard's
  // line code.
  ExpectLogged(53, kCodePcboardSys);

  files.Remove("PLIGHT.ERR");
  PlacePcboard();
  files.Remove("MAIN/USERS");
  EXPECT_EQ(ExitCodeOf([&] { ReadPcboardSys(s); }), 0);
  ExpectLogged(53, kCodePcboardSys);
  EXPECT_FALSE(dir.Exists("MAIN/USERS")) << "reading must not create the users file";
}

TEST_F(DropTest, UsersSysHeaderCutShortIsInputPastEnd) {
  PlacePcboard();
  UseDropFile("USERS.SYS", ReadFixture("pcboard/USERS-1500.SYS").substr(0, 270));
  EXPECT_EQ(ExitCodeOf([&] { ReadUsersSys(s); }), 0);
  // A USERS.SYS header cut at 270 bytes logs error 62 with line code 0, not the reader's own code.
  ExpectLogged(62, 0);
}

TEST_F(DropTest, SecurityLevelPastAByteStopsThePcboardWriter) {
  PlacePcboard();
  cs.DropFilePath = dir / "PCBOARD.SYS";
  ReadPcboardSys(s);
  // 256 does not fit the level byte of the users record: error 5 is logged and neither file is
  // touched.
  cs.SecurityLevel = 256;
  EXPECT_EQ(ExitCodeOf([&] { WritePcboardSys(s); }), 0);
  ExpectLogged(5, 0);
  EXPECT_EQ(dir.Read("MAIN/USERS"), ReadFixture("pcboard/USERS"));
  EXPECT_EQ(dir.Read("PCBOARD.SYS"), ReadFixture("pcboard/PCBOARD.SYS"));
}

TEST_F(DropTest, PcboardSysWriterKeepsBytesAfterTheRecord) {
  PlacePcboard();
  UseDropFile("PCBOARD.SYS", ReadFixture("pcboard/PCBOARD.SYS") + "TRAILER");
  ReadPcboardSys(s);
  WritePcboardSys(s);
  std::string out = dir.Read("PCBOARD.SYS");
  // The 128-byte record plus the 7 trailer bytes make 135.
  EXPECT_EQ(out.size(), 135u);
  EXPECT_EQ(out.substr(128), "TRAILER");
}

TEST(DayNumber, CountsFromTheFirstOfJanuary1900) {
  // Day 1 is the first day counted; across a leap year, the leap day is one before the first of
  // March.
  EXPECT_EQ(DayNumber(1900, 1, 1), 1);
  EXPECT_EQ(DayNumber(1996, 3, 1), 35124);
  EXPECT_EQ(DayNumber(1996, 2, 29), 35123);
  EXPECT_EQ(DayNumber(1995, 12, 31), 35063);
  EXPECT_EQ(DayNumber(1999, 12, 31), 36524);
  EXPECT_EQ(DayNumber(1900, 0, 0), 0);  // an all-zero expiry date
}

// ---- missing drop files ----

struct MissingCase {
  const char* name;
  void (*read)(Screen&);
  int code;
};

TEST_F(DropTest, MissingDropFileShowsTheScreenThenReportsError53) {
  const MissingCase cases[] = {
      {"CALLINFO.BBS", ReadCallInfo, 20}, {"DOOR.SYS", ReadDoorSys, 30},
      {"DORINFO1.DEF", ReadDorinfo, 40},  {"GTUSER.BBS", ReadGtUser, 45},
      {"PCBOARD.SYS", ReadPcboardSys, 50}, {"TRIBBS.SYS", ReadTribbs, 73},
      {"USERINFO.DAT", ReadUserInfo, 75}, {"SFDOORS.DAT", ReadSfDoors, 120},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.name);
    files.Remove("PLIGHT.ERR");
    cs.DropFilePath = dir / c.name;
    int bells = console.screen().bells();
    double before = clock.Monotonic();
    int code = ExitCodeOf([&] { c.read(s); });
    EXPECT_EQ(code, 0);
    ExpectLogged(53, c.code);
    // The failure screen waited its 4 seconds (the report then waits 2 more).
    EXPECT_GE(clock.Monotonic() - before, 6.0);
    // Two bells in all, one of them from ShowSystemFileError.
    EXPECT_EQ(console.screen().bells(), bells + 2);
  }
}

TEST_F(DropTest, MissingDropFileScreenText) {
  // The screen alone: the report that follows it clears the local screen again.
  ShowSystemFileError(s);
  // Row 19 at column 20 is index 19 of the row text, which counts from 0.
  EXPECT_EQ(LocalRow(19).substr(19, 27), "Error reading System File!!");
  EXPECT_EQ(console.screen().At(19, 20).attr, 0x0C);
  EXPECT_EQ(console.screen().bells(), 1);
}

TEST_F(DropTest, DirectoryInPlaceOfTheDropFileIsReported) {
  // A directory stands at the drop-file path; opening it is logged as error 53, like a missing
  // file.
  dir.Write("DOOR.SYS/x", "");
  cs.DropFilePath = dir / "DOOR.SYS";
  EXPECT_EQ(ExitCodeOf([&] { ReadDoorSys(s); }), 0);
  ExpectLogged(53, kCodeDoorSys);
}

// ---- numbers too large and writing failures ----

TEST_F(DropTest, NumberTooLargeForItsFieldIsOverflow) {
  const std::pair<int, std::string> cases[] = {{15, "99999999999"}, {29, "99999999999"}};
  for (const auto& [line, text] : cases) {
    SCOPED_TRACE(line);
    files.Remove("PLIGHT.ERR");
    UseDropFile("DOOR.SYS", PatchLines(ReadFixture("DOOR.SYS"), {{line, text}}));
    EXPECT_EQ(ExitCodeOf([&] { ReadDoorSys(s); }), 0);
    ExpectLogged(6, kCodeDoorSys);
  }
}

// Counts that BBSes keep wider than the door's 16-bit fields: times on, the user record,
// time credits, doors opened. The caller plays; the lines go back as the BBS wrote them.
TEST_F(DropTest, WideCountsArePassedThroughAndClampedWhereUsed) {
  const std::map<int, std::string> wide = {
      {16, "32768"}, {26, std::string(30, '9')}, {42, "-40000"}, {51, "999999"}, {19, "999999"}};
  const std::string sent = PatchLines(ReadFixture("DOOR.SYS"), wide);
  UseDropFile("DOOR.SYS", sent);
  StartDoor();
  ReadDoorSys(s);
  EXPECT_EQ(cs.TimesOn, 32767);
  EXPECT_EQ(cs.UserRecord, 32767);
  EXPECT_EQ(cs.TimeCredits, -32768);
  EXPECT_EQ(cs.DoorsOpened, 32767);
  EXPECT_EQ(cs.TimeLeftAtEntry, 32767);
  Recompute();
  WriteDoorSys(s);
  EXPECT_EQ(dir.Read("DOOR.SYS"), PatchLines(sent, {{18, "1966020"}, {19, "32767"}}));
}

TEST_F(DropTest, AnEmptyNameLineFallsBackToTheAliasAndGoesBackEmpty) {
  // With the name line empty, the alias stands in as the name and NameFromAlias is set, so the
  // name line goes back empty.
  const std::string sent = PatchLines(ReadFixture("DOOR.SYS"), {{10, ""}});
  UseDropFile("DOOR.SYS", sent);
  StartDoor();
  ReadDoorSys(s);
  EXPECT_EQ(cs.UserName, "STREETKING");
  EXPECT_EQ(cs.NameFromAlias, 1);
  Recompute();
  WriteDoorSys(s);
  EXPECT_EQ(dir.Read("DOOR.SYS"), sent);

  cs = CallerState{};
  // A blank name line with an empty alias line leaves the name empty and NameFromAlias at 0.
  UseDropFile("DOOR.SYS", PatchLines(ReadFixture("DOOR.SYS"), {{10, " "}, {36, ""}}));
  ReadDoorSys(s);
  EXPECT_EQ(cs.UserName, "");
  EXPECT_EQ(cs.NameFromAlias, 0);
}

// How many lines came decides how many go back, whatever the directory lines hold.
TEST_F(DropTest, AFullDoorSysWithEmptyDirectoryLinesGoesBackWhole) {
  for (const auto& empty : std::vector<std::map<int, std::string>>{
           {{33, ""}}, {{34, ""}}, {{33, ""}, {34, ""}}}) {
    cs = CallerState{};
    const std::string sent = PatchLines(ReadFixture("DOOR.SYS"), empty);
    UseDropFile("DOOR.SYS", sent);
    StartDoor();
    ReadDoorSys(s);
    Recompute();
    WriteDoorSys(s);
    EXPECT_EQ(dir.Read("DOOR.SYS"), sent);
  }
}

TEST_F(DropTest, DoorSysSecondsLeftFollowTheMinutesWhenTheyWereANumber) {
  const std::pair<std::string, std::string> cases[] = {
      {"1800", "1380"}, {" 1465", "1380"}, {"", ""}, {"N/A", "N/A"}};
  for (const auto& [sent, back] : cases) {
    SCOPED_TRACE(sent);
    cs = CallerState{};
    clock.Set({1995, 12, 10, 14, 0, 0});
    UseDropFile("DOOR.SYS", PatchLines(ReadFixture("DOOR.SYS"), {{18, sent}}));
    StartDoor();
    ReadDoorSys(s);
    PlayFor(7);
    WriteDoorSys(s);
    EXPECT_EQ(Lines(dir.Read("DOOR.SYS"))[17], back);
  }
}

TEST_F(DropTest, VeryLongTextLinesAreKept) {
  // A 10,000-character name is read and written back whole.
  std::string longName(10000, 'N');
  UseDropFile("DOOR.SYS", PatchLines(ReadFixture("DOOR.SYS"), {{10, longName}}));
  ReadDoorSys(s);
  EXPECT_EQ(cs.UserName, longName);
  WriteDoorSys(s);
  EXPECT_EQ(Lines(dir.Read("DOOR.SYS"))[9], longName);
}

TEST_F(DropTest, WriteIntoAMissingDirectoryIsReportedAndWritesNothing) {
  cs.DropFilePath = Place("DOOR.SYS");
  ReadDoorSys(s);
  // The path now points into a missing directory: the write is logged, and no directory is made.
  cs.DropFilePath = dir / "GONE/DOOR.SYS";
  EXPECT_EQ(ExitCodeOf([&] { WriteDoorSys(s); }), 0);
  EXPECT_NE(ErrorLog().find("ERROR # "), std::string::npos);
  EXPECT_FALSE(dir.Exists("GONE"));
}

// ---- boundaries ----

struct PortLineCase {
  const char* fixture;
  int line;           // the line that names the port
  const char* com15;  // that line naming COM15 in the format's own way
  const char* com16;
  void (*read)(Screen&);
};

TEST_F(DropTest, Com15IsTheLastSerialPortAndCom16IsLocal) {
  // Each format names COM15 and COM16 in its own way; 15 is taken as the highest serial port, and
  // 16 makes a local caller.
  const PortLineCase cases[] = {
      {"DOOR.SYS", 1, "COM15:", "COM16:", ReadDoorSys},
      {"CALLINFO.BBS", 29, "COM15", "COM16", ReadCallInfo},
      {"DORINFO1.DEF", 4, "COM15", "COM16", ReadDorinfo},
  };
  for (const PortLineCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    cs = CallerState{};
    UseDropFile(c.fixture, PatchLines(ReadFixture(c.fixture), {{c.line, c.com15}}));
    c.read(s);
    EXPECT_EQ(cs.ComPort, 15);
    EXPECT_EQ(cs.LocalMode, 0);
    EXPECT_NE(cs.BaudRate, "LOCAL");

    cs = CallerState{};
    UseDropFile(c.fixture, PatchLines(ReadFixture(c.fixture), {{c.line, c.com16}}));
    c.read(s);
    EXPECT_EQ(cs.ComPort, 0);
    EXPECT_EQ(cs.LocalMode, 1);
    EXPECT_EQ(cs.BaudRate, "LOCAL");
  }
}

TEST_F(DropTest, TheLastWholeRecordOfTheUsersFileIsReadAndWrittenBack) {
  // The fixture's users file holds 45 records of 400 bytes: record 45 ends at the end of the
  // file (record 46, one past it, is refused: see UserRecordOutsideTheUsersFileIsReported).
  PlacePcboard();
  ASSERT_EQ(dir.Read("MAIN/USERS").size(), 45u * 400u);
  std::string sys = ReadFixture("pcboard/PCBOARD.SYS");
  // Record 45 is the last whole record, ending at 45*400 bytes; its level byte at 44*400+107 must
  // rise by the 10 that PlayFor adds.
  sys.replace(23, 2, Le16(45));
  UseDropFile("PCBOARD.SYS", sys);
  StartDoor();
  ReadPcboardSys(s);
  EXPECT_FALSE(dir.Exists("PLIGHT.ERR"));
  PlayFor(7);
  WritePcboardSys(s);
  const std::string users = ReadFixture("pcboard/USERS");
  EXPECT_EQ(dir.Read("MAIN/USERS"),
            PatchBytes(users, {{44 * 400 + 107, std::string(1, static_cast<char>(
                                                         users[44 * 400 + 107] + 10))}}));
}

TEST_F(DropTest, UsersFileWriteWaitsWhileTheBbsHoldsTheLock) {
  PlacePcboard();
  StartDoor();
  cs.DropFilePath = dir / "PCBOARD.SYS";
  ReadPcboardSys(s);
  PlayFor(7);
  // The BBS writes the caller's security level (byte 107 of record 42) at the end of its lock;
  // the door's write, waiting for it, comes after.
  const long levelAt = 41 * 400 + 107;
  // OtherNode stands for the BBS holding the users-file lock; its 99 goes to the level byte first,
  // and the door's later write leaves 40 there once Finish succeeds.
  testing::OtherNode bbs(dir / "MAIN/USERS", levelAt, std::string(1, 99));
  WritePcboardSys(s);
  ASSERT_TRUE(bbs.Finish());
  EXPECT_EQ(dir.Read("MAIN/USERS")[levelAt], 40);
}

TEST_F(DropTest, SfDoorsWrittenBackForALocalCallerSaysZeroOnTheSpeedLine) {
  // A speed line of 0 reads as LOCAL and goes back as 0, not as the word LOCAL.
  UseDropFile("SFDOORS.DAT", PatchLines(ReadFixture("SFDOORS.DAT"), {{5, "0"}}));
  ReadSfDoors(s);
  ASSERT_EQ(cs.BaudRate, "LOCAL");
  WriteSfDoors(s);
  EXPECT_EQ(Lines(dir.Read("SFDOORS.DAT"))[4], "0");
}

}  // namespace
}  // namespace ak
